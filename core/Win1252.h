#pragma once

// Windows-1252, the 8-bit code page of every record string and text file of the program.
// It is not Latin-1: 0x80-0x9F hold €, „, “, •, — and friends. Five bytes of that block
// are undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D); they map to the control characters of the
// same number both ways, so a file holding one reads and writes back unchanged.

#include <QByteArray>
#include <QChar>
#include <QString>
#include <QStringView>

// The character of a byte.
QChar Win1252Char(unsigned char byte);

// The byte of a character; '?' when the code page has no such character.
unsigned char Win1252Byte(char32_t codePoint);

// One byte per character (a character outside the BMP is one "?").
QByteArray ToWin1252(QStringView text);
QString FromWin1252(const char* data, qsizetype size);
inline QString FromWin1252(const QByteArray& bytes) { return FromWin1252(bytes.constData(), bytes.size()); }
