#pragma once

// The file list of a folder: name with its type symbol, size, type and modification time,
// names coloured by extension. Writing Directory lists the folder again; a double click
// opens the selected file with its program. Rows can be dragged onto the documents tree
// and list; the owner decides about drops.

#include "DocuTransfer.h"
#include "VistaListView.h"

#include <QStringList>

#include <cstdint>
#include <functional>

class TVistaFilesListView : public TVistaListView {
  Q_OBJECT

public:
  explicit TVistaFilesListView(QWidget* parent = nullptr);

  bool FileSyntax() const { return FFileSyntax; }
  void SetFileSyntax(bool value);

  QString Directory() const { return FDirectory; }
  // Lists the folder (also when it is the one shown). A path is kept with a trailing
  // "/"; an empty or missing folder empties the list and leaves Directory empty.
  void SetDirectory(const QString& value);

  int RowCount() const { return topLevelItemCount(); }
  int SelectedCount() const { return int(selectedItems().size()); }
  // The caption of the one selected row; empty unless exactly one is selected.
  QString SelectedName() const;
  QStringList SelectedNames() const;
  QStringList Captions() const;
  // Every row with its selection, in list order (what a copy loop walks).
  QList<TTransferRow> TransferRows() const;
  // The sum of the listed files' sizes (64 bits).
  std::int64_t ListedSize() const;
  // Gives the selected row a new caption (after a rename) and repaints.
  void RenameSelected(const QString& caption);
  // Selects the first row whose caption equals name (ignoring case when asked) and shows it.
  bool SelectCaption(const QString& name, bool ignoreCase);

  // Opens the selected file with its program when it still exists.
  void DblClick();

  // The colour a row's name is drawn in.
  QColor RowTextColor(const QTreeWidgetItem* item, bool selected) const;

  // Events of the owner.
  std::function<void(QTreeWidgetItem* item, bool selected)> OnSelectItem;
  std::function<void()> OnEnter;
  std::function<void()> OnExit;
  std::function<bool(int key)> OnKeyDown; // true: the key was taken
  std::function<void(Qt::MouseButton)> OnMouseDown;
  std::function<bool(QObject* source)> OnDragOver;
  std::function<void(QObject* source)> OnDragDrop;

protected:
  void drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void focusInEvent(QFocusEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;
  void dragEnterEvent(QDragEnterEvent* e) override;
  void dragMoveEvent(QDragMoveEvent* e) override;
  void dropEvent(QDropEvent* e) override;
  QMimeData* mimeData(const QList<QTreeWidgetItem*>& items) const override;

private:
  bool FFileSyntax = true;
  bool FFilling = false;
  QString FDirectory;
};

// ListedFilesSize of a list: what its legend shows.
std::int64_t ListedFilesSize(const TVistaFilesListView& list);
