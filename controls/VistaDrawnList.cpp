#include "VistaDrawnList.h"

#include "Guard.h"
#include "VistaDraw.h"

#include <QPainter>
#include <QStyledItemDelegate>

namespace {

constexpr TColor DrawnListShadedRow = 0xF0F0F0;
constexpr int DrawnListHintWidth = 100;

class TDrawnListDelegate final : public QStyledItemDelegate {
public:
  explicit TDrawnListDelegate(TVistaDrawnList* list) : QStyledItemDelegate(list), FList(list) {}

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
  {
    // Paint runs inside Qt's frames: a fault in one row must not unwind through them.
    Guard([&] {
      painter->save();
      FList->PaintRow(*painter, option.rect, index.row(), index.data(Qt::DisplayRole).toString(),
                      option.state.testFlag(QStyle::State_Selected));
      painter->restore();
    });
  }

  // Rows are as wide as the list; the width asked for here only keeps a horizontal
  // scroll bar away.
  QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override
  {
    return QSize(DrawnListHintWidth, FList->ItemHeight());
  }

private:
  TVistaDrawnList* FList;
};

} // namespace

TVistaDrawnList::TVistaDrawnList(int itemHeight, QWidget* parent)
  : TGuarded<QListWidget>(parent), FItemHeight(itemHeight)
{
  setItemDelegate(new TDrawnListDelegate(this));
  setUniformItemSizes(true);
  // A row draws a line onto the last pixel row of the one above it, so a change of the
  // selection repaints the whole list rather than the changed rows alone.
  connect(this, &QListWidget::itemSelectionChanged, viewport(), [this] { viewport()->update(); });
}

void TVistaDrawnList::SetDrawMods(bool value)
{
  if (FDrawMods == value)
    return;
  FDrawMods = value;
  viewport()->update();
}

void TVistaDrawnList::SetItemHeight(int value)
{
  if (FItemHeight == value)
    return;
  FItemHeight = value;
  doItemsLayout();
  viewport()->update();
}

QStringList TVistaDrawnList::Items() const
{
  QStringList items;
  items.reserve(count());
  for (int i = 0; i < count(); ++i)
    items.append(item(i)->text());
  return items;
}

void TVistaDrawnList::SetItems(const QStringList& items)
{
  ReplaceItems(items);
}

void TVistaDrawnList::ReplaceItems(const QStringList& items)
{
  setUpdatesEnabled(false);
  clear();
  addItems(items);
  setUpdatesEnabled(true);
}

void TVistaDrawnList::focusInEvent(QFocusEvent* e)
{
  QListWidget::focusInEvent(e);
  SetFocused(true);
}

void TVistaDrawnList::focusOutEvent(QFocusEvent* e)
{
  QListWidget::focusOutEvent(e);
  SetFocused(false);
}

void TVistaDrawnList::SetFocused(bool value)
{
  if (FFocused == value)
    return;
  FFocused = value;
  viewport()->update();
}

void PaintListRowGround(QPainter& p, const QRect& rect, int index, bool selected, bool focused, bool drawMods)
{
  if (selected) {
    const auto [top, bottom] = SelectionGradient(focused);
    FillGradientV(p, rect, TColorToQColor(top), TColorToQColor(bottom));
  } else {
    p.fillRect(rect, TColorToQColor(drawMods && index % 2 == 1 ? DrawnListShadedRow : 0xFFFFFF));
  }
}

void PaintListRowLines(QPainter& p, const QRect& rect, int index, TColor color)
{
  p.setPen(QPen(TColorToQColor(color), 1));
  if (index > 0)
    p.drawLine(rect.left(), rect.top() - 1, rect.right(), rect.top() - 1);
  p.drawLine(rect.left(), rect.bottom(), rect.right(), rect.bottom());
}
