// The contact editor and the field-name dialog through the dialogs runner, on a real
// contacts file in the test's own data folder.
#include "ContactUnit.h"

#include "ContactRules.h"
#include "DataFolderLock.h"
#include "FakeServices.h"
#include "FileSteps.h"
#include "FolderJournal.h"
#include "FreshDataFolder.h"
#include "FuncUnit.h"
#include "GraphUnit.h"
#include "Guard.h"
#include "RecordFields.h"
#include "SelfDefUnit.h"
#include "StreetLineCases.h"
#include "Services.h"
#include "TestMain.h"
#include "VarUnit.h"
#include "VistaCheckBox.h"
#include "VistaGroupBox.h"
#include "VistaQTabsControl.h"
#include "VistaQuadButton.h"
#include "Win1252.h"
#include "KVT_Utils.h"
#include "PhotoEntrySamples.h"
#include "PictureSamples.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTextCursor>
#include <QTextDocument>
#include <QTest>

#include <gtest/gtest.h>

#include <cerrno>

namespace {

// Drives a real TFormContact against fake services and a contacts file, then checks what reached
// the file and the globals CurrentContact, CurrentPhoto, SelfDefCaption and SelfDefNames. A test
// sets DataMode first, 1 for a new contact or 2 for editing the one in CurrentContact, and then
// shows the form, which fills its fields. Run queues a script for the dialogs runner, lets it
// change the fields, ticks the timer and presses OK unless the script has closed the form.
// Globals, clipboard and fault hooks outlive a form, so tests set or clear them themselves.
class ContactEditor : public ::testing::Test {
protected:
  // Also called by hand inside a test that loops over rows, so it has to set the whole starting
  // state again and not rely on running once.
  void SetUp() override
  {
    FreshDataFolder();
    // The stamps "16.12.2026", the ages and the birth dates refused as lying in the future are all
    // measured against this day; moving it breaks those expectations.
    fake.Clock.Set(QDate(2026, 12, 16), QTime(10, 0));
    SelfDefCaption = "Kundendaten";
    SelfDefNames = {"Kundennummer:", "Bezirk:", "Betreuer:", "Letzter Kontakt:", "Bemerkung:"};
    CurrentContact = TContactData();
  }

  // Reads the file anew and takes the first record with this number. Without a match it returns an
  // empty record, so a missing contact shows up as empty fields; a check for an empty field alone
  // does not prove that the record exists.
  static TContactData Stored(const QString& id)
  {
    for (const TContactData& c : ReadContacts())
      if (c.IDNr == id)
        return c;
    return {};
  }

  // Writes the record without going through the editor. Tests in mode 2 assign CurrentContact as
  // well, since the form takes its contact from there.
  static void Put(const TContactData& c) { SaveContactRecord(c, c.IDNr); }

  // Holds values the tests do not enter in the form, such as the bank number and old stamps, so a
  // save that drops or renews them is noticed. The description uses CR LF, which the memo shows as
  // a plain line feed.
  static TContactData Anna()
  {
    TContactData c;
    c.IDNr = "000001";
    c.Activ = true;
    c.Category = "Privat";
    c.Priority = "Normal";
    c.FirstName = "Anna";
    c.LastName = "Berger";
    c.Place = "Kiel";
    c.PLZ = "24103";
    c.BankNumber = "1234567";
    c.BankIBAN = "DE02120300000000202051";
    c.Create = "01.01.2020";
    c.Update = "02.02.2021";
    c.Description = "Zeile 1\r\nZeile 2";
    return c;
  }

  // Twice as wide as high on purpose: fitted into the 125 x 125 photo it becomes a band about 62
  // pixels high, roughly from row 31 to row 93, with white above and below.
  static QImage RedPicture()
  {
    QImage image(250, 125, QImage::Format_RGB32);
    image.fill(Qt::red);
    return image;
  }

  // Runs the editor through the dialogs runner: the script sees it shown.
  int Run(TFormContact& form, const std::function<void(TFormContact&)>& script)
  {
    // The script is queued first and runs when RunModal is called below. It captures form and
    // script by reference, which holds because RunModal is called before Run returns.
    fake.Dialogs.Push([&](QDialog&) {
      form.show();
      script(form);
      // The tick is given by hand so that the buttons match what the script has typed before OK is
      // pressed.
      form.Timer1Timer();
      // A result of 0 means the form is still open. A script that ends with done(MR::Cancel) has
      // set another result, so OK is not pressed after it.
      if (form.result() == 0)
        form.btnOKClick();
      // If the save was refused this is still 0, and tests compare with 0 to show that the editor
      // stayed open.
      const int result = form.result();
      form.hide();
      return result;
    });
    return Services().Dialogs->RunModal(form);
  }

  // Shown and active, for the tests that type into it.
  static void ShowActive(TFormContact& form)
  {
    form.show();
    form.activateWindow();
    // Typed keys and focus need an active window. An ASSERT in a helper leaves only the helper, so
    // callers wrap it in ASSERT_NO_FATAL_FAILURE to stop the test too.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form, StateDeadlineMs));
  }

