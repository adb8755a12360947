#pragma once

// The appointment list box of the dialogs (past appointments, search, a contact's
// appointments) and of the reminder program: two-line rows with a state strip, four
// symbols, date, time span, contact and note. Items are the strings MakeTermsListboxItem
// builds; callers rely on their first six characters being the appointment's ID.

#include "TermListBase.h"
#include "TermItemUnit.h"

class TMarlevioListbox : public TTermListBase {
  Q_OBJECT

public:
  static constexpr int RowHeight = 36;

  explicit TMarlevioListbox(QWidget* parent = nullptr);

  void SortTermsListbox() { SortByStart(); }

  void PaintRow(QPainter& p, const QRect& rect, int index, const QString& item,
                bool selected) const override;

  // The state strip of a row: 8 pixels wide while running, else 6, full row height.
  static QRect StripRect(const QRect& row, TTermState state);
};
