#pragma once

// The list of the birthday window: two lines per entry (the name in bold, then birth date
// with age and the phone number at the right), shaded every second entry. Each entry is
// kept as a TBirthdayEntry, not as a joined text, so no character of a name can move a
// field.

#include "BirthdayRules.h"
#include "VistaDrawnList.h"

#include <QDate>

class TMarlevioBirthdayList : public TVistaDrawnList {
  Q_OBJECT

public:
  static constexpr int RowHeight = 36;

  explicit TMarlevioBirthdayList(QWidget* parent = nullptr);

  // The day ages are counted at (the clock's today when the list is filled).
  QDate Today() const { return FToday; }
  void SetToday(const QDate& today) { FToday = today; }

  void AddEntry(const TBirthdayEntry& entry);
  TBirthdayEntry Entry(int index) const;
  QList<TBirthdayEntry> Entries() const;
  // Puts the entries in the order of the day their birthday falls on.
  void SortBirthdayList();

  // One entry drawn into rect.
  static void PaintEntry(QPainter& p, const QRect& rect, const TBirthdayEntry& entry, int index,
                         bool selected, bool focused, bool drawMods, const QDate& today);
  void PaintRow(QPainter& p, const QRect& rect, int index, const QString& item, bool selected) const override;

private:
  QDate FToday;
};

Q_DECLARE_METATYPE(TBirthdayEntry)
