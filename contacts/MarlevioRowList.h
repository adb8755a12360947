#pragma once

// The self-drawn row lists of the contacts part (the contact log, the task list): the
// control library's report list with rows of one height, every second row grey when
// DrawMods is on, the selected rows in the list's gradient and a separator line under each
// row. A row is its column texts; the list paints each row through PaintRow.

#include "VistaListView.h"

#include <functional>

class TMarlevioRowList : public TVistaListView {
  Q_OBJECT

public:
  bool DrawMods() const { return FDrawMods; }
  void SetDrawMods(bool value);

  // Replaces every row at once (the list does not repaint in between).
  void SetRows(const QList<QStringList>& rows);
  int RowCount() const { return topLevelItemCount(); }
  QTreeWidgetItem* Row(int i) const { return topLevelItem(i); }
  QList<int> SelectedRows() const;

protected:
  // cellCount: the texts a row holds (missing ones are empty).
  TMarlevioRowList(int rowHeight, int cellCount, QWidget* parent);

  QTreeWidgetItem* AppendCells(const QStringList& cells);
  void SetCells(QTreeWidgetItem* item, const QStringList& cells) const;

  // The row's ground: gradient when selected, else white or the grey of every second row,
  // and the separator line two pixels above its bottom.
  void PaintRowBack(QPainter& p, const QRect& rect, int rowIndex, bool selected) const;
  // Calls cell for each column of a row: the column, its clip (the row without the
  // separator) and its text area, left to right as the header has scrolled them.
  void ForEachRowCell(const QRect& rect, const std::function<void(int, const QRect&, const QRect&)>& cell) const;

  virtual void PaintRow(QPainter& p, const QRect& rect, const QTreeWidgetItem* item, int rowIndex,
                        bool selected) const = 0;
  void drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
  const int FCellCount;
  bool FDrawMods = true;
};
