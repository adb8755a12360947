// An appointment box: its drawing, the box widget with its grip and its own mouse
// handling, and the hint window the boxes open.

#include "WeekPlannerBox.h"

#include "Guard.h"
#include "Services.h"
#include "WeekPlannerPaint.h"

#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QTextLine>
#include <QTextOption>

#include <QtMath>

#include <algorithm>
#include <array>
#include <map>
#include <tuple>
#include <utility>
#include <vector>

using namespace PlanMetrics;
using namespace WeekPlannerPaint;

namespace {

// Colours of the boxes and the hint window,
// converted once from the values of the design.
constexpr QRgb StripFrom = 0x6695CE;
constexpr QRgb StripTo = 0xA8C2E3;
constexpr QRgb HintBluePen = 0x3D6196;
constexpr QRgb HintBlueFrom = 0x3D6196;
constexpr QRgb HintBlueTo = 0x4D77B7;
constexpr QRgb HintGrayPen = 0x7D8B9B;
constexpr QRgb HintGrayFrom = 0xF0F0F0;
constexpr QRgb HintGrayTo = 0xD6E2EB;

constexpr int HintTicks = 8; // hidden on the tick after the eighth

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
// hundred fills a box: the lines are a picture of the gradient that a brush repeats across.
// The picture is some columns wide, all alike: Qt's raster engine copies a tiled brush a
// piece of the picture's width at a time, and a picture one pixel wide cost a call per
// pixel, four tenths of a week switch's instructions.
constexpr int GradientBrushWidth = 16;

QBrush BoxGradientBrush(const QColor& from, const QColor& to, int height)
{
  // A week shows a few states at a few heights; the cache is emptied when it grows.
  static std::map<std::tuple<QRgb, QRgb, int>, QBrush> cache;
  const auto key = std::make_tuple(from.rgb(), to.rgb(), height);
  if (const auto it = cache.find(key); it != cache.end())
    return it->second;
  if (cache.size() >= 256)
    cache.clear();
  QImage columns(GradientBrushWidth, height, QImage::Format_RGB32);
  for (int i = 0; i < height; ++i) {
    QRgb* line = reinterpret_cast<QRgb*>(columns.scanLine(i));
    std::fill(line, line + GradientBrushWidth, GradientColor(from, to, i, height).rgb());
  }
  return cache.emplace(key, QBrush(columns)).first->second;
}

// Qt's raster engine hands a fill of 96 lines or more to its thread pool in pieces of 64
// lines and waits for them. For a box a few dozen pixels wide the hand-over costs more than
// the fill: a week with all-day entries (boxes as tall as the page, each overlapping every
// appointment of its day) made about a thousand futex calls per week switch, each a wake-up of
// another thread that a busy or two-core machine serves late, and the switch took three
// times as long as on a week without them. In bands of at most 64 lines each fill stays on
// the GUI thread; the pixels are the same (the brush is anchored at the box's origin).
constexpr int FillBand = 64;

void FillBanded(QPainter& p, const QRect& rect, const QBrush& brush)
{
  for (int top = rect.top(); top <= rect.bottom(); top += FillBand)
    p.fillRect(QRect(rect.left(), top, rect.width(), std::min(FillBand, rect.bottom() + 1 - top)), brush);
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
    FillBanded(p, QRect(rect.left(), 0, rect.width(), H), brush);
    return;
  }
  const int left = rect.left() == 0 ? 1 : rect.left();
  const int right = rect.right() == W - 1 ? W - 2 : rect.right();
  p.fillRect(QRect(QPoint(left, 0), QPoint(right, 0)), brush);
  FillBanded(p, QRect(rect.left(), 1, rect.width(), H - 2), brush);
  p.fillRect(QRect(QPoint(left, H - 1), QPoint(right, H - 1)), brush);
}

} // namespace

void TBoxTextLayout::Clear()
{
  FValid = false;
  FLayout.reset();
  FDescription.clear();
  FText.clear();
}

