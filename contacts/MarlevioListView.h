#pragma once

// The contact list of the contacts tab: the report list of the control library with
// shaded rows, the priority and activity icons, grey text for inactive contacts, a mark
// colour for rows holding a given text, a search over one column and a sort by any
// column. Which colours and icons a row gets is ContactRowStyle (ContactRules).

#include "ContactRules.h"
#include "VistaListView.h"

#include <QImage>

class TMarlevioListView : public TVistaListView {
  Q_OBJECT

public:
  explicit TMarlevioListView(QWidget* parent = nullptr);

  bool DrawMods() const { return FDrawMods; }
  void SetDrawMods(bool value);
  QString MarkString() const { return FMarkString; }
  void SetMarkString(const QString& value);
  int ColumnSort() const { return FColumnSort; }
  // Sorts the rows by that column (German collation, equal keys keep their order);
  // -1 or a column beyond the last leaves the order as it is.
  void SetColumnSort(int value);

  // The first row whose sub-item subIndex contains findString (a to z folded), or null.
  // Every row before the hit and every row when there is none clears the selection;
  // with autoSelect the hit is selected and scrolled into view.
  QTreeWidgetItem* FindSubItem(int subIndex, const QString& findString, bool autoSelect);

  // Replaces every row at once (the list does not repaint in between).
  void SetRows(const QList<TContactRow>& rows);
  QTreeWidgetItem* AppendRow(const TContactRow& row);
  void SetRow(QTreeWidgetItem* item, const TContactRow& row);
  int RowCount() const { return topLevelItemCount(); }
  QTreeWidgetItem* Row(int i) const { return topLevelItem(i); }
  // Caption and sub-items of a row, as the drawing and the sort read them.
  static QStringList RowCells(const QTreeWidgetItem* item);
  // The index of the selected row, -1 for none.
  int SelectedIndex() const;
  QStringList Captions() const;

  // One row drawn into rect: background, text and icons as ContactRowStyle says.
  void PaintContactRow(QPainter& p, const QRect& rect, const QTreeWidgetItem* item, int rowIndex,
                       bool selected) const;

  static QImage Icon(TRowIcon icon);
  static QImage OkIcon();

protected:
  // A drag carries the first dragged row's contact ID (TMarlevioGroupsTree::ContactMimeType).
  QMimeData* mimeData(const QList<QTreeWidgetItem*>& items) const override;
  // The hint, and with the left button held Qt's own drag start (rows go onto the groups).
  void mouseMoveEvent(QMouseEvent* e) override;
  void drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
  bool FDrawMods = true;
  QString FMarkString;
  int FColumnSort = -1;
};
