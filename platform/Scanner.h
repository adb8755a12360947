#pragma once

// The scanner as the scan dialogs see it: a list of devices, a choice dialog, the
// device's own options (mode, resolution; the area is always the whole bed) and one page
// read into a picture. The real one speaks SANE (SaneScanner.cpp) and is installed with
// the other real services; tests install a fake that makes pages and scripts failures.

#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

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

class IScanner {
public:
  virtual ~IScanner() = default;
  // The devices attached now (searched again on every call).
  virtual QList<TScanDevice> Devices() = 0;
  // The choice of one of devices; the index chosen, -1 when cancelled or the list is empty.
  virtual int SelectDevice(QWidget* parent, const QList<TScanDevice>& devices, int current) = 0;
  // The options dialog of a device, filled from what the device offers; false when
  // the user cancelled or the device cannot be opened.
  virtual bool EditOptions(QWidget* parent, const TScanDevice& device, TScanOptions& options) = 0;
  // Reads one page (the first the device delivers; the scan is cancelled after it).
  // keepGoing runs between chunks of the transfer, so the caller can process its
  // window's events; when it answers false the scan is cancelled.
  virtual TScanResult Scan(const TScanDevice& device, const TScanOptions& options,
                           const std::function<bool()>& keepGoing) = 0;
};

// The scanner in force; nullptr until a program installs the real services.
IScanner*& ScannerService();

// Installs a scanner for the lifetime of this object and puts the previous one back after.
class TScopedScanner {
public:
  explicit TScopedScanner(IScanner* scanner) : FPrevious(ScannerService()) { ScannerService() = scanner; }
  ~TScopedScanner() { ScannerService() = FPrevious; }
  TScopedScanner(const TScopedScanner&) = delete;
  TScopedScanner& operator=(const TScopedScanner&) = delete;

private:
  IScanner* FPrevious;
};

// A save dialog that also reports which filter of the list the user chose (1 = first),
// for callers whose file type follows the filter rather than the typed name. Until the
// real dialog is installed it asks Services().FileDialogs and reports the first filter.
using TSaveWithFilter = std::function<QString(QWidget* parent, const QString& caption,
                                              const QString& dir, const QString& filter,
                                              int& filterIndex)>;
TSaveWithFilter& SaveFileWithFilter();
QString GetSaveFileNameWithFilter(QWidget* parent, const QString& caption, const QString& dir,
                                  const QString& filter, int& filterIndex);
