#include "IniFile.h"

#include "Errors.h"
#include "GermanFormats.h"
#include "RecordFile.h"
#include "SafeSave.h"
#include "Win1252.h"

#include <QBuffer>
#include <QFile>
#include <QIODevice>
#include <QSet>

#include <limits>

namespace {

// Names match like the original profile API for the names programs use: a to z fold,
// everything else (umlauts included) compares exactly.
QChar FoldAZ(QChar c)
{
  const char16_t u = c.unicode();
  return (u >= u'a' && u <= u'z') ? QChar(char16_t(u - 32)) : c;
}

bool SameName(const QString& a, const QString& b)
{
  if (a.size() != b.size())
    return false;
  for (qsizetype i = 0; i < a.size(); ++i)
    if (FoldAZ(a[i]) != FoldAZ(b[i]))
      return false;
  return true;
}

// A CR counts as a blank so that a stray CR LF line in a file of LF lines reads cleanly.
QString FoldedName(const QString& name)
{
  QString folded = name;
  for (QChar& c : folded)
    c = FoldAZ(c);
  return folded;
}

bool IsBlank(QChar c) { return c == u' ' || c == u'\t' || c == u'\r'; }

// Blanks, tabs and CR only: other control characters belong to the value.
QString TrimBlanks(const QString& s)
{
  qsizetype b = 0, e = s.size();
  while (b < e && IsBlank(s[b]))
    ++b;
  while (e > b && IsBlank(s[e - 1]))
    --e;
  return s.mid(b, e - b);
}

QString OneLine(QString s)
{
  s.replace(u'\r', u' ');
  s.replace(u'\n', u' ');
  return s;
}

bool ParseInt(const QString& text, int& result)
{
  const QString s = TrimBlanks(text);
  qsizetype i = 0;
  bool negative = false;
  if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) {
    negative = s[i] == u'-';
    ++i;
  }
  int base = 10;
  if (i < s.size() && s[i] == u'$') {
    base = 16;
    ++i;
  } else if (i + 1 < s.size() && s[i] == u'0' && (s[i + 1] == u'x' || s[i + 1] == u'X')) {
    base = 16;
    i += 2;
  }
  if (i >= s.size())
    return false;
  quint64 value = 0;
  for (; i < s.size(); ++i) {
    const char16_t c = s[i].unicode();
    int digit;
    if (c >= u'0' && c <= u'9')
      digit = c - u'0';
    else if (base == 16 && c >= u'a' && c <= u'f')
      digit = c - u'a' + 10;
    else if (base == 16 && c >= u'A' && c <= u'F')
      digit = c - u'A' + 10;
    else
      return false;
    value = value * base + digit;
    if (value > 0xFFFFFFFFull)
      return false;
  }
  if (base == 16) {
    // Hexadecimal spells the 32 bits, as the original's number parser did: $FFFFFFFF is -1.
    const auto bits = static_cast<qint32>(static_cast<quint32>(value));
    result = negative ? static_cast<int>(-static_cast<qint64>(bits)) : bits;
    if (negative && bits == std::numeric_limits<qint32>::min())
      return false;
    return true;
  }
  const qint64 signedValue = negative ? -static_cast<qint64>(value) : static_cast<qint64>(value);
  if (signedValue < std::numeric_limits<int>::min() || signedValue > std::numeric_limits<int>::max())
    return false;
  result = static_cast<int>(signedValue);
  return true;
}

bool ValidName(const QString& name, bool isSection)
{
  if (name.isEmpty() || name.contains(u'\r') || name.contains(u'\n'))
    return false;
  if (isSection)
    return !name.contains(u']');
  return !name.contains(u'=') && name[0] != u'[' && name[0] != u';';
}

} // namespace

TIniFile::TIniFile(const QString& fileName) : FFileName(fileName)
{
  QFile file(fileName);
  if (!file.exists())
    return;
  OpenRegularFile(file, QIODevice::ReadOnly);
  Load(file);
}

