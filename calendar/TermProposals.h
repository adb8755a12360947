#pragma once
// What the appointment dialogs propose and what they ask about before a save: an end the
// dialog accepts, a reminder that keeps its distance to the appointment's start while the
// appointment moves, and an active reminder that would ring at the wrong moment or not
// at all.

#include "RecordTypes.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

#include <optional>

// A moment as whole minutes since the start of the Julian calendar, free of time zones
// and summer time, so a reminder's distance to its appointment stays as the user sees it
// on the clock. An invalid time counts as the start of the day.
qint64 TermMinuteStamp(const QDate& date, const QTime& time);
void FromTermMinuteStamp(qint64 stamp, QDate& date, QTime& time);

// The end proposed for a start: an hour later, the day's last minute at the latest, since
// an appointment ends on the day it begins. Invalid for an invalid start.
QTime ProposedTermEnd(const QTime& start);

// Minutes from an appointment's start to its reminder (negative: before the start); none
// when a date or time is missing.
std::optional<qint64> TermRemindDistance(const QDate& date, const QTime& start, const QDate& remindDate,
                                         const QTime& remindTime);
// The reminder that lies distance minutes from the start.
void TermRemindAt(const QDate& date, const QTime& start, qint64 distance, QDate& remindDate, QTime& remindTime);

// Why an active reminder is put to the user before a save.
struct TTermRemindDoubt {
  bool Past = false;       // before the current minute: rings at once today, never on a past day
  bool AfterStart = false; // after the appointment has begun
  bool Any() const { return Past || AfterStart; }
};
// The doubts about the record's reminder at the moment now; none for a reminder that is
// off or whose texts do not read.
TTermRemindDoubt TermRemindDoubt(const TTermData& record, const QDateTime& now);
// The question put about them ("Ja" saves); empty text when there is none.
QString TermRemindQuestion(const TTermData& record, const QDateTime& now);
