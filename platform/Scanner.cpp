#include "Scanner.h"

#include "Services.h"

#include <QMetaObject>
#include <QMutex>
#include <QObject>
#include <QThread>
#include <QThreadPool>
#include <QWaitCondition>

#include <cstring>

namespace {

// Searches inside a scanner, over all TScannerSearch objects.
QMutex ScannerSearchLock;
QWaitCondition ScannerSearchEnded;
int ScannerSearchCount = 0;

// Searches run on threads of their own, not on the application's pool: that pool has as
// many threads as the machine has cores, two on a small one, and every search takes a
// thread even while it waits for the one scanner lock. Two searches still inside a slow
// driver (a window closed and opened again meanwhile) then held back the third window's
// search and the document pages' work queued behind them. Searches are few (one per
// opening of a scan window), so a generous cap is never reached in practice. The cap lies
// above the application's pool on every machine: a fixed 16 was no more than that pool on
// a machine of 16 cores.
constexpr int SearchThreadsBeyondCores = 16;

struct TSearchPool final : QThreadPool {
  TSearchPool() { setMaxThreadCount(QThread::idealThreadCount() + SearchThreadsBeyondCores); }
};

QThreadPool& SearchPool()
{
  static TSearchPool pool;
  return pool;
}

} // namespace

struct TScannerSearch::TShared {
  QMutex Lock;
  bool Abandoned = false; // the owner is gone: nothing is handed back
};

TScannerSearch::TScannerSearch(IScanner& scanner, TFound found)
    : FShared(std::make_shared<TShared>()), FReceiver(std::make_unique<QObject>()), FFound(std::move(found))
{
  {
    QMutexLocker lock(&ScannerSearchLock);
    ++ScannerSearchCount;
  }
  SearchPool().start([shared = FShared, receiver = FReceiver.get(), &scanner, this] {
    const QList<TScanDevice> devices = scanner.Devices();
    {
      // Posted under the owner's lock: the owner marks itself abandoned under the same lock
      // before its receiver goes, and a call posted before that is dropped with the receiver.
      QMutexLocker lock(&shared->Lock);
      if (!shared->Abandoned)
        QMetaObject::invokeMethod(
            receiver,
            [this, devices] {
              FRunning = false;
              if (FFound)
                FFound(devices);
            },
            Qt::QueuedConnection);
    }
    QMutexLocker lock(&ScannerSearchLock);
    if (--ScannerSearchCount == 0)
      ScannerSearchEnded.wakeAll();
  });
}

TScannerSearch::~TScannerSearch()
{
  QMutexLocker lock(&FShared->Lock);
  FShared->Abandoned = true;
  lock.unlock();
  FReceiver.reset();
}

void WaitForScannerSearches()
{
  QMutexLocker lock(&ScannerSearchLock);
  while (ScannerSearchCount > 0)
    ScannerSearchEnded.wait(&ScannerSearchLock);
}

void DistinctScanDeviceLabels(QList<TScanDevice>& devices)
{
  QStringList labels;
  for (const TScanDevice& d : devices)
    labels << d.Label;
  for (qsizetype i = 0; i < devices.size(); ++i)
    if (labels.count(labels[i]) > 1 && devices[i].Label != devices[i].Name)
      devices[i].Label = labels[i] + QStringLiteral(" (") + devices[i].Name + QLatin1Char(')');
}

QString ScanStatusText(TScanStatus status)
{
  switch (status) {
  case TScanStatus::Ok:
    return {};
  case TScanStatus::Cancelled:
    return QString::fromUtf8("Der Scanvorgang wurde abgebrochen.");
  case TScanStatus::NoDevice:
    return QString::fromUtf8("Der Scanner ist nicht erreichbar. Bitte überprüfen Sie, ob er "
                             "eingeschaltet und angeschlossen ist.");
  case TScanStatus::Busy:
    return QString::fromUtf8("Der Scanner wird gerade von einem anderen Programm benutzt.");
  case TScanStatus::NoPaper:
    return QString::fromUtf8("Im Einzug des Scanners liegt kein Papier.");
  case TScanStatus::Jammed:
    return QString::fromUtf8("Im Scanner ist das Papier gestaut.");
  case TScanStatus::CoverOpen:
    return QString::fromUtf8("Die Abdeckung des Scanners ist offen.");
  case TScanStatus::UnsupportedFormat:
    return QString::fromUtf8("Gerät unterstützt das Format \"bmp\" nicht!");
  case TScanStatus::IoError:
    break;
  }
  return QString::fromUtf8("Fehler beim Importieren!");
}

QImage ImageFromScanLines(int format, int depth, int pixelsPerLine, int bytesPerLine, int lines,
                          const QByteArray& data)
{
  if ((format != 0 && format != 1) || (depth != 1 && depth != 8 && depth != 16))
    return {};
  if (depth == 1 && format != 0)
    return {};
  if (pixelsPerLine < 1 || lines < 1 || pixelsPerLine > MaxScanSide || lines > MaxScanSide)
    return {};
  const qint64 samples = format == 1 ? 3 : 1;
  const qint64 needed = depth == 1 ? (pixelsPerLine + 7) / 8 : pixelsPerLine * samples * (depth / 8);
  if (bytesPerLine < needed || qint64(bytesPerLine) * lines > data.size())
    return {};
  QImage image(pixelsPerLine, lines, QImage::Format_RGB888);
  if (image.isNull())
    return {};
  const auto* src = reinterpret_cast<const uchar*>(data.constData());
  for (int y = 0; y < lines; ++y) {
    const uchar* line = src + qint64(y) * bytesPerLine;
    uchar* out = image.scanLine(y);
    for (int x = 0; x < pixelsPerLine; ++x) {
      uchar rgb[3];
      if (depth == 1) {
        const bool black = (line[x / 8] >> (7 - x % 8)) & 1;
        rgb[0] = rgb[1] = rgb[2] = black ? 0 : 255;
      } else {
        for (int c = 0; c < 3; ++c) {
          const qint64 sample = format == 1 ? qint64(x) * 3 + c : x;
          if (depth == 8) {
            rgb[c] = line[sample];
          } else {
            quint16 v;
            std::memcpy(&v, line + sample * 2, 2);
            rgb[c] = uchar(v >> 8);
          }
        }
      }
      std::memcpy(out + qint64(x) * 3, rgb, 3);
    }
  }
  return image;
}
