/*
 * Shows the files of a folder as a scrolling grid of thumbnails that are rendered on background
 * threads. SetDirectory lists the names and BuildThumbs starts workers, which fill the slots of a
 * shared TThumbJob and post Drain to the window's thread. Drain takes finished slots in list order
 * and AddItem places a widget for each picture, until FinishBuild lays out the grid and calls
 * AfterCreateItems. FThumbsCreated is true while a build is under way, and FJob names the current
 * job, so calls from a cancelled one are recognised and dropped. Widgets are touched on the
 * window's thread only.
 */
#include "MarlevioThumbs.h"

#include "FileIcons.h"
#include "FilesUnit.h"
#include "MarlevioCurs.h"
#include "KVT_Utils.h"
#include "Services.h"
#include "VistaDraw.h"
#include "VistaProgress.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMutex>
#include <QMutexLocker>
#include <QPainter>
#include <QScrollBar>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// An item goes to the right of the last one unless it would pass the box width less 20. With a box
// of 400 and items of 100 by 151 the places are x = 10, 116 and 222; the next would need 434, more
// than 380, so it starts a new row at (10, 167).
QPoint NextPlace(const QPoint& at, int boxWidth, const QSize& item)
{
  QPoint next(at.x() + item.width() + 6, at.y());
  if (boxWidth - 20 < next.x() + item.width() + 6)
    next = QPoint(10, at.y() + item.height() + 6);
  return next;
}

struct TItemColors {
  QColor BodyTop, BodyBottom, BandTop, BandBottom, Frame;
};

} // namespace

// One build: workers render the names into slots by index, the window takes the slots
// in list order and in slices.
struct TThumbJob {
  // The slots are all created up front, so the list never grows while workers write into it. The
  // job is held by shared pointers in the grid, the workers and the pending drain calls, so a
  // cancelled one lives until the last of them lets go.
  TThumbJob(const QString& folder, const QStringList& names, const QSize& box)
      : Folder(folder), Names(names), Box(box), Slots(names.size())
  {
  }
  // Read by every worker at once, so never written after the start. The names may share
  // their data with the grid's list (a folder within the limit is taken whole), and a
  // non-const access would detach that copy on several threads together.
  const QString Folder;
  const QStringList Names;
  const QSize Box;
  std::atomic<bool> Cancel{false};
  // Each increment hands out one index, so no two workers render the same file.
  std::atomic<int> Next{0};
  struct TResult {
    // Kept apart from the picture: a file without a thumbnail is done with a null picture, and the
    // drain must not wait for it.
    bool Done = false;
    QImage Picture;
  };
  QMutex Mutex;
  QList<TResult> Slots;     // under Mutex, one per name
  int Running = 0;          // under Mutex: workers still at work
  bool DrainPosted = false; // under Mutex
  // Needs no lock, because only Drain reads and writes it.
  int Taken = 0;            // window thread only
};

QSize ThumbItemSize(TThumbsSize size)
{
  static constexpr QSize sizes[] = {{80, 123},  {90, 137},  {100, 151}, {110, 164}, {120, 178},
                                    {130, 192}, {140, 206}, {150, 220}, {160, 234}};
  // Indexed by the enum value, so the enum must count from 0 in the order of this table.
  return sizes[int(size)];
}

// Uses the same step as AddItem, so laying the grid out again at an unchanged width leaves the
// items where they were.
QList<QPoint> ThumbPlaces(int count, int boxWidth, const QSize& item)
{
  QList<QPoint> places;
  QPoint at(10, 10);
  for (int i = 0; i < count; ++i) {
    places.append(at);
    at = NextPlace(at, boxWidth, item);
  }
  return places;
}

// --- TThumbItem ---

TThumbItem::TThumbItem(QWidget* parent) : TGuarded<QWidget>(parent)
{
  resize(100, 151);
  setCursor(GetCursor(LinkCursor()));
  setAttribute(Qt::WA_Hover);
}

void TThumbItem::CreateThumbItem(const QString& thumbName, const QImage& thumbBitmap)
{
  FThumbName = thumbName;
  FThumbPic = thumbBitmap;
  update();
}

void TThumbItem::SetSelected(bool value)
{
  if (FSelected != value) {
    FSelected = value;
    update();
  }
}

