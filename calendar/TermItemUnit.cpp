/*
 * Turns appointment records into "#"-joined strings and reads such strings back for drawing, for
 * ordering and for choosing a colour by time. ParseTermItem splits a string into fields and marks
 * it valid only when date, start and duration all read; TermState then compares the item with a
 * given moment, and StripColors maps the state to the two ends of a gradient. Sorting takes a
 * separate path: it reads date and start from fixed character positions without splitting the
 * fields.
 */
#include "TermItemUnit.h"

#include "GermanFormats.h"
#include "TermView.h"
#include "VistaDefs.h"

#include <algorithm>

namespace {

constexpr int IdLength = 6;
constexpr int ListboxTextLimit = 100;

// A TColor holds red in its lowest byte: 5987327 is 0x5B5BFF, which means red FF, green 5B and
// blue 5B.
constexpr TColor OverFrom = 5987327;      // #FF5B5B
constexpr TColor OverTo = 13421823;       // #FFCCCC
constexpr TColor RunningFrom = 4890438;   // #469F4A
constexpr TColor RunningTo = 11657387;    // #ABE0B1
constexpr TColor ComingFrom = 13208408;   // #588BC9
constexpr TColor ComingTo = 15323066;     // #BACFE9
// An item without a readable time gets a grey strip: it claims no state it cannot know.
constexpr TColor UnknownFrom = 0xA0A0A0;
constexpr TColor UnknownTo = 0xE0E0E0;

QString CutListboxText(const QString& text)
{
  return text.size() > ListboxTextLimit ? text.left(ListboxTextLimit) + QStringLiteral("...")
                                        : text;
}

} // namespace

QString TTermItem::SpanText() const
{
  if (!Valid)
    return Field(1);
  // The end is brought back onto the clock: start 1410 plus 60 minutes is 1470, and the remainder
  // 30 stands for half past midnight.
  return MinutesToStr(StartMinutes) + QLatin1Char('-') + MinutesToStr(int(EndMinutes() % 1440)) +
         QStringLiteral(" Uhr");
}

TTermItem ParseTermItem(const QString& item, int fieldCount)
{
  TTermItem result;
  // -1 means that no "#" has been met yet; characters between the ID and the first "#" are
  // dropped.
  int field = -1;
  for (int i = IdLength; i < item.size(); ++i) {
    const QChar ch = item[i];
    if (ch == QLatin1Char('#')) {
      ++field;
      // With a fieldCount of 3 the fourth "#" ends the loop, so surplus text is not added to the
      // last field kept.
      if (field >= fieldCount)
        break;
      result.Fields.append(QString());
    } else if (field >= 0) {
      result.Fields[field].append(ch);
    }
  }
  int start = -1;
  int period = 0;
  const bool dateOk = TryStrToDate(result.Field(0), result.Date);
  const bool startOk = TryStrToMinutes(result.Field(1), start);
  // A duration the program never stores (a damaged record) gives no end: the item shows
  // its start as stored and claims no state, instead of an end wrapped around the clock.
  const bool periodOk = TryStrToInt(result.Field(2), period) && IsStoredTermPeriod(period);
  result.Valid = dateOk && startOk && periodOk;
  if (result.Valid) {
    result.StartMinutes = start;
    result.Period = period;
  } else {
    // The date was read straight into the result, so it is cleared when another part fails; start
    // and duration still hold their defaults.
    result.Date = QDate();
  }
  return result;
}

TTermState TermState(const TTermItem& item, const QDateTime& now)
{
  if (!item.Valid)
    return TTermState::tsUnknown;
  const QDate today = now.date();
  // On any other day the date alone decides; the time of day matters only for today's items.
  if (item.Date < today)
    return TTermState::tsOver;
  if (item.Date > today)
    return TTermState::tsComing;
  // Seconds count: an appointment ending at 10:30 is over from 10:30:01 on.
  const qint64 nowSeconds = now.time().msecsSinceStartOfDay() / 1000;
  const qint64 startSeconds = qint64(item.StartMinutes) * 60;
  const qint64 endSeconds = item.EndMinutes() * 60;
  if (nowSeconds > endSeconds)
    return TTermState::tsOver;
  if (nowSeconds >= startSeconds)
    return TTermState::tsRunning;
  return TTermState::tsComing;
}

qint64 TermItemSortKey(const QString& item)
{
  QDate date;
  int minutes = 0;
  // Counted from 0, the ID fills 0 to 5, "#" stands at 6, the date at 7 to 16, "#" at 17 and the
  // start at 18 to 22. MakeTermsListboxItem must keep this order, or the keys no longer read.
  if (!TryStrToDate(item.mid(7, 10), date) || !TryStrToMinutes(item.mid(18, 5), minutes))
    return -1;
  return date.toJulianDay() * 1440 + minutes;
}

void SortTermItems(QStringList& items)
{
  QList<std::pair<qint64, QString>> keyed;
  keyed.reserve(items.size());
  for (const QString& item : items)
    keyed.append({TermItemSortKey(item), item});
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
    // Without this test the key -1 would come first: keys -1, 50, 20 are sorted to 20, 50, -1. Two
    // unreadable items compare as equal, so the stable sort keeps their order.
    if ((a.first < 0) != (b.first < 0))
      return b.first < 0;
    return a.first < b.first;
  });
  for (qsizetype i = 0; i < items.size(); ++i)
    items[i] = keyed[i].second;
}

QString OneLineNote(const QString& description)
{
  QString note = description;
  note.replace(QLatin1Char('\n'), QLatin1Char(' '));
  note.remove(QLatin1Char('\r'));
  return note;
}

QString MakeTermsListboxItem(const QString& id, const QString& date, const QString& time,
                             int period, const QString& contact, const QString& description)
{
  const QString contactText = contact.isEmpty() ? QStringLiteral("-") : CutListboxText(contact);
  // The note is put on one line before it is cut, so removed carriage returns do not count towards
  // the limit.
  const QString noteText =
    description.isEmpty() ? QStringLiteral("-") : CutListboxText(OneLineNote(description));
  return QStringList{id, date, time, QString::number(period), contactText, noteText}.join(
    QLatin1Char('#'));
}

QString MakeTermsListboxItem(const TTermData& term)
{
  return MakeTermsListboxItem(term.Termin_ID, term.Termin_Date, term.Termin_Time, term.Period,
                              term.Contact, term.Description);
}

TStripColors StripColors(TTermState state)
{
  switch (state) {
  case TTermState::tsOver:
    return {TColorToQColor(OverFrom), TColorToQColor(OverTo)};
  case TTermState::tsRunning:
    return {TColorToQColor(RunningFrom), TColorToQColor(RunningTo)};
  case TTermState::tsComing:
    return {TColorToQColor(ComingFrom), TColorToQColor(ComingTo)};
  // Leaves the switch for the grey pair below, which also serves a value outside the enumeration.
  case TTermState::tsUnknown:
    break;
  }
  return {TColorToQColor(UnknownFrom), TColorToQColor(UnknownTo)};
}
