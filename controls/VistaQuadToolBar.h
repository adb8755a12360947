#pragma once

// A tool bar of the same look that holds up to four small one-line buttons in two
// columns of two, for groups of minor commands.

#include "VistaButtonBase.h"
#include "VistaItemBar.h"


class TVistaQuadToolButton : public TVistaToolButtonBase {
  Q_OBJECT

public:
  explicit TVistaQuadToolButton(QWidget* parent = nullptr);

  // Caption width without its first '&' + 27 (the symbol area), at least 22.
  int GetButtonWidth() const;
  QSize ButtonSize() const override;

protected:
  void paintEvent(QPaintEvent* e) override;
};

class TVistaQuadToolBar : public TVistaItemBar<TVistaQuadToolButton, 4> {
  Q_OBJECT

public:
  explicit TVistaQuadToolBar(QWidget* parent = nullptr);
  ~TVistaQuadToolBar() override;

protected:
  int LayoutButtons() override;
};
