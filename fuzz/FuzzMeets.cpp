// A contact-log file "<contact ID>.met": arbitrary bytes as the file of one contact.

#include "FuzzSupport.h"

#include "FuncUnit.h"
#include "RecordTypes.h"
#include "VarUnit.h"

#include <QFile>

namespace {

// Stores the input as one contact's log, then compares what MeetListRows and LoadMeet return with
// records decoded straight from the same bytes.
const QString Id = QStringLiteral("004711");

void Check(const QByteArray& input)
{
  FuzzWriteFile(DataDir + Id + QStringLiteral(".met"), input);
  // Whole records only: 2 * Size + 5 bytes give 2, and the tail must add no row.
  const qsizetype count = input.size() / TMeetData::Size;

  QList<QStringList> rows;
  if (!FuzzRun("MeetListRows", [&] { rows = MeetListRows(Id); }))
    return;
  FUZZ_CHECK_EQ(rows.size(), count);
  FUZZ_CHECK_EQ(MeetFileName, DataDir + Id + QStringLiteral(".met"));
  for (qsizetype i = 0; i < count; ++i) {
    const TMeetData m = DecodeRecord<TMeetData>(input.mid(i * TMeetData::Size, TMeetData::Size));
    FUZZ_CHECK(rows[i] == (QStringList{m.Date, m.Time, m.Typ, m.Way, m.User, m.Note}));
    FUZZ_CHECK(DecodeRecord<TMeetData>(EncodeRecord(m)) == m);
  }

  // The two strings sit at 0 and 11 because a length byte precedes the 10 characters of the first.
  if (count > 0 && FuzzCanonicalString(input, 0, 10) && FuzzCanonicalString(input, 11, 5)) {
    const TMeetData first = DecodeRecord<TMeetData>(input.left(TMeetData::Size));
    // Only date and time are set, so every other field that matches must come from LoadMeet.
    CurrentMeet = TMeetData();
    CurrentMeet.Date = first.Date;
    CurrentMeet.Time = first.Time;
    FUZZ_CHECK(LoadMeet(Id));
    FUZZ_CHECK(CurrentMeet == first);
  }

  // A contact ID taken from a damaged record never becomes part of a file name.
  const QString hostile = QString::fromLatin1(input.left(8));
  if (!IsValidContactID(hostile)) {
    const QString before = MeetFileName;
    // The call has to fail, and before MeetFileName is touched.
    FUZZ_CHECK(!FuzzRun("hostile ID", [&] { (void)MeetListRows(hostile); }));
    FUZZ_CHECK_EQ(MeetFileName, before);
  }
}

} // namespace

MARLEVIO_FUZZ_TARGET(Check)
