#include "VistaInputCheck.h"

#include <QWidget>

bool AcceptWindowInputs(QWidget* window)
{
  if (!window)
    return true;
  // The focus chain is the tab order, so the field the user meets first complains first.
  for (QWidget* w = window->nextInFocusChain(); w && w != window; w = w->nextInFocusChain()) {
    if (w->window() != window || !w->isVisible() || !w->isEnabled())
      continue;
    if (auto* input = dynamic_cast<ICheckedInput*>(w))
      if (!input->AcceptInput())
        return false;
  }
  return true;
}
