// The backup, companion and import windows offscreen, on real data files in the test's
// own data folder; a picture of each goes to <build>/gallery for a person to look at.
#include "BackupUnit.h"
#include "OutlookImportUnit.h"
#include "SQLiteExportUnit.h"

#include "ContactImport.h"
#include "Errors.h"
#include "ExchangeTestSupport.h"
#include "FakeServices.h"
#include "FuncUnit.h"
#include "IniFile.h"
#include "TestMain.h"
#include "VarUnit.h"
#include "VistaCheckBox.h"
#include "VistaGroupBox.h"
#include "VistaListView.h"
#include "VistaQTabsControl.h"
#include "VistaQuadButton.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>

#include <array>
#include <functional>

#include <gtest/gtest.h>

namespace {

// The trailing slash is part of the contract: callers append a file name directly, as in Data() +
// "Marlevio.tas".
QString Data() { return TestHome() + "/Documents/Marlevio/Daten/"; }

// Pending layout and paint events have to run before the grab, or the picture could show a
// half-built window. The check covers saving the file, not how the window looks.
void Gallery(QWidget& w, const char* name)
{
  const QString dir = TestBinaryDir() + "/gallery";
  QDir().mkpath(dir);
  QApplication::processEvents();
  EXPECT_TRUE(w.grab().save(dir + "/" + name + ".png"));
}

// Creates the parent folders first and truncates, so a second call for the same path replaces the
// content. The file is closed when f goes out of scope, so the bytes are on disk by the time a
// window reads them. A failed ASSERT leaves just this helper; the calling test carries on.
void Put(const QString& file, const QByteArray& bytes)
{
  QDir().mkpath(QFileInfo(file).absolutePath());
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(bytes);
}

// googletest builds a new fixture object per test, but the data folder, IniFileName, StartPassword
// and the files on disk outlive it. SetUp therefore puts them back to a known state, so that a
// test does not depend on which one ran before it.
class Windows : public ::testing::Test {
protected:
  void SetUp() override
  {
    // Just Documents and Desktop are emptied here. Other folders below TestHome(), such as Stick
    // or Namen, survive from test to test, so a test that checks that such a folder is absent has
    // to remove it first.
    QDir(TestHome() + "/Documents").removeRecursively();
    QDir(TestHome() + "/Desktop").removeRecursively();
    ASSERT_TRUE(QDir().mkpath(Data()));
    QDir().mkpath(TestHome() + "/Desktop");
    // The same order as in FreshFolders: the data folder is set and the start password cleared
    // before the empty data files are created.
    SetDataFolder(Data());
    IniFileName = TestHome() + "/.config/Marlevio/Marlevio.ini";
    QDir().mkpath(QFileInfo(IniFileName).absolutePath());
    // Without a settings file the windows come up with their defaults, which several tests rely
    // on: "unbekannt" as the last backup and the desktop as the export folder.
    QFile::remove(IniFileName);
    StartPassword.clear();
    CreateMissingDataFiles();
    // Expected texts depend on this moment: the backup date "16.12.2026 10:30:05", the creation
    // date of imported contacts, and the border between a birthday that is kept and one that still
    // lies ahead.
    fake.Clock.Set(QDate(2026, 12, 16), QTime(10, 30, 5));
  }
  // Stands in for message boxes, clock and sound. A test fills Messages.Answers, in the order the
  // boxes will appear, before it clicks; afterwards it reads the texts from Messages. As a member
  // it exists before SetUp runs and until the test is over.
  TFakeServices fake;
};

TEST_F(Windows, BackupEnablesOkOnlyWithPathNameAndAKind)
{
  TFormBackup form;
  form.show();
  EXPECT_EQ(form.EditBackupName->text(), "Marlevio_Backup");
  EXPECT_EQ(form.LabelLastBackup->text(), "unbekannt");
  // The button's state is worked out in the timer handler. Calling the handler by hand after a
  // change gives the result at once, without waiting for the event loop.
  form.Timer1Timer();
  EXPECT_FALSE(form.btnOK->Enabled()); // no path yet
  form.EditBackupPath->setText(TestHome() + "/Stick");
  form.Timer1Timer();
  EXPECT_TRUE(form.btnOK->Enabled());
  for (TVistaCheckBox* box : form.VCheckBack)
    box->SetChecked(false);
  form.Timer1Timer();
  EXPECT_FALSE(form.btnOK->Enabled());
  // One kind is ticked again before the name is emptied, so the name is the one condition left
  // that can disable the button.
  form.VCheckBack[2]->SetChecked(true);
  form.EditBackupName->clear();
  form.Timer1Timer();
  EXPECT_FALSE(form.btnOK->Enabled());
  // The restore tab has its own boxes and its own path.
  form.VTabsBackup->SetTabIndex(1);
  EXPECT_TRUE(form.PanelRestore->isVisible());
  EXPECT_FALSE(form.PanelBackup->isVisible());
  // The backup side was left with an empty name, yet what counts now is the restore path: empty
  // gives a disabled button, an existing folder an enabled one. The restore boxes were not
  // touched, so their initial ticks are enough.
  form.Timer1Timer();
  EXPECT_FALSE(form.btnOK->Enabled());
  form.EditRestorePath->setText(TestHome());
  form.Timer1Timer();
  EXPECT_TRUE(form.btnOK->Enabled());
}

TEST_F(Windows, BackupRunsAsksAndKeepsItsSettings)
{
  Put(Data() + "Marlevio.tas", "tasks");
  // SetUp does not clear this folder. A leftover from an earlier run would break the check below
  // that a cancelled backup creates nothing.
  QDir(TestHome() + "/Stick").removeRecursively();
  TFormBackup form;
  form.show();
  Gallery(form, "FormBackup-sichern");
  form.EditBackupPath->setText(TestHome() + "/Stick");
  // Unticking 0, 1 and 3 leaves index 2, the tasks, which is why the question lists "- Aufgaben"
  // alone.
  for (int i : {0, 1, 3})
    form.VCheckBack[i]->SetChecked(false);
  fake.Messages.Answers = {ID::CANCEL};
  form.btnOKClick();
  EXPECT_EQ(fake.Messages.Last().Text, "Folgende Daten werden gesichert:\n\n\n- Aufgaben\n\nDatensicherung jetzt starten?");
  EXPECT_FALSE(QFileInfo::exists(TestHome() + "/Stick"));

  // Two answers, one for the start question and one for the closing message. The cancelled run
  // before it needed one, since it ended at the question.
  fake.Messages.Answers = {ID::OK, ID::OK};
  form.btnOKClick();
  EXPECT_EQ(fake.Messages.Last().Text, "Die Datensicherung ist abgeschlossen.");
  EXPECT_EQ(FileBytes(TestHome() + "/Stick/Marlevio_Backup/Marlevio.tas"), "tasks");
  EXPECT_EQ(LastBackup, "16.12.2026 10:30:05");
  // Read through a new TIniFile, so the values come from the settings file and not from the form
  // or the global LastBackup.
  const TIniFile ini(IniFileName);
  EXPECT_EQ(ini.ReadString("BACKUP", "Path", ""), TestHome() + "/Stick");
  EXPECT_EQ(ini.ReadString("BACKUP", "Last", ""), "16.12.2026 10:30:05");

  // Shown again: the restore tab offers the backup just made.
  TFormBackup again;
  again.show();
  // The path offered is the backup folder joined with the backup name: ".../Stick" and
  // "Marlevio_Backup" give ".../Stick/Marlevio_Backup".
  again.VTabsBackup->SetTabIndex(1);
  EXPECT_EQ(again.EditRestorePath->text(), TestHome() + "/Stick/Marlevio_Backup");
  Gallery(again, "FormBackup-wiederherstellen");
}

TEST_F(Windows, AFailedBackupKeepsTheLastDateAndTheWindow)
{
  TFormBackup form;
  form.show();
  // A recognisable older date is set by hand, so that a failed run which stamped the current time
  // would show up in the comparison below.
  LastBackup = "01.01.2026 08:00:00";
  form.LabelLastBackup->setText(LastBackup);
  // Path and name are harmless apart and collide when joined: Data() + ".." cleans to
  // ".../Documents/Marlevio", and with the name "Daten" that is the data folder itself. The
  // comparison therefore has to be made on the joined path.
  form.EditBackupPath->setText(QDir::cleanPath(Data() + ".."));
  form.EditBackupName->setText("Daten");
  fake.Messages.Answers = {ID::OK};
  form.btnOKClick();
  EXPECT_EQ(fake.Messages.Last().Text, "Das Backup- und Datenverzeichnis dürfen nicht identisch sein!");
  EXPECT_EQ(LastBackup, "01.01.2026 08:00:00");
  EXPECT_TRUE(form.isVisible());
  EXPECT_FALSE(form.Running());
}

// The window on its restore tab with the stick's backup and only the appointments ticked
// (the folder holds no other kind); *ended tells whether the restore ended the program.
void OpenAppointmentRestore(TFormBackup& form, bool* ended)
{
  // The hook takes the place of ending the program, which would end the test run too. The lambda
  // keeps a pointer to the caller's bool, so that variable has to live as long as a restore can
  // still be started on this form.
  form.OnRestored = [ended] { *ended = true; };
  form.show();
  form.VTabsBackup->SetTabIndex(1);
  form.EditRestorePath->setText(TestHome() + "/Stick/Marlevio_Backup");
  // Index 0, the appointments, keeps its tick. A ticked kind whose file is not in the backup
  // folder would bring other messages into play than the ones the tests count on.
  for (int k = 1; k < 4; ++k)
    form.VCheckRes[k]->SetChecked(false);
}

TEST_F(Windows, RestoreEndsThroughItsHook)
{
  // Both files are two whole records long and differ in their bytes alone, so the comparison after
  // the restore tells which one is in place. Arbitrary short text would not do, because a restore
  // takes only whole files of their kind.
  Put(Data() + "Marlevio.ter", WholeDataFile("Marlevio.ter", "old"));
  Put(TestHome() + "/Stick/Marlevio_Backup/Marlevio.ter", WholeDataFile("Marlevio.ter", "restored"));
  TFormBackup form;
  bool ended = false;
  OpenAppointmentRestore(form, &ended);
  fake.Messages.Answers = {ID::OK, ID::OK};
  form.btnOKClick();
  EXPECT_TRUE(ended);
  EXPECT_EQ(FileBytes(Data() + "Marlevio.ter"), WholeDataFile("Marlevio.ter", "restored"));
  EXPECT_EQ(fake.Messages.Last().Text,
            "Das Wiederherstellen der Daten ist abgeschlossen.\nZur Datenübernahme muss das Programm neu gestartet werden!");
}

TEST_F(Windows, ABackupNameThatNamesNoFolderInsideTheChosenOneIsRefused)
{
  // The last check in the loop is that this folder does not exist, and SetUp does not remove it.
  QDir(TestHome() + "/Namen").removeRecursively();
  TFormBackup form;
  form.show();
  form.EditBackupPath->setText(TestHome() + "/Namen/Stick");
  // Joined with ".../Namen/Stick", "../Sich" leads to ".../Namen/Sich" beside the chosen folder,
  // and "." to the chosen folder itself. Neither is a folder inside it, so both are refused.
  for (const char* name : {"../Sich", "."}) {
    SCOPED_TRACE(name);
    form.EditBackupName->setText(name);
    fake.Messages.Answers = {ID::OK, ID::OK};
    form.btnOKClick();
    EXPECT_EQ(fake.Messages.Last().Text,
              QString::fromUtf8("Der Name der Datensicherung \"%1\" bezeichnet keinen Ordner in %2.\n\nBitte geben Sie "
                                "einen Namen wie \"Marlevio_Backup\" ein.")
                  .arg(name, TestHome() + "/Namen/Stick"));
    EXPECT_EQ(LastBackup, "unbekannt");
    // Looks at the parent of the chosen folder: whether a backup had been written to Stick or
    // beside it, Namen would have been created on the way.
    EXPECT_FALSE(QFileInfo::exists(TestHome() + "/Namen"));
    EXPECT_TRUE(form.isVisible());
  }
}

TEST_F(Windows, RestoringAnEmptyMainFileOverRecordsAsksAndNoChangesNothing)
{
  Put(Data() + "Marlevio.ter", WholeDataFile("Marlevio.ter", "old"));
  Put(TestHome() + "/Stick/Marlevio_Backup/Marlevio.ter", "");
  TFormBackup form;
  bool ended = false;
  OpenAppointmentRestore(form, &ended);
  // OK starts the restore, NO declines to replace records with an empty file. After that no
  // further box may appear, hence exactly two texts.
  fake.Messages.Answers = {ID::OK, ID::NO};
  form.btnOKClick();
  // The start question, then the one about the empty file, and no error box after a no.
  ASSERT_EQ(fake.Messages.Texts().size(), 2);
  EXPECT_TRUE(fake.Messages.Last().Text.startsWith(
      QString::fromUtf8("Die Sicherung in diesem Verzeichnis enthält keine Datensätze für:\n- Termine (Marlevio.ter)")));
  EXPECT_FALSE(ended);
  EXPECT_EQ(FileBytes(Data() + "Marlevio.ter"), WholeDataFile("Marlevio.ter", "old"));
  EXPECT_TRUE(form.isVisible());

  // The same window is used again after the refusal. This run takes three answers: start, yes to
  // the empty file, and the closing message. The old records are then really gone and the data
  // file is empty.
  fake.Messages.Answers = {ID::OK, ID::YES, ID::OK};
  form.btnOKClick();
  EXPECT_TRUE(ended);
  EXPECT_EQ(FileBytes(Data() + "Marlevio.ter"), QByteArray());
}

TEST_F(Windows, CompanionDialogWritesTheFileAndRestoresItsControls)
{
  TContactData c;
  c.IDNr = "000001";
  c.LastName = "Berger";
  SaveContactRecord(c, c.IDNr);
  TFormSQLiteExport form;
  form.show();
  // The desktop is the default folder.
  EXPECT_EQ(form.EditDBPath->text(), TestHome() + "/Desktop");
  Gallery(form, "FormSQLiteExport");
  form.btnOKClick();
  // Compares the whole list of boxes, so a question or warning before the success message would
  // fail the test as well.
  EXPECT_EQ(fake.Messages.Texts(), QStringList({"Die Datenbankdatei wurde erfolgreich erstellt."}));
  EXPECT_TRUE(form.btnOK->Enabled());
  EXPECT_TRUE(form.btnClose->Enabled());
  EXPECT_TRUE(QFileInfo::exists(TestHome() + "/Desktop/Orbisto.db"));
  // Again: the old file is replaced, not refused.
  form.btnOKClick();
  EXPECT_EQ(fake.Messages.Last().Text, "Die Datenbankdatei wurde erfolgreich erstellt.");
}

TEST_F(Windows, CompanionDialogRefusesAMissingFolderAndAnUndeletableFile)
{
  TFormSQLiteExport form;
  // The click works from the global ExportDBPath, which the test sets without touching the edit
  // field. After the refusal both are emptied, so the unusable folder is not offered again.
  ExportDBPath = TestHome() + "/gibt-es-nicht";
  form.btnOKClick();
  EXPECT_EQ(fake.Messages.Last().Text, "Das Verzeichnis existiert nicht! Bitte wählen Sie ein gültiges Verzeichnis.");
  EXPECT_TRUE(ExportDBPath.isEmpty());
  EXPECT_TRUE(form.EditDBPath->text().isEmpty());

  // A folder under the file's name cannot be deleted as the old file; nothing else goes.
  ExportDBPath = TestHome() + "/Desktop";
  // A folder with a file in it cannot be removed as if it were a file, which forces the error on
  // every platform. The file inside shows that nothing was deleted recursively, and Orbisto.dbx
  // that names merely beginning alike are left alone.
  QDir().mkpath(ExportDBPath + "/Orbisto.db");
  Put(ExportDBPath + "/Orbisto.db/inside", "x");
  Put(ExportDBPath + "/Orbisto.dbx", "neighbour");
  form.btnOKClick();
  EXPECT_EQ(fake.Messages.Last().Text, "Eine vorhandende Datenbankdatei konnte nicht gelöscht werden!");
  EXPECT_EQ(FileBytes(ExportDBPath + "/Orbisto.db/inside"), "x");
  EXPECT_EQ(FileBytes(ExportDBPath + "/Orbisto.dbx"), "neighbour");
}

TEST_F(Windows, ASettingThatIsNoFolderStartsEmpty)
{
  TIniFile ini(IniFileName);
  // A stored folder that does not exist is treated differently from no setting at all: the field
  // stays empty instead of falling back to the desktop. UpdateFile writes the setting to disk
  // before the form is built.
  ini.WriteString("EXPORT", "DBPath", TestHome() + "/weg");
  ini.UpdateFile();
  TFormSQLiteExport form;
  EXPECT_TRUE(form.EditDBPath->text().isEmpty());
}

TEST_F(Windows, ImportListsTheCardsAndStoresTheSelectedOnes)
{
  const QString file = TestHome() + "/kontakte.vcf";
  // The first card overshoots two fields and sits on the date border: 120 letters for a company
  // field of 100, twelve digits for a postcode of ten ("241030000000" is stored as "2410300000"),
  // and a birthday equal to the fake clock's today.
  Put(file, "BEGIN:VCARD\nVERSION:3.0\nN:Berger;Anna\nORG:" + QByteArray(120, 'F') +
                "\nADR;TYPE=home:;;Weg 1;Kiel;;241030000000;\nBDAY:2026-12-16\nEND:VCARD\n"
                "BEGIN:VCARD\nVERSION:3.0\nN:Zukunft;Zoe\nBDAY:2030-01-01\nEND:VCARD\n");
  TFormOutlookImport form;
  form.ImportFileName = file;
  ASSERT_TRUE(form.GetOutlookContacts());
  form.show();
  Gallery(form, "FormOutlookImport");
  // ASSERT rather than EXPECT, because topLevelItem returns null for a row that does not exist and
  // the next lines use the item directly.
  ASSERT_EQ(form.VListViewOutlookContacts->topLevelItemCount(), 2);
  EXPECT_EQ(form.VListViewOutlookContacts->topLevelItem(0)->text(15), "16.12.2026"); // today stays
  EXPECT_EQ(form.VListViewOutlookContacts->topLevelItem(1)->text(15), "");           // the future does not
  // A row holds its line of text whole, descenders too.
  const QTreeWidget& list = *form.VListViewOutlookContacts;
  EXPECT_GE(list.visualItemRect(list.topLevelItem(0)).height(), list.fontMetrics().height() + 4);

  form.btnSelectAllClick();
  form.btnImportClick();
  EXPECT_EQ(form.result(), MR::OK);
  form.btnSelectAllClick();
  // Importing the same two cards again adds two records instead of recognising the first two, so
  // four are stored. all[0] and all[2] are then both Berger, under different numbers.
  ASSERT_TRUE(form.ImportSelected()); // a second import doubles
  const QList<TContactData> all = ReadContacts();
  ASSERT_EQ(all.size(), 4);
  ASSERT_TRUE(LoadContact(all[0].IDNr));
  EXPECT_EQ(CurrentContact.Firma, QString(100, 'F'));
  EXPECT_EQ(CurrentContact.PLZ, "2410300000");
  // The card holds no phone number at all, yet the phone rows still get their default names.
  EXPECT_EQ(CurrentContact.TelNames[0], "Telefon persönlich");
  EXPECT_EQ(CurrentContact.TelNames[1], "Telefax persönlich");
  EXPECT_EQ(CurrentContact.Category, "Keine");
  EXPECT_EQ(CurrentContact.Create, "16.12.2026");
  EXPECT_EQ(CurrentContact.BirthDate, "16.12.2026");
  EXPECT_NE(all[0].IDNr, all[2].IDNr);
  EXPECT_EQ(all[2].LastName, "Berger");
}

// A street of two lines stands in the import list as in the contact list: its lines
// joined by ", ", whichever line end the card's writer used.
TEST_F(Windows, ImportListShowsAStreetOfTwoLinesOnOneLine)
{
  const struct {
    const char* Ending;
    QByteArray Adr;
  } rows[] = {
      {"CR LF", "ADR;HOME;ENCODING=QUOTED-PRINTABLE:;;Hafenweg 1=0D=0AHinterhaus;Kiel;;24103;"},
      {"LF", "ADR;HOME;ENCODING=QUOTED-PRINTABLE:;;Hafenweg 1=0AHinterhaus;Kiel;;24103;"},
      {"CR", "ADR;HOME;ENCODING=QUOTED-PRINTABLE:;;Hafenweg 1=0DHinterhaus;Kiel;;24103;"},
      {"an escaped line end", "ADR;HOME:;;Hafenweg 1\\nHinterhaus;Kiel;;24103;"},
  };
  const QString file = TestHome() + "/strasse.vcf";
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Ending);
    // The card's own lines end in CR LF in all four cases. What varies is the line end inside the
    // street, either as quoted-printable bytes or as a backslash followed by n, which is what
    // "\\n" puts into the file.
    Put(file, "BEGIN:VCARD\r\nVERSION:2.1\r\nN:Berger;Anna\r\n" + row.Adr + "\r\nEND:VCARD\r\n");
    TFormOutlookImport form;
    form.ImportFileName = file;
    ASSERT_TRUE(form.GetOutlookContacts());
    ASSERT_EQ(form.VListViewOutlookContacts->topLevelItemCount(), 1);
    const QTreeWidgetItem& item = *form.VListViewOutlookContacts->topLevelItem(0);
    // The header ties column 7 to the street, and the check of the place in column 6 shows that
    // the line end did not shift the parts of the address.
    EXPECT_EQ(form.VListViewOutlookContacts->headerItem()->text(7), QString::fromUtf8("Straße"));
    EXPECT_EQ(item.text(7), QStringLiteral("Hafenweg 1, Hinterhaus"));
    EXPECT_EQ(item.text(6), QStringLiteral("Kiel"));
  }
}