  // Records what the editor asks of its services and hands out prepared answers. It lives for one
  // test; tests that loop over rows clear the recorded boxes, sounds or addresses between them.
  TFakeServices fake;
};

TEST_F(ContactEditor, NewContactStartsWithItsDefaults)
{
  // With 000001 taken, the number proposed for the new contact has to be 000002.
  Put(Anna());
  TFormContact form;
  form.DataMode = 1;
  form.show();
  EXPECT_EQ(form.windowTitle(), "Kontaktdaten hinzufügen...");
  EXPECT_EQ(form.EditIDNr->text(), "000002");
  EXPECT_FALSE(form.EditIDNr->isReadOnly());
  EXPECT_TRUE(form.CheckActiv->Checked());
  EXPECT_EQ(form.ComboCategory->currentText(), "Keine");
  EXPECT_EQ(form.ComboPriority->currentText(), "Normal");
  EXPECT_EQ(form.ComboCountry->currentText(), "Deutschland");
  EXPECT_EQ(form.ComboNational->currentText(), "deutsch");
  EXPECT_EQ(form.ComboTelNames[4]->currentText(), "Mobiltelefon");
  EXPECT_EQ(form.EditFirma->text(), "");
  EXPECT_EQ(form.LabelCreate->text(), "Ersteintrag: 16.12.2026");
  EXPECT_EQ(form.LabelUpdate->text(), "Aktualisierung: 16.12.2026");
  EXPECT_EQ(form.VTabsContact->TabIndex(), 0);
  EXPECT_EQ(form.Pages->currentIndex(), 0);
  EXPECT_EQ(form.ComboCountry->count(), 211);
  form.Timer1Timer();
  EXPECT_FALSE(form.btnOK->Enabled()); // neither firm nor last name yet
  EXPECT_FALSE(form.btnTel[0]->Enabled());
  form.hide();
}

// Saving needs a number of six digits and a firm or last name that is more than blanks: "00002" is
// one digit short, "00000x" ends in a letter, and " " counts as empty.
TEST_F(ContactEditor, TheSaveRuleFollowsIdAndName)
{
  TFormContact form;
  form.DataMode = 1;
  form.show();
  struct {
    const char *id, *firma, *last;
    bool enabled;
  } rows[] = {{"000002", "", "", false},      {"000002", "", "Berger", true}, {"000002", " ", " ", false},
              {"00002", "Nordlicht", "", false}, {"00000x", "Nordlicht", "", false}, {"000009", "Nordlicht", "", true}};
  // One form serves all rows, so each row sets all three fields and nothing is left from the row
  // before.
  for (const auto& r : rows) {
    SCOPED_TRACE(std::string(r.id) + "/" + r.firma + "/" + r.last);
    form.EditIDNr->setText(r.id);
    form.EditFirma->setText(r.firma);
    form.EditLastName->setText(r.last);
    form.Timer1Timer();
    EXPECT_EQ(form.btnOK->Enabled(), r.enabled);
  }
  form.hide();
}

TEST_F(ContactEditor, SavesEveryFieldIntoCurrentContactWithTodaysStamps)
{
  TFormContact form;
  form.DataMode = 1;
  const int result = Run(form, [](TFormContact& f) {
    f.EditFirma->setText("Nordlicht GmbH");
    f.EditLastName->setText("Berger");
    f.EditFirstName->setText("Anna");
    f.ComboCategory->setCurrentIndex(2);
    // 37 characters with the blanks. The first 27 end at "51"; a blank and two nines fill the 30
    // that are kept, and the last seven characters are dropped.
    f.EditBankIBAN->setText("DE02 1203 0000 0000 2020 51 9999 8888");
    // The memo separates lines with a line feed, while the record is expected to hold CR LF, so
    // the save has to convert.
    f.MemoDescription->setPlainText("eins\nzwei");
    f.EditWebsite->setText("www.nordlicht.de");
    f.EditSelfDefStrings[1]->setText("Nord");
  });
  EXPECT_EQ(result, MR::OK);
  // The file was empty, so numbering starts at 000001.
  EXPECT_EQ(CurrentContact.IDNr, "000001");
  EXPECT_EQ(CurrentContact.Firma, "Nordlicht GmbH");
  EXPECT_EQ(CurrentContact.Category, "Geschäftlich");
  EXPECT_EQ(CurrentContact.BankIBAN, "DE02 1203 0000 0000 2020 51 99"); // cut to 30
  EXPECT_EQ(CurrentContact.Description, "eins\r\nzwei");
  EXPECT_EQ(CurrentContact.SelfDef[1], "Nord");
  EXPECT_EQ(CurrentContact.Create, "16.12.2026");
  EXPECT_EQ(CurrentContact.Update, "16.12.2026");
  EXPECT_EQ(CurrentContact.Country, "Deutschland");
  // The editor closes on a record that reached the file.
  EXPECT_EQ(Stored("000001"), CurrentContact);
}

TEST_F(ContactEditor, ANewContactTakesNothingOfTheContactShownBefore)
{
  // Anna's bank number is the telltale: the script does not enter one, so if mode 1 started from
  // CurrentContact instead of an empty record, "1234567" would end up in the new contact.
  CurrentContact = Anna(); // the contact selected in the list
  TFormContact form;
  form.DataMode = 1;
  ASSERT_EQ(Run(form, [](TFormContact& f) { f.EditLastName->setText("Neu"); }), MR::OK);
  EXPECT_EQ(CurrentContact.BankNumber, "");
  EXPECT_EQ(CurrentContact.LastName, "Neu");
}

// The counterpart to the new contact: in mode 2 the save starts from the existing record, so a
// value the script leaves alone, like the bank number, survives. Create stays at 01.01.2020, while
// Update moves from 02.02.2021 to today.
TEST_F(ContactEditor, EditKeepsBankNumberAndCreateAndShowsTheRecord)
{
  Put(Anna());
  CurrentContact = Anna();
  TFormContact form;
  form.DataMode = 2;
  const int result = Run(form, [](TFormContact& f) {
    EXPECT_EQ(f.windowTitle(), "Kontaktdaten bearbeiten (Berger, Anna, Kiel)");
    EXPECT_TRUE(f.EditIDNr->isReadOnly());
    EXPECT_EQ(f.ComboCategory->currentText(), "Privat");
    EXPECT_EQ(f.MemoDescription->toPlainText(), "Zeile 1\nZeile 2");
    EXPECT_EQ(f.LabelCreate->text(), "Ersteintrag: 01.01.2020");
    f.EditPlace->setText("Lübeck");
  });
  EXPECT_EQ(result, MR::OK);
  EXPECT_EQ(CurrentContact.Place, "Lübeck");
  EXPECT_EQ(CurrentContact.BankNumber, "1234567");
  EXPECT_EQ(CurrentContact.Create, "01.01.2020");
  EXPECT_EQ(CurrentContact.Update, "16.12.2026");
  EXPECT_EQ(CurrentContact.Description, "Zeile 1\r\nZeile 2");
}

// The stored text is looked up in the list without regard to case. "Kunde" is not in it, which
// gives index -1 and saves as empty; "WICHTIG" finds "Wichtig" and is saved in the list's
// spelling.
TEST_F(ContactEditor, AStoredCategoryOutsideTheListShowsNoneAndSavesEmpty)
{
  TContactData c = Anna();
  c.Category = "Kunde";
  c.Priority = "WICHTIG";
  Put(c);
  CurrentContact = c;
  TFormContact form;
  form.DataMode = 2;
  ASSERT_EQ(Run(form, [](TFormContact& f) {
              EXPECT_EQ(f.ComboCategory->currentIndex(), -1);
              EXPECT_EQ(f.ComboPriority->currentText(), "Wichtig");
            }),
            MR::OK);
  EXPECT_EQ(CurrentContact.Category, "");
  EXPECT_EQ(CurrentContact.Priority, "Wichtig");
}

// Run presses OK, but the number belongs to Anna. The editor beeps, shows one box and stays open,
// and CurrentContact is still the empty record from SetUp.
TEST_F(ContactEditor, DuplicateIdIsRefusedAndNothingChanges)
{
  Put(Anna());
  TFormContact form;
  form.DataMode = 1;
  const int result = Run(form, [](TFormContact& f) {
    f.EditIDNr->setText("000001");
    f.EditLastName->setText("Zweite");
  });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(fake.Messages.Beeps, 1);
  ASSERT_EQ(fake.Messages.Boxes.size(), 1u);
  EXPECT_EQ(fake.Messages.Last().Text, "Die ID-Nr. \"000001\" ist bereits vergeben!");
  EXPECT_EQ(CurrentContact, TContactData());
}

TEST_F(ContactEditor, BadBirthDateWithOkSavesWithoutItAndWithCancelStaysOpen)
{
  struct {
    const char* what;
    int answer;
    int result;
    // The text left in the field afterwards: OK empties it because no birthday was stored before,
    // Cancel leaves the typed date for correction.
    QString birth;
  } rows[] = {{"OK", ID::OK, MR::OK, ""}, {"Cancel", ID::CANCEL, 0, "31.02.2000"}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    // The fake outlives the rows, so boxes and sounds of the first row would otherwise be counted
    // in the second.
    fake.Messages.Boxes.clear();
    fake.Sound.Plays.clear();
    fake.Messages.Answers = {r.answer};
    CurrentContact = TContactData();
    TFormContact form;
    form.DataMode = 1;
    const int result = Run(form, [&](TFormContact& f) {
      f.EditLastName->setText("Berger");
      f.EditBirthDate->setText("31.02.2000");
      // A text that is not a real day gives no age, already while it is being typed and before OK
      // complains.
      EXPECT_EQ(f.LabelAge->text(), "");
    });
    EXPECT_EQ(result, r.result);
    ASSERT_EQ(fake.Messages.Boxes.size(), 1u);
    // The argument is the birthday that OK would keep; a new contact has none, hence the empty
    // text.
    EXPECT_EQ(fake.Messages.Last().Text, BadBirthDateText(""));
    EXPECT_EQ(fake.Messages.Last().Flags, MB::OKCANCEL | MB::ICONSTOP);
    EXPECT_FALSE(fake.Sound.Plays.empty()); // the warning sound first
    EXPECT_EQ(form.EditBirthDate->text(), r.birth);
    if (r.result == MR::OK) {
      EXPECT_EQ(CurrentContact.BirthDate, "");
    }
  }
}

// "OK" on the refused date saves the rest of the change, and the birthday the contact had
// stays: a stored one is not lost to a typing slip.
TEST_F(ContactEditor, OkOnARefusedBirthDateKeepsTheStoredOne)
{
  // 17.12.2026 is a real day but one day after the pinned clock, so it is refused just like the
  // impossible 31.02.2000. In both cases the stored 03.04.1980 remains.
  struct {
    const char* what;
    const char* stored;
    const char* typed;
    const char* kept;
  } rows[] = {{"a day after today", "03.04.1980", "17.12.2026", "03.04.1980"},
              {"no such day", "03.04.1980", "31.02.2000", "03.04.1980"},
              {"none stored before", "", "01.01.2030", ""}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    TContactData c = Anna();
    c.BirthDate = r.stored;
    Put(c);
    CurrentContact = c;
    fake.Messages.Boxes.clear();
    fake.Messages.Answers = {ID::OK};
    TFormContact form;
    form.DataMode = 2;
    ASSERT_EQ(Run(form, [&](TFormContact& f) {
                f.EditBirthDate->setText(r.typed);
                // A second, valid change shows that the refused date does not hold back the rest
                // of the save.
                f.EditPlace->setText("Lübeck");
              }),
              MR::OK);
    // The box says what "OK" keeps.
    ASSERT_EQ(fake.Messages.Texts(), QStringList{BadBirthDateText(r.kept)});
    // *r.kept looks at the first character, so it is false for an empty text. The box then has to
    // say "ohne Geburtsdatum" instead of naming the earlier date.
    EXPECT_TRUE(fake.Messages.Last().Text.contains(*r.kept ? QStringLiteral("mit dem bisherigen Geburtsdatum ") + r.kept
                                                           : QStringLiteral("ohne Geburtsdatum")));
    EXPECT_EQ(Stored("000001").BirthDate, r.kept);
    EXPECT_EQ(Stored("000001").Place, "Lübeck");
    EXPECT_EQ(CurrentContact.BirthDate, r.kept);
  }
}

// A birthday counts from the day itself: on 16.12.2026, someone born on 16.12.1980 is 46, someone
// born a day later is still 45. The label follows the text at once, without a timer tick.
TEST_F(ContactEditor, AgeFollowsTheBirthDate)
{
  TFormContact form;
  form.DataMode = 1;
  form.show();
  EXPECT_EQ(form.LabelAge->text(), "");
  form.EditBirthDate->setText("16.12.1980");
  EXPECT_EQ(form.LabelAge->text(), "(46 Jahre)");
  form.EditBirthDate->setText("17.12.1980");
  EXPECT_EQ(form.LabelAge->text(), "(45 Jahre)");
  form.hide();
}

TEST_F(ContactEditor, RemovedPhotoCancelledStaysAndSavedGoes)
{
  TContactData c = Anna();
  Put(c);
  CurrentContact = c;
  // SavePhoto has no parameter for the link, so the global is set before the call.
  CurrentPhoto.Link = "/tmp/anna.jpg";
  SavePhoto(c.IDNr, RedPicture());
  // Deleting the photo of an unknown number reports 0 removed; the rounds below depend on Anna's
  // photo still being there.
  ASSERT_EQ(DeletePhoto("none"), 0);

  // The cancelled round comes first because it must leave the photo in place; the saved round then
  // removes it and needs it to exist.
  for (const bool save : {false, true}) {
    SCOPED_TRACE(save ? "saved" : "cancelled");
    fake.Messages.Answers = {ID::YES};
    CurrentContact = c;
    TFormContact form;
    form.DataMode = 2;
    const int result = Run(form, [&](TFormContact& f) {
      // After the question is answered with Yes, the button only marks the change in the two
      // flags. The stored photo goes when OK saves, which is why cancelling can still keep it.
      f.btnPhotoDeleteClick();
      EXPECT_TRUE(f.PhotoChange);
      EXPECT_TRUE(f.ChangePhotoDelete);
      if (!save)
        f.done(MR::Cancel);
    });
    QImage stored;
    EXPECT_EQ(result, save ? MR::OK : MR::Cancel);
    EXPECT_EQ(LoadPhoto(c.IDNr, stored), !save);
  }
}

TEST_F(ContactEditor, PastedPhotoIsStoredWithAnEmptyLink)
{
  // The clipboard is filled before the tick, since the tick is what enables the paste button when
  // a picture is there.
  QApplication::clipboard()->setImage(RedPicture());
  CurrentContact = TContactData();
  TFormContact form;
  form.DataMode = 1;
  ASSERT_EQ(Run(form, [](TFormContact& f) {
              f.Timer1Timer();
              EXPECT_TRUE(f.btnPhotoPaste->Enabled());
              f.btnPhotoPasteClick();
              f.EditLastName->setText("Berger");
            }),
            MR::OK);
  QImage stored;
  ASSERT_TRUE(LoadPhoto("000001", stored));
  // A pasted picture comes from no file, so there is no path to remember.
  EXPECT_EQ(CurrentPhoto.Link, "");
  EXPECT_EQ(stored.size(), QSize(125, 125));
  // A threshold rather than exact red leaves room for small colour shifts from scaling and
  // storing.
  EXPECT_GT(qRed(stored.pixel(62, 62)), 200); // the picture, centred
  EXPECT_EQ(stored.pixel(62, 2), qRgb(255, 255, 255)); // white above the wide picture
  // The clipboard is shared by the whole process, so the picture is taken out again for the tests
  // that follow.
  QApplication::clipboard()->clear();
}

// Every kind the photo dialog offers opens as the photo; a kind no reader here decodes is
// not offered, and a name of another kind typed into the dialog is refused with a word.
TEST_F(ContactEditor, EveryPhotoKindOfferedOpens)
{
  const QString dir = TestHome() + "/fotoarten/";
  // Clears what an earlier run may have left, so the files opened below are the ones written here.
  QDir(dir).removeRecursively();
  ASSERT_TRUE(QDir().mkpath(dir));
  TFormContact form;
  form.DataMode = 1;
  // An empty answer stands for a cancelled file dialog. This first run only serves to catch the
  // filter the editor passes.
  fake.FilterOpen.Answers = {QString()};
  Run(form, [](TFormContact& f) {
    f.btnPhotoAddClick();
    f.done(MR::Cancel);
  });
  ASSERT_EQ(fake.FilterOpen.Calls.size(), 1u);
  QStringList patterns;
  // The filter alternates caption and patterns, separated by '|', so the patterns are at the odd
  // positions; within one entry they are separated by ';'.
  const QStringList parts = fake.FilterOpen.Calls[0].Filter.split('|');
  for (qsizetype i = 1; i < parts.size(); i += 2)
    patterns << parts[i].split(';');
  // The entry for all supported formats lists patterns that the single entries name again, and
  // each kind need be tried only once.
  patterns.removeDuplicates();
  ASSERT_FALSE(patterns.isEmpty());

  for (const QString& pattern : patterns) {
    SCOPED_TRACE(pattern.toStdString());
    ASSERT_TRUE(pattern.startsWith("*."));
    // mid(1) drops the star: "*.png" gives "foto.png".
    const QString file = dir + "foto" + pattern.mid(1);
    ASSERT_TRUE(WritePictureSample(file).isValid()) << "an offered kind without a sample here";
    fake.Messages.Boxes.clear();
    TFormContact editor;
    editor.DataMode = 1;
    fake.FilterOpen.Answers = {file};
    QImage photo;
    Run(editor, [&](TFormContact& f) {
      f.btnPhotoAddClick();
      // The photo is taken inside the script while the form is open. Closing with Cancel keeps
      // these rounds from saving a contact.
      photo = f.Photo();
      f.done(MR::Cancel);
    });
    EXPECT_TRUE(fake.Messages.Boxes.empty()) << fake.Messages.Texts().join(" | ").toStdString();
    ASSERT_FALSE(photo.isNull());
    // The middle of the photo is the picture, not the white ground of an empty one.
    EXPECT_NE(photo.pixel(photo.width() / 2, photo.height() / 2), qRgb(255, 255, 255));
  }

  const QString metafile = dir + "zeichnung.wmf";
  {
    QFile f(metafile);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("\xD7\xCD\xC6\x9A", 4);
  }
  fake.Messages.Boxes.clear();
  TFormContact editor;
  editor.DataMode = 1;
  fake.FilterOpen.Answers = {metafile};
  QImage before, after;
  Run(editor, [&](TFormContact& f) {
    // Taken before the file is chosen, so that the comparison at the end shows the refused file
    // left the photo as it was.
    before = f.Photo();
    f.btnPhotoAddClick();
    after = f.Photo();
    f.done(MR::Cancel);
  });
  EXPECT_EQ(fake.Messages.Texts(), QStringList({"Die Datei \"" + metafile + "\" ist kein lesbares Bild."}));
  EXPECT_EQ(after, before);
}

TEST_F(ContactEditor, OpenedPhotoKeepsItsFileAsLink)
{
  const QString file = TestHome() + "/foto.png";
  ASSERT_TRUE(RedPicture().save(file));
  fake.FilterOpen.Answers = {file};
  TFormContact form;
  form.DataMode = 1;
  ASSERT_EQ(Run(form, [](TFormContact& f) {
              f.btnPhotoAddClick();
              f.EditLastName->setText("Berger");
            }),
            MR::OK);
  ASSERT_EQ(fake.FilterOpen.Calls.size(), 1u);
  EXPECT_EQ(fake.FilterOpen.Calls[0].Caption, "Kontaktfoto einfügen...");
  // It opens on the entry that shows every picture a photo takes, not on BMP.
  const TFakeFilterOpen::TCall& call = fake.FilterOpen.Calls[0];
  // FilterIndex counts from 1 and the split list from 0, hence the minus one. value() returns an
  // empty text for an index out of range, so a wrong index fails the check instead of crashing.
  EXPECT_TRUE(QtFileFilter(call.Filter).split(";;").value(call.FilterIndex - 1).startsWith("Alle unterstützten Formate"));
  QImage stored;
  ASSERT_TRUE(LoadPhoto("000001", stored));
  EXPECT_EQ(CurrentPhoto.Link, file);
}

// A street of two lines (an import's CR LF or LF) was shown as one line "Hauptstraße 2
// Hinterhof". The editor shows both; saved without a change of the street the record on
// disk stays byte for byte as it was, its line breaks included; a street the user changes
// keeps its lines, with CR LF between them.
TEST_F(ContactEditor, AStreetOfTwoLinesIsShownAsTwoAndKeptThroughASave)
{
  for (const TStreetLineCase& row : StreetLineCases()) {
    SCOPED_TRACE(row.Name);
    // Each row needs an empty folder and a cleared CurrentContact; otherwise the bytes compared
    // below would include the row before.
    SetUp();
    TContactData c = Anna();
    c.Street = row.Street;
    c.Update = "16.12.2026"; // today: a save without a change writes the record as it was
    Put(c);
    const QByteArray before = FileBytes(ContactFileName);
    {
      CurrentContact = c;
      TFormContact form;
      form.DataMode = 2;
      ASSERT_EQ(Run(form, [&row](TFormContact& f) {
                  EXPECT_EQ(f.EditStreet->toPlainText(), row.Lines.join('\n'));
                  EXPECT_EQ(f.EditStreet->document()->blockCount(), row.Lines.size());
                  // The field has room for two lines, so only a longer street may need to scroll.
                  if (row.Lines.size() <= 2) {
                    EXPECT_EQ(f.EditStreet->verticalScrollBar()->maximum(), 0) << "both lines in sight";
                  }
                }),
                MR::OK);
      // Though the field works with line feeds, an untouched street must come back with the very
      // breaks it was stored with, so the original text is kept and not rebuilt from the lines.
      EXPECT_EQ(CurrentContact.Street, row.Street);
      EXPECT_EQ(FileBytes(ContactFileName), before);
    }
    {
      CurrentContact = c;
      TFormContact form;
      form.DataMode = 2;
      ASSERT_EQ(Run(form, [](TFormContact& f) {
                  // The text goes in after the last line, so " B" extends that line and "Tor 3"
                  // starts a new one. "Hauptstraße 2" over "Hinterhof" would be stored as
                  // "Hauptstraße 2", "Hinterhof B" and "Tor 3" with CR LF between them, 33
                  // characters in all.
                  f.EditStreet->moveCursor(QTextCursor::End);
                  f.EditStreet->insertPlainText(" B\nTor 3");
                }),
                MR::OK);
      // The three lines' street has room for no more than the first letter of the new line.
      EXPECT_EQ(Stored("000001").Street, (row.Lines.join("\r\n") + " B\r\nTor 3").left(60));
    }
  }
}

// The street takes a new line at Enter instead of saving, and no more than the record
// holds (a line break counts two stored characters).
TEST_F(ContactEditor, TheStreetTakesANewLineAtEnterAndStopsAtItsCapacity)
{
  TFormContact form;
  form.DataMode = 1;
  ASSERT_NO_FATAL_FAILURE(ShowActive(form));
  form.EditLastName->setText("Berger");
  // OK has to be enabled first; with it disabled, Enter could not save anyway and the check for
  // result 0 would prove nothing.
  form.Timer1Timer();
  ASSERT_TRUE(form.btnOK->Enabled());
  form.EditStreet->setFocus();
  QTest::keyClicks(form.EditStreet, "Hof 1");
  QTest::keyClick(form.EditStreet, Qt::Key_Return);
  QTest::keyClicks(form.EditStreet, "Aufgang B");
  EXPECT_EQ(form.result(), 0) << "Enter in the street does not save";
  EXPECT_EQ(form.EditStreet->text(), "Hof 1\r\nAufgang B");

  form.EditStreet->setText(QString());
  // 58 letters and a line break counted as two make exactly 60, so nothing of "bcd" fits.
  form.EditStreet->insertPlainText(QString(58, QLatin1Char('a')) + "\nbcd");
  // What stopped at the capacity is the next line's text; the line break left at the end
  // is no line and not stored.
  EXPECT_EQ(form.EditStreet->text(), QString(58, QLatin1Char('a')));
  // toPlainText() still shows the break at the end, while text() gives the value for the record
  // and leaves it out.
  EXPECT_EQ(form.EditStreet->toPlainText(), QString(58, QLatin1Char('a')) + "\n");
  form.EditStreet->setText(QString());
  // Without a break the limit is plain: 70 characters go in, 60 stay.
  form.EditStreet->insertPlainText(QString(70, QLatin1Char('x')));
  EXPECT_EQ(form.EditStreet->text(), QString(60, QLatin1Char('x')));
  form.hide();
}

// Enter right after the last key of the name saves the new contact: "Speichern" follows the
// typed name at once, not with the next tick of its timer.
TEST_F(ContactEditor, EnterRightAfterTheNameSaves)
{
  TFormContact form;
  form.DataMode = 1;
  ASSERT_NO_FATAL_FAILURE(ShowActive(form));
  EXPECT_FALSE(form.btnOK->Enabled());
  form.EditLastName->setFocus();
  QTest::keyClicks(form.EditLastName, "Berger");
  // No Timer1Timer call stands between the typing and Enter, which is the point of the test;
  // adding one would hide a button that lags behind.
  QTest::keyClick(form.EditLastName, Qt::Key_Return);
  EXPECT_EQ(form.result(), MR::OK);
  // If nothing was saved, value_or supplies an empty contact, so the check fails on the name
  // instead of throwing.
  EXPECT_EQ(FindContact(form.EditIDNr->text()).value_or(TContactData()).LastName, "Berger");
}

// The link opens the file again later: a path the file cannot hold as it is would be
// fitted to one that does not exist, so it is refused as the logo path is.
TEST_F(ContactEditor, APhotoPathOutsideTheCodePageIsRefused)
{
  // The file system takes "ş" in a folder name, but Windows-1252 has no such character, so the
  // path cannot be stored unchanged.
  const QString dir = TestHome() + QString::fromUtf8("/Logoş/");
  ASSERT_TRUE(QDir().mkpath(dir));
  const QString file = dir + "logo.png";
  ASSERT_TRUE(RedPicture().save(file));
  fake.FilterOpen.Answers = {file};
  TFormContact form;
  form.DataMode = 1;
  QImage before, after;
  ASSERT_EQ(Run(form, [&](TFormContact& f) {
              before = f.Photo();
              f.btnPhotoAddClick();
              after = f.Photo();
              f.EditLastName->setText("Berger");
            }),
            MR::OK);
  EXPECT_EQ(fake.Messages.Texts(), QStringList({PathNotStorableText(file)}));
  EXPECT_EQ(after, before);
  // The contact itself is saved; only the refused picture is missing, so there is no photo entry
  // for its number.
  EXPECT_FALSE(FindPhoto("000001").has_value());
}

TEST_F(ContactEditor, WebButtonOpensOnlyWebAddresses)
{
  struct {
    const char* address;
    const char* opened; // empty: refused with a notice
  } rows[] = {{"www.x.de", "http://www.x.de"},
              {"https://x.de/a", "https://x.de/a"},
              {"file:///etc/passwd", ""},
              {"javascript:alert(1)", ""}};
  TFormContact form;
  form.DataMode = 1;
  form.show();
  for (const auto& r : rows) {
    SCOPED_TRACE(r.address);
    fake.Shell.Urls.clear();
    fake.Messages.Boxes.clear();
    form.EditWebsite->setText(r.address);
    form.btnWebsiteClick();
    if (*r.opened) {
      ASSERT_EQ(fake.Shell.Urls.size(), 1);
      EXPECT_EQ(fake.Shell.Urls[0].toString(), r.opened);
      EXPECT_TRUE(fake.Messages.Boxes.empty());
    } else {
      EXPECT_TRUE(fake.Shell.Urls.isEmpty());
      ASSERT_EQ(fake.Messages.Boxes.size(), 1u);
    }
  }
  // No browser: the user is told so.
  fake.Messages.Boxes.clear();
  fake.Shell.Result = false;
  form.EditWebsite->setText("www.x.de");
  form.btnWebsiteClick();
  ASSERT_EQ(fake.Messages.Boxes.size(), 1u);
  EXPECT_EQ(fake.Messages.Last().Text, ShellUrlFailedText(QUrl("http://www.x.de")));
  fake.Shell.Result = true;
  form.hide();
}

TEST_F(ContactEditor, MailRecipientAndBankHolderFromTheFields)
{
  TFormContact form;
  form.DataMode = 1;
  form.show();
  form.EditLastName->setText("Berger");
  form.EditFirstName->setText("Anna");
  form.EditEMail->setText("anna@berger.de");
  // The format is last name, first name and then the address marked with '#'.
  EXPECT_EQ(form.MailRecipient(), "Berger, Anna, #anna@berger.de");
  form.ComboBankHolderDropDown();
  ASSERT_EQ(form.ComboBankHolder->count(), 1);
  EXPECT_EQ(form.ComboBankHolder->itemText(0), "Anna Berger");
  form.EditFirstName->clear();
  // The list is built anew each time it drops down: without a first name there is no holder to
  // propose, and the earlier "Anna Berger" has to be gone.
  form.ComboBankHolderDropDown();
  EXPECT_EQ(form.ComboBankHolder->count(), 0);
  form.hide();
}

TEST_F(ContactEditor, SelfDefCaptionsRenamedAndShown)
{
  TFormContact form;
  form.DataMode = 1;
  form.show();
  // The button opens a second dialog through the same runner, so its script has to be queued
  // before the click.
  fake.Dialogs.Push([](QDialog& d) {
    // A cast to a reference throws when another kind of dialog arrives, so a wrong dialog cannot
    // pass unnoticed.
    auto& f = dynamic_cast<TFormSelfDef&>(d);
    f.show();
    EXPECT_EQ(f.EditSelfDefStrings[0]->text(), "Kundennummer:");
    f.EditSelfDefCaption->setText("Verein");
    f.EditSelfDefStrings[0]->setText("Mitglied");
    f.EditSelfDefStrings[1]->clear();
    // OK ends the names with a colon: "Mitglied" becomes "Mitglied:", and the emptied name becomes
    // ":" alone.
    f.btnOKClick();
    f.hide();
    return f.result();
  });
  form.btnSelfDefClick();
  EXPECT_EQ(SelfDefCaption, "Verein");
  EXPECT_EQ(SelfDefNames[0], "Mitglied:");
  EXPECT_EQ(SelfDefNames[1], ":");
  EXPECT_EQ(form.EditSelfDefNames[0]->text(), "Mitglied:");
  EXPECT_FALSE(form.EditSelfDefStrings[1]->isHidden()); // ":" still shows its field
  form.hide();
}

// Each own field lies whole inside its group's frame line and below the caption, the fifth
// too, at its full height. The ctest entry ContactEditorAtScale2 runs this once more with
// QT_SCALE_FACTOR=2.
TEST_F(ContactEditor, OwnFieldsLieInsideTheirFrame)
{
  TFormContact form;
  form.DataMode = 1;
  form.show();
  // Makes sure that a run with the scale factor set really is scaled; without the variable the
  // ratio has to be 1.
  EXPECT_DOUBLE_EQ(form.devicePixelRatioF(), qEnvironmentVariable("QT_SCALE_FACTOR", "1").toDouble());
  const TVistaGroupBox& box = *form.PanelSelfDef;
  // The frame line is one pixel wide; what lies on it is covered by it.
  const QRect inner = box.FrameRect().adjusted(1, 1, -1, -1);
  for (size_t i = 0; i < form.EditSelfDefStrings.size(); ++i) {
    SCOPED_TRACE(i + 1);
    for (const QLineEdit* field : {form.EditSelfDefNames[i], form.EditSelfDefStrings[i]}) {
      ASSERT_TRUE(field->isVisible());
      const QRect r = field->geometry();
      EXPECT_TRUE(inner.contains(r)) << "field " << r.x() << "," << r.y() << " " << r.width() << "x" << r.height()
                                     << ", inside the frame " << inner.x() << "," << inner.y() << " "
                                     << inner.width() << "x" << inner.height();
      // bottom() of a QRect is its last row, so a greater top means the field starts below the
      // caption without sharing a row.
      EXPECT_GT(r.top(), box.CaptionRect().bottom());
      // A field squeezed below its minimum height would still lie inside the frame but cut off its
      // text.
      EXPECT_GE(r.height(), field->minimumSizeHint().height());
    }
  }
  form.hide();
}

TEST_F(ContactEditor, SelfDefResetGivesBackTheOpeningCaptions)
{
  TFormSelfDef f;
  f.show();
  f.EditSelfDefStrings[2]->setText("anders");
  // Reset brings back the name the dialog opened with, here the one from SetUp. The Cancel after
  // it leaves the global names as they were.
  f.btnResetClick();
  EXPECT_EQ(f.EditSelfDefStrings[2]->text(), "Betreuer:");
  f.done(MR::Cancel);
  EXPECT_EQ(SelfDefNames[2], "Betreuer:");
}

// The help page depends on DataMode alone, so the form need not be shown: mode 1 asks for 1009,
// mode 2 for 1010.
TEST_F(ContactEditor, HelpByMode)
{
  for (const int mode : {1, 2}) {
    TFormContact form;
    form.DataMode = mode;
    form.btnHelpClick();
  }
  EXPECT_EQ(fake.Help.Contexts, (std::vector<int>{1009, 1010}));
}

} // namespace

