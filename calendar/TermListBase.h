#pragma once

// What today's list and the appointment list box share: an owner-drawn list of item
// strings with a fixed row height, white, Tahoma 8, rows that shade every second one when
// DrawMods is on, and a selection look that follows the list's focus.

#include "TermItemUnit.h"
#include "VistaControl.h"
#include "VistaDefs.h"

#include <QListWidget>

class TTermListBase : public TGuarded<QListWidget> {
  Q_OBJECT

public:
  TTermListBase(int itemHeight, QWidget* parent);

  bool DrawMods() const { return FDrawMods; }
  void SetDrawMods(bool value);
  // True between focus entry and exit; the selected row is orange only then.
  bool Focused() const { return FFocused; }
  int ItemHeight() const { return FItemHeight; }

  QStringList Items() const;
  void SetItems(const QStringList& items);

  // Draws row `index` into `rect` as the list shows it; used by the list's painting and
  // by tests that draw a row into a picture.
  virtual void PaintRow(QPainter& p, const QRect& rect, int index, const QString& item,
                        bool selected) const = 0;

protected:
  void focusInEvent(QFocusEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;
  // The background of a row: the selection gradient or the plain / shaded fill.
  void PaintRowBackground(QPainter& p, const QRect& rect, int index, bool selected) const;
  // Replaces the items, keeping scroll position updates to one repaint.
  void ReplaceItems(const QStringList& items);
  // Ascending by the date and start time the items carry; equal times keep their order.
  void SortByStart();
  // A row before its symbols and texts: the background, then at the left the strip of the
  // item's state (stripRect gives its box). The item is read with its number of fields.
  TTermItem PaintItemGround(QPainter& p, const QRect& rect, int index, const QString& text, bool selected,
                            int fields, QRect (*stripRect)(const QRect&, TTermState)) const;
  // The row's lines: one above it (not for the first row) and one at its bottom.
  void PaintRowLines(QPainter& p, const QRect& rect, int index, TColor color) const;

private:
  void SetFocused(bool value);

  int FItemHeight;
  bool FDrawMods = true;
  bool FFocused = false;
};