TEST_F(Windows, ImportStoresTheNearestLettersAndSaysOnceHowManyWereReplaced)
{
  const QString file = TestHome() + "/polen.vcf";
  // The literals are split after some escapes because a hex escape swallows every hex digit that
  // follows: "\xB3bel" would read the b and e as part of the number. Four characters here have no
  // place in Windows-1252: Ł in the first name, Ł and ź in the place, ő in the second card. The ó
  // and á do and stay as they are.
  Put(file, "BEGIN:VCARD\nVERSION:3.0\nN:Wr\xC3\xB3""bel;\xC5\x81ukasz\nADR:;;;\xC5\x81\xC3\xB3""d\xC5\xBA;;;\nEND:VCARD\n"
            "BEGIN:VCARD\nVERSION:3.0\nN:Erd\xC5\x91s;P\xC3\xA1l\nEND:VCARD\n"
            "BEGIN:VCARD\nVERSION:3.0\nN:Berg;Anna\nEND:VCARD\n");
  TFormOutlookImport form;
  form.ImportFileName = file;
  ASSERT_TRUE(form.GetOutlookContacts());
  form.show();
  form.btnSelectAllClick();
  form.btnImportClick();
  EXPECT_EQ(form.result(), MR::OK);
  ASSERT_EQ(fake.Messages.Boxes.size(), 1u); // once for the whole import
  EXPECT_EQ(fake.Messages.Last().Text,
            QString::fromUtf8("In den Kontakten können 4 Zeichen nicht gespeichert werden; sie wurden durch die "
                              "ähnlichsten ersetzt, zum Beispiel „Ł“ durch „L“, „ź“ durch „z“ und „ő“ durch „ö“."));
  // Read back through the scrambled record: the nearest letters, not "?" nor a letter the
  // scrambler made of one.
  const QList<TContactData> all = ReadContacts();
  ASSERT_EQ(all.size(), 3);
  EXPECT_EQ(all[0].FirstName, QString::fromUtf8("Lukasz"));
  EXPECT_EQ(all[0].LastName, QString::fromUtf8("Wróbel"));
  EXPECT_EQ(all[0].Place, QString::fromUtf8("Lódz"));
  EXPECT_EQ(all[1].LastName, QString::fromUtf8("Erdös"));

  // Nothing to replace: no notice.
  fake.Messages.Boxes.clear();
  // The third card is plain ASCII. Selecting it alone shows that the count starts afresh with each
  // import and that a count of zero brings no box.
  form.VListViewOutlookContacts->clearSelection();
  form.VListViewOutlookContacts->topLevelItem(2)->setSelected(true);
  ASSERT_TRUE(form.ImportSelected());
  EXPECT_TRUE(fake.Messages.Boxes.empty());
}

