/*
 * Sizes and paints the small one-line buttons and arranges up to four of them in a grid.
 * LayoutButtons moves and shows them, and returns the width they need instead of resizing the bar.
 */
#include "VistaQuadToolBar.h"

#include "VistaDraw.h"

#include <QPainter>

#include <algorithm>

namespace {
constexpr int QuadButtonHeight = 22;
}

TVistaQuadToolButton::TVistaQuadToolButton(QWidget* parent) : TVistaToolButtonBase(parent)
{
  resize(50, QuadButtonHeight);
}

int TVistaQuadToolButton::GetButtonWidth() const
{
  return std::max(TextWidth(ButtonFont(), StripHotKeyMark(FCaption).Text) + 27, 22);
}

QSize TVistaQuadToolButton::ButtonSize() const
{
  return QSize(GetButtonWidth(), QuadButtonHeight);
}

void TVistaQuadToolButton::paintEvent(QPaintEvent*)
{
  QPainter p(this);
  PaintSmallFace(p);
  const THotKeyText hk = StripHotKeyMark(FCaption);
  if (!hk.Text.isEmpty())
    DrawSmallCaption(p, hk, TextColor());
}

// --- TVistaQuadToolBar -----------------------------------------------------------------

TVistaQuadToolBar::TVistaQuadToolBar(QWidget* parent) : TVistaItemBar(parent) {}

TVistaQuadToolBar::~TVistaQuadToolBar() = default;

int TVistaQuadToolBar::LayoutButtons()
{
  // Two columns of two; each column as wide as its wider button.
  const int count = Count();
  // An absent button counts as width 0, so a short or empty list needs no special case.
  auto widthOf = [&](int i) { return i < count ? FToolButton[i]->GetButtonWidth() : 0; };
  const int c1 = std::max(widthOf(0), widthOf(1));
  const int c2 = std::max(widthOf(2), widthOf(3));
  for (int i = 0; i < count; ++i) {
    const int left = i < 2 ? 2 : c1 + 4;
    const int top = i % 2 == 0 ? 8 : 34;
    FToolButton[i]->move(left, top);
    FToolButton[i]->show();
  }
  // Widths 40, 50 and 30 give c1 = 50 and c2 = 30: the third button stands at x = 54 and the
  // result is 86, including 2 pixels at each edge.
  return count <= 2 ? c1 + 4 : c1 + c2 + 6;
}