void TThumbItem::paintEvent(QPaintEvent*)
{
  QPainter p(this);
  const int W = width();
  const int H = height();
  const bool framed = FEnter || FSelected;
  if (!framed) {
    p.fillRect(rect(), Qt::white);
  } else {
    // The mouse highlight wins over the selection when both apply.
    const TItemColors c = FEnter ? TItemColors{QColor(255, 252, 217), QColor(255, 231, 147), QColor(255, 214, 73),
                                               QColor(255, 226, 130), QColor(239, 159, 38)}
                                 : TItemColors{QColor(222, 238, 252), QColor(195, 219, 246), QColor(179, 209, 244),
                                               QColor(206, 226, 249), QColor(111, 157, 217)};
    FillGradientV(p, QRect(0, 0, W, H - 18), c.BodyTop, c.BodyBottom);
    FillGradientV(p, QRect(0, H - 18, W, 18), c.BandTop, c.BandBottom);
  }
  const int w = FThumbPic.width();
  const int h = FThumbPic.height();
  if (!FThumbPic.isNull()) {
    const int x = W / 2 - w / 2;
    // A picture of exactly 32 by 32 is drawn as a symbol, without the shadow and the 5 pixels of
    // extra offset.
    if (w == 32 && h == 32) {
      DrawTransparent(p, QPoint(x, (H - 26) / 2 - h / 2), FThumbPic);
    } else {
      const int y = (H - 26) / 2 - h / 2 + 5;
      p.drawImage(x, y, FThumbPic);
      // The shadow along the bottom and the right.
      p.setPen(QPen(QColor(100, 114, 130), 2));
      // In an item of 100 by 151, a picture of 80 by 100 covers x 10 to 89 and y 17 to 116. The
      // shadow lines run at y 118 and x 91 and start 2 pixels in from the corners, which gives the
      // raised look.
      const int shadowY = (H - 26) / 2 + h / 2 + 6;
      const int right = W / 2 + w / 2 + 1;
      p.drawLine(W / 2 - w / 2 + 2, shadowY, right, shadowY);
      p.drawLine(right, (H - 26) / 2 - h / 2 + 7, right, shadowY);
    }
  }
  QFont font(MapFontFamily(QStringLiteral("Arial")));
  font.setPixelSize(PointsToPixels(8));
  p.setFont(font);
  p.setPen(framed ? QColor(19, 44, 81) : QColor(75, 94, 124));
  const QRect box = QRect(4, H - 18, W - 8, 18).adjusted(1, 1, -1, -1);
  const bool fits = TextWidth(font, FThumbName) < box.width();
  p.save();
  p.setClipRect(box);
  p.drawText(box, (fits ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter | Qt::TextSingleLine, FThumbName);
  p.restore();
  if (framed) {
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(FEnter ? QColor(239, 159, 38) : QColor(111, 157, 217), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(0.5, 0.5, W - 1, H - 1), 2, 2);
  }
}

void TThumbItem::enterEvent(QEnterEvent* e)
{
  QWidget::enterEvent(e);
  if (!FEnter) {
    FEnter = true;
    update();
  }
}

void TThumbItem::leaveEvent(QEvent* e)
{
  QWidget::leaveEvent(e);
  FEnter = false;
  update();
}

void TThumbItem::mouseReleaseEvent(QMouseEvent* e)
{
  if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && OnClick)
    OnClick(this);
}

void TThumbItem::mouseDoubleClickEvent(QMouseEvent* e)
{
  // Qt has already delivered the release of the first click by now, so OnClick has run before
  // OnDblClick.
  if (e->button() == Qt::LeftButton && OnDblClick)
    OnDblClick(this);
}

// --- TThumbsProgress ---

TThumbsProgress::TThumbsProgress(QWidget* parent) : TGuarded<QWidget>(parent)
{
  // BuildThumbs centres the box with half of this size, 100 and 27, so the numbers there depend on
  // these.
  resize(200, 55);
  FProgress = new TVistaProgress(this);
  FProgress->setGeometry(5, 20, 190, 15);
}

void TThumbsProgress::SetMin(int value)
{
  FMin = value;
  FProgress->SetMin(value);
}

void TThumbsProgress::SetMax(int value)
{
  FMax = value;
  FProgress->SetMax(value);
}

void TThumbsProgress::SetPosition(int value)
{
  FPosition = value;
  FProgress->SetPosition(value);
}

void TThumbsProgress::SetStatusText(const QString& value)
{
  FStatusText = value;
  update();
}

