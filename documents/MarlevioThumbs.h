#pragma once

// The thumbnail grid of one folder: one item per picture (and text file, or every file,
// when asked), made off the window's thread in list order, with a progress box while they
// come in. The grid keeps the names it shows and rebuilds only when a newly listed folder
// differs; a new folder or ClearThumbs cancels a build that is still running.

#include "ThumbsRender.h"
#include "VistaControl.h"
#include "WheelScrollBox.h"

#include <QImage>
#include <QList>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

class TVistaProgress;

enum class TThumbsSize { ts80, ts90, ts100, ts110, ts120, ts130, ts140, ts150, ts160 };

// Item width x height of a size (the picture box is 10 narrower and 26 lower).
QSize ThumbItemSize(TThumbsSize size);
// Where count items of a size go in a box of this width: from (10, 10), 6 apart, a new
// row when the next one would pass box width - 20.
QList<QPoint> ThumbPlaces(int count, int boxWidth, const QSize& item);

class TThumbItem : public TGuarded<QWidget> {
  Q_OBJECT

public:
  explicit TThumbItem(QWidget* parent = nullptr);

  void CreateThumbItem(const QString& thumbName, const QImage& thumbBitmap);
  QString ThumbName() const { return FThumbName; }
  const QImage& ThumbPic() const { return FThumbPic; }
  bool Selected() const { return FSelected; }
  void SetSelected(bool value);
  bool Entered() const { return FEnter; }
  int Tag() const { return FTag; }
  void SetTag(int value) { FTag = value; }

  std::function<void(TThumbItem*)> OnClick;
  std::function<void(TThumbItem*)> OnDblClick;

protected:
  void paintEvent(QPaintEvent* e) override;
  void enterEvent(QEnterEvent* e) override;
  void leaveEvent(QEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;

private:
  QString FThumbName;
  QImage FThumbPic;
  bool FEnter = false;
  bool FSelected = false;
  int FTag = 0;
};

// "Vorschau wird erstellt..." with "i von N Dateien" and a bar.
class TThumbsProgress : public TGuarded<QWidget> {
  Q_OBJECT

public:
  explicit TThumbsProgress(QWidget* parent = nullptr);

  int Min() const { return FMin; }
  void SetMin(int value);
  int Max() const { return FMax; }
  void SetMax(int value);
  int Position() const { return FPosition; }
  void SetPosition(int value);
  QString StatusText() const { return FStatusText; }
  void SetStatusText(const QString& value);

protected:
  void paintEvent(QPaintEvent* e) override;

private:
  int FMin = 0;
  int FMax = 100;
  int FPosition = 0;
  TVistaProgress* FProgress = nullptr;
  QString FStatusText;
};

struct TThumbJob;

struct TThumbWorker {
  std::shared_ptr<std::atomic<bool>> Done;
  std::thread Thread;
};

class TMarlevioThumbs : public TWheelScrollBox {
  Q_OBJECT

public:
  explicit TMarlevioThumbs(QWidget* parent = nullptr);
  ~TMarlevioThumbs() override;

  TThumbsSize ThumbsSize() const { return FThumbsSize; }
  void SetThumbsSize(TThumbsSize value);
  QString Directory() const { return FDirectory; }
  // Lists the folder; rebuilds when its list differs from the one shown. An empty value
  // changes nothing; a missing folder clears Directory and leaves the grid as it is.
  void SetDirectory(const QString& value);
  bool ShowTextFiles() const { return FShowTextFiles; }
  void SetShowTextFiles(bool value);
  bool ShowAllFiles() const { return FShowAllFiles; }
  void SetShowAllFiles(bool value);
  bool PreViewSelf() const { return FPreViewSelf; }
  void SetPreViewSelf(bool value) { FPreViewSelf = value; }
  bool ShowProgress() const { return FShowProgress; }
  void SetShowProgress(bool value) { FShowProgress = value; }

  int ThumbsCount() const { return FThumbsCount; }
  int ThumbsItemIndex() const { return FThumbsItemIndex; }
  QString ThumbsItemFile() const { return FThumbsItemFile; }
  int SelectedIndex() const { return FSelectedIndex; }
  const QStringList& ThumbsList() const { return FThumbsList; }
  const QList<TThumbItem*>& Items() const { return FThumbsItems; }
  TThumbsProgress* Progress() const { return FProgressBox; }
  // True while items are still being made.
  bool Building() const { return FThumbsCreated; }
  // Lets the window's events run until the build has ended (tests, benchmarks); false
  // when it did not end within the time.
  bool WaitForBuild(int timeoutMs);

  void ClearThumbs();
  void ArrangeThumbs();

  std::function<void()> ItemClick;
  std::function<void()> ItemDblClick;
  std::function<void()> AfterCreateItems;

  // The item handlers (also what the keys call).
  void ThumbItemClick(TThumbItem* item);
  void ThumbItemDblClick(TThumbItem* item);

protected:
  void keyPressEvent(QKeyEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;

private:
  void BuildThumbs();
  void StopBuild();
  void ReapWorkers();
  void PostDrain(const std::shared_ptr<TThumbJob>& job);
  void FreeItems();
  void Drain(const std::shared_ptr<TThumbJob>& job);
  void AddItem(const QString& name, const QImage& picture);
  void FinishBuild();
  void UpdateContentSize();
  void SelectItem(int index);
  void Activate(TThumbItem* item, bool open);

  TThumbsSize FThumbsSize = TThumbsSize::ts100;
  QSize FItemSize{100, 151};
  QStringList FThumbsList;
  QList<TThumbItem*> FThumbsItems;
  QString FDirectory;
  bool FShowTextFiles = false;
  bool FShowAllFiles = false;
  bool FPreViewSelf = true;
  bool FThumbsCreated = false;
  bool FShowProgress = true;
  int FSelectedIndex = -1;
  int FThumbsCount = 0;
  int FThumbsItemIndex = -1;
  QString FThumbsItemFile;
  QWidget* FContent = nullptr;
  TThumbsProgress* FProgressBox = nullptr;
  std::shared_ptr<TThumbJob> FJob;
  std::vector<TThumbWorker> FThreads;
  QPoint FNextPlace{10, 10};
  int FContentBottom = 0;
};
