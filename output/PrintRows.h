#pragma once

// The rows a table layout prints, as a list view shows them: a caption, sub-items and a
// selected state per row, in the list's order. The contact-log and task lists implement
// it; TPrintRowList holds rows of its own (tests, callers that have only row texts).

#include <QList>
#include <QString>
#include <QStringList>

class IPrintRowSource {
public:
  virtual ~IPrintRowSource() = default;
  virtual int RowCount() const = 0;
  virtual QString RowCaption(int row) const = 0;
  // Sub-item index of a row (0-based); empty text beyond the row's sub-items.
  virtual QString RowSubItem(int row, int index) const = 0;
  virtual bool RowSelected(int row) const = 0;
  // True when at least one row is selected.
  bool AnyRowSelected() const
  {
    for (int i = 0; i < RowCount(); ++i)
      if (RowSelected(i))
        return true;
    return false;
  }
};

struct TPrintRow {
  QString Caption;
  QStringList SubItems;
  bool Selected = false;
};

class TPrintRowList final : public IPrintRowSource {
public:
  QList<TPrintRow> Rows;

  TPrintRowList() = default;
  explicit TPrintRowList(QList<TPrintRow> rows) : Rows(std::move(rows)) {}
  // Rows as the record layer gives them: column 0 the caption, the rest sub-items.
  static TPrintRowList FromColumns(const QList<QStringList>& rows);

  int RowCount() const override { return int(Rows.size()); }
  QString RowCaption(int row) const override { return Rows.value(row).Caption; }
  QString RowSubItem(int row, int index) const override { return Rows.value(row).SubItems.value(index); }
  bool RowSelected(int row) const override { return Rows.value(row).Selected; }
};
