#pragma once

// The gradient panel: button bar at the foot of the dialogs, coloured heading strip and,
// with its date options, a live date, calendar-week and clock strip. Children sit on it.

#include "VistaCaptionBase.h"

#include <QDate>
#include <QImage>
#include <QTime>
#include <QTimer>

class TVistaGradPanel : public TVistaCaptionBase {
  Q_OBJECT

public:
  struct TStyleColors {
    TColor Start, End, Line;
  };

  explicit TVistaGradPanel(QWidget* parent = nullptr);

  const TFont& Font() const { return FFont; }
  void SetFont(const TFont& value);
  TGradStyle GradStyle() const { return FGradStyle; }
  void SetGradStyle(TGradStyle value);
  TGradOrientation GradOrientation() const { return FGradOrientation; }
  void SetGradOrientation(TGradOrientation value);
  TOrientation Orientation() const { return FOrientation; }
  void SetOrientation(TOrientation value);
  TColor StartColor() const { return FStartColor; }
  void SetStartColor(TColor value) { FStartColor = value; }
  TColor EndColor() const { return FEndColor; }
  void SetEndColor(TColor value) { FEndColor = value; }
  TColor LineColor() const { return FLineColor; }
  void SetLineColor(TColor value) { FLineColor = value; }
  const QImage& PicIdle() const { return FPicIdle; }
  void SetPicIdle(const QImage& value);
  bool ShowDate() const { return FShowDate; }
  void SetShowDate(bool value);
  bool ShowTime() const { return FShowTime; }
  void SetShowTime(bool value);
  bool ShowKW() const { return FShowKW; }
  void SetShowKW(bool value);
  bool WordBreak() const { return FWordBreak; }
  void SetWordBreak(bool value);
  bool AutoSize() const { return FAutoSize; }
  void SetAutoSize(bool value);
  TAlign Align() const { return FAlign; }
  void SetAlign(TAlign value);

  // Start, end and line colour of the current style.
  TStyleColors StyleColors() const;
  static TStyleColors StyleColors(TGradStyle style);
  // "Montag, 05. Dezember 2016  (49. KW)  14:07 Uhr", the parts the flags ask for.
  QString DateTimeText() const;
  static QString DateTimeText(const QDateTime& now, bool date, bool kw, bool time);

  // Geometry shared by painting and the self-sizing.
  QRect PictureRect() const;
  QRect CaptionRect() const;
  QRect DateTimeRect() const;
  QSize ContentSize() const;
  bool TimerActive() const { return FTimer.isActive(); }

  // The one-second tick: repaints when the minute or the day has moved on.
  void Tick();

  QSize sizeHint() const override;

protected:
  void ApplyAutoSize() override;
  void PaintGround(QPainter& p) override;
  TColor EdgeLineColor() const override { return StyleColors().Line; }
  void PaintContent(QPainter& p) override;

private:
  void DateFlagsChanged();

  TFont FFont = MakeFont(QStringLiteral("MS Sans Serif"), 9, true, 0x000000);
  TGradStyle FGradStyle = TGradStyle::gsBLUE;
  TGradOrientation FGradOrientation = TGradOrientation::goLeftToRigth;
  TOrientation FOrientation = TOrientation::oLeft;
  TColor FStartColor = 0xFFEADC, FEndColor = 0xFFD3B1, FLineColor = VistaColors::Frame;
  QImage FPicIdle;
  bool FShowDate = false, FShowTime = false, FShowKW = false;
  bool FWordBreak = false;
  bool FAutoSize = false;
  TAlign FAlign = TAlign::alNone;
  QTimer FTimer;
  QTime FLastTime;
  QDate FLastDate;
};
