/*
 * Picks the four band colours from FEnter and FHighLight; the combined case comes first because
 * plain FEnter would otherwise catch it.
 */
#include "VistaSimpleToolBar.h"

TVistaSimpleToolBar::TVistaSimpleToolBar(QWidget* parent) : TVistaBarBase(parent) {}

TBarBands TVistaSimpleToolBar::Bands() const
{
  using namespace VistaBarColors;
  if (FEnter && FHighLight)
    return {HoverBandTop, HoverBandStart, HoverBandEnd, HoverBandBottom};
  if (FEnter)
    return {BandTop, BandStart, BandEnd, HoverBandBottom};
  return {BandTop, BandStart, BandEnd, BandBottom};
}