void TBoxTextLayout::Draw(QPainter& p, const QRect& rect, const TTerminData& d)
{
  const QFont& font = p.font();
  if (!FValid || d.Termin_Date != FDate || d.Termin_Time != FTime || d.Period != FPeriod ||
      d.Stamp != FStamp || d.Description != FDescription || rect.size() != FSize || font != FFont) {
    const TBoxText text = BoxText(d.Termin_Date, d.Termin_Time, d.Period, d.Description, d.Stamp);
    FDate = d.Termin_Date;
    FTime = d.Termin_Time;
    FPeriod = d.Period;
    FStamp = d.Stamp;
    FDescription = d.Description;
    FSize = rect.size();
    FFont = font;
    Prepare(text.Text, text.Wrap, rect, font);
    FValid = true;
  }
  if (FText.isEmpty() || p.pen().style() == Qt::NoPen)
    return;
  if (!FLayout || p.layoutDirection() != Qt::LeftToRight) {
    p.drawText(rect, Qt::AlignLeft | Qt::AlignTop | (FWrap ? Qt::TextWordWrap : 0), FText);
    return;
  }
  // As drawText: clipped to the rectangle only when the lines reach out of it.
  const QRectF r(rect);
  const bool clip = !r.contains(QRectF(r.x(), r.y(), FWidth, FHeight));
  if (clip) {
    p.save();
    p.setClipRect(r, Qt::IntersectClip);
  }
  for (int i = 0; i < FLayout->lineCount(); ++i)
    FLayout->lineAt(i).draw(&p, r.topLeft());
  if (clip)
    p.restore();
}

void TBoxTextLayout::Prepare(const QString& text, bool wrap, const QRect& rect, const QFont& font)
{
  ++FLayouts;
  FText = text;
  FWrap = wrap;
  FLayout.reset();
  FWidth = FHeight = 0;
  // The characters drawText changes before its layout: a line feed breaks the line, a
  // carriage return and a tab (without tab stops) become spaces. A text with the
  // length-variant mark is left to drawText itself.
  QString shown = text;
  for (QChar& c : shown) {
    if (c == u'\x9c')
      return;
    if (c == u'\r' || c == u'\t')
      c = u' ';
    else if (c == u'\n')
      c = QChar::LineSeparator;
  }
  if (shown.isEmpty())
    return;
  QTextLayout& layout = FLayout.emplace(shown, font);
  QTextOption option;
  option.setTextDirection(Qt::LeftToRight);
  option.setAlignment(Qt::AlignLeft);
  layout.setTextOption(option);
  layout.setCacheEnabled(true);
  // Lines as drawText places them: each on a whole pixel below the one before with the
  // font's leading between, and none after the first that reaches the rectangle's bottom.
  const qreal lineWidth = wrap ? qMax<qreal>(0, rect.width()) : 0x01000000;
  const qreal leading = QFontMetricsF(font).leading();
  qreal height = -leading;
  layout.beginLayout();
  for (;;) {
    QTextLine line = layout.createLine();
    if (!line.isValid())
      break;
    line.setLineWidth(lineWidth);
    height = qCeil(height + leading);
    line.setPosition(QPointF(0, height));
    height += line.ascent() + line.descent();
    FWidth = qMax(FWidth, line.naturalTextWidth());
    if (height >= rect.height())
      break;
  }
  layout.endLayout();
  FHeight = height;
}

void PaintTerminItem(QPainter& p, const QSize& size, const TTerminData& d, bool hovered, const QDateTime& now,
                     TBoxTextLayout* prepared)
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
  p.setFont(TahomaFont(8));
  p.setPen(line);
  if (textRect.width() > 0 && textRect.height() > 0) {
    if (prepared) {
      prepared->Draw(p, textRect, d);
    } else {
      const TBoxText text = BoxText(d.Termin_Date, d.Termin_Time, d.Period, d.Description, d.Stamp);
      p.drawText(textRect, Qt::AlignLeft | Qt::AlignTop | (text.Wrap ? Qt::TextWordWrap : 0), text.Text);
    }
  }

  DrawBoxFrame(p, box, line);
  p.restore();
}

