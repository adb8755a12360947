#include "WeekPlanner.h"

#include "FuncUnit.h"
#include "GermanFormats.h"
#include "Guard.h"
#include "RecordTypes.h"
#include "Services.h"
#include "VistaDraw.h"
#include "WPHolidays.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMap>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>
#include <limits>
#include <map>
#include <tuple>

using namespace PlanMetrics;

namespace {

// Colours of the planner, converted once from the values of its design.
constexpr QRgb PlannerFrame = 0x6F9DD9;
constexpr QRgb PlanBoxColor = 0xF0F0F0;
constexpr QRgb TimeColumnFrom = 0xDCEBFB;
constexpr QRgb TimeColumnTo = 0xBFD9EC;
constexpr QRgb OffHours = 0xE9EEEE;
constexpr QRgb LabelColor = 0x5582B9;
constexpr QRgb QuarterLine = 0xBDBDBD;
constexpr QRgb HourLine = 0x939496;
constexpr QRgb BarTopFrom = 0xDCEBFB;
constexpr QRgb BarTopTo = 0xBFD9EC;
constexpr QRgb BarLowFrom = 0xAFD0E6;
constexpr QRgb BarLowTo = 0xCEE4FA;
constexpr QRgb BarLine = 0x7AA0D3;
constexpr QRgb BarText = 0x38598B;
constexpr QRgb TodayTopFrom = 0xD5EFD5;
constexpr QRgb TodayTopTo = 0xAFE1B0;
constexpr QRgb TodayLowFrom = 0x9EDA9E;
constexpr QRgb TodayLowTo = 0xB3E2B3;
constexpr QRgb FeastTopFrom = 0xF9EDC4;
constexpr QRgb FeastTopTo = 0xF3DA88;
constexpr QRgb FeastLowFrom = 0xF1D370;
constexpr QRgb FeastLowTo = 0xF4DC8C;
constexpr QRgb TitleFocusedFrom = 0x4B82CA;
constexpr QRgb TitleFocusedTo = 0x2255A2;
constexpr QRgb TitleFrom = 0x6F9DD9;
constexpr QRgb TitleTo = 0x3370C1;
constexpr QRgb StatusFrom = 0xD0DFF2;
constexpr QRgb StatusTo = 0xA3C0E9;
constexpr QRgb StatusLine = 0x6D99D2;
constexpr QRgb MarkerFill = 0xE69858;
constexpr QRgb MarkerLine = 0xD66920;
constexpr QRgb StripFrom = 0x6695CE;
constexpr QRgb StripTo = 0xA8C2E3;
constexpr QRgb HintBluePen = 0x3D6196;
constexpr QRgb HintBlueFrom = 0x3D6196;
constexpr QRgb HintBlueTo = 0x4D77B7;
constexpr QRgb HintGrayPen = 0x7D8B9B;
constexpr QRgb HintGrayFrom = 0xF0F0F0;
constexpr QRgb HintGrayTo = 0xD6E2EB;

constexpr int HintTicks = 8; // hidden on the tick after the eighth
constexpr int MarkerWidth = 28;
constexpr int MarkerHeight = 3;

QColor C(QRgb rgb)
{
  return QColor::fromRgb(rgb);
}

QFont Arial(int pt, bool bold)
{
  return MakeFont(QStringLiteral("Arial"), pt, bold, 0).ToQFont();
}

// Text whose cell's top-left is at (x, y), as the design places texts.
void TextAt(QPainter& p, int x, int y, const QString& text)
{
  p.drawText(QPoint(x, y + p.fontMetrics().ascent()), text);
}

void TextRightAt(QPainter& p, int right, int y, const QString& text)
{
  TextAt(p, right - p.fontMetrics().horizontalAdvance(text), y, text);
}

void TextCentredAt(QPainter& p, int centre, int y, const QString& text)
{
  TextAt(p, centre - p.fontMetrics().horizontalAdvance(text) / 2, y, text);
}

// A line from (x1, y) up to but not including x2, as the design's lines end.
void HLine(QPainter& p, int x1, int x2, int y, QRgb colour)
{
  if (x2 <= x1)
    return;
  p.setPen(C(colour));
  p.drawLine(x1, y, x2 - 1, y);
}

void VLine(QPainter& p, int x, int y1, int y2, QRgb colour)
{
  if (y2 <= y1)
    return;
  p.setPen(C(colour));
  p.drawLine(x, y1, x, y2 - 1);
}

QImage NewImage(int w, int h)
{
  QImage img(std::max(w, 1), std::max(h, 1), QImage::Format_RGB32);
  img.fill(Qt::white);
  return img;
}

QString TwoDigits(int n)
{
  return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

} // namespace

// ---------------------------------------------------------------------------------------
// Renderings

TBoxColors BoxColors(TBoxState state)
{
  switch (state) {
  case TBoxState::Done:
    return {0xEAE9EB, 0xD8D8D8, 0x868686, 0x4E4E4E};
  case TBoxState::Past:
    return {0xFFE6E6, 0xFFBFBF, 0xCA5555, 0x8E2D2D};
  case TBoxState::Running:
    return {0xDCEFDC, 0xA8D9A9, 0x4B8754, 0x38653F};
  case TBoxState::Coming:
    break;
  }
  return {0xE0ECF5, 0xBDD1EA, 0x4872B0, 0x38598B};
}

QImage RenderTerminItem(const TTerminData& d, const QSize& size, bool hovered, const QDateTime& now)
{
  // Transparent outside the rounded outline, so the grid shows in the corners.
  QImage img(std::max(size.width(), 1), std::max(size.height(), 1), QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  QPainter p(&img);
  PaintTerminItem(p, size, d, hovered, now);
  return img;
}

namespace {

// A vertical gradient over the box's full height, one colour a line, leaving out the
// four corner pixels of the box's rounded outline (a rounded rectangle of radius 2 leaves
// out exactly those, from three pixels each way on, except at 3 x 3). Clipping to the
// outline instead turned each line into a masked fill, and one fill a line cost two
// hundred fills a box: the lines are one column of a picture that a brush repeats across.
QBrush BoxGradientBrush(const QColor& from, const QColor& to, int height)
{
  // A week shows a few states at a few heights; the cache is emptied when it grows.
  static std::map<std::tuple<QRgb, QRgb, int>, QBrush> cache;
  const auto key = std::make_tuple(from.rgb(), to.rgb(), height);
  if (const auto it = cache.find(key); it != cache.end())
    return it->second;
  if (cache.size() >= 256)
    cache.clear();
  QImage column(1, height, QImage::Format_RGB32);
  for (int i = 0; i < height; ++i)
    column.setPixel(0, i, GradientColor(from, to, i, height).rgb());
  return cache.emplace(key, QBrush(column)).first->second;
}

void FillBoxLines(QPainter& p, const QRect& area, const QColor& from, const QColor& to, const QSize& box)
{
  const int W = box.width();
  const int H = box.height();
  const QRect rect = area & QRect(0, 0, W, H);
  if (rect.isEmpty())
    return;
  const QBrush brush = from == to ? QBrush(from) : BoxGradientBrush(from, to, H);
  p.setBrushOrigin(0, 0);
  const bool corners = W >= 3 && H >= 3 && W * H > 9;
  if (!corners) {
    p.fillRect(QRect(rect.left(), 0, rect.width(), H), brush);
    return;
  }
  const int left = rect.left() == 0 ? 1 : rect.left();
  const int right = rect.right() == W - 1 ? W - 2 : rect.right();
  p.fillRect(QRect(QPoint(left, 0), QPoint(right, 0)), brush);
  p.fillRect(QRect(rect.left(), 1, rect.width(), H - 2), brush);
  p.fillRect(QRect(QPoint(left, H - 1), QPoint(right, H - 1)), brush);
}

} // namespace

void PaintTerminItem(QPainter& p, const QSize& size, const TTerminData& d, bool hovered, const QDateTime& now)
{
  const int W = std::max(size.width(), 1);
  const int H = std::max(size.height(), 1);
  const QSize box(W, H);
  p.save();
  // Nothing below is drawn outside the outline: the text, the bell and the frame stay
  // inside it, and the fills leave out its corners.
  p.setClipRect(QRect(0, 0, W, H));
  const TBoxColors colors = BoxColors(BoxState(d.Stamp, d.Termin_Date, d.Termin_Time, d.Period, now));
  const QColor line = C(hovered ? colors.LineHover : colors.Line);

  if (d.Stamp)
    FillBoxLines(p, QRect(0, 0, 4, H), Qt::white, Qt::white, box);
  else
    FillBoxLines(p, QRect(0, 0, 4, H), C(StripFrom), C(StripTo), box);
  FillBoxLines(p, QRect(4, 0, W - 4, H), C(colors.BodyTop), C(colors.BodyBottom), box);
  p.setPen(line);
  if (H > 1)
    p.drawLine(4, 0, 4, H - 2);

  QRect textRect(QPoint(8, 2), QPoint(W - 4 - 1, H - 4 - 1));
  if (d.Remind) {
    DrawTransparent(p, QPoint(8, 2), ResImage(QStringLiteral("WP_REMIND")));
    textRect.setTop(14);
  }
  const TBoxText text = BoxText(d.Termin_Date, d.Termin_Time, d.Period, d.Description, d.Stamp);
  p.setFont(TahomaFont(8));
  p.setPen(line);
  if (textRect.width() > 0 && textRect.height() > 0)
    p.drawText(textRect, Qt::AlignLeft | Qt::AlignTop | (text.Wrap ? Qt::TextWordWrap : 0), text.Text);

  p.setBrush(Qt::NoBrush);
  p.setRenderHint(QPainter::Antialiasing, false);
  if (W > 2 && H > 2) {
    // A flat box's frame reaches the corners; one frame clipped to three rectangles is cheap.
    if (W * H > 9) {
      QRegion inside(1, 0, W - 2, H);
      inside += QRect(0, 1, W, H - 2);
      p.setClipRegion(inside);
    }
    p.drawRoundedRect(QRect(0, 0, W - 2, H - 2), 2.5, 2.5);
  }
  p.restore();
}

QImage RenderPlanPage(const TPlanPageLook& look)
{
  const TPlanGrid& g = look.Grid;
  const int W = g.PageWidth;
  const int H = g.PageHeight;
  const int q = g.QuarterPitch;
  QImage img = NewImage(W, H);
  QPainter p(&img);

  FillGradientH(p, QRect(0, 0, TimeColumnWidth, H), C(TimeColumnFrom), C(TimeColumnTo));
  p.fillRect(QRect(TimeColumnWidth, 0, W - TimeColumnWidth, H), Qt::white);
  p.fillRect(QRect(TimeColumnWidth, 0, W - TimeColumnWidth, q * 4 * look.WorkHourStart), C(OffHours));
  const int workEnd = q * 4 * look.WorkHourEnd;
  p.fillRect(QRect(TimeColumnWidth, workEnd, W - TimeColumnWidth, H - workEnd), C(OffHours));
  if (look.Mode == TPlanViewMode::vmCompleteWeek) {
    const int weekend = (W - TimeColumnWidth) / 7 * 5 + TimeColumnWidth;
    p.fillRect(QRect(weekend, 0, W - weekend, H), C(OffHours));
  }

  const QFont hourFont = Arial(12, true);
  const QFont minuteFont = Arial(8, false);
  p.setPen(C(LabelColor));
  p.setFont(hourFont);
  TextRightAt(p, 24, 2, QStringLiteral("00"));
  p.setFont(minuteFont);
  TextRightAt(p, 39, 1, QStringLiteral("00"));
  static const QString quarters[] = {QString(), QStringLiteral("15"), QStringLiteral("30"),
                                     QStringLiteral("45")};
  for (int j = 1; j <= 96; ++j) {
    const int y = j * q;
    if (j % 4 != 0) {
      p.setPen(C(LabelColor));
      p.setFont(minuteFont);
      TextRightAt(p, 39, y + 1, quarters[j % 4]);
      HLine(p, 30, 40, y, LabelColor);
      HLine(p, 40, W, y, QuarterLine);
      continue;
    }
    if (j != 96) {
      p.setPen(C(LabelColor));
      p.setFont(hourFont);
      TextRightAt(p, 24, y + 2, TwoDigits(j / 4));
      p.setFont(minuteFont);
      TextRightAt(p, 39, y + 1, QStringLiteral("00"));
    }
    HLine(p, 10, 40, y, LabelColor);
    HLine(p, 40, W, y, HourLine);
  }
  VLine(p, TimeColumnWidth, 0, H, HourLine);

  if (look.Mode != TPlanViewMode::vmDay)
    for (int i = 1; i <= g.Columns; ++i)
      VLine(p, g.DaysColWidth * i + TimeColumnWidth, 0, H, HourLine);
  return img;
}

namespace {
void DayCell(QPainter& p, const QDate& day, const QDate& today, int region, int left, int right)
{
  const int w = right - left;
  if (w <= 0)
    return;
  if (day == today) {
    FillGradientV(p, QRect(left, 0, w, 20), C(TodayTopFrom), C(TodayTopTo));
    FillGradientV(p, QRect(left, 20, w, 29), C(TodayLowFrom), C(TodayLowTo));
  } else if (day.dayOfWeek() == 7 || !HolidayName(day, region).isEmpty()) {
    FillGradientV(p, QRect(left, 0, w, 20), C(FeastTopFrom), C(FeastTopTo));
    FillGradientV(p, QRect(left, 20, w, 29), C(FeastLowFrom), C(FeastLowTo));
  }
}
} // namespace

QImage RenderDaysBar(const TDaysBarLook& look, QString* caption)
{
  const int W = std::max(look.Width, 1);
  const TPlanGrid& g = look.Grid;
  QImage img = NewImage(W, DaysBarHeight);
  QPainter p(&img);
  FillGradientV(p, QRect(0, 0, W, 20), C(BarTopFrom), C(BarTopTo));
  FillGradientV(p, QRect(0, 20, W, 30), C(BarLowFrom), C(BarLowTo));

  const QFont dayFont = Arial(9, true);
  const QFont nameFont = Arial(8, false);
  auto names = [&](const QDate& day, bool centred, int x) {
    const QString holiday = HolidayName(day, look.Region);
    const QString special = look.SpecialDays ? SpecialDayName(day) : QString();
    p.setFont(nameFont);
    p.setPen(C(BarText));
    const QFontMetrics fm(nameFont);
    auto put = [&](int y, const QString& text) {
      const QString cut = ShortenText(fm, g.DaysColWidth, text);
      if (centred)
        TextCentredAt(p, W / 2, y, cut);
      else
        TextAt(p, x, y, cut);
    };
    if (!holiday.isEmpty())
      put(20, holiday);
    if (!special.isEmpty())
      put(holiday.isEmpty() ? 20 : 33, special);
  };

  QString title;
  if (look.Mode == TPlanViewMode::vmDay) {
    title = QStringLiteral("Tagesansicht");
    DayCell(p, look.PlanDate, look.Today, look.Region, DaysLeft, g.PageWidth - 1);
    p.setFont(dayFont);
    p.setPen(C(BarText));
    TextCentredAt(p, W / 2, 2, FormatDateTime(QStringLiteral("dddd, dd. MMM yyyy"), look.PlanDate));
    names(look.PlanDate, true, 0);
  } else {
    const QDate monday = MondayOf(look.PlanDate);
    const int n = g.Columns;
    const QDate last = monday.addDays(n == 5 ? 4 : 6);
    const QString longDate = QStringLiteral("dddd, dd. MMMM yyyy");
    title = FormatDateTime(longDate, monday) + QStringLiteral(" bis ") + FormatDateTime(longDate, last);
    for (int k = 0; k <= n; ++k) {
      const int x = k * g.DaysColWidth;
      const QDate day = monday.addDays(k);
      if (k < n)
        DayCell(p, day, look.Today, look.Region, x + DaysLeft, x + g.DaysColWidth + TimeColumnWidth);
      if (k > 0)
        VLine(p, x + TimeColumnWidth, 0, DaysBarHeight, BarLine);
      if (k < n) {
        p.setFont(dayFont);
        p.setPen(C(BarText));
        QString text = FormatDateTime(QStringLiteral("ddd, dd.MM.yy"), day);
        if (QFontMetrics(dayFont).horizontalAdvance(text) > g.DaysColWidth - 8)
          text.chop(2);
        TextAt(p, x + 44, 2, text);
        names(day, false, x + 44);
      }
    }
  }

  VLine(p, TimeColumnWidth, 0, DaysBarHeight, BarLine);
  VLine(p, W - 1, 0, DaysBarHeight, BarLine);
  if (g.PageWidth > 0)
    VLine(p, g.PageWidth - 1, 0, DaysBarHeight, BarLine);
  HLine(p, 0, W, DaysBarHeight - 1, BarLine);

  p.setPen(C(BarText));
  p.setFont(Arial(11, true));
  TextCentredAt(p, 20, 2, QString::number(look.PlanDate.weekNumber()) + u'.');
  p.setFont(Arial(11, false));
  TextCentredAt(p, 20, 22, QStringLiteral("KW"));

  if (caption)
    *caption = title;
  return img;
}

// ---------------------------------------------------------------------------------------
// TTerminItem

TResizeGrip::TResizeGrip(TTerminItem* item) : QWidget(item), FItem(item)
{
  setCursor(Qt::SizeVerCursor);
  setAttribute(Qt::WA_NoSystemBackground);
}

void TResizeGrip::mousePressEvent(QMouseEvent* e)
{
  Guard([&] {
    if (e->button() == Qt::LeftButton)
      FItem->GripPress(int(e->globalPosition().y()));
  });
}

void TResizeGrip::mouseMoveEvent(QMouseEvent* e)
{
  Guard([&] { FItem->GripMove(int(e->globalPosition().y())); });
}

void TResizeGrip::mouseReleaseEvent(QMouseEvent* e)
{
  Guard([&] {
    if (e->button() == Qt::LeftButton)
      FItem->GripRelease();
  });
}

TTerminItem::TTerminItem(QWidget* parent) : QWidget(parent)
{
  resize(76, 76);
  setMouseTracking(false);
  FResizeShape = new TResizeGrip(this);
  FResizeShape->setGeometry(0, height() - GripHeight, width(), GripHeight);
  QWidget::setVisible(false);
}

void TTerminItem::SetResizeEnabled(bool value)
{
  FResizeEnabled = value;
  FResizeShape->setVisible(value);
}

void TTerminItem::Reset()
{
  SetShown(false);
  FTerminData = TTerminData();
  FItemBitmap = QImage();
  FHint.clear();
  FHintStale = false;
  FEnter = FDragging = FResized = FIsDblClick = FPressed = false;
  SetDragEnabled(true);
  SetResizeEnabled(true);
  TabLevel = 0;
}

void TTerminItem::SetShown(bool shown)
{
  FShown = shown;
  if (FShownBatch == 0)
    ApplyShown();
}

void TTerminItem::ApplyShown()
{
  if (FShown) {
    if (isHidden())
      setVisible(true);
  } else if (!isHidden() && !geometry().isEmpty()) {
    setGeometry(0, 0, 0, 0);
  }
}

const QString& TTerminItem::Hint() const
{
  if (FHintStale) {
    const TTerminData& d = FTerminData;
    FHint = BuildTerminHintText(d.Termin_Date, d.Termin_Time, d.Period, d.Contact, d.Description, d.Stamp);
    FHintStale = false;
  }
  return FHint;
}

void TTerminItem::SetHint(const QString& hint)
{
  FHint = hint;
  FHintStale = false;
}

void TTerminItem::RefreshTermin()
{
  // Rendered when next painted: a reload resizes many boxes before any is drawn.
  FItemBitmap = QImage();
  update();
}

void TTerminItem::Render()
{
  FItemBitmap = RenderTerminItem(FTerminData, size(), FEnter, ClockNow());
}

const QImage& TTerminItem::ItemBitmap()
{
  if (FItemBitmap.size() != size())
    Render();
  return FItemBitmap;
}

void TTerminItem::Fire(const TItemEvent& event)
{
  // A copy: the handler may reload the planner, which detaches this box and clears them.
  if (TItemEvent fn = event)
    fn(this);
}

void TTerminItem::paintEvent(QPaintEvent*)
{
  // Drawn straight onto the window: a week holds hundreds of boxes, and a picture of its
  // own per box cost an allocation and a fill for each of them at every switch.
  Guard([&] {
    QPainter p(this);
    PaintTerminItem(p, size(), FTerminData, FEnter, ClockNow());
  });
}

void TTerminItem::resizeEvent(QResizeEvent*)
{
  Guard([&] {
    FResizeShape->setGeometry(0, height() - GripHeight, width(), GripHeight);
    RefreshTermin();
  });
}

void TTerminItem::enterEvent(QEnterEvent* e)
{
  ++FBusy;
  Guard([&] {
    FLastGlobal = e->globalPosition().toPoint();
    if (!FEnter) {
      FEnter = true;
      RefreshTermin();
    }
    Fire(OnMouseEnter);
  });
  --FBusy;
}

void TTerminItem::leaveEvent(QEvent*)
{
  ++FBusy;
  Guard([&] {
    FEnter = false;
    RefreshTermin();
    Fire(OnMouseLeave);
  });
  --FBusy;
}

void TTerminItem::mousePressEvent(QMouseEvent* e)
{
  ++FBusy;
  Guard([&] {
    Fire(OnExMouseDown);
    if (e->button() == Qt::RightButton || FIsDblClick)
      return;
    raise();
    FMoved = false;
    FPressed = e->button() == Qt::LeftButton;
    if (FDragEnabled && (e->button() == Qt::LeftButton || e->button() == Qt::MiddleButton)) {
      Fire(OnBeforeDrag);
      FDragOldPoint = pos();
      FDragPoint = e->globalPosition().toPoint();
      FGrabOffset = e->position().toPoint();
      FDragging = true;
    }
  });
  --FBusy;
}

void TTerminItem::mouseMoveEvent(QMouseEvent* e)
{
  ++FBusy;
  Guard([&] {
    if (!FDragging || !FDragEnabled || !parentWidget())
      return;
    // The grab point stays under the pointer, also while the plan box scrolls beneath.
    QPoint target = parentWidget()->mapFromGlobal(e->globalPosition().toPoint()) - FGrabOffset;
    target.setX(std::max(target.x(), 0));
    target.setY(std::max(target.y(), 0));
    if (target == pos())
      return;
    move(target);
    FMoved = true;
    Fire(OnDragging);
  });
  --FBusy;
}

void TTerminItem::mouseReleaseEvent(QMouseEvent* e)
{
  ++FBusy;
  Guard([&] {
    if (e->button() == Qt::RightButton)
      return;
    const bool wasDblClick = FIsDblClick;
    FIsDblClick = false;
    FReleasePos = e->position().toPoint();
    bool click = FPressed && e->button() == Qt::LeftButton && !wasDblClick;
    FPressed = false;
    if (FDragEnabled && FDragging) {
      FDragging = false;
      if (x() < 0)
        move(0, y());
      const bool stayed = e->globalPosition().toPoint() == FDragPoint || pos() == FDragOldPoint;
      if (!stayed) {
        click = false;
        Fire(OnAfterDrag);
        RefreshTermin();
      }
    }
    if (click && rect().contains(FReleasePos))
      Fire(OnClick);
  });
  --FBusy;
}

void TTerminItem::mouseDoubleClickEvent(QMouseEvent* e)
{
  ++FBusy;
  Guard([&] {
    if (e->button() != Qt::LeftButton)
      return;
    // Qt sends the second press as this event; it must not start a drag.
    FIsDblClick = true;
    FDragging = false;
    Fire(OnDblClick);
    Fire(OnExMouseDown);
  });
  --FBusy;
}

void TTerminItem::contextMenuEvent(QContextMenuEvent* e)
{
  ++FBusy;
  Guard([&] {
    FLastGlobal = e->globalPos();
    Fire(OnContextMenu);
  });
  --FBusy;
}

void TTerminItem::GripPress(int globalY)
{
  ++FBusy;
  if (FResizeEnabled) {
    Fire(OnBeforeResize);
    raise();
    FResizePos = FOldResizePos = globalY;
    FResized = true;
  }
  --FBusy;
}

void TTerminItem::GripMove(int globalY)
{
  if (!FResized || !FResizeEnabled)
    return;
  ++FBusy;
  const int y = globalY;
  int h = height();
  if (y > FResizePos)
    h = std::min(h + (y - FResizePos), ResizeMaxHeight);
  else if (y < FResizePos)
    h = std::max(h - (FResizePos - y), ResizeMinHeight);
  if (h != height())
    resize(width(), h);
  if (y != FResizePos) {
    FResizePos = y;
    Fire(OnResized);
  }
  --FBusy;
}

void TTerminItem::GripRelease()
{
  if (!FResized || !FResizeEnabled)
    return;
  ++FBusy;
  FResized = false;
  if (FResizePos != FOldResizePos)
    Fire(OnAfterResize);
  if (height() < BoxMinHeight)
    resize(width(), BoxMinHeight);
  --FBusy;
}

// ---------------------------------------------------------------------------------------
// TTerminHint

TTerminHint::TTerminHint(QWidget* parent) : QWidget(parent)
{
  resize(200, 200);
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAttribute(Qt::WA_TransparentForMouseEvents);
  FHintText = {QStringLiteral("MarlevioHint")};
  FTimer.setInterval(1000);
  QObject::connect(&FTimer, &QTimer::timeout, this, [this] { Guard([this] { Tick(); }); });
  QWidget::setVisible(false);
  Adapt();
}

QFont TTerminHint::HintFont() const
{
  return Arial(9, false);
}

void TTerminHint::SetHintText(const QStringList& lines)
{
  FHintText = lines;
  Adapt();
  update();
}

void TTerminHint::SetHintDesign(TPlanHintDesign design)
{
  FHintDesign = design;
  update();
}

void TTerminHint::Adapt()
{
  // The size follows the text here, not in paintEvent, so painting never resizes.
  const QSize s = HintWindowSize(FHintText, QFontMetrics(HintFont()));
  resize(s);
  QPainterPath path;
  path.addRoundedRect(QRectF(0, 0, s.width(), s.height()), 2.5, 2.5);
  setMask(QRegion(path.toFillPolygon().toPolygon()));
}

void TTerminHint::ShowHint(bool value)
{
  FShown = value;
  if (value) {
    FTimeCount = 0;
    show();
    raise();
    FTimer.start();
  } else {
    FTimer.stop();
    hide();
  }
}

void TTerminHint::Tick()
{
  ++FTimeCount;
  if (FTimeCount > HintTicks)
    ShowHint(false);
}

void TTerminHint::paintEvent(QPaintEvent*)
{
  Guard([&] {
    QPainter p(this);
    const bool blue = FHintDesign == TPlanHintDesign::hdBlue;
    const QRect all = rect();
    if (blue)
      FillGradientH(p, all, C(HintBlueFrom), C(HintBlueTo));
    else
      FillGradientV(p, all, C(HintGrayFrom), C(HintGrayTo));
    p.setFont(HintFont());
    p.setPen(blue ? QColor(Qt::white) : QColor(Qt::black));
    p.drawText(QRect(6, HintTextTop, width() - 12, height() - HintTextTop - HintTextBottom),
               Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, FHintText.join(u'\n'));
    p.setPen(C(blue ? HintBluePen : HintGrayPen));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRect(0, 0, width() - 2, height() - 2), 3, 3);
  });
}

// ---------------------------------------------------------------------------------------
// Parts of the planner

TPlanTitle::TPlanTitle(QWidget* parent) : QWidget(parent)
{
  resize(640, TitleHeight);
  setAttribute(Qt::WA_OpaquePaintEvent);
  Render();
}

void TPlanTitle::SetCaption(const QString& caption)
{
  if (caption == FCaption)
    return;
  FCaption = caption;
  Render();
  update();
}

void TPlanTitle::SetFocused(bool focused)
{
  if (focused == FFocused)
    return;
  FFocused = focused;
  Render();
  update();
}

void TPlanTitle::Render()
{
  FTitleBitmap = NewImage(width(), TitleHeight);
  QPainter p(&FTitleBitmap);
  FillGradientV(p, FTitleBitmap.rect(), C(FFocused ? TitleFocusedFrom : TitleFrom),
                C(FFocused ? TitleFocusedTo : TitleTo));
  p.setFont(TahomaFont(10, true));
  p.setPen(Qt::white);
  TextCentredAt(p, width() / 2, 4, FCaption);
}

void TPlanTitle::paintEvent(QPaintEvent*)
{
  Guard([&] {
    QPainter p(this);
    p.drawImage(0, 0, FTitleBitmap);
  });
}

void TPlanTitle::resizeEvent(QResizeEvent*)
{
  Guard([&] { Render(); });
}

void TPlanTitle::mousePressEvent(QMouseEvent*)
{
  Guard([&] {
    if (OnClick)
      OnClick();
  });
}

TPlanDaysBar::TPlanDaysBar(QWidget* parent) : QWidget(parent)
{
  resize(605, DaysBarHeight);
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void TPlanDaysBar::RepaintDaysBar(const QImage& bitmap)
{
  if (bitmap.isNull())
    return;
  FDaysBarBitmap = bitmap;
  update();
}

void TPlanDaysBar::paintEvent(QPaintEvent*)
{
  Guard([&] {
    QPainter p(this);
    p.fillRect(rect(), C(BarLowTo));
    p.drawImage(0, 0, FDaysBarBitmap);
  });
}

void TPlanDaysBar::mousePressEvent(QMouseEvent*)
{
  Guard([&] {
    if (OnClick)
      OnClick();
  });
}

TPlanStatus::TPlanStatus(QWidget* parent) : QWidget(parent)
{
  resize(640, StatusHeight);
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void TPlanStatus::SetPlanDate(const QDate& date)
{
  if (date == FPlanDate)
    return;
  FPlanDate = date;
  update();
}

void TPlanStatus::SetPlanInfo(const QString& info)
{
  if (info == FPlanInfo)
    return;
  FPlanInfo = info;
  update();
}

void TPlanStatus::paintEvent(QPaintEvent*)
{
  Guard([&] {
    QPainter p(this);
    FillGradientV(p, rect(), C(StatusFrom), C(StatusTo));
    HLine(p, 0, width(), 0, StatusLine);
    p.setFont(TahomaFont(8));
    p.setPen(Qt::black);
    TextAt(p, 4, 2, FPlanInfo);
    TextRightAt(p, width() - 4, 2,
                QString::number(FPlanDate.weekNumber()) + QStringLiteral(". Kalenderwoche"));
  });
}

TPlanPage::TPlanPage(QWidget* parent) : QWidget(parent)
{
  resize(606, 1922);
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void TPlanPage::SetPicture(const QImage& picture)
{
  FRender = nullptr;
  FPicture = picture;
  update();
}

void TPlanPage::SetPictureSource(std::function<QImage()> render)
{
  FRender = std::move(render);
  FPicture = QImage();
  update();
}

const QImage& TPlanPage::Picture() const
{
  if (FRender) {
    const std::function<QImage()> render = std::move(FRender);
    FRender = nullptr;
    FPicture = render();
  }
  return FPicture;
}

void TPlanPage::paintEvent(QPaintEvent* e)
{
  Guard([&] {
    const QImage& picture = Picture();
    QPainter p(this);
    if (picture.isNull())
      p.fillRect(e->rect(), C(PlanBoxColor));
    else
      p.drawImage(e->rect().topLeft(), picture, e->rect());
  });
}

void TPlanPage::mousePressEvent(QMouseEvent* e)
{
  Guard([&] {
    if (OnMouseDown)
      OnMouseDown(e);
  });
}

void TPlanPage::mouseReleaseEvent(QMouseEvent* e)
{
  Guard([&] {
    if (OnMouseUp)
      OnMouseUp(e);
  });
}

void TPlanPage::mouseMoveEvent(QMouseEvent* e)
{
  Guard([&] {
    if (OnMouseMove)
      OnMouseMove(e);
  });
}

void TPlanPage::mouseDoubleClickEvent(QMouseEvent* e)
{
  Guard([&] {
    if (e->button() == Qt::LeftButton && OnDblClick)
      OnDblClick(e);
  });
}

TTimeMarker::TTimeMarker(QWidget* parent) : QWidget(parent)
{
  resize(10, MarkerHeight);
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TTimeMarker::paintEvent(QPaintEvent*)
{
  Guard([&] {
    QPainter p(this);
    p.fillRect(rect(), C(MarkerFill));
    HLine(p, 0, width(), 1, MarkerLine);
  });
}

TPlanBox::TPlanBox(QWidget* parent) : QScrollArea(parent)
{
  resize(600, 450);
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  verticalScrollBar()->setTracking(true);
  setFocusPolicy(Qt::StrongFocus);
  setWidgetResizable(false);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, C(PlanBoxColor));
  setPalette(pal);
  viewport()->setAutoFillBackground(true);
  viewport()->setPalette(pal);
}

int TPlanBox::ScrollPos() const
{
  return verticalScrollBar()->value();
}

void TPlanBox::SetScrollPos(int p)
{
  verticalScrollBar()->setValue(p);
}

int TPlanBox::ScrollRange() const
{
  return verticalScrollBar()->maximum();
}

void TPlanBox::keyPressEvent(QKeyEvent* e)
{
  Guard([&] {
    switch (e->key()) {
    case Qt::Key_PageUp:
      SetScrollPos(std::max(ScrollPos() - height(), 0));
      break;
    case Qt::Key_PageDown:
      SetScrollPos(std::min(ScrollPos() + height(), ScrollRange()));
      break;
    case Qt::Key_Home:
      SetScrollPos(0);
      break;
    case Qt::Key_End:
      SetScrollPos(ScrollRange());
      break;
    case Qt::Key_Up:
      SetScrollPos(ScrollPos() - FScrollStep);
      break;
    case Qt::Key_Down:
      SetScrollPos(ScrollPos() + FScrollStep);
      break;
    default:
      e->ignore();
      return;
    }
    e->accept();
  });
}

void TPlanBox::wheelEvent(QWheelEvent* e)
{
  Guard([&] {
    if (verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOff) {
      e->ignore();
      return;
    }
    const int delta = e->angleDelta().y();
    if (delta > 0)
      SetScrollPos(ScrollPos() <= FScrollStep ? 0 : ScrollPos() - FScrollStep);
    else if (delta < 0)
      SetScrollPos(ScrollPos() + FScrollStep);
    e->accept();
  });
}

void TPlanBox::enterEvent(QEnterEvent* e)
{
  Guard([&] {
    if (FAutoFocused && !hasFocus())
      setFocus(Qt::MouseFocusReason);
  });
  QScrollArea::enterEvent(e);
}

void TPlanBox::focusInEvent(QFocusEvent* e)
{
  Guard([&] {
    if (FocusChange)
      FocusChange();
  });
  QScrollArea::focusInEvent(e);
}

void TPlanBox::focusOutEvent(QFocusEvent* e)
{
  Guard([&] {
    if (FocusChange)
      FocusChange();
  });
  QScrollArea::focusOutEvent(e);
}

void TPlanBox::resizeEvent(QResizeEvent* e)
{
  QScrollArea::resizeEvent(e);
  Guard([&] {
    if (OnResize)
      OnResize();
  });
}

TTerminPopupMenu::TTerminPopupMenu(QWidget* parent) : QMenu(parent)
{
  FTerminMenuItem_Add = addAction(QStringLiteral("Neuer Termin..."));
  FTerminMenuItem_Edit = addAction(QStringLiteral("Termin bearbeiten..."));
  FTerminMenuItem_Line = addSeparator();
  FTerminMenuItem_Delete = addAction(QStringLiteral("Termin löschen"));
}

// ---------------------------------------------------------------------------------------
// TWeekPlanner

TWeekPlanner::TWeekPlanner(QWidget* parent) : QWidget(parent)
{
  resize(626, 480);
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::NoFocus);

  FPlanTitle = new TPlanTitle(this);
  FDaysBar = new TPlanDaysBar(this);
  FPlanBox = new TPlanBox(this);
  FPlanPage = new TPlanPage(nullptr);
  FPlanBox->setWidget(FPlanPage);
  FPlanStatus = new TPlanStatus(this);
  FTerminHint = new TTerminHint(this);
  FTimeMarker = new TTimeMarker(FPlanPage);
  FTimeMarker->hide();
  FTerminPopupMenu = new TTerminPopupMenu(this);

  GuardedConnect(FTerminPopupMenu->FTerminMenuItem_Add, &QAction::triggered, this, [this](bool) {
    if (TNotifyEvent fn = OnPopupMenuTerminAdd)
      fn(FTerminPopupMenu->FTerminMenuItem_Add);
  });
  GuardedConnect(FTerminPopupMenu->FTerminMenuItem_Edit, &QAction::triggered, this, [this](bool) {
    TTerminItem* box = FTerminPopupMenu->PopupComponent;
    if (TNotifyEvent fn = OnPopupMenuTerminEdit; box && fn)
      fn(box);
  });
  GuardedConnect(FTerminPopupMenu->FTerminMenuItem_Delete, &QAction::triggered, this, [this](bool) {
    TTerminItem* box = FTerminPopupMenu->PopupComponent;
    if (TNotifyEvent fn = OnPopupMenuTerminDelete; box && fn)
      fn(box);
  });

  FPlanBox->SetScrollStep(FTimeHourStep / 4);
  FPlanBox->SetAutoFocused(FAutoFocused);
  FPlanBox->OnResize = [this] { PlanBoxResized(); };
  FPlanBox->FocusChange = [this] { FPlanTitle->SetFocused(FPlanBox->hasFocus()); };
  auto focusBox = [this] {
    if (!FPlanBox->hasFocus())
      FPlanBox->setFocus(Qt::MouseFocusReason);
  };
  FPlanTitle->OnClick = focusBox;
  FDaysBar->OnClick = focusBox;
  FPlanPage->OnDblClick = [this](QMouseEvent* e) { PageDblClick(e->position().toPoint()); };
  FPlanPage->OnMouseDown = [this, focusBox](QMouseEvent* e) {
    focusBox();
    if (e->button() == Qt::LeftButton)
      FLastDown = e->globalPosition().toPoint();
  };
  FPlanPage->OnMouseUp = [this](QMouseEvent*) { FLastDown = QPoint(-1, -1); };
  FPlanPage->OnMouseMove = [this](QMouseEvent* e) {
    if (!(e->buttons() & Qt::LeftButton) || FLastDown.x() < 0)
      return;
    const QPoint now = e->globalPosition().toPoint();
    FPlanBox->SetScrollPos(FPlanBox->ScrollPos() + FLastDown.y() - now.y());
    FLastDown = now;
  };
  FTerminHint->SetHintDesign(FHintDesign);

  FTimer.setInterval(1000);
  QObject::connect(&FTimer, &QTimer::timeout, this, [this] { Guard([this] { Tick(); }); });
  FTimer.start();

  LayoutParts();
  FBoxSize = FPlanBox->size();
  Loaded();
}

TWeekPlanner::~TWeekPlanner()
{
  // The children outlive this body: the focus leaving the plan box while Qt deletes them
  // must not call back into a planner that is no longer one.
  FPlanBox->FocusChange = nullptr;
  FPlanBox->OnResize = nullptr;
  FTimer.stop();
  for (TTerminItem* box : FPlanItems + FSpareItems)
    if (box->Busy())
      box->deleteLater();
    else
      delete box;
  FPlanItems.clear();
  FSpareItems.clear();
}

void TWeekPlanner::Loaded()
{
  const QDateTime now = ClockNow();
  FPlanDate = now.date();
  FPlanStatus->SetPlanDate(FPlanDate);
  // Before the first build the box has no height of its own yet; it is always taller
  // than an hour then.
  const int visible = FGrid.Valid ? FPlanBox->viewport()->height() : std::numeric_limits<int>::max();
  ScrollToTime(OpeningTopTime(now.time(), EffectiveTimeHourStep(FTimeHourStep), visible));
}

void TWeekPlanner::LayoutParts()
{
  const int w = std::max(width() - 2 * Border, 0);
  const int h = std::max(height() - 2 * Border, 0);
  FPlanTitle->setGeometry(Border, Border, w, TitleHeight);
  FDaysBar->setGeometry(Border, Border + TitleHeight, w, DaysBarHeight);
  const int boxTop = Border + TitleHeight + DaysBarHeight;
  const int boxHeight = std::max(h - TitleHeight - DaysBarHeight - StatusHeight, 0);
  FPlanBox->setGeometry(Border, boxTop, w, boxHeight);
  FPlanStatus->setGeometry(Border, boxTop + boxHeight, w, StatusHeight);
}

void TWeekPlanner::resizeEvent(QResizeEvent*)
{
  Guard([&] {
    // A new width reaches the grid through the plan box's own resize.
    LayoutParts();
    if (OnResize)
      OnResize();
  });
}

void TWeekPlanner::paintEvent(QPaintEvent*)
{
  Guard([&] {
    QPainter p(this);
    p.fillRect(rect(), C(PlannerFrame));
  });
}

void TWeekPlanner::PlanBoxResized()
{
  if (FPlanBox->width() != FBoxSize.width())
    RepaintPlanner(true);
  FBoxSize = FPlanBox->size();
}

int TWeekPlanner::ScrollBarWidth() const
{
  if (FPlanBox->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOff)
    return 0;
  return FPlanBox->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr,
                                        FPlanBox->verticalScrollBar());
}

QDate TWeekPlanner::FirstDateOfView() const
{
  return ::FirstDateOfView(FViewMode, FPlanDate);
}

QDate TWeekPlanner::LastDateOfView() const
{
  return ::LastDateOfView(FViewMode, FPlanDate);
}

void TWeekPlanner::SetPlanDate(const QDate& date)
{
  if (!date.isValid() || date == FPlanDate)
    return;
  const QTime top = TimeFromScroll();
  FPlanDate = date;
  BeginUpdate(true);
  CreatePlanner();
  ScrollToTime(top);
  EndUpdate();
  UpdateTermine();
  FPlanStatus->SetPlanDate(FPlanDate);
  SetTimeMarker();
}

void TWeekPlanner::SetRegion(int region)
{
  if (region == FRegion || !IsValidHolidayRegion(region))
    return;
  FRegion = region;
  RepaintPlanner(false);
}

void TWeekPlanner::SetSpecialDays(bool value)
{
  if (value == FSpecialDays)
    return;
  FSpecialDays = value;
  RepaintPlanner(false);
}

void TWeekPlanner::SetWorkHourStart(int hour)
{
  if (hour >= 0 && hour <= 23 && hour < FWorkHourEnd)
    FWorkHourStart = hour;
}

void TWeekPlanner::SetWorkHourEnd(int hour)
{
  if (hour >= 1 && hour <= 24 && hour > FWorkHourStart)
    FWorkHourEnd = hour;
}

bool TWeekPlanner::SetWorkHours(int start, int end)
{
  if (start < 0 || end > 24 || start >= end)
    return false;
  FWorkHourStart = start;
  FWorkHourEnd = end;
  return true;
}

void TWeekPlanner::SetTimeHourStep(int step)
{
  if (step == FTimeHourStep)
    return;
  FTimeHourStep = step;
  RepaintPlanner(true);
  FPlanBox->SetScrollStep(FTimeHourStep / 4);
}

void TWeekPlanner::SetHintDesign(TPlanHintDesign design)
{
  FHintDesign = design;
  FTerminHint->SetHintDesign(design);
}

void TWeekPlanner::SetAutoFocused(bool value)
{
  FAutoFocused = value;
  FPlanBox->SetAutoFocused(value);
}

void TWeekPlanner::SetViewMode(TPlanViewMode mode)
{
  FViewMode = mode;
  const QTime top = TimeFromScroll();
  BeginUpdate(true);
  CreatePlanner();
  ScrollToTime(top);
  EndUpdate();
  if (TNotifyEvent fn = OnChangeViewMode)
    fn(this);
}

void TWeekPlanner::ClearPage()
{
  FGrid.Valid = false;
  FDaysColWidth = 0;
  FPlanPage->SetPicture(QImage());
  FPageLook.reset();
  FPlanPage->resize(0, 0);
  FTimeMarker->hide();
  for (TTerminItem* box : FPlanItems)
    box->SetShown(false);
}

void TWeekPlanner::CreatePlanner()
{
  if (width() < MinimumWidth)
    return;
  FPlanBox->SetScrollPos(0);

  const TPlanGrid grid = ComputePlanGrid(FPlanBox->width(), ScrollBarWidth(), FViewMode, FTimeHourStep);
  FTimeHourStep = grid.Step;
  if (!grid.Valid) {
    ClearPage();
    return;
  }
  FGrid = grid;
  FDaysColWidth = grid.DaysColWidth;
  FPlanPage->resize(grid.PageWidth, grid.PageHeight);
  const TPlanPageLook look{grid, FViewMode, FWorkHourStart, FWorkHourEnd};
  if (FPageLook != look) {
    FPlanPage->SetPictureSource([look] { return RenderPlanPage(look); });
    FPageLook = look;
  }

  TDaysBarLook bar;
  bar.Width = FDaysBar->width();
  bar.Grid = grid;
  bar.Mode = FViewMode;
  bar.PlanDate = FPlanDate;
  bar.Today = ClockNow().date();
  bar.Region = FRegion;
  bar.SpecialDays = FSpecialDays;
  QString caption;
  FDaysBar->RepaintDaysBar(RenderDaysBar(bar, &caption));
  FPlanTitle->SetCaption(caption);
  SetTimeMarker(); // on the new grid at once, not only at the next tick
}

void TWeekPlanner::RepaintPlanner(bool AUpdateTermine)
{
  const QTime top = TimeFromScroll();
  BeginUpdate(true);
  CreatePlanner();
  ScrollToTime(top);
  EndUpdate();
  if (AUpdateTermine)
    UpdateTermine();
}

void TWeekPlanner::BeginUpdate(bool HideUpMode)
{
  // The planner is drawn once with the result, at the next paint of the event loop; no
  // step in between paints. Switching its updates off and on would walk and mark every
  // box and grip again at each step, and the cursor change goes to the window system.
  if (FUpdateDepth++ == 0) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    FInUpdate = true;
  }
  FHideUpMode = HideUpMode;
}

void TWeekPlanner::EndUpdate()
{
  if (FUpdateDepth > 0 && --FUpdateDepth > 0)
    return;
  if (FInUpdate)
    QApplication::restoreOverrideCursor();
  FInUpdate = false;
  ApplyBoxVisibility();
  update();
}

void TWeekPlanner::SetTimeMarker()
{
  const QDateTime now = ClockNow();
  if (!FGrid.Valid || !IsInWeekOf(FPlanDate, now.date())) {
    FTimeMarker->hide();
    return;
  }
  const int y = YOfTime(now.time().hour(), now.time().minute(), FGrid.Step) - 1;
  FTimeMarker->setGeometry(1, y, MarkerWidth, MarkerHeight);
  FTimeMarker->show();
  FTimeMarker->raise();
}

void TWeekPlanner::ActualTimeScroll()
{
  const QDateTime now = ClockNow();
  if (FIsLoadedTermine || !FGrid.Valid || !IsInWeekOf(FPlanDate, now.date()))
    return;
  const int y = YOfTime(now.time().hour(), now.time().minute(), FGrid.Step);
  const int g = y - FPlanBox->ScrollPos();
  if (g < 0 || g > height())
    ScrollToTime(OpeningTopTime(now.time(), FGrid.Step, FPlanBox->viewport()->height()));
}

void TWeekPlanner::ScrollToTime(const QTime& ATime)
{
  if (!FGrid.Valid) {
    // No grid yet: the first build scrolls there.
    FHasPendingScroll = true;
    FPendingScroll = ATime;
    return;
  }
  FHasPendingScroll = false;
  FPlanBox->SetScrollPos(ScrollPosOfTime(ATime, FGrid.Step));
}

QTime TWeekPlanner::TimeFromScroll() const
{
  if (FHasPendingScroll || !FGrid.Valid)
    return FPendingScroll.isValid() ? FPendingScroll : QTime(0, 0);
  return TimeOfScrollPos(FPlanBox->ScrollPos(), FGrid.Step);
}

void TWeekPlanner::ScrollToHour(int AHour)
{
  FPlanBox->SetScrollPos(AHour * EffectiveTimeHourStep(FTimeHourStep));
}

int TWeekPlanner::HourFromScroll() const
{
  const int h = FPlanBox->ScrollPos() / EffectiveTimeHourStep(FTimeHourStep);
  return h >= 0 && h <= 23 ? h : ClockNow().time().hour();
}

bool TWeekPlanner::RoundTimeMinutes(int AHour, int AMinute, QTime& AOutTime)
{
  return ::RoundTimeMinutes(AHour, AMinute, AOutTime);
}

bool TWeekPlanner::RoundATimeMinutes(const QTime& ATime, QTime& AOutTime)
{
  return ::RoundATimeMinutes(ATime, AOutTime);
}

// ---------------------------------------------------------------------------------------
// Boxes

void TWeekPlanner::AddTermin(const QString& Termin_ID, const QDate& Termin_Date,
                             const QTime& Termin_Time, int Period, const QString& Contact,
                             const QString& Description, const QDate& Remind_Date,
                             const QTime& Remind_Time, bool Remind, bool Stamp, bool LiveUpdate)
{
  TTerminData d;
  d.Termin_ID = Termin_ID;
  d.Termin_Date = Termin_Date;
  d.Termin_Time = Termin_Time;
  d.Period = Period;
  d.Contact = Contact;
  d.Description = Description;
  d.Remind_Date = Remind_Date;
  d.Remind_Time = Remind_Time;
  d.Remind = Remind;
  d.Stamp = Stamp;
  AddTerminData(d, LiveUpdate);
}

void TWeekPlanner::AddTerminData(const TTerminData& ATerminData, bool LiveUpdate)
{
  TTerminItem* box = nullptr;
  if (!FSpareItems.isEmpty()) {
    box = FSpareItems.takeLast();
  } else {
    box = new TTerminItem(FPlanPage);
    box->SetShown(false);
    WireItem(box);
  }
  box->TerminData() = ATerminData;
  BuildTerminHint(box);
  FPlanItems.append(box);
  if (LiveUpdate) {
    PlaceTerminItem(box, false);
    UpdateStatusText();
  }
}

void TWeekPlanner::WireItem(TTerminItem* box)
{
  box->OnClick = [this](TTerminItem* b) {
    b->raise();
    if (TNotifyEvent fn = OnTerminClick)
      fn(b);
  };
  box->OnDblClick = [this](TTerminItem* b) {
    b->raise();
    if (TTerminEvent fn = OnTerminDblClick)
      fn(b);
  };
  box->OnBeforeDrag = [this](TTerminItem* b) {
    if (TTerminEvent fn = OnTerminBeforeDrag)
      fn(b);
  };
  box->OnDragging = [this](TTerminItem* b) { AutoScrollTo(b, true); };
  box->OnAfterDrag = [this](TTerminItem* b) { TerminDragEnd(b); };
  box->OnBeforeResize = [this](TTerminItem* b) {
    if (TTerminEvent fn = OnTerminBeforeResize)
      fn(b);
  };
  box->OnResized = [this](TTerminItem* b) { AutoScrollTo(b, false); };
  box->OnAfterResize = [this](TTerminItem* b) { TerminResizeEnd(b); };
  box->OnExMouseDown = [this](TTerminItem*) { HideHint(); };
  box->OnMouseEnter = [this](TTerminItem* b) { ShowHintFor(b); };
  box->OnMouseLeave = [this](TTerminItem*) { HideHint(); };
  box->OnContextMenu = [this](TTerminItem* b) {
    HideHint();
    FTerminPopupMenu->PopupComponent = b;
    FTerminPopupMenu->popup(b->LastGlobalPos());
  };
  box->setCursor(Qt::ArrowCursor);
}

void TWeekPlanner::BuildTerminHint(TTerminItem* box)
{
  box->HintFromData();
}

void TWeekPlanner::ShowHintFor(TTerminItem* box)
{
  HideHint();
  box->raise();
  QStringList lines = box->Hint().split(QStringLiteral("\r\n"));
  while (!lines.isEmpty() && lines.last().isEmpty())
    lines.removeLast();
  FTerminHint->SetHintText(lines);
  const QPoint cursor = mapFromGlobal(box->LastGlobalPos());
  FTerminHint->move(HintWindowPos(cursor, FTerminHint->size(), size()));
  FTerminHint->ShowHint(true);
}

void TWeekPlanner::HideHint()
{
  if (FTerminHint->Shown())
    FTerminHint->ShowHint(false);
}

void TWeekPlanner::AutoScrollTo(TTerminItem* box, bool wholeBox)
{
  const QRect page = FPlanPage->rect();
  const QRect r = box->geometry();
  const bool inside = wholeBox ? page.contains(r.topLeft()) && page.contains(r.bottomRight())
                               : page.contains(r.bottomRight());
  if (inside)
    FPlanBox->ensureWidgetVisible(box, 0, 0);
}

void TWeekPlanner::ClearTermine()
{
  BeginUpdate(false);
  HideHint();
  for (TTerminItem* box : FPlanItems) {
    if (box->Busy()) {
      // The box is inside one of its own handlers (a reload from its double click or
      // drag): it is cut loose now and freed once that handler has returned.
      box->OnDragging = box->OnBeforeDrag = box->OnAfterDrag = box->OnResized = nullptr;
      box->OnBeforeResize = box->OnAfterResize = box->OnExMouseDown = nullptr;
      box->OnMouseEnter = box->OnMouseLeave = box->OnClick = box->OnDblClick = nullptr;
      box->OnContextMenu = nullptr;
      box->SetShown(false);
      box->hide();
      box->deleteLater();
    } else {
      // Kept for the next load: a week switch then makes no widgets anew.
      box->Reset();
      FSpareItems.append(box);
    }
  }
  FPlanItems.clear();
  EndUpdate();
  FPlanPage->update();
  UpdateStatusText();
}

void TWeekPlanner::ReloadTermine(const QList<TTerminData>& boxes)
{
  if (FIsLoadedTermine)
    return;
  {
    const TTerminItem::TShownBatch batch;
    ClearTermine();
    for (const TTerminData& d : boxes)
      AddTerminData(d, false);
    UpdateTermine();
  }
  ApplyBoxVisibility();
}

void TWeekPlanner::ApplyBoxVisibility()
{
  // Inside an update the outermost EndUpdate applies it once: a week switch lays out the
  // old boxes for the new date before they are loaded with the new week.
  if (TTerminItem::InShownBatch() || FUpdateDepth > 0)
    return;
  // Each box shown on a visible page makes Qt ask the window system where the mouse is
  // (for enter and leave), a round trip to the X server per box. With the page hidden
  // for the moment the boxes come with it and the question is asked once. Only boxes
  // never shown before need it (the others are parked when out of use), and not while
  // the keyboard focus is on the page or one of its boxes, which hiding would move away.
  const auto needsShow = [](const TTerminItem* box) { return box->NeedsShow(); };
  const QWidget* focus = QApplication::focusWidget();
  const bool pageAway = FPlanPage->isVisible() && std::any_of(FPlanItems.cbegin(), FPlanItems.cend(), needsShow) &&
                        !(focus && (focus == FPlanPage || FPlanPage->isAncestorOf(focus)));
  if (pageAway)
    FPlanPage->hide();
  for (TTerminItem* box : FPlanItems)
    box->ApplyShown();
  for (TTerminItem* box : FSpareItems)
    box->ApplyShown();
  if (pageAway)
    FPlanPage->show();
}

void TWeekPlanner::UpdateTermine()
{
  {
    const TTerminItem::TShownBatch batch;
    LayoutTermine();
  }
  ApplyBoxVisibility();
}

void TWeekPlanner::LayoutTermine()
{
  FIsLoadedTermine = true;
  BeginUpdate(false);
  for (TTerminItem* box : FPlanItems)
    box->SetShown(false);
  EndUpdate();
  FPlanPage->update();

  BeginUpdate(true);
  try {
    // Placing the boxes one by one lays out a box's day each time, and the last box of a
    // day lays out the whole day in list order; laying out each day once in list order
    // gives the same result without resizing every shown box again and again.
    QMap<QDate, QList<TTerminItem*>> days;
    for (TTerminItem* box : FPlanItems)
      if (FGrid.Valid && IsDateInView(FViewMode, FPlanDate, box->TerminData().Termin_Date))
        days[box->TerminData().Termin_Date].append(box);
    // Each box gets its place in one step: a visible box answers every change of its
    // geometry with move and resize events of its own and of its grip.
    for (auto it = days.cbegin(); it != days.cend(); ++it) {
      QList<QRect> spans;
      spans.reserve(it.value().size());
      for (const TTerminItem* box : it.value())
        spans.append(VerticalPlace(box));
      LayoutDay(it.value(), spans);
    }
  } catch (...) {
    Services().Messages->Beep();
    Services().Messages->MessageDlg(QStringLiteral("Fehler beim Aktualisieren der Termine!"),
                                    TMsgDlgType::mtError, MB::OK);
  }
  EndUpdate();
  FIsLoadedTermine = false;
  UpdateStatusText();
}

TTerminItem* TWeekPlanner::FindTermin(const QString& id) const
{
  for (TTerminItem* box : FPlanItems)
    if (box->TerminData().Termin_ID == id)
      return box;
  return nullptr;
}

QRect TWeekPlanner::VerticalPlace(const TTerminItem* box) const
{
  const TTerminData& d = box->TerminData();
  const TBoxSpan span = BoxVerticalSpan(d.Termin_Time, d.Period, FGrid.Step);
  return QRect(box->x(), span.Top, box->width(), std::max(span.Height, 1));
}

void TWeekPlanner::SetVerticalPlace(TTerminItem* box)
{
  box->setGeometry(VerticalPlace(box));
}

void TWeekPlanner::LayoutDay(const QList<TTerminItem*>& day)
{
  QList<QRect> places;
  places.reserve(day.size());
  for (const TTerminItem* item : day)
    places.append(item->geometry());
  LayoutDay(day, places);
}

void TWeekPlanner::LayoutDay(const QList<TTerminItem*>& day, const QList<QRect>& places)
{
  if (day.isEmpty())
    return;
  QList<TDayBox> input;
  input.reserve(day.size());
  for (qsizetype i = 0; i < day.size(); ++i) {
    const TTerminData& t = day[i]->TerminData();
    input.append({MinutesOfDay(t.Termin_Time.isValid() ? t.Termin_Time : QTime(0, 0)),
                  LaneEndMinutes(t.Termin_Time, t.Period, FGrid.Step), places[i].y(), places[i].height()});
  }
  const QDate date = day.first()->TerminData().Termin_Date;
  const QList<TBoxSlot> placed = LayoutDayBoxes(input, DayLeftEdge(FViewMode, date, FDaysColWidth),
                                                FDaysColWidth);
  for (qsizetype i = 0; i < day.size(); ++i) {
    TTerminItem* item = day[i];
    item->TabLevel = placed[i].Lane;
    item->setGeometry(placed[i].Left, places[i].y(), placed[i].Width, places[i].height());
    item->SetShown(true);
  }
}

void TWeekPlanner::PlaceTerminItem(TTerminItem* box, bool AExclude)
{
  if (!box)
    return;
  const TTerminData& d = box->TerminData();
  if (!FGrid.Valid || !IsDateInView(FViewMode, FPlanDate, d.Termin_Date)) {
    box->SetShown(false);
    return;
  }
  SetVerticalPlace(box);
  QList<TTerminItem*> day;
  for (TTerminItem* other : FPlanItems)
    if (other != box && other->IsShown() && other->TerminData().Termin_Date == d.Termin_Date)
      day.append(other);
  if (!AExclude)
    day.append(box);
  LayoutDay(day);
}

void TWeekPlanner::TerminDragEnd(TTerminItem* box)
{
  if (!box)
    return;
  TTerminData& d = box->TerminData();
  const QPoint at = box->mapTo(FPlanPage, box->ReleasePos());
  const TTermTimes old{d.Termin_Date, d.Termin_Time, d.Period, d.Remind_Date, d.Remind_Time};
  const TDragDrop drop = ComputeDragDrop(at.x(), box->y(), box->height(), FGrid, FViewMode, FPlanDate, old);
  if (drop.Result == TDropResult::PutBack) {
    PlaceTerminItem(box, false);
    return;
  }
  if (drop.Result == TDropResult::Moved) {
    PlaceTerminItem(box, true);
    d.Termin_Date = drop.Times.Date;
    d.Termin_Time = drop.Times.Time;
    d.Period = drop.Times.Period;
    d.Remind_Date = drop.Times.RemindDate;
    d.Remind_Time = drop.Times.RemindTime;
    box->RefreshTermin();
    BuildTerminHint(box);
  }
  PlaceTerminItem(box, false);
  if (TTerminEvent fn = OnTerminAfterDrag)
    fn(box);
}

void TWeekPlanner::TerminResizeEnd(TTerminItem* box)
{
  if (!box)
    return;
  TTerminData& d = box->TerminData();
  const int period = ComputeResizePeriod(box->y() + box->height(), FGrid.Step, d.Termin_Time, d.Period);
  if (period < 0) {
    // Refused or unchanged: the box goes back to the height of its stored duration.
    PlaceTerminItem(box, false);
    return;
  }
  d.Period = period;
  box->RefreshTermin();
  BuildTerminHint(box);
  PlaceTerminItem(box, false);
  if (TTerminEvent fn = OnTerminAfterResize)
    fn(box);
}

void TWeekPlanner::PageDblClick(const QPoint& pagePos)
{
  const TFreePlace place = ComputeFreePlace(pagePos.x(), pagePos.y(), FGrid, FViewMode, FPlanDate);
  if (!place.OnDays)
    return;
  FPlanDate = place.Day;
  if (!place.Propose)
    return;
  FTerminData = TTerminData();
  FTerminData.Termin_Date = place.Day;
  FTerminData.Termin_Time = place.Time;
  FTerminData.Period = 60;
  FTerminData.Remind_Date = place.Day;
  FTerminData.Remind_Time = place.Time;
  if (TNotifyEvent fn = OnDataFromDblClick)
    fn(FPlanPage);
}

void TWeekPlanner::UpdateStatusText()
{
  FPlanStatus->SetPlanInfo(PlanInfoText(GetTermineCount()));
}

// ---------------------------------------------------------------------------------------
// Loading from the appointment file

namespace {
TTerminData FromRecord(const TTermData& r)
{
  TTerminData d;
  d.Termin_ID = r.Termin_ID;
  d.Termin_Date = StrToDate(r.Termin_Date);
  d.Termin_Time = StrToTime(r.Termin_Time);
  d.Period = r.Period;
  d.Contact = r.Contact;
  d.Description = r.Description;
  d.Remind = r.Remind;
  d.Stamp = r.Stamp;
  // Unreadable reminder texts do not keep the appointment out of the planner: the box
  // carries the appointment's own date and start in their place.
  QDate remindDate;
  QTime remindTime;
  if (!TryStrToDate(r.Remind_Date, remindDate))
    remindDate = d.Termin_Date;
  if (!TryStrToTime(r.Remind_Time, remindTime))
    remindTime = d.Termin_Time;
  d.Remind_Date = remindDate;
  d.Remind_Time = remindTime;
  return d;
}
} // namespace

void FillWeekPlanner(TWeekPlanner& Planner, const QList<TTermData>& records)
{
  if (Planner.IsLoadedTermine())
    return;
  const QDate first = Planner.FirstDateOfView();
  const QDate last = Planner.LastDateOfView();
  // Everything is read and converted before the planner is cleared: a file that cannot
  // be read leaves the planner as it was, with the error shown. A record that does not
  // read as an appointment is left out; the owner says how many there are.
  QList<TTerminData> shown;
  for (const TTermData& r : records) {
    QDate date;
    if (IsDamagedTerm(r) || !TryStrToDate(r.Termin_Date, date))
      continue;
    if (date >= first && date <= last)
      shown.append(FromRecord(r));
  }
  Planner.ReloadTermine(shown);
}

void FillWeekPlanner(TWeekPlanner& Planner)
{
  if (Planner.IsLoadedTermine())
    return;
  FillWeekPlanner(Planner, TermsBetween(Planner.FirstDateOfView(), Planner.LastDateOfView()));
}