void TIniFile::Load(QIODevice& device)
{
  QByteArray bytes;
  for (;;) {
    const qint64 room = MaxFileSize + 1 - bytes.size();
    const qint64 want = device.isSequential() ? qMin<qint64>(room, 16384)
                                              : qMin<qint64>(room, qMax<qint64>(device.bytesAvailable(), 1));
    const qsizetype before = bytes.size();
    bytes.resize(before + want);
    const qint64 n = device.read(bytes.data() + before, want);
    if (n < 0)
      throw EReadError();
    bytes.resize(before + n);
    if (n == 0)
      break;
    if (bytes.size() > MaxFileSize)
      throw EReadError(QStringLiteral("Die Einstellungsdatei ist zu groß und wird nicht gelesen."));
  }
  TIniFile parsed;
  parsed.FBom = bytes.startsWith("\xEF\xBB\xBF");
  // A settings file written by the original program is in the Windows code page.
  parsed.ParseText(DecodeTextFile(bytes));
  FSections = std::move(parsed.FSections);
  FLineBreak = parsed.FLineBreak;
  FTrailingBreak = parsed.FTrailingBreak;
  FBom = parsed.FBom;
}

void TIniFile::ParseText(const QString& text)
{
  FSections.clear();
  FSections.append(TSection{});
  const qsizetype firstLf = text.indexOf(u'\n');
  FLineBreak = (firstLf > 0 && text[firstLf - 1] == u'\r') ? QStringLiteral("\r\n") : QStringLiteral("\n");
  FTrailingBreak = text.isEmpty() || text.endsWith(u'\n');
  if (text.isEmpty())
    return;
  QStringList lines = text.split(u'\n');
  if (FTrailingBreak)
    lines.removeLast();
  for (qsizetype n = 0; n < lines.size(); ++n) {
    QString& line = lines[n];
    // Only a CR LF pair ends a line the Windows way; the CR goes back on write when the
    // file uses CR LF throughout. A CR at the very end without its LF is text.
    const bool endsWithLf = n + 1 < lines.size() || FTrailingBreak;
    if (FLineBreak.size() == 2 && endsWithLf && line.endsWith(u'\r'))
      line.chop(1);
    const QString trimmed = TrimBlanks(line);
    if (trimmed.startsWith(u'[')) {
      const qsizetype close = trimmed.indexOf(u']');
      if (close > 0) {
        TSection s;
        s.Name = TrimBlanks(trimmed.mid(1, close - 1));
        s.Header = true;
        s.HeaderText = line;
        FSections.append(s);
        continue;
      }
    }
    TLine l{line, {}, {}};
    const qsizetype eq = trimmed.indexOf(u'=');
    if (!trimmed.startsWith(u';') && eq > 0) {
      l.Key = TrimBlanks(trimmed.left(eq));
      l.Value = TrimBlanks(trimmed.mid(eq + 1));
    }
    FSections.last().Lines.append(l);
  }
}

void TIniFile::Save(QIODevice& device) const
{
  const QByteArray bytes = ToBytes();
  if (device.write(bytes) != bytes.size())
    throw EWriteError();
}

QByteArray TIniFile::ToBytes() const
{
  QStringList lines;
  for (const TSection& s : FSections) {
    if (s.Header)
      lines.append(s.HeaderText);
    for (const TLine& l : s.Lines)
      lines.append(l.Text);
  }
  QString text = lines.join(FLineBreak);
  if (FTrailingBreak && !lines.isEmpty())
    text += FLineBreak;
  QByteArray bytes = FBom ? QByteArray("\xEF\xBB\xBF") : QByteArray();
  bytes += text.toUtf8();
  return bytes;
}

void TIniFile::UpdateFile() const
{
  if (FFileName.isEmpty())
    throw EFCreateError(QString(), QStringLiteral("Kein Dateiname angegeben."));
  if (const QString reason = SafeSaveFile(FFileName, ToBytes()); !reason.isEmpty())
    throw EFCreateError(FFileName, reason);
}

const TIniFile::TSection* TIniFile::FindSection(const QString& section) const
{
  const QString name = TrimBlanks(section);
  for (const TSection& s : FSections)
    if (s.Header && SameName(s.Name, name))
      return &s;
  return nullptr;
}

TIniFile::TSection* TIniFile::FindSection(const QString& section)
{
  return const_cast<TSection*>(std::as_const(*this).FindSection(section));
}

int TIniFile::FindKey(const TSection& s, const QString& key)
{
  const QString name = TrimBlanks(key);
  for (int i = 0; i < s.Lines.size(); ++i)
    if (!s.Lines[i].Key.isEmpty() && SameName(s.Lines[i].Key, name))
      return i;
  return -1;
}

QString TIniFile::ReadString(const QString& section, const QString& key, const QString& def) const
{
  const TSection* s = FindSection(section);
  if (!s)
    return def;
  const int i = FindKey(*s, key);
  return i < 0 ? def : s->Lines[i].Value;
}

int TIniFile::ReadInteger(const QString& section, const QString& key, int def) const
{
  int value;
  return ParseInt(ReadString(section, key, QString()), value) ? value : def;
}

