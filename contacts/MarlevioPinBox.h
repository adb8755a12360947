#pragma once

// The pin picker of the note dialog: four pins, one above the other; Up and Down move
// the choice round.

#include "PicButtonBox.h"

class TPinButton : public TPicButton {
  Q_OBJECT

public:
  explicit TPinButton(QWidget* parent = nullptr);
  int PinID() const { return Number(); }
  // 1 ... 4; anything else becomes 1.
  void SetPinID(int value) { SetNumber(value); }
};

class TMarlevioPinBox : public TPicButtonBox {
  Q_OBJECT

public:
  explicit TMarlevioPinBox(QWidget* parent = nullptr);
  int ItemIndex() const { return Chosen(); }
  // Stores the value (no range check) and marks the pin of that number only.
  void SetItemIndex(int value) { SetChosen(value); }
  TPinButton* Pin(int i) const { return static_cast<TPinButton*>(Button(i)); }
};
