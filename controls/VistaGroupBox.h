#pragma once

// A container that frames a group of controls with a rounded line and a caption set into
// the top of the frame. Its own Enabled changes only its look and its click: the controls
// inside keep working.

#include "VistaControl.h"
#include "VistaDefs.h"

#include <QLayout>

class TVistaGroupBox : public TVistaControl {
  Q_OBJECT

public:
  explicit TVistaGroupBox(QWidget* parent = nullptr);

  QString Caption() const { return FCaption; }
  void SetCaption(const QString& value);
  TColor Color() const { return FColor; }
  void SetColor(TColor value);
  TColor FrameColor() const { return FFrameColor; }
  void SetFrameColor(TColor value);
  TColor FocusColor() const { return FFocusColor; }
  void SetFocusColor(TColor value);
  TColor DisableColor() const { return FDisableColor; }
  void SetDisableColor(TColor value);
  const TFont& Font() const { return FFont; }
  void SetFont(const TFont& value);

  // The colour of frame and caption for the current state.
  TColor CurrentFrameColor() const;
  QRect FrameRect() const;
  // The gap cut into the top edge and the caption's place; empty for a blank caption.
  QRect CaptionGapRect() const;
  QRect CaptionRect() const;

  // A group laid out by its own layout wants what its fields need; a placed one keeps
  // the default size.
  QSize sizeHint() const override { return layout() ? layout()->sizeHint() : QSize(200, 200); }

signals:
  void OnClick();
  void OnFocused();

protected:
  void Click() override;
  void focusInEvent(QFocusEvent* e) override;
  void paintEvent(QPaintEvent* e) override;
  // A press on a child reaches the box only when the child ignores it.
  bool TakesFocusOnPress() const override { return false; }

private:
  QString FCaption;
  TColor FColor = 0xE2E9EB;
  TColor FFrameColor = 0x7C5E4B;
  TColor FFocusColor = 0x0072E2;
  TColor FDisableColor = 0x9E887A;
  TFont FFont = MakeFont(QStringLiteral("Tahoma"), 8, true, 0x000000);
};
