/*
 * Shows a flat table whose header and rows are painted here instead of by Qt's style.
 * TVistaListHeader and drawRow both add up the column widths and subtract the header's scroll
 * offset, which keeps captions and cells aligned. The row delegate only supplies the height;
 * drawRow does the painting. AddItem stores the sub-items a second time as item data, and mouse
 * moves build the row's hint from that copy. Focus changes switch the colour of the selected row
 * through FFocused.
 */
#include "VistaListView.h"

#include "KVTHintWindow.h"
#include "VistaDraw.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

#include <algorithm>

namespace {

constexpr TColor GridColor = 0xF0F0F0;

// The item view alone makes a row exactly one line of text high; the row text starts a
// pixel down and the grid line takes the last one, so "g", "p" and "y" lost their
// descenders. Rows get air above and below the line.
class TVistaListRowDelegate : public QStyledItemDelegate {
public:
  using QStyledItemDelegate::QStyledItemDelegate;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
  {
    const QSize base = QStyledItemDelegate::sizeHint(option, index);
    return {base.width(), std::max(base.height(), TVistaListView::TextRowHeight(option.font))};
  }
};

} // namespace

TVistaListHeader::TVistaListHeader(TVistaListView* list)
    : QHeaderView(Qt::Horizontal, list), FList(list)
{
  setSectionsClickable(false);
  setStretchLastSection(false);
  setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

// Adds the widths of the sections before i and shifts by the scroll offset: with widths 80 and 120
// and an offset of 30, section 1 starts at 50.
QRect TVistaListHeader::CellRect(int i) const
{
  int x = 0;
  for (int c = 0; c < i; ++c)
    x += sectionSize(c);
  return QRect(x - offset(), 0, sectionSize(i), height());
}

QSize TVistaListHeader::sizeHint() const
{
  // The captions stand three pixels below the top and four above the bottom (see below);
  // the style's hint left only eight pixels between them, and descenders were cut off.
  QSize size = QHeaderView::sizeHint();
  size.setHeight(std::max(size.height(), QFontMetrics(FList->font()).height() + 7));
  return size;
}

void TVistaListHeader::paintEvent(QPaintEvent*)
{
  QPainter p(viewport());
  const auto [start, end] = TVistaListView::HeaderColors(FList->Style());
  const QColor from = TColorToQColor(start), to = TColorToQColor(end);
  const QRect client = viewport()->rect();
  // The last section is not stretched, so this fill covers the area to the right of the columns.
  FillGradientV(p, client, from, to);
  p.setFont(FList->font());
  const QColor line = TColorToQColor(TVistaListView::HeaderLineColor);
  const int n = count();
  for (int i = 0; i < n; ++i) {
    const QRect cell = CellRect(i);
    FillGradientV(p, cell, from, to);
    p.setPen(line);
    // Lines end one pixel before their end point, as the columns' frame always did.
    const int left = cell.left(), right = cell.left() + cell.width();
    const int top = 0, bottom = client.height();
    if (FList->HeaderFrame()) {
      p.drawLine(left, top, right - 1, top);
      p.drawLine(left, bottom - 1, right - 1, bottom - 1);
      p.drawLine(left, top, left, bottom - 2);
    } else {
      // Without the frame, the separators stand only between columns, so the first one gets none
      // at its left.
      if (i > 0)
        p.drawLine(left, top, left, bottom - 2);
      p.drawLine(left, bottom - 1, right - 1, bottom - 1);
    }
    // The right edge of the last column is closed in both modes, since each cell draws only its
    // left line.
    if (i == n - 1)
      p.drawLine(right - 1, top, right - 1, bottom - 2);
    p.setPen(Qt::black);
    // Five pixels stay free on either side: a column 80 wide leaves 70 for its caption.
    const QRect text(QPoint(left + 5, top + 3), QPoint(right - 5 - 1, bottom - 3 - 1));
    p.drawText(text, int(FList->ColumnAlignment(i)) | Qt::AlignTop | Qt::TextSingleLine,
               p.fontMetrics().elidedText(FList->ColumnCaption(i), Qt::ElideRight, text.width()));
  }
}

TVistaListView::TVistaListView(QWidget* parent) : TGuarded<QTreeWidget>(parent)
{
  FHeader = new TVistaListHeader(this);
  setHeader(FHeader);
  setRootIsDecorated(false);
  setItemsExpandable(false);
  setUniformRowHeights(true);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setAllColumnsShowFocus(true);
  setFrameShape(QFrame::StyledPanel);
  setFrameShadow(QFrame::Sunken);
  setFont(TahomaFont(8));
  // Without tracking, moves arrive only while a button is held, and the row hints would not follow
  // the pointer.
  setMouseTracking(true);
  // A QTreeWidget starts with one column; the list has none until SetColumns is called.
  setColumnCount(0);
  // The view does not take ownership of a delegate, so the list is made its parent and frees it.
  setItemDelegate(new TVistaListRowDelegate(this));
  QPalette pal = palette();
  pal.setColor(QPalette::Base, Qt::white);
  setPalette(pal);
}

void TVistaListView::SetStyle(TStyle value)
{
  if (FStyle != value) {
    FStyle = value;
    FHeader->viewport()->update();
  }
}

void TVistaListView::SetHeaderFrame(bool value)
{
  if (FHeaderFrame != value) {
    FHeaderFrame = value;
    FHeader->viewport()->update();
  }
}

// The item is appended to the list, which owns it. ItemHint reads the sub-items from the stored
// copy, so code that changes a cell's text later must update that copy too if the hint is to
// follow.
QTreeWidgetItem* TVistaListView::AddItem(const QString& caption, const QStringList& subItems)
{
  auto* item = new QTreeWidgetItem(this);
  item->setText(0, caption);
  for (qsizetype i = 0; i < subItems.size(); ++i)
    item->setText(int(i) + 1, subItems[i]);
  // Sub-items beyond the columns are kept for the program but not shown.
  item->setData(0, Qt::UserRole, subItems);
  return item;
}

void TVistaListView::SetColumns(const QStringList& captions, const QList<int>& widths,
                                const QList<Qt::Alignment>& alignments)
{
  setColumnCount(int(captions.size()));
  setHeaderLabels(captions);
  for (qsizetype i = 0; i < captions.size(); ++i) {
    // Columns beyond the given widths keep the width they have; columns beyond the given
    // alignments are set to left.
    if (i < widths.size())
      setColumnWidth(int(i), widths[i]);
    headerItem()->setTextAlignment(int(i), alignments.value(i, Qt::AlignLeft));
  }
  FHeader->viewport()->update();
}

QString TVistaListView::ColumnCaption(int i) const
{
  return headerItem() ? headerItem()->text(i) : QString();
}

Qt::Alignment TVistaListView::ColumnAlignment(int i) const
{
  if (!headerItem())
    return Qt::AlignLeft;
  // Only the horizontal part is handed out, because the callers add their own vertical flag. An
  // alignment without a horizontal part counts as left.
  const auto a = Qt::Alignment(headerItem()->textAlignment(i)) & Qt::AlignHorizontal_Mask;
  return a ? a : Qt::AlignLeft;
}

std::pair<TColor, TColor> TVistaListView::HeaderColors(TStyle style)
{
  if (style == TStyle::sYELLOW)
    return {0xA2E7FF, 0x55ADFF};
  return {0xFFEADC, 0xFFD3B1};
}

std::pair<TColor, TColor> TVistaListView::RowColors(bool selected) const
{
  if (!selected)
    return {0xFFFFFF, 0xFFFFFF};
  return SelectionGradient(FFocused);
}

// Replaces the base painting completely: the base method is not called, so the ground, texts and
// grid lines all come from here.
void TVistaListView::drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const
{
  const QTreeWidgetItem* item = itemFromIndex(index);
  const bool selected = selectionModel() && selectionModel()->isSelected(index);
  const auto [top, bottom] = RowColors(selected);
  // The ground spans the visible width however far the list is scrolled sideways; only the texts
  // and grid lines move with the offset.
  const QRect row(0, option.rect.top(), viewport()->width(), option.rect.height());
  FillGradientV(*painter, row, TColorToQColor(top), TColorToQColor(bottom));
  painter->save();
  painter->setFont(font());
  painter->setPen(Qt::black);
  int left = row.left() + 6 - header()->offset();
  const int n = columnCount();
  for (int i = 0; i < n; ++i) {
    const int w = columnWidth(i);
    // The text starts six pixels into its column and may run to the column's last pixel.
    // Unscrolled, a first column 80 wide gives 6 to 79, so 74 pixels.
    const QRect text(QPoint(left, row.top() + 1), QPoint(left + w - 6 - 1, row.bottom()));
    if (item)
      DrawCellText(*painter, text, ColumnAlignment(i), item->text(i));
    left += w;
  }
  // Grid lines between the columns and under the row.
  painter->setPen(TColorToQColor(GridColor));
  int x = -header()->offset();
  for (int i = 0; i < n; ++i) {
    x += columnWidth(i);
    // The line takes the last pixel of the column: widths 80 and 120 put the lines at 79 and 199.
    // It is drawn after the texts and so stays visible over them.
    painter->drawLine(x - 1, row.top(), x - 1, row.bottom());
  }
  painter->drawLine(row.left(), row.bottom(), row.right(), row.bottom());
  painter->restore();
}

// The least height of a row, used by the row delegate: a font 13 pixels high gives 18, which
// covers the free pixel at the top, the grid line at the bottom and some air.
int TVistaListView::TextRowHeight(const QFont& font)
{
  return QFontMetrics(font).height() + 5;
}

QString TVistaListView::FitCellText(const QFontMetrics& metrics, const QString& text, int width)
{
  // A column narrower than its six-pixel indent gives a negative width, which is raised to zero: a
  // column 4 wide arrives as -2.
  return metrics.elidedText(text, Qt::ElideRight, std::max(0, width));
}

void TVistaListView::DrawCellText(QPainter& painter, const QRect& cell, Qt::Alignment alignment,
                                  const QString& text)
{
  // A cell too narrow for its text ends in "..." so that the cut shows; the full text is
  // in the row's hint.
  const QString shown = FitCellText(painter.fontMetrics(), text, cell.width());
  painter.drawText(cell, int(alignment & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter | Qt::TextSingleLine,
                   shown);
}

// Takes viewport coordinates. In subItem, 0 means the caption column and -1 an empty spot, for
// which the result is null.
QTreeWidgetItem* TVistaListView::ItemAtPos(int x, int y, int* subItem) const
{
  const QModelIndex index = indexAt(QPoint(x, y));
  if (subItem)
    *subItem = index.isValid() ? index.column() : -1;
  return index.isValid() ? itemFromIndex(index) : nullptr;
}

// Builds one line per column, such as "Title: A" followed by "Place: B". Sub-items without a
// column are left out, and a column with a blank caption shows its text alone.
QString TVistaListView::ItemHint(const QTreeWidgetItem* item) const
{
  if (!item)
    return {};
  QString text = ColumnCaption(0) + QStringLiteral(": ") + item->text(0) + u'\n';
  const QStringList subItems = item->data(0, Qt::UserRole).toStringList();
  QStringList lines;
  for (qsizetype i = 0; i < subItems.size() && i + 1 < columnCount(); ++i) {
    const QString caption = ColumnCaption(int(i) + 1);
    lines << (caption.isEmpty() ? subItems[i] : caption + QStringLiteral(": ") + subItems[i]);
  }
  return text + lines.join(u'\n');
}

void TVistaListView::UpdateItemHint(const QPoint& viewportPos)
{
  const QString text = ItemHint(ItemAtPos(viewportPos.x(), viewportPos.y()));
  // The list's own tooltip serves as the memory of the last text, so moving within a row changes
  // nothing. Over empty space the text is empty, which clears the hint.
  if (text != toolTip()) {
    setToolTip(text);
    viewport()->setToolTip(text);
    SetHintHidePause(10000);
    CancelHint();
  }
}

void TVistaListView::mouseMoveEvent(QMouseEvent* e)
{
  // The hint alone: the list's own move handling (drag selection) does not run.
  UpdateItemHint(e->position().toPoint());
}

// RowColors reads this flag for the selected row, so a change repaints the rows; the header does
// not depend on it.
void TVistaListView::SetFocusedState(bool value)
{
  if (FFocused != value) {
    FFocused = value;
    viewport()->update();
  }
}

void TVistaListView::focusInEvent(QFocusEvent* e)
{
  SetFocusedState(true);
  QTreeWidget::focusInEvent(e);
}

void TVistaListView::focusOutEvent(QFocusEvent* e)
{
  SetFocusedState(false);
  QTreeWidget::focusOutEvent(e);
}
