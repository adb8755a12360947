#pragma once

// The report-style list with a self-painted gradient header, rows with a gradient
// selection and a hint that shows every cell of the row under the pointer.
// Rows are read-only; the caption of an item is column 0, its sub-items the others.

#include "VistaControl.h"
#include "VistaDefs.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QTreeWidget>

class TVistaListView;

// The header of the list, painted by the list's own rules.
class TVistaListHeader : public QHeaderView {
  Q_OBJECT

public:
  explicit TVistaListHeader(TVistaListView* list);

  // The rectangle of column i in header coordinates (left = sum of the widths before it).
  QRect CellRect(int i) const;
  // Tall enough for the list's font between the captions' margins, whatever the style asks.
  QSize sizeHint() const override;

protected:
  void paintEvent(QPaintEvent* e) override;

private:
  TVistaListView* FList;
};

class TVistaListView : public TGuarded<QTreeWidget> {
  Q_OBJECT

public:
  enum class TStyle { sBLUE, sYELLOW };
  static constexpr TColor HeaderLineColor = 0x7C5E4B;

  explicit TVistaListView(QWidget* parent = nullptr);

  TStyle Style() const { return FStyle; }
  void SetStyle(TStyle value);
  bool HeaderFrame() const { return FHeaderFrame; }
  void SetHeaderFrame(bool value);
  bool Focused() const { return FFocused; }

  // Adds one row: the caption (column 0) and its sub-items.
  QTreeWidgetItem* AddItem(const QString& caption, const QStringList& subItems = {});
  // Sets the columns: captions, widths and alignments (left when not given).
  void SetColumns(const QStringList& captions, const QList<int>& widths,
                  const QList<Qt::Alignment>& alignments = {});
  int ColumnCount() const { return columnCount(); }
  QString ColumnCaption(int i) const;
  Qt::Alignment ColumnAlignment(int i) const;

  // Header start and end colours of a style.
  static std::pair<TColor, TColor> HeaderColors(TStyle style);
  // Row colours: selected and focused, selected without focus, other rows.
  std::pair<TColor, TColor> RowColors(bool selected) const;

  // The item under a viewport point and the column found there (-1 without an item).
  QTreeWidgetItem* ItemAtPos(int x, int y, int* subItem = nullptr) const;
  // The hint text of an item: "<column>: <cell>" per column, one line each.
  QString ItemHint(const QTreeWidgetItem* item) const;
  void UpdateItemHint(const QPoint& viewportPos);

  void SetFocusedState(bool value);

  // The height of a row of one text line in the given font: the line with room for its
  // descenders and the grid line under it.
  static int TextRowHeight(const QFont& font);
  // Draws a cell's text on one line, vertically centred, ending in "..." when it is wider
  // than the cell.
  // The text as it fits a cell of the given width: whole, or cut and ending in "...".
  static QString FitCellText(const QFontMetrics& metrics, const QString& text, int width);
  static void DrawCellText(QPainter& painter, const QRect& cell, Qt::Alignment alignment,
                           const QString& text);

protected:
  void drawRow(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void focusInEvent(QFocusEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;

private:
  TStyle FStyle = TStyle::sBLUE;
  bool FHeaderFrame = true;
  bool FFocused = false;
  TVistaListHeader* FHeader;
};
