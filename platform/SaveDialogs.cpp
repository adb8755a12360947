/*
 * Settles the name and format of a file to be saved, and decides whether a window with unsaved
 * work may close. GetSaveFileNameWithFilter shows the dialog and passes the typed name to
 * SaveDialogFileName, which compares its ending with the extensions read from the filter and may
 * change name or entry. MayCloseUnsaved is separate from this and depends on a flag that
 * SetEndingWithoutQuestions sets for the whole program.
 */
#include "SaveDialogs.h"

#include "KVT_Utils.h"
#include "Services.h"

#include <QList>
#include <QStringList>

namespace {

// The extensions each entry of a filter offers, without their dot ("pdf"), entry by entry
// in the callers' numbering; wildcard patterns offer none. A filter without "|" is read
// in Qt's form, its patterns in the brackets of each entry.
QList<QStringList> FilterEntryExtensions(const QString& filter)
{
  QStringList patternLists;
  if (filter.contains(QLatin1Char('|'))) {
    const QStringList parts = filter.split(QLatin1Char('|'));
    // Patterns stand at the odd places. "Bild|*.jpg;*.jpeg|Alle|*.*" gives {jpg, jpeg} and an
    // empty list; a last description without a pattern is dropped.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
      patternLists << parts[i + 1];
  } else {
    for (const QString& entry : filter.split(QStringLiteral(";;"))) {
      // The last pair of brackets counts, so a description may have brackets of its own, as in
      // "Bild (farbig) (*.png)".
      const qsizetype open = entry.lastIndexOf(QLatin1Char('('));
      const qsizetype close = entry.lastIndexOf(QLatin1Char(')'));
      patternLists << (open >= 0 && close > open ? entry.mid(open + 1, close - open - 1) : QString());
    }
  }
  QList<QStringList> entries;
  for (const QString& patterns : patternLists) {
    QStringList extensions;
    for (const QString& pattern : QString(patterns).replace(QLatin1Char(';'), QLatin1Char(' ')).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
      const QString ext = pattern.mid(2);
      if (pattern.startsWith(QStringLiteral("*.")) && !ext.isEmpty() && !ext.contains(QLatin1Char('*'))
          && !ext.contains(QLatin1Char('?')))
        extensions << ext;
    }
    // Added even when empty, or the entries after it would move up and no longer match
    // filterIndex.
    entries << extensions;
  }
  return entries;
}

// Whether fileName ends in "." + ext with something before it, letters compared in a-z
// without case (extensions are ASCII; a folded umlaut or long s must not match).
bool EndsInExtension(const QString& fileName, const QString& ext)
{
  // One character must stand before the dot: "a.pdf" passes, ".pdf" does not. The size test also
  // keeps the index below from going negative.
  if (fileName.size() <= ext.size() + 1 || fileName[fileName.size() - ext.size() - 1] != QLatin1Char('.'))
    return false;
  const auto fold = [](QChar c) { return c >= QLatin1Char('A') && c <= QLatin1Char('Z') ? QChar(c.unicode() + 32) : c; };
  for (qsizetype i = 0; i < ext.size(); ++i)
    if (fold(fileName[fileName.size() - ext.size() + i]) != fold(ext[i]))
      return false;
  return true;
}

} // namespace

QString SaveDialogFileName(const QString& typed, const QString& filter, int& filterIndex)
{
  const QList<QStringList> entries = FilterEntryExtensions(filter);
  if (filterIndex < 1 || filterIndex > entries.size())
    filterIndex = 1;
  if (typed.isEmpty())
    return typed;
  // The folders are cut off for the comparison, so that "/home/.pdf" counts as a bare ".pdf" with
  // nothing before the dot.
  const QString fileName = typed.mid(typed.lastIndexOf(QLatin1Char('/')) + 1);
  const auto offers = [&](int entry) {
    for (const QString& ext : entries.value(entry - 1))
      if (EndsInExtension(fileName, ext))
        return true;
    return false;
  };
  // The chosen entry is tried before the others, so an extension that several entries offer does
  // not move the user's choice.
  if (offers(filterIndex))
    return typed;
  for (int entry = 1; entry <= entries.size(); ++entry)
    if (offers(entry)) {
      filterIndex = entry;
      return typed;
    }
  const QStringList chosen = entries.value(filterIndex - 1);
  if (chosen.isEmpty())
    return typed;
  // "brief." means no extension yet, not an empty one.
  const QString stem = typed.endsWith(QLatin1Char('.')) ? typed.chopped(1) : typed;
  return stem + QLatin1Char('.') + chosen.front();
}

QString GetSaveFileNameWithFilter(QWidget* parent, const QString& caption, const QString& dir,
                                  const QString& filter, int& filterIndex)
{
  filterIndex = 1;
  QString typed;
  // The plain dialog reports no entry, so filterIndex stays 1 and a name without a known extension
  // gets the first entry's.
  if (IFilterSaveDialogs* dialogs = Services().FilterSave)
    typed = dialogs->GetSaveFileNameWithFilter(parent, caption, dir, filter, filterIndex);
  else
    typed = Services().FileDialogs->GetSaveFileName(parent, caption, dir, filter);
  return SaveDialogFileName(typed, filter, filterIndex);
}

QString GetSaveFileNameWithFilter(QWidget* parent, const QString& caption, const QString& dir,
                                  const QString& filter)
{
  int entry = 1;
  return GetSaveFileNameWithFilter(parent, caption, dir, filter, entry);
}

namespace {

bool EndingUnasked = false;

} // namespace

void SetEndingWithoutQuestions(bool ending) { EndingUnasked = ending; }

bool MayCloseUnsaved(const QString& question, const std::function<void()>& save,
                     const std::function<bool()>& unsaved)
{
  // The flag is tested first, so unsaved is not even called while the program is ending.
  if (EndingUnasked || !unsaved())
    return true;
  PlayWarningSound();
  const int answer = Services().Messages->MessageDlg(question, TMsgDlgType::mtConfirmation, MB::YESNOCANCEL);
  if (answer == ID::NO)
    return true;
  // Any answer other than yes or no keeps the window open, so work is not lost by dismissing the
  // box.
  if (answer != ID::YES)
    return false;
  save();
  return !unsaved();
}
