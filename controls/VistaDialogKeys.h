#pragma once

// The dialog keys of a window: Enter, Escape and Alt plus a letter or F1..F10.
//
// QDialog's default button works only with QPushButton, so the self-drawn buttons take
// these keys here. One application-wide filter sees each key press at the focused widget;
// unless that widget takes the key itself (a multi-line edit takes Enter, an open combo
// list has its own window), the key is offered to the registered targets of the focused
// widget's top-level window, the focused target first, then in the order they registered.
// A target that handles the key marks it; a handled key is not delivered further.

#include <QList>
#include <QPointer>
#include <QWidget>

#include <Qt>

struct TDialogKey {
  int Key = 0;
  Qt::KeyboardModifiers Modifiers;
  bool Handled = false;
  // A target ran its command on the key (a button clicked). The key is spent then: it
  // goes on to the other targets of this offer, but never to the widgets under the focus,
  // where the filter would offer it a second time once a dialog of the command returned.
  bool Acted = false;

  bool IsEnter() const { return Key == Qt::Key_Return || Key == Qt::Key_Enter; }
  bool IsEscape() const { return Key == Qt::Key_Escape; }
  bool IsAlt() const { return Modifiers.testFlag(Qt::AltModifier); }
};

class IDialogKeyTarget {
public:
  virtual ~IDialogKeyTarget() = default;
  // The widget whose window the target belongs to.
  virtual QWidget* DialogKeyWidget() = 0;
  // Offered a dialog key; set key.Handled to stop it from going further.
  virtual void DialogKey(TDialogKey& key) = 0;
};

namespace DialogKeys {
// Targets register when created and unregister when destroyed.
void Register(IDialogKeyTarget* target);
void Unregister(IDialogKeyTarget* target);

// Whether the key counts as a dialog key at all (Enter, Escape, Alt+A..Z, Alt+F1..F10).
bool IsDialogKey(int key, Qt::KeyboardModifiers modifiers);
// Whether the focused widget takes the key itself, so no target is offered it.
bool FocusWantsKey(QWidget* focus, int key);

// Offers a key to the targets of focus's window as the filter does; true when handled.
bool Dispatch(QWidget* focus, int key, Qt::KeyboardModifiers modifiers);
} // namespace DialogKeys