void TThumbsProgress::paintEvent(QPaintEvent*)
{
  QPainter p(this);
  FillGradientV(p, rect(), QColor(220, 239, 223), QColor(155, 210, 164));
  p.setPen(QColor(75, 94, 124));
  p.setBrush(Qt::NoBrush);
  p.drawRect(rect().adjusted(0, 0, -1, -1));
  p.setPen(Qt::black);
  p.setFont(TahomaFont(8, true));
  p.drawText(QRect(0, 2, width(), 16), Qt::AlignHCenter | Qt::AlignTop, QStringLiteral("Vorschau wird erstellt..."));
  p.setFont(TahomaFont(8));
  p.drawText(QRect(0, 37, width(), 16), Qt::AlignHCenter | Qt::AlignTop, FStatusText);
}

// --- TMarlevioThumbs ---

TMarlevioThumbs::TMarlevioThumbs(QWidget* parent) : TWheelScrollBox(parent)
{
  resize(400, 300);
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // An ever-present scroll bar keeps the viewport width, and with it the number of columns, the
  // same while items arrive.
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  FContent = new QWidget;
  FContent->setAutoFillBackground(true);
  QPalette pal = FContent->palette();
  pal.setColor(QPalette::Window, Qt::white);
  FContent->setPalette(pal);
  setWidget(FContent);
  UpdateContentSize();
}

TMarlevioThumbs::~TMarlevioThumbs()
{
  // A worker posts to this object: it must have ended before the object goes.
  if (FJob)
    FJob->Cancel = true;
  // Jobs of earlier builds were cancelled by StopBuild, so flagging the current one is enough.
  // Destroying a std::thread that is still joinable would end the program; the wait lasts at most
  // until each worker has finished its current file.
  for (TThumbWorker& w : FThreads)
    if (w.Thread.joinable())
      w.Thread.join();
}

void TMarlevioThumbs::SetThumbsSize(TThumbsSize value)
{
  if (FThumbsSize == value)
    return;
  // Both values must be set before SetDirectory, since the build takes its item and picture size
  // from FItemSize.
  FThumbsSize = value;
  FItemSize = ThumbItemSize(value);
  if (!FDirectory.isEmpty()) {
    // Same names but other sizes: the items must be made anew.
    FThumbsList.clear();
    SetDirectory(FDirectory);
  }
}

void TMarlevioThumbs::SetShowTextFiles(bool value)
{
  if (FShowTextFiles != value) {
    FShowTextFiles = value;
    // The folder is listed again, but the grid is rebuilt only if the changed filter gives other
    // names.
    if (!FDirectory.isEmpty())
      SetDirectory(FDirectory);
  }
}

void TMarlevioThumbs::SetShowAllFiles(bool value)
{
  if (FShowAllFiles != value) {
    FShowAllFiles = value;
    if (!FDirectory.isEmpty())
      SetDirectory(FDirectory);
  }
}

void TMarlevioThumbs::SetDirectory(const QString& value)
{
  const QString previous = FDirectory;
  FDirectory = value;
  if (value.isEmpty())
    return;
  FDirectory = WithTrailingSlash(value);
  // A build of another folder stops with the items it has made.
  if (FThumbsCreated && FDirectory != previous) {
    // StopBuild leaves FThumbsCreated set; FinishBuild clears it and tells the owner through
    // AfterCreateItems that this build is over.
    StopBuild();
    FinishBuild();
    FThumbsList.clear(); // the items made so far are not that list
  }
  if (!QDir::isAbsolutePath(FDirectory) || !QFileInfo(FDirectory).isDir()) {
    FDirectory.clear();
    return;
  }
  const QStringList names = ThumbsFileList(FDirectory, FShowTextFiles, FShowAllFiles);
  // A build under way already makes these names; starting it again would only throw its
  // items away (and ask the over-the-limit question anew).
  if (names == FThumbsList)
    return;
  FThumbsList = names;
  BuildThumbs();
}

void TMarlevioThumbs::StopBuild()
{
  if (FJob) {
    // The flag must be set before the pointer is dropped. Nobody waits for the workers here: they
    // stop after their current file, and their late drain calls no longer match FJob.
    FJob->Cancel = true;
    FJob.reset();
  }
  if (FProgressBox) {
    delete FProgressBox;
    FProgressBox = nullptr;
  }
  ReapWorkers();
}

