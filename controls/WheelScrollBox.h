#pragma once

// A scroll box that scrolls with the mouse wheel (while its owner has switched the wheel
// handling on) and with the arrow, page, Home and End keys.
//
// Each box installs and removes only its own wheel handling: an application event filter
// that belongs to the box. Another box, or the box's destruction, cannot put back a stale
// handler, and two boxes that are active together each serve only the pointer over them.

#include "VistaControl.h"

#include <QScrollArea>

class TWheelScrollBox : public TGuarded<QScrollArea> {
  Q_OBJECT

public:
  static constexpr int LineStep = 30;

  explicit TWheelScrollBox(QWidget* parent = nullptr);
  ~TWheelScrollBox() override;

  // Switches the wheel handling on (when the system has a wheel) and off again.
  void ActivateMouseScroll();
  void DeactivateMouseScroll();
  // Whether this box's wheel handling is installed now.
  bool MouseScrollActive() const { return FMouseScrollOn; }
  // Whether a wheel is there; a system without one leaves both routines idle.
  static bool MouseWheelPresent();

  // The hook: offered every event while the wheel handling is on; true when it took it.
  bool AppMessage(QObject* receiver, QEvent* event);

  int VertPosition() const;
  int HorzPosition() const;

protected:
  void keyPressEvent(QKeyEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  bool IsOwnWidget(QObject* object) const;
  void ScrollVert(int delta);

  bool FMouseScrollOn = false;
};
