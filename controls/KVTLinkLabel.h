#pragma once

// Labels with the look of a link: blue, underlined while the pointer is over them. The
// link label only looks like one; the form's OnClick does the work.

#include "VistaControl.h"

#include <QLabel>
#include <QUrl>

class TKVTLinkLabel : public TGuarded<QLabel> {
  Q_OBJECT

public:
  explicit TKVTLinkLabel(QWidget* parent = nullptr);

  QString Caption() const { return text(); }
  void SetCaption(const QString& value) { setText(value); }
  bool Over() const { return FOver; }

signals:
  void OnClick();
  void OnMouseMove();

protected:
  // Runs after OnClick; the link label has nothing to open.
  virtual void OpenTarget() {}
  // Hands a checked address to the shell; an address the check refused (invalid url)
  // is not opened, the user gets the check's reason instead.
  static void OpenCheckedUrl(const QUrl& url, const QString& error);
  void mouseMoveEvent(QMouseEvent* e) override;
  void leaveEvent(QEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;

private:
  bool FOver = false;
  bool FPressed = false;
};
