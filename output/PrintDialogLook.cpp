/*
 * Builds the shared widgets of the print windows: the title panel, the radio-style options and
 * small button pictures drawn from SVG resources.
 */
#include "PrintDialogLook.h"

#include "VistaCheckBox.h"

#include <QPainter>
#include <QSvgRenderer>

TVistaGradPanel* NewPrintDialogTitle(QWidget& form, const QString& caption)
{
  // The hex value is RGB, so its bytes run opposite to the BGR notation beside it.
  return NewDialogTitle(form, caption, QString(), 0xE0ECF3); // $00F3ECE0
}

TVistaCheckBox* NewPrintOption(QWidget& form, const QString& caption, int top)
{
  auto* box = new TVistaCheckBox(&form);
  box->SetCaption(caption);
  box->SetRadioCheck(true);
  box->SetCheckSymbol(TVistaCheckBox::TCheckSymbol::sCross);
  box->move(32, top);
  return box;
}

QImage PrintButtonPicture(const QString& name)
{
  QSvgRenderer svg(QStringLiteral(":/res/PRINTBTN_") + name);
  QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
  // A new QImage is uninitialised; cleared first, an unknown name gives a transparent picture.
  image.fill(Qt::transparent);
  if (svg.isValid()) {
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    svg.render(&p, QRectF(0, 0, 16, 16));
  }
  return image;
}
