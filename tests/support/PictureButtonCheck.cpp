#include "PictureButtonCheck.h"

#include "VistaButtonBase.h"
#include "VistaQuadButton.h"

#include <QAbstractButton>
#include <QImage>
#include <QSet>
#include <QWidget>

namespace {

struct TButtonFace {
  bool IsButton = false;
  QString Caption;
  bool HasPicture = false;
  QString Hint;
  bool OneColour = false;
};

// A letter or sign drawn into the picture ("+" in the buttons' blue) has one colour and
// its shades; a drawn picture has an outline and a fill at least. (Some pictures are
// rightly of one colour, the red cross of a closing button.)
bool OfOneColour(const QImage& picture)
{
  QSet<QRgb> colours;
  const QImage image = picture.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (const QRgb c = image.pixel(x, y); qAlpha(c) >= 200)
        colours.insert(qRgb(qRed(c) & 0xE0, qGreen(c) & 0xE0, qBlue(c) & 0xE0));
  return colours.size() < 2;
}

TButtonFace FaceOf(const QWidget& w)
{
  TButtonFace face;
  face.Hint = w.toolTip();
  if (const auto* b = dynamic_cast<const TVistaQuadButton*>(&w)) {
    face = {true, b->Caption(), !b->PicIdle().isNull(), b->Hint().isEmpty() ? b->toolTip() : b->Hint(),
            !b->PicIdle().isNull() && OfOneColour(b->PicIdle())};
  } else if (const auto* b = dynamic_cast<const TVistaToolButtonBase*>(&w)) {
    face = {true, b->Caption(), !b->Symbol().isNull(), b->Hint(), !b->Symbol().isNull() && OfOneColour(b->Symbol())};
  } else if (const auto* b = qobject_cast<const QAbstractButton*>(&w)) {
    // Check boxes and radio buttons carry their caption beside a mark of their own.
    if (b->inherits("QToolButton") || b->inherits("QPushButton"))
      face = {true, b->text(), !b->icon().isNull(), b->toolTip()};
  }
  face.Caption.remove(QLatin1Char('&'));
  face.Caption = face.Caption.trimmed();
  return face;
}

template <class TVisit>
void EachButton(const QWidget& window, TVisit visit)
{
  QList<const QWidget*> all{&window};
  for (const QWidget* child : window.findChildren<QWidget*>())
    all << child;
  for (const QWidget* w : all)
    if (const TButtonFace face = FaceOf(*w); face.IsButton)
      visit(*w, face);
}

} // namespace

QStringList LetterButtons(const QWidget& window)
{
  QStringList found;
  EachButton(window, [&](const QWidget& w, const TButtonFace& face) {
    const bool letter = face.Caption.size() == 1 || (face.Caption.size() == 2 && face.Caption.at(0).isSurrogate());
    if (letter || (face.Caption.isEmpty() && !face.HasPicture))
      found << (face.Hint.isEmpty() ? w.objectName() : face.Hint) + QStringLiteral(": ") + face.Caption;
  });
  return found;
}

QStringList DrawnPictureButtonHints(const QWidget& window)
{
  QStringList hints;
  EachButton(window, [&](const QWidget&, const TButtonFace& face) {
    if (face.Caption.isEmpty() && face.HasPicture && !face.OneColour)
      hints << face.Hint;
  });
  return hints;
}
