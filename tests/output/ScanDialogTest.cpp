// "Dokumente scannen" (one page): taking a page from the fake scanner, turning it, the size
// fields, saving in each type with its checks, cancelling a running scan, no scanner; and
// the real SANE service with the driver's test scanner.

#include "FakeScanner.h"
#include "FakeServices.h"
#include "RealServices.h"
#include "SaneScanner.h"
#include "ScratchMount.h"
#include "ScanUnit.h"
#include "Services.h"
#include "TestMain.h"
#include "ToolOutput.h"
#include "VistaCap.h"
#include "VistaGradPanel.h"
#include "VistaGroupBox.h"
#include "VistaQuadButton.h"
#include "VistaTitleBar.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

namespace {

// Runs the scan dialog as a user would, with a fake scanner behind it, and checks the page it
// holds, its fields and the files it saves. The usual path is Open, which shows the window and
// waits for the device search, then ScanPage, which queues a page and clicks, and then Save, which
// queues the answers of the save dialog before clicking. SetUp creates the form without showing
// it, so a test can still change the list of devices before Open. The last tests use the real SANE
// service with its test devices and write a screenshot for a person to look at.
class ScanDialog : public testing::Test {
protected:
  TFakeServices fake;
  TFakeScanning scanning;
  // A short name for the scanner inside scanning. It has to be declared after it, because members
  // are initialised in this order.
  TFakeScanner& scanner = scanning.Scanner;
  QString folder;
  // Declared last and so destroyed first, while the fakes it may still use exist.
  std::unique_ptr<TFormScan> form;

  void SetUp() override
  {
    // Each test has a folder of its own, named after it, so files of one test cannot bring up the
    // overwrite question in another.
    folder = TestHome() + "/Scans/" + testing::UnitTest::GetInstance()->current_test_info()->name() + "/";
    // Emptied: a file saved by an earlier run of the same test would be asked about.
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    form = std::make_unique<TFormScan>();
    form->ScanFileRoot = QStringLiteral("Dokumente\\Scans");
    form->ScanFilePath = folder;
  }

  // Call it before any click: the search for devices goes on after show(), and the scan button
  // depends on its result. The ASSERT leaves just this helper, not the calling test.
  void Open()
  {
    form->show();
    ASSERT_TRUE(ScannerSearchEnded(*form));
  }

  // A page through "Scanvorgang starten".
  void ScanPage(const QImage& page)
  {
    scanner.Pages.push_back(page);
    form->btnScanClick();
    ASSERT_FALSE(form->Page().isNull());
  }

  // Sends real key presses instead of calling setText, so the field's input check runs and the
  // other field is worked out as for a user.
  void Type(QLineEdit* edit, const QString& text)
  {
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
  }

  // "Seite speichern" answering the save dialog with name and filter.
  void Save(const QString& name, int filter)
  {
    // Both answers must be queued before the click, because the save dialog is asked while
    // btnSaveClick runs. The filter counts from 1: JPEG, bitmap, PNG.
    fake.FileDialogs.Answers.push_back(name);
    fake.FilterSave.FilterAnswers.push_back(filter);
    form->btnSaveClick();
  }
};

} // namespace

TEST_F(ScanDialog, ShowsTheFolderAndTheFirstDevice)
{
  Open();
  EXPECT_EQ(form->ScanTitle->Legende(), "Ordner: Dokumente\\Scans");
  EXPECT_EQ(form->LabelStatusSelect->Caption(), " Quellgerät: Testhaus Flachbett 1");
  EXPECT_EQ(form->Source(), 0);
  EXPECT_TRUE(form->btnScan->Enabled());
  // Without a page there is nothing to save, turn or resize, so these are off although the scanner
  // is ready.
  EXPECT_FALSE(form->btnSave->Enabled());
  EXPECT_FALSE(form->btnRotate->Enabled());
  EXPECT_FALSE(form->EditWidth->isEnabled());
  EXPECT_EQ(form->EditWidth->text(), "0");
  EXPECT_TRUE(form->isVisible());
}

