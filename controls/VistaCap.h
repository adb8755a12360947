#pragma once

// One-line caption and status field on a light gradient (" Kein Kontakt gewählt").

#include "VistaCaptionBase.h"

class TVistaCap : public TVistaCaptionBase {
  Q_OBJECT

public:
  enum class TStyle { sBLUE, sYELLOW };
  static constexpr TColor LineColor = VistaColors::Frame;

  explicit TVistaCap(QWidget* parent = nullptr);

  const TFont& Font() const { return FFont; }
  void SetFont(const TFont& value);
  TOrientation Orientation() const { return FOrientation; }
  void SetOrientation(TOrientation value);
  bool AutoSize() const { return FAutoSize; }
  void SetAutoSize(bool value);
  TStyle Style() const { return FStyle; }
  void SetStyle(TStyle value);

  // Top and bottom colour of a style.
  static std::pair<TColor, TColor> StyleColors(TStyle style);
  // Where the caption goes (may start left of the control when it is too wide).
  QRect CaptionRect() const;
  int AutoWidth() const;

  QSize sizeHint() const override;

protected:
  void ApplyAutoSize() override;
  void PaintGround(QPainter& p) override;
  void PaintContent(QPainter& p) override;

private:
  TFont FFont = MakeFont(QStringLiteral("Tahoma"), 8, true, 0x000000);
  TStyle FStyle = TStyle::sBLUE;
  TOrientation FOrientation = TOrientation::oCenter;
  bool FAutoSize = false;
};
