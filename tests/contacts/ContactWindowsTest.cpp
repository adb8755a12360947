// The contact list view, the birthday window and the picture viewer, offscreen, on real
// files in the test's own data folder.
#include "BirthdayUnit.h"
#include "ContactRules.h"
#include "FakeServices.h"
#include "FuncUnit.h"
#include "FolderHolder.h"
#include "MarlevioBirthdayList.h"
#include "MarlevioListView.h"
#include "PreviewUnit.h"
#include "PrintJob.h"
#include "PrinterChangeUnit.h"
#include "Services.h"
#include "TestMain.h"
#include "TextInk.h"
#include "VarUnit.h"
#include "VistaCap.h"
#include "VistaCheckBox.h"
#include "VistaProgress.h"
#include "VistaQuadButton.h"
#include "VistaTitleBar.h"
#include "WheelScrollBox.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Ends in a slash, so callers append a file name directly, as in Data() + "Marlevio.lck".
QString Data() { return TestHome() + "/Documents/Marlevio/Daten/"; }

// Gives each fixture an empty folder, points the program at it, clears the start password and then
// creates the data files. The order matters: CreateMissingDataFiles comes last so that it works on
// the new folder. A failing ASSERT here leaves just this function, not the test that called it.
void FreshDataFolder()
{
  QDir(Data()).removeRecursively();
  ASSERT_TRUE(QDir().mkpath(Data()));
  SetDataFolder(Data());
  StartPassword.clear();
  CreateMissingDataFiles();
}

// Fills the fields the expectations rely on: "Anna" and "Kiel" turn up in hints, legends and entry
// names, while "Normal" and an active state are the baseline from which the paint test changes one
// field at a time. Without a third argument the contact has no birth date.
TContactData Contact(const QString& id, const QString& last, const QString& birth = QString())
{
  TContactData c;
  c.IDNr = id;
  c.LastName = last;
  c.FirstName = "Anna";
  c.Place = "Kiel";
  c.Priority = "Normal";
  c.Activ = true;
  c.BirthDate = birth;
  return c;
}

// --- The list view ---

class ContactListView : public ::testing::Test {
protected:
  // The ids are out of order on purpose: tests address rows by this insertion order (row 0 is
  // 000100, row 2 is 000011), and the sort test needs an order that sorting changes. Two names
  // differ only in the case of their Ü.
  void SetUp() override
  {
    list.SetColumns(ContactColumnCaptions(), ContactColumnWidths());
    list.resize(800, 300);
    QList<TContactRow> rows;
    for (const auto& [id, last] : std::initializer_list<std::pair<const char*, const char*>>{
             {"000100", "MÜLLER"}, {"000010", "Meier"}, {"000011", "MüLLER"}, {"000012", "Ärger"}})
      rows << ContactRow(Contact(id, QString::fromUtf8(last)));
    list.SetRows(rows);
  }
  QStringList Ids() const { return list.Captions(); }
  // Declared before the list, so the fakes exist before the view is built and outlive it.
  TFakeServices fake;
  TMarlevioListView list;
};

// "müller" passes over "MÜLLER" in row 0, because Ü and ü are different letters to this search,
// and stops at "MüLLER" in row 2. The last argument decides whether the hit gets selected: with
// false the selection ends up empty, with true it is row 2. A search without a hit also leaves
// nothing selected.
TEST_F(ContactListView, FindSubItemFoldsAToZAndClearsTheSelectionOnTheWay)
{
  list.Row(0)->setSelected(true);
  QTreeWidgetItem* hit = list.FindSubItem(2, "müller", false);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->text(0), "000011");
  EXPECT_TRUE(list.selectedItems().isEmpty()); // the first row did not match
  EXPECT_EQ(list.FindSubItem(2, "müller", true), list.Row(2));
  EXPECT_EQ(list.SelectedIndex(), 2);
  EXPECT_EQ(list.FindSubItem(2, "Schulz", true), nullptr);
  EXPECT_EQ(list.SelectedIndex(), -1);
  list.Row(1)->setSelected(true);
  EXPECT_EQ(list.FindSubItem(2, "", true), nullptr);
  EXPECT_EQ(list.SelectedIndex(), 1); // an empty text changes nothing
}

