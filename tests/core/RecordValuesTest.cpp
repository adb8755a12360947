// The record layer takes and gives records as values: every writer stores the record it
// is handed, whatever the current-record buffers hold, and leaves the buffers as they are.
#include "CoreTestSupport.h"

#include <QImage>

#include <functional>

namespace {

// Built anew on each call with the same contents, so the fill and the later check can compare
// whole records. ID and texts differ from those of the written values (000009 and "Puffer" against
// 000001 and "Wert"), so a writer that took its record from a buffer would store something the
// checks reject.
TTermData Decoy()
{
  TTermData t = Term("000009", "02.02.2002", "02:02");
  t.Contact = "Puffer";
  return t;
}

// The buffers as a caller left them, with records none of the writes is about.
void FillBuffersWithDecoys()
{
  CurrentTerm = Decoy();
  // The reset clears fields left from earlier use before the two marked ones are set.
  CurrentContact = TContactData();
  CurrentContact.IDNr = "000009";
  CurrentContact.LastName = "Puffer";
  CurrentPhoto = TPhotoData{"000009", "/puffer.png"};
  CurrentMeet = TMeetData{"02.02.2002", "02:02", "Puffer", "Eingang", "Puffer", "Puffer"};
  CurrentTask = TTaskData{"000009", "Puffer", "Normal", "0 %", "", ""};
  OwnData = TOwnData();
  OwnData.Firma = "Puffer GmbH";
}

// Compares with the literals in FillBuffersWithDecoys, so the two must change together.
// Appointment and photo are compared whole, the other buffers only by fields in which the decoy
// differs from the written value.
void ExpectBuffersUntouched()
{
  EXPECT_EQ(CurrentTerm, Decoy());
  EXPECT_EQ(CurrentContact.IDNr, "000009");
  EXPECT_EQ(CurrentContact.LastName, "Puffer");
  EXPECT_EQ(CurrentPhoto, (TPhotoData{"000009", "/puffer.png"}));
  EXPECT_EQ(CurrentMeet.Note, "Puffer");
  EXPECT_EQ(CurrentTask.TaskID, "000009");
  EXPECT_EQ(OwnData.Firma, "Puffer GmbH");
}

TTermData TermValue()
{
  TTermData t = Term("000001", "16.12.2026", "10:00", 45);
  t.Contact = "Wert";
  return t;
}

// Fields not set here keep their defaults, and the whole-record comparison needs those to come
// back from the file unchanged too.
TContactData ContactValue()
{
  TContactData c;
  c.IDNr = "000001";
  c.LastName = "Wert";
  c.Place = "Kiel";
  return c;
}

// Date and time also serve as the search key in the FindMeet checks, so changing them here moves
// the lookups along.
const TMeetData MeetValue{"16.12.2026", "10:00", "Telefonat", "Ausgang", "Benutzer", "Wert"};

// Only Before may stay empty; calling an empty Write or Check would throw std::bad_function_call.
// Name becomes part of the test name, so it must be unique and hold only letters, digits and
// underscores.
struct TWriterCase {
  const char* Name;
  std::function<void()> Before; // what the file holds first (buffers not used)
  std::function<void()> Write;  // the value form, called with the decoys in the buffers
  std::function<void()> Check;  // the file holds the value
};

// Serves both TEST_P and TEST_F; GetParam() is valid only in the former.
class RecordValues : public TDataFolderTest, public ::testing::WithParamInterface<TWriterCase> {};

} // namespace

TEST_P(RecordValues, TheWriterStoresTheRecordPassedInWhateverTheBufferHolds)
{
  const TWriterCase& c = GetParam();
  if (c.Before)
    c.Before();
  // Filled after Before, so nothing the preparation does to the buffers can hide or replace the
  // decoys.
  FillBuffersWithDecoys();
  c.Write();
  c.Check();
  // Runs after Check, so the finds used there are held to the same rule as the write.
  ExpectBuffersUntouched();
}