TEST_F(ScanDialog, ASourceWithSeveralPagesGivesOnlyTheFirst)
{
  Open();
  const QImage first = TFakeScanner::MakePage(300, 200, 1);
  scanner.Pages = {first, TFakeScanner::MakePage(300, 200, 2), TFakeScanner::MakePage(300, 200, 3)};
  form->btnScanClick();
  EXPECT_EQ(scanner.OptionDialogs, 1);
  EXPECT_EQ(scanner.Scans, 1);
  // One page was taken and two are still waiting: the dialog stops after the first instead of
  // reading on and throwing the others away.
  EXPECT_EQ(scanner.Pages.size(), 2u);
  // Images are equal only in the same pixel format, so the source is converted to the one the
  // dialog keeps.
  EXPECT_EQ(form->Page(), first.convertToFormat(QImage::Format_RGB888));
  EXPECT_TRUE(form->btnSave->Enabled());
  EXPECT_TRUE(form->btnRotate->Enabled());
  EXPECT_TRUE(form->EditWidth->isEnabled());
  EXPECT_EQ(form->EditWidth->text(), "300");
  EXPECT_EQ(form->EditHeight->text(), "200");
  EXPECT_TRUE(form->ImportImage->isVisible());
}

TEST_F(ScanDialog, TheOptionsDialogCancelledScansNothing)
{
  Open();
  // The options dialog is answered with Cancel; no scan may start after that.
  scanner.OptionsAnswer = false;
  form->btnScanClick();
  EXPECT_EQ(scanner.Scans, 0);
  EXPECT_TRUE(form->Page().isNull());
}

TEST_F(ScanDialog, TheSizeFieldsKeepTheAspect)
{
  Open();
  ScanPage(TFakeScanner::MakePage(2480, 3508));
  // Half of 2480 gives half of 3508, that is 1754. The second input goes the other way, so each
  // field has to drive the other.
  Type(form->EditWidth, "1240");
  EXPECT_EQ(form->EditHeight->text(), "1754");
  Type(form->EditHeight, "3508");
  EXPECT_EQ(form->EditWidth->text(), "2480");
  // Letters never reach the field.
  QTest::keyClicks(form->EditWidth, "x-");
  EXPECT_EQ(form->EditWidth->text(), "2480");
}

TEST_F(ScanDialog, FourTurnsGiveTheFirstPixelsBack)
{
  Open();
  ScanPage(TFakeScanner::MakePage(30, 50));
  // Turning may change the pixel format, and images of different formats are never equal; both
  // sides are therefore brought to the same one.
  const QImage first = form->Page().convertToFormat(QImage::Format_RGB32);
  for (int i = 1; i <= 4; ++i) {
    SCOPED_TRACE(i);
    form->btnRotateClick();
    // An odd number of turns swaps the sides of the 30 x 50 page, an even number restores them.
    // The size fields must follow each time.
    EXPECT_EQ(form->EditWidth->text(), i % 2 ? "50" : "30");
    EXPECT_EQ(form->EditHeight->text(), i % 2 ? "30" : "50");
  }
  EXPECT_EQ(form->Page().convertToFormat(QImage::Format_RGB32), first);
}

