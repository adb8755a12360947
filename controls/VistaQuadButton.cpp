/*
 * Paints a push button with two gradient halves, an optional picture and a caption of one or two
 * lines, and decides when a press counts. Mouse clicks, Space and the dialog keys Enter and Escape
 * all lead to Click, which checks the window's inputs before it emits OnClick. State derives the
 * look afresh from the enabled flag, the held-down flag and the mouse, and the geometry, colour
 * and paint methods build on it. The button registers for dialog keys on construction and must
 * unregister on destruction.
 */
#include "VistaQuadButton.h"

#include "VistaDraw.h"
#include "VistaInputCheck.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr TColor DisabledCaption = 0x808080;

} // namespace

TVistaQuadButton::TVistaQuadButton(QWidget* parent) : TVistaControl(parent)
{
  resize(100, 24);
  DialogKeys::Register(this);
}

TVistaQuadButton::~TVistaQuadButton()
{
  // Pairs with the constructor, so that no key is sent to a destroyed button.
  DialogKeys::Unregister(this);
}

void TVistaQuadButton::SetCaption(const QString& value)
{
  FCaption = value;
  update();
}

void TVistaQuadButton::SetFont(const TFont& value)
{
  FFont = value;
  update();
}

void TVistaQuadButton::SetStyle(TStyle value)
{
  if (FStyle != value) {
    FStyle = value;
    update();
  }
}

void TVistaQuadButton::SetDowned(bool value)
{
  if (FDowned != value) {
    FDowned = value;
    update();
  }
}

void TVistaQuadButton::SetDefault(bool value)
{
  // The dispatcher looks the default button up at each key, so nothing else to tell.
  FDefault = value;
}

void TVistaQuadButton::SetShowFrame(bool value)
{
  if (FShowFrame != value) {
    FShowFrame = value;
    update();
  }
}

void TVistaQuadButton::SetRoundEdge(bool value)
{
  if (FRoundEdge != value) {
    FRoundEdge = value;
    ApplyRoundEdge();
    update();
  }
}

void TVistaQuadButton::SetPicIdle(const QImage& value)
{
  FPicIdle = value;
  update();
}

void TVistaQuadButton::ApplyRoundEdge()
{
  // FRoundEdgeApplied records whether a mask is set, so repeated calls do no work. The mask fits
  // the size at this moment, which is why resizeEvent has to renew it.
  if (FRoundEdge && !FRoundEdgeApplied) {
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 2, 2);
    setMask(QRegion(path.toFillPolygon().toPolygon()));
    FRoundEdgeApplied = true;
  } else if (!FRoundEdge && FRoundEdgeApplied) {
    clearMask();
    FRoundEdgeApplied = false;
  }
}

TVistaQuadButton::TState TVistaQuadButton::State() const
{
  if (!Enabled())
    return TState::Disabled;
  // The order is the priority: a button held by SetDowned looks pressed wherever the pointer is.
  // One pressed with the mouse falls back to Normal when the pointer leaves it, and looks pressed
  // again on return.
  if (FDowned || (ButtonDown() && MouseInside()))
    return TState::Pressed;
  if (MouseInside() && !ButtonDown())
    return TState::MouseOver;
  return TState::Normal;
}

TVistaQuadButton::TColors TVistaQuadButton::StateColors(TState state, TStyle style)
{
  // C1 to C4 are the start and end colours of the upper and lower gradient, F is the frame.
  // Disabled ignores the style; Normal leaves this switch and takes its colours from the one
  // below.
  switch (state) {
  case TState::Disabled:
    return {0xD9D9D9, 0xC1C1C1, 0xC1C1C1, 0xD9D9D9, 0x818181};
  case TState::Pressed:
    switch (style) {
    case TStyle::sBLUE: return {0xAAD5FD, 0x60ADFA, 0x3798F8, 0x7DCCFA, 0x0072E2};
    case TStyle::sGRAY: return {0xE6E2CF, 0xE0D9C5, 0xD7CEB3, 0xDBD5B9, 0x818181};
    case TStyle::sSILVER: return {0xCDC6BD, 0xB9AEA2, 0xA99C8F, 0xCEC7BF, 0x968A7C};
    }
    break;
  case TState::MouseOver:
    switch (style) {
    case TStyle::sBLUE: return {0xD9FCFF, 0x93E7FF, 0x49D6FF, 0x82E2FF, 0x269FEF};
    case TStyle::sGRAY: return {0xF8F1EE, 0xF4ECE5, 0xE6E2CF, 0xE0D9C5, 0xA98832};
    case TStyle::sSILVER: return {0xEEECEB, 0xDDDAD5, 0xCFC7C0, 0xE2DFDA, 0x969795};
    }
    break;
  case TState::Normal:
    break;
  }
  switch (style) {
  case TStyle::sGRAY: return {0xFCFCFC, 0xEBEBEB, 0xDCDCDC, 0xCFCED0, 0x707070};
  case TStyle::sSILVER: return {0xF4F2F0, 0xEDEAE7, 0xE2DEDA, 0xD5CFC8, 0xB2A79A};
  case TStyle::sBLUE: break;
  }
  return {0xFCEEDE, 0xF6DBC3, 0xF4D1B3, 0xF9E2CE, 0xD99D6F};
}

