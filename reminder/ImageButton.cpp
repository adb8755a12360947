#include "ImageButton.h"

#include <QMouseEvent>
#include <QPainter>

TImageButton::TImageButton(QWidget* parent) : TGuarded<QWidget>(parent)
{
  setCursor(Qt::PointingHandCursor);
  setMouseTracking(true);
  setAttribute(Qt::WA_Hover);
}

void TImageButton::SetPicUp(const QImage& value)
{
  FPicUp = value;
  Show(FPicUp);
}

void TImageButton::Show(const QImage& picture)
{
  FPicture = picture;
  // Sized to the picture, as the image was.
  if (!picture.isNull() && picture.size() != size())
    resize(picture.size());
  update();
}

QSize TImageButton::sizeHint() const
{
  return FPicture.isNull() ? QSize(16, 16) : FPicture.size();
}

void TImageButton::paintEvent(QPaintEvent*)
{
  QPainter p(this);
  if (!FPicture.isNull())
    p.drawImage(0, 0, FPicture);
}

void TImageButton::mouseMoveEvent(QMouseEvent* e)
{
  QWidget::mouseMoveEvent(e);
  if (!isEnabled())
    return;
  // While a button is held Qt keeps sending moves here (implicit grab): only a pointer
  // over the button counts as over it.
  const bool inside = rect().contains(e->position().toPoint());
  if (inside && !FMove) {
    if (!FDown)
      Show(FPicMove);
    FMove = true;
  } else if (!inside && FMove) {
    if (!FDown)
      Show(FPicUp);
    FMove = false;
  }
}

void TImageButton::leaveEvent(QEvent* e)
{
  QWidget::leaveEvent(e);
  if (isEnabled() && FMove) {
    Show(FPicUp);
    FMove = false;
  }
}

void TImageButton::mousePressEvent(QMouseEvent* e)
{
  QWidget::mousePressEvent(e);
  if (isEnabled() && !FDown) {
    Show(FPicDown);
    FDown = true;
    FUp = false;
  }
}

void TImageButton::mouseReleaseEvent(QMouseEvent* e)
{
  QWidget::mouseReleaseEvent(e);
  if (!isEnabled())
    return;
  const bool inside = rect().contains(e->position().toPoint());
  if (!FUp) {
    FMove = inside;
    Show(FMove ? FPicMove : FPicUp);
    FUp = true;
    FDown = false;
  }
  if (inside && e->button() == Qt::LeftButton)
    emit OnClick();
}

void TImageButton::changeEvent(QEvent* e)
{
  QWidget::changeEvent(e);
  if (e->type() != QEvent::EnabledChange)
    return;
  if (!isEnabled() && !FDisabled) {
    FDisabled = true;
    Show(FPicDsbld);
  } else if (isEnabled() && FDisabled) {
    // The normal picture, even with the pointer still over the button.
    FDisabled = false;
    FMove = false;
    Show(FPicUp);
  }
}
