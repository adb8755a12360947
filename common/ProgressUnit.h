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

  TVistaGradPanel* PanelProgress = nullptr;
  TVistaProgress* ProgressScale = nullptr;
};

// Created by the program entry after the main window; lives until the program ends.
extern TFormProgress* FormProgress;
