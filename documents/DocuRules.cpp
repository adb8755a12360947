/*
 * Holds the name rules of the document dialogs, free of widgets. The acceptable functions decide
 * whether a name may be taken, and the hint functions explain a refusal, so each pair must change
 * together. Empty input is refused without a hint.
 */
#include "DocuRules.h"

#include "FilesUnit.h"
#include "GermanFormats.h"

bool IsFilteredKey(char16_t ch, TKeyFilter filter)
{
  // Characters outside 40 to 127, umlauts among them, pass. Adding one below 40 to a set, such as
  // the double quote (34), has no effect unless this range is widened too.
  if (ch < 40 || ch > 127)
    return false;
  const char16_t* set = filter == TKeyFilter::FolderName ? u"*./:\\|~" : u"/\\|~";
  for (; *set; ++set)
    if (*set == ch)
      return true;
  return false;
}

QString FilterTypedText(const QString& text, TKeyFilter filter)
{
  QString result;
  for (const QChar c : text)
    if (!IsFilteredKey(c.unicode(), filter))
      result += c;
  return result;
}

bool FolderNameAcceptable(const QString& text)
{
  return !text.trimmed().isEmpty() && IsSingleNameComponent(text);
}

bool FileNameAcceptable(const QString& text, const QString& extension)
{
  return !text.isEmpty() && IsSingleNameComponent(text) && IsSingleNameComponent(text + extension);
}

QString FolderNameHint(const QString& text)
{
  if (text.isEmpty() || FolderNameAcceptable(text))
    return {};
  if (text.trimmed().isEmpty())
    return QStringLiteral("Ein Name aus Leerzeichen ist kein Ordnername.");
  return NameComponentProblem(text);
}

QString FileNameHint(const QString& text, const QString& extension)
{
  if (text.isEmpty() || FileNameAcceptable(text, extension))
    return {};
  const QString hint = NameComponentProblem(text);
  return hint.isEmpty() ? NameComponentProblem(text + extension) : hint;
}

bool SearchFolderAcceptable(const QString& text)
{
  return !text.isEmpty() && IsSingleNameComponent(text);
}

TNameSplit SplitFileName(const QString& fileName)
{
  const int dot = fileName.lastIndexOf(QLatin1Char('.'));
  // A dot in first place starts no extension: ".profile" stays whole, while "a.tar.gz" gives
  // "a.tar" and ".gz".
  if (dot <= 0)
    return {fileName, QString()};
  return {fileName.left(dot), fileName.mid(dot)};
}

// Returns the first match. An empty text would match the first file, so callers refuse it
// beforehand.
QString FindFileInFolder(const QString& folder, const QString& text)
{
  const QString needle = UpperAZ(text);
  for (const QString& name : ListFolderFileNames(folder))
    if (UpperAZ(name).contains(needle))
      return name;
  return QString();
}
