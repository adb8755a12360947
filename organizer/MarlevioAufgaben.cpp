// The tasks tab: the task list and the pin board pane.
#include "MarlevioUnit.h"

#include "VistaMenu.h"

#include "VistaPopupMenu.h"
#include "VistaTitleBar.h"

#include <QHBoxLayout>

void TFormMarlevio::BuildAufgaben()
{
  auto* row = new QHBoxLayout(PanelTasks);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(4);
  row->addWidget(NewPane(PanelTasks, VTitleTasks, QStringLiteral("Aufgaben"), QString(), QStringLiteral("TASK_NEW")), 1);
  PanelPinBoard = NewPane(PanelTasks, VTitlePinBoard, QStringLiteral("Pinnwand"), QString(), QStringLiteral("PIN_NEW"));
  PanelPinBoard->setFixedWidth(300);
  row->addWidget(PanelPinBoard);

  VPopMenuPinBoard = new TVistaPopupMenu(PanelPinBoard);
  FMenuImages[VPopMenuPinBoard] = {Symbol("MB16_PIN_NEW"), Symbol("MB16_PIN_EDIT"), Symbol("MB16_PIN_DELETE"),
                                    Symbol("MB16_PIN_CLEAR")};
  VPopMenuPinBoard->SetImages(&FMenuImages[VPopMenuPinBoard]);
  VPopMenuPinBoard->SetItems({QStringLiteral(" Neue Notiz..."), QStringLiteral("-Bearbeiten"),
                              QStringLiteral(" Entfernen"), QStringLiteral(" Alle entfernen")});
}
