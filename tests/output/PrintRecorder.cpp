/*
 * Replays a recorded page onto a paint device that keeps a list of what is drawn. RecordPage opens
 * a painter on the device; Qt reports changes of pen, brush, font and transform to updateState and
 * then calls the draw functions, which use the saved state and append to the recording. The device
 * owns that recording and the engine holds a reference to it. Positions go through the transform
 * before they are stored, so the lookups compare page coordinates.
 */
#include "PrintRecorder.h"

#include <QPainter>
#include <QPainterPath>
#include <QPicture>
#include <QTextItem>

#include <cmath>

QStringList TPageRecording::TextList() const
{
  QStringList list;
  for (const auto& t : Texts)
    list << t.Text;
  return list;
}

// The pointer leads into Texts, so it is valid only while the recording lives and its list is
// unchanged.
const TRecordedText* TPageRecording::Find(const QString& text) const
{
  for (const auto& t : Texts)
    if (t.Text == text)
      return &t;
  return nullptr;
}

const TRecordedText* TPageRecording::FindPrefix(const QString& prefix) const
{
  for (const auto& t : Texts)
    if (t.Text.startsWith(prefix))
      return &t;
  return nullptr;
}

int TPageRecording::Count(const QString& text) const
{
  int n = 0;
  for (const auto& t : Texts)
    n += t.Text == text;
  return n;
}

// The lower bound gives way by 0.01 for rounding: a top of 300 takes texts from 299.99 up to, but
// not including, 301.
QStringList TPageRecording::TextsAt(double top) const
{
  QStringList list;
  for (const auto& t : Texts)
    if (t.Top >= top - 0.01 && t.Top < top + 1)
      list << t.Text;
  return list;
}

// Compares the end points in the order they were drawn, so a line drawn from the other end does
// not match.
bool TPageRecording::HasLine(double x1, double y1, double x2, double y2, double tolerance) const
{
  for (const auto& l : Lines) {
    const QLineF& g = l.Line;
    if (std::abs(g.x1() - x1) <= tolerance && std::abs(g.y1() - y1) <= tolerance &&
        std::abs(g.x2() - x2) <= tolerance && std::abs(g.y2() - y2) <= tolerance)
      return true;
  }
  return false;
}

TPageRecording RecordPage(const QPicture& page)
{
  TRecordingDevice device;
  {
    // The inner block ends the painter before the recording is copied out. The device is declared
    // first because it must outlive its painter.
    QPainter p(&device);
    p.drawPicture(0, 0, page);
  }
  return device.Recording;
}

// Claiming all features makes Qt pass transforms on instead of applying them itself, which is why
// the draw functions map their own coordinates.
TRecordingEngine::TRecordingEngine(TPageRecording& out) : QPaintEngine(QPaintEngine::AllFeatures), FOut(out) {}

// Only the flagged parts have changed; the others keep their earlier values.
void TRecordingEngine::updateState(const QPaintEngineState& state)
{
  const auto flags = state.state();
  if (flags & DirtyPen)
    FPen = state.pen();
  if (flags & DirtyBrush)
    FBrush = state.brush();
  if (flags & DirtyFont)
    FFont = state.font();
  if (flags & DirtyTransform)
    FTransform = state.transform();
}

QPointF TRecordingEngine::Map(const QPointF& p) const { return FTransform.map(p); }

// Qt passes the baseline point, and the top is that less the ascent: baseline 342 and ascent 42
// give 300. The ascent is not transformed, so Top fits pages replayed at one unit per unit.
// PixelSize is -1 for a font whose size was set in points.
void TRecordingEngine::drawTextItem(const QPointF& p, const QTextItem& item)
{
  TRecordedText t;
  t.Text = item.text();
  const QPointF at = Map(p);
  t.X = at.x();
  t.Baseline = at.y();
  t.Top = at.y() - item.ascent();
  const QFont f = item.font();
  t.PixelSize = f.pixelSize();
  t.Bold = f.bold();
  t.Italic = f.italic();
  t.Color = FPen.color();
  FOut.Texts.append(t);
}

void TRecordingEngine::drawLines(const QLineF* lines, int count)
{
  for (int i = 0; i < count; ++i)
    FOut.Lines.append({QLineF(Map(lines[i].p1()), Map(lines[i].p2())), FPen.color(), FPen.widthF()});
}

