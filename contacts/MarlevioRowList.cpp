/*
 * Keeps rows as plain column texts and leaves their look to the subclass. drawRow finds the item
 * and its selection state and passes them with a full-width rectangle to PaintRow. PaintRowBack
 * fills that whole rectangle, so it must run before the cell texts are drawn through
 * ForEachRowCell.
 */
#include "MarlevioRowList.h"

#include "RowHeightDelegate.h"
#include "VistaDraw.h"

#include <QHeaderView>
#include <QPainter>

namespace {

constexpr QRgb RowListSeparatorSelected = 0x4B5E7C;
constexpr QRgb RowListSeparatorNormal = 0xAAB9C6;
constexpr QRgb RowListStripe = 0xF0F0F0;

} // namespace

TMarlevioRowList::TMarlevioRowList(int rowHeight, int cellCount, QWidget* parent)
    : TVistaListView(parent), FCellCount(cellCount)
{
  setItemDelegate(new TRowHeightDelegate(rowHeight, this));
  setSelectionMode(QAbstractItemView::ExtendedSelection);
}

void TMarlevioRowList::SetDrawMods(bool value)
{
  FDrawMods = value;
  viewport()->update();
}

void TMarlevioRowList::SetCells(QTreeWidgetItem* item, const QStringList& cells) const
{
  QStringList subItems;
  for (int c = 0; c < FCellCount; ++c) {
    // value() gives an empty string past the end, so a short list also clears old texts of a row
    // being rewritten; texts beyond FCellCount are dropped.
    item->setText(c, cells.value(c));
    if (c > 0)
      subItems << cells.value(c);
  }
  // Where the report list keeps a row's sub-items: its hint reads them from there.
  item->setData(0, Qt::UserRole, subItems);
}

void TMarlevioRowList::SetRows(const QList<QStringList>& rows)
{
  clear();
  QList<QTreeWidgetItem*> items;
  items.reserve(rows.size());
  for (const QStringList& row : rows) {
    auto* item = new QTreeWidgetItem;
    // Filled before it joins the tree, so the single texts signal no change to the view.
    SetCells(item, row);
    items.append(item);
  }
  addTopLevelItems(items);
}

QTreeWidgetItem* TMarlevioRowList::AppendCells(const QStringList& cells)
{
  auto* item = new QTreeWidgetItem;
  SetCells(item, cells);
  addTopLevelItem(item);
  return item;
}

QList<int> TMarlevioRowList::SelectedRows() const
{
  QList<int> rows;
  for (int i = 0; i < topLevelItemCount(); ++i)
    if (topLevelItem(i)->isSelected())
      rows.append(i);
  return rows;
}

void TMarlevioRowList::PaintRowBack(QPainter& p, const QRect& rect, int rowIndex, bool selected) const
{
  if (selected) {
    const auto [top, bottom] = RowColors(true);
    FillGradientV(p, rect, TColorToQColor(top), TColorToQColor(bottom));
  } else {
    p.fillRect(rect, QColor(FDrawMods && rowIndex % 2 == 1 ? RowListStripe : 0xFFFFFF));
  }
  p.setPen(QColor(selected ? RowListSeparatorSelected : RowListSeparatorNormal));
  // In a row 32 high starting at 0 the line lies at y = 29. The clip in ForEachRowCell is three
  // pixels shorter than the row and ends at 28, so cells cannot draw over it.
  p.drawLine(rect.left(), rect.bottom() - 2, rect.right(), rect.bottom() - 2);
}

void TMarlevioRowList::ForEachRowCell(const QRect& rect,
                                      const std::function<void(int, const QRect&, const QRect&)>& cell) const
{
  // Scrolled 40 pixels to the right, the first column starts at -40.
  int left = rect.left() - header()->offset();
  for (int i = 0; i < columnCount(); ++i) {
    const int w = columnWidth(i);
    const QRect clip(left, rect.top(), w, rect.height() - 3);
    // A column 70 wide gives a text area of 64 pixels, from 6 to 69. It reaches further down than
    // the clip, which cuts off what is too tall.
    const QRect text(QPoint(left + 6, rect.top() + 1), QPoint(left + w - 1, rect.bottom()));
    cell(i, clip, text);
    left += w;
  }
}

void TMarlevioRowList::drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
  const bool selected = selectionModel() && selectionModel()->isSelected(index);
  // The base drawRow is not called, so nothing but PaintRow draws the row. The rectangle spans the
  // viewport, so the ground also covers the space beside the last column.
  PaintRow(*painter, QRect(0, option.rect.top(), viewport()->width(), option.rect.height()), itemFromIndex(index),
           index.row(), selected);
}
