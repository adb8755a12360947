#pragma once

// The look that the tool bars of the library share: a 76-pixel band in three parts that
// lights up while the pointer is over the bar or one of its buttons, a cut-corner frame
// and the group caption centred at the foot. The bars sit at top 31 of the main tab bar
// while AutoTop is on.

#include "VistaButtonBase.h"
#include "VistaControl.h"
#include "VistaDefs.h"

#include <QImage>
#include <QList>
#include <QStringList>
#include <QWidget>

namespace VistaBarColors {
constexpr TColor Back = 0xFEDBBF;
constexpr TColor BandTop = 0xF2E3D7;
constexpr TColor BandStart = 0xEFDCCC;
constexpr TColor BandEnd = 0xF3E4D5;
constexpr TColor BandBottom = 0xF2D8C1;
constexpr TColor HoverBandTop = 0xF8EEE7;
constexpr TColor HoverBandStart = 0xF5E6DA;
constexpr TColor HoverBandEnd = 0xF9EFE4;
constexpr TColor HoverBandBottom = 0xEECEB0;
constexpr TColor Frame = 0xE3B28D;
constexpr TColor CaptionText = 0x7C5E4B;
constexpr TColor HoverCaptionText = 0x000000;
} // namespace VistaBarColors

constexpr int BarHeight = 76;
constexpr int BarAutoTop = 31;

struct TBarBands {
  TColor Top, Start, End, Bottom;
};

class TVistaBarBase : public TGuarded<QWidget> {
  Q_OBJECT

public:
  explicit TVistaBarBase(QWidget* parent = nullptr);

  QString Caption() const { return FCaption; }
  void SetCaption(const QString& value);
  bool AutoTop() const { return FAutoTop; }
  void SetAutoTop(bool value);
  bool IsPointerOver() const { return FEnter; }
  QString Hint() const { return toolTip(); }
  void SetHint(const QString& value) { setToolTip(value); }

  // The three bands, the frame and the caption in one rectangle of BarHeight rows.
  static void PaintBar(QPainter& p, int width, const TBarBands& bands, const QString& caption,
                       bool hover);

protected:
  virtual TBarBands Bands() const;
  void ApplyAutoTop();

  void paintEvent(QPaintEvent* e) override;
  void enterEvent(QEnterEvent* e) override;
  void leaveEvent(QEvent* e) override;
  void moveEvent(QMoveEvent* e) override;
  void showEvent(QShowEvent* e) override;

  QString FCaption;
  bool FEnter = false;
  bool FAutoTop = true;
};

// The item picture i of images, or an empty picture when there is none.
QImage ImageOf(const TImageList* images, int i);
