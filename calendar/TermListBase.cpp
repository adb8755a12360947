#include "TermListBase.h"

#include "Services.h"
#include "TermItemUnit.h"
#include "VistaDraw.h"

#include <QPainter>
#include <QStyledItemDelegate>

namespace {

constexpr TColor ShadedRow = 15790320; // #F0F0F0
constexpr TColor EdgeShadow = 0xA0A0A0;

class TTermRowDelegate final : public QStyledItemDelegate {
public:
  explicit TTermRowDelegate(TTermListBase* list) : QStyledItemDelegate(list), FList(list) {}

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override
  {
    // Paint runs inside Qt's frames: a fault in one row must not unwind through them.
    Guard([&] {
      painter->save();
      FList->PaintRow(*painter, option.rect, index.row(), index.data(Qt::DisplayRole).toString(),
                      option.state.testFlag(QStyle::State_Selected));
      painter->restore();
    });
  }

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override
  {
    return QSize(option.rect.width(), FList->ItemHeight());
  }

private:
  TTermListBase* FList;
};

} // namespace

TTermListBase::TTermListBase(int itemHeight, QWidget* parent)
  : TGuarded<QListWidget>(parent), FItemHeight(itemHeight)
{
  setItemDelegate(new TTermRowDelegate(this));
  setUniformItemSizes(true);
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
  pal.setColor(QPalette::Dark, TColorToQColor(EdgeShadow));
  pal.setColor(QPalette::Light, Qt::white);
  setPalette(pal);
  viewport()->setAutoFillBackground(true);
  // A row draws a line onto the last pixel row of the one above it, so a change of the
  // selection repaints the whole list rather than the changed rows alone.
  connect(this, &QListWidget::itemSelectionChanged, viewport(),
          [this] { viewport()->update(); });
}

void TTermListBase::SetDrawMods(bool value)
{
  if (FDrawMods == value)
    return;
  FDrawMods = value;
  viewport()->update();
}

QStringList TTermListBase::Items() const
{
  QStringList items;
  items.reserve(count());
  for (int i = 0; i < count(); ++i)
    items.append(item(i)->text());
  return items;
}

void TTermListBase::SetItems(const QStringList& items)
{
  ReplaceItems(items);
}

void TTermListBase::ReplaceItems(const QStringList& items)
{
  setUpdatesEnabled(false);
  clear();
  addItems(items);
  setUpdatesEnabled(true);
}

void TTermListBase::SortByStart()
{
  QStringList items = Items();
  SortTermItems(items);
  ReplaceItems(items);
}

void TTermListBase::focusInEvent(QFocusEvent* e)
{
  QListWidget::focusInEvent(e);
  SetFocused(true);
}

void TTermListBase::focusOutEvent(QFocusEvent* e)
{
  QListWidget::focusOutEvent(e);
  SetFocused(false);
}

void TTermListBase::SetFocused(bool value)
{
  if (FFocused == value)
    return;
  FFocused = value;
  viewport()->update();
}

void TTermListBase::PaintRowBackground(QPainter& p, const QRect& rect, int index,
                                       bool selected) const
{
  if (selected) {
    const TStripColors sel = SelectionColors(FFocused);
    FillGradientV(p, rect, sel.From, sel.To);
  } else {
    p.fillRect(rect, FDrawMods && index % 2 == 1 ? TColorToQColor(ShadedRow) : QColor(Qt::white));
  }
}

TTermItem TTermListBase::PaintItemGround(QPainter& p, const QRect& rect, int index, const QString& text,
                                         bool selected, int fields,
                                         QRect (*stripRect)(const QRect&, TTermState)) const
{
  PaintRowBackground(p, rect, index, selected);
  TTermItem item = ParseTermItem(text, fields);
  const TTermState state = TermState(item, ClockNow());
  const TStripColors strip = StripColors(state);
  FillGradientH(p, stripRect(rect, state), strip.From, strip.To);
  return item;
}

void TTermListBase::PaintRowLines(QPainter& p, const QRect& rect, int index, TColor color) const
{
  p.setPen(QPen(TColorToQColor(color), 1));
  if (index > 0)
    p.drawLine(rect.left(), rect.top() - 1, rect.right(), rect.top() - 1);
  p.drawLine(rect.left(), rect.bottom(), rect.right(), rect.bottom());
}
