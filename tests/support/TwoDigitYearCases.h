#pragma once

// What a typed date stands for in the date fields, today being 16.12.2026: a field for a
// day that lies in the past (the birth date) places a two-digit year on the latest such day
// not after today and refuses a later day; every other field (appointments, series end,
// tasks, contact log, the reminder's editor) places it within 50 years around today.
// One table for every field, so that the two kinds cannot drift apart.

#include <QDate>

namespace TwoDigitYear {

inline QDate Today() { return QDate(2026, 12, 16); }

struct TCase {
  const char* Typed;
  QDate InThePast;   // the birth date's reading; invalid: refused
  QDate AroundToday; // the other fields' reading; invalid: refused
};

inline const TCase Cases[] = {
    {"1.2.70", QDate(1970, 2, 1), QDate(2070, 2, 1)},
    {"01.02.70", QDate(1970, 2, 1), QDate(2070, 2, 1)},
    {"1.2.25", QDate(2025, 2, 1), QDate(2025, 2, 1)},
    {"1.2.27", QDate(1927, 2, 1), QDate(2027, 2, 1)},
    {"1.2.99", QDate(1999, 2, 1), QDate(1999, 2, 1)},
    {"1.2.00", QDate(2000, 2, 1), QDate(2000, 2, 1)},
    // Today and the day after it with a two-digit year.
    {"16.12.26", QDate(2026, 12, 16), QDate(2026, 12, 16)},
    {"17.12.26", QDate(1926, 12, 17), QDate(2026, 12, 17)},
    // A 29 February only where that year has one.
    {"29.2.00", QDate(2000, 2, 29), QDate(2000, 2, 29)},
    {"29.2.24", QDate(2024, 2, 29), QDate(2024, 2, 29)},
    {"29.2.26", QDate(), QDate()},
    // A full year stands as typed: a birth date after today is refused.
    {"1.2.1970", QDate(1970, 2, 1), QDate(1970, 2, 1)},
    {"16.12.2026", QDate(2026, 12, 16), QDate(2026, 12, 16)},
    {"17.12.2026", QDate(), QDate(2026, 12, 17)},
    {"1.2.2070", QDate(), QDate(2070, 2, 1)},
    {"31.2.70", QDate(), QDate()},
};

} // namespace TwoDigitYear
