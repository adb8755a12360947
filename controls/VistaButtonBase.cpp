/*
 * Supplies the drawing helpers and the click behaviour that tool buttons and menu entries build
 * on. Pointer state and the latched flag choose a look, which becomes two gradient bands and a
 * frame under the symbol and caption. Each button is registered for dialog keys from construction
 * to destruction; a matching key passes through DialogKey to Click, which runs the bound handler.
 * Tool buttons also re-measure themselves when their caption or drop-down mark is set.
 */
#include "VistaButtonBase.h"

#include "VistaDraw.h"
#include "VistaHotKeys.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPolygon>

THotKeyText StripHotKeyMark(const QString& caption)
{
  THotKeyText r;
  const int amp = caption.indexOf(QLatin1Char('&'));
  if (amp < 0) {
    r.Text = caption;
    return r;
  }
  r.Text = caption.left(amp) + caption.mid(amp + 1);
  // With the '&' gone, the next character takes over its index: "S&ave" gives "Save" and Mark 1.
  // For "Save&" the index 4 equals the new length, so nothing is marked. A second '&' stays in the
  // text: "A&&B" becomes "A&B" with the '&' itself marked.
  r.Mark = amp < r.Text.size() ? amp : -1;
  return r;
}

void DrawHotKeyText(QPainter& p, const QFont& font, int x, int top, const QString& text,
                    int mark, const QColor& color)
{
  const QFontMetrics fm(font);
  p.setFont(font);
  p.setPen(color);
  // drawText expects the baseline, so the ascent is added to the top.
  p.drawText(x, top + fm.ascent(), text);
  if (mark < 0 || mark >= text.size())
    return;
  const int start = fm.horizontalAdvance(text.left(mark));
  const int end = start + fm.horizontalAdvance(text.at(mark));
  const int y = top + TextHeight(font);
  // The line spans the marked character's advance, its end pixel left out.
  p.fillRect(QRect(x + start, y, end - start, 1), color);
}

void DrawCutCornerFrame(QPainter& p, const QRect& rect, const QColor& color)
{
  // A side shorter than 3 pixels has nothing left between its two corners. At width 10 the
  // horizontal lines run over the 8 inner columns.
  if (rect.width() < 3 || rect.height() < 3)
    return;
  const int l = rect.left(), t = rect.top(), r = rect.right(), b = rect.bottom();
  p.fillRect(QRect(l + 1, t, rect.width() - 2, 1), color);
  p.fillRect(QRect(l + 1, b, rect.width() - 2, 1), color);
  p.fillRect(QRect(l, t + 1, 1, rect.height() - 2), color);
  p.fillRect(QRect(r, t + 1, 1, rect.height() - 2), color);
}

void PaintButtonLook(QPainter& p, TButtonLook look, const QRect& upper, const QRect& lower,
                     const QRect& frame)
{
  using namespace VistaButtonColors;
  if (look == TButtonLook::Plain)
    return;
  const bool pressed = look == TButtonLook::Pressed;
  FillGradientV(p, upper, TColorToQColor(pressed ? PressedTopStart : HoverTopStart),
                TColorToQColor(pressed ? PressedTopEnd : HoverTopEnd));
  FillGradientV(p, lower, TColorToQColor(pressed ? PressedBottomStart : HoverBottomStart),
                TColorToQColor(pressed ? PressedBottomEnd : HoverBottomEnd));
  DrawCutCornerFrame(p, frame, TColorToQColor(Frame));
}

void DrawButtonSymbol(QPainter& p, const QRect& target, const QImage& symbol, bool disabled)
{
  if (symbol.isNull() || target.isEmpty())
    return;
  // RGB32 carries no alpha, so from here on only the colour key leaves pixels out. Greying has to
  // come before DrawTransparent, or the key would be taken from the coloured pixels.
  QImage copy = symbol.convertToFormat(QImage::Format_RGB32);
  if (disabled)
    copy = GrayImage(copy);
  DrawTransparent(p, target, copy);
}

void DrawFilledTriangle(QPainter& p, const QPoint& a, const QPoint& b, const QPoint& c,
                        const QColor& color)
{
  // The caller's pen, brush and antialiasing setting come back with restore.
  p.save();
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setPen(color);
  p.setBrush(color);
  p.drawPolygon(QPolygon({a, b, c}));
  p.restore();
}