TColor TVistaQuadButton::FocusColor() const
{
  return FStyle == TStyle::sBLUE ? 0x0072E2 : 0xA48536;
}

TColor TVistaQuadButton::CaptionColor() const
{
  if (!Enabled())
    return DisabledCaption;
  switch (FStyle) {
  case TStyle::sGRAY: return 0x000000;
  case TStyle::sSILVER: return 0x020000;
  case TStyle::sBLUE: break;
  }
  return 0x512C13;
}

TColor TVistaQuadButton::FrameColor() const
{
  // The focus colour replaces the state's frame colour, but not on a button that is disabled or
  // left out of the tab order.
  if (HasOwnFocus() && Enabled() && TabStop())
    return FocusColor();
  return StateColors(State(), FStyle).F;
}

QRect TVistaQuadButton::UpperRect() const
{
  // The pressed look is the normal one upside down: the odd row moves to the top part.
  const int h = height();
  // At height 25 the normal split is 12 above 13, the pressed one 13 above 12.
  const int split = State() == TState::Pressed ? h - h / 2 : h / 2;
  return QRect(0, 0, width(), split);
}

QRect TVistaQuadButton::LowerRect() const
{
  const QRect upper = UpperRect();
  // Derived from the upper part, so the two cover the whole height whatever the rounding.
  return QRect(0, upper.height(), width(), height() - upper.height());
}

QRect TVistaQuadButton::PictureRect() const
{
  if (FPicIdle.isNull())
    return {};
  const int pw = FPicIdle.width(), ph = FPicIdle.height();
  // With a caption the picture sits at the left edge; alone it is centred.
  const int x = FCaption.isEmpty() ? width() / 2 - pw / 2 : 4;
  return QRect(x, height() / 2 - ph / 2, pw, ph);
}

int TVistaQuadButton::CaptionCentre() const
{
  if (FPicIdle.isNull())
    return width() / 2;
  const int pw = FPicIdle.width();
  // The middle of the space right of the picture, with 6 pixels set aside: width 100 and a picture
  // of 16 give 78 / 2 + 22 = 61.
  return (width() - pw - 6) / 2 + pw + 6;
}

QStringList TVistaQuadButton::CaptionLines() const
{
  if (FCaption.isEmpty())
    return {};
  const qsizetype hash = FCaption.indexOf(u'#');
  if (hash < 0)
    return {FCaption};
  // Just the first "#" breaks the line; a later one is shown as text, so "Save#all#now" gives
  // "Save" and "all#now".
  return {FCaption.left(hash), FCaption.mid(hash + 1)};
}

QList<QRect> TVistaQuadButton::CaptionLineRects() const
{
  const QFont font = CaptionFont();
  const QStringList lines = CaptionLines();
  const int cx = CaptionCentre();
  const int mid = height() / 2;
  QList<QRect> rects;
  for (qsizetype i = 0; i < lines.size(); ++i) {
    const int tw = TextWidth(font, lines[i]);
    const int th = TextHeight(font, lines[i]);
    int y = mid - th / 2 - 1;
    // Two lines meet just above the middle: at height 30 and text height 10 they start at 4 and
    // 14, while a single line would start at 9.
    if (lines.size() == 2)
      y = i == 0 ? mid - th - 1 : mid - 1;
    rects.append(QRect(cx - tw / 2, y, tw, th));
  }
  return rects;
}

