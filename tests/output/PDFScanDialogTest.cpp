// "Dokumente scannen" (several pages): pages from the fake scanner and from picture files,
// moved and removed with their thumbnails and labels, the enabling rules, the scan project
// saved and opened (hostile files refused with the pages kept), the PDF read back by
// poppler, the loops over the pages deaf to clicks; and three pages from SANE's test
// scanner kept as a project and written as a PDF.

#include "FakeScanner.h"
#include "FakeServices.h"
#include "PDFScanUnit.h"
#include "PictureResolution.h"
#include "RealServices.h"
#include "SaneScanner.h"
#include "ScratchMount.h"
#include "TestMain.h"
#include "ToolOutput.h"
#include "VistaCap.h"
#include "VistaGradPanel.h"
#include "VistaPopupMenu.h"
#include "VistaQuadButton.h"
#include "VistaTitleBar.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

#include <iostream>

#include <sys/statvfs.h>
#include <unistd.h>

namespace {

// A picture of one colour per page number, smaller than the page so it keeps its size.
QColor PageColour(int i) { return QColor(20 * i % 256, 220 - 17 * i % 200, 40 + 21 * i % 200); }

// Colours follow from the number: colour 1 is (20, 203, 61), colour 13 is (4, 199, 113) because
// 260 wraps at 256. The red part alone differs for the numbers 1 to 20, which Order relies on.
// RGB888 makes the page a colour page, so it appears as "rgb" in the PDF.
QImage Solid(int i, QSize size = QSize(200, 280))
{
  QImage picture(size, QImage::Format_RGB888);
  picture.fill(PageColour(i));
  return picture;
}

QImage Decoded(const QByteArray& png) { return QImage::fromData(png, "PNG"); }

// Only pdfimages is looked for; pdfinfo and pdftoppm come in the same poppler-utils package and
// are taken to be there with it.
bool HavePoppler() { return !QStandardPaths::findExecutable(QStringLiteral("pdfimages")).isEmpty(); }

// What poppler reads in a PDF: its page count, whether every page is A4, and per image
// its kind, size, colour and the resolution it is drawn at across and down
// ("jpeg 2480x3437 rgb 300x300": a page that keeps its proportions on paper).
struct TScanPdfRead {
  // Stays -1 when pdfinfo printed no "Pages:" line, so a file that could not be read differs from
  // any real page count.
  int Pages = -1;
  bool A4 = false;
  QStringList Images;
};

// Reads the PDF with two tools: pdfinfo gives the page count and the paper sizes, pdfimages the
// embedded pictures. Nothing fails in here; an unreadable file comes back with Pages -1, A4 false
// and an empty list, and the caller's expectations report it.
TScanPdfRead ReadScanPdf(const QString& file)
{
  TScanPdfRead r;
  // The range 1 to 99 makes pdfinfo print one "Page n size:" line per page instead of a single
  // "Page size:" for the first, so each page can be counted below.
  const QString info = ToolOutput(QStringLiteral("pdfinfo"), {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                                              QStringLiteral("99"), file});
  // Multiline lets ^ match at the start of any line, since "Pages:" stands in the middle of
  // pdfinfo's output.
  const QRegularExpressionMatch pages =
      QRegularExpression(QStringLiteral("^Pages:\\s+(\\d+)"), QRegularExpression::MultilineOption).match(info);
  if (pages.hasMatch())
    r.Pages = pages.captured(1).toInt();
  // A4 is 210 x 297 mm, and 210 / 25.4 * 72 gives 595.28 points, 297 / 25.4 * 72 gives 841.89.
  const int a4 = int(info.count(QRegularExpression(QStringLiteral("Page +\\d+ size: +595.28 x 841.89 pts \\(A4\\)"))));
  // A PDF with one page of another size gives a smaller count here and is not A4. Pages > 0 keeps
  // a document without pages from passing as 0 == 0.
  r.A4 = r.Pages > 0 && a4 == r.Pages;
  // page num type width height color comp bpc enc ...
  const QStringList lines = ToolOutput(QStringLiteral("pdfimages"), {QStringLiteral("-list"), file}).split('\n');
  // The first two lines of the list are the column titles and the dashes under them.
  for (const QString& line : lines.mid(2)) {
    // The columns are padded with runs of blanks; simplified() reduces each run to one, so the
    // split gives fixed indexes.
    const QStringList f = line.simplified().split(' ');
    // Index 13 is the vertical resolution, the last column used. The check also drops the empty
    // line after the final line break.
    if (f.size() > 13)
      r.Images << f[8] + " " + f[3] + "x" + f[4] + " " + f[5] + " " + f[12] + "x" + f[13];
  }
  return r;
}

// The pages of a PDF rendered by poppler at dpi, as grey pictures.
QList<QImage> RenderedPages(const QString& pdf, const QString& prefix, int dpi)
{
  // pdftoppm writes one file per page, named after the prefix: "seite" gives seite-1.png,
  // seite-2.png and so on.
  ToolOutput(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-gray"),
                                          QStringLiteral("-png"), pdf, prefix});
  QList<QImage> pages;
  // Counts up until a file is missing, so a PDF that was not rendered gives an empty list.
  // pdftoppm pads the number to the width of the highest page number, so names like "-1" are found
  // for PDFs of at most nine pages.
  for (int i = 1;; ++i) {
    const QImage page(prefix + QStringLiteral("-%1.png").arg(i));
    if (page.isNull())
      break;
    // One byte per pixel, which the callers need because they read the scan lines directly as grey
    // values.
    pages << page.convertToFormat(QImage::Format_Grayscale8);
  }
  return pages;
}

// The size in millimetres of what is drawn dark on a rendered page of dpi.
QSizeF DarkExtentMm(const QImage& page, int dpi)
{
  // The box starts inside out: left and top at their largest, right and bottom at -1. The first
  // dark pixel sets all four, and right still being -1 afterwards means that there was none.
  int left = page.width(), right = -1, top = page.height(), bottom = -1;
  for (int y = 0; y < page.height(); ++y) {
    const uchar* row = page.constScanLine(y);
    for (int x = 0; x < page.width(); ++x)
      if (row[x] < 128) {
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
  }
  if (right < 0)
    return {};
  // Both edges belong to the drawing, hence the + 1. A sheet 787 pixels wide at 100 dpi gives 787
  // * 25.4 / 100 = 199.9 mm; one pixel is 0.254 mm, so the callers' tolerance of 1 mm is about
  // four pixels.
  return QSizeF((right - left + 1) * 25.4 / dpi, (bottom - top + 1) * 25.4 / dpi);
}

// A sheet of paper of mm scanned at dpi, dark all over; dpi 0 gives a picture that
// states no resolution, of pixels of 300 dpi.
QImage ScannedSheet(QSizeF mm, int dpi)
{
  const int d = dpi > 0 ? dpi : 300;
  // Millimetres become pixels through 25.4 mm per inch: 200 x 280 mm at 96 dpi is 756 x 1058
  // pixels, at 300 dpi 2362 x 3307, which still fits on the page of 2480 x 3437.
  QImage sheet(qRound(mm.width() / 25.4 * d), qRound(mm.height() / 25.4 * d), QImage::Format_Grayscale8);
  // Grey 40 is far below the limit of 128 in DarkExtentMm, so JPEG loss and rendering do not push
  // the sheet's inside over it.
  sheet.fill(40);
  // As the scanner hands it over.
  if (dpi > 0)
    SetStatedResolution(sheet, qRound(dpi / 0.0254), qRound(dpi / 0.0254));
  // The stated resolution is in dots per metre: 96 dpi is 96 / 0.0254, rounded 3780. With dpi 0
  // that step is left out and the picture keeps whatever a new QImage carries.
  return sheet;
}

// Fixture holding a shown dialog whose messages, file dialogs, shell and scanner are fakes. A test
// queues answers in the fakes, calls the dialog's handlers and then looks at the dialog, the
// recorded calls and the files in its folder. The fakes are declared before the dialog, so they
// are destroyed after it; keep that order.
class PDFScanDialog : public testing::Test {
protected:
  TFakeServices fake;
  TFakeScanning scanning;
  // A short name for the scanner inside scanning, so it has to be declared after it. Tests change
  // the fake's devices, pages and failures through it.
  TFakeScanner& scanner = scanning.Scanner;
  QString folder;
  std::unique_ptr<TFormPDFScan> form;

  void SetUp() override
  {
    // One folder per test, named after it, so the tests can use the same file names without
    // meeting. It ends in a slash, so names are simply appended.
    folder = TestHome() + "/Mehrseitig/" + testing::UnitTest::GetInstance()->current_test_info()->name() + "/";
    QDir().mkpath(folder);
    form = std::make_unique<TFormPDFScan>();
    // Only shown in the title; the files go to PDFScanFilePath.
    form->PDFScanFileRoot = QStringLiteral("Dokumente\\Post");
    form->PDFScanFilePath = folder;
    form->show();
    // The devices are looked for after the window is shown. Tests go on only when that has ended,
    // because captions and buttons depend on its result; a test that makes its own dialog has to
    // repeat this line.
    ASSERT_TRUE(ScannerSearchEnded(*form));
  }

  // The PNG data of each colour number once it was held, so a page is known by its
  // bytes without decoding it again.
  std::map<int, QByteArray> known;

  // Pages of one colour each, numbered from firstColour, as if scanned.
  void Hold(int n, int firstColour = 1)
  {
    // An ASSERT in a helper leaves only the helper. If a page is refused here the calling test
    // runs on and fails at its own checks of the pages.
    for (int i = 0; i < n; ++i) {
      ASSERT_TRUE(form->AddScannedPage(Solid(firstColour + i)));
      // Pages are numbered from 1 and a new one goes to the end, so PagesCount() is the number of
      // the page just added. Holding a colour again overwrites its entry.
      known[firstColour + i] = form->PagePng(form->PagesCount());
    }
  }

  // The colour number each held page shows; negative where its thumbnail shows another.
  std::vector<int> Order()
  {
    // Each page is first looked up by its PNG bytes; only an unknown one is decoded and its centre
    // compared with the colours 1 to 20. The thumbnail's centre must then show the same colour.
    // Page and thumbnail of colour 3 give 3, a thumbnail left behind by a move gives -3, and a
    // page of no known colour gives 0.
    std::vector<int> order;
    for (int k = 1; k <= form->PagesCount(); ++k) {
      // 0 can mean "not found" because the colour numbers start at 1.
      int found = 0;
      for (const auto& [colour, bytes] : known)
        if (bytes == form->PagePng(k))
          found = colour;
      // Reached by pages that did not come through Hold, such as those added from picture files.
      if (!found) {
        // The picture lies centred on the white page, so the middle pixel is inside it however
        // small it is. PNG keeps it exactly, which allows comparing for equality.
        const QRgb onPage = Decoded(form->PagePng(k)).pixel(ScanPageWidth / 2, ScanPageHeight / 2);
        for (int c = 1; c <= 20 && !found; ++c)
          if (onPage == PageColour(c).rgb())
            found = c;
      }
      // The same point on the thumbnail, which is a picture of its own in the row and could fall
      // out of step with the page.
      const QRgb onThumb = form->ViewImage(k)->pixmap().toImage().pixel(ScanThumbWidth / 2, ScanThumbHeight / 2);
      order.push_back(found && onThumb == PageColour(found).rgb() ? found : -found);
    }
    return order;
  }

  QStringList Labels()
  {
    QStringList labels;
    for (int k = 1; k <= form->PagesCount(); ++k)
      labels << form->ViewLabel(k)->text();
    return labels;
  }

  // Returns the full path, ready to be queued as a file dialog's answer. The file is closed when
  // the function is left, so the bytes are on disk before the dialog reads them. EXPECT and not
  // ASSERT, because gtest allows ASSERT only in functions returning void.
  QString Write(const QString& name, const QByteArray& bytes)
  {
    QFile f(folder + name);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return folder + name;
  }
};

} // namespace