// The checks read back through functions that return values; the Load wrappers would overwrite the
// decoys and fail the last step of the test.
INSTANTIATE_TEST_SUITE_P(
    EveryWriter, RecordValues,
    ::testing::Values(
        TWriterCase{"SaveTermRecord", {}, [] { SaveTermRecord(TermValue(), "000001"); },
                    [] { EXPECT_EQ(FindTerm("000001"), TermValue()); }},
        TWriterCase{"ReplaceTerm", [] { AppendTerms({Term("000001")}); },
                    [] { EXPECT_TRUE(ReplaceTerm("000001", TermValue())); },
                    [] { EXPECT_EQ(ReadTerms(), QList<TTermData>{TermValue()}); }},
        TWriterCase{"AppendTerms", {}, [] { AppendTerms({TermValue()}); },
                    [] { EXPECT_EQ(ReadTerms(), QList<TTermData>{TermValue()}); }},
        TWriterCase{"SaveContactRecord", {}, [] { SaveContactRecord(ContactValue(), "000001"); },
                    [] { EXPECT_EQ(FindContact("000001"), ContactValue()); }},
        TWriterCase{"SavePhotoEntry", {},
                    [] { SavePhotoEntry(TPhotoData{"000001", "/wert.png"}, QImage(8, 8, QImage::Format_RGB32)); },
                    [] {
                      // ASSERT_TRUE leaves only this lambda: it keeps an empty optional from being
                      // dereferenced, while the buffer check still runs.
                      const std::optional<TStoredPhoto> p = FindPhoto("000001");
                      ASSERT_TRUE(p);
                      EXPECT_EQ(p->Photo, (TPhotoData{"000001", "/wert.png"}));
                      EXPECT_EQ(p->Picture.size(), QSize(8, 8));
                      // A second entry under the decoy's 000009 would show here.
                      EXPECT_EQ(PhotoEntryIDs(), QStringList{"000001"});
                    }},
        TWriterCase{"SaveMeetRecord", {}, [] { SaveMeetRecord("000001", MeetValue); },
                    [] { EXPECT_EQ(FindMeet("000001", MeetValue.Date, MeetValue.Time), MeetValue); }},
        TWriterCase{"AddMeet", {}, [] { EXPECT_TRUE(AddMeet("000001", MeetValue)); },
                    [] { EXPECT_EQ(FindMeet("000001", MeetValue.Date, MeetValue.Time), MeetValue); }},
        TWriterCase{"ChangeMeet",
                    [] { EXPECT_TRUE(AddMeet("000001", TMeetData{"01.12.2026", "09:00", "", "", "", "alt"})); },
                    [] { EXPECT_EQ(ChangeMeet("000001", "01.12.2026", "09:00", MeetValue), TMeetChange::Changed); },
                    [] {
                      EXPECT_EQ(FindMeet("000001", MeetValue.Date, MeetValue.Time), MeetValue);
                      // The key moves from 01.12.2026 09:00 to 16.12.2026 10:00; a change that
                      // added the new record and kept the old one would give two rows.
                      EXPECT_EQ(MeetListRows("000001").size(), 1);
                    }},
        TWriterCase{"SaveTaskRecord", {},
                    [] { SaveTaskRecord(TTaskData{"000001", "Wert", "Dringend", "50 %", "16.12.2026", ""}, "000001"); },
                    [] { EXPECT_EQ(FindTask("000001"), (TTaskData{"000001", "Wert", "Dringend", "50 %", "16.12.2026", ""})); }},
        TWriterCase{"SaveOwnDataRecord", {},
                    [] {
                      TOwnData d;
                      d.Firma = "Wert GmbH";
                      SaveOwnDataRecord(d);
                    },
                    [] {
                      const std::optional<TOwnData> d = ReadOwnData();
                      ASSERT_TRUE(d);
                      EXPECT_EQ(d->Firma, "Wert GmbH");
                    }}),
    [](const ::testing::TestParamInfo<TWriterCase>& info) { return std::string(info.param.Name); });

// The finds read into a value and leave the buffers too; the buffer wrappers still fill them.
TEST_F(RecordValues, FindsLeaveTheBuffersAndTheWrappersFillThem)
{
  SaveTermRecord(TermValue(), "000001");
  SaveContactRecord(ContactValue(), "000001");
  SavePhotoEntry(TPhotoData{"000001", "/wert.png"}, QImage(8, 8, QImage::Format_RGB32));
  SaveTaskRecord(TTaskData{"000001", "Wert", "Normal", "0 %", "", ""}, "000001");
  // Comes after the saves, so only the finds stand between the fill and the buffer check.
  FillBuffersWithDecoys();
  EXPECT_TRUE(FindTerm("000001"));
  EXPECT_TRUE(FindContact("000001"));
  EXPECT_TRUE(FindPhoto("000001"));
  EXPECT_TRUE(FindTask("000001"));
  // No photo was saved under 000002; a miss must leave the buffers alone as well.
  EXPECT_FALSE(FindPhoto("000002"));
  ExpectBuffersUntouched();

  // From here the buffers are meant to change, so the check for untouched decoys has to come
  // first.
  EXPECT_TRUE(LoadTerm("000001"));
  EXPECT_EQ(CurrentTerm, TermValue());
  EXPECT_TRUE(LoadContact("000001"));
  EXPECT_EQ(CurrentContact, ContactValue());
  QImage picture;
  EXPECT_TRUE(LoadPhoto("000001", picture));
  EXPECT_EQ(CurrentPhoto.Link, "/wert.png");
  EXPECT_TRUE(LoadTask("000001"));
  EXPECT_EQ(CurrentTask.Description, "Wert");
}