TEST_F(ScanDialog, SavesInTheChosenTypeAndHandsTheNameBack)
{
  // A typed ending of an offered type wins over the filter, and its spelling is kept, as in
  // "blatt.PNG". A name without an ending gets that of the filter: "bild" with filter 2 becomes
  // "bild.bmp".
  const struct {
    const char* Typed;
    int Filter;
    const char* File;
    const char* Format;
  } rows[] = {
      {"einzel.bmp", 1, "einzel.bmp", "bmp"}, // typed as another offered type: that type
      {"seite.png", 1, "seite.png", "png"},
      {"bild", 2, "bild.bmp", "bmp"},
      {"blatt.PNG", 3, "blatt.PNG", "png"},
      {"foto", 1, "foto.jpg", "jpeg"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.Typed);
    // Saving closes the dialog with OK, so each row needs a new one.
    form = std::make_unique<TFormScan>();
    form->ScanFilePath = folder;
    Open();
    ScanPage(TFakeScanner::MakePage(64, 48));
    Save(folder + r.Typed, r.Filter);
    EXPECT_EQ(fake.FileDialogs.Calls.back().Dir, folder);
    EXPECT_EQ(fake.FileDialogs.Calls.back().Caption, "Speichern unter...");
    // The order of the types here is what gives the filter numbers in the table their meaning.
    EXPECT_EQ(QtFileFilter(fake.FileDialogs.Calls.back().Filter),
              QStringLiteral("JPEG-Bild (*.jpg);;Windows-Bitmap (*.bmp);;PNG-Bild (*.png)"));
    EXPECT_EQ(form->ScanFileName, folder + r.File);
    EXPECT_EQ(form->result(), MR::OK);
    QImageReader reader(folder + r.File);
    EXPECT_EQ(reader.format(), QByteArray(r.Format));
    EXPECT_EQ(reader.size(), QSize(64, 48));
  }
}

// The resolution of a picture file as ImageMagick reads it: "x y" in dots per inch, whole.
static QString IdentifiedDpi(const QString& file)
{
  // The unit is given explicitly because some formats store dots per metre or centimetre, and the
  // numbers would not be comparable otherwise.
  const QStringList xy = ToolOutput(QStringLiteral("identify"), {QStringLiteral("-units"), QStringLiteral("PixelsPerInch"),
                                                                 QStringLiteral("-format"), QStringLiteral("%x %y"), file})
                             .split(QLatin1Char(' '));
  // An unreadable file or a missing tool does not give two numbers; the empty result then fails
  // the caller's comparison.
  if (xy.size() != 2)
    return {};
  // Rounded because whole dots per metre cannot hold every value: 150 dpi is 5905.5, stored for
  // instance as 5906, which reads back as 150.01.
  return QString::number(qRound(xy[0].toDouble())) + QLatin1Char(' ') + QString::number(qRound(xy[1].toDouble()));
}

// A saved page records the resolution it was scanned at (the fake scans at 150 dpi), made
// smaller with the page when it is saved smaller, so a viewer shows it at paper size.
TEST_F(ScanDialog, ASavedPageRecordsTheResolutionItWasScannedAt)
{
  // The page is 600 x 400 at 150 dpi, thus 4 inches wide. Saved with a width of 300 it is still 4
  // inches, so 75 dpi. With 1200 the page is not enlarged but gets a white margin, so its pixels
  // stay at 150.
  const struct {
    const char* Name;
    int Filter;
    const char* Width; // typed; nullptr keeps the proposed size
    bool Turned;
    const char* Dpi;
  } rows[] = {
      {"seite.jpg", 1, nullptr, false, "150 150"}, {"seite.bmp", 2, nullptr, false, "150 150"},
      {"seite.png", 3, nullptr, false, "150 150"}, {"halb.png", 3, "300", false, "75 75"},
      {"halb.jpg", 1, "300", false, "75 75"},     {"gross.png", 3, "1200", false, "150 150"},
      {"gedreht.jpg", 1, nullptr, true, "150 150"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.Name);
    form = std::make_unique<TFormScan>();
    form->ScanFilePath = folder;
    Open();
    ScanPage(TFakeScanner::MakePage(600, 400));
    if (r.Turned)
      form->btnRotateClick();
    if (r.Width)
      Type(form->EditWidth, QString::fromLatin1(r.Width));
    Save(folder + r.Name, r.Filter);
    ASSERT_EQ(form->ScanFileName, folder + r.Name);
    const QImage saved(folder + r.Name);
    // An inch is 0.0254 metres. The value is read once by Qt and once by ImageMagick, so an error
    // shared by Qt's writer and reader would still show.
    EXPECT_EQ(QString::number(qRound(saved.dotsPerMeterX() * 0.0254)) + ' ' +
                  QString::number(qRound(saved.dotsPerMeterY() * 0.0254)),
              r.Dpi);
    EXPECT_EQ(IdentifiedDpi(folder + r.Name), r.Dpi);
  }
}