// Cards of the three versions with more than the contact's fixed fields: every number in a
// phone row under its kind's name, the additional names in the first name, and what has
// no field named per contact in the summary.
TEST_F(Windows, ImportKeepsEveryNumberAndNamesWhatItCouldNotTake)
{
  // Each card is given without its BEGIN and END lines, which the loop adds. names[i] and
  // numbers[i] describe the same phone row, so a number that lands under the wrong kind fails even
  // if it was stored.
  const struct {
    const char* what;
    QByteArray card;
    std::array<const char*, 5> names, numbers;
    const char* firstName;
    const char* birthDate;
    const char* summary; // empty: no box
  } rows[] = {
      {"2.1 with four numbers", "VERSION:2.1\nN:Schmidt;Anna;Maria\nTEL;HOME;VOICE:030 1\nTEL;CELL;VOICE:0171 2\n"
                                "TEL;WORK;VOICE:030 3\nTEL;FAX:030 4\nBDAY:--0412\n",
       {"Telefon persönlich", "Telefax persönlich", "Telefon geschäftl.", "Telefax geschäftl.", "Mobiltelefon"},
       {"030 1", "030 4", "030 3", "", "0171 2"}, "Anna Maria", "",
       "Diese Angaben der vCard-Datei wurden nicht übernommen:\nSchmidt, Anna Maria: Geburtstag „12.04.“ (ohne Jahr)"},
      {"3.0 with more numbers than rows", "VERSION:3.0\nN:Berg;Jan\nTEL;TYPE=CELL,VOICE:0171 1\nTEL;TYPE=HOME,VOICE:030 2\n"
                                          "TEL;TYPE=WORK,FAX:030 3\nTEL;TYPE=CELL:0171 4\nTEL;TYPE=WORK:030 5\n"
                                          "TEL;TYPE=HOME,FAX:030 6\nTEL;TYPE=CELL,PREF:0171 7\n",
       {"Telefon persönlich", "Telefax persönlich", "Telefon geschäftl.", "Telefax geschäftl.", "Mobiltelefon"},
       {"030 2", "030 6", "030 5", "030 3", "0171 7"}, "Jan", "",
       "Diese Angaben der vCard-Datei wurden nicht übernommen:\nBerg, Jan: Mobiltelefon „0171 1“, Mobiltelefon „0171 4“"},
      {"4.0 numbers in the free rows", "VERSION:4.0\nN:Ott;Eva;;;\nTEL;TYPE=\"cell,voice\";VALUE=uri:tel:+49-171-2\n"
                                       "TEL;VALUE=uri;TYPE=\"cell\":tel:+49-171-3\nTEL;TYPE=pager;VALUE=uri:tel:+49-161-4\n"
                                       "BDAY:19800229\n",
       {"Telefon persönlich", "Telefax persönlich", "Mobiltelefon", "Pager", "Mobiltelefon"},
       {"", "", "+49-171-3", "+49-161-4", "+49-171-2"}, "Eva", "29.02.1980", ""},
      {"a birthday still to come", "VERSION:3.0\nN:Zukunft;Zoe\nBDAY:2030-01-01\nEMAIL:zoe@example.org\n"
                                   "EMAIL:zoe@zweite.example\n",
       {"Telefon persönlich", "Telefax persönlich", "Telefon geschäftl.", "Telefax geschäftl.", "Mobiltelefon"},
       {"", "", "", "", ""}, "Zoe", "",
       "Diese Angaben der vCard-Datei wurden nicht übernommen:\nZukunft, Zoe: E-Mail „zoe@zweite.example“, "
       "Geburtstag „01.01.2030“ (liegt in der Zukunft)"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    // SetUp runs once for the test, not per table row. Without a new contacts file the second card
    // would be the second record, and all[0] would still be the first card's.
    QFile::remove(ContactFileName);
    CreateMissingDataFiles();
    fake.Messages.Boxes.clear();
    Put(TestHome() + "/karte.vcf", "BEGIN:VCARD\n" + r.card + "END:VCARD\n");
    TFormOutlookImport form;
    form.ImportFileName = TestHome() + "/karte.vcf";
    ASSERT_TRUE(form.GetOutlookContacts());
    form.btnSelectAllClick();
    form.btnImportClick();
    EXPECT_EQ(form.result(), MR::OK);
    const QList<TContactData> all = ReadContacts();
    ASSERT_EQ(all.size(), 1);
    // In the 3.0 card the numbers for home, work and both faxes fill four rows, leaving one for
    // three mobile numbers. The one marked PREF, "0171 7", gets it; "0171 1" and "0171 4" find no
    // free row and go to the summary.
    for (size_t i = 0; i < 5; ++i) {
      EXPECT_EQ(all[0].TelNames[i], QString::fromUtf8(r.names[i])) << i;
      // In the 4.0 card no business number is given, so those two rows are free: the second mobile
      // number and the pager move in and the rows take the names "Mobiltelefon" and "Pager".
      // Nothing is lost and no box appears.
      EXPECT_EQ(all[0].TelNumbers[i], QString::fromUtf8(r.numbers[i])) << i;
    }
    EXPECT_EQ(all[0].FirstName, QString::fromUtf8(r.firstName));
    // "19800229" is a complete date and becomes "29.02.1980". "--0412" has no year and a date in
    // 2030 lies after the fake today, so both leave the field empty and are named in the summary
    // instead.
    EXPECT_EQ(all[0].BirthDate, QString::fromUtf8(r.birthDate));
    if (*r.summary) {
      ASSERT_EQ(fake.Messages.Boxes.size(), 1u);
      EXPECT_EQ(fake.Messages.Last().Text, QString::fromUtf8(r.summary));
    } else {
      // The streamed text is evaluated only when the check fails, so Last() is not called on an
      // empty list of boxes.
      EXPECT_TRUE(fake.Messages.Boxes.empty()) << fake.Messages.Last().Text.toStdString();
    }
  }
}

// One box after the import: the code page's notice, which does not pass off three of the
// sixteen characters that became "?" as all of them, then what was not taken, per contact.
TEST_F(Windows, ImportSummarySaysAllThatWasNotKeptAsTheCardHadIt)
{
  Put(TestHome() + "/firmen.vcf",
      "BEGIN:VCARD\nVERSION:3.0\nN:Petrow;Iwan \xF0\x9F\x98\x80\nORG:\xD0\x9E\xD0\x9E\xD0\x9E \xD0\xA0\xD0\xBE\xD0\xBC"
      "\xD0\xB0\xD1\x88\xD0\xBA\xD0\xB0 \xD0\xA1\xD0\xB5\xD0\xB2\xD0\xB5\xD1\x80\nEND:VCARD\n"
      "BEGIN:VCARD\nVERSION:3.0\nN:Berger;Anna\nNICKNAME:Anni\nNOTE:Ruft montags an\\nab 9 Uhr\nEND:VCARD\n"
      "BEGIN:VCARD\nVERSION:3.0\nN:Lang;Lea\nORG:Lang KG;Einkauf\nADR;TYPE=work:;;Hafen 2;Kiel;;24103;\nEND:VCARD\n");
  TFormOutlookImport form;
  form.ImportFileName = TestHome() + "/firmen.vcf";
  ASSERT_TRUE(form.GetOutlookContacts());
  form.btnSelectAllClick();
  form.btnImportClick();
  EXPECT_EQ(form.result(), MR::OK);
  ASSERT_EQ(fake.Messages.Boxes.size(), 1u);
  // A contact is named by its person when it has no company ("Berger, Anna") and by company and
  // place when it has one ("Lang KG, Kiel"). Petrow appears in the first part alone: replaced
  // characters are not listed as details that were not taken.
  EXPECT_EQ(fake.Messages.Last().Text,
            QString::fromUtf8("In den Kontakten können 16 Zeichen nicht gespeichert werden; Zeichen ohne ähnlichen "
                              "Buchstaben (etwa Emojis) stehen als „?“, unter anderem „О“, „Р“ und „о“.\n\n"
                              "Diese Angaben der vCard-Datei wurden nicht übernommen:\n"
                              "Berger, Anna: Spitzname „Anni“\n"
                              "Lang KG, Kiel: Abteilung „Einkauf“"));
  const QList<TContactData> all = ReadContacts();
  ASSERT_EQ(all.size(), 3);
  EXPECT_EQ(all[0].Firma, "??? ??????? ?????");
  EXPECT_EQ(all[1].Description, "Ruft montags an\r\nab 9 Uhr"); // as the editor keeps a note
}

// A phone's export of hundreds of cards: the box names fifteen contacts and counts the
// others, so that it still fits the screen; contacts that lost nothing are not listed.
TEST(ImportNotTakenText, NamesFifteenContactsAndCountsTheRest)
{
  const struct {
    int Losing;
    const char* LastLine;
  } rows[] = {{15, "Kontakt 15: Spitzname „x“"},
              {16, "... und bei einem weiteren Kontakt."},
              {40, "... und bei 25 weiteren Kontakten."}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.Losing);
    // The contact without a loss stands first, so listing or counting it would shift the lines and
    // the numbers checked below.
    QList<TImportNotTaken> lost{{QStringLiteral("Ohne Verlust"), {}}};
    for (int i = 1; i <= r.Losing; ++i)
      lost << TImportNotTaken{QStringLiteral("Kontakt %1").arg(i), {QString::fromUtf8("Spitzname „x“")}};
    const QStringList lines = ImportNotTakenText(lost).split(QLatin1Char('\n'));
    EXPECT_EQ(lines.value(1), QString::fromUtf8("Kontakt 1: Spitzname „x“"));
    // One heading and fifteen contacts make 16 lines; from the sixteenth contact on, one closing
    // line is added, however many are left. With 40 the closing line counts 40 - 15 = 25, and with
    // 16 it takes the singular form.
    EXPECT_EQ(lines.size(), r.Losing > 15 ? 17 : 16);
    EXPECT_EQ(lines.last(), QString::fromUtf8(r.LastLine));
  }
  EXPECT_TRUE(ImportNotTakenText({{QStringLiteral("Ohne Verlust"), {}}}).isEmpty());
}

