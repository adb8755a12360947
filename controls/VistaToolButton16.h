#pragma once

// The small stand-alone tool button: a 16-pixel symbol at the left, the caption beside
// it on one line, and an optional drop-down mark at the right. Symbol-only buttons are
// 22 x 22.

#include "VistaButtonBase.h"

class TVistaToolButton16 : public TVistaToolButtonBase {
  Q_OBJECT

public:
  explicit TVistaToolButton16(QWidget* parent = nullptr);

  QSize ButtonSize() const override;

protected:
  void paintEvent(QPaintEvent* e) override;
};