TEST_F(ScanDialog, AnExistingFileAnsweredNoStaysUntouched)
{
  Open();
  ScanPage(TFakeScanner::MakePage(64, 48));
  // Content that is no picture, so any write to the file would show in the comparison.
  QFile old(folder + "alt.png");
  ASSERT_TRUE(old.open(QIODevice::WriteOnly));
  old.write("bisher");
  old.close();
  fake.Messages.Answers = {ID::NO};
  Save(folder + "alt.png", 3);
  EXPECT_EQ(fake.Messages.Last().Text, "Die Datei \"" + folder + "alt.png\" existiert bereits! Überschreiben?");
  EXPECT_EQ(FileBytes(folder + "alt.png"), "bisher");
  // ScanFileName is what the caller gets back, so it stays empty until a file has really been
  // saved.
  EXPECT_TRUE(form->ScanFileName.isEmpty());
  EXPECT_TRUE(form->isVisible());
  // The dialog is still open with its page, so the same save can be repeated and answered with
  // Yes.
  fake.Messages.Answers = {ID::YES};
  Save(folder + "alt.png", 3);
  EXPECT_EQ(QImageReader(folder + "alt.png").size(), QSize(64, 48));
}

TEST_F(ScanDialog, ASmallerPageIsCentredOnWhiteNotEnlarged)
{
  Open();
  QImage page(1000, 800, QImage::Format_RGB888);
  page.fill(QColor(10, 20, 30));
  ScanPage(page);
  Type(form->EditWidth, "2000");
  EXPECT_EQ(form->EditHeight->text(), "1600");
  // Filter 3 makes it a PNG. That format loses nothing, so single pixels can be compared exactly;
  // JPEG would blur the edge.
  Save(folder + "gross", 3);
  const QImage saved(folder + "gross.png");
  ASSERT_EQ(saved.size(), QSize(2000, 1600));
  // The margins are (2000 - 1000) / 2 = 500 and (1600 - 800) / 2 = 400, so the page covers 500 to
  // 1499 across and 400 to 1199 down. The four pixels lie just outside and just inside two
  // opposite corners.
  EXPECT_EQ(saved.pixel(499, 399), qRgb(255, 255, 255));
  EXPECT_EQ(saved.pixel(500, 400), qRgb(10, 20, 30));
  EXPECT_EQ(saved.pixel(1499, 1199), qRgb(10, 20, 30));
  EXPECT_EQ(saved.pixel(1500, 1200), qRgb(255, 255, 255));
}

TEST_F(ScanDialog, SizesOutsideTheLimitsAreRefusedBeforeTheFileDialog)
{
  Open();
  ScanPage(TFakeScanner::MakePage(40, 40));
  // One below the range, one above it, and an empty field, which must not pass as a number either.
  for (const char* width : {"0", "20001", ""}) {
    SCOPED_TRACE(width);
    fake.Messages.Boxes.clear();
    form->EditWidth->setText(QString::fromUtf8(width));
    // Set after the width and to a valid value, so that the width alone is the reason for the
    // refusal.
    form->EditHeight->setText("40");
    form->btnSaveClick();
    ASSERT_EQ(fake.Messages.Boxes.size(), 1u);
    EXPECT_TRUE(fake.Messages.Last().Text.contains("1 bis 20.000"));
    // The size is checked first, so the user does not choose a file name for nothing.
    EXPECT_TRUE(fake.FileDialogs.Calls.empty());
    EXPECT_TRUE(form->isVisible());
  }
}

