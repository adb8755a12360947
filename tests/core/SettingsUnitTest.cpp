/*
 * Exercises the round trip of the settings between an ini file and the running program.
 * LoadSettings fills the global variables and a TFormSettings value from the file named by
 * IniFileName, and SaveSettings writes both back into it. The globals outlive a test while SetUp
 * renews only the file name and the printers, so a test loads, or sets a global itself, before it
 * judges one. Faked printers and message boxes show what a load makes of the installed printers
 * and that it opens no box.
 */
#include "SettingsUnit.h"

#include "Errors.h"
#include "FakeServices.h"
#include "IniFile.h"
#include "TestMain.h"
#include "VarUnit.h"

#include <QDir>
#include <QFileInfo>
#include <QRect>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// A file that cannot be opened gives the same empty result as an empty one, so callers must check
// for content they expect.
QByteArray SettingsReadAll(const QString& path)
{
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The ASSERT macros need a void function and leave only this one: after a failure here the calling
// test still runs on.
void SettingsWriteAll(const QString& path, const QByteArray& bytes)
{
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  ASSERT_EQ(f.write(bytes), bytes.size());
}

// Each test gets its own settings file and one installed printer, so the no-printer
// notice shows only where a test asks for it.
class SettingsTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    const QString dir = TestHome() + "/" +
                        QString::fromUtf8(::testing::UnitTest::GetInstance()->current_test_info()->name());
    // One folder per test name keeps the tests off each other's file; the remove below clears what
    // an earlier run left.
    ASSERT_TRUE(QDir().mkpath(dir));
    IniFileName = dir + "/Marlevio.ini";
    QFile::remove(IniFileName);
    Fake.Printers.Names = {"Büro", "PDF"};
    // The second name is the default, so a PrinterIndex of 1 cannot be mistaken for a plain 0.
    Fake.Printers.Default = 1;
  }

  // The bytes become the whole file, replacing what a former row stored. Window values come back
  // in the returned form; everything else lands in the globals as a side effect.
  TFormSettings Load(const QByteArray& file)
  {
    SettingsWriteAll(IniFileName, file);
    TFormSettings form;
    LoadSettings(form);
    return form;
  }

  TFakeServices Fake;
};

} // namespace

TEST_F(SettingsTest, MissingFileGivesEveryDefault)
{
  TFormSettings form;
  form.ContactColumns = {11, 22, 33}; // what the list shows before the settings are read
  LoadSettings(form);

  EXPECT_FALSE(form.Maximized);
  EXPECT_EQ(QRect(form.Left, form.Top, form.Width, form.Height), QRect(2, 8, 1000, 700));
  EXPECT_EQ(form.SplitterTerms, 200);
  EXPECT_EQ(form.SplitterFiles, 200);
  EXPECT_EQ(form.SplitterDocuments, 250);
  // 11 is under the minimum of 20 and is raised, 22 and 33 pass. Widths already in the form take
  // the place of missing keys, and no column is added to the three.
  EXPECT_EQ(form.ContactColumns, (QList<int>{20, 22, 33})); // defaults are checked too
  EXPECT_FALSE(form.PreviewOffset);

  EXPECT_EQ(SelfDefCaption, "Kundendaten");
  EXPECT_EQ(SelfDefNames, (std::array<QString, 5>{"Kundennummer:", "Bezirk:", "Betreuer:",
                                                  "Letzter Kontakt:", "Bemerkung:"}));
  EXPECT_EQ(LetterStyle, 1);
  EXPECT_TRUE(LetterAutoRoll);
  EXPECT_EQ(LetterFontName, "Verdana");
  EXPECT_TRUE(LetterBelow);
  EXPECT_TRUE(LetterFold);
  EXPECT_FALSE(LetterShowAddText);
  EXPECT_EQ(LetterAddText, "");
  EXPECT_EQ(HolidayRegion, 0);
  EXPECT_TRUE(ShowSpecialDays);
  EXPECT_EQ(PlannerHintDesign, 1);
  EXPECT_TRUE(PlannerAutoFocus);
  EXPECT_TRUE(ShowTermsList);
  EXPECT_TRUE(ShowCalPages);
  EXPECT_TRUE(ShowLapInfo);
  EXPECT_EQ(WorkStart, 6);
  EXPECT_EQ(WorkEnd, 18);
  EXPECT_TRUE(TermsCheck);
  EXPECT_EQ(PlanViewMode, 2);
  EXPECT_TRUE(RemindBirthday);
  EXPECT_EQ(PreviewFitMode, 3);
  EXPECT_EQ(PrinterIndex, 1); // the system's current printer
  EXPECT_TRUE(Fake.Messages.Boxes.empty());
  EXPECT_FALSE(QFile::exists(IniFileName)); // reading creates nothing
}

