/*
 * Calculates with appointment moments as whole clock minutes and words the question about a
 * doubtful reminder. Date and time become one count, so a reminder's distance is a subtraction,
 * and moving the reminder is an addition turned back into date and time. TermRemindDoubt decides
 * what is doubtful; TermRemindQuestion builds its text from that result.
 */
#include "TermProposals.h"

#include "GermanFormats.h"

#include <QStringList>

namespace {

constexpr qint64 TermProposalsMinutesPerDay = 24 * 60;

bool TermProposalsRead(const QString& dateText, const QString& timeText, QDate& date, QTime& time)
{
  return TryStrToDate(dateText, date) && TryStrToTime(timeText.trimmed(), time) && date.isValid() &&
         time.isValid();
}

QString TermProposalsMoment(const QDate& date, const QTime& time)
{
  return DateToStr(date) + QStringLiteral(" um ") + time.toString(QStringLiteral("HH:mm")) +
         QStringLiteral(" Uhr");
}

} // namespace

qint64 TermMinuteStamp(const QDate& date, const QTime& time)
{
  // Seconds are dropped, so two times within the same minute give the same stamp.
  const qint64 minute = time.isValid() ? time.hour() * 60 + time.minute() : 0;
  return date.toJulianDay() * TermProposalsMinutesPerDay + minute;
}

void FromTermMinuteStamp(qint64 stamp, QDate& date, QTime& time)
{
  qint64 day = stamp / TermProposalsMinutesPerDay;
  qint64 minute = stamp % TermProposalsMinutesPerDay;
  // Division rounds towards zero: stamp -1 gives day 0 and minute -1, which is corrected to day -1
  // and minute 1439, that is 23:59.
  if (minute < 0) {
    minute += TermProposalsMinutesPerDay;
    --day;
  }
  date = QDate::fromJulianDay(day);
  time = QTime(int(minute / 60), int(minute % 60));
}

QTime ProposedTermEnd(const QTime& start)
{
  if (!start.isValid())
    return {};
  const QTime lastMinute(23, 59);
  // A start at 22:58 is minute 1378; an hour later is 1438, still below 1439, so the end is 23:58.
  // From 22:59 on the result is 23:59, and the hour passed to QTime never reaches 24.
  const int startMinute = start.hour() * 60 + start.minute();
  // addSecs wraps around midnight; the comparison is made on minutes of the day instead.
  return startMinute + 60 >= lastMinute.hour() * 60 + lastMinute.minute() ? lastMinute
                                                                           : QTime(start.hour() + 1, start.minute());
}

std::optional<qint64> TermRemindDistance(const QDate& date, const QTime& start, const QDate& remindDate,
                                         const QTime& remindTime)
{
  if (!date.isValid() || !start.isValid() || !remindDate.isValid() || !remindTime.isValid())
    return std::nullopt;
  return TermMinuteStamp(remindDate, remindTime) - TermMinuteStamp(date, start);
}

void TermRemindAt(const QDate& date, const QTime& start, qint64 distance, QDate& remindDate, QTime& remindTime)
{
  // A distance of -15 with a start at 00:10 gives 23:55 on the day before.
  FromTermMinuteStamp(TermMinuteStamp(date, start) + distance, remindDate, remindTime);
}

TTermRemindDoubt TermRemindDoubt(const TTermData& r, const QDateTime& now)
{
  TTermRemindDoubt doubt;
  QDate date, remindDate;
  QTime start, remindTime;
  if (!r.Remind || !TermProposalsRead(r.Remind_Date, r.Remind_Time, remindDate, remindTime))
    return doubt;
  const qint64 remind = TermMinuteStamp(remindDate, remindTime);
  // The current minute is not past: a reminder set for it rings now, as meant.
  doubt.Past = remind < TermMinuteStamp(now.date(), now.time());
  // A reminder exactly at the start raises no doubt. When the appointment's own texts do not read,
  // only this doubt is left out; Past keeps its value.
  if (TermProposalsRead(r.Termin_Date, r.Termin_Time, date, start))
    doubt.AfterStart = remind > TermMinuteStamp(date, start);
  return doubt;
}

QString TermRemindQuestion(const TTermData& r, const QDateTime& now)
{
  const TTermRemindDoubt doubt = TermRemindDoubt(r, now);
  if (!doubt.Any())
    return {};
  QDate date, remindDate;
  QTime start, remindTime;
  // The result needs no check: a doubt exists only if TermRemindDoubt has already read these same
  // texts.
  TermProposalsRead(r.Remind_Date, r.Remind_Time, remindDate, remindTime);
  QStringList lines;
  const QString remind = QStringLiteral("Die Erinnerung am ") + TermProposalsMoment(remindDate, remindTime);
  if (doubt.Past)
    lines << remind + QStringLiteral(" liegt in der Vergangenheit; Chimewell meldet sie ") +
                 (remindDate == now.date() ? QStringLiteral("sofort.") : QStringLiteral("nicht mehr."));
  // The second read fetches the start for the text. If both doubts hold, this line begins with
  // "Sie", because the line before has already named the reminder.
  if (doubt.AfterStart && TermProposalsRead(r.Termin_Date, r.Termin_Time, date, start))
    lines << (doubt.Past ? QStringLiteral("Sie") : remind) + QStringLiteral(" liegt nach dem Beginn des Termins am ") +
                 TermProposalsMoment(date, start) + QStringLiteral(".");
  return lines.join(u'\n') + QStringLiteral("\n\nSoll der Termin trotzdem mit dieser Erinnerung gespeichert werden?");
}
