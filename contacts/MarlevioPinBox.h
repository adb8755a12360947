#pragma once

// The pin picker of the note dialog: four pins, one above the other; Up and Down move
// the choice round.

#include <QWidget>

#include <array>
#include <functional>

class TPinButton : public QWidget {
  Q_OBJECT

public:
  explicit TPinButton(QWidget* parent = nullptr);
  int PinID() const { return FPinID; }
  // 1 ... 4; anything else becomes 1.
  void SetPinID(int value);
  bool Downed() const { return FDowned; }
  void SetDowned(bool value);
  std::function<void(TPinButton*)> OnClick;

protected:
  void paintEvent(QPaintEvent*) override;
  void enterEvent(QEnterEvent*) override;
  void leaveEvent(QEvent*) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;

private:
  int FPinID = 1;
  bool FDowned = false;
  bool FPressed = false;
  bool FHovered = false;
};

class TMarlevioPinBox : public QWidget {
  Q_OBJECT

public:
  explicit TMarlevioPinBox(QWidget* parent = nullptr);
  int ItemIndex() const { return FItemIndex; }
  // Stores the value (no range check) and marks the pin of that number only.
  void SetItemIndex(int value);
  TPinButton* Pin(int i) const { return FPins.at(size_t(i)); }
  std::function<void()> OnClick;

protected:
  void paintEvent(QPaintEvent*) override;
  void keyPressEvent(QKeyEvent* e) override;
  void focusInEvent(QFocusEvent*) override { update(); }
  void focusOutEvent(QFocusEvent*) override { update(); }

private:
  std::array<TPinButton*, 4> FPins{};
  int FItemIndex = 1;
};
