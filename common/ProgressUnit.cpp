#include "ProgressUnit.h"

#include "VistaGradPanel.h"
#include "VistaProgress.h"

TFormProgress* FormProgress = nullptr;

TFormProgress::TFormProgress(QWidget* parent)
  : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
  setObjectName(QStringLiteral("FormProgress"));
  setFixedSize(313, 102);
  PanelProgress = new TVistaGradPanel(this);
  PanelProgress->setGeometry(rect());
  PanelProgress->SetCaption(QStringLiteral("Word-Tabelle wird erstellt..."));
  PanelProgress->SetOrientation(TOrientation::oCenter);
  PanelProgress->SetFont(MakeFont(QStringLiteral("Tahoma"), 8, true, 0x000000));
  PanelProgress->SetGradStyle(TGradStyle::gsBLUE);
  PanelProgress->SetGradOrientation(TGradOrientation::goTopToBottom);
  PanelProgress->SetStartColor(16771804); // red 220, green 234, blue 255
  PanelProgress->SetEndColor(16765873);   // red 177, green 211, blue 255
  PanelProgress->SetLineColor(8150603);   // red 75, green 94, blue 124
  PanelProgress->SetLeftLine(true);
  PanelProgress->SetRightLine(true);
  PanelProgress->SetTopLine(true);
  PanelProgress->SetButtomLine(true);
  ProgressScale = new TVistaProgress(PanelProgress);
  ProgressScale->setGeometry(40, 62, 233, 17);
  ProgressScale->SetMin(0);
  ProgressScale->SetMax(100);
  ProgressScale->SetPosition(0);
}
