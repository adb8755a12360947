/*
 * Checks the date and time rules behind an appointment's proposals, as plain functions without a
 * dialog or a file. TermRemindDistance measures how far a reminder lies from the start, and
 * TermRemindAt applies that number of minutes to another start. TermRemindDoubt decides whether a
 * reminder is questionable and TermRemindQuestion puts it into words. The current time is passed
 * in, so the real clock plays no part.
 */
#include "TermProposals.h"

#include <QDate>
#include <QTime>

#include <gtest/gtest.h>

TEST(TermProposals, TheProposedEndIsAnHourLaterWithinTheDay)
{
  // 22:59 is the last start that gets its full hour. From 23:00 on the end stays at 23:59, and an
  // invalid start gives an invalid end.
  const struct {
    QTime start;
    QTime end;
  } rows[] = {
      {{9, 30}, {10, 30}}, {{22, 58}, {23, 58}}, {{22, 59}, {23, 59}}, {{23, 0}, {23, 59}},
      {{23, 5}, {23, 59}}, {{23, 40}, {23, 59}}, {{23, 55}, {23, 59}}, {QTime(), QTime()},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.start.toString("hh:mm").toStdString());
    EXPECT_EQ(ProposedTermEnd(r.start), r.end);
  }
}

// Clock minutes, not elapsed ones: on the night the clocks go forward a reminder a
// quarter of an hour ahead of 03:10 is 02:55, an hour that the night does not have.
TEST(TermProposals, AReminderKeepsItsDistanceInClockMinutes)
{
  const QDate day(2026, 3, 29);
  const std::optional<qint64> distance = TermRemindDistance(day, QTime(3, 10), day, QTime(2, 55));
  ASSERT_TRUE(distance);
  EXPECT_EQ(*distance, -15);
  QDate remindDate;
  QTime remindTime;
  // The distance of -15 crosses midnight here: 00:05 becomes 23:50 on the day before.
  TermRemindAt(QDate(2026, 12, 17), QTime(0, 5), *distance, remindDate, remindTime);
  EXPECT_EQ(remindDate, QDate(2026, 12, 16));
  EXPECT_EQ(remindTime, QTime(23, 50));
  // Without a valid start there is no distance at all, which differs from a distance of 0.
  EXPECT_FALSE(TermRemindDistance(day, QTime(), day, QTime(2, 55)));
}

TEST(TermProposals, WhatIsAskedAboutAReminder)
{
  // The 30 seconds matter: a reminder at 22:51 is already half a minute old, yet it is not past,
  // because whole minutes are compared.
  const QDateTime now(QDate(2026, 12, 17), QTime(22, 51, 30));
  const struct {
    const char* name;
    bool remind;
    const char* date;
    const char* start;
    const char* remindDate;
    const char* remindTime;
    // AfterStart compares date and time together: 09:00 on the 22nd is after 10:00 on the 21st. A
    // reminder exactly at the start is not after it.
    bool past, afterStart;
  } rows[] = {
      {"off, in the past", false, "17.12.2026", "10:00", "17.12.2026", "09:00", false, false},
      {"ahead, before the start", true, "21.12.2026", "10:00", "21.12.2026", "09:45", false, false},
      {"at the start", true, "21.12.2026", "10:00", "21.12.2026", "10:00", false, false},
      {"in the current minute", true, "17.12.2026", "22:51", "17.12.2026", "22:51", false, false},
      {"a minute ago", true, "17.12.2026", "22:55", "17.12.2026", "22:50", true, false},
      {"a day after the start", true, "21.12.2026", "10:00", "22.12.2026", "09:00", false, true},
      {"both", true, "16.12.2026", "10:00", "16.12.2026", "11:00", true, true},
      {"a reminder that does not read", true, "21.12.2026", "10:00", "32.12.2026", "09:00", false, false},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    TTermData t;
    t.Remind = r.remind;
    t.Termin_Date = r.date;
    t.Termin_Time = r.start;
    t.Remind_Date = r.remindDate;
    t.Remind_Time = r.remindTime;
    const TTermRemindDoubt doubt = TermRemindDoubt(t, now);
    EXPECT_EQ(doubt.Past, r.past);
    EXPECT_EQ(doubt.AfterStart, r.afterStart);
    // The question text must be empty exactly when neither doubt holds, so a caller can go by the
    // text alone.
    EXPECT_EQ(TermRemindQuestion(t, now).isEmpty(), !doubt.Any());
  }
}
