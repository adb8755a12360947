#include "PrintDialogLook.h"

#include "VistaDefs.h"
#include "VistaGradPanel.h"
#include "VistaQuadButton.h"

#include <QApplication>
#include <QPainter>
#include <QSvgRenderer>

void SetPrintDialogLook(QWidget& form)
{
  QPalette pal = form.palette();
  pal.setColor(QPalette::Window, TColorToQColor(VistaColors::DialogBack));
  form.setPalette(pal);
  form.setAutoFillBackground(true);
  QFont font(QStringLiteral("Tahoma"));
  font.setPointSize(8);
  form.setFont(font);
}

TVistaGradPanel* NewPrintDialogTitle(QWidget& form, const QString& caption)
{
  auto* panel = new TVistaGradPanel(&form);
  panel->setGeometry(0, 0, form.width(), 26);
  panel->SetCaption(caption);
  panel->SetFont(MakeFont(QStringLiteral("Tahoma"), 10, true, 0xE0ECF3)); // $00F3ECE0
  panel->SetGradStyle(TGradStyle::gsDARKBLUE);
  panel->SetGradOrientation(TGradOrientation::goRightToLeft);
  return panel;
}

TVistaGradPanel* NewPrintButtonPanel(QWidget& form)
{
  auto* panel = new TVistaGradPanel(&form);
  panel->setGeometry(0, form.height() - 35, form.width(), 35);
  panel->SetCaption(QString());
  panel->SetGradStyle(TGradStyle::gsBLUE);
  panel->SetGradOrientation(TGradOrientation::goTopToBottom);
  return panel;
}

TVistaQuadButton* NewPrintButton(QWidget& parent, const QString& caption, int left, int width)
{
  auto* button = new TVistaQuadButton(&parent);
  button->setGeometry(left, 6, width, 24);
  button->SetCaption(caption);
  return button;
}

QImage PrintButtonPicture(const QString& name)
{
  QSvgRenderer svg(QStringLiteral(":/res/PRINTBTN_") + name);
  QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  if (svg.isValid()) {
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    svg.render(&p, QRectF(0, 0, 16, 16));
  }
  return image;
}

TWaitCursor::TWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
TWaitCursor::~TWaitCursor() { QApplication::restoreOverrideCursor(); }
TNormalCursor::TNormalCursor() { QApplication::setOverrideCursor(Qt::ArrowCursor); }
TNormalCursor::~TNormalCursor() { QApplication::restoreOverrideCursor(); }