TEST_F(SettingsTest, ValuesOutsideTheirRangeAreCorrectedAndSavedCorrected)
{
  // A value out of range falls back to the default, not to the nearest bound: Style=4 gives 1
  // although 3 is allowed, ViewMode=-1 gives 2 although 0 is allowed. Text that is no number, as
  // "zwei", does the same.
  struct {
    const char* line;
    int* global;
    int expected;
  } rows[] = {
      {"[LETTER]\nStyle=0", &LetterStyle, 1},
      {"[LETTER]\nStyle=4", &LetterStyle, 1},
      {"[LETTER]\nStyle=3", &LetterStyle, 3},
      {"[TERMS]\nDesign=7", &PlannerHintDesign, 1},
      {"[TERMS]\nDesign=2", &PlannerHintDesign, 2},
      {"[Terms]\nViewMode=5", &PlanViewMode, 2},
      {"[TERMS]\nViewMode=-1", &PlanViewMode, 2},
      {"[TERMS]\nViewMode=0", &PlanViewMode, 0},
      {"[PREVIEW]\nFitMode=0", &PreviewFitMode, 3},
      {"[PREVIEW]\nFitMode=9", &PreviewFitMode, 3},
      {"[PREVIEW]\nFitMode=1", &PreviewFitMode, 1},
      {"[PREVIEW]\nFitMode=zwei", &PreviewFitMode, 3},
      {"[TERMS]\nWorkStart=30", &WorkStart, 30}, // the planner checks these itself
      {"[TERMS]\nRegion=99", &HolidayRegion, 99},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.line);
    const TFormSettings form = Load(QByteArray(row.line) + "\n");
    EXPECT_EQ(*row.global, row.expected);
    SaveSettings(form);
    const TIniFile saved(IniFileName);
    // Takes the row's own text apart: "[LETTER]\nStyle=0" gives the key "Style" from its second
    // line and the section "LETTER" from before the bracket.
    const QString key = QString::fromLatin1(row.line).section('\n', 1).section('=', 0, 0);
    const QString section = QString::fromLatin1(row.line).section(']', 0, 0).mid(1);
    // No row expects -1000, so a key the save left out fails here too.
    EXPECT_EQ(saved.ReadInteger(section, key, -1000), row.expected);
  }

  // These values live in the form, hence pointers to members. A negative position becomes 0, not
  // the default: Left=-1 gives 0, where a missing key gives 2.
  struct {
    const char* line;
    int TFormSettings::*field;
    int expected;
  } windowRows[] = {
      {"[WINDOW]\nTop=-50", &TFormSettings::Top, 0},
      {"[WINDOW]\nLeft=-1", &TFormSettings::Left, 0},
      {"[WINDOW]\nLeft=40", &TFormSettings::Left, 40},
      {"[WINDOW]\nWidth=abc", &TFormSettings::Width, 1000},
      {"[SPLITTER]\nMeet=123", &TFormSettings::SplitterMeet, 123},
  };
  for (const auto& row : windowRows) {
    SCOPED_TRACE(row.line);
    const TFormSettings form = Load(QByteArray(row.line) + "\n");
    EXPECT_EQ(form.*row.field, row.expected);
  }
}

