/*
 * Builds the common ground of a dialog and its picture buttons. The setup function colours the
 * dialog, puts the title bar on top and returns the open column; symbols are painted into small
 * images that GlyphButton takes as its picture.
 */
#include "ContactDialogParts.h"

#include "VistaDraw.h"
#include "VistaQuadButton.h"
#include "VistaTitleBar.h"

#include <QDialog>
#include <QPainter>
#include <QVBoxLayout>

namespace {

constexpr QRgb DialogBack = qRgb(235, 233, 226);
const QColor GlyphBlue(0x1E, 0x4E, 0x9A);

} // namespace

// The title bar comes back through the reference, and the dialog owns both it and the column. Call
// this once, on a dialog without a layout, since Qt refuses a second one.
QVBoxLayout* SetUpContactDialog(QDialog* dialog, TVistaTitleBar*& title, const QString& caption,
                                const QString& legend)
{
  QPalette pal = dialog->palette();
  pal.setColor(QPalette::Window, QColor(DialogBack));
  dialog->setPalette(pal);
  dialog->setAutoFillBackground(true);
  dialog->setFont(TahomaFont(8));
  title = new TVistaTitleBar(dialog);
  title->SetCaption(caption);
  title->SetLegende(legend);
  title->setFixedHeight(38);
  auto* column = new QVBoxLayout(dialog);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(title);
  return column;
}

QImage DrawnGlyph(const std::function<void(QPainter&)>& draw)
{
  QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(GlyphBlue, 1.4));
  draw(p);
  // Ends the painting while the image is still in place, before it is handed out.
  p.end();
  return image;
}

QImage CloseGlyph()
{
  return DrawnGlyph([](QPainter& p) {
    p.setPen(QPen(QColor(0xA0, 0x20, 0x20), 2.2));
    p.drawLine(QPointF(4.5, 4.5), QPointF(11.5, 11.5));
    p.drawLine(QPointF(11.5, 4.5), QPointF(4.5, 11.5));
  });
}

TVistaQuadButton* GlyphButton(QWidget* parent, const QImage& glyph, const QString& hint, int width, int height)
{
  auto* button = new TVistaQuadButton(parent);
  button->SetCaption(QString());
  button->SetPicIdle(glyph);
  button->setToolTip(hint);
  button->setFixedSize(width, height);
  return button;
}
