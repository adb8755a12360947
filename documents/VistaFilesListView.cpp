/*
 * Lists the files of one folder in four columns, paints the rows itself and passes selection,
 * keys, focus and drops on to the owner's callbacks. SetDirectory empties the list, checks the
 * path and creates one item per file. The text in column 0 is more than a label: DblClick and
 * mimeData append it to FDirectory to get the file's path, and drawRow takes the symbol and colour
 * from it. FFilling mutes OnSelectItem while the list is emptied. Drops are decided by the owner
 * alone, through OnDragOver and OnDragDrop.
 */
#include "VistaFilesListView.h"

#include "FileIcons.h"
#include "FilesUnit.h"
#include "GermanFormats.h"
#include "KVT_Utils.h"
#include "VistaDraw.h"

#include <QApplication>
#include <QDragMoveEvent>
#include <QDir>
#include <QDropEvent>
#include <QFileInfo>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QUrl>

namespace {

// Holds the size in bytes on column 0, because column 1 has only the formatted text, which
// ListedSize could not add up.
constexpr int SizeRole = Qt::UserRole + 10;

// A focus change that comes from another window (a message box, a dialog) or a pop-up is
// no move between the main window's controls.
bool IsWindowFocusMove(const QFocusEvent* e)
{
  return e->reason() != Qt::ActiveWindowFocusReason && e->reason() != Qt::PopupFocusReason;
}

} // namespace

TVistaFilesListView::TVistaFilesListView(QWidget* parent) : TVistaListView(parent)
{
  SetColumns({QStringLiteral("Name"), QStringLiteral("Größe"), QStringLiteral("Typ"), QStringLiteral("Geändert")},
             {200, 80, 160, 100}, {Qt::AlignLeft, Qt::AlignRight, Qt::AlignLeft, Qt::AlignLeft});
  setFrameShape(QFrame::NoFrame);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setDragEnabled(true);
  setAcceptDrops(true);
  setDragDropMode(QAbstractItemView::DragDrop);
  setDefaultDropAction(Qt::CopyAction);
  setIconSize(QSize(16, 16));
  // Rows stay in the order ListFolderFiles gave them, which is the list order the index loops
  // below return.
  setSortingEnabled(false);
  connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
          [this](const QItemSelection& selected, const QItemSelection& deselected) {
            if (!OnSelectItem || FFilling)
              return;
            Guard([&] {
              // Each selected row contributes one index per column, but the owner gets a single
              // call per change. When one row replaces another, only the newly selected one is
              // reported; a deselection is reported only if nothing was selected with it.
              const QModelIndexList in = selected.indexes();
              const QModelIndexList out = deselected.indexes();
              if (!in.isEmpty())
                OnSelectItem(itemFromIndex(in.last()), true);
              else if (!out.isEmpty())
                OnSelectItem(itemFromIndex(out.first()), false);
            });
          });
}

void TVistaFilesListView::SetFileSyntax(bool value)
{
  if (FFileSyntax != value) {
    FFileSyntax = value;
    viewport()->update();
  }
}

void TVistaFilesListView::SetDirectory(const QString& value)
{
  // Emptying the list is no choice of the user's: the selection events stay quiet.
  FFilling = true;
  clear();
  FFilling = false;
  FDirectory = WithTrailingSlash(value);
  if (FDirectory.isEmpty())
    return;
  // A relative path is refused as well, since its meaning would depend on the process's working
  // directory. The list is already empty at this point.
  if (!QDir::isAbsolutePath(FDirectory) || !QFileInfo(FDirectory).isDir()) {
    FDirectory.clear();
    return;
  }
  const QList<TFileRow> rows = ListFolderFiles(FDirectory);
  QList<QTreeWidgetItem*> items;
  items.reserve(rows.size());
  for (const TFileRow& row : rows) {
    auto* item = new QTreeWidgetItem;
    item->setText(0, row.Name);
    item->setText(1, row.SizeText);
    item->setText(2, row.TypeName);
    item->setText(3, row.ModifiedText);
    item->setData(0, Qt::UserRole, QStringList{row.SizeText, row.TypeName, row.ModifiedText});
    item->setData(0, SizeRole, qint64(row.Size));
    // Every row at least 18 pixels high: the symbol and the text need them.
    item->setSizeHint(0, QSize(0, 18));
    items.append(item);
  }
  // Adding the rows in one call spares the view an update for each of them.
  addTopLevelItems(items);
}

