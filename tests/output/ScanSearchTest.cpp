// Both scan dialogs look for scanners off the window's thread: the window is there at once
// and says so, the list follows when the search ends, and closing it during the search
// leaves nothing behind that the search's end could touch. The fake scanner's search is
// held until the test lets it go, as a search through every driver takes seconds.

#include "FakeScanner.h"
#include "FakeServices.h"
#include "PDFScanUnit.h"
#include "SaneScanner.h"
#include "ScanUnit.h"
#include "TestMain.h"
#include "VistaCap.h"
#include "VistaQuadButton.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <vector>

#include <QDir>
#include <QTest>
#include <QThreadPool>

namespace {

// What the test reads of either dialog.
struct TScanWindow {
  std::function<std::unique_ptr<QDialog>()> Make;
  std::function<QString(QDialog&)> Status;
  std::function<bool(QDialog&)> Searching;
  std::function<std::vector<TVistaQuadButton*>(QDialog&)> DeviceButtons; // select, scan, quick
  std::function<bool(QDialog&)> ScanEnabled;
};

template <class TForm>
TScanWindow ScanWindowOf()
{
  return {[] { return std::unique_ptr<QDialog>(new TForm); },
          [](QDialog& d) { return static_cast<TForm&>(d).LabelStatusSelect->Caption(); },
          [](QDialog& d) { return static_cast<TForm&>(d).Searching(); },
          [](QDialog& d) {
            auto& f = static_cast<TForm&>(d);
            return std::vector<TVistaQuadButton*>{f.btnSelect, f.btnScan, f.btnWIAScan};
          },
          [](QDialog& d) { return static_cast<TForm&>(d).btnScan->Enabled(); }};
}

struct TSearchCase {
  const char* Name;
  TScanWindow Window;
  bool WithDevice;
  const char* Found; // the status once the search has ended
};

std::vector<TSearchCase> SearchCases()
{
  return {{"one page, a scanner", ScanWindowOf<TFormScan>(), true, " Quellgerät: Testhaus Flachbett 1"},
          {"one page, none", ScanWindowOf<TFormScan>(), false, " Kein Quellgerät gefunden"},
          {"several pages, a scanner", ScanWindowOf<TFormPDFScan>(), true, " Quellgerät: Testhaus Flachbett 1"},
          {"several pages, none", ScanWindowOf<TFormPDFScan>(), false, " Kein Quellgerät gefunden"}};
}

bool WaitForSearchesStarted(const TFakeScanner& scanner, int count)
{
  return QTest::qWaitFor([&] { return scanner.SearchesStarted() >= count; }, StateDeadlineMs);
}

} // namespace

TEST(ScanSearch, TheWindowSaysItSearchesAtOnceAndFillsTheListWhenTheSearchEnds)
{
  for (const TSearchCase& c : SearchCases()) {
    SCOPED_TRACE(c.Name);
    TFakeServices fake;
    TFakeScanning scanning;
    if (!c.WithDevice)
      scanning.Scanner.DeviceList.clear();
    scanning.Scanner.HoldSearches();
    std::unique_ptr<QDialog> form = c.Window.Make();
    form->show();
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(c.Window.Status(*form), " Scanner werden gesucht ...");
    EXPECT_EQ(form->cursor().shape(), Qt::BusyCursor);
    ASSERT_TRUE(WaitForSearchesStarted(scanning.Scanner, 1));
    // The window's events run while the search is held: it stays as it was.
    QTest::qWait(20);
    EXPECT_TRUE(c.Window.Searching(*form));
    EXPECT_EQ(c.Window.Status(*form), " Scanner werden gesucht ...");
    for (TVistaQuadButton* b : c.Window.DeviceButtons(*form))
      EXPECT_FALSE(b->Enabled()) << b->Caption().toStdString();

    scanning.Scanner.ReleaseSearches();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !c.Window.Searching(*form); }, StateDeadlineMs));
    EXPECT_EQ(c.Window.Status(*form), c.Found);
    EXPECT_NE(form->cursor().shape(), Qt::BusyCursor);
    EXPECT_EQ(c.Window.ScanEnabled(*form), c.WithDevice);
    // The chooser is at hand again, also without a device (it searches anew).
    EXPECT_TRUE(c.Window.DeviceButtons(*form)[0]->Enabled());
    EXPECT_EQ(scanning.Scanner.SearchesStarted(), 1);
    EXPECT_TRUE(fake.Messages.Boxes.empty());
  }
}

