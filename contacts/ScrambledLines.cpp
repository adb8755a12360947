/*
 * Reads and writes lists of text lines that are scrambled one by one on disk. Reading turns bytes
 * into text, splits it and passes each line through ScrambleText; writing uses the same function,
 * which therefore has to undo itself. The file functions add the data folder's lock and a stamp,
 * by which a caller can tell later whether the file has changed.
 */
#include "ScrambledLines.h"

#include "DataFolderLock.h"
#include "Errors.h"
#include "FuncUnit.h"
#include "RecordFile.h"
#include "Win1252.h"

#include <QIODevice>
#include <QStringDecoder>

namespace {

QString DecodeText(const QByteArray& bytes)
{
  const auto starts = [&](std::initializer_list<unsigned char> mark) {
    if (bytes.size() < qsizetype(mark.size()))
      return false;
    qsizetype i = 0;
    for (unsigned char c : mark)
      if (static_cast<unsigned char>(bytes[i++]) != c)
        return false;
    return true;
  };
  if (starts({0xEF, 0xBB, 0xBF}))
    return QString::fromUtf8(bytes.mid(3));
  if (starts({0xFF, 0xFE})) {
    QStringDecoder decode(QStringDecoder::Utf16LE);
    return decode(bytes.mid(2));
  }
  if (starts({0xFE, 0xFF})) {
    QStringDecoder decode(QStringDecoder::Utf16BE);
    return decode(bytes.mid(2));
  }
  return FromWin1252(bytes);
}

} // namespace

// CR, LF and CR LF each end a line, and a break at the very end adds no empty line: "a", CR LF, CR
// LF, "b" gives three lines, the middle one empty.
QStringList DecodeScrambledLines(const QByteArray& bytes)
{
  const QString text = DecodeText(bytes);
  QStringList lines;
  qsizetype start = 0;
  const qsizetype n = text.size();
  for (qsizetype i = 0; i < n; ++i) {
    const QChar c = text.at(i);
    if (c != QLatin1Char('\r') && c != QLatin1Char('\n'))
      continue;
    lines.append(ScrambleText(text.mid(start, i - start)));
    if (c == QLatin1Char('\r') && i + 1 < n && text.at(i + 1) == QLatin1Char('\n'))
      ++i;
    start = i + 1;
  }
  if (start < n)
    lines.append(ScrambleText(text.mid(start)));
  return lines;
}

QByteArray EncodeScrambledLines(const QStringList& lines)
{
  QByteArray out;
  QString text;
  for (QString line : lines) {
    // A break inside an entry would be read back as two entries, so it becomes a space; CR LF
    // becomes two spaces.
    line.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    text += ScrambleText(line);
    text += QLatin1String("\r\n");
  }
  out = ToWin1252(text);
  // A file whose first scrambled bytes happen to be a byte-order mark would be read back
  // as UTF-8 or UTF-16 and its first line garbled; such a file is written as UTF-8 with
  // its mark, which the reader honours, so the groups come back as they were.
  if (out.startsWith("\xEF\xBB\xBF") || out.startsWith("\xFF\xFE") || out.startsWith("\xFE\xFF"))
    out = "\xEF\xBB\xBF" + text.toUtf8();
  return out;
}

QStringList ReadScrambledLines(QIODevice& device)
{
  if (!device.isReadable())
    throw EReadError();
  return DecodeScrambledLines(device.readAll());
}

void WriteScrambledLines(QIODevice& device, const QStringList& lines)
{
  const QByteArray bytes = EncodeScrambledLines(lines);
  if (device.write(bytes) != bytes.size())
    throw EWriteError();
}

std::optional<QStringList> LoadScrambledLinesFile(const QString& fileName)
{
  const std::optional<QByteArray> whole = TRecordFile(fileName, {0, 1}).ReadWhole();
  if (!whole)
    return std::nullopt;
  return DecodeScrambledLines(*whole);
}

void SaveScrambledLinesFile(const QString& fileName, const QStringList& lines)
{
  TRecordFile(fileName, {0, 1}).WriteWhole(EncodeScrambledLines(lines));
}

// A stamp that was young when taken counts as moved even when name and stamp still match.
bool TLineFileSeen::Moved(const QString& fileName) const
{
  return fileName != FileName || Young || ReadTermFileStamp(fileName) != Stamp;
}

TLineFileSeen SeeLineFile(const QString& fileName)
{
  TLineFileSeen seen;
  seen.FileName = fileName;
  seen.Stamp = ReadTermFileStamp(fileName);
  seen.Young = IsYoungTermStamp(seen.Stamp, RealTimeNs());
  return seen;
}

std::optional<QStringList> LoadScrambledLinesFileSeen(const QString& fileName, TLineFileSeen& seen)
{
  const TDataFolderLock lock(fileName);
  // The stamp is taken before the read, so a write slipping in between would show up later as a
  // move instead of going unnoticed.
  seen = SeeLineFile(fileName);
  return LoadScrambledLinesFile(fileName);
}

// The lock spans read, change and write, and the loader locks again inside it, so the lock has to
// allow nesting. The callback gets no list for a file that is not there; returning none leaves the
// file alone, while an empty list is written.
TLineFileSeen ChangeScrambledLinesFile(
    const QString& fileName, const std::function<std::optional<QStringList>(const std::optional<QStringList>&)>& change)
{
  const TDataFolderLock lock(fileName, TDataFolderLock::TAccess::Change);
  TLineFileSeen seen;
  const std::optional<QStringList> lines = change(LoadScrambledLinesFileSeen(fileName, seen));
  if (!lines)
    return seen;
  SaveScrambledLinesFile(fileName, *lines);
  // The stamp is taken anew so that the caller's own write is not mistaken for the state read
  // before it.
  return SeeLineFile(fileName);
}
