#pragma once

// The task list of the tasks tab: a state picture, the description on one line, the
// priority with a completion bar, the due date and the closing date, rows 32 pixels high,
// every second row grey. Closed tasks are drawn grey; an urgent open one in red. A hint
// repeats the row's content. Rows: TaskID, Description, "Priority#Complete", TaskDate,
// CloseDate.

#include "MarlevioRowList.h"
#include "RecordTypes.h"
#include "TaskRules.h"

#include <QDate>

class TMarlevioTaskLW : public TMarlevioRowList {
  Q_OBJECT

public:
  static constexpr int RowHeight = 32;
  explicit TMarlevioTaskLW(QWidget* parent = nullptr);

  int ColumnSort() const { return FColumnSort; }
  // Sorts once by that column's text (German collation); -1 or beyond the last does nothing.
  void SetColumnSort(int value);

  // The main window's columns: state, "Aufgabenstellung", "Priorität", "Fertigstellung",
  // "Abgeschlossen".
  void SetTaskColumns();
  QTreeWidgetItem* AppendRow(const TTaskData& task);
  void SetRow(QTreeWidgetItem* item, const TTaskData& task);
  QStringList SubItems(const QTreeWidgetItem* item) const;
  // Exactly these rows selected (ascending row numbers), the last of them scrolled into view.
  void SelectRows(const QList<int>& rows);
  QStringList Descriptions() const;

  // The day the state pictures are judged against (the clock's today when not set).
  void SetToday(const QDate& today) { FToday = today; }
  QDate Today() const;

  // The hint of a row (empty text for none).
  QString RowHint(const QTreeWidgetItem* item) const;
  // The text area of column 2 in a row of that rect, and the completion bar in it.
  QRect PriorityTextRect(const QRect& row) const;
  QRect CompletionBarRect(const QRect& row, int percent) const;
  void PaintTaskRow(QPainter& p, const QRect& rect, const QTreeWidgetItem* item, int rowIndex, bool selected) const;

protected:
  void PaintRow(QPainter& p, const QRect& rect, const QTreeWidgetItem* item, int rowIndex,
                bool selected) const override
  {
    PaintTaskRow(p, rect, item, rowIndex, selected);
  }
  void mouseMoveEvent(QMouseEvent* e) override;

private:
  int FColumnSort = -1;
  QDate FToday;
};
