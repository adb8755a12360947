/*
 * Shows contacts as rows whose cells are stored twice: as column texts, and as a string list in
 * Qt::UserRole that RowCells, painting and searching read. SetRow is the one place here that
 * writes both, so changes to a row must go through it. Sorting moves the existing items and does
 * not rebuild them, which keeps item pointers valid, while SetRows deletes them all. Painting is
 * done per row from the cells, the style that ContactRowStyle returns and the header's column
 * widths and scroll offset.
 */
#include "MarlevioListView.h"

#include "MarlevioGroupsTree.h"
#include "VistaDraw.h"
#include "Win1252.h"

#include <QApplication>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

namespace {

constexpr TColor GridColor = 0xF0F0F0;
constexpr int RowHeight = 18;

// Rows as high as the original's 18 x 18 state images made them.
class TContactRowDelegate : public QStyledItemDelegate {
public:
  using QStyledItemDelegate::QStyledItemDelegate;
  QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return {40, RowHeight}; }
};

} // namespace

TMarlevioListView::TMarlevioListView(QWidget* parent) : TVistaListView(parent)
{
  setFrameShape(QFrame::NoFrame);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setItemDelegate(new TContactRowDelegate(this));
}

void TMarlevioListView::SetDrawMods(bool value)
{
  if (FDrawMods != value) {
    FDrawMods = value;
    viewport()->update();
  }
}

void TMarlevioListView::SetMarkString(const QString& value)
{
  if (FMarkString != value) {
    FMarkString = value;
    viewport()->update();
  }
}

QStringList TMarlevioListView::RowCells(const QTreeWidgetItem* item)
{
  if (!item)
    return {};
  // The caption is cell 0 and the stored list supplies the cells from 1 on, so an index into the
  // result is a column number.
  QStringList cells{item->text(0)};
  cells += item->data(0, Qt::UserRole).toStringList();
  return cells;
}

QStringList TMarlevioListView::Captions() const
{
  QStringList captions;
  captions.reserve(topLevelItemCount());
  for (int i = 0; i < topLevelItemCount(); ++i)
    captions << topLevelItem(i)->text(0);
  return captions;
}

int TMarlevioListView::SelectedIndex() const
{
  const QList<QTreeWidgetItem*> selected = selectedItems();
  return selected.isEmpty() ? -1 : indexOfTopLevelItem(selected.first());
}

void TMarlevioListView::SetColumnSort(int value)
{
  // The value is stored even when nothing is sorted, so ColumnSort can return -1 or a column
  // beyond the last. The sort happens once, here; a row appended later goes to the end.
  FColumnSort = value;
  const int n = topLevelItemCount();
  if (value < 0 || value > columnCount() - 1 || n < 2)
    return;
  QList<QStringList> rows;
  rows.reserve(n);
  for (int i = 0; i < n; ++i)
    rows << RowCells(topLevelItem(i));
  // Each number in order is the old index of the row that goes to that place: {2, 0, 1} puts the
  // third row first. Every index must occur exactly once, since the items are taken out of the
  // tree below and only those listed go back in.
  const QList<int> order = ContactSortOrder(rows, value, columnCount());
  QTreeWidgetItem* current = currentItem();
  const QList<QTreeWidgetItem*> selected = selectedItems();
  setUpdatesEnabled(false);
  // takeChildren hands the items over without deleting them, but the view loses its current item
  // and selection. Both were therefore noted beforehand and are set again after the items return.
  QList<QTreeWidgetItem*> items = invisibleRootItem()->takeChildren();
  QList<QTreeWidgetItem*> sorted;
  sorted.reserve(n);
  for (int i : order)
    sorted << items[i];
  addTopLevelItems(sorted);
  // NoUpdate moves the current item without touching the selection, which the loop below restores
  // separately.
  if (current)
    setCurrentItem(current, 0, QItemSelectionModel::NoUpdate);
  for (QTreeWidgetItem* item : selected)
    item->setSelected(true);
  setUpdatesEnabled(true);
}

QTreeWidgetItem* TMarlevioListView::FindSubItem(int subIndex, const QString& findString, bool autoSelect)
{
  const int n = topLevelItemCount();
  // These cases return before the wait cursor is set, because each setOverrideCursor needs its own
  // restoreOverrideCursor.
  if (findString.isEmpty() || n == 0)
    return nullptr;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const QString wanted = UpperAZOnly(FittedSearchText(findString));
  QTreeWidgetItem* hit = nullptr;
  for (int i = 0; i < n && !hit; ++i) {
    QTreeWidgetItem* item = topLevelItem(i);
    const QStringList subItems = item->data(0, Qt::UserRole).toStringList();
    // subIndex counts without the caption, so 0 means column 1. An index past the list gives an
    // empty text.
    if (UpperAZOnly(subItems.value(subIndex)).contains(wanted)) {
      hit = item;
      if (autoSelect) {
        setCurrentItem(item);
        item->setSelected(true);
        scrollToItem(item);
      }
    } else {
      // Only rows that miss clear the selection, so a hit in the first row without autoSelect
      // leaves the old selection standing.
      clearSelection();
    }
  }
  QApplication::restoreOverrideCursor();
  return hit;
}

