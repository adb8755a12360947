#pragma once

// A paint device that records what is drawn on it instead of pixels: texts with their
// top-left corner, font and colour, lines, rectangles and images, all in page units.
// Pages of the page model are replayed onto it, so tests read positions and texts.

#include <QColor>
#include <QFont>
#include <QLineF>
#include <QList>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPicture>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <memory>

struct TRecordedText {
  QString Text;
  double X = 0, Top = 0, Baseline = 0;
  int PixelSize = 0;
  bool Bold = false, Italic = false;
  QColor Color;
};

struct TRecordedLine {
  QLineF Line;
  QColor Color;
  double Width = 0;
};

struct TRecordedRect {
  QRectF Rect;
  QColor Fill;
};

struct TPageRecording {
  QList<TRecordedText> Texts;
  QList<TRecordedLine> Lines;
  QList<TRecordedRect> Fills;
  QList<QRectF> Images;
  QList<QRectF> Paths; // bounding rectangles of outlines such as rounded frames

  QStringList TextList() const;
  // The first text equal to text / starting with prefix; nullptr when there is none.
  const TRecordedText* Find(const QString& text) const;
  const TRecordedText* FindPrefix(const QString& prefix) const;
  int Count(const QString& text) const;
  // Texts whose top lies in [top, top + 1).
  QStringList TextsAt(double top) const;
  bool HasLine(double x1, double y1, double x2, double y2, double tolerance = 0.5) const;
};

// Plays a recorded page (2480 x 3437 units) onto the recorder and returns what it drew.
TPageRecording RecordPage(const QPicture& page);

class TRecordingDevice;

class TRecordingEngine final : public QPaintEngine {
public:
  explicit TRecordingEngine(TPageRecording& out);
  bool begin(QPaintDevice*) override { return true; }
  bool end() override { return true; }
  void updateState(const QPaintEngineState& state) override;
  void drawTextItem(const QPointF& p, const QTextItem& item) override;
  void drawLines(const QLineF* lines, int count) override;
  void drawLines(const QLine* lines, int count) override;
  void drawRects(const QRectF* rects, int count) override;
  void drawRects(const QRect* rects, int count) override;
  void drawPath(const QPainterPath& path) override;
  void drawPolygon(const QPointF* points, int count, PolygonDrawMode mode) override;
  void drawPixmap(const QRectF& r, const QPixmap& pm, const QRectF& sr) override;
  void drawImage(const QRectF& r, const QImage& image, const QRectF& sr, Qt::ImageConversionFlags flags) override;
  Type type() const override { return QPaintEngine::User; }

private:
  QPointF Map(const QPointF& p) const;
  TPageRecording& FOut;
  QPen FPen;
  QBrush FBrush;
  QFont FFont;
  QTransform FTransform;
};

class TRecordingDevice final : public QPaintDevice {
public:
  TRecordingDevice();
  ~TRecordingDevice() override;
  QPaintEngine* paintEngine() const override { return FEngine.get(); }
  TPageRecording Recording;

protected:
  int metric(PaintDeviceMetric metric) const override;

private:
  std::unique_ptr<TRecordingEngine> FEngine;
};
