/*
 * Draws a compact image menu and turns its item lines into clickable one-line entries.
 * RebuildButtons parses the lines, sizes the menu to the widest caption and stacks the entry
 * widgets, which then paint themselves over the background drawn by the menu. A chosen entry comes
 * in through EntryClicked, which lets the base class store the index and hide the menu before
 * OnItemClick runs.
 */
#include "VistaPopupMenu.h"

#include "VistaDraw.h"

#include <QPainter>

#include <algorithm>

namespace {
constexpr TColor PopupMenuBack = 0xFEDBBF;
constexpr TColor PopupSymbolColumn = 0xF8EEE7;
constexpr TColor PopupTextArea = 0xF6F6F6;
constexpr TColor PopupInnerLine = 0xE3B28D;
constexpr TColor PopupMenuFrame = 0x7C5E4B;
constexpr TColor PopupMenuCaption = 0x7C5E4B;
constexpr int PopupEntryHeight = 21;
} // namespace

TVistaPopupMenuButton::TVistaPopupMenuButton(QWidget* parent)
    : TVistaPopEntryBase(parent, PopupEntryHeight)
{
}

void TVistaPopupMenuButton::paintEvent(QPaintEvent*)
{
  QPainter p(this);
  // The separator starts at x = 21, so it runs below the caption and not below the symbol, which
  // ends at x = 17.
  PaintBackground(p, 9, 21);
  DrawButtonSymbol(p, QRect(2, 2, 16, 16), FSymbol, Disabled());
  // The caption is shown as it stands: "&" and "#" are characters of the inserted text.
  if (!FCaption.isEmpty())
    DrawHotKeyText(p, ButtonFont(), 24, 3, FCaption, -1, TextColor());
}

TVistaPopupMenu::TVistaPopupMenu(QWidget* parent) : TVistaPopMenuBase(parent)
{
  resize(200, 18);
}

void TVistaPopupMenu::SetShowCaption(bool value)
{
  FShowCaption = value;
  update();
}

void TVistaPopupMenu::RebuildButtons()
{
  // Must come first: it sets FCount, capped at MaxEntries, which sizes everything below. With no
  // lines the menu keeps its former size.
  ClearEntries(FPopButton);
  if (FCount == 0)
    return;
  const QFont regular = ButtonFont();
  int w = 40;
  QList<TPopMenuLine> lines;
  for (int i = 0; i < FCount; ++i) {
    lines.append(ParsePopMenuLine(FItems.at(i), false));
    w = std::max(w, TextWidth(regular, lines.last().Caption));
  }
  // All entries share one width, so the widest caption must be known before any is placed. A
  // widest caption of 90 gives entries of 130 and a menu of 134; five entries with the band make
  // it 5 * 21 + 22 = 127 high.
  const int entryWidth = w + 40;
  resize(entryWidth + 4, FCount * PopupEntryHeight + (FShowCaption ? 22 : 2));
  const int firstTop = FShowCaption ? 20 : 1;
  for (int i = 0; i < FCount; ++i) {
    auto* b = new TVistaPopupMenuButton(this);
    SetUpEntry(b, i, firstTop + PopupEntryHeight * i, lines[i], entryWidth);
    b->show();
    FPopButton[i] = b;
  }
}

void TVistaPopupMenu::EntryClicked(QObject* sender)
{
  // ChooseEntry has to be tested first: after false the menu is gone, and FOnItemClick is a member
  // of it.
  if (ChooseEntry(sender) && FOnItemClick)
    FOnItemClick(this);
}

void TVistaPopupMenu::paintEvent(QPaintEvent*)
{
  QPainter p(this);
  const int w = width();
  const int h = height();
  p.fillRect(rect(), TColorToQColor(PopupMenuBack));
  const int top = FShowCaption ? 19 : 0;
  if (FShowCaption)
    p.fillRect(QRect(0, 0, w, 18), TColorToQColor(PopupMenuBack));
  p.fillRect(QRect(0, top, 21, h - top), TColorToQColor(PopupSymbolColumn));
  p.fillRect(QRect(21, top, w - 21, h - top), TColorToQColor(PopupTextArea));
  if (FShowCaption)
    p.fillRect(QRect(0, 18, w, 1), TColorToQColor(PopupInnerLine));
  p.fillRect(QRect(21, top, 1, h - top), TColorToQColor(PopupInnerLine));
  p.setPen(TColorToQColor(PopupMenuFrame));
  p.setBrush(Qt::NoBrush);
  p.drawRect(QRect(0, 0, w - 1, h - 1));
  if (FShowCaption && !FCaption.isEmpty()) {
    const QFont bold = ButtonFont(true);
    DrawHotKeyText(p, bold, w / 2 - TextWidth(bold, FCaption) / 2, 3, FCaption, -1,
                   TColorToQColor(PopupMenuCaption));
  }
}