TEST_F(Windows, ImportOfAnUnreadableFileShowsNoWindow)
{
  TFormOutlookImport form;
  form.ImportFileName = TestHome() + "/fehlt.vcf";
  EXPECT_FALSE(form.GetOutlookContacts());
  ASSERT_EQ(fake.Messages.Boxes.size(), 1u);
  EXPECT_TRUE(fake.Messages.Last().Text.contains("kann nicht geöffnet werden")) << fake.Messages.Last().Text.toStdString();
  EXPECT_EQ(fake.Sound.Plays.size(), 1u);

  // An empty file is no error: an empty list, and Importieren without a row stores nothing.
  Put(TestHome() + "/leer.vcf", "");
  // The same form is loaded again after its failure. An empty file counts as success with no rows,
  // unlike a file that has text but no cards, which is refused in the next test.
  form.ImportFileName = TestHome() + "/leer.vcf";
  EXPECT_TRUE(form.GetOutlookContacts());
  form.btnImportClick();
  EXPECT_EQ(form.result(), MR::OK);
  EXPECT_TRUE(ReadContacts().isEmpty());
}

// A file that is not what it claims is told, never shown as a list that is silently short.
TEST_F(Windows, ImportOfAWrongOrCutFileSaysWhatIsMissing)
{
  const struct {
    const char* what;
    QByteArray text;
    bool shown;
    int rows;
    const char* message; // empty: no message
  } files[] = {
      {"whole cards", "BEGIN:VCARD\nN:Eins\nEND:VCARD\nBEGIN:VCARD\nN:Zwei\nEND:VCARD\n", true, 2, ""},
      {"cut off in the last card", "BEGIN:VCARD\nN:Eins\nEND:VCARD\nBEGIN:VCARD\nN:Zwei\nTEL:030", true, 1,
       "Die Datei \"karten.vcf\" ist unvollständig: Ein Kontakt darin endet nicht (es fehlt \"END:VCARD\") und wird "
       "nicht angezeigt."},
      {"two cards without their end", "BEGIN:VCARD\nN:A\nBEGIN:VCARD\nN:B\nBEGIN:VCARD\nN:C\nEND:VCARD\n", true, 1,
       "Die Datei \"karten.vcf\" ist unvollständig: 2 Kontakte darin enden nicht (es fehlt \"END:VCARD\") und werden "
       "nicht angezeigt."},
      {"nothing but a cut card", "BEGIN:VCARD\nN:Eins\n", false, 0,
       "Die Datei \"karten.vcf\" ist beschädigt: Kein Kontakt darin ist vollständig (es fehlt \"END:VCARD\")."},
      {"a CSV list", "Name;Telefon\r\nBerger;030 1\r\n", false, 0,
       "Die Datei \"karten.vcf\" enthält keine Kontakte im vCard-Format."},
  };
  for (const auto& f : files) {
    SCOPED_TRACE(f.what);
    fake.Messages.Boxes.clear();
    Put(TestHome() + "/karten.vcf", f.text);
    TFormOutlookImport form;
    form.ImportFileName = TestHome() + "/karten.vcf";
    // One whole card is enough for the window to be shown, with a message about the rest. Without
    // a whole card the call returns false. In the third file A and B are each cut short by the
    // next BEGIN, so C is the one row and the message speaks of two.
    EXPECT_EQ(form.GetOutlookContacts(), f.shown);
    EXPECT_EQ(form.VListViewOutlookContacts->topLevelItemCount(), f.rows);
    if (*f.message) {
      ASSERT_EQ(fake.Messages.Boxes.size(), 1u);
      EXPECT_EQ(fake.Messages.Last().Text, QString::fromUtf8(f.message));
    } else {
      EXPECT_TRUE(fake.Messages.Boxes.empty());
    }
    // Reading a file fills the list and stores nothing; records are written by the import step.
    EXPECT_TRUE(ReadContacts().isEmpty());
  }
}