TEST_F(SettingsTest, ContactColumnsAreAtLeastTwentyWide)
{
  TFormSettings form = Load("[contlist]\nCol3=5\nCol4=20\nCol5=300\n");
  // The key's number is the list index counted from 0. Columns without a key keep their designed
  // width, which this comparison needs to be at least 20 already.
  QList<int> expected = TFormSettings::DesignedContactColumns();
  expected[3] = 20;
  expected[4] = 20;
  expected[5] = 300;
  EXPECT_EQ(form.ContactColumns, expected);
}

TEST_F(SettingsTest, SelfDefinedNamesAreCutToThirtyCharacters)
{
  // The limit counts UTF-16 units. 29 x and "äöü" make 32, so the cut falls after "ä"; the emoji
  // takes units 30 and 31 and is dropped whole, as a cut at 30 would leave half a pair.
  struct {
    const char* name;
    QString stored;
    QString expected;
  } rows[] = {
      {"umlauts count one each", QString(29, u'x') + "äöü", QString(29, u'x') + "ä"},
      {"exactly thirty", QString(30, u'y'), QString(30, u'y')},
      // Found by the fuzzer: a cut that ends in blanks read differently after the next
      // save, because loading drops blanks at the end of a value.
      {"cut ends in blanks", "B" + QString(40, u'\t') + "ezirk:", "B"},
      {"cut ends in CRs", "Ku" + QString(40, u'\r') + "ndennummer:", "Ku"},
      {"no pair split", QString(29, u'z') + QStringLiteral("\U0001F600"), QString(29, u'z')},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const TFormSettings form =
        Load(("[SELFDEF]\nNames2=" + row.stored + "\nCaption=" + row.stored + "\n").toUtf8());
    // Names2 is element 1: the keys count from 1, the array from 0.
    EXPECT_EQ(SelfDefNames[1], row.expected);
    EXPECT_EQ(SelfDefCaption, row.stored); // the caption has no slot to fit
    // What was cut must read back the same, or the name would change with each start and exit.
    SaveSettings(form);
    TFormSettings again;
    LoadSettings(again);
    EXPECT_EQ(SelfDefNames[1], row.expected);
  }
}

TEST_F(SettingsTest, LowerCaseSectionIsFound)
{
  // Each value differs from its default, so a section or key that was not found would show.
  Load("[terms]\nregion=5\nspecial=0\nviewmode=1\n[letter]\nfontname=Tahoma\n");
  EXPECT_EQ(HolidayRegion, 5);
  EXPECT_FALSE(ShowSpecialDays);
  EXPECT_EQ(PlanViewMode, 1);
  EXPECT_EQ(LetterFontName, "Tahoma");
}

TEST_F(SettingsTest, SaveKeepsWhatThisProgramDoesNotKnow)
{
  // The password holds a semicolon, an equals sign and a backslash, and the path ends in a
  // backslash: a reader that took them for comments or escapes would damage lines it does not own.
  SettingsWriteAll(IniFileName, "; von Hand angelegt\n"
                        "[EMAIL]\nHost=smtp.example.org\nPassword=geh;eim=\\x,y\n\n"
                        "[TERMS]\nRegion=3\nZukunft=bleibt\n\n"
                        "[BACKUP]\nPath=D:\\Sicherung\\\n");
  TFormSettings form;
  LoadSettings(form);
  form.Width = 1111;
  HolidayRegion = 4;
  SaveSettings(form);

  const QByteArray saved = SettingsReadAll(IniFileName);
  // Region is replaced in its own line and the unknown key stays behind it. Keys new to the
  // section may only follow these, so the comparison stops there.
  EXPECT_TRUE(saved.startsWith("; von Hand angelegt\n[EMAIL]\nHost=smtp.example.org\nPassword=geh;eim=\\x,y\n\n"
                               "[TERMS]\nRegion=4\nZukunft=bleibt\n"))
      << saved.toStdString();
  EXPECT_TRUE(saved.contains("[BACKUP]\nPath=D:\\Sicherung\\\n")) << saved.toStdString();
  const TIniFile ini(IniFileName);
  EXPECT_EQ(ini.ReadInteger("WINDOW", "Width", 0), 1111);
  EXPECT_EQ(ini.ReadString("LETTER", "FontName", {}), "Verdana");
  EXPECT_EQ(ini.ReadInteger("CONTLIST", "Col10", 0), 40);
  EXPECT_EQ(ini.ReadInteger("PRINTER", "Index", 0), 1);
}