TEST_F(ScanDialog, AWriteProtectedFolderSaysSoAndKeepsTheDialog)
{
  // A medium turned read-only holds for root too; without mounting, the folder's rights.
  const QString ro = folder + "ro/";
  TScratchMount mount(ro, 1 << 20);
  // Root may write regardless of a folder's rights, so without the mount this way works for other
  // users alone. The folder needs its execute right, or it could not be entered.
  const bool writeProtected = mount.Mounted() ? mount.MakeReadOnly()
                              : geteuid() != 0 && QFile::setPermissions(ro, QFile::ReadOwner | QFile::ExeOwner);
  if (!writeProtected)
    GTEST_SKIP() << "no way to protect a folder here";
  Open();
  ScanPage(TFakeScanner::MakePage(40, 40));
  Save(ro + "seite.jpg", 1);
  // The rights are given back before the first ASSERT that follows, which could leave the test
  // early and keep the folder protected for later runs.
  if (!mount.Mounted())
    QFile::setPermissions(ro, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  ASSERT_EQ(fake.Messages.Boxes.size(), 1u);
  EXPECT_TRUE(fake.Messages.Last().Text.startsWith("Die Datei \"seite.jpg\" konnte nicht gespeichert werden"))
      << fake.Messages.Last().Text.toStdString();
  EXPECT_TRUE(form->ScanFileName.isEmpty());
  EXPECT_TRUE(form->isVisible());
  EXPECT_FALSE(QFile::exists(ro + "seite.jpg"));
}

TEST_F(ScanDialog, CancelDuringAScanStopsItFirstAndClosesAfter)
{
  Open();
  bool blocked = false;
  bool openWhileReading = false;
  // Called by the fake while a scan is running, with the number of the piece being read. It acts
  // on one piece only, so Cancel is clicked once.
  scanner.DuringScan = [&](int chunk) {
    if (chunk != 1)
      return;
    // While reading, everything that could start another action is off and Cancel stays usable.
    // The result is kept in a variable and checked after the scan has ended.
    blocked = !form->btnSave->Enabled() && !form->btnSelect->Enabled() && !form->btnScan->Enabled()
              && form->btnCancel->Enabled();
    form->btnCancelClick();
    // Cancel must not close the window at once, because the scan is still running inside
    // btnScanClick; it closes when that call has come to its end.
    openWhileReading = form->isVisible();
  };
  form->btnScanClick();
  EXPECT_TRUE(blocked);
  EXPECT_TRUE(openWhileReading);
  EXPECT_EQ(scanner.Cancels, 1);
  EXPECT_FALSE(form->isVisible());
  EXPECT_EQ(form->result(), MR::Cancel);
  EXPECT_TRUE(fake.Messages.Boxes.empty());
}

TEST_F(ScanDialog, EscapeAndClosingDuringAScanAlsoWaitForIt)
{
  for (int way = 0; way < 2; ++way) {
    SCOPED_TRACE(way ? "close" : "escape");
    // A new dialog for each way, because the one before has been closed.
    form = std::make_unique<TFormScan>();
    Open();
    bool openWhileReading = false;
    scanner.DuringScan = [&](int chunk) {
      // Acts on the first piece, so the scan is interrupted at its very start.
      if (chunk != 0)
        return;
      if (way)
        form->close();
      else
        QTest::keyClick(form.get(), Qt::Key_Escape);
      openWhileReading = form->isVisible();
    };
    form->btnScanClick();
    EXPECT_TRUE(openWhileReading);
    EXPECT_FALSE(form->isVisible());
    // A scan broken off leaves no half-read page behind.
    EXPECT_TRUE(form->Page().isNull());
  }
}

TEST_F(ScanDialog, WithoutAScannerTheDialogStaysOpen)
{
  // Has to happen before Open, as the search runs when the window is shown.
  scanner.DeviceList.clear();
  Open();
  EXPECT_TRUE(form->isVisible());
  EXPECT_EQ(form->LabelStatusSelect->Caption(), " Kein Quellgerät gefunden");
  EXPECT_FALSE(form->btnScan->Enabled());
  // "Schnellscan" and "Quellgerät wählen" both say that none was found, instead of a
  // chooser without a device; nobody chose anything.
  const QString noneFound = "Es wurde kein Quellgerät gefunden!\r\nBitte überprüfen Sie Ihren "
                            "Scanner und rufen Sie diese Funktion erneut auf.";
  // Both buttons go through the same checks by way of member pointers. Boxes and sounds are
  // cleared in each round, so the second button cannot pass on what the first one left.
  for (void (TFormScan::*click)() : {&TFormScan::btnWIAScanClick, &TFormScan::btnSelectClick}) {
    fake.Messages.Boxes.clear();
    fake.Sound.Plays.clear();
    (form.get()->*click)();
    EXPECT_EQ(fake.Messages.Texts(), QStringList{noneFound});
    EXPECT_EQ(fake.Messages.Last().Type, TMsgDlgType::mtInformation);
    EXPECT_FALSE(fake.Sound.Plays.empty());
  }
  // The chooser was not opened by either button.
  EXPECT_EQ(scanner.Selects, 0);
  EXPECT_EQ(form->LabelStatusSelect->Caption(), " Kein Quellgerät gefunden");
  EXPECT_TRUE(form->isVisible());
  // What a user sees: the window, and the box as the real message service draws it.
  QDir().mkpath(TestBinaryDir() + "/screenshots");
  EXPECT_TRUE(form->grab().save(TestBinaryDir() + "/screenshots/scan-no-scanner.png"));
  const auto box = MakeMessageBox(fake.Messages.Last().Text, "Information", MB::ICONINFORMATION | MB::OK);
  box->adjustSize();
  EXPECT_TRUE(box->grab().save(TestBinaryDir() + "/screenshots/scan-no-scanner-box.png"));
}

TEST_F(ScanDialog, TheQuickPathAsksForTheDeviceOnlyAndReportsFailures)
{
  scanner.DeviceList.push_back(TScanDevice{"fake:1", "Testhaus Einzug 2"});
  Open();
  // The index of the second device, as if the user had picked it in the chooser.
  scanner.SelectAnswer = 1;
  form->btnWIAScanClick();
  EXPECT_EQ(scanner.Selects, 1);
  EXPECT_EQ(scanner.OptionDialogs, 0);
  // No options dialog was shown, so the scan runs with a resolution of 0, meaning that none was
  // chosen.
  EXPECT_EQ(scanner.LastOptions.Resolution, 0);
  EXPECT_FALSE(form->Page().isNull());
  const QImage held = form->Page();
  // One failure for each of the next two clicks, in this order; the messages below must appear in
  // the same order.
  scanner.Fails = {TScanStatus::UnsupportedFormat, TScanStatus::Jammed};
  form->btnWIAScanClick();
  form->btnWIAScanClick();
  EXPECT_EQ(fake.Messages.Texts(),
            (QStringList{"Gerät unterstützt das Format \"bmp\" nicht!", "Im Scanner ist das Papier gestaut."}));
  // A failed scan keeps the page taken before it.
  EXPECT_EQ(form->Page(), held);
  // -1 is a cancelled chooser. That is no failure, so the number of boxes stays at two.
  scanner.SelectAnswer = -1;
  form->btnWIAScanClick();
  EXPECT_EQ(fake.Messages.Boxes.size(), 2u);
}

TEST_F(ScanDialog, ChoosingASourceNamesIt)
{
  scanner.DeviceList.push_back(TScanDevice{"fake:1", "Testhaus Einzug 2"});
  Open();
  scanner.SelectAnswer = 1;
  form->btnSelectClick();
  EXPECT_EQ(form->LabelStatusSelect->Caption(), " Quelle: Testhaus Einzug 2");
  // After a cancelled choice no device is selected, although two are connected: the caption says
  // so, and the timer then turns the scan button off.
  scanner.SelectAnswer = -1;
  form->btnSelectClick();
  EXPECT_EQ(form->LabelStatusSelect->Caption(), " Kein Quellgerät gefunden");
  form->Timer1Timer();
  EXPECT_FALSE(form->btnScan->Enabled());
}

TEST_F(ScanDialog, HelpOpensItsPageWhichNamesTheWindowsCaptions)
{
  Open();
  form->btnHelpClick();
  EXPECT_EQ(fake.Help.Contexts, std::vector<int>{1027});
  // Collects the captions of the window by the kinds of widget that carry them. A caption in
  // another kind of widget would have to be added here before the help page may name it.
  QStringList shown;
  for (const QWidget* w : form->findChildren<QWidget*>()) {
    if (auto* b = qobject_cast<const TVistaQuadButton*>(w))
      shown << b->Caption();
    else if (auto* g = qobject_cast<const TVistaGroupBox*>(w))
      shown << g->Caption();
    else if (auto* c = qobject_cast<const TVistaCaptionBase*>(w))
      shown << c->Caption();
    else if (auto* l = qobject_cast<const QLabel*>(w))
      shown << l->text();
  }
  // The first line of the help page is a comment listing the captions it mentions, separated by
  // "|". Renaming a button without changing the page makes this test fail.
  const QString first = QString::fromUtf8(FileBytes(MARLEVIO_SOURCE_DIR "/resources/help/pages/1027.html")).section('\n', 0, 0);
  ASSERT_TRUE(first.startsWith("<!-- captions:"));
  QString list = first;
  list.remove("<!-- captions:").remove("-->");
  for (const QString& caption : list.split('|'))
    EXPECT_TRUE(shown.contains(caption.trimmed())) << caption.trimmed().toStdString();
}

// The real service against the driver's test scanner (tests/sane enables only that one).
// Only its two dialogs are answered here, as a user would: the first device, grey at 20 dpi.
class TSaneAnswered final : public IScanner {
public:
  explicit TSaneAnswered(IScanner& real) : FReal(real) {}
  QList<TScanDevice> Devices() override { return FReal.Devices(); }
  // The first device, or -1 without any, which is also what the real chooser returns when it is
  // cancelled.
  int SelectDevice(QWidget*, const QList<TScanDevice>& devices, int) override { return devices.isEmpty() ? -1 : 0; }
  bool EditOptions(QWidget*, const TScanDevice&, TScanOptions& options) override
  {
    options = TScanOptions{QStringLiteral("Gray"), 20};
    return true;
  }
  TScanResult Scan(const TScanDevice& device, const TScanOptions& options,
                   const std::function<bool()>& keepGoing) override
  {
    return FReal.Scan(device, options, keepGoing);
  }

private:
  // Not owned: the real service must live longer than this object, so the test declares it first.
  IScanner& FReal;
};

TEST(SaneScanner, APageOfTheTestScannerIsScannedAndSaved)
{
  // Set before the service is made, because SANE looks for its configuration when it is
  // initialised.
  qputenv("SANE_CONFIG_DIR", MARLEVIO_SOURCE_DIR "/tests/sane");
  std::unique_ptr<IScanner> sane = MakeSaneScanner();
  TSaneAnswered answered(*sane);
  TFakeServices fake;
  TFakeScanning scanning;
  // Declared after the fake scanning, so that the dialog below talks to the real service and the
  // earlier state comes back first at the end.
  TScopedScanner real(&answered);

  // Two devices of the same model are told apart by their device names, in the list and
  // in the rows of the real chooser.
  const QList<TScanDevice> devices = sane->Devices();
  ASSERT_EQ(devices.size(), 2);
  EXPECT_EQ(devices[0].Name, "test:0");
  EXPECT_EQ(devices[0].Label, "Noname frontend-tester (test:0)");
  EXPECT_EQ(devices[1].Label, "Noname frontend-tester (test:1)");
  QStringList rows;
  // SelectDevice blocks in its own event loop, so its dialog can only be reached from a timer that
  // fires inside that loop. It reads the rows and then rejects the dialog, which gives the -1
  // expected below; without the reject the test would hang.
  QTimer::singleShot(0, [&rows] {
    auto* chooser = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!chooser)
      return;
    if (auto* list = chooser->findChild<QListWidget*>())
      for (int i = 0; i < list->count(); ++i)
        rows << list->item(i)->text();
    chooser->reject();
  });
  EXPECT_EQ(sane->SelectDevice(nullptr, devices, 0), -1);
  EXPECT_EQ(rows, (QStringList{"Noname frontend-tester (test:0)", "Noname frontend-tester (test:1)"}));

  int chunks = 0;
  // The callback is asked again and again during the scan and decides whether it goes on. Here it
  // always agrees and counts.
  const TScanResult direct = sane->Scan(devices[0], TScanOptions{"Color", 20}, [&] {
    ++chunks;
    return true;
  });
  ASSERT_EQ(direct.Status, TScanStatus::Ok);
  // The whole bed of 60 mm at 20 dpi.
  EXPECT_NEAR(direct.Image.width(), 47, 1);
  EXPECT_NEAR(direct.Image.height(), 47, 1);
  EXPECT_GE(chunks, 1);
  // Refusing at the first question has to end as Cancelled, not as a failure.
  const TScanResult stopped = sane->Scan(devices[0], TScanOptions{}, [] { return false; });
  EXPECT_EQ(stopped.Status, TScanStatus::Cancelled);

  const QString folder = TestHome() + "/Scans/sane/";
  QDir().mkpath(folder);
  TFormScan form;
  form.ScanFilePath = folder;
  form.show();
  ASSERT_TRUE(ScannerSearchEnded(form));
  EXPECT_EQ(form.LabelStatusSelect->Caption(), " Quellgerät: Noname frontend-tester (test:0)");
  form.btnScanClick();
  ASSERT_FALSE(form.Page().isNull());
  EXPECT_NEAR(form.EditWidth->text().toInt(), 47, 1);
  // The name has no ending, so filter 3 adds ".png".
  fake.FileDialogs.Answers.push_back(folder + "testseite");
  fake.FilterSave.FilterAnswers.push_back(3);
  form.btnSaveClick();
  EXPECT_EQ(form.ScanFileName, folder + "testseite.png");
  const QImage saved(folder + "testseite.png");
  EXPECT_EQ(saved.size(), form.Page().size());
  // Scanned at 20 dpi, saved as such: read back by Qt and by ImageMagick.
  EXPECT_EQ(qRound(direct.Image.dotsPerMeterX() * 0.0254), 20);
  // 20 dpi are 787.4 dots per metre; stored as 787 they read back as 19.99, hence the rounding.
  EXPECT_EQ(qRound(saved.dotsPerMeterX() * 0.0254), 20);
  EXPECT_EQ(qRound(saved.dotsPerMeterY() * 0.0254), 20);
  EXPECT_EQ(IdentifiedDpi(folder + "testseite.png"), "20 20");
  EXPECT_TRUE(fake.Messages.Boxes.empty());
}

// The dialog with a page held, for a person to look at: <build>/screenshots/scan-single.png.
TEST_F(ScanDialog, GalleryWithAPage)
{
  form->ScanFileRoot = QStringLiteral("Dokumente\\Rechnungen");
  Open();
  ScanPage(TFakeScanner::MakePage(1240, 1754));
  const QString dir = TestBinaryDir() + "/screenshots/";
  QDir().mkpath(dir);
  // Lets several runs keep their pictures side by side. Without the variable it is empty and the
  // plain name is used.
  const QString suffix = qEnvironmentVariable("MARLEVIO_SCREENSHOT_SUFFIX");
  EXPECT_TRUE(form->grab().save(dir + "scan-single" + suffix + ".png"));
}