QString TVistaFilesListView::SelectedName() const
{
  const QList<QTreeWidgetItem*> selected = selectedItems();
  return selected.size() == 1 ? selected.first()->text(0) : QString();
}

QStringList TVistaFilesListView::SelectedNames() const
{
  QStringList names;
  // Walks the rows instead of selectedItems, whose order need not be the list order.
  for (int i = 0; i < topLevelItemCount(); ++i)
    if (topLevelItem(i)->isSelected())
      names.append(topLevelItem(i)->text(0));
  return names;
}

QStringList TVistaFilesListView::Captions() const
{
  QStringList names;
  for (int i = 0; i < topLevelItemCount(); ++i)
    names.append(topLevelItem(i)->text(0));
  return names;
}

QList<TTransferRow> TVistaFilesListView::TransferRows() const
{
  // The rows are copied, so later changes to the list or its selection do not disturb a loop over
  // the result.
  QList<TTransferRow> rows;
  for (int i = 0; i < topLevelItemCount(); ++i)
    rows.append({topLevelItem(i)->text(0), topLevelItem(i)->isSelected()});
  return rows;
}

std::int64_t TVistaFilesListView::ListedSize() const
{
  // Adds the sizes as they were when the folder was listed; files that grew since then count only
  // after the next SetDirectory.
  std::int64_t sum = 0;
  for (int i = 0; i < topLevelItemCount(); ++i)
    sum += topLevelItem(i)->data(0, SizeRole).toLongLong();
  return sum;
}

std::int64_t ListedFilesSize(const TVistaFilesListView& list)
{
  return list.ListedSize();
}

void TVistaFilesListView::RenameSelected(const QString& caption)
{
  const QList<QTreeWidgetItem*> selected = selectedItems();
  if (selected.size() == 1) {
    // Only the caption changes. The file itself must be renamed by the caller, or DblClick looks
    // for a name that does not exist; the type text stays as it was until the folder is listed
    // again.
    selected.first()->setText(0, caption);
    viewport()->update();
  }
}

bool TVistaFilesListView::SelectCaption(const QString& name, bool ignoreCase)
{
  for (int i = 0; i < topLevelItemCount(); ++i) {
    QTreeWidgetItem* item = topLevelItem(i);
    const bool same = ignoreCase ? SameTextAZ(item->text(0), name) : item->text(0) == name;
    if (!same)
      continue;
    // The old selection goes first, so exactly one row ends up selected and SelectedName can
    // answer. FFilling is not set here, so OnSelectItem reports the change to the owner.
    clearSelection();
    setCurrentItem(item);
    item->setSelected(true);
    scrollToItem(item);
    return true;
  }
  // Without a match the selection stays as it was.
  return false;
}

void TVistaFilesListView::DblClick()
{
  // Goes by the selection, not by the mouse position, so it can also be called without a click. If
  // several rows are selected, only the first one returned is opened.
  const QList<QTreeWidgetItem*> selected = selectedItems();
  if (FDirectory.isEmpty() || selected.isEmpty() || selected.first()->text(0).isEmpty())
    return;
  const QString path = FDirectory + selected.first()->text(0);
  if (QFileInfo(path).isFile())
    OpenShellFile(path);
}

QColor TVistaFilesListView::RowTextColor(const QTreeWidgetItem* item, bool selected) const
{
  if (!FFileSyntax || selected || !item)
    return Qt::black;
  return FileSyntaxColor(item->text(0));
}