TEST(ScanSearch, ClosingDuringTheSearchLeavesNothingForItsEnd)
{
  for (const TSearchCase& c : SearchCases()) {
    if (!c.WithDevice)
      continue;
    SCOPED_TRACE(c.Name);
    TFakeServices fake;
    TFakeScanning scanning;
    scanning.Scanner.HoldSearches();
    {
      // Closed with Escape and gone before the search ends.
      std::unique_ptr<QDialog> form = c.Window.Make();
      form->show();
      ASSERT_TRUE(WaitForSearchesStarted(scanning.Scanner, 1));
      QTest::keyClick(form.get(), Qt::Key_Escape);
      EXPECT_FALSE(form->isVisible());
    }
    // Closed, then shown again: the first search's end does not count for the second.
    std::unique_ptr<QDialog> again = c.Window.Make();
    again->show();
    ASSERT_TRUE(WaitForSearchesStarted(scanning.Scanner, 2));
    again->reject();
    scanning.Scanner.DeviceList = {TScanDevice{"fake:9", "Testhaus Neu"}};
    again->show();
    ASSERT_TRUE(WaitForSearchesStarted(scanning.Scanner, 3));
    scanning.Scanner.ReleaseFirstSearches(2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return scanning.Scanner.SearchesEnded() == 2; }, StateDeadlineMs));
    QTest::qWait(20);
    EXPECT_TRUE(c.Window.Searching(*again));
    EXPECT_EQ(c.Window.Status(*again), " Scanner werden gesucht ...");
    scanning.Scanner.ReleaseSearches();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !c.Window.Searching(*again); }, StateDeadlineMs));
    EXPECT_EQ(c.Window.Status(*again), " Quellgerät: Testhaus Neu");
    EXPECT_EQ(again->cursor().shape(), Qt::ArrowCursor);
  }
}

// Searches still inside a slow driver hold no other search back, however few cores the
// machine has, and leave the application's pool to the work that needs it.
TEST(ScanSearch, SearchesStillRunningHoldBackNeitherTheNextNorThePool)
{
  TFakeServices fake;
  TFakeScanning scanning;
  scanning.Scanner.HoldSearches();
  const int held = QThreadPool::globalInstance()->maxThreadCount() + 2;
  int found = 0;
  std::vector<std::unique_ptr<TScannerSearch>> searches;
  for (int i = 0; i < held; ++i)
    searches.push_back(
        std::make_unique<TScannerSearch>(scanning.Scanner, [&](const QList<TScanDevice>&) { ++found; }));
  EXPECT_TRUE(WaitForSearchesStarted(scanning.Scanner, held)) << scanning.Scanner.SearchesStarted() << " of " << held;
  std::atomic<bool> ran = false;
  QThreadPool::globalInstance()->start([&] { ran = true; });
  EXPECT_TRUE(QTest::qWaitFor([&] { return ran.load(); }, StateDeadlineMs));
  scanning.Scanner.ReleaseSearches();
  EXPECT_TRUE(QTest::qWaitFor([&] { return found == held; }, StateDeadlineMs)) << found << " of " << held;
}

// The window while it searches, for a person to look at: <build>/screenshots/scan-searching.png.
TEST(ScanSearch, GalleryWhileSearching)
{
  TFakeServices fake;
  TFakeScanning scanning;
  scanning.Scanner.HoldSearches();
  TFormScan form;
  form.ScanFileRoot = QStringLiteral("Dokumente\\Scans");
  form.show();
  const QString dir = TestBinaryDir() + "/screenshots/";
  QDir().mkpath(dir);
  const QString suffix = qEnvironmentVariable("MARLEVIO_SCREENSHOT_SUFFIX");
  EXPECT_TRUE(form.grab().save(dir + "scan-searching" + suffix + ".png"));
  scanning.Scanner.ReleaseSearches();
  EXPECT_TRUE(ScannerSearchEnded(form));
}

// The real service's search on its own thread, against the driver's test scanner, with
// the window closed and the service ended while it may still run.
TEST(SaneScanner, TheSearchOnItsThreadFindsTheTestScannerAndOutlivesAClosedWindow)
{
  qputenv("SANE_CONFIG_DIR", MARLEVIO_SOURCE_DIR "/tests/sane");
  TFakeServices fake;
  std::unique_ptr<IScanner> sane = MakeSaneScanner();
  {
    TScopedScanner real(sane.get());
    {
      TFormScan form;
      form.show();
      form.btnCancelClick();
    }
    TFormPDFScan form;
    form.show();
    ASSERT_TRUE(ScannerSearchEnded(form));
    EXPECT_EQ(form.LabelStatusSelect->Caption(), " Quellgerät: Noname frontend-tester (test:0)");
    {
      TFormScan closed;
      closed.show();
    }
  }
  sane.reset();
}