TEST_F(Windows, NewContactsTakeTheFreeNumbersInOrderAndNeverATakenOne)
{
  // Leaves a gap at 2, so three free numbers are the gap first and then the ones after the
  // highest: 2, 4 and 5.
  for (const char* id : {"000001", "000003"}) {
    TContactData c;
    c.IDNr = id;
    SaveContactRecord(c, id);
  }
  EXPECT_EQ(FreeContactIDs(3), QStringList({"000002", "000004", "000005"}));
  TContactData twin;
  twin.IDNr = "000003";
  const QByteArray before = FileBytes(ContactFileName);
  // The first record is valid and its number is free; the second repeats 000003. If records were
  // written one by one before the numbers are checked, the first would already be in the file,
  // which the byte comparison would show.
  EXPECT_THROW(AppendContactRecords({ImportRecord({}, "000002", QDate(2026, 1, 1)), twin}), Exception);
  EXPECT_EQ(FileBytes(ContactFileName), before); // all or nothing
}

// An over-long value of every property arrives cut to what its field of the record holds,
// in its own field: read back from the file, no neighbour carries a piece of it.
TEST_F(Windows, ImportCutsEveryFieldToWhatItsRecordHolds)
{
  using TCardField = QString TVCardContact::*;
  // Ties a property of the card to the getter of its field in the stored record and to that
  // field's capacity. A new imported property needs a row here to be covered.
  const struct {
    TCardField card;
    std::function<QString(const TContactData&)> stored;
    int capacity;
  } fields[] = {
      {&TVCardContact::Firma, [](const TContactData& c) { return c.Firma; }, 100},
      {&TVCardContact::Anrede, [](const TContactData& c) { return c.Salut; }, 10},
      {&TVCardContact::Name, [](const TContactData& c) { return c.LastName; }, 60},
      {&TVCardContact::Vorname, [](const TContactData& c) { return c.FirstName; }, 60},
      {&TVCardContact::Plz, [](const TContactData& c) { return c.PLZ; }, 10},
      {&TVCardContact::Ort, [](const TContactData& c) { return c.Place; }, 60},
      {&TVCardContact::Strasse, [](const TContactData& c) { return c.Street; }, 60},
      {&TVCardContact::Bundesland, [](const TContactData& c) { return c.State; }, 60},
      {&TVCardContact::Land, [](const TContactData& c) { return c.Country; }, 60},
      {&TVCardContact::EMail, [](const TContactData& c) { return c.EMail; }, 60},
      {&TVCardContact::Webseite, [](const TContactData& c) { return c.Website; }, 100},
      {&TVCardContact::Telefon, [](const TContactData& c) { return c.TelNumbers[0]; }, 30},
      {&TVCardContact::Fax, [](const TContactData& c) { return c.TelNumbers[1]; }, 30},
      {&TVCardContact::Beruf, [](const TContactData& c) { return c.Job; }, 60},
      {&TVCardContact::Sprache, [](const TContactData& c) { return c.National; }, 60},
  };
  TVCardContact card;
  int n = 0;
  for (const auto& f : fields) {
    // Each value its own letter and Windows-1252 characters beyond ASCII, longer than any field.
    const QChar letter(u'A' + n++);
    // Four characters are added per round, so the value ends at 132, above the largest capacity of
    // 100. The letters ä, ß and € take one byte each in Windows-1252, so a capacity in bytes is
    // also a number of characters and left(capacity) is the exact expectation.
    QString value;
    while (value.size() < 130)
      value += QString(letter) + QString::fromUtf8("äß€");
    card.*f.card = value;
  }
  AppendContactRecords({ImportRecord(card, "000001", QDate(2026, 12, 16))});
  // Loads the record back from the file into CurrentContact, so the cuts are checked on what was
  // stored and not on the record in memory.
  ASSERT_TRUE(LoadContact("000001"));
  for (const auto& f : fields) {
    SCOPED_TRACE((card.*f.card).left(1).toStdString());
    EXPECT_EQ(f.stored(CurrentContact), (card.*f.card).left(f.capacity));
  }
  // No value was given for these two fields, so a piece of an over-long value spilling into them
  // would show here.
  EXPECT_EQ(CurrentContact.TelNumbers[2], "");
  EXPECT_EQ(CurrentContact.Title, "");
}