void TRecordingEngine::drawLines(const QLine* lines, int count)
{
  for (int i = 0; i < count; ++i)
    FOut.Lines.append({QLineF(Map(lines[i].p1()), Map(lines[i].p2())), FPen.color(), FPen.widthF()});
}

// A rectangle with both brush and pen is recorded twice, once in Fills and once in Paths; with
// neither it leaves no trace.
void TRecordingEngine::drawRects(const QRectF* rects, int count)
{
  for (int i = 0; i < count; ++i) {
    const QRectF r = FTransform.mapRect(rects[i]);
    if (FBrush.style() != Qt::NoBrush)
      FOut.Fills.append({r, FBrush.color()});
    if (FPen.style() != Qt::NoPen)
      FOut.Paths.append(r);
  }
}

// Converts each rectangle and passes it to the overload above, so both follow the same rules.
void TRecordingEngine::drawRects(const QRect* rects, int count)
{
  for (int i = 0; i < count; ++i) {
    const QRectF r(rects[i]);
    drawRects(&r, 1);
  }
}

void TRecordingEngine::drawPath(const QPainterPath& path)
{
  // A painter may hand lines and rectangles on as paths; they are recorded as what they are.
  const QPainterPath mapped = FTransform.map(path);
  // Two elements, a move and a line, are a single straight line. Other paths are reduced to their
  // bounding rectangle.
  if (mapped.elementCount() == 2 && mapped.elementAt(1).isLineTo()) {
    FOut.Lines.append({QLineF(mapped.elementAt(0), mapped.elementAt(1)), FPen.color(), FPen.widthF()});
    return;
  }
  if (FBrush.style() != Qt::NoBrush)
    FOut.Fills.append({mapped.boundingRect(), FBrush.color()});
  if (FPen.style() != Qt::NoPen)
    FOut.Paths.append(mapped.boundingRect());
}

void TRecordingEngine::drawPolygon(const QPointF* points, int count, PolygonDrawMode mode)
{
  // An open polyline of two points is a plain line and goes to Lines, where HasLine can find it.
  // Other polygons leave only their bounds in Paths.
  if (count == 2 && mode == PolylineMode) {
    FOut.Lines.append({QLineF(Map(points[0]), Map(points[1])), FPen.color(), FPen.widthF()});
    return;
  }
  QPolygonF poly;
  for (int i = 0; i < count; ++i)
    poly << Map(points[i]);
  FOut.Paths.append(poly.boundingRect());
}

// Keeps just the target rectangle, so tests can check an image's place and size but not its
// content.
void TRecordingEngine::drawPixmap(const QRectF& r, const QPixmap&, const QRectF&)
{
  FOut.Images.append(FTransform.mapRect(r));
}

void TRecordingEngine::drawImage(const QRectF& r, const QImage&, const QRectF&, Qt::ImageConversionFlags)
{
  FOut.Images.append(FTransform.mapRect(r));
}

// Recording is declared before FEngine, so it exists when the engine takes its reference and is
// destroyed after the engine.
TRecordingDevice::TRecordingDevice() : FEngine(std::make_unique<TRecordingEngine>(Recording)) {}
TRecordingDevice::~TRecordingDevice() = default;

int TRecordingDevice::metric(PaintDeviceMetric metric) const
{
  // The resolution a page is recorded with, so it replays one unit per unit.
  static const int dpi = QPicture().logicalDpiX();
  // Width and height equal the page's units: 2480 over 210 mm is about 11.8 units per mm, or 300
  // per inch. The reported resolution is the picture's instead, so fonts are not rescaled on
  // replay.
  switch (metric) {
  case PdmWidth: return 2480;
  case PdmHeight: return 3437;
  case PdmWidthMM: return 210;
  case PdmHeightMM: return 291;
  case PdmNumColors: return 0x7fffffff;
  case PdmDepth: return 32;
  case PdmDpiX:
  case PdmDpiY:
  case PdmPhysicalDpiX:
  case PdmPhysicalDpiY: return dpi;
  case PdmDevicePixelRatio: return 1;
  // Qt expects this ratio as an integer multiplied by its own fixed scale.
  case PdmDevicePixelRatioScaled: return int(QPaintDevice::devicePixelRatioFScale());
  default: return 0;
  }
}