void TMarlevioThumbs::FreeItems()
{
  for (TThumbItem* item : FThumbsItems) {
    // deleteLater, because this can run inside an item's own click handler when the callback
    // changes the folder; deleting at once would destroy the object still on the call stack.
    // Hiding removes it from view until then.
    item->hide();
    item->deleteLater();
  }
  FThumbsItems.clear();
  FThumbsCount = 0;
  FNextPlace = QPoint(10, 10);
  FContentBottom = 0;
  UpdateContentSize();
}

void TMarlevioThumbs::BuildThumbs()
{
  StopBuild();
  // Set before anything else changes, so a resize from here on does not try to arrange a
  // half-built grid.
  FThumbsCreated = true;
  FThumbsItemIndex = -1;
  FSelectedIndex = -1;
  FreeItems();
  verticalScrollBar()->setValue(0);
  horizontalScrollBar()->setValue(0);
  int n = int(FThumbsList.size());
  // Only the count is capped. FThumbsList keeps all the names, so the comparison in SetDirectory
  // still recognises the same folder and the message does not come again.
  if (n > MaxThumbs) {
    n = MaxThumbs;
    Services().Messages->Beep();
    Services().Messages->MessageDlg(
        QStringLiteral("Es können nicht alle Dateien angezeigt werden,\nda die max. Zahl für Vorschaubilder erreicht wurde!"),
        TMsgDlgType::mtInformation, MB::OK);
  }
  if (n == 0) {
    FinishBuild();
    return;
  }
  FProgressBox = new TThumbsProgress(viewport());
  FProgressBox->move(viewport()->width() / 2 - 100, viewport()->height() / 2 - 27);
  FProgressBox->SetMin(0);
  FProgressBox->SetMax(n);
  FProgressBox->SetPosition(0);
  FProgressBox->show();
  FProgressBox->raise();

  // The picture box leaves 10 pixels of width and 26 of height for the margins and the name band,
  // so an item of 100 by 151 gives 90 by 125. TThumbItem::paintEvent centres with the same 26.
  auto job = std::make_shared<TThumbJob>(FDirectory, FThumbsList.mid(0, n),
                                         QSize(FItemSize.width() - 10, FItemSize.height() - 26));
  FJob = job;
  // Several workers on a machine with cores to spare; the window takes their results in
  // list order.
  const int workers = std::clamp(int(std::thread::hardware_concurrency()) / 2, 1, 4);
  // Half the cores, from 1 to 4: 8 cores give 4 workers, and an unknown count, reported as 0,
  // gives 1. The number must be stored before the first thread starts, since a quick worker may
  // count itself out while others are still being created.
  job->Running = workers;
  for (int w = 0; w < workers; ++w) {
    // Set as the worker's last act, so ReapWorkers can join the thread without a noticeable wait.
    auto done = std::make_shared<std::atomic<bool>>(false);
    FThreads.push_back({done, std::thread([this, job, done] {
      // Below the window's thread, so a busy machine still serves the window first.
      ::setpriority(PRIO_PROCESS, ::gettid(), 10);
      for (int i = job->Next++; i < job->Names.size() && !job->Cancel; i = job->Next++) {
        // Rendered outside the lock, so workers run side by side; the mutex is held only to store
        // the result and to post.
        QImage picture = RenderThumb(job->Folder + job->Names[i], job->Box.width(), job->Box.height());
        QMutexLocker lock(&job->Mutex);
        job->Slots[i] = {true, std::move(picture)};
        PostDrain(job);
      }
      {
        // This last post is needed even without a new picture: Drain ends the build only when it
        // sees that no worker is running.
        QMutexLocker lock(&job->Mutex);
        --job->Running;
        PostDrain(job);
      }
      *done = true;
    })});
  }
}

// Under the job's mutex: one drain call at a time is pending.
void TMarlevioThumbs::PostDrain(const std::shared_ptr<TThumbJob>& job)
{
  if (job->DrainPosted)
    return;
  job->DrainPosted = true;
  // The queued call moves the work to the window's thread, and the captured pointer keeps the job
  // alive until it has run.
  QMetaObject::invokeMethod(this, [this, job] { Drain(job); }, Qt::QueuedConnection);
}

void TMarlevioThumbs::ReapWorkers()
{
  // Workers that have ended are joined; a cancelled one that still renders its file ends
  // at the next one.
  for (auto it = FThreads.begin(); it != FThreads.end();) {
    if (*it->Done) {
      it->Thread.join();
      it = FThreads.erase(it);
    } else {
      ++it;
    }
  }
}