// Every caption a help page names is a caption of its window.
QStringList WindowCaptions(const QWidget& form)
{
  QStringList all;
  // findChildren walks the whole tree, hidden widgets included. The window therefore need not be
  // shown, and captions on the restore tab count while the backup tab is in front.
  for (const QWidget* w : form.findChildren<QWidget*>()) {
    if (auto* l = qobject_cast<const QLabel*>(w))
      all << l->text();
    else if (auto* b = qobject_cast<const TVistaQuadButton*>(w))
      all << b->Caption();
    else if (auto* c = qobject_cast<const TVistaCheckBox*>(w))
      all << c->Caption();
    else if (auto* g = qobject_cast<const TVistaGroupBox*>(w))
      all << g->Caption();
    else if (auto* t = qobject_cast<const TVistaQTab*>(w))
      all << t->Caption();
  }
  return all;
}

QStringList PageCaptions(int context)
{
  // The first line of a help page carries its list, as in "<!-- captions: A | B -->", which
  // becomes "A" and "B". The bar separates, so a caption must not contain one, and the list has to
  // stay on that first line.
  const QString first = QString::fromUtf8(FileBytes(QString(MARLEVIO_SOURCE_DIR "/resources/help/pages/%1.html").arg(context)))
                            .section('\n', 0, 0);
  QString list = first;
  list.remove("<!-- captions:").remove("-->");
  QStringList captions;
  for (const QString& c : list.split('|'))
    captions << c.trimmed();
  return captions;
}

