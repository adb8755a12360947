#pragma once

// Fields whose text is read only when the user is done with it (a typed date, a typed
// time). Before a dialog button acts, every such field of its window is asked in tab
// order; the first one whose text is no value says so in German, takes the focus and
// stops the button, so a command never runs on a date or time nobody typed.

class QWidget;

class ICheckedInput {
public:
  virtual ~ICheckedInput() = default;
  // True when the field's text is a value (or the field may stay empty); otherwise the
  // field shows its message, takes the focus and answers false.
  virtual bool AcceptInput() = 0;
};

// The fields of window (shown and enabled ones) asked in tab order; false at the first
// one that refused.
bool AcceptWindowInputs(QWidget* window);
