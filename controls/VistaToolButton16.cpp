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
  int w = text.trimmed().isEmpty() ? Button16Size + p : TextWidth(ButtonFont(), text) + p + 27;
  if (w < Button16Size)
    w = Button16Size + p;
  return QSize(w, Button16Size);
}

void TVistaToolButton16::paintEvent(QPaintEvent*)
{
  QPainter p(this);
  const int w = width();
  const int h = height();
  PaintButtonLook(p, Look(), QRect(0, 0, w, 8), QRect(0, 8, w, h - 8), rect());
  DrawButtonSymbol(p, QRect(3, 3, 16, 16), FSymbol, Disabled());

  const THotKeyText hk = StripHotKeyMark(FCaption);
  // Without text the mark keeps the plain text colour in every state.
  QColor color = TColorToQColor(VistaButtonColors::Text);
  if (!hk.Text.trimmed().isEmpty()) {
    const QFont font = ButtonFont();
    color = TextColor();
    DrawHotKeyText(p, font, 23, h / 2 - TextHeight(font, hk.Text) / 2, hk.Text, hk.Mark, color);
  }
  if (FPopButton)
    DrawFilledTriangle(p, QPoint(w - 12, h / 2 - 1), QPoint(w - 9, h / 2 + 2),
                       QPoint(w - 6, h / 2 - 1), color);
}
