/*
 * Works out birthday periods and matches from the dates passed in, without asking the clock.
 * BirthdayEntries ties the parts together: it parses each birth date, moves it to its next
 * occurrence from the period's start, drops what lies past the end and sorts the rest.
 */
#include "BirthdayRules.h"

#include "FuncUnit.h"
#include "GermanFormats.h"

#include <algorithm>

QStringList BirthdayChoiceTexts()
{
  // Keep the order of TBirthdayChoice: the birthday window casts the list index to it.
  return {QStringLiteral("Heute"),       QStringLiteral("Morgen"),       QStringLiteral("diese Woche"),
          QStringLiteral("nächste Woche"), QStringLiteral("diesen Monat"), QStringLiteral("nächsten Monat")};
}

TBirthdayPeriod BirthdayPeriod(TBirthdayChoice choice, const QDate& today)
{
  // dayOfWeek runs from 1 for Monday to 7 for Sunday, so a Wednesday goes back two days and a
  // Sunday six.
  const QDate monday = today.addDays(1 - today.dayOfWeek());
  const QDate firstOfMonth(today.year(), today.month(), 1);
  switch (choice) {
  case TBirthdayChoice::Today: return {today, today};
  case TBirthdayChoice::Tomorrow: return {today.addDays(1), today.addDays(1)};
  case TBirthdayChoice::ThisWeek: return {monday, monday.addDays(6)};
  case TBirthdayChoice::NextWeek: return {monday.addDays(7), monday.addDays(13)};
  case TBirthdayChoice::ThisMonth: return {firstOfMonth, firstOfMonth.addMonths(1).addDays(-1)};
  case TBirthdayChoice::NextMonth: {
    const QDate next = firstOfMonth.addMonths(1);
    return {next, next.addMonths(1).addDays(-1)};
  }
  }
  return {today, today};
}

QDate NextBirthday(const QDate& birth, const QDate& from)
{
  const QDate thisYear = BirthdayInYear(birth, from.year());
  // This carries a period over the turn of the year: from 29 December, a birthday on 2 January has
  // passed this year, so next year's is taken.
  return thisYear >= from ? thisYear : BirthdayInYear(birth, from.year() + 1);
}

QString BirthdayName(const TContactData& c)
{
  if (c.FirstName.trimmed().isEmpty() && c.LastName.trimmed().isEmpty())
    return c.Firma;
  // A blank only between the two: a contact without a first name read " Berger".
  return JoinShownParts({c.FirstName, c.LastName}, QStringLiteral(" "));
}

QList<TBirthdayEntry> BirthdayEntries(const QList<TContactData>& contacts, const TBirthdayPeriod& period)
{
  QList<TBirthdayEntry> entries;
  for (const TContactData& c : contacts) {
    QDate birth;
    if (c.BirthDate.isEmpty() || !TryStrToBirthDate(c.BirthDate, birth))
      continue;
    const QDate next = NextBirthday(birth, period.Start);
    // NextBirthday is never before the start, so only the end needs a test.
    if (next > period.End)
      continue;
    entries.append({c.IDNr, BirthdayName(c), DateToStr(birth), c.TelNumbers[0], birth, next});
  }
  std::stable_sort(entries.begin(), entries.end(),
                   [](const TBirthdayEntry& a, const TBirthdayEntry& b) { return a.Next < b.Next; });
  return entries;
}

QString BirthdayDateLine(const TBirthdayEntry& e, const QDate& today)
{
  if (!e.Birth.isValid())
    return e.BirthDate;
  return e.BirthDate + QStringLiteral(" (") + QString::number(CalendarAge(e.Birth, today)) +
         QStringLiteral(" Jahre)");
}