TEST_F(SettingsTest, SaveReadsTheFileAgainSoDialogSectionsWrittenMeanwhileSurvive)
{
  TFormSettings form;
  LoadSettings(form);
  // Opened after the load on purpose: a save built on the contents read at the start would drop
  // this section.
  TIniFile dialog(IniFileName); // the mail dialog saves its section while the program runs
  dialog.WriteBool("EMAIL", "SSL", true);
  dialog.UpdateFile();
  SaveSettings(form);
  EXPECT_TRUE(TIniFile(IniFileName).ReadBool("EMAIL", "SSL", false));
}

TEST_F(SettingsTest, ExitWhileMaximizedKeepsTheNormalBounds)
{
  TFormSettings form;
  LoadSettings(form);
  form.Left = 30;
  form.Top = 40;
  form.Width = 1200;
  form.Height = 800;
  SaveSettings(form); // normal-state exit

  TFormSettings second;
  LoadSettings(second);
  // While Maximized is set, the save must leave the four stored bounds alone; 1920 x 1080 is given
  // only to show that it is not written.
  second.Maximized = true;
  second.Width = 1920; // the maximized window's size must not become the normal size
  second.Height = 1080;
  SaveSettings(second);

  const TIniFile ini(IniFileName);
  EXPECT_EQ(ini.ReadInteger("WINDOW", "Maximized", 0), 1);
  TFormSettings third;
  LoadSettings(third);
  EXPECT_TRUE(third.Maximized);
  EXPECT_EQ(QRect(third.Left, third.Top, third.Width, third.Height), QRect(30, 40, 1200, 800));
}

TEST_F(SettingsTest, WithoutPrinterTheNoticeIsDueOnceAndIndexIsMinusOne)
{
  Fake.Printers.Names.clear();
  TFormSettings form;
  LoadSettings(form);
  EXPECT_EQ(PrinterIndex, -1);
  // The window shows it once it is up; reading the settings shows nothing.
  EXPECT_TRUE(Fake.Messages.Boxes.empty());
  // The load only raises this flag. Whoever shows the notice sets NoPrinterNoticeShown, and the
  // next save stores it.
  EXPECT_TRUE(form.NoPrinterNoticeDue);

  // Shown once: remembered, and not due again until a printer has been seen.
  form.NoPrinterNoticeShown = true;
  SaveSettings(form);
  EXPECT_TRUE(TIniFile(IniFileName).ReadBool("PRINTER", "NoticeShown", false));
  TFormSettings again;
  LoadSettings(again);
  EXPECT_FALSE(again.NoPrinterNoticeDue);
  Fake.Printers.Names = {"PDF"};
  TFormSettings withPrinter;
  LoadSettings(withPrinter);
  EXPECT_FALSE(withPrinter.NoPrinterNoticeDue);
  SaveSettings(withPrinter);
  // The fallback is true, so false proves that the save after a seen printer wrote the key.
  EXPECT_FALSE(TIniFile(IniFileName).ReadBool("PRINTER", "NoticeShown", true));
  Fake.Printers.Names.clear();
  TFormSettings withoutAgain;
  LoadSettings(withoutAgain);
  EXPECT_TRUE(withoutAgain.NoPrinterNoticeDue);

  // A stored index is kept: the printer may come back.
  Load("[PRINTER]\nIndex=2\n");
  EXPECT_EQ(PrinterIndex, 2);
}

