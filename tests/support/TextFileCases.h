#pragma once

// One text in the three forms a text file opened into a letter or a mail comes in: as this
// desktop's editors write it (UTF-8, with or without a byte-order mark) and as the
// original program and older tools did (Windows-1252), each with CR LF line ends.

#include <QByteArray>
#include <QString>

namespace TextFile {

struct TCase {
  const char* Name;
  QByteArray Bytes;
};

// What each of them reads as, the line ends as "\n".
inline QString Text() { return QString::fromUtf8("Größe: 3,50 € „Muster“\nZeile 2"); }

inline const TCase Cases[] = {
    {"UTF-8", QByteArray("Gr\xC3\xB6\xC3\x9F" "e: 3,50 \xE2\x82\xAC \xE2\x80\x9EMuster\xE2\x80\x9C\r\nZeile 2")},
    {"UTF-8 mit BOM", QByteArray("\xEF\xBB\xBF" "Gr\xC3\xB6\xC3\x9F" "e: 3,50 \xE2\x82\xAC \xE2\x80\x9EMuster\xE2\x80\x9C\r\nZeile 2")},
    {"Windows-1252", QByteArray("Gr\xF6\xDF" "e: 3,50 \x80 \x84Muster\x93\r\nZeile 2")},
};

} // namespace TextFile
