#pragma once

// The recipient list of the e-mail dialog and its picker: two lines per item (name, then
// address, each with a small icon), every second row shaded, the selection in the
// library's gradient that follows the focus. Items are RecipientItem texts.

#include "VistaDrawnList.h"

class TMarlevioMailList : public TVistaDrawnList {
  Q_OBJECT

public:
  static constexpr int DefaultItemHeight = 36;

  explicit TMarlevioMailList(QWidget* parent = nullptr);
  // Exact-text search with letter case ignored, as the list box's own search does
  // (a-z only, umlauts are compared as they are).
  int IndexOfText(const QString& text) const;
  QList<int> SelectedRows() const;

  // One item drawn into rect (the OnDrawItem of the list).
  static void DrawMailItem(QPainter& p, const QRect& rect, const QString& item, int index, bool selected,
                           bool focused, bool drawMods);
  void PaintRow(QPainter& p, const QRect& rect, int index, const QString& item, bool selected) const override;
};
