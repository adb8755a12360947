/*
 * Sizes and paints the small button, reserving 12 extra pixels at the right for the drop-down
 * mark. A caption of blanks counts as no caption in both methods.
 */
#include "VistaToolButton16.h"

#include "VistaDraw.h"

#include <QPainter>

namespace {
constexpr int Button16Size = 22;
constexpr int ArrowSpace = 12;
} // namespace

TVistaToolButton16::TVistaToolButton16(QWidget* parent) : TVistaToolButtonBase(parent)
{
  resize(Button16Size, Button16Size);
}

QSize TVistaToolButton16::ButtonSize() const
{
  const int p = FPopButton ? ArrowSpace : 0;
  const QString text = StripHotKeyMark(FCaption).Text;
  // Without text the width is 22, or 34 with the mark; a 40-pixel text gives 67 or 79.
  int w = text.trimmed().isEmpty() ? Button16Size + p : TextWidth(ButtonFont(), text) + p + 27;
  if (w < Button16Size)
    w = Button16Size + p;
  return QSize(w, Button16Size);
}

void TVistaToolButton16::paintEvent(QPaintEvent*)
{
  QPainter p(this);
  PaintSmallFace(p);
  const int w = width();
  const int h = height();

  const THotKeyText hk = StripHotKeyMark(FCaption);
  // Without text the mark keeps the plain text colour in every state.
  QColor color = TColorToQColor(VistaButtonColors::Text);
  if (!hk.Text.trimmed().isEmpty()) {
    color = TextColor();
    DrawSmallCaption(p, hk, color);
  }
  // The triangle is 6 pixels wide and ends 6 before the right edge, inside ArrowSpace.
  if (FPopButton)
    DrawFilledTriangle(p, QPoint(w - 12, h / 2 - 1), QPoint(w - 9, h / 2 + 2),
                       QPoint(w - 6, h / 2 - 1), color);
}