void TVistaFilesListView::drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                                  const QModelIndex& index) const
{
  const QTreeWidgetItem* item = itemFromIndex(index);
  const bool selected = selectionModel() && selectionModel()->isSelected(index);
  // The row spans the whole viewport, so the background also covers the space right of the last
  // column.
  const QRect row(0, option.rect.top(), viewport()->width(), option.rect.height());
  painter->fillRect(row, Qt::white);
  const auto [top, bottom] = RowColors(selected);
  // The first 24 pixels keep the list's white: the symbol stands on it.
  FillGradientV(*painter, row.adjusted(24, 0, 0, 0), TColorToQColor(top), TColorToQColor(bottom));
  if (!item)
    return;
  // Taken after the early return above, so that save and restore stay paired; the painter goes on
  // to other rows.
  painter->save();
  painter->setFont(font());
  const QColor text = RowTextColor(item, selected);
  int x = row.left() + 6 - header()->offset();
  for (int i = 0; i < columnCount(); ++i) {
    const int w = columnWidth(i);
    // With the initial widths and no scrolling, the columns start at x = 6, 206, 286 and 446. The
    // first cell runs from 6 to 199, and its text begins at 26, after the 16-pixel symbol and a
    // gap of 4.
    QRect cell(QPoint(x, row.top() + 1), QPoint(x + w - 6 - 1, row.bottom()));
    if (i == 0) {
      DrawTransparent(*painter, QPoint(x, row.top() + 1), FileTypeIcon(item->text(0), 16));
      cell.setLeft(x + 20);
    }
    painter->setPen(i == 0 ? text : QColor(Qt::black));
    painter->drawText(cell.adjusted(0, 1, 0, 0), int(ColumnAlignment(i)) | Qt::AlignVCenter | Qt::TextSingleLine,
                      FitCellText(painter->fontMetrics(), item->text(i), cell.width()));
    x += w;
  }
  painter->setPen(QColor(0xF0, 0xF0, 0xF0));
  // The separators follow the header's scrolling as the texts do: 200, 80, 160 and 100 put them at
  // 199, 279, 439 and 539.
  int line = -header()->offset();
  for (int i = 0; i < columnCount(); ++i) {
    line += columnWidth(i);
    painter->drawLine(line - 1, row.top(), line - 1, row.bottom());
  }
  painter->drawLine(row.left(), row.bottom(), row.right(), row.bottom());
  painter->restore();
}

void TVistaFilesListView::mouseMoveEvent(QMouseEvent* e)
{
  // The hint comes first because the base call may start a drag, which returns only once the drag
  // has ended.
  UpdateItemHint(e->position().toPoint());
  // The item view's own handling starts dragging the selected rows.
  QTreeWidget::mouseMoveEvent(e);
}

void TVistaFilesListView::mousePressEvent(QMouseEvent* e)
{
  // The owner is told before the base class changes the selection, so it still sees the old one.
  if (OnMouseDown)
    OnMouseDown(e->button());
  QTreeWidget::mousePressEvent(e);
}

void TVistaFilesListView::mouseDoubleClickEvent(QMouseEvent* e)
{
  QTreeWidget::mouseDoubleClickEvent(e);
  if (e->button() == Qt::LeftButton)
    DblClick();
}

void TVistaFilesListView::keyPressEvent(QKeyEvent* e)
{
  // A key the owner takes never reaches the tree, so it neither moves the current row nor starts a
  // search by letter.
  if (OnKeyDown && OnKeyDown(e->key())) {
    e->accept();
    return;
  }
  QTreeWidget::keyPressEvent(e);
}

void TVistaFilesListView::focusInEvent(QFocusEvent* e)
{
  TVistaListView::focusInEvent(e);
  if (OnEnter && IsWindowFocusMove(e))
    OnEnter();
}

void TVistaFilesListView::focusOutEvent(QFocusEvent* e)
{
  TVistaListView::focusOutEvent(e);
  if (OnExit && IsWindowFocusMove(e))
    OnExit();
}

void TVistaFilesListView::dragEnterEvent(QDragEnterEvent* e)
{
  // The source is null when the drag comes from another program, so OnDragOver has to cope with
  // that. Without an accept here, Qt sends no move or drop events.
  if (OnDragOver && OnDragOver(e->source()))
    e->acceptProposedAction();
  else
    e->ignore();
}

void TVistaFilesListView::dragMoveEvent(QDragMoveEvent* e)
{
  // Asked again at each move, so the owner's answer may change during the drag.
  if (OnDragOver && OnDragOver(e->source()))
    e->acceptProposedAction();
  else
    e->ignore();
}

void TVistaFilesListView::dropEvent(QDropEvent* e)
{
  // The base class is not called, so the tree never inserts the dragged rows itself; the owner's
  // OnDragDrop does all the work.
  if (OnDragOver && OnDragDrop && OnDragOver(e->source())) {
    e->acceptProposedAction();
    OnDragDrop(e->source());
  } else {
    e->ignore();
  }
}

QMimeData* TVistaFilesListView::mimeData(const QList<QTreeWidgetItem*>& items) const
{
  // The base data is kept and the addresses are added to it. It can be null, for instance for an
  // empty item list.
  QMimeData* data = QTreeWidget::mimeData(items);
  if (!data)
    data = new QMimeData;
  // Other programs (a file manager) take the files as addresses.
  QList<QUrl> urls;
  for (const QTreeWidgetItem* item : items)
    urls.append(QUrl::fromLocalFile(FDirectory + item->text(0)));
  data->setUrls(urls);
  // The caller takes ownership of the object.
  return data;
}
