#pragma once

// The picture picker of the group dialog: 21 picture buttons in three rows of seven. The
// pin picker of the note dialog (MarlevioPinBox) shares the buttons' look.

#include <QWidget>

#include <array>
#include <functional>

// Fill and frame of a picture button: chosen (or pressed while the mouse is over it),
// hovered, or idle.
struct TPicButtonColors {
  QRgb Fill, Frame;
};
TPicButtonColors PicButtonColors(bool downed, bool pressed, bool hovered);
// Paints a picture button into rect: fill, 1-pixel frame, the picture centred.
void PaintPicButton(QPainter& p, const QRect& rect, const QImage& picture, bool downed, bool pressed, bool hovered);

class TGroupPic : public QWidget {
  Q_OBJECT

public:
  explicit TGroupPic(QWidget* parent = nullptr);
  int PicID() const { return FPicID; }
  // 0 ... 20; anything else becomes 0.
  void SetPicID(int value);
  bool Downed() const { return FDowned; }
  void SetDowned(bool value);
  std::function<void(TGroupPic*)> OnClick;

protected:
  void paintEvent(QPaintEvent*) override;
  void enterEvent(QEnterEvent*) override;
  void leaveEvent(QEvent*) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;

private:
  int FPicID = 1;
  bool FDowned = false;
  bool FPressed = false;
  bool FHovered = false;
};

class TMarlevioGroupPics : public QWidget {
  Q_OBJECT

public:
  explicit TMarlevioGroupPics(QWidget* parent = nullptr);
  int PicIndex() const { return FPicIndex; }
  // Stores the value and marks only the picture of that number (none outside 0 ... 20).
  void SetPicIndex(int value);
  TGroupPic* Pic(int i) const { return FPics.at(size_t(i)); }
  static QRect PicRect(int i) { return QRect(4 + 24 * (i % 7), 4 + 24 * (i / 7), 20, 20); }
  std::function<void()> OnClick;

protected:
  void paintEvent(QPaintEvent*) override;
  void keyPressEvent(QKeyEvent* e) override;
  void focusInEvent(QFocusEvent*) override { update(); }
  void focusOutEvent(QFocusEvent*) override { update(); }

private:
  std::array<TGroupPic*, 21> FPics{};
  int FPicIndex = 1;
};