// Column numbers start at 0. The paint test below adds up ten widths before the activity column,
// which makes that one number 10, so -1 and 11 lie just outside the range and must leave the order
// as it was.
TEST_F(ContactListView, ColumnSortKeepsTheSelectionAndIgnoresBadColumns)
{
  list.Row(0)->setSelected(true);
  list.SetColumnSort(-1);
  list.SetColumnSort(11);
  EXPECT_EQ(Ids(), QStringList({"000100", "000010", "000011", "000012"}));
  list.SetColumnSort(0);
  EXPECT_EQ(Ids(), QStringList({"000010", "000011", "000012", "000100"}));
  // The selection belongs to the contact, not to the position: 000100 was selected as the first
  // row and is still selected as the last.
  EXPECT_EQ(list.selectedItems().value(0)->text(0), "000100");
  // Ä has to sort beside A here; by bare character code "Ärger" would come after "Meier".
  list.SetColumnSort(3);
  EXPECT_EQ(Ids(), QStringList({"000012", "000010", "000011", "000100"})); // Ärger, Meier, MüLLER, MÜLLER
}

// Paints the rows straight into an image and reads pixels back, so no window has to be shown. Rows
// 0 and 1 are ordinary contacts, row 2 is inactive and row 3 important; the comparisons below use
// these positions.
TEST_F(ContactListView, RowsPaintTheirStyleAndIcons)
{
  TContactData inactive = Contact("000020", "Grau");
  inactive.Activ = false;
  TContactData important = Contact("000021", "Wichtig");
  important.Priority = "Wichtig";
  list.SetRows({ContactRow(Contact("000001", "A")), ContactRow(Contact("000002", "B")), ContactRow(inactive),
                ContactRow(important)});
  // The columns before the activity column take 1350 pixels, so a width of 1400 leaves 50 for the
  // check mark, which is looked for from 1351 to 1387.
  const int h = 18, w = 1400;
  auto paint = [&] {
    // The image is not filled first, so the pixels compared below have to come from the row
    // painting itself, background included.
    QImage image(w, 4 * h, QImage::Format_RGB32);
    QPainter p(&image);
    for (int i = 0; i < 4; ++i)
      list.PaintContactRow(p, QRect(0, i * h, w, h), list.Row(i), i, false);
    p.end();
    return image;
  };
  const QImage shaded = paint();
  // Background of an even and an odd row, next to the caption text.
  EXPECT_EQ(shaded.pixel(45, 1), qRgb(255, 255, 255));
  // Row 1 starts at y = 18, so y = 19 lies inside it; x = 45 is near the right end of the 50 pixel
  // wide first column.
  EXPECT_EQ(shaded.pixel(45, h + 1), qRgb(240, 240, 240));
  list.SetDrawMods(false);
  // The remaining checks read this picture without the grey of odd rows. The icon cut-outs contain
  // background too, so with shading the equal icons of rows 0 and 1 would differ.
  const QImage image = paint();
  EXPECT_EQ(image.pixel(45, h + 1), qRgb(255, 255, 255));
  // The check mark of the activity column stands for the active rows only.
  auto okPixels = [&](int row) {
    // Counts clearly green pixels, where green exceeds red by more than 40. White, grey and black
    // have equal parts of both and do not count.
    int n = 0;
    const int left = 50 + 280 + 140 + 120 + 100 + 200 + 200 + 100 + 90 + 70;
    for (int y = row * h; y < (row + 1) * h - 1; ++y)
      for (int x = left + 1; x < left + 38; ++x)
        if (qGreen(image.pixel(x, y)) > qRed(image.pixel(x, y)) + 40)
          ++n;
    return n;
  };
  EXPECT_GT(okPixels(0), 5);
  EXPECT_EQ(okPixels(2), 0);
  // The name icons differ by state: grey for inactive, another colour for important.
  auto icon = [&](int row) { return image.copy(50 + 6, row * h + 3, 16, 13); };
  // Each cut-out is 16 by 13 pixels and starts 6 pixels into the second column, so it ends at x =
  // 72, before the text area measured below.
  EXPECT_NE(icon(0), icon(2));
  EXPECT_NE(icon(0), icon(3));
  EXPECT_EQ(icon(0), icon(1));
  // Inactive text is grey: no pixel of the row's text is darker than the grey.
  auto darkest = [&](int row) {
    // Starts at white and keeps the lowest grey value found from x = 76 on, which is right of the
    // icon, so the icon's own colours cannot influence the result.
    int v = 255;
    for (int y = row * h + 2; y < (row + 1) * h - 1; ++y)
      for (int x = 50 + 26; x < 50 + 200; ++x)
        v = qMin(v, qGray(image.pixel(x, y)));
    return v;
  };
  EXPECT_LT(darkest(0), 60);
  EXPECT_GE(darkest(2), 150);
}