namespace {

void ContactUnitWriteBytes(const QString& name, const QByteArray& bytes)
{
  QFile f(name);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  ASSERT_EQ(f.write(bytes), bytes.size());
}

// Takes both hooks out when the scope ends, also when an ASSERT returns early or an exception
// passes, so a fault set in one row cannot reach the next row or test.
struct TContactUnitNoFaults {
  ~TContactUnitNoFaults()
  {
    SetFileFaultHook({});
    SetRecordStepObserver({});
  }
};

} // namespace

// A photo that cannot be read (a damaged entry, a store that cannot be opened) opens the
// editor on the placeholder with the error said once: OK keeps every stored field, a
// refused birth date keeps the stored birthday, and the damaged photo can be replaced and
// removed. Where the store cannot be read, a photo change is refused and changes nothing.
TEST_F(ContactEditor, APhotoThatCannotBeReadLosesNoStoredField)
{
  // Two states of the store times four steps give the eight rows. Only the unreadable store
  // combined with a photo step is refused.
  enum TStore { DamagedEntry, UnreadableStore };
  enum TStep { ChangePlace, RefusedBirthDate, NewPhoto, RemovePhoto };
  const struct {
    const char* what;
    TStore store;
    TStep step;
  } rows[] = {
      {"damaged entry, another place", DamagedEntry, ChangePlace},
      {"damaged entry, a refused birth date", DamagedEntry, RefusedBirthDate},
      {"damaged entry, a new photo", DamagedEntry, NewPhoto},
      {"damaged entry, the photo removed", DamagedEntry, RemovePhoto},
      {"unreadable store, another place", UnreadableStore, ChangePlace},
      {"unreadable store, a refused birth date", UnreadableStore, RefusedBirthDate},
      {"unreadable store, a new photo", UnreadableStore, NewPhoto},
      {"unreadable store, the photo removed", UnreadableStore, RemovePhoto},
  };
  QImage pasted(60, 60, QImage::Format_RGB32);
  pasted.fill(Qt::green);
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    FreshDataFolder();
    TContactData anna = Anna();
    anna.BirthDate = "03.04.1980";
    Put(anna);
    // The photo of another contact stands behind Anna's in the file, so the checks can tell
    // whether changing hers disturbs its neighbour.
    const QByteArray other = SamplePhotoEntry("000002", Qt::blue, QSize(40, 30));
    ContactUnitWriteBytes(PhotoFileName, SamplePhotoEntry("000001", Qt::red, QSize(40, 30),
                                                           row.store == DamagedEntry ? TSamplePicture::Damaged : TSamplePicture::Whole) + other);
    // Both files are read before the fault is set and serve as the state to compare with.
    const QByteArray photos = FileBytes(PhotoFileName);
    const QByteArray contacts = FileBytes(ContactFileName);
    TContactUnitNoFaults noFaults;
    if (row.store == UnreadableStore)
      SetFileFaultHook([](const char* call, const QByteArray& path) {
        // A value other than 0 makes the call fail with that error. Only opening the photo store
        // is hit, so the contacts file stays usable.
        return QByteArray(call) == "open" && path.endsWith("Marlevio.pcs") ? EACCES : 0;
      });
    QApplication::clipboard()->setImage(pasted);
    fake.Messages.Boxes.clear();
    fake.Messages.Answers.clear();
    CurrentContact = anna;
    TFormContact form;
    form.DataMode = 2;
    // -1 is a value neither the box count nor an expected result takes, so a script that did not
    // run is noticed.
    int boxesAtOpen = -1;
    int firstResult = -1;
    // Does not use Run, because the boxes have to be counted right after the form is shown and the
    // OK press has to go through Guard.
    fake.Dialogs.Push([&](QDialog&) {
      form.show();
      boxesAtOpen = int(fake.Messages.Boxes.size());
      form.EditPlace->setText("Lübeck");
      switch (row.step) {
      case ChangePlace: break;
      case RefusedBirthDate:
        form.EditBirthDate->setText("31.02.2000");
        fake.Messages.Answers = {ID::OK};
        break;
      case NewPhoto:
        form.Timer1Timer();
        form.btnPhotoPasteClick();
        break;
      case RemovePhoto:
        fake.Messages.Answers = {ID::YES};
        form.btnPhotoDeleteClick();
        break;
      }
      form.Timer1Timer();
      // In the refused rows the save cannot be carried out, and the result still has to be read
      // afterwards to see that the form stayed open.
      Guard([&] { form.btnOKClick(); });
      firstResult = form.result();
      form.hide();
      return firstResult == MR::OK ? int(MR::OK) : int(MR::Cancel);
    });
    Services().Dialogs->RunModal(form);
    // The fault has to go before the photo store is read again for the checks below.
    SetFileFaultHook({});
    QApplication::clipboard()->clear();
    EXPECT_EQ(boxesAtOpen, 1) << "the photo's error, once";

    const bool refused = row.store == UnreadableStore && (row.step == NewPhoto || row.step == RemovePhoto);
    if (refused) {
      EXPECT_EQ(firstResult, 0) << "the editor closed on a photo change that was not written";
      EXPECT_EQ(FileBytes(ContactFileName), contacts);
      EXPECT_EQ(FileBytes(PhotoFileName), photos);
      continue;
    }
    EXPECT_EQ(firstResult, MR::OK);
    const TContactData stored = Stored("000001");
    EXPECT_EQ(stored.Place, "Lübeck");
    EXPECT_EQ(stored.BankNumber, "1234567");
    EXPECT_EQ(stored.Create, "01.01.2020");
    EXPECT_EQ(stored.BirthDate, "03.04.1980");
    EXPECT_EQ(stored.Description, "Zeile 1\r\nZeile 2");
    switch (row.step) {
    case ChangePlace:
    // Neither step touches the photo, so even a damaged entry has to stay in the file byte for
    // byte.
    case RefusedBirthDate: EXPECT_EQ(FileBytes(PhotoFileName), photos); break;
    case NewPhoto: {
      // Anna's entry stood first. With the other one now at the start, her old entry is gone and
      // the new one was written behind it.
      EXPECT_TRUE(FileBytes(PhotoFileName).startsWith(other)) << "the other photo byte for byte";
      QImage shown;
      ASSERT_TRUE(LoadPhoto("000001", shown));
      EXPECT_GT(qGreen(shown.pixel(62, 62)), 200);
      break;
    }
    case RemovePhoto: EXPECT_EQ(FileBytes(PhotoFileName), other); break;
    }
  }
}

