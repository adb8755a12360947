#pragma once

// The owner-drawn lists of both programs (today's appointments, the appointment list box,
// the birthday list, the mail recipients): a QListWidget whose rows the list paints
// itself, every second row shaded while DrawMods is on, and a selection in the library's
// gradient that is orange only while the list has the focus. Each list keeps its own
// rows, row height, colours and frame.

#include "VistaControl.h"
#include "VistaDefs.h"

#include <QListWidget>
#include <QStringList>

class TVistaDrawnList : public TGuarded<QListWidget> {
  Q_OBJECT

public:
  TVistaDrawnList(int itemHeight, QWidget* parent);

  bool DrawMods() const { return FDrawMods; }
  void SetDrawMods(bool value);
  // True between focus entry and exit; the selected row is orange only then.
  bool Focused() const { return FFocused; }
  int ItemHeight() const { return FItemHeight; }
  void SetItemHeight(int value);

  QStringList Items() const;
  void SetItems(const QStringList& items);

  // Draws row `index` into `rect` as the list shows it; used by the list's painting and
  // by tests that draw a row into a picture.
  virtual void PaintRow(QPainter& p, const QRect& rect, int index, const QString& item,
                        bool selected) const = 0;

protected:
  void focusInEvent(QFocusEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;
  // Repaints only when the value changes, so that the selection changes colour with focus.
  void SetFocused(bool value);
  // Replaces the items, keeping scroll position updates to one repaint.
  void ReplaceItems(const QStringList& items);

private:
  int FItemHeight;
  bool FDrawMods = true;
  bool FFocused = false;
};

// The ground of a list row: the selection gradient (orange while the list has the focus)
// or white, every second row shaded when drawMods is on.
void PaintListRowGround(QPainter& p, const QRect& rect, int index, bool selected, bool focused, bool drawMods);
// The lines of a list row: one above it (not for the first row) and one at its bottom.
void PaintListRowLines(QPainter& p, const QRect& rect, int index, TColor color);