// The hint has one line per column in the form "caption: value". A column without caption gives
// its bare value, and no line break follows the last line.
TEST_F(ContactListView, HintShowsEveryColumn)
{
  const QString hint = list.ItemHint(list.Row(1));
  EXPECT_TRUE(hint.startsWith("ID-Nr.: 000010\n"));
  EXPECT_TRUE(hint.contains("\nName: Meier\n"));
  EXPECT_TRUE(hint.contains("\nMeier, Anna, Kiel\n")); // the column without caption
  EXPECT_TRUE(hint.endsWith("Aktiv: x"));
}

// --- Birthdays ---

class BirthdayWindow : public ::testing::Test {
protected:
  void SetUp() override
  {
    FreshDataFolder();
    // A fixed Wednesday in mid December: the 17th falls into the same week, and "next month" has
    // to cross into January of the following year.
    fake.Clock.Set(QDate(2026, 12, 16), QTime(9, 0));
    // A global that the double-click test switches off, so it is set again before each test.
    RemindBirthday = true;
  }
  TFakeServices fake;
};

TEST_F(BirthdayWindow, ScansOnceAtTheFirstActivationAndOnEachChange)
{
  for (const TContactData& c : {Contact("000001", "Heute", "16.12.1980"), Contact("000002", "Morgen", "17.12.1990"),
                                Contact("000003", "Januar", "05.01.1970")})
    SaveContactRecord(c, c.IDNr);
  TFormBirthday form;
  form.show();
  // show() alone has already run the activation and its scan when it returns; no event loop is
  // needed here.
  EXPECT_EQ(form.ScanCount(), 1);
  EXPECT_EQ(form.ComboBirthday->currentText(), "Heute");
  ASSERT_EQ(form.CVBirthdayList->count(), 1);
  EXPECT_EQ(form.CVBirthdayList->Entry(0).IDNr, "000001");
  form.FormActivate(); // a second activation
  EXPECT_EQ(form.ScanCount(), 1);
  form.ComboBirthday->setCurrentIndex(2); // diese Woche
  // The handler is called by hand, since setting the index from code does not start a scan: the
  // count goes from 1 to 2, not to 3.
  form.ComboBirthdayChange();
  EXPECT_EQ(form.ScanCount(), 2);
  EXPECT_EQ(form.CVBirthdayList->count(), 2);
  // The contact born on 05.01.1970 is found from December 2026, so day and month are matched
  // across the turn of the year and the birth year plays no part.
  form.ComboBirthday->setCurrentIndex(5); // nächsten Monat
  form.ComboBirthdayChange();
  ASSERT_EQ(form.CVBirthdayList->count(), 1);
  EXPECT_EQ(form.CVBirthdayList->Entry(0).Name, "Anna Januar");
  EXPECT_TRUE(form.ComboBirthday->isEnabled());
  EXPECT_TRUE(form.btnClose->Enabled());
  form.hide();
}

