#pragma once

// The shared progress window of the long operations (exports, mail, backup). It has no
// logic: its users set the caption and the bar, show it, step it and hide it.

#include <QWidget>

class TVistaGradPanel;
class TVistaProgress;

class TFormProgress : public QWidget {
  Q_OBJECT

public:
  explicit TFormProgress(QWidget* parent = nullptr);

  // Shows the window centred over owner's window (kept on owner's screen), not where the
  // desktop would put a window of its own.
  void ShowOver(const QWidget* owner);

  TVistaGradPanel* PanelProgress = nullptr;
  TVistaProgress* ProgressScale = nullptr;
};

// The look of a progress panel, this window's and the one the clean-up list shows over its
// list: light blue from top to bottom in a dark frame.
void SetProgressPanelLook(TVistaGradPanel& panel);

// Created by the program entry after the main window; lives until the program ends.
extern TFormProgress* FormProgress;
