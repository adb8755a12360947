#pragma once

// Windows-1252, the 8-bit code page of every record string and text file of the program.
// It is not Latin-1: 0x80-0x9F hold €, „, “, •, — and friends. Five bytes of that block
// are undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D); they map to the control characters of the
// same number both ways, so a file holding one reads and writes back unchanged.

#include <QByteArray>
#include <QChar>
#include <QString>
#include <QList>
#include <QPair>
#include <QStringView>

// The character of a byte.
QChar Win1252Char(unsigned char byte);

// The byte of a character; '?' when the code page has no such character.
unsigned char Win1252Byte(char32_t codePoint);

// One byte per character (a character outside the BMP is one "?").
QByteArray ToWin1252(QStringView text);
QString FromWin1252(const char* data, qsizetype size);
inline QString FromWin1252(const QByteArray& bytes) { return FromWin1252(bytes.constData(), bytes.size()); }

// The text of a text file, whoever wrote it: the desktop's editors write UTF-8, the
// original program and older tools Windows-1252. Bytes that are valid UTF-8 are read as
// UTF-8 (a leading byte-order mark taken off; a second one is text), anything else as
// Windows-1252, which every byte sequence is.
QString DecodeTextFile(const QByteArray& bytes);

// What fitting a text into the code page changed: how many characters had no byte of
// their own, and the first few of them with what they became ("Ł" -> "L").
struct TWin1252Fit {
  int Replaced = 0;
  QList<QPair<QString, QString>> Examples; // at most three, each character once
  // Each changed word once, as typed and as stored ("Ayşe" -> "Ayse"), the first twenty,
  // without the punctuation around it ("(Łódź)," names "Łódź") and without accents that
  // stand alone before it; the notice of a save names them.
  QList<QPair<QString, QString>> Words;
  // Some character had no near one and became "?" (an emoji, a Chinese letter).
  bool Unknown = false;
  // Some character that became "?" is not among the Examples: a notice that lists them
  // says "unter anderem", or the three it names would read as all there were.
  bool MoreUnknown = false;
  void Add(const TWin1252Fit& other);
};

// The text with every character the code page lacks replaced by the nearest one it has:
// a table of letters without a decomposition (Ł -> L, đ -> d) and of the Hungarian
// double acute (ő -> ö), then the base letter of the Unicode decomposition (ă -> a,
// ǘ -> ü), the compatibility form (ﬁ -> fi, full-width letters), and "?" where there is
// none. Applied to the plain text before it is scrambled or encoded, so that what is
// stored reads back as the nearest letter; ToWin1252 of the result is lossless.
QString FitToWin1252(QStringView text, TWin1252Fit* fit = nullptr);

// A typed search text as the records hold text: every save fits typed text into the code
// page ("Yıldız" is stored as "Yildiz"), so a search fits what it looks for the same way,
// or it would never find what was typed in the same form.
inline QString FittedSearchText(QStringView text) { return FitToWin1252(text); }

// What typed or imported text went into, as the user thinks of it; the notices name it
// ("Im Kontakt kann nicht jedes Zeichen gespeichert werden; ...").
enum class TFitPlace {
  Contact,
  Contacts, // an import
  Appointment,
  Appointments, // a series
  Task,
  LogEntry,
  Group,
  Note,
  OwnData,
  MailAccount,
  TextFile,
};

// "In den Kontakten können 3 Zeichen nicht gespeichert werden; ..." once per import or
// save that had to replace characters; empty for none.
QString Win1252FitNotice(const TWin1252Fit& fit, TFitPlace place);

// True when the text is stored as it is: every character has its byte.
bool FitsWin1252(QStringView text);
// The refusal of a file path that a record must keep exactly (a path that is opened
// again later): fitted letters would point elsewhere.
QString PathNotStorableText(const QString& path);

// The notice of a dialog that saved typed text into a record or a line: the changed words
// as typed and as stored ("„Ayşe“ als „Ayse“", without the punctuation around them), and
// what became "?"; empty for none.
QString Win1252SaveNotice(const TWin1252Fit& fit, TFitPlace place);
