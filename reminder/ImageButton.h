#pragma once

// A picture that behaves as a button by swapping between four pictures: normal, mouse
// over, pressed and disabled. Unlike the library's controls it uses the platform's own
// enabled state, so a disabled image button gets no mouse at all.

#include "VistaControl.h"

#include <QImage>
#include <QWidget>

class TImageButton : public TGuarded<QWidget> {
  Q_OBJECT

public:
  explicit TImageButton(QWidget* parent = nullptr);

  const QImage& PicUp() const { return FPicUp; }
  // Also shown at once: the normal picture is what a new button shows.
  void SetPicUp(const QImage& value);
  const QImage& PicMove() const { return FPicMove; }
  void SetPicMove(const QImage& value) { FPicMove = value; }
  const QImage& PicDown() const { return FPicDown; }
  void SetPicDown(const QImage& value) { FPicDown = value; }
  const QImage& PicDsbld() const { return FPicDsbld; }
  void SetPicDsbld(const QImage& value) { FPicDsbld = value; }

  // The picture on show right now.
  const QImage& Picture() const { return FPicture; }

  QSize sizeHint() const override;

signals:
  void OnClick();

protected:
  void paintEvent(QPaintEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void leaveEvent(QEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void changeEvent(QEvent* e) override;

private:
  void Show(const QImage& picture);

  QImage FPicUp, FPicMove, FPicDown, FPicDsbld;
  QImage FPicture;
  bool FUp = false, FMove = false, FDown = false, FDisabled = false;
};
