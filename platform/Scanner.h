#pragma once

// What the scanner service (IScanner in Services.h, Services().Scanner) hands over: the
// devices, the options of a scan and its result, and the routines around it. The real
// scanner speaks SANE (SaneScanner.cpp) and is installed with the other real services;
// tests install a fake that makes pages and scripts failures (tests/support/FakeScanner.h).

#include "Services.h"

#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QObject;
class QWidget;

struct TScanDevice {
  QString Name;  // the driver's device name ("test:0"), handed back to Scan
  QString Label; // maker and model, the name the user sees
};

// Options for one scan; empty/0 leaves the device's own setting.
struct TScanOptions {
  QString Mode;       // "Color", "Gray", "Lineart" as the device names them
  int Resolution = 0; // dots per inch
};

enum class TScanStatus {
  Ok,
  Cancelled,         // the user stopped it, nothing taken
  NoDevice,          // the device is gone or cannot be opened
  Busy,              // used by another program
  NoPaper,           // feeder empty
  Jammed,            // paper jam
  CoverOpen,
  UnsupportedFormat, // frames the program cannot put together (three-pass, odd depth)
  IoError            // the transfer broke off
};

struct TScanResult {
  TScanStatus Status = TScanStatus::IoError;
  QImage Image; // 24 bits (colour) or 8-bit grey turned into 24 bits; null unless Ok
};

// Devices of the same maker and model would be rows alike in the chooser: each of them
// gets its device name after the label, which names the driver and the port
// ("Canon LiDE 220 (genesys:libusb:001:004)"). Other labels stay as they are.
void DistinctScanDeviceLabels(QList<TScanDevice>& devices);

// The German sentence for a failed scan, for the dialogs' error boxes.
QString ScanStatusText(TScanStatus status);

// The widest and highest page a scan may deliver (pixels); larger frames are refused
// before any memory is taken for them.
constexpr int MaxScanSide = 20000;

// Puts the raw lines of one frame together into a 24-bit picture.
// format: 0 grey, 1 RGB (the driver's single-pass formats); depth 1, 8 or 16 bits per
// sample (16-bit samples in this machine's byte order; 1 bit: set bit = black).
// Returns a null image for anything else or when data is shorter than the lines.
QImage ImageFromScanLines(int format, int depth, int pixelsPerLine, int bytesPerLine, int lines,
                          const QByteArray& data);

// The search for the devices of a scanner on a thread of the searches' own pool: with the
// desktop's usual driver set the search asks every bus and the network and takes seconds,
// which the window waiting for it would otherwise spend frozen. found runs on the thread
// that made this object once the search has ended, and never after this object is gone, so
// a window closed during the search is not touched by it. The scanner itself must outlive
// the search: TScopedScanner and the real service wait for searches still running.
class TScannerSearch {
public:
  using TFound = std::function<void(const QList<TScanDevice>& devices)>;
  TScannerSearch(IScanner& scanner, TFound found);
  ~TScannerSearch();
  TScannerSearch(const TScannerSearch&) = delete;
  TScannerSearch& operator=(const TScannerSearch&) = delete;

  bool Running() const { return FRunning; }

private:
  struct TShared;
  std::shared_ptr<TShared> FShared;
  std::unique_ptr<QObject> FReceiver;
  TFound FFound;
  bool FRunning = true;
};

// Returns once no search of any TScannerSearch is inside a scanner any more.
void WaitForScannerSearches();

// Puts another scanner in place of the one in Services() for the lifetime of this object
// and the previous one back after.
class TScopedScanner {
public:
  explicit TScopedScanner(IScanner* scanner) : FPrevious(Services().Scanner) { Services().Scanner = scanner; }
  ~TScopedScanner()
  {
    WaitForScannerSearches();
    Services().Scanner = FPrevious;
  }
  TScopedScanner(const TScopedScanner&) = delete;
  TScopedScanner& operator=(const TScopedScanner&) = delete;

private:
  IScanner* FPrevious;
};