namespace {

// The outline as Qt's raster engine strokes it: pixel by pixel through the clip, which was
// three tenths of a week switch.
void StrokeBoxFrame(QPainter& p, int W, int H, const QColor& colour)
{
  p.save();
  p.setPen(colour);
  p.setBrush(Qt::NoBrush);
  p.setRenderHint(QPainter::Antialiasing, false);
  // A flat box's frame reaches the corners; one frame clipped to three rectangles is cheap.
  if (W * H > 9) {
    QRegion inside(1, 0, W - 2, H);
    inside += QRect(0, 1, W, H - 2);
    p.setClipRegion(inside, Qt::IntersectClip);
  }
  p.drawRoundedRect(QRect(0, 0, W - 2, H - 2), 2.5, 2.5);
  p.restore();
}

// A narrow box (a lane of three to six pixels on a crowded day) has the outline's rows as
// Qt strokes them for its width: taken once from a stroke 14 pixels high, every box of that
// width at least 7 high has its three top rows, its four bottom rows and its fourth row
// repeated between.
constexpr int NarrowFrameHeight = 14;

struct TNarrowFrame {
  // Runs [first, last] of set pixels: the three top rows, the middle row, the four bottom rows.
  std::array<std::vector<std::pair<int, int>>, 8> Rows;
};

const TNarrowFrame& NarrowFrame(int W)
{
  static const std::array<TNarrowFrame, 4> frames = [] {
    std::array<TNarrowFrame, 4> all;
    for (int w = 3; w <= 6; ++w) {
      QImage stroke(w, NarrowFrameHeight, QImage::Format_ARGB32_Premultiplied);
      stroke.fill(Qt::transparent);
      {
        QPainter q(&stroke);
        StrokeBoxFrame(q, w, NarrowFrameHeight, Qt::black);
      }
      for (int i = 0; i < 8; ++i) {
        const int y = i < 4 ? i : NarrowFrameHeight - 8 + i;
        for (int x = 0; x < w; ++x) {
          if (qAlpha(stroke.pixel(x, y)) == 0)
            continue;
          auto& runs = all[std::size_t(w - 3)].Rows[std::size_t(i)];
          if (!runs.empty() && runs.back().second == x - 1)
            runs.back().second = x;
          else
            runs.emplace_back(x, x);
        }
      }
    }
    return all;
  }();
  return frames[std::size_t(W - 3)];
}

} // namespace

void DrawBoxFrame(QPainter& p, const QSize& size, const QColor& colour)
{
  const int W = size.width();
  const int H = size.height();
  if (W <= 2 || H <= 2)
    return;
  // The outline's pixels in plain fills, as the stroke sets them.
  const auto fill = [&](int x1, int y1, int x2, int y2) {
    if (x2 >= x1 && y2 >= y1)
      p.fillRect(QRect(QPoint(x1, y1), QPoint(x2, y2)), colour);
  };
  if (W >= 7 && H >= 7) {
    fill(1, 0, W - 4, 0);
    fill(0, 1, 0, H - 4);
    fill(W - 3, 1, W - 3, 2);
    fill(W - 2, 3, W - 2, H - 5);
    fill(W - 3, H - 4, W - 3, H - 4);
    fill(1, H - 3, 2, H - 3);
    fill(W - 4, H - 3, W - 4, H - 3);
    fill(3, H - 2, W - 5, H - 2);
    return;
  }
  if (H >= 7) {
    const TNarrowFrame& frame = NarrowFrame(W);
    for (int i = 0; i < 8; ++i) {
      const int y1 = i < 3 ? i : i == 3 ? 3 : H - 8 + i;
      const int y2 = i == 3 ? H - 5 : y1;
      for (const auto& [x1, x2] : frame.Rows[std::size_t(i)])
        fill(x1, y1, x2, y2);
    }
    return;
  }
  StrokeBoxFrame(p, W, H, colour);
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
  FTextLayout.Clear();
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
    PaintTerminItem(p, size(), FTerminData, FEnter, ClockNow(), &FTextLayout);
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
