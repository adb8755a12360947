/*
 * Turns the stored texts of a task into what the list and the dialog show. Priority, completion
 * and dates arrive as strings, so each function decides for itself what an empty or unreadable
 * text means. The functions keep no state, and the current day is passed in, so the same input
 * gives the same picture.
 */
#include "TaskRules.h"

#include "FuncUnit.h"
#include "GermanFormats.h"
#include "Win1252.h"

QString TaskPictureName(TTaskPicture picture)
{
  switch (picture) {
  case TTaskPicture::CM1: return QStringLiteral("CVTASKLW_CM1");
  case TTaskPicture::CM2: return QStringLiteral("CVTASKLW_CM2");
  case TTaskPicture::AT1: return QStringLiteral("CVTASKLW_AT1");
  case TTaskPicture::AT2: return QStringLiteral("CVTASKLW_AT2");
  case TTaskPicture::AT3: return QStringLiteral("CVTASKLW_AT3");
  case TTaskPicture::None: break;
  }
  return {};
}

// Any text counts as closed, even one that is no readable date.
bool IsTaskClosed(const QString& closeDate)
{
  return !closeDate.isEmpty();
}

TTaskPicture TaskStatePicture(const QString& priority, const QString& taskDate, const QString& closeDate,
                              const QDate& today)
{
  const bool closed = IsTaskClosed(closeDate);
  // An exact comparison: "dringend" in small letters would be treated as not urgent.
  if (priority != QLatin1String("Dringend"))
    return closed ? TTaskPicture::CM2 : TTaskPicture::CM1;
  // Closed is settled before the due date is read, so a closed urgent task gets AT3 even if its
  // due date is unreadable.
  if (taskDate.isEmpty() || closed)
    return closed ? TTaskPicture::AT3 : TTaskPicture::AT1;
  QDate due;
  if (!TryStrToDate(taskDate, due))
    return TTaskPicture::None;
  return today >= due ? TTaskPicture::AT2 : TTaskPicture::AT1;
}

// Skips leading blanks, then reads up to four digits: "75 %" gives 75. In "12345" a fifth digit
// follows, so the result is 0; the limit also keeps n at 9999 at most, far from overflow.
int CompletionPercent(const QString& complete)
{
  qsizetype i = 0;
  while (i < complete.size() && complete.at(i) == QLatin1Char(' '))
    ++i;
  int n = 0;
  int digits = 0;
  // isDigit also accepts digits of other scripts, for which subtracting '0' would give nonsense,
  // hence the limit to ASCII.
  while (i < complete.size() && complete.at(i).isDigit() && complete.at(i).unicode() < 128 && digits < 4) {
    n = n * 10 + (complete.at(i).unicode() - '0');
    ++i;
    ++digits;
  }
  if (digits == 0 || (i < complete.size() && complete.at(i).isDigit()))
    return 0;
  return n <= 100 ? n : 0;
}

// "Dringend#25 %" gives "Dringend" and "25 %"; without a "#" the whole text is the priority.
TTaskRowParts TaskRowParts(const QString& subItem1)
{
  const qsizetype hash = subItem1.indexOf(QLatin1Char('#'));
  if (hash < 0)
    return {subItem1, QString()};
  return {subItem1.left(hash), subItem1.mid(hash + 1)};
}

QString TaskHintText(const QStringList& columnCaptions, const QStringList& subItems)
{
  QStringList lines;
  for (int i = 0; i < subItems.size(); ++i) {
    // Sub-item 0 belongs to column 1, as column 0 shows the state. value answers an empty string
    // past the end of the list.
    const QString caption = columnCaptions.value(i + 1);
    QString value = subItems.at(i);
    if (i == 1) {
      const TTaskRowParts parts = TaskRowParts(value);
      value = parts.Priority + QStringLiteral(" (") + parts.Complete + QLatin1Char(')');
    }
    lines.append(caption.isEmpty() ? value : caption + QStringLiteral(": ") + value);
  }
  return lines.join(QLatin1Char('\n'));
}

QList<int> TaskSearchHits(const QStringList& descriptions, const QString& text)
{
  QList<int> hits;
  if (text.isEmpty())
    return hits;
  // Folded like the descriptions below, so that capitals make no difference on either side.
  const QString needle = UpperAZ(FittedSearchText(text));
  for (int i = 0; i < descriptions.size(); ++i)
    if (UpperAZ(descriptions.at(i)).contains(needle))
      hits.append(i);
  return hits;
}

QStringList TaskPriorities()
{
  return {QStringLiteral("Normal"), QStringLiteral("Dringend")};
}

// Each text starts with the number CompletionPercent reads. The longest, "100 %", just fits the
// five characters the task dialog stores.
QStringList TaskCompletions()
{
  return {QStringLiteral("0 %"), QStringLiteral("25 %"), QStringLiteral("50 %"), QStringLiteral("75 %"),
          QStringLiteral("100 %")};
}

QString RemainingCharsText(int capacity, int used)
{
  return QStringLiteral("(Noch %1 Zeichen)").arg(capacity - used);
}