void TMarlevioThumbs::Drain(const std::shared_ptr<TThumbJob>& job)
{
  if (job != FJob)
    return; // a cancelled build
  // A slice of at most a few milliseconds, so the window never waits for the grid.
  QElapsedTimer slice;
  slice.start();
  for (;;) {
    QImage picture;
    {
      QMutexLocker lock(&job->Mutex);
      // Stops at the first slot that is not ready. With slots 0 and 2 done it takes 0 and returns;
      // when slot 1 is stored, the next call takes 1 and 2. The flag is cleared under the same
      // lock as this test, so a result stored just afterwards posts a new call and is not missed.
      if (job->Taken >= job->Slots.size() || !job->Slots[job->Taken].Done) {
        job->DrainPosted = false;
        if (job->Running == 0) {
          // FinishBuild runs the owner's callback, which may start another build, so the mutex
          // must be free by then.
          lock.unlock();
          FinishBuild();
        }
        return;
      }
      // DrainPosted stays true while the timer is pending, so workers do not queue a second call.
      // The zero timer returns to the event loop, and drawing and input get their turn.
      if (slice.elapsed() >= 8) {
        lock.unlock();
        QTimer::singleShot(0, this, [this, job] { Drain(job); });
        return;
      }
      picture = std::move(job->Slots[job->Taken].Picture);
      job->Slots[job->Taken].Picture = QImage();
    }
    const QString name = job->Names[job->Taken];
    ++job->Taken;
    if (FProgressBox) {
      FProgressBox->SetPosition(job->Taken);
      FProgressBox->SetStatusText(QStringLiteral("%1 von %2 Dateien").arg(job->Taken).arg(job->Names.size()));
    }
    // A null picture counts as progress but gets no item, so positions in FThumbsItems can differ
    // from those in the list of names.
    if (!picture.isNull())
      AddItem(name, picture);
  }
}

void TMarlevioThumbs::AddItem(const QString& name, const QImage& picture)
{
  auto* item = new TThumbItem(FContent);
  item->resize(FItemSize);
  item->move(FNextPlace);
  FNextPlace = NextPlace(FNextPlace, viewport()->width(), FItemSize);
  item->CreateThumbItem(name, picture);
  // The tag is the item's index in FThumbsItems; SelectItem and the key handling rely on it.
  item->SetTag(FThumbsCount);
  item->setToolTip(name);
  item->OnClick = [this](TThumbItem* i) { Guard([&] { ThumbItemClick(i); }); };
  item->OnDblClick = [this](TThumbItem* i) { Guard([&] { ThumbItemDblClick(i); }); };
  ++FThumbsCount;
  FThumbsItems.append(item);
  item->show();
  // QRect::bottom is the last row inside, hence the 1: an item at y 10 with height 151 ends at
  // 161, and the content becomes at least 171 high.
  FContentBottom = std::max(FContentBottom, item->geometry().bottom() + 1);
  UpdateContentSize();
}

void TMarlevioThumbs::FinishBuild()
{
  if (FProgressBox) {
    delete FProgressBox;
    FProgressBox = nullptr;
  }
  FJob.reset();
  // Must be cleared before ArrangeThumbs, which does not move items during a build. That call also
  // corrects the places if the window was resized meanwhile. The callback comes last, because it
  // may start a new build.
  FThumbsCreated = false;
  ArrangeThumbs();
  if (AfterCreateItems)
    AfterCreateItems();
}

bool TMarlevioThumbs::WaitForBuild(int timeoutMs)
{
  QDeadlineTimer deadline(timeoutMs);
  while (FThumbsCreated && !deadline.hasExpired()) {
    // Drain runs from the event loop of this thread, so events must be processed here; merely
    // sleeping would never see the build end. The result is false when the time ran out first.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    if (FThumbsCreated)
      QThread::msleep(1);
  }
  return !FThumbsCreated;
}

void TMarlevioThumbs::ClearThumbs()
{
  // With nothing to clear the callback is not called either.
  if (!FThumbsCreated && FThumbsItems.isEmpty())
    return;
  StopBuild();
  FThumbsCreated = true;
  FreeItems();
  FThumbsItemIndex = -1;
  FSelectedIndex = -1;
  // Without this, setting the same folder again would find equal names and leave the grid empty.
  FThumbsList.clear();
  FThumbsCreated = false;
  if (AfterCreateItems)
    AfterCreateItems();
}

