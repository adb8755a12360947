#pragma once

// A plain panel with a coloured frame (the letter wizard's step panels, the map window's
// background). It is never smaller than 20 x 20.

#include "VistaControl.h"
#include "VistaDefs.h"

#include <QWidget>

class TVistaPanel : public TGuarded<QWidget> {
  Q_OBJECT

public:
  explicit TVistaPanel(QWidget* parent = nullptr);

  TColor FrameColor() const { return FFrameColor; }
  // Stores and repaints, also when unchanged.
  void SetFrameColor(TColor value);
  TColor Color() const { return FColor; }
  void SetColor(TColor value);
  int BorderWidth() const { return FBorderWidth; }
  void SetBorderWidth(int value);
  const TFont& Font() const { return FFont; }
  void SetFont(const TFont& value);

protected:
  void paintEvent(QPaintEvent* e) override;

private:
  TColor FFrameColor = 0x7C5E4B;
  TColor FColor = 0xFFDBBF;
  int FBorderWidth = 2;
  TFont FFont = MakeFont(QStringLiteral("Tahoma"), 8, false, 0x000000);
};
