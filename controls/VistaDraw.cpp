/*
 * Turns the library's fonts, colours and pictures into what Qt paints with. Gradients are laid
 * down as one-pixel strips whose colour GradientColor interpolates. Pictures carry their
 * transparency as a key colour, the top-left pixel, which TransparentKeyed cuts out before
 * drawing. Resource pictures are read by name and kept in two caches, the keyed one filled from
 * the plain one.
 */
#include "VistaDraw.h"
#include "KVT_Utils.h"

#include "FontFamily.h"

#include <QDir>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QHash>
#include <QPainter>

#include <algorithm>

QFont TFont::ToQFont() const
{
  // Qt has to know the font files before a font that names them is measured or drawn; repeated
  // calls return at once.
  RegisterLibraryFonts();
  QFont f(MapFontFamily(Name));
  f.setPixelSize(PointsToPixels(Size));
  f.setBold(Bold);
  f.setItalic(Italic);
  f.setUnderline(Underline);
  // Fixed hinting keeps widths equal on screen and in offscreen tests.
  f.setHintingPreference(QFont::PreferFullHinting);
  return f;
}

QColor GradientColor(const QColor& from, const QColor& to, int i, int n)
{
  // A single strip has no second end, and n - 1 would divide by zero below.
  if (n <= 1)
    return from;
  // Multiplying before dividing keeps the precision, and the last strip hits the end colour
  // exactly. From 200 to 100 with n = 4, the strips are 200, 167, 134 and 100.
  auto mix = [&](int a, int b) { return a + (b - a) * i / (n - 1); };
  return QColor(mix(from.red(), to.red()), mix(from.green(), to.green()),
                mix(from.blue(), to.blue()));
}

void FillGradientV(QPainter& p, const QRect& rect, const QColor& from, const QColor& to)
{
  // An empty rectangle gives no strips, so nothing is painted.
  const int n = rect.height();
  for (int i = 0; i < n; ++i)
    p.fillRect(QRect(rect.left(), rect.top() + i, rect.width(), 1), GradientColor(from, to, i, n));
}

void FillGradientH(QPainter& p, const QRect& rect, const QColor& from, const QColor& to)
{
  const int n = rect.width();
  for (int i = 0; i < n; ++i)
    p.fillRect(QRect(rect.left() + i, rect.top(), 1, rect.height()), GradientColor(from, to, i, n));
}

void FillGradient(QPainter& p, const QRect& rect, const QColor& start, const QColor& end,
                  TGradOrientation orientation)
{
  switch (orientation) {
  case TGradOrientation::goLeftToRigth: FillGradientH(p, rect, start, end); break;
  case TGradOrientation::goRightToLeft: FillGradientH(p, rect, end, start); break;
  case TGradOrientation::goTopToBottom: FillGradientV(p, rect, start, end); break;
  case TGradOrientation::goBottomToTop: FillGradientV(p, rect, end, start); break;
  }
}

QImage TransparentKeyed(const QImage& picture)
{
  if (picture.isNull())
    return picture;
  QImage img = picture.convertToFormat(QImage::Format_ARGB32);
  // Alpha is masked off here and in the comparison, so only the colour decides. Every pixel of
  // that colour is cleared, inside the picture as well as around it.
  const QRgb key = img.pixel(0, 0) & 0x00FFFFFF;
  for (int y = 0; y < img.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
    for (int x = 0; x < img.width(); ++x)
      if ((line[x] & 0x00FFFFFF) == key)
        line[x] = 0;
  }
  return img;
}

void DrawTransparent(QPainter& p, const QPoint& topLeft, const QImage& picture)
{
  if (!picture.isNull())
    p.drawImage(topLeft, TransparentKeyed(picture));
}

// Keying comes before the scaling, while the key pixels still have their exact colour; smoothing
// could blend them with their neighbours.
void DrawTransparent(QPainter& p, const QRect& target, const QImage& picture)
{
  if (!picture.isNull() && !target.isEmpty())
    p.drawImage(target, TransparentKeyed(picture));
}

// Grey a picture first and key it afterwards: the format used here has no alpha, so transparency
// cut earlier would be lost.
QImage GrayImage(const QImage& picture)
{
  if (picture.isNull())
    return picture;
  // 24 bits per pixel as the original; the key pixel turns grey like all others, so the
  // transparency still follows the top-left pixel afterwards.
  QImage img = picture.convertToFormat(QImage::Format_RGB32);
  for (int y = 0; y < img.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
    for (int x = 0; x < img.width(); ++x) {
      const int g = GrayValue(qRed(line[x]), qGreen(line[x]), qBlue(line[x]));
      line[x] = qRgb(g, g, g);
    }
  }
  return img;
}

int TextWidth(const QFont& font, const QString& text)
{
  return QFontMetrics(font).horizontalAdvance(text);
}

int TextHeight(const QFont& font, const QString& text)
{
  // The height of the text cell (ascent + descent), as the original canvas measured it,
  // whatever the text: a line's height does not depend on its letters.
  Q_UNUSED(text);
  return QFontMetrics(font).height();
}

void DrawTextLine(QPainter& p, int x, int y, const QString& text, int right)
{
  if (text.isEmpty())
    return;
  const QFontMetrics fm = p.fontMetrics();
  // The right edge is inclusive: x = 10 and right = 19 leave 10 pixels.
  const int room = right + 1 - x;
  if (room <= 0)
    return;
  const QString shown = fm.horizontalAdvance(text) <= room ? text : fm.elidedText(text, Qt::ElideRight, room);
  // The caller's y is the top of the text cell, while drawText expects the baseline.
  p.drawText(QPoint(x, y + fm.ascent()), shown);
}

void RegisterLibraryFonts()
{
  static bool done = false;
  if (done)
    return;
  // Set before the search, so a folder without matching files is not searched again.
  done = true;
  // Wine's Tahoma is metric-compatible with the font the forms were laid out for, and
  // fontconfig does not scan Wine's folder.
  const QDir wine(QStringLiteral("/usr/share/wine/fonts"));
  const QStringList files = wine.entryList({QStringLiteral("tahoma*.ttf")}, QDir::Files);
  for (const QString& file : files)
    QFontDatabase::addApplicationFont(wine.filePath(file));
}

QFont TahomaFont(int pt, bool bold)
{
  RegisterLibraryFonts();
  return MakeFont(QStringLiteral("Tahoma"), pt, bold, 0).ToQFont();
}

QPixmap LoadResPixmap(const QString& name)
{
  return LoadResourcePixmap(QStringLiteral(":/res/") + name);
}

QImage LoadResImage(const QString& name)
{
  return LoadResourceImage(QStringLiteral(":/res/") + name);
}

const QImage& ResImage(const QString& name)
{
  static QHash<QString, QImage> cache;
  auto it = cache.find(name);
  // Whatever the load returns is kept, a null image included, so each name is loaded once.
  if (it == cache.end())
    it = cache.insert(name, LoadResImage(name));
  return *it;
}

const QImage& KeyedResImage(const QString& name)
{
  // Holds the keyed copies, which saves the pass over all pixels at each draw.
  static QHash<QString, QImage> cache;
  auto it = cache.find(name);
  if (it == cache.end())
    it = cache.insert(name, TransparentKeyed(ResImage(name)));
  return *it;
}

QCursor LoadResCursor(const QString& name, const QPoint& hotSpot)
{
  const QPixmap pic = LoadResPixmap(name);
  if (pic.isNull())
    return QCursor(Qt::ArrowCursor);
  return QCursor(pic, hotSpot.x(), hotSpot.y());
}
