#pragma once

// The scanner of the tests: devices as listed, pages as queued (or generated), failures
// scripted per scan, and the chooser's and options dialog's answers given in advance.

#include "Scanner.h"

#include <QTest>

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

class TFakeScanner final : public IScanner {
public:
  TFakeScanner();

  QList<TScanDevice> DeviceList;  // one flatbed by default
  std::deque<QImage> Pages;       // what the source holds; a scan takes only the front page
  std::deque<TScanStatus> Fails;  // the next scans end so, front first, before any page
  int SelectAnswer = 0;           // the chooser's answer (-1: cancelled)
  bool OptionsAnswer = true;      // the options dialog: true = "Scannen"
  int Chunks = 3;                 // times a scan asks keepGoing
  std::function<void(int chunk)> DuringScan; // runs before each keepGoing

  int Selects = 0;
  int OptionDialogs = 0;
  int Scans = 0;
  int Cancels = 0; // scans ended because keepGoing said no
  TScanOptions LastOptions;

  // A page of the given size with a pattern that shows turns and mirrors.
  static QImage MakePage(int width, int height, int seed = 0);

  // Holds every device search (on whichever thread it runs) until it is released: a
  // search as slow as a desktop's with every driver. A search answers DeviceList as it was
  // when the search reached the scanner.
  void HoldSearches();
  void ReleaseSearches();
  // Lets go only the first count searches (counted from the first one ever).
  void ReleaseFirstSearches(int count);
  // Searches that have reached the scanner so far (held ones included), and that have
  // returned.
  int SearchesStarted() const;
  int SearchesEnded() const;

  QList<TScanDevice> Devices() override;
  int SelectDevice(QWidget*, const QList<TScanDevice>& devices, int) override;
  bool EditOptions(QWidget*, const TScanDevice&, TScanOptions& options) override;
  TScanResult Scan(const TScanDevice& device, const TScanOptions& options,
                   const std::function<bool()>& keepGoing) override;

private:
  mutable std::mutex FSearchLock;
  std::condition_variable FSearchReleased;
  bool FHoldSearches = false;
  int FReleasedSearches = 0;
  int FSearchesStarted = 0;
  int FSearchesEnded = 0;
};

// The scanner of a test, installed for its scope (TFakeServices leaves Services().Scanner
// empty, as on a desktop without one).
class TFakeScanning {
public:
  TFakeScanning() = default;
  // A held search is let go before the scope waits for it.
  ~TFakeScanning() { Scanner.ReleaseSearches(); }
  TFakeScanning(const TFakeScanning&) = delete;
  TFakeScanning& operator=(const TFakeScanning&) = delete;

  TFakeScanner Scanner;

private:
  TScopedScanner FScope{&Scanner};
};

// Lets the window's events run until the scan dialog's device search has ended.
template <class TForm>
bool ScannerSearchEnded(const TForm& form)
{
  return QTest::qWaitFor([&] { return !form.Searching(); }, 10000);
}
