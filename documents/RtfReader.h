#pragma once

// Text and RTF documents as the preview and the thumbnails show them: our own RTF reader
// into a QTextDocument and the plain-text decoding. Only the first 64 KB of a file are
// read: the preview shows the top of the first page, and a huge file must not stall the
// window.

#include <QByteArray>
#include <QString>

class QTextDocument;

inline constexpr qint64 TextPreviewLimit = 64 * 1024;
// Groups nested deeper than this are read as if they were one more level of the deepest
// group (their formatting is not kept apart), so no input can exhaust the stack.
inline constexpr int RtfMaxDepth = 100;

// Whether the bytes begin like an RTF document ("{\rtf", blanks before it allowed).
bool LooksLikeRtf(const QByteArray& data);

// Reads RTF into doc (which is cleared first): groups, \par \line \tab, \b \i \ul \fs
// with their off forms, \plain, the font and colour tables with \f and \cf, \'hh through
// Windows-1252, \uN with \ucN fallbacks; destinations marked \* and pictures, headers,
// style sheets and the other non-text destinations are skipped. Never throws; the text
// is never longer than the input.
struct TRtfStats {
  int MaxDepth = 0; // the deepest group level whose state was kept
};
TRtfStats ReadRtf(const QByteArray& data, QTextDocument& doc);

// Plain text: UTF-8 when the bytes are valid UTF-8 (a sequence cut by the 64 KB limit at
// the end does not count against it), else Windows-1252. A UTF-8 byte-order mark is dropped.
QString DecodePlainText(const QByteArray& data, bool truncated);

// Loads a text or RTF file into doc, at most its first 64 KB, in the document font
// (Arial 10 point). RTF is recognised by its content, so a text file named .rtf shows as
// text. Throws EFOpenError when the file cannot be read.
void LoadTextDocument(const QString& fileName, QTextDocument& doc);