TEST(PDFScanRules, PicturesAreLaidOnTheWhitePage)
{
  // A picture larger than the page is shrunk to fit, one that fits keeps its size, and both are
  // centred with halves rounded down. 2480 x 3508 is too high: 2480 * 3437 / 3508 gives 2430 wide,
  // leaving (2480 - 2430) / 2 = 25. 4000 x 3000 becomes 2480 x 1860, and (3437 - 1860) / 2 = 788.5
  // gives 788.
  const struct {
    QSize Picture;
    QRect Placed;
  } rows[] = {
      {{2480, 3508}, {25, 0, 2430, 3437}},   // an A4 scan: 25 white columns at each side
      {{4000, 3000}, {0, 788, 2480, 1860}},  // landscape photo: centred vertically
      {{1000, 800}, {740, 1318, 1000, 800}}, // smaller: kept, centred
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.Picture.width());
    QImage picture(r.Picture, QImage::Format_RGB888);
    picture.fill(QColor(10, 20, 30));
    const QImage page = ScanPageBitmap(picture);
    ASSERT_EQ(page.size(), QSize(ScanPageWidth, ScanPageHeight));
    const QRect p = r.Placed;
    // Each edge is probed one pixel inside the expected rectangle and, below, one pixel outside
    // it, so a picture shifted or scaled by more than a pixel or so is noticed. QRect's right()
    // and bottom() are the last column and row that still belong to the rectangle.
    EXPECT_EQ(page.pixel(p.left() + 1, p.center().y()), qRgb(10, 20, 30));
    EXPECT_EQ(page.pixel(p.right() - 1, p.center().y()), qRgb(10, 20, 30));
    EXPECT_EQ(page.pixel(p.center().x(), p.top() + 1), qRgb(10, 20, 30));
    EXPECT_EQ(page.pixel(p.center().x(), p.bottom() - 1), qRgb(10, 20, 30));
    // A margin is probed only where there is one. The A4 scan touches the top and the landscape
    // photo the left edge, where the pixel at -1 would lie outside the page.
    if (p.left() > 0) {
      EXPECT_EQ(page.pixel(p.left() - 1, p.center().y()), qRgb(255, 255, 255));
    }
    if (p.top() > 0) {
      EXPECT_EQ(page.pixel(p.center().x(), p.top() - 1), qRgb(255, 255, 255));
    }
    // The A4 scan ends in row 3436, the page's last, and has nothing below; the landscape photo
    // ends in row 788 + 1860 - 1 = 2647 with white under it.
    if (p.bottom() < ScanPageHeight - 1) {
      EXPECT_EQ(page.pixel(p.center().x(), p.bottom() + 1), qRgb(255, 255, 255));
    }
  }
}

// The table fixes the rules at their limits: without pages there is nothing to create or save, the
// tenth page turns off the three buttons that add pages, a missing source turns off only Scan, and
// a running scan leaves only Close. Nine pages are listed beside ten to catch a limit that is off
// by one.
TEST(PDFScanRules, ButtonsAtNoneOneAndTenPages)
{
  using B = TPDFScanButtons;
  //                          Scan  WIA    File   Create SaveP  OpenP  Select Close  Help
  const struct {
    int Pages;
    bool Source, Scanning, Busy;
    B Expected;
  } rows[] = {
      {0, true, false, false, B{true, true, true, false, false, true, true, true, true}},
      {1, true, false, false, B{true, true, true, true, true, true, true, true, true}},
      {9, true, false, false, B{true, true, true, true, true, true, true, true, true}},
      {10, true, false, false, B{false, false, false, true, true, true, true, true, true}},
      {0, false, false, false, B{false, true, true, false, false, true, true, true, true}},
      {3, true, true, false, B{false, false, false, false, false, false, false, true, false}},
      {3, true, false, true, B{}},
  };
  for (const auto& r : rows) {
    // Names the row in a failure, as the rows share one EXPECT.
    SCOPED_TRACE(testing::Message() << r.Pages << " pages, source " << r.Source << ", scanning " << r.Scanning
                                    << ", busy " << r.Busy);
    EXPECT_EQ(PDFScanButtonStates(r.Pages, r.Source, r.Scanning, r.Busy), r.Expected);
  }
}

