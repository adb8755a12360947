// The appointments tab: today's list on the left, the week planner in the middle, the
// month pages on the right. Their content comes with the calendar.
#include "MarlevioUnit.h"

#include "VistaMenu.h"

#include "VistaTitleBar.h"

#include <QHBoxLayout>

void TFormMarlevio::BuildTermine()
{
  auto* row = new QHBoxLayout(PanelWeekPlan);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  PanelTermsList = NewPane(PanelWeekPlan, VTitleTermsList, QStringLiteral("Aktuelle Termine"),
                           QStringLiteral("Es liegen keine Termine vor"), QStringLiteral("TERM_NEW"));
  PanelTermsList->setFixedWidth(200);
  row->addWidget(PanelTermsList);
  SplitterTermsList = new QWidget(PanelWeekPlan);
  SplitterTermsList->setFixedWidth(4);
  row->addWidget(SplitterTermsList);
  TVistaTitleBar* plannerTitle = nullptr;
  PanelPlanner = NewPane(PanelWeekPlan, plannerTitle, QStringLiteral("Terminplaner"), QString(), QStringLiteral("TERM_SEARCH"));
  row->addWidget(PanelPlanner, 1);
  TVistaTitleBar* calTitle = nullptr;
  PanelCalPages = NewPane(PanelWeekPlan, calTitle, QStringLiteral("Kalender"), QString(), QStringLiteral("CONTACT_TERMS"));
  PanelCalPages->setFixedWidth(172);
  row->addSpacing(4);
  row->addWidget(PanelCalPages);
}