bool TIniFile::ReadBool(const QString& section, const QString& key, bool def) const
{
  return ReadInteger(section, key, def ? 1 : 0) != 0;
}

QDate TIniFile::ReadDate(const QString& section, const QString& key, const QDate& def) const
{
  QDate d;
  return TryStrToDate(ReadString(section, key, QString()), d) ? d : def;
}

QTime TIniFile::ReadTime(const QString& section, const QString& key, const QTime& def) const
{
  QTime t;
  return TryStrToTime(ReadString(section, key, QString()), t) ? t : def;
}

void TIniFile::WriteString(const QString& section, const QString& key, const QString& value)
{
  const QString sectionName = TrimBlanks(section);
  const QString keyName = TrimBlanks(key);
  // Names are the program's own constants; one that would break the file is a bug.
  Q_ASSERT(ValidName(sectionName, true) && ValidName(keyName, false));
  if (!ValidName(sectionName, true) || !ValidName(keyName, false))
    return;
  const QString v = OneLine(value);

  TSection* s = FindSection(sectionName);
  if (!s) {
    // A blank line before a new section, as people write them by hand.
    const bool hasContent = FSections.size() > 1 || !FSections.first().Lines.isEmpty();
    if (hasContent) {
      TSection& last = FSections.last();
      if (last.Lines.isEmpty() ? last.Header : !TrimBlanks(last.Lines.last().Text).isEmpty())
        last.Lines.append(TLine{});
    }
    TSection n;
    n.Name = sectionName;
    n.Header = true;
    n.HeaderText = u'[' + sectionName + u']';
    FSections.append(n);
    s = &FSections.last();
  }
  const int i = FindKey(*s, keyName);
  if (i >= 0) {
    TLine& l = s->Lines[i];
    l.Value = TrimBlanks(v);
    l.Text = l.Key + u'=' + v;
    return;
  }
  // New keys go after the last line of the section that is not blank, so the blank line
  // that separates it from the next section stays where it is.
  qsizetype at = s->Lines.size();
  while (at > 0 && TrimBlanks(s->Lines[at - 1].Text).isEmpty())
    --at;
  s->Lines.insert(at, TLine{keyName + u'=' + v, keyName, TrimBlanks(v)});
  FTrailingBreak = true;
}

void TIniFile::WriteInteger(const QString& section, const QString& key, int value)
{
  WriteString(section, key, QString::number(value));
}

void TIniFile::WriteBool(const QString& section, const QString& key, bool value)
{
  WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void TIniFile::WriteDate(const QString& section, const QString& key, const QDate& value)
{
  WriteString(section, key, DateToStr(value));
}

void TIniFile::WriteTime(const QString& section, const QString& key, const QTime& value)
{
  WriteString(section, key, value.isValid() ? value.toString(QStringLiteral("HH:mm:ss")) : QString());
}

bool TIniFile::SectionExists(const QString& section) const
{
  return FindSection(section) != nullptr;
}

bool TIniFile::ValueExists(const QString& section, const QString& key) const
{
  const TSection* s = FindSection(section);
  return s && FindKey(*s, key) >= 0;
}

QStringList TIniFile::ReadSections() const
{
  QStringList names;
  QSet<QString> seen;
  for (const TSection& s : FSections)
    if (s.Header && !seen.contains(FoldedName(s.Name))) {
      seen.insert(FoldedName(s.Name));
      names.append(s.Name);
    }
  return names;
}

QStringList TIniFile::ReadSection(const QString& section) const
{
  QStringList keys;
  const TSection* s = FindSection(section);
  if (!s)
    return keys;
  QSet<QString> seen;
  for (const TLine& l : s->Lines)
    if (!l.Key.isEmpty() && !seen.contains(FoldedName(l.Key))) {
      seen.insert(FoldedName(l.Key));
      keys.append(l.Key);
    }
  return keys;
}

void TIniFile::EraseSection(const QString& section)
{
  const QString name = TrimBlanks(section);
  FSections.removeIf([&](const TSection& s) { return s.Header && SameName(s.Name, name); });
}

void TIniFile::DeleteKey(const QString& section, const QString& key)
{
  const QString sectionName = TrimBlanks(section);
  const QString keyName = TrimBlanks(key);
  for (TSection& s : FSections)
    if (s.Header && SameName(s.Name, sectionName))
      s.Lines.removeIf([&](const TLine& l) { return !l.Key.isEmpty() && SameName(l.Key, keyName); });
}