TEST(PDFScanRules, ThePageMenuMovesOnlyInsideTheRow)
{
  const struct {
    // K is the page's number counted from 1. The first flag, back, needs K > 1 and the second,
    // next, K < Pages: page 1 of 1 has neither, page 3 of 4 both. The third is on in every row.
    int K, Pages;
    TPageMenuStates Expected;
  } rows[] = {
      {1, 1, {false, false, true}}, {1, 4, {false, true, true}}, {3, 4, {true, true, true}}, {4, 4, {true, false, true}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(testing::Message() << r.K << " of " << r.Pages);
    EXPECT_EQ(PageMenuStates(r.K, r.Pages), r.Expected);
  }
}

// Looks at the dialog exactly as SetUp leaves it, so changes to SetUp show up here first.
TEST_F(PDFScanDialog, OpensWithTheFolderNoPagesAndTheFirstDevice)
{
  EXPECT_EQ(form->VScanTitle->Legende(), "Ordner: Dokumente\\Post");
  EXPECT_EQ(form->LabelStatusSelect->Caption(), " Quellgerät: Testhaus Flachbett 1");
  EXPECT_EQ(form->LabelStatusCount->Caption(), " Seiten: 0");
  EXPECT_EQ(form->PagesCount(), 0);
  EXPECT_TRUE(form->btnScan->Enabled());
  EXPECT_FALSE(form->btnCreate->Enabled());
  EXPECT_FALSE(form->btnSaveProject->Enabled());
  EXPECT_FALSE(form->PanelProgress->isVisible());
  EXPECT_FALSE(form->VPopMenuPages->isVisible());
}

TEST_F(PDFScanDialog, ScannedPagesFormARowOfThumbnails)
{
  // One picture of a full A4 scan, which has to be shrunk, and two small ones that are kept: the
  // row and the stored page size must come out the same for both kinds.
  scanner.Pages = {TFakeScanner::MakePage(2480, 3508, 1), Solid(2), Solid(3)};
  for (int i = 0; i < 3; ++i)
    form->btnScanClick();
  EXPECT_EQ(scanner.Scans, 3);
  ASSERT_EQ(form->PagesCount(), 3);
  EXPECT_EQ(form->LabelStatusCount->Caption(), " Seiten: 3");
  EXPECT_EQ(Labels(), (QStringList{"Seite 1", "Seite 2", "Seite 3"}));
  for (int k = 1; k <= 3; ++k) {
    SCOPED_TRACE(k);
    // The thumbnails are 310 wide with gaps of 6, so they repeat every 316 pixels: page 3 starts
    // at 6 + 632 = 638. The label begins 2 pixels under the thumbnail, at 6 + 430 + 2 = 438.
    EXPECT_EQ(form->ViewImage(k)->geometry(), QRect(6 + 316 * (k - 1), 6, 310, 430));
    EXPECT_EQ(form->ViewLabel(k)->geometry(), QRect(6 + 316 * (k - 1), 438, 310, 20));
    EXPECT_EQ(Decoded(form->PagePng(k)).size(), QSize(2480, 3437));
  }
  // The buttons are brought up to date by the timer. Calling its handler directly does that at
  // once, without waiting for a tick.
  form->Timer1Timer();
  EXPECT_TRUE(form->btnCreate->Enabled());
  EXPECT_TRUE(form->btnSaveProject->Enabled());
  // A failing scan adds nothing and says why.
  scanner.Fails = {TScanStatus::NoPaper};
  form->btnScanClick();
  EXPECT_EQ(form->PagesCount(), 3);
  EXPECT_EQ(fake.Messages.Boxes.size(), 1u);
}

// Works on four pages of known colours, so Order shows after each step whether pages and
// thumbnails moved together. The menu's click handlers act on the page whose menu was opened last,
// so a PopImageMouseUp comes before each of them.
TEST_F(PDFScanDialog, MovesAndRemovalsRenumberPagesAndThumbnails)
{
  Hold(4);
  // The page menu of page 1 cannot move it back, the last page not on.
  form->PopImageMouseUp(1, QPoint(20, 20));
  EXPECT_TRUE(form->VPopMenuPages->isVisible());
  EXPECT_FALSE(form->popPopPagesBack->Enabled());
  EXPECT_TRUE(form->popPopPagesNext->Enabled());
  form->PopImageMouseUp(4, QPoint(20, 20));
  EXPECT_TRUE(form->popPopPagesBack->Enabled());
  EXPECT_FALSE(form->popPopPagesNext->Enabled());
  // The menu of the last page is the one most likely to stick out at the right; it has to lie
  // inside the visible part of the row.
  const QRect menu = form->VPopMenuPages->geometry();
  EXPECT_TRUE(QRect(QPoint(0, 0), form->ScrollBoxPages->size()).contains(menu));

  form->PopImageMouseUp(3, QPoint(5, 5));
  form->popPopPagesBackClick();
  EXPECT_FALSE(form->VPopMenuPages->isVisible());
  // Page 3 changed places with page 2.
  EXPECT_EQ(Order(), (std::vector<int>{1, 3, 2, 4}));
  // PageIndex keeps the place where the menu was opened; it does not follow the page to its new
  // place 2. The next action therefore opens the menu again.
  EXPECT_EQ(form->PageIndex(), 3);
  // Place 2 now holds colour 3; moving it on restores the first order.
  form->PopImageMouseUp(2, QPoint(5, 5));
  form->popPopPagesNextClick();
  EXPECT_EQ(Order(), (std::vector<int>{1, 2, 3, 4}));

  // The answers are used up in order: the first removal is refused and changes nothing, the second
  // goes through.
  fake.Messages.Answers = {ID::NO, ID::YES};
  form->PopImageMouseUp(2, QPoint(5, 5));
  form->popPopPagesDeleteClick();
  EXPECT_EQ(fake.Messages.Last().Text, "Soll die Seite 2 entfernt werden?");
  EXPECT_EQ(form->PagesCount(), 4);
  form->PopImageMouseUp(2, QPoint(5, 5));
  form->popPopPagesDeleteClick();
  EXPECT_EQ(Order(), (std::vector<int>{1, 3, 4}));
  // The labels follow the place and not the page: colours 3 and 4 are now "Seite 2" and "Seite 3".
  EXPECT_EQ(Labels(), (QStringList{"Seite 1", "Seite 2", "Seite 3"}));
  EXPECT_EQ(form->LabelStatusCount->Caption(), " Seiten: 3");
  // Three thumbnails and three captions. A seventh label would be one that the removed page left
  // behind in the row.
  EXPECT_EQ(form->ScrollBoxPages->widget()->findChildren<QLabel*>().size(), 6);

  fake.Messages.Answers = {ID::YES};
  form->PopImageMouseUp(1, QPoint(5, 5));
  form->popPopPagesClearClick();
  EXPECT_EQ(fake.Messages.Last().Text, "Sollen alle Seiten entfernt werden?");
  EXPECT_EQ(form->PagesCount(), 0);
  EXPECT_EQ(form->LabelStatusCount->Caption(), " Seiten: 0");
  EXPECT_TRUE(form->ScrollBoxPages->widget()->findChildren<QLabel*>().isEmpty());
  // New pages start the row again at the left.
  Hold(1, 7);
  // The first thumbnail's left edge again, so clearing also reset where the next one goes.
  EXPECT_EQ(form->ViewImage(1)->x(), 6);
  EXPECT_EQ(Order(), std::vector<int>{7});
}

TEST_F(PDFScanDialog, TheViewerShowsThePageWithItsNumber)
{
  Hold(2);
  fake.Messages.Boxes.clear();
  // No viewer is installed yet, so the double click only brings the notice.
  form->ViewImageDblClick(2);
  EXPECT_EQ(fake.Messages.Texts(), QStringList{QString::fromUtf8(ScanPageViewerFollowsText)});
  QString caption;
  QImage shown;
  // The viewer is installed for the program and not for this dialog, and the lambda writes to
  // local variables. It has to be taken out again below before they go out of scope.
  SetScanPageViewer([&](QWidget*, const QString& c, const QImage& page) {
    caption = c;
    shown = page;
  });
  form->PopImageMouseUp(2, QPoint(5, 5));
  form->popPagesViewClick();
  SetScanPageViewer({});
  EXPECT_EQ(caption, "Scanprogramm - Seite 2");
  // The viewer receives the whole page in full size, not the thumbnail.
  EXPECT_EQ(shown.pixel(ScanPageWidth / 2, ScanPageHeight / 2), PageColour(2).rgb());
}

TEST_F(PDFScanDialog, FourFilesWithEightHeldAddTwoAndSaySoOnce)
{
  // Eight pages leave room for two, so of the four files the first two are taken and the others
  // dropped.
  Hold(8);
  QStringList files;
  for (int i = 1; i <= 4; ++i) {
    files << folder + QStringLiteral("bild%1.png").arg(i);
    // Colours 11 to 14, apart from the held 1 to 8, so Order tells which of the files got in.
    ASSERT_TRUE(Solid(10 + i).save(files.last()));
  }
  fake.FileLists.Answers.push_back(files);
  form->btnFileClick();
  EXPECT_EQ(fake.FileLists.Calls.back().Caption, "Dateien hinzufügen...");
  EXPECT_EQ(form->PagesCount(), 10);
  EXPECT_EQ(Order(), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 11, 12}));
  // Two files are dropped but there is one message and one beep for them together.
  EXPECT_EQ(fake.Messages.Texts(),
            QStringList{"Es konnten nicht alle Dateien hinzugefügt werden, da die max. Seitenzahl überschritten wurde."});
  EXPECT_EQ(fake.Messages.Beeps, 1);
  form->Timer1Timer();
  EXPECT_FALSE(form->btnScan->Enabled());
  EXPECT_FALSE(form->btnWIAScan->Enabled());
  EXPECT_FALSE(form->btnFile->Enabled());
  EXPECT_TRUE(form->btnCreate->Enabled());
  // No path adds an eleventh page.
  form->btnScanClick();
  form->btnWIAScanClick();
  // The handlers were called directly, past the disabled buttons, so the limit must also be kept
  // inside them: the scanner was not even asked.
  EXPECT_EQ(scanner.Scans, 0);
  EXPECT_EQ(form->PagesCount(), 10);
}

TEST_F(PDFScanDialog, UnreadablePictureFilesAreNamedTogether)
{
  const QString good = folder + "gut.png";
  ASSERT_TRUE(Solid(5).save(good));
  const QString broken = Write("kaputt.jpg", "kein Bild");
  const QString empty = Write("leer.png", "");
  // The readable file stands between the two broken ones, so the page can only arrive if the
  // dialog goes on after a failure. The message lists the others in the order chosen.
  fake.FileLists.Answers.push_back({broken, good, empty});
  form->btnFileClick();
  EXPECT_EQ(Order(), std::vector<int>{5});
  ASSERT_EQ(fake.Messages.Boxes.size(), 1u);
  EXPECT_TRUE(fake.Messages.Last().Text.contains("kaputt.jpg\nleer.png")) << fake.Messages.Last().Text.toStdString();
}

