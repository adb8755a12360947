#pragma once

// Typing a date into a dialog's date field the way a user does.

#include "KVTDateEdit.h"
#include "TwoDigitYearCases.h"

#include <QDate>
#include <QTest>

namespace TwoDigitYear {

// Types the text over the field's whole date, as a user does after tabbing into it, and
// reads it as the dialog's buttons do; invalid when the field refuses it.
inline QDate TypedInto(TKVTDateEdit* field, const char* text)
{
  field->setDate(Today().addDays(-3));
  field->selectAll();
  QTest::keyClicks(field, QString::fromLatin1(text));
  return field->Commit() ? field->date() : QDate();
}

} // namespace TwoDigitYear