// The bar moves record by record while the window answers, and closing the window ends
// the scan.
TEST_F(BirthdayWindow, TheBarMovesPerRecordAndAClosedWindowEndsTheScan)
{
  constexpr int Count = 300;
  // Ids are padded to six digits, so 7 becomes "000007". All 300 contacts have their birthday on
  // the fixed day, so a complete scan lists every one of them.
  for (int i = 1; i <= Count; ++i) {
    const QString id = QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0'));
    SaveContactRecord(Contact(id, "Heute", "16.12.1980"), id);
  }
  TFormBirthday form;
  QList<std::int64_t> seen;
  // Declared after the form and the list of samples that its handlers refer to, so the timer is
  // destroyed before either of them.
  QTimer sample;
  QObject::connect(&sample, &QTimer::timeout, [&] {
    if (form.PanelProgress->isVisible())
      seen << form.VProgress1->Position();
  });
  // A timer of 0 ms fires whenever events are processed. Samples can therefore arrive during
  // show() only if the scan lets events through between records.
  sample.start(0);
  form.show();
  ASSERT_EQ(form.CVBirthdayList->count(), Count);
  ASSERT_GE(seen.size(), 3);
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
  // The first sample lies strictly between 0 and 300, which shows that the window answered in the
  // middle of the scan and not just after it.
  EXPECT_GT(seen.first(), 0);
  EXPECT_LT(seen.first(), Count);
  EXPECT_EQ(form.VProgress1->Max(), Count);

  // Closed while it scans: the scan ends there, the window is whole again.
  QObject::disconnect(&sample, nullptr, nullptr, nullptr);
  // The same timer now closes the window from inside the scan, at the first moment it finds the
  // progress panel visible.
  QObject::connect(&sample, &QTimer::timeout, [&] {
    if (form.PanelProgress->isVisible())
      form.reject();
  });
  form.ComboBirthday->setCurrentIndex(2);
  form.ComboBirthdayChange();
  EXPECT_FALSE(form.isVisible());
  // "This week" would list all 300 contacts, so a shorter list proves that the scan stopped early.
  EXPECT_LT(form.CVBirthdayList->count(), Count);
  EXPECT_TRUE(form.ComboBirthday->isEnabled());
  EXPECT_FALSE(form.PanelProgress->isVisible());
}

// A double click without a selection leaves the dialog result at 0. With one, the dialog ends with
// OK, the caller finds the id in BirthdayIDNr, and the state of the check box has gone into
// RemindBirthday.
TEST_F(BirthdayWindow, DoubleClickHandsTheIdBackAndTheSwitchIsKept)
{
  SaveContactRecord(Contact("000001", "Heute", "16.12.1980"), "000001");
  TFormBirthday form;
  form.show();
  form.CVBirthdayListDblClick(); // nothing selected yet
  EXPECT_EQ(form.result(), 0);
  form.CheckBoxBirthInfo->SetChecked(false);
  form.CVBirthdayList->setCurrentRow(0);
  form.CVBirthdayListDblClick();
  EXPECT_EQ(form.result(), MR::OK);
  EXPECT_EQ(form.BirthdayIDNr, "000001");
  EXPECT_FALSE(RemindBirthday);
}

TEST_F(BirthdayWindow, ALockedFileGivesTheErrorBoxAndAUsableWindow)
{
  const QString flock = QStandardPaths::findExecutable("flock");
  if (flock.isEmpty())
    GTEST_SKIP() << "flock(1) is not installed";
  // Saved before the holder takes the lock, so the empty list below is due to the lock and not to
  // a folder without contacts.
  SaveContactRecord(Contact("000001", "Heute", "16.12.1980"), "000001");
  QProcess holder;
  ASSERT_TRUE(StartFolderHolder(holder, Data() + "Marlevio.lck"));
  TFormBirthday form;
  form.show();
  holder.kill();
  // Waits until the holder has really ended, since the scan at the end needs the lock to be free.
  holder.waitForFinished();
  ASSERT_FALSE(fake.Messages.Boxes.empty());
  EXPECT_TRUE(fake.Messages.Last().Text.contains("kann nicht geöffnet werden"));
  EXPECT_EQ(form.CVBirthdayList->count(), 0);
  EXPECT_TRUE(form.ComboBirthday->isEnabled());
  EXPECT_TRUE(form.btnClose->Enabled());
  EXPECT_TRUE(form.PanelProgress->isHidden());
  form.ComboBirthdayChange(); // free again
  EXPECT_EQ(form.CVBirthdayList->count(), 1);
  form.hide();
}