TEST_F(PDFScanDialog, AProjectKeepsEveryPixelAndItsOrder)
{
  Hold(3);
  // Makes the order 1, 3, 2, so a project that merely sorted its pages or kept the order of
  // scanning would be noticed.
  form->PopImageMouseUp(3, QPoint(5, 5));
  form->popPopPagesBackClick();
  const std::vector<int> order = Order();
  // Decoded now, because the dialog that holds these pages is replaced below.
  QList<QImage> pages;
  for (int k = 1; k <= 3; ++k)
    pages << Decoded(form->PagePng(k));
  // Chosen without an extension; the dialog has to add ".csp" itself.
  fake.FileDialogs.Answers.push_back(folder + "post");
  form->btnSaveProjectClick();
  EXPECT_EQ(fake.FileDialogs.Calls.back().Caption, "Projekt speichern...");
  EXPECT_EQ(fake.FileDialogs.Calls.back().Filter, "Marlevio Scan-Projekt (*.csp)|*.csp");
  ASSERT_TRUE(QFile::exists(folder + "post.csp"));
  // The literal is split because "\x013" would be read as one hexadecimal escape, and the length
  // is given because the text ends in a zero byte that would otherwise be lost.
  EXPECT_EQ(FileBytes(folder + "post.csp").mid(4, 3), QByteArray("\x01" "3\x00", 3));

  // The new dialog is built before the assignment deletes the old one, so both exist for a moment.
  form = std::make_unique<TFormPDFScan>();
  form->show();
  ASSERT_TRUE(ScannerSearchEnded(*form));
  // A page of another colour is held so that opening has something to replace and must ask.
  Hold(1, 9);
  fake.FileDialogs.Answers.push_back(folder + "post.csp");
  fake.Messages.Answers = {ID::YES};
  form->btnOpenProjectClick();
  EXPECT_EQ(fake.Messages.Last().Text, "Beim Öffnen eines Projektes werden die aktuellen Seiten ersetzt!\n"
                                       "Möchten Sie mit dem Laden des gewählten Projektes fortfahren?");
  ASSERT_EQ(form->PagesCount(), 3);
  EXPECT_EQ(Order(), order);
  EXPECT_EQ(Labels(), (QStringList{"Seite 1", "Seite 2", "Seite 3"}));
  for (int k = 1; k <= 3; ++k)
    EXPECT_EQ(Decoded(form->PagePng(k)), pages[k - 1]);
  EXPECT_EQ(form->LabelStatusCount->Caption(), " Seiten: 3");
}

TEST_F(PDFScanDialog, SavingOverAProjectAsksAndAFailureKeepsTheOldOne)
{
  Hold(2);
  const QString ro = folder + "ro/";
  // A small file system of 1 MiB of its own where the machine allows mounting; it can be switched
  // to read-only later, which also binds root. Otherwise ro is handled as a plain folder.
  TScratchMount mount(ro, 1 << 20);
  fake.FileDialogs.Answers.push_back(ro + "alt.csp");
  form->btnSaveProjectClick();
  const QByteArray before = FileBytes(ro + "alt.csp");
  ASSERT_EQ(before.left(4), QByteArray("\x03" "CSP"));
  // A third page makes the dialog's content differ from the saved file, so an overwrite would
  // change its bytes.
  Hold(1);
  fake.Messages.Answers = {ID::NO};
  // Given without the extension: the question has to be about the name after ".csp" was added, or
  // the old project would be replaced unasked.
  fake.FileDialogs.Answers.push_back(ro + "alt");
  form->btnSaveProjectClick();
  ASSERT_EQ(fake.Messages.Boxes.size(), 1u);
  EXPECT_EQ(fake.Messages.Last().Text, "Die Datei \"" + ro + "alt.csp\" existiert bereits! Überschreiben?");
  EXPECT_EQ(FileBytes(ro + "alt.csp"), before);

  // Two ways to forbid writing: the mount turned read-only, or a folder without write permission.
  // Root ignores permissions, so the second way does not count for root and the rest is skipped.
  const bool writeProtected = mount.Mounted() ? mount.MakeReadOnly()
                              : geteuid() != 0 && QFile::setPermissions(ro, QFile::ReadOwner | QFile::ExeOwner);
  if (!writeProtected)
    GTEST_SKIP() << "no way to protect a folder here";
  fake.Messages.Answers = {ID::YES};
  fake.FileDialogs.Answers.push_back(ro + "alt.csp");
  form->btnSaveProjectClick();
  // Given back before the checks, so a failure there leaves no folder that later cleaning cannot
  // empty.
  if (!mount.Mounted())
    QFile::setPermissions(ro, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  // Only the start is compared; the reason behind it depends on how writing was prevented.
  EXPECT_TRUE(fake.Messages.Last().Text.startsWith("Das Projekt \"alt.csp\" konnte nicht gespeichert werden"))
      << fake.Messages.Last().Text.toStdString();
  EXPECT_EQ(FileBytes(ro + "alt.csp"), before);
  EXPECT_EQ(form->PagesCount(), 3);
}

TEST_F(PDFScanDialog, HostileProjectsAreRefusedWithTheHeldPagesKept)
{
  QByteArray png;
  {
    QBuffer b(&png);
    b.open(QIODevice::WriteOnly);
    Solid(1, QSize(64, 64)).save(&b, "PNG");
  }
  // Four bytes, lowest first: 300 becomes 2C 01 00 00. This is the length that stands before each
  // page's PNG data in a project.
  auto le32 = [](qint64 v) {
    QByteArray out;
    for (int i = 0; i < 4; ++i)
      out.append(char((quint64(v) >> (8 * i)) & 0xFF));
    return out;
  };
  // Common start of the crafted files. It is split after \x03 and \x01 because the C and the 1
  // that follow are hexadecimal digits and would be drawn into the escape; the 7 keeps the zero
  // byte at the end.
  const QByteArray head("\x03" "CSP\x01" "1\x00", 7);
  // A PNG whose header is whole but whose picture data is cut: only decoding finds it.
  const QByteArray cut = png.left(png.indexOf("IDAT") + 12);
  // Each row breaks one thing: the signature, a length of zero, a length twice the data present, a
  // second page that is no PNG after a good first, and a page cut in its data. Message is the part
  // of the text that must name the fault or the page number.
  const struct {
    const char* Name;
    QByteArray Bytes;
    const char* Message;
  } rows[] = {
      {"no project", QByteArray("PK\x03\x04 kein Projekt"), "Die gewählte Datei ist keine Projektdatei!"},
      {"length 0", head + le32(0) + png, "Seite 1"},
      {"length past the end", head + le32(png.size() * 2) + png, "Seite 1"},
      {"second page not PNG", head + le32(png.size()) + png + le32(4) + "GIF8", "Seite 2"},
      {"picture data cut", head + le32(cut.size()) + cut, "Seite 1"},
  };
  Hold(2);
  const std::vector<int> held = Order();
  for (const auto& r : rows) {
    SCOPED_TRACE(r.Name);
    fake.Messages.Boxes.clear();
    fake.Messages.Answers = {ID::YES};
    fake.FileDialogs.Answers.push_back(Write("feind.csp", r.Bytes));
    form->btnOpenProjectClick();
    // The first box is the question whether to replace the held pages, the second the refusal.
    ASSERT_EQ(fake.Messages.Boxes.size(), 2u);
    EXPECT_TRUE(fake.Messages.Last().Text.contains(QString::fromUtf8(r.Message))) << fake.Messages.Last().Text.toStdString();
    EXPECT_EQ(fake.Messages.Last().Type, TMsgDlgType::mtError);
    // With the broken second page a good first one had already been read; it must not have
    // replaced or joined the held ones.
    EXPECT_EQ(Order(), held);
    EXPECT_EQ(form->LabelStatusCount->Caption(), " Seiten: 2");
    EXPECT_FALSE(form->PanelProgress->isVisible());
  }
  // Answering the replace question with No does not even read the file.
  fake.Messages.Answers = {ID::NO};
  fake.FileDialogs.Answers.push_back(folder + "gibt-es-nicht.csp");
  form->btnOpenProjectClick();
  // The chosen file does not exist, so an attempt to read it would have put an error box after the
  // question.
  EXPECT_EQ(fake.Messages.Last().Type, TMsgDlgType::mtConfirmation);
  EXPECT_EQ(Order(), held);
}

TEST_F(PDFScanDialog, ThePdfHoldsOneA4PagePerPageInOrder)
{
  if (!HavePoppler())
    GTEST_SKIP() << "poppler-utils missing";
  // Three colour pages and a grey one; moving the first on gives the order 2, 1, 3, grey, which
  // the checks of the PDF's pictures rely on.
  Hold(3);
  // A grey page stays one channel in the PDF as it was in the project.
  QImage grey(200, 280, QImage::Format_Grayscale8);
  grey.fill(90);
  ASSERT_TRUE(form->AddScannedPage(grey));
  form->PopImageMouseUp(1, QPoint(5, 5));
  form->popPopPagesNextClick();
  form->Timer1Timer();
  EXPECT_TRUE(form->btnCreate->Enabled());
  fake.FileDialogs.Answers.push_back(folder + "brief");
  // Yes to opening the finished PDF, so the fake shell must have been given its path with the
  // added extension.
  fake.Messages.Answers = {ID::YES};
  form->btnCreateClick();
  ASSERT_FALSE(fake.FileDialogs.Calls.empty());
  EXPECT_EQ(fake.FileDialogs.Calls.back().Caption, "Speichern unter...");
  EXPECT_EQ(fake.FileDialogs.Calls.back().Filter, "PDF-Datei (*.pdf)|*.pdf");
  EXPECT_EQ(fake.FileDialogs.Calls.back().Dir, folder);
  ASSERT_EQ(fake.Messages.Boxes.size(), 1u) << fake.Messages.Texts().join('\n').toStdString();
  EXPECT_EQ(fake.Messages.Last().Text, "Die PDF-Datei wurde erstellt.\nSoll die Datei jetzt geöffnet werden?");
  EXPECT_EQ(fake.Shell.Files, QStringList{folder + "brief.pdf"});
  EXPECT_EQ(form->PagesCount(), 4);
  EXPECT_FALSE(form->PanelProgress->isVisible());

  const TScanPdfRead pdf = ReadScanPdf(folder + "brief.pdf");
  EXPECT_EQ(pdf.Pages, 4);
  EXPECT_TRUE(pdf.A4);
  // Each page is embedded as one picture of the full 2480 x 3437 pixels at the same resolution in
  // both directions. The grey page is last and has to be "gray", not a colour picture that looks
  // grey.
  EXPECT_EQ(pdf.Images, (QStringList{"jpeg 2480x3437 rgb 300x300", "jpeg 2480x3437 rgb 300x300",
                                     "jpeg 2480x3437 rgb 300x300", "jpeg 2480x3437 gray 300x300"}));
  // The pages in the order shown: the colours of pages 2, 1, 3, then the grey one.
  ToolOutput(QStringLiteral("pdfimages"), {QStringLiteral("-j"), folder + "brief.pdf", folder + "bild"});
  const QColor expected[] = {PageColour(2), PageColour(1), PageColour(3), QColor(90, 90, 90)};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    // pdfimages numbers its files from 0 with three digits, so i = 0 is bild-000.jpg.
    const QImage image(folder + QStringLiteral("bild-%1.jpg").arg(i, 3, 10, QLatin1Char('0')));
    ASSERT_EQ(image.size(), QSize(ScanPageWidth, ScanPageHeight));
    const QColor c = image.pixelColor(ScanPageWidth / 2, ScanPageHeight / 2);
    // JPEG changes colours a little, hence a tolerance. The expected colours lie further apart
    // than that in at least one channel, so swapped pages are still told apart.
    EXPECT_NEAR(c.red(), expected[i].red(), 6);
    EXPECT_NEAR(c.green(), expected[i].green(), 6);
    EXPECT_NEAR(c.blue(), expected[i].blue(), 6);
    // The white page around the picture.
    EXPECT_GE(qGray(image.pixel(10, 10)), 250);
  }
}

