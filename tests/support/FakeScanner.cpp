#include "FakeScanner.h"

#include "PictureResolution.h"
#include "Services.h"

#include <QPainter>

#include <algorithm>

TFakeScanner::TFakeScanner()
{
  DeviceList = {TScanDevice{QStringLiteral("fake:0"), QStringLiteral("Testhaus Flachbett 1")}};
}

QImage TFakeScanner::MakePage(int width, int height, int seed)
{
  QImage page(width, height, QImage::Format_RGB888);
  page.fill(Qt::white);
  QPainter p(&page);
  p.fillRect(0, 0, std::max(1, width / 3), std::max(1, height / 5), QColor(200, 30 + seed * 20 % 200, 40));
  p.fillRect(width / 2, height / 2, std::max(1, width / 4), std::max(1, height / 6), QColor(20, 90, 200));
  p.end();
  return page;
}

void TFakeScanner::HoldSearches()
{
  std::lock_guard lock(FSearchLock);
  FHoldSearches = true;
}

void TFakeScanner::ReleaseSearches()
{
  {
    std::lock_guard lock(FSearchLock);
    FHoldSearches = false;
  }
  FSearchReleased.notify_all();
}

void TFakeScanner::ReleaseFirstSearches(int count)
{
  {
    std::lock_guard lock(FSearchLock);
    FReleasedSearches = std::max(FReleasedSearches, count);
  }
  FSearchReleased.notify_all();
}

int TFakeScanner::SearchesStarted() const
{
  std::lock_guard lock(FSearchLock);
  return FSearchesStarted;
}

int TFakeScanner::SearchesEnded() const
{
  std::lock_guard lock(FSearchLock);
  return FSearchesEnded;
}

QList<TScanDevice> TFakeScanner::Devices()
{
  std::unique_lock lock(FSearchLock);
  const QList<TScanDevice> devices = DeviceList;
  const int ticket = FSearchesStarted++;
  FSearchReleased.wait(lock, [&] { return !FHoldSearches || ticket < FReleasedSearches; });
  ++FSearchesEnded;
  return devices;
}

int TFakeScanner::SelectDevice(QWidget*, const QList<TScanDevice>& devices, int)
{
  ++Selects;
  if (devices.isEmpty() || SelectAnswer >= devices.size())
    return -1;
  return SelectAnswer;
}

bool TFakeScanner::EditOptions(QWidget*, const TScanDevice&, TScanOptions& options)
{
  ++OptionDialogs;
  if (OptionsAnswer) {
    options.Mode = QStringLiteral("Color");
    options.Resolution = 150;
  }
  return OptionsAnswer;
}

TScanResult TFakeScanner::Scan(const TScanDevice&, const TScanOptions& options,
                               const std::function<bool()>& keepGoing)
{
  ++Scans;
  LastOptions = options;
  TScanResult result;
  for (int i = 0; i < Chunks; ++i) {
    if (DuringScan)
      DuringScan(i);
    if (keepGoing && !keepGoing()) {
      ++Cancels;
      result.Status = TScanStatus::Cancelled;
      return result;
    }
  }
  if (!Fails.empty()) {
    result.Status = Fails.front();
    Fails.pop_front();
    return result;
  }
  if (Pages.empty()) {
    result.Image = MakePage(120, 170, Scans);
  } else {
    result.Image = Pages.front();
    Pages.pop_front();
  }
  // Scanned at the resolution asked for, as a real device reports it.
  if (options.Resolution > 0) {
    SetStatedResolution(result.Image, qRound(options.Resolution / 0.0254), qRound(options.Resolution / 0.0254));
  }
  result.Status = TScanStatus::Ok;
  return result;
}