void TMarlevioThumbs::UpdateContentSize()
{
  // Never lower than the viewport, so the white background fills it even with few items.
  FContent->resize(viewport()->width(), std::max(viewport()->height(), FContentBottom + 10));
}

void TMarlevioThumbs::ArrangeThumbs()
{
  if (FThumbsCreated || FThumbsCount <= 0) {
    UpdateContentSize();
    return;
  }
  verticalScrollBar()->setValue(0);
  horizontalScrollBar()->setValue(0);
  const QList<QPoint> places = ThumbPlaces(int(FThumbsItems.size()), viewport()->width(), FItemSize);
  FContentBottom = 0;
  for (int i = 0; i < FThumbsItems.size(); ++i) {
    FThumbsItems[i]->move(places[i]);
    FContentBottom = std::max(FContentBottom, FThumbsItems[i]->geometry().bottom() + 1);
  }
  // Recomputed from the last place, so it fits the current width.
  FNextPlace = places.isEmpty() ? QPoint(10, 10) : NextPlace(places.last(), viewport()->width(), FItemSize);
  UpdateContentSize();
}

void TMarlevioThumbs::resizeEvent(QResizeEvent* e)
{
  TWheelScrollBox::resizeEvent(e);
  ArrangeThumbs();
}

void TMarlevioThumbs::SelectItem(int index)
{
  // The old index can be -1, so it is checked. An index outside the list, such as -1, just removes
  // the selection.
  if (FSelectedIndex >= 0 && FSelectedIndex < FThumbsItems.size())
    FThumbsItems[FSelectedIndex]->SetSelected(false);
  FSelectedIndex = index;
  if (index >= 0 && index < FThumbsItems.size())
    FThumbsItems[index]->SetSelected(true);
}

void TMarlevioThumbs::Activate(TThumbItem* item, bool open)
{
  // Index and file are stored before the file is opened and before the callers run their
  // callbacks, so those can read them.
  FThumbsItemIndex = item->Tag();
  FThumbsItemFile = FDirectory + item->ThumbName();
  // The file may have been deleted or renamed since the grid was built.
  if (open && FPreViewSelf && QFileInfo(FThumbsItemFile).isFile())
    OpenShellFile(FThumbsItemFile);
}

void TMarlevioThumbs::ThumbItemClick(TThumbItem* item)
{
  SelectItem(item->Tag());
  Activate(item, true);
  setFocus(Qt::MouseFocusReason);
  if (ItemClick)
    ItemClick();
}

void TMarlevioThumbs::ThumbItemDblClick(TThumbItem* item)
{
  // The first click of the pair has already asked to open the file, so it is not opened again
  // here.
  Activate(item, false);
  if (ItemDblClick)
    ItemDblClick();
}

void TMarlevioThumbs::keyPressEvent(QKeyEvent* e)
{
  QScrollBar* v = verticalScrollBar();
  const int H = viewport()->height();
  switch (e->key()) {
  case Qt::Key_Return:
  case Qt::Key_Enter:
    if (FSelectedIndex >= 0 && FSelectedIndex < FThumbsItems.size()) {
      Activate(FThumbsItems[FSelectedIndex], true);
      if (ItemClick)
        ItemClick();
    }
    break;
  case Qt::Key_Left:
    if (FSelectedIndex > 0) {
      SelectItem(FSelectedIndex - 1);
      const int top = FThumbsItems[FSelectedIndex]->y() - v->value();
      // Scrolls just far enough to leave 4 pixels above the item: at scroll position 50 an item at
      // y 10 has top -40, and the new position is 6.
      if (top < 0)
        v->setValue(v->value() + top - 4);
    }
    break;
  case Qt::Key_Right:
    // With nothing selected the index is -1, so the right key picks the first item, while the left
    // key does nothing.
    if (FSelectedIndex < FThumbsCount - 1) {
      SelectItem(FSelectedIndex + 1);
      const TThumbItem* item = FThumbsItems[FSelectedIndex];
      const int top = item->y() - v->value();
      // The same at the lower edge: with a view of 300 at position 0, an item at y 167 with height
      // 151 ends at 318, and the position becomes 22.
      if (top + item->height() > H)
        v->setValue(v->value() + top + item->height() - H + 4);
    }
    break;
  default:
    // Other keys keep the scroll box's own behaviour; those handled above are accepted even when
    // the selection cannot move.
    TWheelScrollBox::keyPressEvent(e);
    return;
  }
  e->accept();
}