TEST_F(PDFScanDialog, APdfThatCannotBeWrittenIsNoSuccess)
{
  Hold(2);
  const QString ro = folder + "ro/";
  TScratchMount mount(ro, 1 << 20);
  const QString old = ro + "alt.pdf";
  {
    // The block closes the file, so its bytes are written before the dialog looks at it.
    QFile f(old);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("bisher");
  }
  // An existing file answered No stays as it was.
  fake.Messages.Answers = {ID::NO};
  fake.FileDialogs.Answers.push_back(ro + "alt");
  form->btnCreateClick();
  EXPECT_EQ(fake.Messages.Texts(), QStringList{"Die Datei \"" + old + "\" existiert bereits! Überschreiben?"});
  EXPECT_EQ(FileBytes(old), "bisher");

  // A file the desktop cannot open is named, after the PDF was reported as written.
  fake.Messages.Boxes.clear();
  fake.Messages.Answers = {ID::YES};
  // From here on the fake shell reports that the file could not be opened.
  fake.Shell.Result = false;
  fake.FileDialogs.Answers.push_back(folder + "ohne-programm");
  form->btnCreateClick();
  EXPECT_EQ(fake.Messages.Texts(),
            (QStringList{"Die PDF-Datei wurde erstellt.\nSoll die Datei jetzt geöffnet werden?",
                         "Die PDF-Datei \"ohne-programm.pdf\" wurde erstellt, ließ sich aber nicht öffnen. "
                         "Öffnen Sie sie bitte mit Ihrem PDF-Programm."}));

  const bool writeProtected = mount.Mounted() ? mount.MakeReadOnly()
                              : geteuid() != 0 && QFile::setPermissions(ro, QFile::ReadOwner | QFile::ExeOwner);
  if (!writeProtected)
    GTEST_SKIP() << "no way to protect a folder here";
  fake.Messages.Boxes.clear();
  // The first Yes answers the overwrite question. The second lies ready for a question about
  // opening the PDF, which must not come: the two boxes expected are the overwrite question and
  // the error.
  fake.Messages.Answers = {ID::YES, ID::YES};
  // The call before tried to open its PDF; without clearing, that entry would hide whether this
  // one did.
  fake.Shell.Files.clear();
  fake.FileDialogs.Answers.push_back(old);
  form->btnCreateClick();
  if (!mount.Mounted())
    QFile::setPermissions(ro, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  ASSERT_EQ(fake.Messages.Boxes.size(), 2u) << fake.Messages.Texts().join('\n').toStdString();
  EXPECT_EQ(fake.Messages.Last().Type, TMsgDlgType::mtError);
  EXPECT_TRUE(fake.Messages.Last().Text.startsWith("Die PDF-Datei \"" + old + "\" konnte nicht erstellt werden."))
      << fake.Messages.Last().Text.toStdString();
  EXPECT_TRUE(fake.Shell.Files.isEmpty());
  EXPECT_EQ(FileBytes(old), "bisher");
  EXPECT_EQ(form->PagesCount(), 2);
}

// The loops over the pages: clicks, keys and closing while they run do nothing, not even
// afterwards from the queue.
TEST_F(PDFScanDialog, ClicksDuringTheLoopsOverThePagesDoNothing)
{
  Hold(3);
  // Both long operations run through the same disturbances. A question that a click or key wrongly
  // raised would appear in the recorded messages and break the comparison with Messages.
  const struct {
    const char* Caption;
    const char* File;
    void (TFormPDFScan::*Click)();
    QStringList Messages; // what the dialog says after the loop (every question answered No)
  } loops[] = {
      {"Projekt wird gespeichert...", "ruhig.csp", &TFormPDFScan::btnSaveProjectClick, {}},
      {"PDF-Datei wird erstellt...", "ruhig.pdf", &TFormPDFScan::btnCreateClick,
       {"Die PDF-Datei wurde erstellt.\nSoll die Datei jetzt geöffnet werden?"}},
  };
  for (const auto& loop : loops) {
    SCOPED_TRACE(loop.Caption);
    std::vector<int> steps;
    // Collected with && on every step and checked once afterwards, so one bad step is enough to
    // turn them false.
    bool progressShown = true;
    bool everyButtonOff = true;
    // Called from inside the running loop, once per page. Everything in here happens while the
    // operation is still on the stack.
    form->OnPageStep = [&](int page) {
      steps.push_back(page);
      progressShown = progressShown && form->PanelProgress->isVisible()
                      && form->LabelProgress->text() == QStringLiteral("Seite %1 von 3").arg(page)
                      && form->VCapProgress->Caption() == loop.Caption;
      // Even the close button is off, unlike during a scan, where it stays on to stop the scan.
      for (TVistaQuadButton* b : form->PanelMenu->findChildren<TVistaQuadButton*>())
        everyButtonOff = everyButtonOff && !b->Enabled();
      // Delivered at once, straight to the disabled button.
      QTest::mouseClick(form->btnCancel, Qt::LeftButton);
      // Clicks and keys waiting in the queue do not act after the loop either.
      const QPointF centre = QRectF(form->btnCancel->rect()).center();
      const QPointF global = form->btnCancel->mapToGlobal(centre);
      // Posted events stay in the queue until events are next processed, which may be after the
      // loop when the buttons work again. Qt takes ownership of them, so they are not deleted
      // here.
      QCoreApplication::postEvent(form->btnCancel, new QMouseEvent(QEvent::MouseButtonPress, centre, global, Qt::LeftButton,
                                                                   Qt::LeftButton, Qt::NoModifier));
      QCoreApplication::postEvent(form->btnCancel, new QMouseEvent(QEvent::MouseButtonRelease, centre, global, Qt::LeftButton,
                                                                   Qt::NoButton, Qt::NoModifier));
      QCoreApplication::postEvent(form.get(), new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
      // Called past the disabled button: the handlers themselves must refuse while the loop runs,
      // as must closing the window and the page menu below.
      form->btnCancelClick();
      form->close();
      QTest::keyClick(form.get(), Qt::Key_Escape);
      form->PopImageMouseUp(1, QPoint(5, 5));
      form->popPopPagesClearClick();
    };
    fake.Messages.Boxes.clear();
    fake.Messages.Answers = {ID::NO};
    fake.FileDialogs.Answers.push_back(folder + loop.File);
    (form.get()->*loop.Click)();
    EXPECT_EQ(steps, (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(progressShown);
    EXPECT_TRUE(everyButtonOff);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->PagesCount(), 3);
    EXPECT_EQ(fake.Messages.Texts(), loop.Messages);
    EXPECT_FALSE(form->PanelProgress->isVisible());
    // Delivers whatever is still queued from the steps. A surviving click or Escape would close
    // the window now.
    QApplication::processEvents();
    EXPECT_TRUE(form->isVisible());
  }
  EXPECT_EQ(ReadScanProject(FileBytes(folder + "ruhig.csp")).Pages.size(), 3);
  EXPECT_TRUE(FileBytes(folder + "ruhig.pdf").startsWith("%PDF-"));
  EXPECT_TRUE(fake.Shell.Files.isEmpty());
  form->Timer1Timer();
  EXPECT_TRUE(form->btnCancel->Enabled());
  // Afterwards the same click closes the dialog.
  QTest::mouseClick(form->btnCancel, Qt::LeftButton);
  EXPECT_FALSE(form->isVisible());
}

// Sheets of 200 x 280 mm scanned at 96 (the screen's resolution), 150, 200, 300 and 600
// dpi, some added as saved scan files, measured on poppler's rendering of the PDF: each as
// large as its paper. A picture that states no resolution (a file whose header names
// none) keeps its pixels, as 300 dpi.
TEST_F(PDFScanDialog, EveryPageTakesItsPaperSizeWhateverItsResolution)
{
  if (!HavePoppler())
    GTEST_SKIP() << "poppler-utils missing";
  // Chosen to fit on the page at its true size: at 300 dpi it takes 2362 x 3307 of 2480 x 3437
  // pixels.
  const QSizeF sheet(200, 280);
  // The file's bytes as saved, or with its resolution taken out.
  const auto stated = [](const QByteArray& bytes) { return bytes; };
  const auto unstated = [](QByteArray png) {
    // A PNG chunk is 4 bytes length, 4 bytes name, the data and 4 bytes checksum. pHYs has 9 bytes
    // of data, together 21, and starts 4 bytes before its name. Removing it whole leaves a valid
    // PNG.
    png.remove(png.indexOf("pHYs") - 4, 21);
    return png;
  };
  const struct {
    const char* What;
    int Dpi;
    const char* File; // the format of a saved file; nullptr: the scanner's picture
    std::function<QByteArray(QByteArray)> Bytes;
    QSizeF Scanned;
    // Equal to Scanned when the resolution is known. The PNG stripped of it has the pixels of 96
    // dpi drawn at 300, so 200 x 280 mm shrinks to 64 x 89.6 mm.
    QSizeF Mm; // on the PDF's page
  } rows[] = {
      {"96 dpi", 96, nullptr, stated, sheet, sheet},
      {"150 dpi", 150, nullptr, stated, sheet, sheet},
      {"200 dpi", 200, nullptr, stated, sheet, sheet},
      {"300 dpi", 300, nullptr, stated, sheet, sheet},
      {"600 dpi", 600, nullptr, stated, sheet, sheet},
      {"150 dpi, saved file", 150, "png", stated, sheet, sheet},
      {"96 dpi, saved PNG", 96, "png", stated, sheet, sheet},
      {"96 dpi, saved JPEG", 96, "jpg", stated, sheet, sheet},
      {"96 dpi, saved BMP", 96, "bmp", stated, sheet, sheet},
      {"no resolution", 0, nullptr, stated, {100, 80}, {100, 80}},
      {"a PNG that names none", 96, "png", unstated, sheet, sheet * (96 / 300.0)},
  };
  // In PDFs of at most six pages, a window at most holding ten.
  const int count = int(std::size(rows));
  // The eleven rows make two PDFs, rows 0 to 5 and 6 to 10. Each batch gets a new dialog, so its
  // pages start at 1.
  for (int first = 0; first < count; first += 6) {
    const int last = std::min(count, first + 6);
    form = std::make_unique<TFormPDFScan>();
    form->PDFScanFilePath = folder;
    form->show();
    ASSERT_TRUE(ScannerSearchEnded(*form));
    fake.Messages.Boxes.clear();
    for (int i = first; i < last; ++i) {
      const auto& r = rows[i];
      SCOPED_TRACE(r.What);
      const QImage picture = ScannedSheet(r.Scanned, r.Dpi);
      if (r.File) {
        QByteArray bytes;
        // Saved into memory first, so r.Bytes can alter the file's bytes before they reach the
        // disk. Saving the picture also stores its resolution in the format's own way.
        QBuffer buffer(&bytes);
        ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
        ASSERT_TRUE(picture.save(&buffer, r.File));
        const QString file = Write(QStringLiteral("gescannt%1.").arg(i) + r.File, r.Bytes(bytes));
        fake.FileLists.Answers.push_back({file});
        form->btnFileClick();
      } else {
        ASSERT_TRUE(form->AddScannedPage(picture));
      }
    }
    ASSERT_EQ(form->PagesCount(), last - first);
    const QString name = folder + QStringLiteral("massstab%1").arg(first);
    fake.FileDialogs.Answers.push_back(name);
    fake.Messages.Answers = {ID::NO};
    form->btnCreateClick();
    ASSERT_EQ(fake.Messages.Texts(), QStringList{"Die PDF-Datei wurde erstellt.\nSoll die Datei jetzt geöffnet werden?"});
    const TScanPdfRead pdf = ReadScanPdf(name + ".pdf");
    EXPECT_TRUE(pdf.A4);
    // The sheets are grey and all pages have the same pixel size whatever the scan's resolution
    // was; the scale lies in how large the sheet is drawn on the page.
    EXPECT_EQ(pdf.Images, QStringList(last - first, QStringLiteral("jpeg 2480x3437 gray 300x300")));
    constexpr int RenderDpi = 100;
    const QList<QImage> pages = RenderedPages(name + ".pdf", name + "-seite", RenderDpi);
    ASSERT_EQ(pages.size(), last - first);
    for (int i = first; i < last; ++i) {
      SCOPED_TRACE(rows[i].What);
      const QSizeF drawn = DarkExtentMm(pages[i - first], RenderDpi);
      // pages holds only this batch, hence i - first: row 6 is page 0 of the second PDF.
      EXPECT_NEAR(drawn.width(), rows[i].Mm.width(), 1.0);
      EXPECT_NEAR(drawn.height(), rows[i].Mm.height(), 1.0);
    }
  }
}

// A disk with a few KiB left takes the start of the file and then refuses the rest: the
// reason is named, and neither a piece of the new file nor a temporary file is left.
TEST_F(PDFScanDialog, AFullDiskIsNamedAndLeavesNoHalfFile)
{
  Hold(2);
  const QString full = folder + "voll/";
  // 256 KiB, small enough to be filled quickly. A limited space needs a mounted file system, so
  // there is no substitute by permissions here.
  TScratchMount mount(full, 256 << 10);
  if (!mount.Mounted())
    GTEST_SKIP() << "no file system of its own here (needs root)";
  const QString old = full + "alt.pdf";
  {
    QFile f(old);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("bisher");
  }
  struct statvfs fs {};
  ASSERT_EQ(::statvfs(QFile::encodeName(full).constData(), &fs), 0);
  // Free blocks times their size, counting what ordinary users may use.
  const qint64 room = qint64(fs.f_bavail) * qint64(fs.f_frsize);
  {
    // Fills the disk up to a remainder of 8 KiB. Closing the filler at the end of the block makes
    // sure that the space is really taken before the dialog writes.
    QFile filler(full + "fast-voll");
    ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
    ASSERT_EQ(filler.write(QByteArray(room - 8 * 1024, 'F')), room - 8 * 1024);
  }
  // Hidden files are listed too, since a temporary file may have a name starting with a dot.
  const QStringList before = QDir(full).entryList(QDir::Files | QDir::Hidden);
  const QString noSpace = QString::fromUtf8("Auf dem Datenträger ist nicht genügend Speicherplatz verfügbar.");
  const struct {
    const char* What;
    QString Name;
    void (TFormPDFScan::*Click)();
    QString Message;
  } rows[] = {
      {"PDF over an old one", old, &TFormPDFScan::btnCreateClick,
       "Die PDF-Datei \"" + old + "\" konnte nicht erstellt werden. " + noSpace},
      {"new PDF", full + "neu.pdf", &TFormPDFScan::btnCreateClick,
       "Die PDF-Datei \"" + full + "neu.pdf\" konnte nicht erstellt werden. " + noSpace},
      {"project", full + "projekt.csp", &TFormPDFScan::btnSaveProjectClick,
       "Das Projekt \"projekt.csp\" konnte nicht gespeichert werden: " + noSpace},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.What);
    fake.Messages.Boxes.clear();
    // Used by the first row, where a file of that name exists and the overwrite question comes
    // first.
    fake.Messages.Answers = {ID::YES};
    fake.FileDialogs.Answers.push_back(r.Name);
    (form.get()->*r.Click)();
    ASSERT_FALSE(fake.Messages.Boxes.empty());
    // Compared as std::string, which gtest prints as readable text when they differ.
    EXPECT_EQ(fake.Messages.Last().Text.toStdString(), r.Message.toStdString());
    EXPECT_EQ(fake.Messages.Last().Type, TMsgDlgType::mtError);
    EXPECT_EQ(QDir(full).entryList(QDir::Files | QDir::Hidden), before);
    EXPECT_EQ(FileBytes(old), "bisher");
    EXPECT_TRUE(fake.Shell.Files.isEmpty());
    EXPECT_EQ(form->PagesCount(), 2);
    // A failed write must not count as saved, or the window would later close without asking and
    // lose the pages.
    EXPECT_TRUE(form->Unsaved());
  }
}

// Pages that are in no project and no PDF are not closed away unasked: every way of
// closing asks, "Abbrechen" keeps the window, "Nein" gives them up, "Ja" saves a project
// first. Pages that were saved, as a project or a PDF, close without a question.
TEST_F(PDFScanDialog, ClosingWithUnsavedPagesAsksFirst)
{
  const QString question = QString::fromUtf8("Die eingelesenen Seiten sind weder als Projekt noch als PDF-Datei gespeichert.\n"
                                             "Sollen sie vor dem Schließen als Projekt gespeichert werden?");
  // A new window for each case, as the cases end with the window closed. Nothing is held, so each
  // case decides what is unsaved.
  auto fresh = [&] {
    form = std::make_unique<TFormPDFScan>();
    form->PDFScanFilePath = folder;
    form->show();
    ASSERT_TRUE(ScannerSearchEnded(*form));
  };
  const struct {
    const char* Way;
    std::function<void(TFormPDFScan&)> Close;
  } ways[] = {
      {"Dialog schließen", [](TFormPDFScan& f) { f.btnCancelClick(); }},
      {"Escape", [](TFormPDFScan& f) { QTest::keyClick(&f, Qt::Key_Escape); }},
      {"the window's frame", [](TFormPDFScan& f) { f.close(); }},
  };
  for (const auto& way : ways) {
    SCOPED_TRACE(way.Way);
    fresh();
    Hold(2);
    fake.Messages.Boxes.clear();
    // The same window is closed twice: after Cancel it must still be usable, pages included, and
    // able to ask again; then No lets it go.
    fake.Messages.Answers = {ID::CANCEL};
    way.Close(*form);
    ASSERT_EQ(fake.Messages.Texts(), QStringList{question});
    EXPECT_EQ(fake.Messages.Last().Flags, MB::YESNOCANCEL);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->PagesCount(), 2);
    fake.Messages.Boxes.clear();
    fake.Messages.Answers = {ID::NO};
    way.Close(*form);
    EXPECT_EQ(fake.Messages.Texts(), QStringList{question});
    EXPECT_FALSE(form->isVisible());
  }

  // "Ja": the project's save dialog; cancelled there, the window stays.
  fresh();
  Hold(3);
  fake.Messages.Boxes.clear();
  fake.Messages.Answers = {ID::YES};
  fake.FileDialogs.Answers.push_back(QString());
  form->btnCancelClick();
  EXPECT_TRUE(form->isVisible());
  // The second attempt gives a name. It shows that the cancelled save dialog left the pages
  // unsaved and the question alive.
  fake.Messages.Answers = {ID::YES};
  fake.FileDialogs.Answers.push_back(folder + "gerettet");
  form->btnCancelClick();
  EXPECT_EQ(fake.FileDialogs.Calls.back().Caption, "Projekt speichern...");
  EXPECT_FALSE(form->isVisible());
  EXPECT_EQ(LoadScanProjectFile(folder + "gerettet.csp").Pages.size(), 3);

  // What leaves nothing to lose closes at once; what changes the pages after a save asks.
  const struct {
    const char* What;
    std::function<void()> Before;
    bool Asks;
  } states[] = {
      {"no pages", [] {}, false},
      {"saved as a project", [&] { Hold(2); ASSERT_TRUE(form->SaveScanProject(folder + "gespeichert.csp")); }, false},
      {"written as a PDF",
       [&] {
         Hold(2);
         fake.FileDialogs.Answers.push_back(folder + "geschrieben");
         fake.Messages.Answers = {ID::NO};
         form->btnCreateClick();
       },
       false},
      {"a project opened", [&] { ASSERT_TRUE(form->LoadScanProject(folder + "gerettet.csp")); }, false},
      {"every page removed",
       [&] {
         Hold(2);
         fake.Messages.Answers = {ID::YES};
         form->PopImageMouseUp(1, QPoint(5, 5));
         form->popPopPagesClearClick();
       },
       false},
      {"moved after the save",
       [&] {
         Hold(2);
         ASSERT_TRUE(form->SaveScanProject(folder + "vorher.csp"));
         form->PopImageMouseUp(2, QPoint(5, 5));
         form->popPopPagesBackClick();
       },
       true},
      {"one removed after the save",
       [&] {
         Hold(2);
         ASSERT_TRUE(form->SaveScanProject(folder + "vorher.csp"));
         fake.Messages.Answers = {ID::YES};
         form->PopImageMouseUp(2, QPoint(5, 5));
         form->popPopPagesDeleteClick();
       },
       true},
      {"added after the save",
       [&] {
         Hold(1);
         ASSERT_TRUE(form->SaveScanProject(folder + "vorher.csp"));
         Hold(1, 5);
       },
       true},
  };
  for (const auto& state : states) {
    SCOPED_TRACE(state.What);
    fresh();
    state.Before();
    // Cleared after Before, whose own questions about deleting or opening do not count here.
    fake.Messages.Boxes.clear();
    // No gives up the pages, so the window closes in every state, asked or not.
    fake.Messages.Answers = {ID::NO};
    form->btnCancelClick();
    EXPECT_EQ(fake.Messages.Texts(), state.Asks ? QStringList{question} : QStringList{});
    EXPECT_FALSE(form->isVisible());
  }
  // The question as the real message service draws it, for a person to look at:
  // <build>/screenshots/scan-pdf-close-question.png.
  const auto box = MakeMessageBox(question, QString::fromUtf8("Bestätigung"), MB::ICONQUESTION | MB::YESNOCANCEL);
  box->show();
  QApplication::processEvents();
  QDir().mkpath(TestBinaryDir() + "/screenshots");
  EXPECT_TRUE(box->grab().save(TestBinaryDir() + "/screenshots/scan-pdf-close-question.png"));
  box->hide();
}

TEST_F(PDFScanDialog, WithoutAScannerFilesAndProjectsStayUsable)
{
  // SetUp's dialog has already found the device. The list is emptied first and a second dialog
  // made, which searches again and finds none.
  scanner.DeviceList.clear();
  form = std::make_unique<TFormPDFScan>();
  form->show();
  ASSERT_TRUE(ScannerSearchEnded(*form));
  EXPECT_TRUE(form->isVisible());
  EXPECT_EQ(form->LabelStatusSelect->Caption(), " Kein Quellgerät gefunden");
  EXPECT_FALSE(form->btnScan->Enabled());
  EXPECT_TRUE(form->btnFile->Enabled());
  EXPECT_TRUE(form->btnOpenProject->Enabled());
  // Called past the disabled button, the handler has to notice the missing device itself.
  form->btnScanClick();
  EXPECT_EQ(fake.Messages.Texts(), QStringList{"Kein Quellgerät gefunden!"});
  const QString file = folder + "foto.png";
  ASSERT_TRUE(Solid(4).save(file));
  fake.FileLists.Answers.push_back({file});
  form->btnFileClick();
  EXPECT_EQ(form->PagesCount(), 1);
}

TEST_F(PDFScanDialog, CancelDuringAScanStopsItAndClosesAfter)
{
  Hold(1);
  bool onlyCloseOn = false;
  // Runs inside the scan as its data arrives. Only the first piece acts, so the close button is
  // pressed once.
  scanner.DuringScan = [&](int chunk) {
    if (chunk != 1)
      return;
    onlyCloseOn = form->btnCancel->Enabled() && !form->btnFile->Enabled() && !form->btnCreate->Enabled();
    form->btnCancelClick();
    // The window must not disappear while the scan is still running beneath it; it closes when the
    // scan has come back.
    EXPECT_TRUE(form->isVisible());
  };
  // The page held was never saved: the question comes once the scan has stopped.
  fake.Messages.Answers = {ID::NO};
  form->btnScanClick();
  EXPECT_TRUE(onlyCloseOn);
  EXPECT_EQ(scanner.Cancels, 1);
  ASSERT_EQ(fake.Messages.Boxes.size(), 1u);
  EXPECT_EQ(fake.Messages.Last().Flags, MB::YESNOCANCEL);
  EXPECT_FALSE(form->isVisible());
  EXPECT_EQ(form->result(), MR::Cancel);
  // The cut-off scan added no page, and answering No dropped the one that was held.
  EXPECT_EQ(form->PagesCount(), 0);
}

TEST_F(PDFScanDialog, HelpOpensItsPage)
{
  form->btnHelpClick();
  EXPECT_EQ(fake.Help.Contexts, std::vector<int>{1041});
}

// Three pages of the driver's test scanner through the real service, kept as a project
// and written as a PDF of three A4 pages.
TEST(SaneScanner, ThreePagesOfTheTestScannerBecomeAProjectAndAThreePagePdf)
{
  // SANE finds its configuration through this variable, so it has to be set before the scanner
  // service is made.
  qputenv("SANE_CONFIG_DIR", MARLEVIO_SOURCE_DIR "/tests/sane");
  std::unique_ptr<IScanner> sane = MakeSaneScanner();
  // Only the options dialog is answered, as a user would: colour at 50 dpi.
  class TAnswered final : public IScanner {
  public:
    // Wraps the real scanner by reference: searching and scanning are passed on and only the two
    // dialogs are answered here. The real one has to outlive it, which the order of the
    // declarations ensures.
    explicit TAnswered(IScanner& real) : FReal(real) {}
    QList<TScanDevice> Devices() override { return FReal.Devices(); }
    // Takes the first device, or -1 for none, as there is nobody to choose.
    int SelectDevice(QWidget*, const QList<TScanDevice>& devices, int) override { return devices.isEmpty() ? -1 : 0; }
    bool EditOptions(QWidget*, const TScanDevice&, TScanOptions& options) override
    {
      options = TScanOptions{QStringLiteral("Color"), 50};
      return true;
    }
    TScanResult Scan(const TScanDevice& d, const TScanOptions& o, const std::function<bool()>& k) override
    {
      return FReal.Scan(d, o, k);
    }

  private:
    IScanner& FReal;
  } answered(*sane);
  TFakeServices fake;
  // Puts the wrapper in place of the scanner the dialog uses. Declared before the dialog, so the
  // dialog is gone first.
  TScopedScanner real(&answered);
  const QString folder = TestHome() + "/Mehrseitig/sane/";
  QDir().mkpath(folder);

  TFormPDFScan form;
  form.PDFScanFilePath = folder;
  form.show();
  ASSERT_TRUE(ScannerSearchEnded(form));
  EXPECT_EQ(form.LabelStatusSelect->Caption(), " Quellgerät: Noname frontend-tester (test:0)");
  for (int i = 0; i < 3; ++i)
    form.btnScanClick();
  ASSERT_EQ(form.PagesCount(), 3);
  // A failed scan would have left a message, whose text is then printed with the failure.
  EXPECT_TRUE(fake.Messages.Boxes.empty()) << fake.Messages.Texts().join('\n').toStdString();
  fake.FileDialogs.Answers.push_back(folder + "sane");
  form.btnSaveProjectClick();
  const TScanProject project = LoadScanProjectFile(folder + "sane.csp");
  ASSERT_EQ(project.Pages.size(), 3);
  // Byte for byte: the project stores the held PNG data without encoding it again.
  for (int k = 1; k <= 3; ++k)
    EXPECT_EQ(project.Pages[k - 1], form.PagePng(k));
  // The scan itself is small at 50 dpi; the stored page still has the full page's size.
  EXPECT_EQ(Decoded(project.Pages[0]).size(), QSize(2480, 3437));

  // Skipped only from here on, so the scan and the project have been tested even without poppler.
  if (!HavePoppler())
    GTEST_SKIP() << "poppler-utils missing";
  fake.FileDialogs.Answers.push_back(folder + "sane");
  fake.Messages.Answers = {ID::NO};
  form.btnCreateClick();
  EXPECT_EQ(fake.Messages.Texts(), QStringList{"Die PDF-Datei wurde erstellt.\nSoll die Datei jetzt geöffnet werden?"});
  const TScanPdfRead pdf = ReadScanPdf(folder + "sane.pdf");
  EXPECT_EQ(pdf.Pages, 3);
  EXPECT_TRUE(pdf.A4);
  EXPECT_EQ(pdf.Images,
            (QStringList{"jpeg 2480x3437 rgb 300x300", "jpeg 2480x3437 rgb 300x300", "jpeg 2480x3437 rgb 300x300"}));
}

// The test scanner's whole bed (60 x 60 mm) through the real window and the real options
// dialog, once at 150 and once at 300 dpi, the resolution chosen there as a user does;
// on poppler's rendering of the PDF both pages are 60 mm wide and high. For a person to
// look at: <build>/screenshots/scan-pdf-sane-options.png (the options at 150 dpi),
// scan-pdf-sane.png (the window with both pages), scan-pdf-sane-page1.png and -page2.png
// (the rendered PDF pages).
TEST(SaneScanner, PagesAt150And300DpiTakeTheirPaperSizeInThePdf)
{
  if (!HavePoppler())
    GTEST_SKIP() << "poppler-utils missing";
  qputenv("SANE_CONFIG_DIR", MARLEVIO_SOURCE_DIR "/tests/sane");
  std::unique_ptr<IScanner> sane = MakeSaneScanner();
  TFakeServices fake;
  TScopedScanner real(sane.get());
  const QString folder = TestHome() + "/Mehrseitig/sane-dpi/";
  // Starts empty, so no PDF from an earlier run brings up an overwrite question and no old page
  // picture is read as a rendered one.
  QDir(folder).removeRecursively();
  QDir().mkpath(folder);
  const QString shots = TestBinaryDir() + "/screenshots/";
  QDir().mkpath(shots);
  const QString suffix = qEnvironmentVariable("MARLEVIO_SCREENSHOT_SUFFIX");

  TFormPDFScan form;
  form.PDFScanFileRoot = QStringLiteral("Dokumente\\Post");
  form.PDFScanFilePath = folder;
  form.show();
  ASSERT_TRUE(ScannerSearchEnded(form));
  for (int dpi : {150, 300}) {
    SCOPED_TRACE(dpi);
    bool answered = false;
    // Clicking Scan opens a modal dialog and does not return until it is closed. The timer keeps
    // running in that dialog's event loop and operates it from there.
    QTimer answer;
    answer.setInterval(20);
    QObject::connect(&answer, &QTimer::timeout, [&] {
      // Null, or another window, until the options dialog is up; the timer then simply tries again
      // 20 ms later.
      auto* options = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      if (!options || !options->windowTitle().startsWith(QString::fromUtf8("Scaneinstellungen")))
        return;
      // Stopped before anything is pressed, so no later tick operates the dialog a second time.
      answer.stop();
      // The resolution's box is recognised by having the wanted entry; findText gives -1 in the
      // others. If none has it, answered stays false and the check after the click fails.
      for (QComboBox* box : options->findChildren<QComboBox*>())
        if (const int at = box->findText(QStringLiteral("%1 dpi").arg(dpi)); at >= 0) {
          box->setCurrentIndex(at);
          answered = true;
        }
      if (dpi == 150)
        options->grab().save(shots + "scan-pdf-sane-options" + suffix + ".png");
      for (QPushButton* button : options->findChildren<QPushButton*>())
        if (button->text() == QStringLiteral("Scannen"))
          QTest::mouseClick(button, Qt::LeftButton);
    });
    answer.start();
    // Returns when the dialog was answered and the scan is over, so the page is held by then.
    QTest::mouseClick(form.btnScan, Qt::LeftButton);
    EXPECT_TRUE(answered);
  }
  ASSERT_EQ(form.PagesCount(), 2);
  EXPECT_TRUE(fake.Messages.Boxes.empty()) << fake.Messages.Texts().join('\n').toStdString();
  QApplication::processEvents();
  EXPECT_TRUE(form.grab().save(shots + "scan-pdf-sane" + suffix + ".png"));

  fake.FileDialogs.Answers.push_back(folder + "zwei-aufloesungen");
  fake.Messages.Answers = {ID::NO};
  QTest::mouseClick(form.btnCreate, Qt::LeftButton);
  ASSERT_EQ(fake.Messages.Texts(), QStringList{"Die PDF-Datei wurde erstellt.\nSoll die Datei jetzt geöffnet werden?"});
  const QString pdf = folder + "zwei-aufloesungen.pdf";
  std::cout << ToolOutput(QStringLiteral("pdfinfo"), {pdf}).toStdString()
            << ToolOutput(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf}).toStdString();
  const TScanPdfRead read = ReadScanPdf(pdf);
  EXPECT_EQ(read.Pages, 2);
  EXPECT_TRUE(read.A4);
  EXPECT_EQ(read.Images, QStringList(2, QStringLiteral("jpeg 2480x3437 rgb 300x300")));
  constexpr int RenderDpi = 100;
  const QList<QImage> pages = RenderedPages(pdf, folder + "seite", RenderDpi);
  ASSERT_EQ(pages.size(), 2);
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i + 1);
    pages[i].save(shots + QStringLiteral("scan-pdf-sane-page%1").arg(i + 1) + suffix + ".png");
    // The bed is 60 mm at every resolution: what is drawn differs from white within it.
    int left = pages[i].width(), right = -1, top = pages[i].height(), bottom = -1;
    // Like DarkExtentMm but counting everything below 240, because the test picture also has light
    // areas that a limit of 128 would leave out.
    for (int y = 0; y < pages[i].height(); ++y)
      for (int x = 0; x < pages[i].width(); ++x)
        if (pages[i].constScanLine(y)[x] < 240) {
          left = std::min(left, x);
          right = std::max(right, x);
          top = std::min(top, y);
          bottom = std::max(bottom, y);
        }
    // Without any drawn pixel right is still -1, and the sizes below would mean nothing.
    ASSERT_GE(right, 0);
    // 60 mm are about 236 pixels at 100 dpi. A page laid down pixel for pixel would fail: the scan
    // at 150 dpi has about 354 pixels, which at 300 dpi are only 30 mm.
    EXPECT_NEAR((right - left + 1) * 25.4 / RenderDpi, 60.0, 1.0);
    EXPECT_NEAR((bottom - top + 1) * 25.4 / RenderDpi, 60.0, 1.0);
  }
}

