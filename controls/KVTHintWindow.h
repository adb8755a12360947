#pragma once

// The tooltip window of both programs: borderless, rounded, on a soft vertical gradient
// with a thin frame; the text wraps at 392 pixels. InstallKVTHintWindow() makes it the
// look of every tooltip (the widgets' toolTip texts) of the application.

#include "VistaControl.h"
#include "VistaDefs.h"

#include <QTimer>

class TKVTHintWindow : public TGuarded<QWidget> {
  Q_OBJECT

public:
  enum class THintStyle { hsSilver, hsBlack, hsOffice2010, hsWindows7, hsSymphony };
  static constexpr int MaxWidth = 400;

  explicit TKVTHintWindow(QWidget* parent = nullptr);

  QString Caption() const { return FCaption; }
  void SetCaption(const QString& value);
  THintStyle HintStyle() const { return FHintStyle; }
  // Sets the four colours of the style (a value outside the list changes none).
  void SetHintStyle(THintStyle value);
  TColor FHintColor1 = 0xFEFEFE;
  TColor FHintColor2 = 0xF0E5E4;
  TColor FHintLineColor = 0x767676;
  TColor FHintFontColor = 0x202020;

  QFont HintFont() const;
  // The text rectangle (margins 4 left and top, 6 right, 4 below); sets the window's size.
  QRect CalcHintRect();
  // The text rectangle and window size for a text, without touching a window.
  static QRect TextRectFor(const QFont& font, const QString& text);
  // Shows the hint at rect's top left, kept inside `desktop`, without taking the focus.
  void ActivateHint(QRect rect, const QString& hint);
  static QRect KeepOnDesktop(QRect rect, const QRect& desktop);

protected:
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;

private:
  QString FCaption;
  THintStyle FHintStyle = THintStyle::hsSilver;
};

// Makes TKVTHintWindow the tooltip of every widget; both programs call it at start.
// Repeated calls do nothing.
void InstallKVTHintWindow();
// How long a hint stays (the application's hint hide pause), in milliseconds.
void SetHintHidePause(int ms);
int HintHidePause();
// Hides the hint shown now, so the next tooltip request shows the new text.
void CancelHint();
// The application's hint window (null before InstallKVTHintWindow or before the first hint).
TKVTHintWindow* CurrentHintWindow();
