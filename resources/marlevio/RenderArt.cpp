// Draws the organizer's own artwork: the about banner, the hint design samples, the
// placeholder photo, the two program cursors and every tool bar and menu symbol.
// Run by hand after changing a picture: marlevio_artgen <resources/marlevio>; the files it
// writes are committed next to it, each named after its resource.
#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QTextStream>

#include <cmath>
#include <functional>
#include <map>

namespace {

// The palette of the program's blue look.
const QColor Navy(0x1F, 0x3F, 0x73);
const QColor Blue(0x3A, 0x6E, 0xC8);
const QColor Sky(0x8C, 0xB8, 0xF0);
const QColor Pale(0xDC, 0xEA, 0xFF);
const QColor Paper(0xFF, 0xFF, 0xFF);
const QColor Ink(0x4B, 0x5E, 0x7C);
const QColor Red(0xD0, 0x30, 0x30);
const QColor Green(0x2C, 0x9A, 0x4A);
const QColor Gold(0xF0, 0xB0, 0x30);
const QColor Grey(0x90, 0x98, 0xA4);

QPen Outline(const QColor& c = Navy, double w = 1.3)
{
  return QPen(c, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// The gradient is fixed to the painter's coordinates, not to the shape being filled, so y0 and y1
// should be the shape's own top and bottom. Beyond them the end colours simply continue; a small
// shape left on the default 0 to 32 shows only a slice of the change.
QLinearGradient Shade(const QColor& top, const QColor& bottom, double y0 = 0, double y1 = 32)
{
  QLinearGradient g(0, y0, 0, y1);
  g.setColorAt(0, top);
  g.setColorAt(1, bottom);
  return g;
}

// Every symbol is drawn on a 32 x 32 grid; small sizes are the same drawing scaled.
using Glyph = std::function<void(QPainter&)>;

// The top right corner is cut by 6 units for the fold, and the text lines follow from the height.
// With the default rectangle (top 3, bottom 28) they stand at 13, 17 and 21; 25 is not below 28 -
// 3, so it is left out.
void Page(QPainter& p, const QRectF& r = QRectF(7, 3, 18, 25))
{
  QPainterPath path;
  path.moveTo(r.left(), r.top());
  path.lineTo(r.right() - 6, r.top());
  path.lineTo(r.right(), r.top() + 6);
  path.lineTo(r.right(), r.bottom());
  path.lineTo(r.left(), r.bottom());
  path.closeSubpath();
  p.setPen(Outline(Ink));
  p.setBrush(Shade(Paper, Pale, r.top(), r.bottom()));
  p.drawPath(path);
  p.drawLine(QPointF(r.right() - 6, r.top()), QPointF(r.right() - 6, r.top() + 6));
  p.drawLine(QPointF(r.right() - 6, r.top() + 6), QPointF(r.right(), r.top() + 6));
  p.setPen(Outline(Sky, 1.2));
  for (double y = r.top() + 10; y < r.bottom() - 3; y += 4)
    p.drawLine(QPointF(r.left() + 3, y), QPointF(r.right() - 3, y));
}

void Calendar(QPainter& p)
{
  p.setPen(Outline());
  p.setBrush(Paper);
  p.drawRoundedRect(QRectF(4, 6, 24, 22), 2.5, 2.5);
  // The red header is laid over the white sheet's top 7 units with the same corner radius, so the
  // two outlines coincide. It has to come after the sheet, and the two binder rings after it.
  p.setBrush(Shade(QColor(0xE8, 0x55, 0x45), QColor(0xB8, 0x28, 0x20), 6, 13));
  p.drawRoundedRect(QRectF(4, 6, 24, 7), 2.5, 2.5);
  p.setPen(Outline(Navy, 2));
  p.drawLine(QPointF(10, 3.5), QPointF(10, 8));
  p.drawLine(QPointF(22, 3.5), QPointF(22, 8));
  p.setPen(Qt::NoPen);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) {
      // One cell, second row and third column, is darker to mark a day. The cells start at x 7,
      // 12, 17, 22 and y 15, 19, 23, so the last one ends at 25 and 25.5, inside the sheet's edge
      // at 28.
      p.setBrush(r == 1 && c == 2 ? Blue : Sky);
      p.drawRect(QRectF(7 + c * 5, 15 + r * 4, 3, 2.5));
    }
}

void Person(QPainter& p, double dx = 0, double scale = 1)
{
  p.save();
  p.translate(dx, 0);
  // Moving the grid centre to the origin and back makes the figure shrink around (16, 16) instead
  // of the corner. dx is applied outside the scaling and stays in full grid units: with scale 0.8
  // and dx -6 the left shoulder at 5 lands at 16 - 8.8 - 6 = 1.2.
  p.translate(16, 16);
  p.scale(scale, scale);
  p.translate(-16, -16);
  p.setPen(Outline());
  p.setBrush(Shade(QColor(0x6A, 0x9C, 0xE8), Navy, 17, 29));
  QPainterPath body;
  body.moveTo(5, 29);
  body.cubicTo(5, 19, 27, 19, 27, 29);
  body.closeSubpath();
  p.drawPath(body);
  p.setBrush(Shade(QColor(0xFF, 0xE0, 0xC0), QColor(0xE8, 0xB0, 0x88), 4, 17));
  p.drawEllipse(QRectF(10, 4, 12, 13));
  p.restore();
}

void CheckList(QPainter& p)
{
  Page(p, QRectF(6, 3, 20, 26));
  p.setPen(Outline(Green, 2));
  // Ticks stand at y 12, 18 and 24 over the finished page, whose own lines would otherwise cross
  // them. Each is two strokes: the first runs from (9, 12) down to (10.5, 13.5), then up to (13,
  // 10.5).
  for (int i = 0; i < 3; ++i) {
    const double y = 12 + i * 6;
    p.drawLine(QPointF(9, y), QPointF(10.5, y + 1.5));
    p.drawLine(QPointF(10.5, y + 1.5), QPointF(13, y - 1.5));
  }
}

void Folder(QPainter& p)
{
  p.setPen(Outline(QColor(0xA0, 0x70, 0x10)));
  p.setBrush(QColor(0xE8, 0xB8, 0x40));
  QPainterPath back;
  back.moveTo(3, 8);
  back.lineTo(12, 8);
  back.lineTo(14, 11);
  back.lineTo(29, 11);
  back.lineTo(29, 26);
  back.lineTo(3, 26);
  back.closeSubpath();
  p.drawPath(back);
  // The front panel covers the back from y 13 down, so only the tab and a thin strip of the back
  // stay visible above it.
  p.setBrush(Shade(QColor(0xFF, 0xDD, 0x70), QColor(0xF0, 0xB0, 0x30), 13, 26));
  p.drawRect(QRectF(3, 13, 26, 13));
}

void Gear(QPainter& p)
{
  QPainterPath gear;
  const int teeth = 8;
  // Sixteen points, 22.5 degrees apart, alternate between radius 13 and 10, which gives eight
  // pointed teeth. Point 0 is (29, 16), and point 1 is about (25.2, 19.8).
  for (int i = 0; i < teeth * 2; ++i) {
    const double a = i * M_PI / teeth;
    const double r = (i % 2 == 0) ? 13 : 10;
    const QPointF pt(16 + r * std::cos(a), 16 + r * std::sin(a));
    if (i == 0)
      gear.moveTo(pt);
    else
      gear.lineTo(pt);
  }
  gear.closeSubpath();
  // The circle belongs to the same path on purpose: a painter path fills by the odd-even rule
  // unless told otherwise, so the middle stays transparent and whatever lies beneath shows
  // through.
  gear.addEllipse(QPointF(16, 16), 4.5, 4.5);
  p.setPen(Outline(QColor(0x50, 0x58, 0x68)));
  p.setBrush(Shade(QColor(0xD8, 0xDE, 0xE8), QColor(0x88, 0x94, 0xA8)));
  p.drawPath(gear);
}

void Round(QPainter& p, const QColor& c)
{
  // The light centre sits up and left of the ball's middle at (16, 16), which makes the disc look
  // round. Points more than 16 units from (12, 10) get the plain colour.
  QRadialGradient g(QPointF(12, 10), 16);
  g.setColorAt(0, c.lighter(150));
  g.setColorAt(1, c);
  p.setPen(Outline(c.darker(150)));
  p.setBrush(g);
  p.drawEllipse(QRectF(3, 3, 26, 26));
}

void Letter(QPainter& p, const QString& text, const QColor& color, double size, const QPointF& at = QPointF(16, 16))
{
  QFont f(QStringLiteral("DejaVu Sans"));
  f.setBold(true);
  // The pixel size is measured before the painter's scaling, so 20 means 20 grid units: 10 real
  // pixels in the 16 pixel symbol. Fractions are cut off by the cast.
  f.setPixelSize(static_cast<int>(size));
  p.setFont(f);
  p.setPen(color);
  p.drawText(QRectF(at.x() - 14, at.y() - 14, 28, 28), Qt::AlignCenter, text);
}

void Magnifier(QPainter& p, double x = 12, double y = 12, double r = 8)
{
  p.setPen(QPen(QColor(0x50, 0x58, 0x68), 3.5, Qt::SolidLine, Qt::RoundCap));
  // The handle starts 0.75 r along both axes, about 1.06 r from the centre and so just outside the
  // lens. With the defaults it runs from (18, 18) to (28, 28).
  p.drawLine(QPointF(x + r * 0.75, y + r * 0.75), QPointF(x + r * 2, y + r * 2));
  p.setPen(Outline(QColor(0x50, 0x58, 0x68), 2));
  QRadialGradient g(QPointF(x - r / 3, y - r / 3), r);
  g.setColorAt(0, Paper);
  g.setColorAt(1, Sky);
  p.setBrush(g);
  p.drawEllipse(QPointF(x, y), r, r);
}

void Printer(QPainter& p)
{
  p.setPen(Outline(Ink));
  // Painting order makes the depth: the casing hides the lower end of the feed sheet (12 to 14),
  // and the printed sheet then lies over the casing from 20 down.
  p.setBrush(Paper);
  p.drawRect(QRectF(9, 4, 14, 10));
  p.setBrush(Shade(QColor(0xC8, 0xD0, 0xDC), QColor(0x78, 0x84, 0x98), 12, 24));
  p.drawRoundedRect(QRectF(3, 12, 26, 12), 2, 2);
  p.setBrush(Paper);
  p.drawRect(QRectF(9, 20, 14, 9));
  p.setPen(Qt::NoPen);
  p.setBrush(Green);
  p.drawEllipse(QPointF(25, 16), 1.3, 1.3);
}

void Trash(QPainter& p)
{
  p.setPen(Outline(QColor(0x50, 0x58, 0x68)));
  p.setBrush(Shade(QColor(0xE0, 0xE4, 0xEA), QColor(0x98, 0xA0, 0xB0), 9, 29));
  QPainterPath bin;
  bin.moveTo(8, 9);
  bin.lineTo(24, 9);
  bin.lineTo(22, 29);
  bin.lineTo(10, 29);
  bin.closeSubpath();
  p.drawPath(bin);
  p.drawRoundedRect(QRectF(6, 5, 20, 4), 1.5, 1.5);
  // The two ribs lean inward by half a unit to follow the bin, whose sides narrow from 8 and 24 at
  // the top to 10 and 22 at the bottom.
  p.drawLine(QPointF(13, 13), QPointF(13.5, 25));
  p.drawLine(QPointF(19, 13), QPointF(18.5, 25));
}

void Broom(QPainter& p)
{
  p.setPen(QPen(QColor(0x8A, 0x5A, 0x2A), 2.5, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(25, 3), QPointF(15, 17));
  p.setPen(Outline(QColor(0xA0, 0x70, 0x10)));
  p.setBrush(Gold);
  QPainterPath head;
  head.moveTo(12, 14);
  head.lineTo(19, 19);
  head.lineTo(13, 29);
  head.lineTo(3, 24);
  head.closeSubpath();
  p.drawPath(head);
}

void Pencil(QPainter& p, double dx = 0, double dy = 0, double s = 1)
{
  p.save();
  // Unlike Person, this scales around the origin, so dx and dy say where the shrunken grid's
  // corner goes. For the badge (14, 14, 0.55) the tip at (6, 26) lands at (17.3, 28.3), in the
  // bottom right quarter.
  p.translate(dx, dy);
  p.scale(s, s);
  p.setPen(Outline(QColor(0x80, 0x50, 0x10), 1.2));
  p.setBrush(Gold);
  QPainterPath body;
  body.moveTo(24, 4);
  body.lineTo(28, 8);
  body.lineTo(12, 24);
  body.lineTo(6, 26);
  body.lineTo(8, 20);
  body.closeSubpath();
  p.drawPath(body);
  p.setBrush(QColor(0xF8, 0x90, 0x90));
  p.drawLine(QPointF(21, 7), QPointF(25, 11));
  p.restore();
}

void Envelope(QPainter& p)
{
  p.setPen(Outline(Ink));
  p.setBrush(Shade(Paper, Pale, 7, 26));
  p.drawRect(QRectF(3, 8, 26, 18));
  p.drawLine(QPointF(3, 8), QPointF(16, 18));
  p.drawLine(QPointF(29, 8), QPointF(16, 18));
}

void Phone(QPainter& p)
{
  p.setPen(Outline(Navy));
  p.setBrush(Shade(QColor(0x5C, 0x8E, 0xDC), Navy));
  QPainterPath h;
  h.moveTo(6, 8);
  h.cubicTo(6, 4, 26, 4, 26, 8);
  h.lineTo(26, 12);
  h.lineTo(21, 12);
  h.lineTo(20, 9);
  h.lineTo(12, 9);
  h.lineTo(11, 12);
  h.lineTo(6, 12);
  h.closeSubpath();
  p.drawPath(h);
  QPainterPath base;
  base.moveTo(10, 13);
  base.lineTo(22, 13);
  base.lineTo(27, 27);
  base.lineTo(5, 27);
  base.closeSubpath();
  p.drawPath(base);
  p.setPen(Qt::NoPen);
  p.setBrush(Paper);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c)
      p.drawEllipse(QPointF(12 + c * 4, 17 + r * 3.3), 1.1, 1.1);
}

void Globe(QPainter& p)
{
  Round(p, Blue);
  p.setPen(Outline(Paper, 1.1));
  p.setBrush(Qt::NoBrush);
  p.drawEllipse(QRectF(10, 3, 12, 26));
  p.drawLine(QPointF(16, 3), QPointF(16, 29));
  p.drawLine(QPointF(3, 16), QPointF(29, 16));
  // The parallels lie 7 units above and below the centre, where a circle of radius 13 is about
  // 10.95 wide to each side; hence 5 to 27, which ends them on the rim.
  p.drawLine(QPointF(5, 9), QPointF(27, 9));
  p.drawLine(QPointF(5, 23), QPointF(27, 23));
}

void MapPin(QPainter& p)
{
  p.setPen(Outline(QColor(0x80, 0x18, 0x18)));
  p.setBrush(Shade(QColor(0xF0, 0x60, 0x50), QColor(0xB0, 0x20, 0x18), 3, 28));
  QPainterPath pin;
  pin.moveTo(16, 29);
  pin.cubicTo(8, 19, 6, 15, 6, 12);
  // Angle 180 is the left end of the circle, (6, 12), exactly where the curve before it stops, so
  // no joining line appears. The negative sweep goes clockwise over the top to (26, 12), where the
  // closing curve takes over.
  pin.arcTo(QRectF(6, 2, 20, 20), 180, -180);
  pin.cubicTo(26, 15, 24, 19, 16, 29);
  p.drawPath(pin);
  p.setBrush(Paper);
  p.drawEllipse(QPointF(16, 12), 4, 4);
}

void Arrow(QPainter& p, bool right, const QColor& color)
{
  p.setPen(Outline(color.darker(140)));
  p.setBrush(color);
  QPainterPath a;
  a.moveTo(4, 13);
  a.lineTo(17, 13);
  a.lineTo(17, 7);
  a.lineTo(28, 16);
  a.lineTo(17, 25);
  a.lineTo(17, 19);
  a.lineTo(4, 19);
  a.closeSubpath();
  // Mirroring maps x to 32 - x, so the tip moves from 28 to 4 and the tail from 4 to 28. The path
  // is turned, not the painter, so nothing has to be restored for what is drawn next.
  if (!right) {
    QTransform t;
    t.translate(32, 0);
    t.scale(-1, 1);
    a = t.map(a);
  }
  p.drawPath(a);
}

void Cake(QPainter& p)
{
  p.setPen(Outline(QColor(0x90, 0x50, 0x50)));
  p.setBrush(Shade(QColor(0xFF, 0xD0, 0xE0), QColor(0xE8, 0x90, 0xB0), 14, 28));
  p.drawRoundedRect(QRectF(5, 15, 22, 13), 2, 2);
  p.setBrush(Paper);
  p.drawRect(QRectF(5, 15, 22, 4));
  p.setPen(Outline(Blue, 1.6));
  for (int x : {10, 16, 22})
    p.drawLine(QPointF(x, 8), QPointF(x, 14));
  p.setPen(Qt::NoPen);
  p.setBrush(Gold);
  for (int x : {10, 16, 22})
    p.drawEllipse(QPointF(x, 6), 1.5, 2.2);
}

void Lock(QPainter& p)
{
  p.setPen(QPen(QColor(0x70, 0x78, 0x88), 3.2));
  p.setBrush(Qt::NoBrush);
  // drawArc counts in sixteenths of a degree, so 180 * 16 is the upper half. It ends at (9, 11)
  // and (23, 11), where the straight legs begin; the body, drawn later from y 14, hides their
  // lower ends.
  p.drawArc(QRectF(9, 3, 14, 16), 0, 180 * 16);
  p.drawLine(QPointF(9, 11), QPointF(9, 15));
  p.drawLine(QPointF(23, 11), QPointF(23, 15));
  p.setPen(Outline(QColor(0xA0, 0x70, 0x10)));
  p.setBrush(Shade(QColor(0xFF, 0xD8, 0x60), QColor(0xE0, 0x98, 0x20), 14, 29));
  p.drawRoundedRect(QRectF(5, 14, 22, 15), 2, 2);
  p.setBrush(Navy);
  p.drawEllipse(QPointF(16, 20), 2, 2);
  p.drawRect(QRectF(15.2, 21, 1.6, 4));
}

void Disk(QPainter& p)
{
  p.setPen(Outline());
  p.setBrush(Shade(QColor(0x5C, 0x8E, 0xDC), Navy));
  p.drawRoundedRect(QRectF(4, 4, 24, 24), 2, 2);
  p.setBrush(Paper);
  p.drawRect(QRectF(8, 4, 16, 9));
  p.setBrush(QColor(0xC8, 0xD0, 0xDC));
  p.drawRect(QRectF(9, 18, 14, 10));
  p.setBrush(Navy);
  p.drawRect(QRectF(19, 5.5, 3, 6));
}

void Database(QPainter& p)
{
  p.setPen(Outline(QColor(0x20, 0x60, 0x40)));
  const QColor top(0x70, 0xC8, 0x90), side(0x30, 0x90, 0x58);
  // The discs are stacked from the bottom up, at y 20, 13 and 6. The rounded foot of each upper
  // disc uses the same rectangle as the lid below it (13 to 19 for the top pair), so it covers
  // that lid and only the topmost lid remains visible.
  for (int i = 2; i >= 0; --i) {
    const double y = 6 + i * 7;
    p.setBrush(Shade(top, side, y, y + 10));
    QPainterPath can;
    can.moveTo(5, y + 3);
    can.lineTo(5, y + 10);
    can.arcTo(QRectF(5, y + 7, 22, 6), 180, 180);
    can.lineTo(27, y + 3);
    p.drawPath(can);
    p.setBrush(top.lighter(120));
    p.drawEllipse(QRectF(5, y, 22, 6));
  }
}

void Door(QPainter& p)
{
  p.setPen(Outline(Ink));
  p.setBrush(Shade(QColor(0xE8, 0xEE, 0xF6), QColor(0xB0, 0xBC, 0xCC)));
  p.drawRect(QRectF(5, 3, 16, 26));
  p.setBrush(Shade(QColor(0xC8, 0x86, 0x48), QColor(0x8A, 0x50, 0x20)));
  QPainterPath leaf;
  leaf.moveTo(5, 3);
  leaf.lineTo(14, 6);
  leaf.lineTo(14, 29.5);
  leaf.lineTo(5, 29);
  leaf.closeSubpath();
  p.drawPath(leaf);
  // Arrow sets its own pen and brush and must come last, since it points out across both the frame
  // and the leaf.
  Arrow(p, true, Red);
}

void Scanner(QPainter& p)
{
  p.setPen(Outline(Ink));
  p.setBrush(Paper);
  p.drawRect(QRectF(8, 3, 16, 12));
  p.setBrush(Shade(QColor(0xD8, 0xDE, 0xE8), QColor(0x78, 0x84, 0x98), 13, 27));
  p.drawRoundedRect(QRectF(3, 13, 26, 14), 2, 2);
  p.setPen(Outline(Green, 2));
  p.drawLine(QPointF(6, 18), QPointF(26, 18));
}

void Eye(QPainter& p)
{
  p.setPen(Outline());
  p.setBrush(Paper);
  QPainterPath e;
  e.moveTo(3, 16);
  // A quadratic curve gets only halfway to its control point: with controls at y 2 and 30 the lids
  // peak at 9 and 23. The iris, 10.5 to 21.5, therefore fits between them.
  e.quadTo(16, 2, 29, 16);
  e.quadTo(16, 30, 3, 16);
  p.drawPath(e);
  p.setBrush(Blue);
  p.drawEllipse(QPointF(16, 16), 5.5, 5.5);
  p.setBrush(Navy);
  p.drawEllipse(QPointF(16, 16), 2.5, 2.5);
}

void Thumbs(QPainter& p)
{
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 2; ++c) {
      const QRectF box(3 + c * 14, 3 + r * 14, 12, 12);
      p.setPen(Outline(Ink));
      // The shading takes each box's own top and bottom, so both rows look alike; a fixed range
      // would tint the lower row differently.
      p.setBrush(Shade(Sky, Pale, box.top(), box.bottom()));
      p.drawRect(box);
      p.setPen(Qt::NoPen);
      p.setBrush(Green);
      QPainterPath hill;
      hill.moveTo(box.left(), box.bottom());
      hill.lineTo(box.left() + 5, box.top() + 6);
      hill.lineTo(box.right(), box.bottom());
      p.drawPath(hill);
    }
}

void Note(QPainter& p, const QColor& c = QColor(0xFF, 0xEE, 0x80))
{
  p.setPen(Outline(QColor(0xA0, 0x90, 0x30)));
  p.setBrush(c);
  p.drawRect(QRectF(5, 5, 22, 22));
  p.setPen(Qt::NoPen);
  p.setBrush(Red);
  p.drawEllipse(QPointF(16, 7), 2.6, 2.6);
}

void Group(QPainter& p)
{
  // The smaller outer figures go first, spanning about 1.2 to 18.8 and 13.2 to 30.8. The middle
  // one is drawn over them and, at 0.9, reaches down to 27.7 instead of 26.4, so it seems to stand
  // in front.
  Person(p, -6, 0.8);
  Person(p, 6, 0.8);
  Person(p, 0, 0.9);
}

void Table(QPainter& p, const QColor& head)
{
  p.setPen(Outline(Ink));
  p.setBrush(Paper);
  p.drawRect(QRectF(3, 5, 26, 22));
  p.setBrush(head);
  p.drawRect(QRectF(3, 5, 26, 5));
  p.setPen(Outline(Sky, 1));
  for (double y = 15; y < 27; y += 5)
    p.drawLine(QPointF(3, y), QPointF(29, y));
  p.drawLine(QPointF(12, 10), QPointF(12, 27));
  p.drawLine(QPointF(20, 10), QPointF(20, 27));
}

void Tag(QPainter& p, const QString& text, const QColor& c)
{
  Page(p);
  p.setPen(Qt::NoPen);
  p.setBrush(c);
  p.drawRoundedRect(QRectF(2, 15, 22, 11), 2, 2);
  // Three letters such as TXT need the smaller size 8 to fit the 11 unit high, 22 unit wide band;
  // a single W gets 10. The point (13, 20.5) is the band's centre.
  Letter(p, text, Paper, text.size() > 2 ? 8 : 10, QPointF(13, 20.5));
}

// Badges in the bottom right corner tell what is done with the thing. The circle and its
// outline keep clear of the last pixel row and column, or the 16 pixel size cuts them off.
void BadgePlus(QPainter& p)
{
  p.setPen(Outline(Green.darker(140)));
  p.setBrush(Green);
  p.drawEllipse(QRectF(16.5, 16.5, 13, 13));
  p.setPen(QPen(Paper, 2.2));
  p.drawLine(QPointF(23, 19.5), QPointF(23, 26.5));
  p.drawLine(QPointF(19.5, 23), QPointF(26.5, 23));
}

void BadgeCross(QPainter& p)
{
  p.setPen(Outline(Red.darker(140)));
  p.setBrush(Red);
  p.drawEllipse(QRectF(16.5, 16.5, 13, 13));
  p.setPen(QPen(Paper, 2.2));
  p.drawLine(QPointF(20, 20), QPointF(26, 26));
  p.drawLine(QPointF(26, 20), QPointF(20, 26));
}

void BadgeSearch(QPainter& p) { Magnifier(p, 22, 22, 5); }
void BadgePencil(QPainter& p) { Pencil(p, 14, 14, 0.55); }
void BadgePrint(QPainter& p)
{
  // Printer draws on the full grid and knows no offset, so the grid itself is moved and shrunk: x
  // 3 to 29 becomes 16.65 to 30.95. The restore hands the painter back unchanged.
  p.save();
  p.translate(15, 15);
  p.scale(0.55, 0.55);
  Printer(p);
  p.restore();
}

// Both drawings are captured by value, so the result stays valid after the locals of Symbols are
// gone. They share one painter without a save in between: a base that left a transform behind
// would shift its badge, and the badge must set its own pen and brush.
Glyph With(Glyph base, Glyph badge)
{
  return [base, badge](QPainter& p) {
    base(p);
    badge(p);
  };
}

// The keys become part of the file names, so renaming one here renames its pictures. Keys must be
// unique: of two entries with the same name the map keeps just one, without any message.
std::map<QString, Glyph> Symbols()
{
  using namespace std::placeholders;
  const Glyph calendar = Calendar;
  // A Glyph is called with the painter alone, and default arguments are lost when a function is
  // stored in std::function. Functions with further parameters, such as Person, Page and Note,
  // therefore need a lambda around them; Calendar or Gear can be stored directly.
  const Glyph person = [](QPainter& p) { Person(p); };
  const Glyph tasks = CheckList;
  const Glyph folder = Folder;
  const Glyph page = [](QPainter& p) { Page(p); };
  const Glyph note = [](QPainter& p) { Note(p); };
  const Glyph group = Group;
  return {
    {"TERM_NEW", With(calendar, BadgePlus)},
    {"TERM_SEARCH", With(calendar, BadgeSearch)},
    {"TERM_PRINT", With(calendar, BadgePrint)},
    {"TERM_CLEAN", [](QPainter& p) { Calendar(p); p.save(); p.translate(10, 8); p.scale(0.7, 0.7); Broom(p); p.restore(); }},
    {"TERM_DELETE", With(calendar, BadgeCross)},
    {"TERM_CONFIG", Gear},
    {"TASK_NEW", With(tasks, BadgePlus)},
    {"TASK_EDIT", With(tasks, BadgePencil)},
    {"TASK_PRINT", With(tasks, BadgePrint)},
    {"TASK_DELETE", With(tasks, BadgeCross)},
    {"FOLDER_NEW", With(folder, BadgePlus)},
    {"FOLDER_RENAME", With(folder, BadgePencil)},
    {"FOLDER_SEARCH", With(folder, BadgeSearch)},
    {"FOLDER_DELETE", With(folder, BadgeCross)},
    {"FILES_SCAN", Scanner},
    {"FILES_VIEW", Eye},
    {"FILES_THUMBS", Thumbs},
    {"ADMIN", [](QPainter& p) { Person(p); p.save(); p.translate(14, 14); p.scale(0.55, 0.55); Gear(p); p.restore(); }},
    {"SQLITE", Database},
    {"PASSWORD", Lock},
    {"BACKUP", Disk},
    {"HELP", [](QPainter& p) { Round(p, Blue); Letter(p, QStringLiteral("?"), Paper, 20); }},
    {"INFO", [](QPainter& p) { Round(p, Green); Letter(p, QStringLiteral("i"), Paper, 20); }},
    {"CLOSE", Door},
    {"CONTACT_ADD", With(person, BadgePlus)},
    {"CONTACT_EDIT", With(person, BadgePencil)},
    {"CONTACT_DELETE", With(person, BadgeCross)},
    {"CONTACT_PRINT", Printer},
    {"CONTACT_TERMS", calendar},
    {"CONTACT_LETTER", [](QPainter& p) { Page(p); Pencil(p, 4, 4, 0.75); }},
    {"COMM_MAIL", Envelope},
    {"COMM_PHONE", Phone},
    {"COMM_WEB", Globe},
    {"COMM_MAPS", MapPin},
    {"CONTACT_IMPORT", [](QPainter& p) { Arrow(p, true, Green); }},
    {"CONTACT_EXPORT", [](QPainter& p) { Arrow(p, false, Blue); }},
    {"BIRTHDAY", Cake},
    {"EXPORT_WORDDOC", [](QPainter& p) { Tag(p, QStringLiteral("W"), Blue); }},
    {"EXPORT_TEXT", [](QPainter& p) { Tag(p, QStringLiteral("TXT"), Grey); }},
    {"EXPORT_WORDTABLE", [](QPainter& p) { Table(p, Blue); }},
    {"EXPORT_EXCEL", [](QPainter& p) { Table(p, Green); }},
    {"EXPORT_XML", [](QPainter& p) { Tag(p, QStringLiteral("XML"), QColor(0xC0, 0x60, 0x20)); }},
    {"EXPORT_CSV", [](QPainter& p) { Tag(p, QStringLiteral("CSV"), Green); }},
    {"SCAN_PAGE", [](QPainter& p) { Page(p); }},
    {"SCAN_PDF", [](QPainter& p) { Tag(p, QStringLiteral("PDF"), Red); }},
    {"GROUP_NEW", With(group, BadgePlus)},
    {"GROUP_EDIT", With(group, BadgePencil)},
    {"GROUP_DELETE", With(group, BadgeCross)},
    {"GROUP_MAIL", Envelope},
    {"PIN_NEW", With(note, BadgePlus)},
    {"PIN_EDIT", With(note, BadgePencil)},
    {"PIN_DELETE", With(note, BadgeCross)},
    {"PIN_CLEAR", [](QPainter& p) { Trash(p); }},
    {"PAGE", page},
  };
}

QImage Render(const Glyph& g, int size)
{
  QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
  // A new QImage has undefined contents, so it must be cleared before anything is painted; the
  // transparent fill also becomes the symbol's background.
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  // The divisor has to be a floating-point number: 16 / 32.0 gives 0.5, whereas whole-number
  // division would give 0 and an empty symbol.
  p.scale(size / 32.0, size / 32.0);
  g(p);
  return img;
}

bool Save(const QImage& img, const QString& path, const char* format, int quality = -1)
{
  // A failure is reported and passed back, not fatal, so the caller can go on with the other
  // pictures. Quality -1 leaves the choice to the format's own default.
  if (!img.save(path, format, quality)) {
    QTextStream(stderr) << "cannot write " << path << "\n";
    return false;
  }
  return true;
}

QImage InfoBanner()
{
  QImage img(400, 400, QImage::Format_RGB32);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  p.fillRect(img.rect(), Shade(QColor(0xE6, 0xEF, 0xFA), QColor(0xC4, 0xD8, 0xF0), 0, 400));
  // The band behind the version texts matches their background ($00F2DFD0).
  p.fillRect(QRect(0, 60, 400, 60), QColor(208, 223, 242));
  p.setPen(QPen(QColor(0x9C, 0xB8, 0xDE), 1));
  p.drawLine(0, 60, 400, 60);
  // The band is 60 rows high from 60 on, so its last row is 119, not 120.
  p.drawLine(0, 119, 400, 119);
  // Soft rings as a watermark of the week.
  for (int i = 0; i < 7; ++i) {
    // The radii run from 40 to 172 in steps of 22; with a 10 wide pen that leaves gaps of 12. The
    // larger rings run off the left edge, and the bottom panel painted later covers their lower
    // parts.
    p.setPen(QPen(QColor(255, 255, 255, 90), 10));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(70, 250), 40 + i * 22, 40 + i * 22);
  }
  p.save();
  // The calendar's 4 to 28 grid units become about 36 to 123 pixels across. The transform must be
  // undone before the texts, whose rectangles are given in picture pixels.
  p.translate(22, 36);
  p.scale(3.6, 3.6);
  Calendar(p);
  p.restore();
  QFont title(QStringLiteral("DejaVu Sans"));
  title.setBold(true);
  title.setPixelSize(30);
  p.setFont(title);
  p.setPen(QColor(0x1F, 0x3F, 0x73));
  p.drawText(QRect(150, 150, 240, 40), Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("Marlevio"));
  title.setPixelSize(20);
  title.setBold(false);
  p.setFont(title);
  p.setPen(QColor(0x3A, 0x6E, 0xC8));
  p.drawText(QRect(150, 188, 234, 30), Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("Organizer"));
  QFont small(QStringLiteral("DejaVu Sans"));
  small.setPixelSize(12);
  p.setFont(small);
  p.setPen(QColor(0x4B, 0x5E, 0x7C));
  p.drawText(QRect(150, 222, 234, 40), Qt::AlignRight | Qt::AlignTop | Qt::TextWordWrap,
             QStringLiteral("Termine, Kontakte, Aufgaben\nund Dokumente an einem Ort"));
  // The bottom part carries the links and the notice.
  p.fillRect(QRect(0, 282, 400, 118), QColor(0xE4, 0xEC, 0xF8));
  p.setPen(QColor(0x9C, 0xB8, 0xDE));
  p.drawLine(0, 282, 400, 282);
  p.fillRect(QRect(0, 360, 400, 40), QColor(217, 229, 245));
  return img;
}

