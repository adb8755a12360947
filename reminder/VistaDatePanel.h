#pragma once

// The strip at the top of the reminder's window: today's date, the ISO calendar week and
// a running clock with seconds on a gradient. Its own timer runs from creation while at
// least one of the three parts is shown. The edge lines, the click and the order of
// painting are the library's caption strip's.

#include "VistaCaptionBase.h"
#include "VistaDefs.h"

#include <QDateTime>
#include <QTimer>

class TVistaDatePanel : public TVistaCaptionBase {
  Q_OBJECT

public:
  enum class TGradStyle { sBLUE, sYELLOW, sGREEN, sRED, sGRAY, sSILVER };
  struct TStyleColors {
    TColor Start, End;
  };
  static constexpr TColor LineColor = 0x7C5E4B;

  explicit TVistaDatePanel(QWidget* parent = nullptr);

  const TFont& Font() const { return FFont; }
  void SetFont(const TFont& value);
  TGradStyle GradStyle() const { return FGradStyle; }
  void SetGradStyle(TGradStyle value);
  TGradOrientation GradOrientation() const { return FGradOrientation; }
  void SetGradOrientation(TGradOrientation value);
  TOrientation Orientation() const { return FOrientation; }
  void SetOrientation(TOrientation value);
  bool ShowDate() const { return FShowDate; }
  void SetShowDate(bool value);
  bool ShowTime() const { return FShowTime; }
  void SetShowTime(bool value);
  bool ShowKW() const { return FShowKW; }
  void SetShowKW(bool value);
  bool AutoSize() const { return FAutoSize; }
  void SetAutoSize(bool value);

  // A style value outside the six gives black, as the look has always done.
  static TStyleColors StyleColors(TGradStyle style);
  // "Montag, 05. Dezember 2016  (49. KW)  14:07:09 Uhr", the parts the flags ask for.
  static QString PanelText(const QDateTime& now, bool date, bool kw, bool time);
  QString PanelText() const;
  // Where the text of the moment stands; painting and the self-sizing share it.
  QRect TextRect() const;
  QSize AutoSizeFor() const;
  bool TimerActive() const { return FTimer.isActive(); }
  // The moment the panel last painted for (the clock advances once a second).
  QDateTime Shown() const { return FShown; }

  // The one-second tick: repaints when the second or the day has moved on.
  void Tick();

  QSize sizeHint() const override;

protected:
  void ApplyAutoSize() override;
  void PaintGround(QPainter& p) override;
  TColor EdgeLineColor() const override { return LineColor; }
  void PaintContent(QPainter& p) override;
  void resizeEvent(QResizeEvent* e) override;

private:
  void DateFlagsChanged();

  TFont FFont = MakeFont(QStringLiteral("Tahoma"), 8, false, LineColor);
  TGradStyle FGradStyle = TGradStyle::sBLUE;
  TGradOrientation FGradOrientation = TGradOrientation::goLeftToRigth;
  TOrientation FOrientation = TOrientation::oLeft;
  bool FShowDate = true, FShowTime = true, FShowKW = true;
  bool FAutoSize = false;
  QTimer FTimer;
  QDateTime FShown;
};
