#pragma once

// The page model of every printed layout: up to ten recorded vector pages of 2480 x 3437
// units (the A4 width at 300 dpi; 3437 rows), the footer on each page, the page numbers
// of a finished set and the ten-page limit. A layout draws on Canvas(), the painter of the
// newest page; preview and printer play the finished recordings at any size.

#include <QColor>
#include <QFont>
#include <QPicture>
#include <QRect>
#include <QString>

#include <memory>
#include <vector>

class QImage;
class QPainter;
class QPaintDevice;
class TPrintCanvas;

constexpr int PrintPageWidth = 2480;
constexpr int PrintPageHeight = 3437;
constexpr int MaxPrintPages = 10;

// The information box a layout shows when its data do not fit on ten pages.
extern const char* const PageLimitMessage;
// The footer line at (200, 3300) of every page.
QString PrintFooterText();

class TPrintPages {
public:
  TPrintPages();
  ~TPrintPages();
  TPrintPages(const TPrintPages&) = delete;
  TPrintPages& operator=(const TPrintPages&) = delete;

  // Starts page PagesCount() + 1: white, clear brush, Arial 42, the footer line, and makes
  // it the drawing canvas. Refuses (false, nothing changed) an eleventh page, so no
  // layout can ever build more than ten.
  bool AddPrintPage();
  int PagesCount() const { return int(FPages.size()); }
  bool CanAddPage() const { return PagesCount() < MaxPrintPages; }
  // The painter of the newest page while the set is open. Q_ASSERTs an open page.
  TPrintCanvas& Canvas();
  bool IsOpen() const { return !FCanvas.empty(); }

  // "Seite i von n" at x = 1240 - (characters of the text) div 2, y = 50, on page index.
  void DrawPageNumber(int index, int count);
  // The last step of every layout: page numbers when there is more than one page, then
  // the canvases are closed, which completes the recordings.
  void FinishPages();
  // Drops every page (also open ones).
  void Clear();

  // A finished page, 1-based.
  const QPicture& Page(int index) const;
  std::vector<const QPicture*> PageList() const;

private:
  std::vector<std::unique_ptr<QPicture>> FPages;
  std::vector<std::unique_ptr<TPrintCanvas>> FCanvas;
};

// Plays a recorded page stretched over target on the painter's device (aspect not kept).
// A picture replays in the resolution of the device it was recorded for; the painter's
// device may have another (a PDF writer has 1200 dpi), which is compensated here.
void PlayPrintPage(QPainter& painter, const QPicture& page, const QRectF& target);
// The page played at size into a new image (white ground).
QImage RenderPrintPage(const QPicture& page, const QSize& size);
// A new RGB32 image; one of many megabytes (a whole letter page) is asked for in large
// memory pages where the system gives them on request.
QImage NewPageImage(const QSize& size);
// The rows from top of the page played at size into strip (white ground first), so a
// large page can be made a strip at a time in one small picture.
void RenderPrintStrip(QImage& strip, const QPicture& page, const QSize& size, int top);

// --- Drawing in page units, shared by all layouts ---

namespace PrintColors {
// Given as $00BBGGRR in the layouts' tables; written here as 0xRRGGBB.
constexpr QRgb Black = 0x000000;
constexpr QRgb Grey = 0x646464;      // $00646464: separators and table lines
constexpr QRgb LightGrey = 0xB9B9B9; // $00B9B9B9: row separators, quarter-hour lines
constexpr QRgb HeadFill = 0xEEEDEF;  // $00EFEDEE: header bands
} // namespace PrintColors

// Arial (Liberation Sans) with the given character height in page units as pixel size.
QFont PrintFont(int height, bool bold = false, bool italic = false);

// The drawing canvas of a page as the layouts use it: a font with its own colour beside
// the pen, texts placed by their top-left corner, rectangles given by their left, top,
// right and bottom edges with right and bottom outside, metrics of the page device.
class TPrintCanvas {
public:
  explicit TPrintCanvas(QPaintDevice* device);
  ~TPrintCanvas();
  TPrintCanvas(const TPrintCanvas&) = delete;
  TPrintCanvas& operator=(const TPrintCanvas&) = delete;

  bool IsActive() const;
  void End();
  QPainter& Painter() { return *FPainter; }

  void SetFont(int height, bool bold = false, bool italic = false, QRgb color = PrintColors::Black);
  // A solid pen of the colour and width for lines and frames.
  void SetPen(QRgb color, int width = 2);
  void TextOut(int x, int y, const QString& text);
  int TextWidth(const QString& text);
  int TextHeight(const QString& text);
  // The font of SetFont at the largest height up to height at which text is at most width
  // wide, and that height: a head stays inside its column whatever the date or the fonts
  // of the system.
  int SetFontToFit(const QString& text, int width, int height, bool bold = false, QRgb color = PrintColors::Black);
  // Cut one character at a time from the end until the text is at most width wide.
  QString Shorten(const QString& text, int width);
  // Both end points drawn.
  void Line(int x1, int y1, int x2, int y2);
  void Frame(int left, int top, int right, int bottom);
  void Fill(int left, int top, int right, int bottom, QRgb color);
  void RoundFrame(int left, int top, int right, int bottom, int corner);
  // The vertical two-colour gradient of the appointment boxes.
  void GradientFill(const QRect& rect, QRgb top, QRgb bottom);
  void StretchImage(const QRect& rect, const QImage& image);
  // A 32 x 32 icon of the print artwork at its own size, top-left at (x, y).
  void DrawIcon(int x, int y, const QString& name);
  // The wrapped text block: (left, y)-(right, y + 100) grown to the height of the text
  // wrapped at word boundaries; an empty text takes the height of one line ("X") and
  // draws nothing. Returns the block's bottom.
  int WrappedTextBlock(int left, int y, int right, const QString& text);

private:
  std::unique_ptr<QPainter> FPainter;
  QRgb FFontColor = PrintColors::Black;
};
