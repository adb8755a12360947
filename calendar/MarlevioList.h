#pragma once

// Today's appointments on the appointments tab: 70-pixel rows with a state strip that
// follows the clock, five symbols and five lines (date, time span, contact, note,
// reminder). The list repaints itself every second while AutoUpdate is on.

#include "TermListBase.h"
#include "TermItemUnit.h"

#include <QTimer>

class TMarlevioList : public TTermListBase {
  Q_OBJECT

public:
  static constexpr int RowHeight = 70;

  explicit TMarlevioList(QWidget* parent = nullptr);

  // Only decides whether a tick repaints; the timer keeps running.
  bool AutoUpdate() const { return FAutoUpdate; }
  void SetAutoUpdate(bool value) { FAutoUpdate = value; }

  // The one-second tick of the timer: repaints the list while AutoUpdate is on.
  void Tick();
  const QTimer& Timer() const { return FTimer; }

  void SortTermsList() { SortByStart(); }

  void PaintRow(QPainter& p, const QRect& rect, int index, const QString& item,
                bool selected) const override;

  // The state strip of a row: 7 pixels wide while running, else 5, full row height.
  static QRect StripRect(const QRect& row, TTermState state);

private:
  bool FAutoUpdate = true;
  QTimer FTimer;
};

// Fills the list with today's appointments that are not done, from the appointment file,
// in order of their start. When the file cannot be read the list keeps its items (the
// failure reaches the caller's guard).
void FillTodayTerms(TMarlevioList& list);

// The legend of the list's title bar for n items.
QString TermsLegendText(int n);
