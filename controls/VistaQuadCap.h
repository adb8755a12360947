#pragma once

// The step caption of the letter wizard: a caption bar with a two-part gradient in three
// colour styles, an optional highlight while the mouse is over it, optional border lines
// and an optional double-chevron arrow at the right that shows whether the step is open.

#include "VistaButtonBase.h"
#include "VistaCaptionBase.h"
#include "VistaControl.h"
#include "VistaDefs.h"

#include <QWidget>

enum class TArrowStyle { qcDOWN, qcUP, qcNONE };

class TVistaQuadCap : public TGuarded<QWidget>, public TEdgeLines {
  Q_OBJECT

public:
  // The unit's own colour styles (the caption bar of the status line has others).
  enum class TStyle { sBLUE, sGRAY, sSILVER };

  explicit TVistaQuadCap(QWidget* parent = nullptr);

  TStyle Style() const { return FStyle; }
  void SetStyle(TStyle value);
  QString Caption() const { return FCaption; }
  void SetCaption(const QString& value);
  bool EnterMode() const { return FEnterMode; }
  void SetEnterMode(bool value) { FEnterMode = value; }
  bool AutoSize() const { return FAutoSize; }
  void SetAutoSize(bool value);
  TOrientation Orientation() const { return FOrientation; }
  void SetOrientation(TOrientation value);
  TArrowStyle ArrowStyle() const { return FArrowStyle; }
  void SetArrowStyle(TArrowStyle value);
  const TFont& Font() const { return FFont; }
  void SetFont(const TFont& value);
  bool IsHighlighted() const { return FEnter; }

  const TNotifyEvent& OnMouseEnter() const { return FOnMouseEnter; }
  void SetOnMouseEnter(TNotifyEvent handler) { FOnMouseEnter = std::move(handler); }
  const TNotifyEvent& OnMouseLeave() const { return FOnMouseLeave; }
  void SetOnMouseLeave(TNotifyEvent handler) { FOnMouseLeave = std::move(handler); }
  const TNotifyEvent& OnClick() const { return FOnClick; }
  void SetOnClick(TNotifyEvent handler) { FOnClick = std::move(handler); }

  // Where the arrow picture of the given size and the caption stand.
  QRect ArrowRect(const QSize& picture) const;
  QPoint CaptionPos() const;

protected:
  void paintEvent(QPaintEvent* e) override;
  void enterEvent(QEnterEvent* e) override;
  void leaveEvent(QEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;

private:
  void ApplyAutoSize();

  TStyle FStyle = TStyle::sBLUE;
  QString FCaption;
  bool FEnter = false;
  bool FEnterMode = false;
  bool FAutoSize = false;
  TOrientation FOrientation = TOrientation::oLeft;
  TArrowStyle FArrowStyle = TArrowStyle::qcNONE;
  TFont FFont = MakeFont(QStringLiteral("MS Sans Serif"), 9, false, 0x000000);
  TNotifyEvent FOnMouseEnter;
  TNotifyEvent FOnMouseLeave;
  TNotifyEvent FOnClick;
  bool FPressed = false;
};