// Two runs of the organizer over one settings file, as around the start again after a
// restore: run X has read its settings, run Y then shows the no-printer notice and stores
// it, and X saves at its end. Only a printer X has seen takes the stored notice back.
TEST_F(SettingsTest, ARunThatSawNoPrinterKeepsTheNoticeAnotherRunStored)
{
  const struct {
    const char* Name;
    QStringList PrintersOfX;
    bool StoredAfterX, DueAtTheNextStart;
  } rows[] = {
      {"X without a printer", {}, true, false},
      {"X saw a printer", {"PDF"}, false, true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Name);
    QFile::remove(IniFileName);
    Fake.Printers.Names = row.PrintersOfX;
    TFormSettings x;
    LoadSettings(x);
    Fake.Printers.Names.clear();
    TFormSettings y;
    LoadSettings(y);
    ASSERT_TRUE(y.NoPrinterNoticeDue);
    // Stores the mark at once, not at Y's end: in the first row it is already in the file when X
    // saves.
    RememberNoPrinterNotice(y);
    SaveSettings(x);
    EXPECT_EQ(TIniFile(IniFileName).ReadBool("PRINTER", "NoticeShown", false), row.StoredAfterX);
    // In the second row X has just taken the mark back, so only what Y's form remembers can set it
    // again.
    SaveSettings(y);
    TFormSettings next;
    LoadSettings(next);
    EXPECT_FALSE(next.NoPrinterNoticeDue) << "Y ended last, having shown it";
    // The run that saves last decides: X saves once more, and only the X that saw a printer makes
    // the notice due again.
    SaveSettings(x);
    TFormSettings afterX;
    LoadSettings(afterX);
    EXPECT_EQ(afterX.NoPrinterNoticeDue, row.DueAtTheNextStart);
  }
}

TEST_F(SettingsTest, TheStoredPrinterIsFoundAgainByItsName)
{
  Fake.Printers.Names = {"Büro", "Laser", "Farbe"};
  // An installed name wins over the index: Farbe is found at 2 although the file says 0. A name
  // not in the list leaves the index as stored and is itself kept.
  const struct {
    const char* Name;
    QByteArray File;
    int Index;
    QString PrinterName;
  } rows[] = {
      {"old file: the index", "[PRINTER]\nIndex=1\n", 1, {}},
      {"name at another place", "[PRINTER]\nIndex=0\nName=Farbe\n", 2, "Farbe"},
      {"name gone: the index", "[PRINTER]\nIndex=1\nName=Alt\n", 1, "Alt"},
      {"the PDF file", "[PRINTER]\nIndex=-1\nName=PDF-Datei\n", -1, "PDF-Datei"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Name);
    Load(row.File);
    EXPECT_EQ(PrinterIndex, row.Index);
    EXPECT_EQ(PrinterName, row.PrinterName);
  }
  PrinterIndex = 2;
  PrinterName = "Farbe";
  TFormSettings form;
  SaveSettings(form);
  const TIniFile ini(IniFileName);
  EXPECT_EQ(ini.ReadInteger("PRINTER", "Index", 0), 2);
  EXPECT_EQ(ini.ReadString("PRINTER", "Name", {}), "Farbe");
  // SetUp does not reset this global, so it is emptied for the tests that follow in the same
  // process.
  PrinterName.clear();
}

TEST_F(SettingsTest, UnreadableFileGivesDefaultsAndIsNeitherHiddenNorReplaced)
{
  ASSERT_TRUE(QDir().mkpath(IniFileName)); // exists, but cannot be read as a file
  // 0 is no valid style, so the 1 below shows that the defaults were set before the exception left
  // LoadSettings.
  LetterStyle = 0;
  TFormSettings form;
  EXPECT_THROW(LoadSettings(form), EFOpenError);
  EXPECT_EQ(LetterStyle, 1);
  // The save fails with the open error, not the create error: it has to read the file first and
  // stops there, before replacing anything.
  EXPECT_THROW(SaveSettings(form), EFOpenError);
  EXPECT_TRUE(QFileInfo(IniFileName).isDir());
}

TEST_F(SettingsTest, WriteFailureIsReported)
{
  // A plain file stands where a folder is needed. Loading counts this as a missing file and gives
  // defaults; only the save fails, even for root, whom folder permissions would not stop.
  const QString blocker = QFileInfo(IniFileName).path() + "/blocker";
  SettingsWriteAll(blocker, "kein Ordner");
  IniFileName = blocker + "/Marlevio.ini";
  TFormSettings form;
  LoadSettings(form);
  EXPECT_THROW(SaveSettings(form), EFCreateError);
}
