/*
 * Builds a small frameless progress window and puts it over the window that started the work. The
 * constructor sets the size, the panel and a bar running from 0 to 100; ShowOver only moves, shows
 * and raises the window, so the caption and bar position stay as the caller set them.
 */
#include "ProgressUnit.h"

#include "VistaGradPanel.h"
#include "VistaProgress.h"

#include <QScreen>

#include <algorithm>

TFormProgress* FormProgress = nullptr;

void SetProgressPanelLook(TVistaGradPanel& panel)
{
  panel.SetGradStyle(TGradStyle::gsBLUE);
  panel.SetGradOrientation(TGradOrientation::goTopToBottom);
  panel.SetStartColor(16771804); // red 220, green 234, blue 255
  panel.SetEndColor(16765873);   // red 177, green 211, blue 255
  panel.SetLineColor(8150603);   // red 75, green 94, blue 124
  panel.SetLeftLine(true);
  panel.SetRightLine(true);
  panel.SetTopLine(true);
  panel.SetButtomLine(true);
}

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
  SetProgressPanelLook(*PanelProgress);
  ProgressScale = new TVistaProgress(PanelProgress);
  ProgressScale->setGeometry(40, 62, 233, 17);
  ProgressScale->SetMin(0);
  ProgressScale->SetMax(100);
  ProgressScale->SetPosition(0);
}

void TFormProgress::ShowOver(const QWidget* owner)
{
  // Without an owner the window is shown without being moved.
  if (const QWidget* window = owner ? owner->window() : nullptr) {
    QRect box(QPoint(0, 0), size());
    box.moveCenter(window->frameGeometry().center());
    if (const QScreen* screen = window->screen()) {
      const QRect area = screen->availableGeometry();
      // right() is the last column inside the area, hence the + 1: on columns 0 to 1919 a box 313
      // wide may start at 1607 at most. std::max keeps the upper bound from falling below the
      // lower one on a small screen, which std::clamp does not allow.
      box.moveLeft(std::clamp(box.left(), area.left(), std::max(area.left(), area.right() - box.width() + 1)));
      box.moveTop(std::clamp(box.top(), area.top(), std::max(area.top(), area.bottom() - box.height() + 1)));
    }
    move(box.topLeft());
  }
  show();
  raise();
}
