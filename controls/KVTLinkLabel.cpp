/*
 * Gives a label the look and click behaviour of a link. FOver makes the font change once on
 * entering and once on leaving, and FPressed ties a release to its press. A completed click emits
 * OnClick and then calls the virtual OpenTarget, where subclasses can open an address through
 * OpenCheckedUrl.
 */
#include "KVTLinkLabel.h"

#include "KVT_Utils.h"

#include "Services.h"

#include <QMouseEvent>

TKVTLinkLabel::TKVTLinkLabel(QWidget* parent) : TGuarded<QLabel>(parent)
{
  // Captions are plain text: "&" is shown, nothing is read as markup.
  setTextFormat(Qt::PlainText);
  setCursor(Qt::PointingHandCursor);
  setAutoFillBackground(false);
  // Without tracking, move events arrive only while a button is held, and hovering would not
  // underline the text.
  setMouseTracking(true);
  QPalette pal = palette();
  pal.setColor(QPalette::WindowText, QColor(0, 0, 255));
  setPalette(pal);
  QFont f = font();
  f.setBold(false);
  f.setItalic(false);
  f.setUnderline(false);
  f.setStrikeOut(false);
  setFont(f);
}

void TKVTLinkLabel::mouseMoveEvent(QMouseEvent* e)
{
  emit OnMouseMove();
  if (!FOver) {
    // The style is replaced, not extended: a bold label is plain underlined while hovered.
    QFont f = font();
    f.setBold(false);
    f.setItalic(false);
    f.setStrikeOut(false);
    f.setUnderline(true);
    setFont(f);
    FOver = true;
  }
  QLabel::mouseMoveEvent(e);
}

void TKVTLinkLabel::leaveEvent(QEvent* e)
{
  if (FOver) {
    QFont f = font();
    f.setBold(false);
    f.setItalic(false);
    f.setStrikeOut(false);
    f.setUnderline(false);
    setFont(f);
    FOver = false;
  }
  QLabel::leaveEvent(e);
}

void TKVTLinkLabel::mousePressEvent(QMouseEvent* e)
{
  if (e->button() == Qt::LeftButton)
    FPressed = true;
  QLabel::mousePressEvent(e);
}

void TKVTLinkLabel::mouseReleaseEvent(QMouseEvent* e)
{
  // Releasing outside the label cancels the click. This is worked out before FPressed is cleared
  // below.
  const bool click = FPressed && e->button() == Qt::LeftButton &&
                     rect().contains(e->position().toPoint());
  if (e->button() == Qt::LeftButton)
    FPressed = false;
  QLabel::mouseReleaseEvent(e);
  if (click) {
    emit OnClick();
    OpenTarget();
  }
}

void TKVTLinkLabel::OpenCheckedUrl(const QUrl& url, const QString& error)
{
  // An invalid url means the check failed; without a message service the refusal is silent.
  if (!url.isValid()) {
    if (IMessages* m = Services().Messages)
      m->MessageBox(error, QStringLiteral("Hinweis"), MB::OK | MB::ICONEXCLAMATION);
    return;
  }
  OpenShellUrl(url);
}
