#pragma once

// The birthday scan without widgets: the period of each choice of the birthday window,
// which contacts have their birthday in it, and in which order they are listed.

#include "RecordTypes.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

// The choices of the birthday window, in the order of its list.
enum class TBirthdayChoice { Today, Tomorrow, ThisWeek, NextWeek, ThisMonth, NextMonth };
QStringList BirthdayChoiceTexts();

// Both days included.
struct TBirthdayPeriod {
  QDate Start;
  QDate End;
  bool operator==(const TBirthdayPeriod&) const = default;
};
TBirthdayPeriod BirthdayPeriod(TBirthdayChoice choice, const QDate& today);

// One listed birthday. The list keeps these as item data, so no text of a contact can
// shift a field.
struct TBirthdayEntry {
  QString IDNr;
  QString Name;      // first + " " + last; the company when both are blank
  QString BirthDate; // "dd.MM.yyyy"
  QString Phone;     // the first phone number
  QDate Birth;
  QDate Next;        // the birthday's first day on or after the period's start
  bool operator==(const TBirthdayEntry&) const = default;
};

// The day of the birthday on or after `from` (29 February counts on 28 February in
// other years).
QDate NextBirthday(const QDate& birth, const QDate& from);
// The listed name of a contact.
QString BirthdayName(const TContactData& contact);
// The contacts whose birthday falls into the period, sorted by the day it falls on there
// (then by file order). Records without a readable birth date are left out.
QList<TBirthdayEntry> BirthdayEntries(const QList<TContactData>& contacts, const TBirthdayPeriod& period);
// The second line of an entry: the birth date and " (n Jahre)" with the calendar age at
// `today`.
QString BirthdayDateLine(const TBirthdayEntry& entry, const QDate& today);
