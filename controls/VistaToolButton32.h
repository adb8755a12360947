#pragma once

// The large stand-alone tool button placed on a simple tool bar by the form. It draws
// like a tool-bar button, with a slightly larger drop-down mark, and keeps itself at
// top 2 of its bar.

#include "VistaToolBar.h"

class TVistaToolButton32 : public TVistaToolButton {
  Q_OBJECT

public:
  explicit TVistaToolButton32(QWidget* parent = nullptr);

protected:
  std::array<QPoint, 3> ArrowPoints(int w) const override;
  void moveEvent(QMoveEvent* e) override;
};
