/*
 * Draws a bar on one edge of its parent panel and folds or unfolds that panel on a click. Geometry
 * flows through ApplyAlign: the setters that affect thickness or edge, a resize of the bar, a
 * resize of the parent seen by the event filter, and a change of parent end there. DoClick goes
 * the other way and resizes the parent, whose resize event then brings the bar back to its edge.
 * Painting derives everything from the current size, the edge and FIsSnapped, so a state change
 * needs no more than update().
 */
#include "KVTSnapLine.h"

#include "VistaDraw.h"

#include <QEvent>
#include <QLayout>
#include <QPainter>
#include <QPolygon>

// --- TSnapLineColors -------------------------------------------------------------------

void TSnapLineColors::Set(TColor& field, TColor value)
{
  field = value;
  if (FOnChangeColors)
    FOnChangeColors(nullptr);
}

// Writes the fields directly instead of through Set, which would notify once per colour and show
// listeners a half-changed set.
void TSnapLineColors::LoadStyle(TSnapLineStyle style)
{
  const bool seven = style == TSnapLineStyle::slWindows7;
  FStartColor = seven ? 0xFCF5EC : 0xF3F1EF;
  FEndColor = seven ? 0xEACDB5 : 0xCDC5BE;
  FHoverStartColor = seven ? 0xF9E9D5 : 0xE7E2DE;
  FHoverEndColor = seven ? 0xE3BE9F : 0xA6988E;
  FArrowColor = seven ? 0x5B391E : 0x5A5A5A;
  FArrowHoverColor = 0x000000;
  FCaptionBackColor = seven ? 0xFCF5EC : 0xF3F1EF;
  FLineColor = seven ? 0xC2AE9F : 0xA6988E;
  FFontColor = seven ? 0x5B391E : 0x000000;
  FStyle = style;
  if (FOnChangeColors)
    FOnChangeColors(nullptr);
}

// --- TKVTSnapLine ----------------------------------------------------------------------

TKVTSnapLine::TKVTSnapLine(QWidget* parent) : TVistaControl(parent)
{
  SetTabStop(false);
  resize(8, 100);
  setToolTip(FUnSnappedHint);
  // The colour set holds one handler, and this is what repaints the bar after a single colour
  // change. A handler set later through SnapColors() takes its place.
  FSnapColors.SetOnChangeColors([this](QObject*) { update(); });
  WatchParent();
  ApplyAlign();
}

TKVTSnapLine::~TKVTSnapLine()
{
  // When the parent is being destroyed it deletes its children while its QObject part still
  // exists, so the pointer can still be used here.
  if (FWatchedParent)
    FWatchedParent->removeEventFilter(this);
}

void TKVTSnapLine::SetCaption(const QString& value)
{
  FCaption = value;
  update();
}

void TKVTSnapLine::SetShowCaption(bool value)
{
  FShowCaption = value;
  ApplyAlign();
  update();
}

// Keeps FAlignSnap to four values. The default branches in StripRect, CaptionRect and
// ArrowDirection rely on this and stand for the left edge.
void TKVTSnapLine::SetAlignSnap(TAlign value)
{
  switch (value) {
  case TAlign::alTop:
  case TAlign::alBottom:
  case TAlign::alLeft:
  case TAlign::alRight: FAlignSnap = value; break;
  default: FAlignSnap = TAlign::alLeft; break;
  }
  ApplyAlign();
  update();
}

void TKVTSnapLine::SetSnapSize(int value)
{
  if (value == FSnapSize)
    return;
  FSnapSize = std::max(value, 6);
  ApplyAlign();
  update();
}

void TKVTSnapLine::SetShowLeftLine(bool value)
{
  FShowLeftLine = value;
  update();
}

void TKVTSnapLine::SetShowRightLine(bool value)
{
  FShowRightLine = value;
  update();
}

void TKVTSnapLine::SetShowTopLine(bool value)
{
  FShowTopLine = value;
  update();
}

void TKVTSnapLine::SetShowBottomLine(bool value)
{
  FShowBottomLine = value;
  update();
}

void TKVTSnapLine::SetSnapStyle(TSnapLineStyle value)
{
  FSnapStyle = value;
  FSnapColors.LoadStyle(value);
  update();
}

void TKVTSnapLine::SetSnappedHint(const QString& value)
{
  FSnappedHint = value;
  if (FIsSnapped)
    setToolTip(value);
}

void TKVTSnapLine::SetUnSnappedHint(const QString& value)
{
  FUnSnappedHint = value;
  if (!FIsSnapped)
    setToolTip(value);
}

// The caption's height is part of the bar's thickness, so a new font needs ApplyAlign, whereas a
// new caption text only needs a repaint.
void TKVTSnapLine::SetFont(const TFont& value)
{
  FFont = value;
  ApplyAlign();
  update();
}

int TKVTSnapLine::CaptionTextHeight() const
{
  return FShowCaption ? TextHeight(FFont.ToQFont()) : 0;
}

