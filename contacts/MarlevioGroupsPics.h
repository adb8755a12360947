#pragma once

// The picture picker of the group dialog: 21 picture buttons in three rows of seven; Left
// and Right move the choice round.

#include "PicButtonBox.h"

class TGroupPic : public TPicButton {
  Q_OBJECT

public:
  explicit TGroupPic(QWidget* parent = nullptr);
  int PicID() const { return Number(); }
  // 0 ... 20; anything else becomes 0.
  void SetPicID(int value) { SetNumber(value); }
};

class TMarlevioGroupPics : public TPicButtonBox {
  Q_OBJECT

public:
  explicit TMarlevioGroupPics(QWidget* parent = nullptr);
  int PicIndex() const { return Chosen(); }
  // Stores the value and marks only the picture of that number (none outside 0 ... 20).
  void SetPicIndex(int value) { SetChosen(value); }
  TGroupPic* Pic(int i) const { return static_cast<TGroupPic*>(Button(i)); }
  static QRect PicRect(int i) { return QRect(4 + 24 * (i % 7), 4 + 24 * (i / 7), 20, 20); }
};
