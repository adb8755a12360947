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
  const int w = width();
  const int h = height();
  PaintButtonLook(p, Look(), QRect(0, 0, w, 8), QRect(0, 8, w, h - 8), rect());
  DrawButtonSymbol(p, QRect(3, 3, 16, 16), FSymbol, Disabled());
  const THotKeyText hk = StripHotKeyMark(FCaption);
  if (hk.Text.isEmpty())
    return;
  const QFont font = ButtonFont();
  DrawHotKeyText(p, font, 23, h / 2 - TextHeight(font, hk.Text) / 2, hk.Text, hk.Mark,
                 TextColor());
}

// --- TVistaQuadToolBar -----------------------------------------------------------------

TVistaQuadToolBar::TVistaQuadToolBar(QWidget* parent) : TVistaBarBase(parent) {}

TVistaQuadToolBar::~TVistaQuadToolBar() = default;

void TVistaQuadToolBar::SetItems(const QStringList& lines)
{
  FItems = lines;
  RebuildButtons();
}

void TVistaQuadToolBar::SetItemIndex(int value)
{
  FIndex = value;
  if (FOnChange)
    FOnChange(this);
}

void TVistaQuadToolBar::SetImages(const TImageList* images)
{
  if (images == FImageList)
    return;
  FImageList = images;
  RebuildButtons();
}

void TVistaQuadToolBar::RebuildButtons()
{
  for (auto*& b : FToolButton) {
    if (b) {
      b->hide();
      b->deleteLater();
    }
    b = nullptr;
  }
  FCount = std::min<int>(FItems.size(), MaxButtons);
  FIndex = -1;
  if (FCount == 0)
    return;
  for (int i = 0; i < FCount; ++i) {
    auto* b = new TVistaQuadToolButton(this);
    b->SetTag(i);
    b->SetCaption(FItems.at(i));
    b->SetSymbol(ImageOf(FImageList, i));
    b->SetOnClick([this](QObject* sender) { ButtonClick(sender); });
    FToolButton[i] = b;
  }
  auto widthOf = [&](int i) { return i < FCount ? FToolButton[i]->GetButtonWidth() : 0; };
  const int c1 = std::max(widthOf(0), widthOf(1));
  const int c2 = std::max(widthOf(2), widthOf(3));
  for (int i = 0; i < FCount; ++i) {
    const int left = i < 2 ? 2 : c1 + 4;
    const int top = i % 2 == 0 ? 8 : 34;
    FToolButton[i]->move(left, top);
    FToolButton[i]->show();
  }
  if (FBarAutoSize)
    resize(FCount <= 2 ? c1 + 4 : c1 + c2 + 6, height());
}

void TVistaQuadToolBar::ButtonClick(QObject* sender)
{
  if (auto* b = qobject_cast<TVistaCommandButton*>(sender))
    SetItemIndex(b->Tag());
}
