#pragma once

// The self-drawn check box: a 15 x 15 box with a cross or a hook and a caption beside it.
// With RadioCheck it is one option of the radio group of its form: every radio-style box
// of the same form, wherever its parent panel is.

#include "VistaControl.h"
#include "VistaDefs.h"

class TVistaCheckBox : public TVistaControl {
  Q_OBJECT

public:
  enum class TCheckSymbol { sCross, sHook };

  explicit TVistaCheckBox(QWidget* parent = nullptr);

  QString Caption() const { return FCaption; }
  void SetCaption(const QString& value);
  TCheckSymbol CheckSymbol() const { return FCheckSymbol; }
  void SetCheckSymbol(TCheckSymbol value);
  bool Checked() const { return FChecked; }
  // Fires nothing and leaves the other boxes of a radio group alone.
  void SetChecked(bool value);
  bool RadioCheck() const { return FRadioCheck; }
  void SetRadioCheck(bool value) { FRadioCheck = value; }
  bool Autosize() const { return FAutosize; }
  void SetAutosize(bool value);
  // The surface the box sits on (the panel colour).
  TColor Color() const { return FColor; }
  void SetColor(TColor value);
  // The form whose radio-style boxes form one group; by default the top-level window.
  QWidget* Owner() const;
  void SetOwner(QWidget* owner) { FOwner = owner; }
  bool Downed() const { return ButtonDown(); }

  // Unchecks every radio-style box of the owner, then checks this one.
  void SetRadioChecked();

  // Geometry shared by painting and sizing.
  static QRect BoxRect() { return QRect(0, 0, 15, 15); }
  static QRect InnerRect() { return QRect(2, 2, 11, 11); }
  QRect CaptionRect() const;
  QSize AutoSizeFor() const;
  TColor BoxFrameColor() const;
  TColor InnerFrameColor() const;

  QSize sizeHint() const override;

signals:
  void OnClick();

protected:
  void Click() override;
  void keyPressEvent(QKeyEvent* e) override;
  void paintEvent(QPaintEvent* e) override;

private:
  void ApplyAutosize();

  QString FCaption;
  TCheckSymbol FCheckSymbol = TCheckSymbol::sCross;
  bool FChecked = false;
  bool FRadioCheck = false;
  bool FAutosize = true;
  TColor FColor = VistaColors::DialogBack;
  QWidget* FOwner = nullptr;
};