QImage HintSample(bool blue)
{
  QImage img(160, 80, QImage::Format_RGB32);
  img.fill(QColor(0xF4, 0xF4, 0xF4));
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  const QColor top = blue ? QColor(0xFF, 0xFF, 0xFF) : QColor(0xFF, 0xFF, 0xFF);
  const QColor bottom = blue ? QColor(0xC4, 0xDA, 0xF6) : QColor(0xDC, 0xDC, 0xDC);
  p.setPen(QPen(blue ? QColor(0x6A, 0x8E, 0xC0) : QColor(0x88, 0x88, 0x88), 1));
  p.setBrush(Shade(top, bottom, 8, 72));
  // The half-pixel offset puts the one pixel wide outline squarely on whole pixels; on whole
  // coordinates antialiasing would spread it over two rows or columns and blur it.
  p.drawRoundedRect(QRectF(8.5, 8.5, 143, 63), 6, 6);
  QFont f(QStringLiteral("DejaVu Sans"));
  f.setPixelSize(11);
  f.setBold(true);
  p.setFont(f);
  p.setPen(QColor(0x30, 0x30, 0x30));
  p.drawText(QRect(18, 14, 130, 18), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("09:00 - 10:30"));
  f.setBold(false);
  p.setFont(f);
  p.drawText(QRect(18, 34, 130, 32), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
             QStringLiteral("Besprechung\nim Büro"));
  return img;
}

