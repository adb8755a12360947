/*
 * Lists tasks as rows of five texts and sorts, selects, paints and explains them. Priority and
 * completion share column 2, joined by TaskCells and split again when a row is painted. Colours,
 * the state picture and the hint are worked out from the row's texts each time, so changing a row
 * through SetRow is enough to bring them up to date.
 */
#include "MarlevioTaskLW.h"

#include "FuncUnit.h"
#include "KVTHintWindow.h"
#include "Services.h"
#include "VistaDraw.h"

#include <QCollator>
#include <QHeaderView>
#include <QItemSelection>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include <algorithm>

namespace {

constexpr QRgb ClosedText = 0x9E9E9E;
constexpr QRgb UrgentText = 0xC00000;
constexpr QRgb PriorityText = 0x15428B;
constexpr QRgb BarTop = 0xDBEED7, BarBottom = 0xB0D9A6;
constexpr QRgb BarText = 0x006A00;

QStringList TaskCells(const TTaskData& t)
{
  // "Dringend" and "50" are stored as "Dringend#50". Whatever reads column 2, sorting included,
  // gets this joined text.
  return {t.TaskID, t.Description, t.Priority + QLatin1Char('#') + t.Complete, t.TaskDate, t.CloseDate};
}

} // namespace

TMarlevioTaskLW::TMarlevioTaskLW(QWidget* parent) : TMarlevioRowList(RowHeight, 5, parent)
{
  // Without tracking, moves would arrive only while a button is held, and the row hints would not
  // follow the pointer.
  setMouseTracking(true);
  SetTaskColumns();
}

void TMarlevioTaskLW::SetTaskColumns()
{
  const QStringList captions{QString(), QStringLiteral("Aufgabenstellung"), QStringLiteral("Priorität"),
                             QStringLiteral("Fertigstellung"), QStringLiteral("Abgeschlossen")};
  // The narrow columns were sized for the designed font; here they grow to their caption
  // (five pixels of margin on either side in the head) so that no caption is cut. The
  // description column takes what is left when the tab lays out the list.
  const QFontMetrics metrics(font());
  QList<int> widths{18, 545, 80, 80, 85};
  // Columns 0 and 1 keep their widths. A caption measuring 75 pixels needs 87 and widens a column
  // of 80; a shorter one leaves it at 80.
  for (int i = 2; i < widths.size(); ++i)
    widths[i] = std::max(widths[i], metrics.horizontalAdvance(captions[i]) + 12);
  SetColumns(captions, widths);
}

void TMarlevioTaskLW::SetColumnSort(int value)
{
  // The value is stored even when it names no column; the rows then stay in their present order.
  FColumnSort = value;
  if (value < 0 || value >= columnCount())
    return;
  QList<QTreeWidgetItem*> items;
  // Taken rows belong to this list until addTopLevelItems gives them back to the tree, so nothing
  // in between may return early. Leaving the tree also ends their selection.
  while (topLevelItemCount() > 0)
    items.append(takeTopLevelItem(0));
  QCollator collator{QLocale(QLocale::German, QLocale::Germany)};
  // The stable sort keeps rows with equal texts in their former order, so sorting by one column
  // and then by another leaves ties ordered by the first.
  std::stable_sort(items.begin(), items.end(), [&](const QTreeWidgetItem* a, const QTreeWidgetItem* b) {
    return collator.compare(a->text(value), b->text(value)) < 0;
  });
  addTopLevelItems(items);
}

QTreeWidgetItem* TMarlevioTaskLW::AppendRow(const TTaskData& task)
{
  return AppendCells(TaskCells(task));
}

void TMarlevioTaskLW::SetRow(QTreeWidgetItem* item, const TTaskData& task)
{
  SetCells(item, TaskCells(task));
}

QStringList TMarlevioTaskLW::SubItems(const QTreeWidgetItem* item) const
{
  QStringList out;
  // Column 0 is left out, so the text of column c stands at c - 1; a null item gives an empty
  // list.
  if (item)
    for (int c = 1; c < 5; ++c)
      out.append(item->text(c));
  return out;
}

void TMarlevioTaskLW::SelectRows(const QList<int>& rows)
{
  // One change of the selection model for all rows (runs of neighbours as one range) and
  // one scroll: selecting and scrolling row by row repaints and relays the list at every
  // hit, which over thousands of tasks lagged behind the typing.
  QItemSelection selection;
  const int columns = columnCount();
  for (int i = 0; i < rows.size();) {
    int last = i;
    // The rows 2, 3, 4, 7 become two ranges, 2 to 4 and 7 alone. Rows out of order still get
    // selected, just in more ranges.
    while (last + 1 < rows.size() && rows.at(last + 1) == rows.at(last) + 1)
      ++last;
    QTreeWidgetItem* first = topLevelItem(rows.at(i));
    QTreeWidgetItem* end = topLevelItem(rows.at(last));
    // If either end of a run is no existing row, the whole run is skipped.
    if (first && end)
      selection.select(indexFromItem(first, 0), indexFromItem(end, columns - 1));
    i = last + 1;
  }
  // With no rows the selection is empty, and this call clears what was selected.
  selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
  // The last hit in view, where the search has always left the list.
  if (!rows.isEmpty())
    if (QTreeWidgetItem* item = topLevelItem(rows.last()))
      scrollToItem(item);
}