QFont ButtonFont(bool bold)
{
  return TahomaFont(8, bold);
}

// --- TVistaCommandButton ---------------------------------------------------------------

TVistaCommandButton::TVistaCommandButton(QWidget* parent) : TVistaControl(parent)
{
  // Nothing is drawn in the plain look: the bar or menu under the button shows.
  setAttribute(Qt::WA_OpaquePaintEvent, false);
  setAttribute(Qt::WA_NoSystemBackground, false);
  SetTabStop(false);
  DialogKeys::Register(this);
  EnsureF10HotKey();
}

TVistaCommandButton::~TVistaCommandButton()
{
  DialogKeys::Unregister(this);
}

void TVistaCommandButton::SetDowned(bool value)
{
  if (FDowned == value)
    return;
  FDowned = value;
  update();
}

void TVistaCommandButton::DialogKey(TDialogKey& key)
{
  // Testing for None first keeps a button without a hot key out, whatever the conversion yields
  // for None.
  if (FBHotKey == TVBHotKey::None || key.Key != VBHotKeyToQtKey(FBHotKey))
    return;
  if (Enabled() && isVisible() && ClickAllowed()) {
    // Marked before the click, because the handler is arbitrary code that may close windows or
    // rebuild the buttons; nothing here is touched after it. A refused click leaves the key
    // unmarked.
    key.Acted = true;
    Click();
  }
}

void TVistaCommandButton::Click()
{
  // The rule is tested again for callers that do not come through DialogKey. An empty
  // std::function throws when called, so a button without a handler has to stop here.
  if (ClickAllowed() && FOnClick)
    FOnClick(this);
}

TButtonLook TVistaCommandButton::Look() const
{
  // The latched state wins even over a disabled button. A held button whose pointer has left it
  // matches neither test and falls back to Plain until the pointer returns.
  if (FDowned || (ButtonDown() && MouseInside() && Enabled()))
    return TButtonLook::Pressed;
  if (MouseInside() && !ButtonDown() && Enabled())
    return TButtonLook::Hover;
  return TButtonLook::Plain;
}

QColor TVistaCommandButton::TextColor() const
{
  using namespace VistaButtonColors;
  if (!Enabled())
    return TColorToQColor(Frame);
  return TColorToQColor(MouseInside() ? HoverText : Text);
}

bool TVistaCommandButton::event(QEvent* e)
{
  // Returning true ends the tooltip request here, so neither this button's hint nor that of the
  // bar beneath it appears.
  if (e->type() == QEvent::ToolTip && !FShowHint)
    return true;
  return TVistaControl::event(e);
}

// --- TVistaToolButtonBase --------------------------------------------------------------

TVistaToolButtonBase::TVistaToolButtonBase(QWidget* parent) : TVistaCommandButton(parent)
{
  setFont(ButtonFont());
}

void TVistaToolButtonBase::SetCaption(const QString& value)
{
  FCaption = value;
  UpdateButtonSize();
  update();
}

void TVistaToolButtonBase::SetPopButton(bool value)
{
  FPopButton = value;
  UpdateButtonSize();
  update();
}

void TVistaToolButtonBase::SetSymbol(const QImage& value)
{
  FSymbol = value;
  update();
}

void TVistaToolButtonBase::UpdateButtonSize()
{
  // ButtonSize is pure virtual in this class, so this must not run from its constructor; a derived
  // class has to apply its first size itself.
  const QSize s = ButtonSize();
  if (s != size())
    resize(s);
}

void TVistaToolButtonBase::PaintSmallFace(QPainter& p)
{
  const int w = width();
  // The lower band takes whatever the upper 8 rows leave: 14 rows at a height of 22.
  PaintButtonLook(p, Look(), QRect(0, 0, w, 8), QRect(0, 8, w, height() - 8), rect());
  DrawButtonSymbol(p, QRect(3, 3, 16, 16), FSymbol, Disabled());
}

void TVistaToolButtonBase::DrawSmallCaption(QPainter& p, const THotKeyText& caption,
                                            const QColor& color)
{
  const QFont font = ButtonFont();
  // At height 22 and a text height of 13 the top is 11 - 6 = 5. Column 23 leaves four free columns
  // after the symbol, which ends at column 18.
  DrawHotKeyText(p, font, 23, height() / 2 - TextHeight(font, caption.Text) / 2, caption.Text,
                 caption.Mark, color);
}
