#pragma once

// The push button of the dialogs: a two-part gradient that follows the state, an
// optional picture, a one- or two-line caption ("#" breaks it) and the dialog-key roles
// Default (Enter) and Cancel (Escape).

#include "VistaControl.h"
#include "VistaDefs.h"
#include "VistaDialogKeys.h"

#include <QImage>

class TVistaQuadButton : public TVistaControl, public IDialogKeyTarget {
  Q_OBJECT

public:
  enum class TStyle { sBLUE, sGRAY, sSILVER };
  enum class TState { Disabled, Pressed, MouseOver, Normal };

  // C1..C4 the two gradients, F the frame.
  struct TColors {
    TColor C1, C2, C3, C4, F;
  };

  explicit TVistaQuadButton(QWidget* parent = nullptr);
  ~TVistaQuadButton() override;

  QString Caption() const { return FCaption; }
  void SetCaption(const QString& value);
  const TFont& Font() const { return FFont; }
  void SetFont(const TFont& value);
  TStyle Style() const { return FStyle; }
  void SetStyle(TStyle value);
  bool Downed() const { return FDowned; }
  void SetDowned(bool value);
  bool Default() const { return FDefault; }
  virtual void SetDefault(bool value);
  bool Cancel() const { return FCancel; }
  void SetCancel(bool value) { FCancel = value; }
  bool ShowFrame() const { return FShowFrame; }
  void SetShowFrame(bool value);
  bool RoundEdge() const { return FRoundEdge; }
  void SetRoundEdge(bool value);
  const QImage& PicIdle() const { return FPicIdle; }
  void SetPicIdle(const QImage& value);

  // The look chosen for the current flags (first match: disabled, pressed, over, normal).
  TState State() const;
  static TColors StateColors(TState state, TStyle style);
  TColor FocusColor() const;
  TColor CaptionColor() const;
  TColor FrameColor() const;

  // Geometry, shared by painting and sizeHint.
  QRect UpperRect() const;
  QRect LowerRect() const;
  QRect PictureRect() const;
  int CaptionCentre() const;
  // One rectangle per caption line (one or two), each the size of its text.
  QList<QRect> CaptionLineRects() const;
  QStringList CaptionLines() const;
  QFont CaptionFont() const { return FFont.ToQFont(); }

  QSize sizeHint() const override { return {100, 24}; }

  // IDialogKeyTarget
  QWidget* DialogKeyWidget() override { return this; }
  void DialogKey(TDialogKey& key) override;

signals:
  void OnClick();

protected:
  void Click() override;
  void paintEvent(QPaintEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  bool AcceptsOwnFocus() const override { return Enabled(); }

private:
  void ApplyRoundEdge();

  QString FCaption = QStringLiteral("VQuadButton");
  TFont FFont = MakeFont(QStringLiteral("Tahoma"), 8, false, VistaColors::ButtonText);
  TStyle FStyle = TStyle::sBLUE;
  bool FDowned = false;
  bool FDefault = false;
  bool FCancel = false;
  bool FShowFrame = true;
  bool FRoundEdge = true;
  // Starts set: a button that keeps RoundEdge from its creation shows the rounded frame
  // only; the window shape is cut when RoundEdge is switched off and on again.
  bool FRoundEdgeApplied = true;
  QImage FPicIdle;
};