TEST_F(Windows, HelpPagesNameTheCaptionsOfTheirWindows)
{
  TFormBackup backup;
  TFormOutlookImport import;
  // Pairs the number of a help page with its window. The check runs one way: a window may have
  // captions that its page does not mention.
  const std::pair<int, QWidget*> pages[] = {{1032, &backup}, {1046, &import}};
  for (const auto& [context, form] : pages) {
    SCOPED_TRACE(context);
    const QStringList shown = WindowCaptions(*form);
    for (const QString& caption : PageCaptions(context))
      EXPECT_TRUE(shown.contains(caption)) << caption.toStdString();
  }
}

TEST(IsPastOrToday, TodayCountsTheFutureAndNoDateDoNot)
{
  // Today is passed in, so this test needs neither the fixture nor the fake clock.
  const QDate today(2026, 12, 16);
  struct {
    const char* text;
    bool want;
  } rows[] = {{"16.12.2026", true}, {"15.12.2026", true}, {"17.12.2026", false}, {"01.01.4501", false},
              {"", false},          {"kein Datum", false}, {"31.02.2020", false}};
  // "31.02.2020" would lie in the past but is no calendar date, so it counts as no date, just like
  // empty text or words.
  for (const auto& r : rows) {
    SCOPED_TRACE(r.text);
    EXPECT_EQ(IsPastOrToday(r.text, today), r.want);
  }
}

} // namespace
