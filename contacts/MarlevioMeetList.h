#pragma once

// The contact log of the contacts tab: date, time, kind, a direction symbol, user and the
// note (wrapped, line breaks as blanks) in rows 32 pixels high. Rows are the record's
// fields in the order Date, Time, Typ, Way, User, Note.

#include "MarlevioRowList.h"
#include "RecordTypes.h"

class TMarlevioMeetList : public TMarlevioRowList {
  Q_OBJECT

public:
  static constexpr int RowHeight = 32;
  explicit TMarlevioMeetList(QWidget* parent = nullptr);

  // The main window's columns: "Datum", "Uhrzeit", "Typ", the direction, "Benutzer", "Vermerk".
  void SetMeetColumns();
  QTreeWidgetItem* AppendRow(const TMeetData& entry);
  void SetRow(QTreeWidgetItem* item, const TMeetData& entry);
  // A row as a record (each text cut to its field as the record holds it).
  static TMeetData RowMeet(const QTreeWidgetItem* item);

  // The direction symbol of a Way text (null for anything but "Eingang" and "Ausgang").
  static QImage WayIcon(const QString& way);
  void PaintMeetRow(QPainter& p, const QRect& rect, const QTreeWidgetItem* item, int rowIndex, bool selected) const;

protected:
  void PaintRow(QPainter& p, const QRect& rect, const QTreeWidgetItem* item, int rowIndex,
                bool selected) const override
  {
    PaintMeetRow(p, rect, item, rowIndex, selected);
  }
};