QImage BlancoPhoto()
{
  QImage img(125, 125, QImage::Format_RGB888);
  img.fill(Qt::white);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  p.fillRect(QRect(0, 0, 125, 125), Shade(QColor(0xF2, 0xF5, 0xFA), QColor(0xDC, 0xE4, 0xEE), 0, 125));
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0xB8, 0xC4, 0xD4));
  p.drawEllipse(QRectF(40, 22, 45, 48));
  QPainterPath body;
  body.moveTo(14, 125);
  body.cubicTo(14, 80, 111, 80, 111, 125);
  body.closeSubpath();
  p.drawPath(body);
  p.setPen(QColor(0xC8, 0xD2, 0xDE));
  p.setBrush(Qt::NoBrush);
  // A width of 124 places the right and bottom lines at 124, the last column and row; 125 would
  // put them on the picture's outer border.
  p.drawRect(QRect(0, 0, 124, 124));
  return img;
}

// Cursors are 32 x 32 with their hot spot at the finger tip (12, 1) for the link cursor and
// in the palm (16, 17) for the hand cursor, where the cursor table expects them.
QImage HandCursorImage(bool pointing)
{
  QImage img(32, 32, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(Qt::black, 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(Qt::white);
  // The shifts bring the drawings to their hot spots. The finger spans x 5 to 8.5, so its middle
  // 6.75 + 5.25 is 12, and its curve peaks near y 1.1. For the open hand, (16, 17) corresponds to
  // (11, 14) in the path, inside the palm.
  if (pointing)
    p.translate(5.25, 0);
  else
    p.translate(5, 3);
  QPainterPath hand;
  if (pointing) {
    hand.moveTo(5, 3);
    hand.cubicTo(5, 0.5, 8.5, 0.5, 8.5, 3);
    hand.lineTo(8.5, 11);
    hand.cubicTo(9, 9, 12, 9, 12, 11.5);
    hand.cubicTo(12.5, 9.5, 15.5, 9.5, 15.5, 12);
    hand.cubicTo(16, 10.5, 19, 10.5, 19, 13);
    hand.lineTo(19, 19);
    hand.cubicTo(19, 22, 17, 24, 15, 25);
    hand.lineTo(8, 25);
    hand.cubicTo(6, 23, 3, 19, 1.5, 16);
    hand.cubicTo(0.8, 14, 3, 13, 4.5, 15);
    hand.lineTo(5, 16);
    hand.closeSubpath();
  } else {
    hand.moveTo(6, 12);
    hand.lineTo(6, 6);
    hand.cubicTo(6, 4, 9, 4, 9, 6);
    hand.lineTo(9, 10);
    hand.lineTo(9, 4);
    hand.cubicTo(9, 2, 12, 2, 12, 4);
    hand.lineTo(12, 10);
    hand.lineTo(12, 4.5);
    hand.cubicTo(12, 2.5, 15, 2.5, 15, 4.5);
    hand.lineTo(15, 11);
    hand.lineTo(15, 6.5);
    hand.cubicTo(15, 4.5, 18, 4.5, 18, 6.5);
    hand.lineTo(18, 17);
    hand.cubicTo(18, 21, 16, 23, 14, 24);
    hand.lineTo(8, 24);
    hand.cubicTo(6, 22, 3, 18, 2, 15);
    hand.cubicTo(1.5, 13, 4, 12, 6, 14.5);
    hand.closeSubpath();
  }
  p.drawPath(hand);
  return img;
}

} // namespace

int main(int argc, char** argv)
{
  // The platform is chosen while the application object is being built, so this must stand before
  // it. Offscreen lets the tool run without a display and replaces a value set in the environment.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // Text drawing needs this object for its fonts, so it has to exist before the first picture with
  // letters is drawn.
  QGuiApplication app(argc, argv);
  const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
  QDir().mkpath(out);
  bool ok = true;
  // With &= the call on the right runs even when ok is already false, so one unwritable file does
  // not keep the rest from being written; && would skip them. The exit code still tells of the
  // failure.
  ok &= Save(InfoBanner(), out + "/JPG_INFOWIN.jpg", "JPG", 92);
  ok &= Save(HintSample(true), out + "/JPG_HDBLUE.jpg", "JPG", 92);
  ok &= Save(HintSample(false), out + "/JPG_HDGRAY.jpg", "JPG", 92);
  ok &= Save(BlancoPhoto(), out + "/BLANCO_PHOTO.bmp", "BMP");
  ok &= Save(HandCursorImage(true), out + "/QVCUR_LINK.png", "PNG");
  ok &= Save(HandCursorImage(false), out + "/QVCUR_HAND.png", "PNG");

  for (const auto& [name, glyph] : Symbols())
    for (int size : {16, 32}) {
      // The size fills the first place and the name the second, giving for example
      // MB16_TERM_NEW.png and MB32_TERM_NEW.png. Each size is drawn afresh from the shapes, not
      // reduced from the larger picture.
      const QString file = QStringLiteral("MB%1_%2.png").arg(size).arg(name);
      ok &= Save(Render(glyph, size), out + "/" + file, "PNG");
    }
  return ok ? 0 : 1;
}
