#pragma once

// The "#"-joined appointment item strings that today's list and the appointment list box
// (also the reminder's list) carry: reading them for drawing and sorting, the state an
// appointment is in at a given moment, and building the list-box form from a record's
// fields. Nothing here needs a widget.
//
// An item is the 6-character ID followed by fields, each introduced by "#". Fields are
// never escaped, so a "#" inside a contact or note shifts the fields after it; such an
// item, or one whose date, time or duration does not read, is still shown, only without
// a time state.

#include "RecordTypes.h"

#include <QColor>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

enum class TTermState { tsOver, tsRunning, tsComing, tsUnknown };

struct TTermItem {
  QStringList Fields; // the fields after the ID, in order (date, start, duration, ...)
  QDate Date;
  int StartMinutes = -1; // minutes of the day
  int Period = 0;        // minutes
  bool Valid = false;    // date, start and duration all read

  QString Field(int i) const { return i >= 0 && i < Fields.size() ? Fields[i] : QString(); }
  // Start plus duration, in minutes from the start of the day (may pass midnight); in
  // 64 bits, so no stored duration can overflow it.
  qint64 EndMinutes() const { return qint64(StartMinutes) + Period; }
  // "09:00-10:30 Uhr"; the raw start text when the item does not read.
  QString SpanText() const;
};

// Splits an item: from the seventh character on, each "#" starts the next field; the
// characters of more than fieldCount fields are dropped.
TTermItem ParseTermItem(const QString& item, int fieldCount);

// Over: the day lies before today, or it is today and now is after the end. Running: today
// and now from the start to the end, both included. Coming otherwise. Unknown for an item
// that does not read.
TTermState TermState(const TTermItem& item, const QDateTime& now);

// The sort key of an item from its fixed positions (date at characters 8..17, start at
// 19..23): the moment in minutes since the epoch, or -1 when either does not read.
qint64 TermItemSortKey(const QString& item);
// Ascending by date and start time, stable: equal keys keep their order. Items whose key
// does not read go after all others, in their order.
void SortTermItems(QStringList& items);

// The list-box item of an appointment: ID, date, start, duration, contact, note; contact
// and note cut to 100 characters plus "...", the note on one line, "-" for an empty one.
QString MakeTermsListboxItem(const QString& id, const QString& date, const QString& time,
                             int period, const QString& contact, const QString& description);
QString MakeTermsListboxItem(const TTermData& term);

// The note on one line: every line feed becomes a blank, carriage returns are removed.
QString OneLineNote(const QString& description);

// The gradient of the state strip, left to right.
struct TStripColors {
  QColor From;
  QColor To;
};
TStripColors StripColors(TTermState state);