// A long name ends in "..." before the row's edge, and a long date line before the phone
// number's symbol, instead of running under it.
TEST_F(BirthdayWindow, LongTextsEndInDotsInsideTheEntry)
{
  const TBirthdayEntry e{"000001", "Jürgen-Günther Großmann-Pöppelbürger von Königsbrück", "16.12.1980",
                         "+49 431 1234567-89", QDate(1980, 12, 16), QDate(2026, 12, 16)};
  constexpr int Width = 220;
  QImage image(Width, 36, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter p(&image);
  TMarlevioBirthdayList::PaintEntry(p, image.rect(), e, 0, false, false, true, QDate(2026, 12, 16));
  p.end();
  const int name = RightmostInkColumn(image, QRect(QPoint(4, 2), QPoint(Width - 1, 16)));
  // The bounds are 215 and 199 for a width of 220, so the last ink must fall in columns 200 to
  // 215: clear of the edge, yet not cut much earlier than needed.
  EXPECT_LE(name, Width - 1 - 4);
  EXPECT_GT(name, Width - 1 - 4 - 16);
}

TEST_F(BirthdayWindow, EntryPaintsPhoneOnlyWhenThereIsOne)
{
  TBirthdayEntry e{"000001", "Anna Berger", "16.12.1980", "0431 123", QDate(1980, 12, 16), QDate(2026, 12, 16)};
  auto paint = [&](const TBirthdayEntry& entry) {
    QImage image(300, 36, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    TMarlevioBirthdayList::PaintEntry(p, image.rect(), entry, 0, false, false, true, QDate(2026, 12, 16));
    p.end();
    return image;
  };
  const QImage with = paint(e);
  // A phone number of blanks counts as none, so neither symbol nor number may appear.
  e.Phone = " ";
  const QImage without = paint(e);
  auto ink = [](const QImage& img, int x0) {
    // Looks at y = 20 to 33, the second text line below the divider at y = 18, from x0 to the
    // right edge. The image was filled with white, so any other colour is ink.
    int n = 0;
    for (int y = 20; y < 34; ++y)
      for (int x = x0; x < 300; ++x)
        if (img.pixel(x, y) != qRgb(255, 255, 255))
          ++n;
    return n;
  };
  EXPECT_GT(ink(with, 200), 20);
  EXPECT_EQ(ink(without, 200), 0);
  EXPECT_EQ(with.pixel(100, 18), qRgb(225, 230, 234)); // the divider between the lines
}

// --- Picture viewer ---

class PictureViewer : public ::testing::Test {
protected:
  void SetUp() override
  {
    FreshDataFolder();
    // The chosen fit outlives the window in this global, and one test changes it to 1, so each
    // test starts again from 3.
    PreviewFitMode = 3;
  }
  // Puts the size into the file name, so tests with different sizes do not share a file and the
  // title's legend can be predicted. It returns a value, so the check has to be an EXPECT; an
  // ASSERT compiles only in void functions.
  static QString PictureFile(const QSize& size)
  {
    const QString file = TestHome() + QStringLiteral("/bild-%1x%2.png").arg(size.width()).arg(size.height());
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(30, 120, 200));
    EXPECT_TRUE(image.save(file));
    return file;
  }
  TFakeServices fake;
};

TEST_F(PictureViewer, FileModeFitsAndGreysTheButtonOfTheFitShown)
{
  TFormPreview form;
  // Mode 3 shows the file named in PreviewFile; mode 1, used in the next test, takes its path from
  // CurrentPhoto.Link.
  form.PreviewMode = 3;
  form.PreviewFile = PictureFile({1000, 500});
  form.resize(754, 700);
  form.show();
  EXPECT_EQ(form.VTitleView->Caption(), "Bildbetrachter");
  EXPECT_EQ(form.VTitleView->Legende(), "bild-1000x500.png");
  // With fit mode 3 the picture keeps its own 1000 by 500 pixels although the window is 754 wide.
  EXPECT_EQ(form.ImageView->size(), QSize(1000, 500));
  // The timer handler sets the button states, so it is called directly instead of waiting for a
  // tick, here and again after the change of fit.
  form.Timer1Timer();
  EXPECT_FALSE(form.btnFitToWin3->Enabled());
  form.ApplyFitMode(1);
  const QSize box = form.ScrollBoxView->size();
  EXPECT_EQ(form.ImageView->width(), box.width() - 4);
  form.Timer1Timer();
  EXPECT_FALSE(form.btnFitToWin1->Enabled());
  EXPECT_TRUE(form.btnFitToWin3->Enabled());
  EXPECT_EQ(PreviewFitMode, 1);
  form.hide();
}

TEST_F(PictureViewer, ContactModeShowsTheLegendAndPathAndARightClickCloses)
{
  CurrentContact = Contact("000001", "Berger");
  // A firm of blanks and an empty first name must leave no gap or stray comma in the legend, which
  // becomes "Kontakt: Berger, Kiel".
  CurrentContact.Firma = "   ";
  CurrentContact.FirstName = "";
  CurrentPhoto.Link = PictureFile({200, 100});
  TFormPreview form;
  form.PreviewMode = 1;
  form.show();
  EXPECT_EQ(form.VTitleView->Caption(), "Kontaktfoto aus Bilddatei...");
  EXPECT_EQ(form.VTitleView->Legende(), "Kontakt: Berger, Kiel");
  EXPECT_EQ(form.VCapViewLink->Caption(), CurrentPhoto.Link);
  EXPECT_EQ(form.ImageView->size(), QSize(200, 100));
  QTest::mouseClick(form.ImageView, Qt::RightButton);
  EXPECT_EQ(form.result(), MR::Cancel);
}

// A file that cannot be loaded is no error to the viewer: the picture stays null, the path is
// still shown and no message box appears.
TEST_F(PictureViewer, AMissingFileLeavesAnEmptyViewWithItsPath)
{
  TFormPreview form;
  form.PreviewMode = 3;
  form.PreviewFile = TestHome() + "/fehlt.jpg";
  form.show();
  EXPECT_TRUE(form.ShownPicture().isNull());
  EXPECT_EQ(form.VCapViewLink->Caption(), form.PreviewFile);
  EXPECT_TRUE(fake.Messages.Boxes.empty());
  form.hide();
}

// What pdfimages lists of a file: one line per picture after its two header lines.
QString PdfImageList(const QString& pdf)
{
  QProcess images;
  images.start("pdfimages", {"-list", pdf});
  // The output is read after the process has ended, so the listing is complete.
  EXPECT_TRUE(images.waitForFinished(20000));
  return QString::fromUtf8(images.readAllStandardOutput());
}

TEST_F(PictureViewer, PrintAsksForThePrinterAndPutsThePictureOnItsPage)
{
  fake.Printers.Names = {QStringLiteral("Büro"), QStringLiteral("Laser")};
  PrinterIndex = 0;
  PrinterName = QStringLiteral("Büro");
  TFormPreview form;
  form.PreviewMode = 3;
  form.PreviewFile = TestHome() + "/fehlt.png";
  form.show();
  // A file that did not load leaves nothing to print: no printer question.
  form.btnPrintClick();
  EXPECT_TRUE(fake.Dialogs.Shown.isEmpty());
  form.hide();

  form.PreviewFile = PictureFile({400, 200});
  form.show();
  ASSERT_EQ(form.ShownPicture().size(), QSize(400, 200));
  // Cancel in the printer choice prints nothing and keeps the choice.
  fake.Dialogs.PushResult(MR::Cancel);
  form.btnPrintClick();
  // Shown has one entry although the button was pressed twice: the press without a picture never
  // reached the dialog.
  EXPECT_EQ(fake.Dialogs.Shown, QStringList({"FormPrinterChange"}));
  EXPECT_TRUE(fake.Printers.Jobs.empty());
  EXPECT_EQ(PrinterName, QStringLiteral("Büro"));

  // Plays the user: picks the second printer and confirms. The cast to a reference throws if some
  // other dialog opens.
  fake.Dialogs.Push([](QDialog& d) {
    dynamic_cast<TFormPrinterChange&>(d).ComboBox_Printer->setCurrentIndex(1);
    return int(MR::OK);
  });
  form.btnPrintClick();
  EXPECT_EQ(PrinterName, QStringLiteral("Laser"));
  ASSERT_EQ(fake.Printers.Jobs.size(), 1u);
  EXPECT_EQ(fake.Printers.Jobs[0].Printer, QStringLiteral("Laser"));
  EXPECT_EQ(fake.Printers.Jobs[0].Title, QStringLiteral("Marlevio"));
  const QString onPrinter = PdfImageList(fake.Printers.Jobs[0].File);
  EXPECT_EQ(onPrinter.count('\n'), 3) << onPrinter.toStdString();
  // Width and height stand side by side in the listing, so this finds the picture stored with its
  // own 400 by 200 pixels, not resampled to the printer's resolution.
  EXPECT_TRUE(onPrinter.contains(QRegularExpression("\\s400\\s+200\\s"))) << onPrinter.toStdString();

  // The PDF entry asks for the file, and a cancelled save writes nothing.
  const QString pdf = TestHome() + "/bild-gedruckt.pdf";
  // A file left by an earlier run would make the cancelled save look as if it had written
  // something.
  QFile::remove(pdf);
  // The empty answer stands for a cancelled save dialog and has to come first, while the file does
  // not exist yet.
  for (const QString& answer : {QString(), pdf}) {
    fake.Dialogs.Push([](QDialog& d) {
      auto& change = dynamic_cast<TFormPrinterChange&>(d);
      // The PDF entry is the last one in the box, after the real printers.
      change.ComboBox_Printer->setCurrentIndex(change.ComboBox_Printer->count() - 1);
      return int(MR::OK);
    });
    fake.FileDialogs.Answers.push_back(answer);
    form.btnPrintClick();
    EXPECT_EQ(QFile::exists(pdf), !answer.isEmpty());
  }
  EXPECT_EQ(PrinterName, PdfPrinterName());
  // Still the one job from "Laser": output to a PDF file does not count as a printer job.
  EXPECT_EQ(fake.Printers.Jobs.size(), 1u);
  const QString inFile = PdfImageList(pdf);
  EXPECT_EQ(inFile.count('\n'), 3) << inFile.toStdString();
  EXPECT_TRUE(inFile.contains(QRegularExpression("\\s400\\s+200\\s"))) << inFile.toStdString();
  EXPECT_TRUE(fake.Messages.Boxes.empty());
  form.hide();
}

TEST_F(PictureViewer, TheDrawingFillsAPdfPageAtTheOnScreenSize)
{

  struct {
    int dpi;
  } rows[] = {{72}, {96}, {300}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.dpi);
    const QString pdf = TestHome() + QStringLiteral("/bild-%1.pdf").arg(r.dpi);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    printer.setResolution(r.dpi);
    QImage picture(400, 200, QImage::Format_RGB32);
    picture.fill(QColor(200, 40, 40));
    QPainter p;
    ASSERT_TRUE(p.begin(&printer));
    const QRect drawn = PaintPreviewPrint(p, picture, 96, 96);
    // Ending the painter completes the PDF, so it has to happen before the two tools read the
    // file.
    ASSERT_TRUE(p.end());
    // The size on paper stays that of a 96 dpi screen, so device pixels grow with the resolution:
    // 400 x 200 becomes 300 x 150 at 72 dpi, 400 x 200 at 96 and 1250 x 625 at 300.
    EXPECT_EQ(drawn, QRect(0, 0, 400 * r.dpi / 96, 200 * r.dpi / 96));
    QProcess info;
    info.start("pdfinfo", {pdf});
    ASSERT_TRUE(info.waitForFinished(20000));
    EXPECT_TRUE(QString::fromUtf8(info.readAllStandardOutput()).contains(QRegularExpression("Pages:\\s+1")));
    QProcess images;
    images.start("pdfimages", {"-list", pdf});
    ASSERT_TRUE(images.waitForFinished(20000));
    const QString listing = QString::fromUtf8(images.readAllStandardOutput());
    // One picture of the picture's own pixels on the page (the header has two lines).
    EXPECT_EQ(listing.count('\n'), 3) << listing.toStdString();
    EXPECT_TRUE(listing.contains(QRegularExpression("\\s400\\s+200\\s"))) << listing.toStdString();
  }
}

} // namespace
