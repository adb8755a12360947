#pragma once

// The recipient list of the e-mail dialog and its picker: two lines per item (name, then
// address, each with a small icon), every second row shaded, the selection in the
// library's gradient that follows the focus. Items are RecipientItem texts.

#include "VistaControl.h"

#include <QListWidget>
#include <QStringList>

class TMarlevioMailList : public TGuarded<QListWidget> {
  Q_OBJECT

public:
  static constexpr int DefaultItemHeight = 36;

  explicit TMarlevioMailList(QWidget* parent = nullptr);

  bool DrawMods() const { return FDrawMods; }
  void SetDrawMods(bool value);
  bool Focused() const { return FFocused; }
  // Repaints only when the value changes, so that the selection changes colour with focus.
  void SetFocusedFlag(bool value);
  int ItemHeight() const { return FItemHeight; }
  void SetItemHeight(int value);

  QStringList Items() const;
  void SetItems(const QStringList& items);
  // Exact-text search with letter case ignored, as the list box's own search does
  // (a-z only, umlauts are compared as they are).
  int IndexOfText(const QString& text) const;
  QList<int> SelectedRows() const;

  // One item drawn into rect (the OnDrawItem of the list).
  static void DrawMailItem(QPainter& p, const QRect& rect, const QString& item, int index, bool selected,
                           bool focused, bool drawMods);

protected:
  void focusInEvent(QFocusEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;

private:
  bool FDrawMods = true;
  bool FFocused = false;
  int FItemHeight = DefaultItemHeight;
};
