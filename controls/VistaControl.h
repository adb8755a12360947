#pragma once

// The base of the self-drawn controls.
//
// The controls keep an Enabled flag of their own beside Qt's: Qt's stays on, so a
// "disabled" control still receives the mouse and the Tab focus, draws itself grey and
// fires nothing. Hover is tracked from the mouse moves while a button is held, because
// Qt sends no leave event during the implicit grab. Every event runs inside Guard(), so
// no exception of ours unwinds through Qt.

#include "Guard.h"

#include <QEvent>
#include <QWidget>

// Wraps event() of any Qt widget class in Guard(): overrides of the handlers called from
// there (paint, mouse, keys, focus) are guarded without each one repeating it.
template <typename Base>
class TGuarded : public Base {
public:
  using Base::Base;

protected:
  bool event(QEvent* e) override
  {
    bool result = true;
    Guard([&] { result = Base::event(e); });
    return result;
  }
};

class TVistaControl : public TGuarded<QWidget> {
  Q_OBJECT

public:
  explicit TVistaControl(QWidget* parent = nullptr);

  // The control's own enabled flag (Qt's enabled state is left on).
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool value);
  bool Disabled() const { return !FEnabled; }

  bool TabStop() const { return FTabStop; }
  void SetTabStop(bool value);

  // True while the pointer is over the control (also tracked while a button is held).
  bool MouseInside() const { return FEnter; }
  // True while the left button went down on the control and is still held.
  bool ButtonDown() const { return FDown; }
  // True while the control has the keyboard focus and its own Enabled is on.
  bool HasOwnFocus() const { return FFocused; }

  // A number the forms keep with the control (items of containers carry their index).
  int Tag() const { return FTag; }
  void SetTag(int value) { FTag = value; }
  // The hint text, shown as the tooltip while ShowHint is on.
  QString Hint() const { return FHint; }
  void SetHint(const QString& value);
  bool ShowHint() const { return FShowHint; }
  void SetShowHint(bool value);

  // Fires a click as if the user had clicked; the derived class decides what it does.
  void PerformClick() { Click(); }

protected:
  // A completed click (left press and release inside); the default fires nothing.
  virtual void Click() {}
  // Hooks for the derived controls; the base already repainted.
  virtual void EnabledChanged() {}
  virtual void HoverChanged() {}
  // Whether focus entry sets the focused flag (only while enabled, by default).
  virtual bool AcceptsOwnFocus() const { return FEnabled; }
  // Takes the keyboard focus on a left press (after the press was handled).
  virtual bool TakesFocusOnPress() const { return FEnabled; }

  // Whether clicks reach the user: own Enabled, and the parent is shown.
  bool ClickAllowed() const;

  void enterEvent(QEnterEvent* e) override;
  void leaveEvent(QEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void focusInEvent(QFocusEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;

private:
  void SetEnter(bool inside);

  bool FEnabled = true;
  bool FTabStop = true;
  int FTag = 0;
  QString FHint;
  bool FShowHint = true;
  bool FEnter = false;
  bool FDown = false;
  bool FFocused = false;
};