// Sets the thickness from the strip and the caption, then stretches the bar along the parent's
// edge. With a strip of 8, no caption and a parent 200 wide, a right-aligned bar gets x = 192.
// Without a parent only the thickness is enforced; position and length stay.
void TKVTSnapLine::ApplyAlign()
{
  // setGeometry can call resizeEvent, which calls back into this method; the flag ends that
  // recursion.
  if (FApplying)
    return;
  FApplying = true;
  const int c = FShowCaption ? CaptionTextHeight() + 4 : 0;
  const int thickness = FSnapSize + c;
  QWidget* p = parentWidget();
  QRect g = geometry();
  if (Horizontal()) {
    g.setHeight(thickness);
    if (p) {
      g.setLeft(0);
      g.setWidth(p->width());
      g.moveTop(FAlignSnap == TAlign::alTop ? 0 : p->height() - thickness);
    }
  } else {
    g.setWidth(thickness);
    if (p) {
      g.setTop(0);
      g.setHeight(p->height());
      g.moveLeft(FAlignSnap == TAlign::alLeft ? 0 : p->width() - thickness);
    }
  }
  if (g != geometry())
    setGeometry(g);
  FApplying = false;
  update();
}

// Moves the event filter from the former parent to the present one. It must run after each change
// of parent, or the bar would follow the wrong widget; with no parent it just stops watching.
void TKVTSnapLine::WatchParent()
{
  QWidget* p = parentWidget();
  if (p == FWatchedParent)
    return;
  if (FWatchedParent)
    FWatchedParent->removeEventFilter(this);
  FWatchedParent = p;
  if (p)
    p->installEventFilter(this);
}

bool TKVTSnapLine::eventFilter(QObject* watched, QEvent* event)
{
  // The bar stays on its edge of the parent as the parent's size changes.
  if (watched == FWatchedParent && event->type() == QEvent::Resize)
    Guard([&] { ApplyAlign(); });
  // Returning false lets the parent handle its own resize as well.
  return false;
}

void TKVTSnapLine::changeEvent(QEvent* e)
{
  TVistaControl::changeEvent(e);
  if (e->type() == QEvent::ParentChange) {
    WatchParent();
    ApplyAlign();
  }
}

// A size given from outside, by a layout or a caller, is pulled back to the bar's own thickness
// and length.
void TKVTSnapLine::resizeEvent(QResizeEvent* e)
{
  TVistaControl::resizeEvent(e);
  ApplyAlign();
}

void TKVTSnapLine::SetParentExtent(int extent)
{
  QWidget* p = parentWidget();
  if (!p)
    return;
  // A panel inside a layout keeps the size it is given only as a fixed size.
  const bool laidOut = p->parentWidget() && p->parentWidget()->layout() &&
                       p->parentWidget()->layout()->indexOf(p) >= 0;
  // The fixed size has to change before resize(), which is limited by the widget's minimum and
  // maximum: a panel fixed at 8 could not be resized to 200.
  if (Horizontal()) {
    if (laidOut)
      p->setFixedHeight(extent);
    p->resize(p->width(), extent);
  } else {
    if (laidOut)
      p->setFixedWidth(extent);
    p->resize(extent, p->height());
  }
}

// Decides by the parent's actual size, not by FIsSnapped. With a strip of 8, no edge and no
// caption, a panel 200 wide is above 8, so 200 is remembered and the panel shrinks to 8. The next
// click finds 8, which is not above 8, and restores 200. A panel that is already that small at the
// first click opens to FParentSize's initial 100. OnClick runs before the change and sees the old
// state, OnChange runs after it.
void TKVTSnapLine::DoClick()
{
  if (FOnClick)
    FOnClick(this);
  // Keeps the bar above its siblings, which share the little room left in the folded panel.
  raise();
  QWidget* p = parentWidget();
  if (!p)
    return;
  const int s = Horizontal() ? p->height() : p->width();
  const int c = CaptionTextHeight();
  const int folded = FSnapSize + FEdgeSize + c;
  if (s > folded) {
    FParentSize = s;
    SetParentExtent(folded);
    FIsSnapped = true;
    setToolTip(FSnappedHint);
  } else {
    SetParentExtent(FParentSize);
    FIsSnapped = false;
    setToolTip(FUnSnappedHint);
  }
  update();
  if (FOnChange)
    FOnChange(this);
}

QRect TKVTSnapLine::StripRect() const
{
  const int w = width();
  const int h = height();
  switch (FAlignSnap) {
  case TAlign::alTop: return QRect(0, 0, w, FSnapSize);
  case TAlign::alBottom: return QRect(0, h - FSnapSize, w, FSnapSize);
  case TAlign::alRight: return QRect(w - FSnapSize, 0, FSnapSize, h);
  default: return QRect(0, 0, FSnapSize, h);
  }
}