QStringList TMarlevioTaskLW::Descriptions() const
{
  QStringList out;
  out.reserve(topLevelItemCount());
  for (int i = 0; i < topLevelItemCount(); ++i)
    out.append(topLevelItem(i)->text(1));
  return out;
}

QDate TMarlevioTaskLW::Today() const
{
  // A valid FToday stands in for the clock's date, which fixes the day that the state pictures are
  // judged by.
  return FToday.isValid() ? FToday : ClockToday();
}

QString TMarlevioTaskLW::RowHint(const QTreeWidgetItem* item) const
{
  if (!item)
    return {};
  QStringList captions;
  // Captions start at column 0 but SubItems at column 1, so the text at n belongs to the caption
  // at n + 1.
  for (int c = 0; c < columnCount(); ++c)
    captions.append(ColumnCaption(c));
  return TaskHintText(captions, SubItems(item));
}

QRect TMarlevioTaskLW::PriorityTextRect(const QRect& row) const
{
  // The same sum as in ForEachRowCell, here for column 2 alone. Both must change together, or the
  // bar would no longer lie under its text.
  int left = row.left() - header()->offset();
  for (int i = 0; i < 2; ++i)
    left += columnWidth(i);
  return QRect(QPoint(left + 6, row.top() + 1), QPoint(left + columnWidth(2) - 1, row.bottom()));
}

QRect TMarlevioTaskLW::CompletionBarRect(const QRect& row, int percent) const
{
  const QRect area = PriorityTextRect(row);
  const int x = TextHeight(font());
  // The bar lies one text line down. In an area 74 wide 50 percent gives 37 pixels; the division
  // rounds down, so 1 percent gives 0 and no bar is drawn.
  return QRect(area.left(), area.top() + x + 1, area.width() * percent / 100, x);
}

void TMarlevioTaskLW::PaintTaskRow(QPainter& p, const QRect& rect, const QTreeWidgetItem* item, int rowIndex,
                                   bool selected) const
{
  if (!item)
    return;
  p.save();
  PaintRowBack(p, rect, rowIndex, selected);
  const TTaskRowParts parts = TaskRowParts(item->text(2));
  const bool closed = IsTaskClosed(item->text(4));
  const QFont f = font();
  p.setFont(f);
  ForEachRowCell(rect, [&](int i, const QRect& clip, const QRect& text) {
    p.setClipRect(clip);
    QColor colour = Qt::black;
    // A closed task is grey in all its texts, whatever its priority; in an open one only column 2
    // departs from black.
    if (closed)
      colour = QColor(ClosedText);
    else if (i == 2)
      colour = QColor(parts.Priority == QLatin1String("Dringend") ? UrgentText : PriorityText);
    p.setPen(colour);
    if (i == 0) {
      const QString name = TaskPictureName(TaskStatePicture(parts.Priority, item->text(3), item->text(4), Today()));
      if (!name.isEmpty())
        DrawTransparent(p, QPoint(rect.left() + 2 - header()->offset(), rect.top() + 2), KeyedResImage(name));
    } else if (i == 1) {
      p.drawText(text, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, SingleLineText(item->text(1)));
    } else if (i == 2) {
      p.drawText(text, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, FitCellText(p.fontMetrics(), parts.Priority, text.width()));
      const int lineTop = text.top() + TextHeight(f);
      const QRect second(QPoint(text.left(), lineTop), QPoint(text.right(), text.bottom()));
      // The bar is filled before the text so that the text stands on it. A closed task gets no bar
      // and keeps the grey pen.
      if (!closed) {
        const QRect bar = CompletionBarRect(rect, CompletionPercent(parts.Complete));
        if (bar.width() > 0)
          FillGradientV(p, bar, QColor(BarTop), QColor(BarBottom));
        p.setPen(QColor(BarText));
      }
      p.drawText(second, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, FitCellText(p.fontMetrics(), parts.Complete, second.width()));
    } else {
      p.drawText(text, int(ColumnAlignment(i)) | Qt::AlignTop | Qt::TextSingleLine,
                 FitCellText(p.fontMetrics(), item->text(i), text.width()));
    }
  });
  p.restore();
}

void TMarlevioTaskLW::mouseMoveEvent(QMouseEvent* e)
{
  QTreeWidget::mouseMoveEvent(e);
  const QString hint = RowHint(itemAt(e->position().toPoint()));
  // Only a changed text gets here, so moving within a row does not disturb its hint. On a change
  // the old hint is taken down at once; beside the rows the text is empty.
  if (hint != viewport()->toolTip()) {
    viewport()->setToolTip(hint);
    setToolTip(hint);
    // A task's hint stays up long enough to be read, as every row hint does.
    SetHintHidePause(10000);
    CancelHint();
    QToolTip::hideText();
  }
}
