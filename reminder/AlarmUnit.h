#pragma once

// The alarm card: a borderless, rounded, always-on-top window in the bottom right corner
// that may slide in from below while the looped alarm sound plays. Enter, Escape or a
// click close it; the caller then acknowledges the reminder.

#include "RecordTypes.h"

#include <QDialog>
#include <QImage>
#include <QTimer>

class QPushButton;

class TFormAlarm : public QDialog {
  Q_OBJECT

public:
  static constexpr int CardWidth = 308;
  static constexpr int CardHeight = 207;
  static constexpr int Step = 3;

  TFormAlarm(const TTermData& term, bool soundOn, bool animated, QWidget* parent = nullptr);
  ~TFormAlarm() override;

  // Places the card (just below the screen's edge when animated) and starts sound and
  // slide-in; it comes to rest above the task bar (the bottom of the available area).
  void Start(const QRect& screen, const QRect& available);
  // One step of the slide-in; tests drive it instead of the 5 ms timer.
  void SlideStep();
  int RestingTop() const { return FRestingTop; }
  bool Sliding() const { return FTimer.isActive(); }
  QPushButton* StopButton() const { return FStop; }
  static QImage DrawCard(const TTermData& term);

protected:
  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

private:
  TTermData FTerm;
  bool FSoundOn;
  bool FAnimated;
  QImage FCard;
  QTimer FTimer;
  int FRestingTop = 0;
  QPushButton* FStop = nullptr;
};
