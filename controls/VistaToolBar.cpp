/*
 * Measures, paints and lines up the large picture buttons. A stored caption is first stripped of
 * its hot-key mark and then split at the first '#', by the same steps in ToolButtonWidth and
 * paintEvent, so both must change together. LayoutButtons relies on the resulting widths to place
 * the buttons.
 */
#include "VistaToolBar.h"

#include "VistaDraw.h"

#include <QPainter>

#include <algorithm>

namespace {
constexpr int ToolButtonHeight = 60;
constexpr int MinToolButtonWidth = 46;
} // namespace

int ToolButtonWidth(const QString& caption)
{
  const QString text = StripHotKeyMark(caption).Text;
  const QFont font = ButtonFont();
  const int hash = text.indexOf(QLatin1Char('#'));
  int w;
  if (hash < 0) {
    w = TextWidth(font, text);
  } else {
    const QString first = text.left(hash);
    const QString second = text.mid(hash + 1);
    w = TextWidth(font, first.size() > second.size() ? first : second);
  }
  // A 50-pixel text gives 58; a 30-pixel text would give 38 and is raised to 46.
  return std::max(w + 8, MinToolButtonWidth);
}

TVistaToolButton::TVistaToolButton(QWidget* parent) : TVistaToolButtonBase(parent)
{
  resize(46, ToolButtonHeight);
}

int TVistaToolButton::GetButtonWidth() const
{
  return ToolButtonWidth(FCaption);
}

QSize TVistaToolButton::ButtonSize() const
{
  return QSize(GetButtonWidth(), ToolButtonHeight);
}

QRect TVistaToolButton::SymbolRect(const QSize& picture) const
{
  const int w = width();
  // The centre moves up 6 pixels when the caption starts at 34 instead of 42. A 32-pixel symbol
  // then covers rows 1 to 32 rather than 7 to 38, clear of the text either way.
  const int c = (FCaption.contains(QLatin1Char('#')) || FPopButton) ? 17 : 23;
  const int left = w / 2 - picture.width() / 2;
  const int right = w / 2 + picture.width() / 2;
  const int top = c - picture.height() / 2;
  const int bottom = c + picture.height() / 2;
  return QRect(left, top, right - left, bottom - top);
}

std::array<QPoint, 3> TVistaToolButton::ArrowPoints(int w) const
{
  return {QPoint(w / 2 - 3, 50), QPoint(w / 2, 53), QPoint(w / 2 + 3, 50)};
}

void TVistaToolButton::paintEvent(QPaintEvent*)
{
  QPainter p(this);
  const int w = width();
  const int h = height();
  PaintButtonLook(p, Look(), QRect(0, 0, w, 22), QRect(0, 22, w, h - 22), rect());
  DrawButtonSymbol(p, SymbolRect(FSymbol.size()), FSymbol, Disabled());

  const THotKeyText hk = StripHotKeyMark(FCaption);
  if (hk.Text.isEmpty())
    return;
  const QFont font = ButtonFont();
  const QColor color = TextColor();
  auto centred = [&](const QString& s) { return w / 2 - TextWidth(font, s) / 2; };
  const int hash = hk.Text.indexOf(QLatin1Char('#'));
  // Tested before '#': a drop-down button keeps its caption on one line, leaving the rows from 50
  // on for the arrow.
  if (FPopButton) {
    DrawHotKeyText(p, font, centred(hk.Text), 34, hk.Text, hk.Mark, color);
    const auto a = ArrowPoints(w);
    DrawFilledTriangle(p, a[0], a[1], a[2], color);
  } else if (hash >= 0) {
    const QString first = hk.Text.left(hash);
    const QString second = hk.Text.mid(hash + 1);
    // A mark in the second line is underlined there; the program's captions mark the first.
    const int mark1 = hk.Mark < hash ? hk.Mark : -1;
    // The mark indexes the stripped caption, so it is rebased to the second line: in "Save#as"
    // with hash 4, mark 5 becomes 0.
    const int mark2 = hk.Mark > hash ? hk.Mark - hash - 1 : -1;
    DrawHotKeyText(p, font, centred(first), 34, first, mark1, color);
    DrawHotKeyText(p, font, centred(second), 46, second, mark2, color);
  } else {
    DrawHotKeyText(p, font, centred(hk.Text), 42, hk.Text, hk.Mark, color);
  }
}

// --- TVistaToolBar ---------------------------------------------------------------------

TVistaToolBar::TVistaToolBar(QWidget* parent) : TVistaItemBar(parent)
{
  move(x(), BarAutoTop);
}

TVistaToolBar::~TVistaToolBar() = default;

int TVistaToolBar::LayoutButtons()
{
  // x is always the next free position: widths 46 and 60 place buttons at 2 and 50 and return 112,
  // trailing gap included. An empty bar returns 2.
  int x = 2;
  for (int i = 0; i < Count(); ++i) {
    FToolButton[i]->move(x, 2);
    FToolButton[i]->show();
    x += FToolButton[i]->GetButtonWidth() + 2;
  }
  return x;
}
