#pragma once
// The rules of a repeated appointment. A series has no record of its own: every
// occurrence is an ordinary appointment with an ID of its own, so the whole series is
// computed here, without widgets and without the file, and written in one append.

#include "RecordTypes.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// Index order of the dialog's repetition list.
enum class TTermRepeat {
  Daily = 0,       // "täglich"
  WorkDays = 1,    // "werktags"
  Weekly = 2,      // "wöchentlich"
  Fortnightly = 3, // "14-tägig"
  FourWeekly = 4,  // "alle 4 Wochen"
  Monthly = 5,     // "monatlich"
};
constexpr int TermRepeatKindCount = 6;
QStringList TermRepeatNames();
bool IsValidTermRepeat(int index);

// Days of one step: 1, 1, 7, 14, 28; the monthly kind steps by calendar month, its 31
// only sizes a progress bar.
int RepeatStepDays(TTermRepeat kind);

// The earliest until date a series of the kind accepts: one interval after the date
// (a month later, on the month's last day when that month is shorter).
QDate EarliestUntilDate(const QDate& date, TTermRepeat kind);
bool IsUntilDateValid(const QDate& date, const QDate& until, TTermRepeat kind);
inline constexpr const char* UntilDateError =
    "Das Datum der Wiederholung muss mindestens um 1 Intervall hinter dem Datum des "
    "Termins liegen!";

struct TTermOccurrence {
  QDate Date;
  QDate RemindDate;
  bool operator==(const TTermOccurrence&) const = default;
};

// Further occurrences after the first (which is never part of the result), none after
// the until date. Working days skip Saturdays, Sundays and the days isHoliday names.
// Monthly: months without the appointment's day of month get none; the reminder keeps
// its own day of month, on the month's last day where the month lacks it. Other kinds
// keep the reminder's distance in days.
QList<TTermOccurrence> TermSeriesOccurrences(const QDate& date, const QDate& remindDate,
                                             const QDate& until, TTermRepeat kind,
                                             const std::function<bool(const QDate&)>& isHoliday);

constexpr int FirstRepeatTermID = 100000;
constexpr int LastRepeatTermID = 999999;
// IDs for count occurrences: the first numbers of 100000..999999 that are neither in
// used nor firstId. Empty when fewer than count are free, so a caller never writes a
// part of a series.
QStringList RepeatTermIDs(const QStringList& used, const QString& firstId, int count);
inline constexpr const char* NoFreeTermIDError =
    "Für die Wiederholungen sind nicht mehr genügend freie Termin-Nummern vorhanden. "
    "Es wurde kein Termin gespeichert.";

// The records of a whole series: the first as given, then one per occurrence with its
// own ID, date and reminder date; everything else as the first. Throws Exception with
// NoFreeTermIDError when the IDs run out.
// progress, when given, is called with the records made so far and the series' total
// every TermSeriesProgressStep records and at the end; when it answers false the series
// is abandoned and the result is empty.
using TTermSeriesProgress = std::function<bool(qsizetype done, qsizetype total)>;
constexpr qsizetype TermSeriesProgressStep = 64;
QList<TTermData> BuildTermSeries(const TTermData& first, TTermRepeat kind, const QDate& until,
                                 const QStringList& usedIds,
                                 const std::function<bool(const QDate&)>& isHoliday,
                                 const TTermSeriesProgress& progress = {});

// Notes are stored with CR LF line breaks and count in stored characters, so the
// counter and the limit agree with what the record holds.
constexpr int MaxTermNoteLength = 255;
QString StoredTermNote(const QString& text); // line breaks as CR LF, cut to the limit
int StoredTermNoteLength(const QString& text);
QString TermNoteCountText(const QString& text); // "(Noch n Zeichen)"
// How many characters of inserted, from its start, still fit into a note that holds rest
// besides them (rest and inserted as an editor has them, line breaks as LF). The note
// fields take only that much of what is typed or pasted, so nothing is cut at the save.
qsizetype FittingTermNoteInsert(const QString& rest, const QString& inserted);
