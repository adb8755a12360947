#pragma once

// The alarm card: a borderless, rounded, always-on-top window in the bottom right corner
// that may slide in from below while the looped alarm sound plays. Enter, Escape or a
// click close it; the caller then acknowledges the reminder. Also the reminder's sounds.

#include "RecordTypes.h"

#include <QDialog>
#include <QImage>
#include <QTimer>

class QFont;
class QPainter;
class TImageButton;

// The looped alarm when the sound is on; otherwise nothing.
void PlayAlarmSound(bool soundOn);
void StopSound();
// The reminder's short warning before its questions and its notice.
void PlayChimewellWarning();

// The desktop's notice beside the alarm window tells what the card tells: the date and
// time span as its title, the contact and the note (each line that has a text) as its body.
struct TAlarmNotice {
  QString Title;
  QString Body;
};
TAlarmNotice AlarmNotice(const TTermData& term);
// The card's time line: "10:00-10:30 Uhr" (the end wraps past midnight).
QString AlarmTimeSpan(const TTermData& term);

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
  // False while the card shows itself: then it takes no focus and no key.
  bool AcceptsFocus() const { return FAcceptsFocus; }
  TImageButton* StopButton() const { return btnStopSound; }
  // The picture "JPG_ALARM" with the appointment's details drawn over it.
  static QImage DrawCard(const TTermData& term);
  // Where the baseline of a detail line starts below the top of its box. Qt's ascent
  // leaves out the accents of capitals (the dots of "Ö"), which the box's clip would
  // cut off; the line is set low enough for them, as the original look has it.
  static int DetailBaseline(const QFont& font, int top);

protected:
  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

private:
  void AcceptFocus();

  TTermData FTerm;
  bool FSoundOn;
  bool FAnimated;
  QImage FCard;
  QTimer FTimer;
  int FRestingTop = 0;
  bool FPainted = false;
  bool FAcceptsFocus = false;
  TImageButton* btnStopSound = nullptr;
};
