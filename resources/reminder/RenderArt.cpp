// Draws Chimewell's own artwork: the alarm card picture, the four detail symbols of the
// card, the two tray symbols and the four faces of the card's sound-off button.
// Run by hand after changing a picture: chimewell_artgen <resources/reminder>; the files
// it writes are committed next to it, each named after its resource.
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cstdio>
#include <functional>

namespace {

const QColor Navy(0x13, 0x2C, 0x51);
const QColor Ink(0x4B, 0x5E, 0x7C);
const QColor Amber(0xF0, 0x9A, 0x1E);
const QColor Grey(0xA8, 0xA8, 0xA8);
// Key colour of the bitmaps: the top-left pixel, drawn as transparent.
const QColor Key(0xFF, 0x00, 0xFF);

// Folder for the pictures, without a trailing slash needed. main sets it before the first Save,
// which joins it with each file name.
QString Out;
// Failed writes are counted rather than ending the run, so one run names each file that could not
// be written. main turns a count above zero into exit code 1.
int Failures = 0;

// A quality of -1 leaves the setting to Qt's writer for the format; only the JPG call in main
// passes its own.
void Save(const QImage& image, const QString& name, const char* format, int quality = -1)
{
  const QString file = Out + QLatin1Char('/') + name;
  if (!image.save(file, format, quality)) {
    std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
    ++Failures;
  }
}

// A bell on a box of the given size, in the colour given; clapper below.
void Bell(QPainter& p, const QRectF& box, const QColor& body, const QColor& line)
{
  const double w = box.width(), h = box.height();
  // Maps fractions of the box to painter coordinates, so one outline serves boxes of different
  // size and shape. In the tray's box (2, 1, 28, 30), at(0.5, 0.5) is (2 + 14, 1 + 15) = (16, 16).
  auto at = [&](double x, double y) { return QPointF(box.left() + x * w, box.top() + y * h); };
  QPainterPath bell;
  bell.moveTo(at(0.22, 0.74));
  bell.cubicTo(at(0.22, 0.10), at(0.78, 0.10), at(0.78, 0.74));
  bell.lineTo(at(0.90, 0.84));
  bell.lineTo(at(0.10, 0.84));
  bell.closeSubpath();
  QLinearGradient shade(at(0.2, 0), at(0.8, 0));
  shade.setColorAt(0, body.lighter(135));
  shade.setColorAt(1, body.darker(115));
  // The line grows with the box but stays at least one pixel wide: 40 / 24 gives about 1.7 on the
  // card, and a box narrower than 24 would get 1.0. This pen stays set for the clapper and the
  // knob below; from there on just the brush changes.
  p.setPen(QPen(line, qMax(1.0, w / 24), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(shade);
  p.drawPath(bell);
  p.setBrush(line);
  p.drawEllipse(QRectF(at(0.42, 0.84), at(0.58, 0.98)));
  p.setBrush(body.darker(110));
  p.drawEllipse(QRectF(at(0.45, 0.05), at(0.55, 0.16)));
}

QImage AlarmCard()
{
  // RGB32 has no transparency, which JPEG could not store anyway. A new QImage is uninitialised,
  // so the gradient has to fill the whole rectangle before anything else is drawn.
  QImage img(308, 207, QImage::Format_RGB32);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient g(0, 0, 0, 207);
  g.setColorAt(0, QColor(0xFF, 0xF7, 0xE1));
  g.setColorAt(1, QColor(0xF6, 0xD8, 0x8E));
  p.fillRect(img.rect(), g);
  // The band of the heading.
  QLinearGradient band(0, 0, 0, 46);
  band.setColorAt(0, QColor(0xDC, 0xE9, 0xFF));
  band.setColorAt(1, QColor(0xB1, 0xD3, 0xFF));
  p.fillRect(QRect(0, 0, 308, 46), band);
  p.setPen(QPen(Ink, 1));
  p.drawLine(0, 46, 308, 46);
  // Soft rays behind the bell.
  QRadialGradient glow(QPointF(32, 30), 30);
  // The white fades to alpha 0 at radius 30, the same radius as the ellipse drawn below, so the
  // glow ends without a visible rim.
  glow.setColorAt(0, QColor(255, 255, 255, 230));
  glow.setColorAt(1, QColor(255, 255, 255, 0));
  p.setPen(Qt::NoPen);
  p.setBrush(glow);
  p.drawEllipse(QPointF(32, 30), 30, 30);
  Bell(p, QRectF(12, 6, 40, 40), Amber, QColor(0x8A, 0x4E, 0x0A));
  // The machine that runs this needs the font: Qt quietly takes another family when it is missing,
  // and the heading in the picture then looks different.
  QFont title(QStringLiteral("DejaVu Sans"));
  // Size in pixels, not points, so the heading does not depend on the resolution of the screen.
  title.setPixelSize(17);
  title.setBold(true);
  p.setFont(title);
  p.setPen(Navy);
  p.drawText(QRect(62, 4, 240, 40), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Terminerinnerung"));
  // A lighter field under the details keeps the text readable.
  p.setPen(QPen(QColor(0xE0, 0xB8, 0x60), 1));
  p.setBrush(QColor(255, 255, 255, 120));
  // Coordinates at half pixels put a 1 pixel pen exactly on a pixel row or column: around x = 54.5
  // it covers 54 to 55. At whole numbers, antialiasing would smear it over two.
  p.drawRoundedRect(QRectF(54.5, 55.5, 244, 143), 6, 6);
  // The frame that the window's rounded outline follows.
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(Ink, 1));
  // Runs from 0.5 to 307.5 and from 0.5 to 206.5, hence 307 x 206 for a picture of 308 x 207: the
  // line fills the outermost pixels and nothing is cut off.
  p.drawRoundedRect(QRectF(0.5, 0.5, 307, 206), 7, 7);
  return img;
}

// A 14 x 14 symbol on the key colour, drawn 4x larger and reduced, so the edges stay
// soft against the key without mixing it into the symbol (the reduction blends with the
// card's colour instead of magenta).
QImage Symbol(const std::function<void(QPainter&)>& draw)
{
  // In the premultiplied format the smooth reduction weighs colours by their alpha, so the
  // transparent surroundings do not darken the edges.
  QImage big(56, 56, QImage::Format_ARGB32_Premultiplied);
  big.fill(Qt::transparent);
  {
    // The block ends the painter before the image is read for scaling.
    QPainter p(&big);
    p.setRenderHint(QPainter::Antialiasing);
    // The draw functions work in units of the finished 14 x 14 symbol; a pen of 0.8 becomes 3.2
    // pixels here and 0.8 again after the reduction.
    p.scale(4, 4);
    draw(p);
  }
  // Plain ARGB32 holds the colours without alpha multiplied in, which mix needs because it applies
  // the alpha itself.
  const QImage small =
      big.scaled(14, 14, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).convertToFormat(QImage::Format_ARGB32);
  QImage out(14, 14, QImage::Format_RGB32);
  out.fill(Key);
  const QColor behind(0xFB, 0xEA, 0xBF); // the card's colour under the symbols
  for (int y = 0; y < 14; ++y)
    for (int x = 0; x < 14; ++x) {
      const QColor c = QColor::fromRgba(small.pixel(x, y));
      const double a = c.alphaF();
      // The bitmap knows just key or opaque, so faint edge pixels are left as key; from 0.25 on a
      // pixel becomes opaque, mixed with the card's colour.
      if (a < 0.25)
        continue;
      // Weighted mean, rounded by adding 0.5 before the cut to int. With a = 0.5, Ink's red 75
      // over 251 gives 37.5 + 125.5 + 0.5 = 163.5, so 163. The result cannot leave the range of
      // its two inputs.
      auto mix = [a](int front, int back) { return int(front * a + back * (1 - a) + 0.5); };
      out.setPixelColor(x, y, QColor(mix(c.red(), behind.red()), mix(c.green(), behind.green()),
                                     mix(c.blue(), behind.blue())));
    }
  // The corner pixel names the transparent colour, so it is set back to the key even if a symbol
  // reaches into it.
  out.setPixelColor(0, 0, Key);
  return out;
}

void CalendarSheet(QPainter& p)
{
  p.setPen(QPen(Ink, 0.8));
  p.setBrush(Qt::white);
  p.drawRoundedRect(QRectF(1, 2, 12, 11), 1.5, 1.5);
  p.setBrush(QColor(0x3B, 0x7D, 0xD8));
  p.drawRect(QRectF(1, 2, 12, 3));
  p.setPen(Qt::NoPen);
  p.setBrush(Ink);
  // Two rows of three day squares, each 2 wide with a gap of 1: x is 3, 6, 9 and y is 7, 10.
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 3; ++c)
      p.drawRect(QRectF(3 + c * 3, 7 + r * 3, 2, 2));
}

void Clock(QPainter& p)
{
  p.setPen(QPen(Ink, 0.8));
  p.setBrush(QColor(0xE4, 0xF6, 0xE8));
  p.drawEllipse(QRectF(1, 1, 12, 12));
  p.setPen(QPen(QColor(0x2E, 0x9D, 0x4A), 1.2, Qt::SolidLine, Qt::RoundCap));
  // Both hands start at the middle of the circle, (7, 7); the long one points straight up and the
  // short one to the lower right, which reads as four o'clock.
  p.drawLine(QPointF(7, 7), QPointF(7, 3.5));
  p.drawLine(QPointF(7, 7), QPointF(9.5, 8.5));
}

void Person(QPainter& p)
{
  p.setPen(QPen(Ink, 0.8));
  p.setBrush(QColor(0xE8, 0x8A, 0x5A));
  p.drawEllipse(QRectF(4.5, 1, 5, 5));
  QPainterPath body;
  body.moveTo(1.5, 13);
  body.cubicTo(1.5, 6.5, 12.5, 6.5, 12.5, 13);
  body.closeSubpath();
  p.setBrush(QColor(0xC0, 0x5A, 0x2B));
  p.drawPath(body);
}

void Note(QPainter& p)
{
  p.setPen(QPen(Ink, 0.8));
  p.setBrush(QColor(0xFF, 0xFB, 0xD0));
  QPainterPath page;
  page.moveTo(2, 1);
  page.lineTo(9, 1);
  page.lineTo(12, 4);
  page.lineTo(12, 13);
  page.lineTo(2, 13);
  page.closeSubpath();
  p.drawPath(page);
  p.setPen(QPen(QColor(0x7A, 0x5A, 0xA8), 0.9));
  for (double y : {5.0, 7.5, 10.0})
    p.drawLine(QPointF(4, y), QPointF(10, y));
}

QImage TrayIcon(bool active)
{
  QImage img(32, 32, QImage::Format_ARGB32_Premultiplied);
  // Unlike Symbol, these pictures keep real alpha and need no key colour; they have to be saved in
  // a format that stores it, here PNG.
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  Bell(p, QRectF(2, 1, 28, 30), active ? Amber : Grey, active ? QColor(0x8A, 0x4E, 0x0A) : QColor(0x60, 0x60, 0x60));
  // The stroke is drawn last so that it lies over the grey bell.
  if (!active) {
    p.setPen(QPen(QColor(0xC0, 0x20, 0x20), 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(5, 27), QPointF(27, 5));
  }
  return img;
}

// The sound-off button: a loudspeaker with a cross, in four looks.
enum class TFace { Up, Move, Down, Disabled };
QImage StopButton(TFace face)
{
  QImage img(16, 16, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  const bool off = face == TFace::Disabled;
  const QColor ring = off ? QColor(0xB0, 0xB0, 0xB0) : face == TFace::Move ? QColor(0xFF, 0x9A, 0x1E) : Ink;
  QColor fill = off ? QColor(0xE6, 0xE6, 0xE6) : face == TFace::Down ? QColor(0xF0, 0xC0, 0x70) : QColor(0xFF, 0xF4, 0xD8);
  // Replaces the normal fill chosen above; Move is the one face that differs from Up in both ring
  // and fill.
  if (face == TFace::Move)
    fill = QColor(0xFF, 0xE2, 0xA0);
  p.setPen(QPen(ring, 1));
  p.setBrush(fill);
  p.drawEllipse(QRectF(0.5, 0.5, 15, 15));
  // Pressed look: loudspeaker and cross shift 0.6 pixels right and down while the ring stays. Any
  // new part of the symbol has to add d as well.
  const double d = face == TFace::Down ? 0.6 : 0;
  QPainterPath speaker;
  speaker.moveTo(3.5 + d, 6.5 + d);
  speaker.lineTo(5.5 + d, 6.5 + d);
  speaker.lineTo(8 + d, 4 + d);
  speaker.lineTo(8 + d, 12 + d);
  speaker.lineTo(5.5 + d, 9.5 + d);
  speaker.lineTo(3.5 + d, 9.5 + d);
  speaker.closeSubpath();
  p.setPen(Qt::NoPen);
  p.setBrush(off ? QColor(0x9A, 0x9A, 0x9A) : Navy);
  p.drawPath(speaker);
  p.setPen(QPen(off ? QColor(0x9A, 0x9A, 0x9A) : QColor(0xC8, 0x28, 0x28), 1.3, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(9.8 + d, 6.2 + d), QPointF(12.8 + d, 9.8 + d));
  p.drawLine(QPointF(12.8 + d, 6.2 + d), QPointF(9.8 + d, 9.8 + d));
  return img;
}

} // namespace

int main(int argc, char** argv)
{
  // Has to exist before AlarmCard draws text, because Qt's fonts need the application object.
  QGuiApplication app(argc, argv);
  Out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
  // The result is not checked here; a folder that cannot be made shows up as failed writes in
  // Save.
  QDir().mkpath(Out);
  Save(AlarmCard(), QStringLiteral("JPG_ALARM.jpg"), "JPG", 92);
  Save(Symbol(CalendarSheet), QStringLiteral("CWBMP_TERM.bmp"), "BMP");
  Save(Symbol(Clock), QStringLiteral("CWBMP_TIME.bmp"), "BMP");
  Save(Symbol(Person), QStringLiteral("CWBMP_CONT.bmp"), "BMP");
  Save(Symbol(Note), QStringLiteral("CWBMP_NOTA.bmp"), "BMP");
  Save(TrayIcon(true), QStringLiteral("CWICO_ACTIVE.png"), "PNG");
  Save(TrayIcon(false), QStringLiteral("CWICO_INACTIVE.png"), "PNG");
  Save(StopButton(TFace::Up), QStringLiteral("CWBTN_SOUND_UP.png"), "PNG");
  Save(StopButton(TFace::Move), QStringLiteral("CWBTN_SOUND_MOVE.png"), "PNG");
  Save(StopButton(TFace::Down), QStringLiteral("CWBTN_SOUND_DOWN.png"), "PNG");
  Save(StopButton(TFace::Disabled), QStringLiteral("CWBTN_SOUND_DSBLD.png"), "PNG");
  return Failures == 0 ? 0 : 1;
}