void TMarlevioListView::SetRows(const QList<TContactRow>& rows)
{
  setUpdatesEnabled(false);
  // Clearing and filling would otherwise send the list's own signals, such as a selection change,
  // to its listeners. The former state is put back afterwards, so a block set by the caller stays
  // in force.
  const bool blocked = blockSignals(true);
  clear();
  QList<QTreeWidgetItem*> items;
  items.reserve(rows.size());
  for (const TContactRow& row : rows) {
    auto* item = new QTreeWidgetItem;
    SetRow(item, row);
    items << item;
  }
  addTopLevelItems(items);
  blockSignals(blocked);
  setUpdatesEnabled(true);
  // The new rows stand in the order they were given, so no sort column applies any more.
  FColumnSort = -1;
}

QTreeWidgetItem* TMarlevioListView::AppendRow(const TContactRow& row)
{
  auto* item = new QTreeWidgetItem;
  SetRow(item, row);
  addTopLevelItem(item);
  return item;
}

void TMarlevioListView::SetRow(QTreeWidgetItem* item, const TContactRow& row)
{
  const QStringList cells = ContactListColumns(row);
  // The last column first: the item makes room for all columns at once instead of growing
  // its cells one by one (5,000 rows of eleven).
  for (qsizetype c = cells.size() - 1; c >= 0; --c)
    item->setText(int(c), cells[c]);
  // The list starts at column 1 because the caption is read from the item's text. Calling setText
  // alone on another column would leave this copy, and so the drawing, unchanged.
  item->setData(0, Qt::UserRole, cells.mid(1));
}

QImage TMarlevioListView::Icon(TRowIcon icon)
{
  switch (icon) {
  case TRowIcon::Pic0: return KeyedResImage(QStringLiteral("CVLW_PIC0"));
  case TRowIcon::Pic1: return KeyedResImage(QStringLiteral("CVLW_PIC1"));
  case TRowIcon::Pic2: return KeyedResImage(QStringLiteral("CVLW_PIC2"));
  case TRowIcon::None: break;
  }
  // An empty image draws nothing, so the painting code can pass TRowIcon::None through without a
  // check.
  return {};
}

QImage TMarlevioListView::OkIcon()
{
  return KeyedResImage(QStringLiteral("CVLW_OK"));
}

void TMarlevioListView::PaintContactRow(QPainter& p, const QRect& rect, const QTreeWidgetItem* item, int rowIndex,
                                        bool selected) const
{
  const QStringList cells = RowCells(item);
  const TContactRowStyle style = ContactRowStyle(cells, rowIndex, selected, Focused(), FMarkString, FDrawMods);
  FillGradientV(p, rect, TColorToQColor(style.Top), TColorToQColor(style.Bottom));
  p.save();
  p.setFont(font());
  p.setPen(TColorToQColor(style.Text));
  // The scroll offset is taken off here, so columns scrolled out to the left start at negative x.
  // With an offset of 30 and widths 50 and 200 in a row starting at 0, column 0 starts at -30 and
  // column 1 at 20; its name then runs from 46 to 219, to the right of the icon.
  int left = rect.left() - header()->offset();
  const int n = columnCount();
  for (int i = 0; i < n; ++i) {
    const int w = columnWidth(i);
    const QRect text(QPoint(left + 6, rect.top() + 2), QPoint(left + w - 1, rect.bottom()));
    // Each column is clipped to its own width, so an icon or text cannot run into the next one.
    p.setClipRect(QRect(left, rect.top(), w, rect.height()));
    if (i == 1) {
      p.drawImage(QPoint(left + 6, rect.top() + 3), Icon(style.NameIcon));
      const QRect name(QPoint(left + 26, rect.top() + 2), QPoint(left + w - 1, rect.bottom()));
      p.drawText(name, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                 FitCellText(p.fontMetrics(), cells.value(i), name.width()));
    } else if (i == 10) {
      if (style.OkIcon)
        p.drawImage(QPoint(left + 10, rect.top() + 4), OkIcon());
    } else {
      p.drawText(text, int(ColumnAlignment(i)) | Qt::AlignTop | Qt::TextSingleLine,
                 FitCellText(p.fontMetrics(), cells.value(i), text.width()));
    }
    left += w;
  }
  // The clip still covers just the last column and must go before the grid lines, which cross the
  // whole row.
  p.setClipping(false);
  p.setPen(TColorToQColor(GridColor));
  int x = rect.left() - header()->offset();
  for (int i = 0; i < n; ++i) {
    x += columnWidth(i);
    p.drawLine(x - 1, rect.top(), x - 1, rect.bottom());
  }
  p.drawLine(rect.left(), rect.bottom(), rect.right(), rect.bottom());
  p.restore();
}

void TMarlevioListView::drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
  const QTreeWidgetItem* item = itemFromIndex(index);
  const bool selected = selectionModel() && selectionModel()->isSelected(index);
  // The row starts at 0 and not at option.rect.left(), because PaintContactRow takes off the
  // scroll offset itself.
  const QRect row(0, option.rect.top(), viewport()->width(), option.rect.height());
  PaintContactRow(*painter, row, item, index.row(), selected);
}

QMimeData* TMarlevioListView::mimeData(const QList<QTreeWidgetItem*>& items) const
{
  auto* data = new QMimeData;
  // The ID is the row's caption, column 0. Without items the data stays empty and has no contact
  // format.
  if (!items.isEmpty())
    data->setData(QString::fromLatin1(TMarlevioGroupsTree::ContactMimeType), items.first()->text(0).toLatin1());
  return data;
}

void TMarlevioListView::mouseMoveEvent(QMouseEvent* e)
{
  TVistaListView::mouseMoveEvent(e);
  // Naming QTreeWidget goes past TVistaListView's own handler to Qt's, which starts the drag.
  if (dragEnabled() && (e->buttons() & Qt::LeftButton))
    QTreeWidget::mouseMoveEvent(e);
}