void TVistaQuadButton::Click()
{
  if (!ClickAllowed())
    return;
  // Every button but the one that cancels acts on what the fields hold: a typed date or
  // time that is none is named first, and the button does nothing.
  if (!FCancel && !AcceptWindowInputs(window()))
    return;
  // Focus moves here only after the inputs were accepted, so a refused click does not take it.
  setFocus(Qt::OtherFocusReason);
  update();
  // Last, so that Click touches no member after a handler that may close the form.
  emit OnClick();
}

void TVistaQuadButton::DialogKey(TDialogKey& key)
{
  // Enter on a default button that waits for a valid time or date still says what is
  // wrong, instead of doing nothing without a word.
  if (!Enabled() && FDefault && key.IsEnter() && isVisible() &&
      (!parentWidget() || parentWidget()->isVisible())) {
    // If the inputs turn out to be valid, the key stays unhandled, since a disabled button cannot
    // use it.
    if (!AcceptWindowInputs(window()))
      key.Handled = true;
    return;
  }
  if (!Enabled() || !isVisible())
    return;
  const bool focused = hasFocus() || QApplication::focusWidget() == this;
  // Enter works for the default button without focus and for any other button with it; Escape
  // works for the cancelling button wherever the focus is.
  if ((key.IsEnter() && (FDefault || focused)) || (key.IsEscape() && FCancel)) {
    // Set before Click, so the key counts as used even when Click refuses because of an invalid
    // input.
    key.Handled = true;
    Click();
  }
}

void TVistaQuadButton::keyPressEvent(QKeyEvent* e)
{
  // Enter reaches the focused button through the dialog keys; Space presses it as on
  // every desktop.
  if (e->key() == Qt::Key_Space && !e->isAutoRepeat()) {
    if (Enabled())
      Click();
    // Accepted for a disabled button too, so Space does not travel on to the parent.
    e->accept();
    return;
  }
  TVistaControl::keyPressEvent(e);
}

void TVistaQuadButton::resizeEvent(QResizeEvent* e)
{
  if (FRoundEdge && FRoundEdgeApplied && !mask().isEmpty()) {
    // ApplyRoundEdge skips a mask it believes is in place, so the flag is dropped to make it build
    // one for the new size. Without this the old mask would cut off a button that has grown.
    FRoundEdgeApplied = false;
    ApplyRoundEdge();
  }
  TVistaControl::resizeEvent(e);
}

void TVistaQuadButton::paintEvent(QPaintEvent*)
{
  QPainter p(this);
  const TState state = State();
  const TColors c = StateColors(state, FStyle);
  const QRect upper = UpperRect(), lower = LowerRect();
  if (state == TState::Pressed) {
    // The colours run backwards, C4 to C1 from top to bottom, to match the swapped split of
    // UpperRect.
    FillGradientV(p, upper, TColorToQColor(c.C4), TColorToQColor(c.C3));
    FillGradientV(p, lower, TColorToQColor(c.C2), TColorToQColor(c.C1));
  } else {
    FillGradientV(p, upper, TColorToQColor(c.C1), TColorToQColor(c.C2));
    FillGradientV(p, lower, TColorToQColor(c.C3), TColorToQColor(c.C4));
  }

  if (!FPicIdle.isNull()) {
    const QImage pic = state == TState::Disabled ? GrayImage(FPicIdle) : FPicIdle;
    DrawTransparent(p, PictureRect().topLeft(), pic);
  }

  const QStringList lines = CaptionLines();
  if (!lines.isEmpty()) {
    p.setFont(CaptionFont());
    p.setPen(TColorToQColor(CaptionColor()));
    // The rectangles come from the same CaptionLines, so both lists have equal length and share an
    // index.
    const QList<QRect> rects = CaptionLineRects();
    for (qsizetype i = 0; i < lines.size(); ++i)
      p.drawText(rects[i], Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, lines[i]);
  }

  if (FShowFrame) {
    p.setPen(TColorToQColor(FrameColor()));
    p.setBrush(Qt::NoBrush);
    // Follows the applied mask and not the wish in FRoundEdge, so the frame has the shape that is
    // really cut out. The half-pixel inset centres the one-pixel pen within the widget.
    if (FRoundEdgeApplied)
      p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 2, 2);
    else
      p.drawRect(rect().adjusted(0, 0, -1, -1));
  }
}
