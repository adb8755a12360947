#pragma once

// One-line caption and status field on a light gradient (" Kein Kontakt gewählt").

#include "VistaControl.h"
#include "VistaDefs.h"

class TVistaCap : public TVistaControl {
  Q_OBJECT

public:
  enum class TStyle { sBLUE, sYELLOW };
  static constexpr TColor LineColor = 0x7C5E4B;

  explicit TVistaCap(QWidget* parent = nullptr);

  QString Caption() const { return FCaption; }
  void SetCaption(const QString& value);
  const TFont& Font() const { return FFont; }
  void SetFont(const TFont& value);
  TOrientation Orientation() const { return FOrientation; }
  void SetOrientation(TOrientation value);
  bool LeftLine() const { return FLeftLine; }
  void SetLeftLine(bool value) { FLeftLine = value; }
  bool RightLine() const { return FRightLine; }
  void SetRightLine(bool value) { FRightLine = value; }
  bool TopLine() const { return FTopLine; }
  void SetTopLine(bool value) { FTopLine = value; }
  bool ButtomLine() const { return FButtomLine; }
  void SetButtomLine(bool value) { FButtomLine = value; }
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

signals:
  void OnClick();

protected:
  void Click() override { emit OnClick(); }
  void paintEvent(QPaintEvent* e) override;

private:
  void ApplyAutoSize();

  QString FCaption = QStringLiteral("VistaCap");
  TFont FFont = MakeFont(QStringLiteral("Tahoma"), 8, true, 0x000000);
  TStyle FStyle = TStyle::sBLUE;
  TOrientation FOrientation = TOrientation::oCenter;
  bool FLeftLine = false, FRightLine = false, FTopLine = false, FButtomLine = false;
  bool FAutoSize = false;
};
