// The appointment file "Marlevio.ter": arbitrary bytes as the file, read by every routine
// the organizer and the reminder read it with.

#include "FuzzSupport.h"

#include "FuncUnit.h"
#include "GermanFormats.h"
#include "RecordTypes.h"
#include "VarUnit.h"

#include <QSet>

namespace {

void Check(const QByteArray& input)
{
  FuzzWriteFile(TermFileName, input);
  const qsizetype count = input.size() / TTermData::Size; // a damaged tail is no record

  QList<TTermData> terms;
  if (!FuzzRun("ReadTerms", [&] { terms = ReadTerms(); }))
    return;
  FUZZ_CHECK_EQ(terms.size(), count);
  for (qsizetype i = 0; i < count; ++i) {
    const QByteArray image = input.mid(i * TTermData::Size, TTermData::Size);
    FUZZ_CHECK(terms[i] == DecodeRecord<TTermData>(image));
    // What was read is written back as it was read (the format keeps no more than that).
    FUZZ_CHECK(DecodeRecord<TTermData>(EncodeRecord(terms[i])) == terms[i]);
  }

  QStringList ids;
  FUZZ_CHECK(FuzzRun("GetTermIDs", [&] { GetTermIDs(&ids); }));
  FUZZ_CHECK_EQ(ids.size(), count);
  // Only IDs whose length byte fits the field take part: a longer one reads cut to six
  // characters but no key of six characters finds it (reported, left to the record layer).
  const QString fresh = NewTermID();
  FUZZ_CHECK(fresh.isEmpty() || fresh.size() == 6);
  for (qsizetype i = 0; i < count; ++i)
    if (FuzzCanonicalString(input, i * TTermData::Size, 6))
      FUZZ_CHECK(terms[i].Termin_ID != fresh);

  // A record whose date or time is no date or time, or whose duration lies outside a day,
  // is left out of every view and counted; no scan ends at it.
  const QDate today(2026, 12, 15);
  const bool scanned = FuzzRun("scans", [&] {
    (void)TodayTermItems(today);
    (void)TermsBetween(today.addDays(-400), today.addDays(400));
    (void)TermDaysOfMonth(2026, 12);
    (void)CountExpiredTerms(QDateTime(today, QTime(12, 0)));
  });

  if (count == 0)
    return;
  const TTermData& first = terms[0];
  QDate day;
  FUZZ_CHECK(scanned);
  FUZZ_CHECK(DamagedTermCount() <= count);
  if (!IsDamagedTerm(first) && TryStrToDate(first.Termin_Date, day)) {
    const QStringList items = TodayTermItems(day);
    FUZZ_CHECK(items.size() <= count);
    for (const QString& item : items)
      FUZZ_CHECK(item.count(u'#') >= 6);
    FUZZ_CHECK(TermDaysOfMonth(day.year(), day.month()).contains(day.day()));
  }
  FuzzRun("CheckTermConflict", [&] {
    (void)CheckTermConflict(QStringLiteral("999999"), first.Termin_Date, first.Termin_Time, first.Period);
  });

  if (!FuzzCanonicalString(input, 0, 6))
    return;
  FUZZ_CHECK(LoadTerm(first.Termin_ID));
  FUZZ_CHECK(CurrentTerm == first);
  // Clearing the reminder flag changes that one byte of the first record, nothing else.
  FUZZ_CHECK(ClearTermRemind(first.Termin_ID));
  QByteArray expected = input;
  expected[486] = 0;
  FUZZ_CHECK_EQ(FuzzReadFile(TermFileName), expected);
}

} // namespace

MARLEVIO_FUZZ_TARGET(Check)
