#pragma once

// What the contact import writes, without widgets: the record a vCard gives, the free
// contact numbers and the one append of all new records.

#include "RecordTypes.h"
#include "VCardReader.h"
#include "Win1252.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

// True when text reads as a birth date (a two-digit year on the latest such day not after
// today) that is not after today.
bool IsPastOrToday(const QString& text, const QDate& today);
bool IsPastOrToday(const QString& text);

// The record a card gives: the ID, the fields fitted to the code page (counted in fit)
// and cut to their capacity, today's dates. The first two phone rows are the personal
// number and fax; work number, work fax and mobile take the other three rows under their
// names (an empty row its preset name), and further numbers the rows still free. What found no place (the card's own
// NotTaken, a number without a free row, a birthday in the future) is added to notTaken.
TContactData ImportRecord(const TVCardContact& card, const QString& id, const QDate& today,
                          TWin1252Fit* fit = nullptr, QStringList* notTaken = nullptr);

// What an import did not take over, per contact: its name as the contact list shows it
// and the values, in the order the contacts were imported.
struct TImportNotTaken {
  QString Contact;
  QStringList Values;
};

// The summary's lines for what was not taken over ("Schmidt, Anna Maria: Geburtstag
// „12.04.“ (ohne Jahr)"); empty when everything was. Long lists end with how many
// contacts are not shown.
QString ImportNotTakenText(const QList<TImportNotTaken>& lost);

// The first `count` free contact numbers ("000001" ... "100000") in order, from one scan
// of the contacts file; fewer when they run out.
QStringList FreeContactIDs(int count);

// The new records (plain) appended to the contacts file in one atomic step, all or none;
// a number the file or another new record holds already refuses the whole step.
void AppendContactRecords(const QList<TContactData>& contacts);