// The dialog with pages held and its page menu open, for a person to look at:
// <build>/screenshots/scan-pdf.png, scan-pdf-progress.png (project) and
// scan-pdf-writing.png (PDF).
TEST_F(PDFScanDialog, GalleryWithPages)
{
  form = std::make_unique<TFormPDFScan>();
  form->PDFScanFileRoot = QStringLiteral("Dokumente\\Rechnungen");
  form->show();
  ASSERT_TRUE(ScannerSearchEnded(*form));
  for (int i = 1; i <= 3; ++i)
    ASSERT_TRUE(form->AddScannedPage(TFakeScanner::MakePage(2480, 3508, i)));
  // Opens the page menu of page 2 so that it is in the first picture; it is hidden again before
  // the progress pictures.
  form->PopImageMouseUp(2, QPoint(120, 60));
  // The scroll bar follows the row's width once the window's events have run.
  QApplication::processEvents();
  const QString dir = TestBinaryDir() + "/screenshots/";
  QDir().mkpath(dir);
  const QString suffix = qEnvironmentVariable("MARLEVIO_SCREENSHOT_SUFFIX");
  EXPECT_TRUE(form->grab().save(dir + "scan-pdf" + suffix + ".png"));
  form->VPopMenuPages->hide();
  // The progress panel exists only while the loop runs, so the picture is taken from inside it, at
  // the second of three pages.
  form->OnPageStep = [&](int page) {
    if (page == 2)
      form->grab().save(dir + "scan-pdf-progress" + suffix + ".png");
  };
  fake.FileDialogs.Answers.push_back(folder + "galerie.csp");
  form->btnSaveProjectClick();
  EXPECT_TRUE(QFile::exists(dir + "scan-pdf-progress" + suffix + ".png"));
  // Replaces the callback, so the PDF's progress goes to its own file and does not overwrite the
  // project's.
  form->OnPageStep = [&](int page) {
    if (page == 2)
      form->grab().save(dir + "scan-pdf-writing" + suffix + ".png");
  };
  fake.FileDialogs.Answers.push_back(folder + "galerie.pdf");
  fake.Messages.Answers = {ID::NO};
  form->btnCreateClick();
  EXPECT_TRUE(QFile::exists(dir + "scan-pdf-writing" + suffix + ".png"));
}