QRect TKVTSnapLine::CaptionRect() const
{
  const int w = width();
  const int h = height();
  switch (FAlignSnap) {
  case TAlign::alTop: return QRect(0, FSnapSize, w, h - FSnapSize);
  case TAlign::alBottom: return QRect(0, 0, w, h - FSnapSize);
  case TAlign::alRight: return QRect(0, 0, w - FSnapSize, h);
  default: return QRect(FSnapSize, 0, w - FSnapSize, h);
  }
}

// The bar sits on the edge that moves, so unfolding goes towards that edge and folding away from
// it: at the left edge a folded panel shows Left, an open one Right.
TKVTSnapLine::TArrowDirection TKVTSnapLine::ArrowDirection() const
{
  switch (FAlignSnap) {
  case TAlign::alTop: return FIsSnapped ? TArrowDirection::Up : TArrowDirection::Down;
  case TAlign::alBottom: return FIsSnapped ? TArrowDirection::Down : TArrowDirection::Up;
  case TAlign::alRight: return FIsSnapped ? TArrowDirection::Right : TArrowDirection::Left;
  default: return FIsSnapped ? TArrowDirection::Left : TArrowDirection::Right;
  }
}

void TKVTSnapLine::paintEvent(QPaintEvent*)
{
  QPainter p(this);
  const int w = width();
  const int h = height();
  p.fillRect(rect(), palette().window());
  const bool hover = MouseInside() && FHoverEffect;
  const QColor start = TColorToQColor(hover ? FSnapColors.HoverStartColor() : FSnapColors.StartColor());
  const QColor end = TColorToQColor(hover ? FSnapColors.HoverEndColor() : FSnapColors.EndColor());
  const QRect strip = StripRect();
  if (Horizontal())
    FillGradientV(p, strip, start, end);
  else
    FillGradientH(p, strip, start, end);

  // The arrow reaches 2 pixels to either side of its centre across the strip. The smallest strip,
  // 6, still holds it: centre 3, corners from 1 to 5.
  if (parentWidget()) {
    int x, y;
    if (Horizontal()) {
      x = w / 2;
      y = strip.top() + FSnapSize / 2;
    } else {
      x = strip.left() + FSnapSize / 2;
      y = h / 2;
    }
    QPolygon tri;
    switch (ArrowDirection()) {
    case TArrowDirection::Up: tri << QPoint(x - 4, y + 2) << QPoint(x, y - 2) << QPoint(x + 4, y + 2); break;
    case TArrowDirection::Down: tri << QPoint(x - 4, y - 2) << QPoint(x + 4, y - 2) << QPoint(x, y + 2); break;
    case TArrowDirection::Left: tri << QPoint(x + 2, y - 4) << QPoint(x - 2, y) << QPoint(x + 2, y + 4); break;
    case TArrowDirection::Right: tri << QPoint(x - 2, y - 4) << QPoint(x + 2, y) << QPoint(x - 2, y + 4); break;
    }
    p.setPen(Qt::NoPen);
    p.setBrush(TColorToQColor(hover ? FSnapColors.ArrowHoverColor() : FSnapColors.ArrowColor()));
    p.drawPolygon(tri);
  }

  if (FShowCaption) {
    const QRect area = CaptionRect();
    p.fillRect(area, TColorToQColor(FSnapColors.CaptionBackColor()));
    const QFont font = FFont.ToQFont();
    const QFontMetrics fm(font);
    const int tw = fm.horizontalAdvance(FCaption);
    p.setFont(font);
    p.setPen(TColorToQColor(FSnapColors.FontColor()));
    p.save();
    // Sideways text is drawn by moving the origin to where the text starts and rotating. With h =
    // 100 and a text 40 long, the downward caption starts at y = 30 and ends at 70, the upward one
    // starts at 70 and ends at 30. After the rotation, local y runs across the bar, so the ascent
    // places the baseline.
    if (Horizontal()) {
      p.drawText(area, Qt::AlignCenter | Qt::TextSingleLine, FCaption);
    } else if (FAlignSnap == TAlign::alLeft) {
      // Reading downwards: the tops of the letters face the right edge.
      p.translate(area.right() + 1 - 2, h / 2 - tw / 2);
      p.rotate(90);
      p.drawText(0, fm.ascent(), FCaption);
    } else {
      // Reading upwards: the tops of the letters face the left edge.
      p.translate(area.left() + 2, h / 2 + tw / 2);
      p.rotate(-90);
      p.drawText(0, fm.ascent(), FCaption);
    }
    // Undoes the rotation; the edge lines below are given in the widget's own coordinates.
    p.restore();
  }

  // Drawn last, since the gradient and the caption background would otherwise cover the lines.
  const QColor line = TColorToQColor(FSnapColors.LineColor());
  if (FShowLeftLine)
    p.fillRect(QRect(0, 0, 1, h), line);
  if (FShowRightLine)
    p.fillRect(QRect(w - 1, 0, 1, h), line);
  if (FShowTopLine)
    p.fillRect(QRect(0, 0, w, 1), line);
  if (FShowBottomLine)
    p.fillRect(QRect(0, h - 1, w, 1), line);
}