namespace {

// A type of its own, so the catch below takes only this planned stop and lets a real error
// through.
struct TContactUnitStop {};

} // namespace

// A save with a photo change that the end of the process stops after the first file it
// renamed: the next lock of the folder completes it, so the new photo never stands beside
// the old record (nor the old photo beside the new one).
TEST_F(ContactEditor, ASaveStoppedAfterItsFirstRenameIsCompletedAsAWhole)
{
  for (const bool remove : {false, true}) {
    SCOPED_TRACE(remove ? "photo removed" : "photo replaced");
    FreshDataFolder();
    Put(Anna());
    // The old photo carries a link and a pasted one has none, so the link tells later which of the
    // two is stored.
    CurrentPhoto.Link = "alt.jpg";
    SavePhoto("000001", RedPicture());
    QImage pasted(60, 60, QImage::Format_RGB32);
    pasted.fill(Qt::green);
    QApplication::clipboard()->setImage(pasted);
    TContactUnitNoFaults noFaults;
    CurrentContact = Anna();
    TFormContact form;
    form.DataMode = 2;
    bool stopped = false;
    fake.Dialogs.Push([&](QDialog&) {
      form.show();
      form.EditLastName->setText("Neumann");
      form.Timer1Timer();
      fake.Messages.Answers = {ID::YES};
      if (remove)
        form.btnPhotoDeleteClick();
      else
        form.btnPhotoPasteClick();
      form.Timer1Timer();
      // The observer is told each step of the save by name. Throwing from it leaves btnOKClick in
      // the middle of the work, which stands in for the end of the process.
      SetRecordStepObserver([](const char* step) {
        const QByteArray s(step);
        // The first data file renamed: by the journal's carrying out, or alone.
        if (s == "journal-renamed" || (s == "rewrite-committed" && !QFileInfo::exists(JournalFileName(DataDir))))
          throw TContactUnitStop();
      });
      try {
        form.btnOKClick();
      } catch (const TContactUnitStop&) {
        stopped = true;
      }
      // Has to be off before the folder is locked, or completing the save would run into the same
      // stop again.
      SetRecordStepObserver({});
      form.hide();
      return int(MR::Cancel);
    });
    Services().Dialogs->RunModal(form);
    QApplication::clipboard()->clear();
    // If the save ran through without the stop, the checks below would pass without having tested
    // any recovery.
    ASSERT_TRUE(stopped);
    { TDataFolderLock lock(ContactFileName); }
    // Taking and releasing the lock is all that happens between the stop and this read, so the new
    // name has to come from the completion or from the file already renamed.
    EXPECT_EQ(Stored("000001").LastName, "Neumann");
    const std::optional<TStoredPhoto> photo = FindPhoto("000001");
    if (remove) {
      EXPECT_FALSE(photo) << "the photo stayed beside the record saved without it";
    } else {
      ASSERT_TRUE(photo);
      EXPECT_EQ(photo->Photo.Link, "") << "the old photo beside the new record";
    }
  }
}
