#pragma once

// The command group of the main window: a row of large picture buttons made from the
// lines of Items, the group caption under them.

#include "VistaButtonBase.h"
#include "VistaItemBar.h"

#include <array>

class TVistaToolButton : public TVistaToolButtonBase {
  Q_OBJECT

public:
  explicit TVistaToolButton(QWidget* parent = nullptr);

  // Longer caption line + 8 pixels, at least 46. The line with more characters counts.
  int GetButtonWidth() const;
  QSize ButtonSize() const override;

  // Where the symbol goes for a picture of the given size.
  QRect SymbolRect(const QSize& picture) const;

protected:
  // The drop-down mark's three corners for a button of width w.
  virtual std::array<QPoint, 3> ArrowPoints(int w) const;
  void paintEvent(QPaintEvent* e) override;
};

// The width rule of the large buttons, for a caption as stored (with '&' and '#').
int ToolButtonWidth(const QString& caption);

class TVistaToolBar : public TVistaItemBar<TVistaToolButton, 20> {
  Q_OBJECT

public:
  explicit TVistaToolBar(QWidget* parent = nullptr);
  ~TVistaToolBar() override;

protected:
  int LayoutButtons() override;
};
