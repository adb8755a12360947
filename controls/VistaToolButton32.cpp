/*
 * A move to another top is corrected from inside moveEvent; the nested move ends there because y()
 * then equals Button32Top.
 */
#include "VistaToolButton32.h"

#include <QMoveEvent>

namespace {
constexpr int Button32Top = 2;
}

TVistaToolButton32::TVistaToolButton32(QWidget* parent) : TVistaToolButton(parent)
{
  move(x(), Button32Top);
}

std::array<QPoint, 3> TVistaToolButton32::ArrowPoints(int w) const
{
  return {QPoint(w / 2 - 4, 50), QPoint(w / 2, 54), QPoint(w / 2 + 4, 50)};
}

void TVistaToolButton32::moveEvent(QMoveEvent* e)
{
  TVistaToolButton::moveEvent(e);
  if (y() != Button32Top)
    move(x(), Button32Top);
}
