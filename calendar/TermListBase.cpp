/*
 * Sets the common look of the appointment lists and paints the part of a row that lies beneath its
 * texts. Painting splits the item string once, takes its state at the current clock time, fills
 * the strip and returns the parsed item, so the caller can draw the fields without splitting the
 * text again. Sorting works on a copy of the items and hands back the whole list.
 */
#include "TermListBase.h"

#include "Services.h"
#include "TermItemUnit.h"
#include "VistaDraw.h"

#include <QPainter>

namespace {

constexpr TColor EdgeShadow = 0xA0A0A0;

} // namespace

TTermListBase::TTermListBase(int itemHeight, QWidget* parent) : TVistaDrawnList(itemHeight, parent)
{
  // A soft lowered edge of one pixel: shadow above and left, highlight below and right.
  setFrameStyle(QFrame::Panel | QFrame::Sunken);
  setLineWidth(1);
  setFont(TahomaFont(8));
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
  setSelectionRectVisible(false);
  QPalette pal = palette();
  pal.setColor(QPalette::Base, Qt::white);
  pal.setColor(QPalette::Text, Qt::black);
  // The sunken frame takes its shadow from Dark and its highlight from Light.
  pal.setColor(QPalette::Dark, TColorToQColor(EdgeShadow));
  pal.setColor(QPalette::Light, Qt::white);
  setPalette(pal);
  viewport()->setAutoFillBackground(true);
}

void TTermListBase::SortByStart()
{
  QStringList items = Items();
  SortTermItems(items);
  ReplaceItems(items);
}

TTermItem TTermListBase::PaintItemGround(QPainter& p, const QRect& rect, int index, const QString& text,
                                         bool selected, int fields,
                                         QRect (*stripRect)(const QRect&, TTermState)) const
{
  PaintListRowGround(p, rect, index, selected, Focused(), DrawMods());
  TTermItem item = ParseTermItem(text, fields);
  // The clock is read while painting, so a strip changes colour only when its row is painted
  // again.
  const TTermState state = TermState(item, ClockNow());
  const TStripColors strip = StripColors(state);
  FillGradientH(p, stripRect(rect, state), strip.From, strip.To);
  return item;
}
