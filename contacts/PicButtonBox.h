#pragma once

// Picture buttons in a box, one of them chosen: the picture picker of the group dialog
// (TMarlevioGroupPics) and the pin picker of the note dialog (TMarlevioPinBox). A button
// stands for one number and shows the picture of that number; the box remembers the chosen
// number, marks its button, and moves the choice round with the arrow keys of its axis.

#include <QColor>
#include <QImage>
#include <QWidget>

#include <functional>
#include <vector>

// Fill and frame of a picture button: chosen (or pressed while the mouse is over it),
// hovered, or idle.
struct TPicButtonColors {
  QRgb Fill, Frame;
};
TPicButtonColors PicButtonColors(bool downed, bool pressed, bool hovered);
// Paints a picture button into rect: fill, 1-pixel frame, the picture centred.
void PaintPicButton(QPainter& p, const QRect& rect, const QImage& picture, bool downed, bool pressed, bool hovered);

class TPicButton : public QWidget {
  Q_OBJECT

public:
  int Number() const { return FNumber; }
  bool Downed() const { return FDowned; }
  void SetDowned(bool value);
  std::function<void(TPicButton*)> OnClick;

protected:
  friend class TPicButtonBox;
  // pictureName holds "%1" for the number; numbers outside first ... last become first.
  TPicButton(const QSize& size, int first, int last, const QString& pictureName, QWidget* parent);
  void SetNumber(int value);

  void paintEvent(QPaintEvent*) override;
  void enterEvent(QEnterEvent*) override;
  void leaveEvent(QEvent*) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;

private:
  const int FFirst, FLast;
  const QString FPictureName;
  int FNumber = 1;
  bool FDowned = false;
  bool FPressed = false;
  bool FHovered = false;
};

class TPicButtonBox : public QWidget {
  Q_OBJECT

public:
  std::function<void()> OnClick;

protected:
  // The arrow keys along axis move the choice round first ... last, those across it do
  // nothing; back is the box's colour (an invalid colour: the window's own).
  TPicButtonBox(const QSize& size, Qt::Orientation axis, int first, int last, const QColor& back, QWidget* parent);
  // The box takes the button: given that number, placed at geometry, a click chooses it.
  void AddPicButton(TPicButton* button, int number, const QRect& geometry);
  TPicButton* Button(int i) const { return FButtons.at(size_t(i)); }
  int Chosen() const { return FChosen; }
  // Stores the value (no range check) and marks only the button of that number.
  void SetChosen(int value);

  void paintEvent(QPaintEvent*) override;
  void keyPressEvent(QKeyEvent* e) override;
  void focusInEvent(QFocusEvent*) override { update(); }
  void focusOutEvent(QFocusEvent*) override { update(); }

private:
  const Qt::Orientation FAxis;
  const int FFirst, FLast;
  const QColor FBack;
  std::vector<TPicButton*> FButtons;
  int FChosen = 1;
};
