/*
 * Records the print pages and replays them at whatever size the output needs. AddPrintPage opens a
 * QPicture with a TPrintCanvas on it, and Canvas gives the newest one to draw on. The canvases
 * stay open until FinishPages, since the page numbers need the final count; a QPicture can be
 * replayed only once its painter has ended, so replay must come after that. PlayPrintPage maps
 * page units onto a target rectangle, and the image and strip functions build on it.
 */
#include "PrintPages.h"

#include "GraphFill.h"
#include "PrintIcons.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstdlib>

#include <sys/mman.h>

const char* const PageLimitMessage =
    "Da die max. Seitenzahl erreicht wurde, können nicht alle Daten\n"
    "gedruckt werden! Bitte schränken Sie Ihre Auswahl ein.";

QString PrintFooterText()
{
  // The title once: the maker's notice after it used to name the program a second time.
  return QStringLiteral("Marlevio Organizer  Ihr Organizer für Termine, Kontakte, Aufgaben und Dokumente");
}

TPrintPages::TPrintPages() = default;
TPrintPages::~TPrintPages() { Clear(); }

bool TPrintPages::AddPrintPage()
{
  if (!CanAddPage())
    return false;
  auto page = std::make_unique<QPicture>();
  page->setBoundingRect(QRect(0, 0, PrintPageWidth, PrintPageHeight));
  auto canvas = std::make_unique<TPrintCanvas>(page.get());
  // A page that cannot be recorded is dropped before either list grows, so FPages and FCanvas keep
  // matching indexes.
  if (!canvas->IsActive())
    return false;
  canvas->Fill(0, 0, PrintPageWidth, PrintPageHeight, 0xFFFFFF);
  // What runs below the page's lower edge is cut off there.
  canvas->Painter().setClipRect(QRect(0, 0, PrintPageWidth, PrintPageHeight));
  canvas->SetFont(42);
  canvas->TextOut(200, 3300, PrintFooterText());
  FPages.push_back(std::move(page));
  FCanvas.push_back(std::move(canvas));
  return true;
}

TPrintCanvas& TPrintPages::Canvas()
{
  Q_ASSERT(!FCanvas.empty() && FCanvas.back());
  return *FCanvas.back();
}

void TPrintPages::DrawPageNumber(int index, int count)
{
  if (index < 1 || index > int(FCanvas.size()) || !FCanvas[index - 1])
    return;
  TPrintCanvas& p = *FCanvas[index - 1];
  p.SetFont(42);
  const QString text = QStringLiteral("Seite %1 von %2").arg(index).arg(count);
  // The offset counts characters, not pixels, as the page numbers always have.
  p.TextOut(1240 - int(text.size()) / 2, 50, text);
}

// A single page gets no number. Afterwards FCanvas is empty, so Canvas has nothing to return and
// DrawPageNumber does nothing.
void TPrintPages::FinishPages()
{
  if (PagesCount() > 1)
    for (int i = 1; i <= PagesCount(); ++i)
      DrawPageNumber(i, PagesCount());
  for (auto& canvas : FCanvas)
    canvas->End();
  FCanvas.clear();
}

void TPrintPages::Clear()
{
  for (auto& canvas : FCanvas)
    canvas->End();
  // The painters go first: each records into a picture that FPages owns.
  FCanvas.clear();
  FPages.clear();
}

const QPicture& TPrintPages::Page(int index) const
{
  Q_ASSERT(index >= 1 && index <= PagesCount());
  return *FPages[std::clamp(index, 1, PagesCount()) - 1];
}

std::vector<const QPicture*> TPrintPages::PageList() const
{
  std::vector<const QPicture*> list;
  for (const auto& page : FPages)
    list.push_back(page.get());
  return list;
}

void PlayPrintPage(QPainter& painter, const QPicture& page, const QRectF& target)
{
  const QPaintDevice* device = painter.device();
  // QPicture replays scaled by (device dpi / recording dpi); undo that factor.
  const double compX = device ? double(page.logicalDpiX()) / device->logicalDpiX() : 1.0;
  const double compY = device ? double(page.logicalDpiY()) / device->logicalDpiY() : 1.0;
  painter.save();
  painter.translate(target.topLeft());
  // With a 96 dpi recording on a 300 dpi device compX is 0.32, which cancels the 3.125 of the
  // replay; a target 4960 wide then draws page units at exactly twice their size.
  painter.scale(target.width() / PrintPageWidth * compX, target.height() / PrintPageHeight * compY);
  painter.drawPicture(0, 0, page);
  painter.restore();
}

QImage NewPageImage(const QSize& size)
{
  // A letter page at 300 dpi is 34 MB, and most of the time to draw one was the first
  // touch of that new memory: 8,400 pages of 4 KB, each a fault the kernel clears and
  // charges. In 2 MB pages it is a few dozen; where the system gives none on request the
  // memory is the same as before.
  constexpr std::size_t HugePage = std::size_t(2) << 20;
  const QSize s = size.expandedTo(QSize(1, 1));
  const qsizetype bytesPerLine = qsizetype(s.width()) * 4;
  const std::size_t bytes = std::size_t(bytesPerLine) * std::size_t(s.height());
  // A page of 2480 x 3437 takes 34,095,040 bytes and goes on; images under four huge pages use
  // Qt's own memory.
  if (bytes < 4 * HugePage || s.width() > (1 << 20))
    return QImage(s, QImage::Format_RGB32);
  // aligned_alloc wants a multiple of the alignment: 34,095,040 bytes round up to 17 huge pages,
  // 35,651,584 bytes.
  const std::size_t rounded = (bytes + HugePage - 1) / HugePage * HugePage;
  void* memory = std::aligned_alloc(HugePage, rounded);
  if (!memory)
    return QImage(s, QImage::Format_RGB32);
#ifdef MADV_HUGEPAGE
  ::madvise(memory, rounded, MADV_HUGEPAGE);
#endif
  // The lambda frees the buffer when the last QImage sharing it goes. The pixels are not set yet,
  // so they must be filled before use, as RenderPrintStrip does.
  return QImage(static_cast<uchar*>(memory), s.width(), s.height(), bytesPerLine, QImage::Format_RGB32,
                [](void* p) { std::free(p); }, memory);
}

QImage RenderPrintPage(const QPicture& page, const QSize& size)
{
  QImage image = NewPageImage(size);
  RenderPrintStrip(image, page, size, 0);
  return image;
}

void RenderPrintStrip(QImage& strip, const QPicture& page, const QSize& size, int top)
{
  strip.fill(Qt::white);
  QPainter p(&strip);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  // size is the whole page, top the first row wanted: with top 1000 the page's row 1000 lands in
  // row 0 of the strip.
  p.translate(0, -top);
  PlayPrintPage(p, page, QRectF(0, 0, size.width(), size.height()));
}

QFont PrintFont(int height, bool bold, bool italic)
{
  QFont font(QStringLiteral("Liberation Sans"));
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(height);
  font.setBold(bold);
  font.setItalic(italic);
  return font;
}

TPrintCanvas::TPrintCanvas(QPaintDevice* device) : FPainter(std::make_unique<QPainter>())
{
  // A failed begin is not reported here; the painter stays inactive, which IsActive shows.
  if (device && FPainter->begin(device))
    FPainter->setBrush(Qt::NoBrush);
}

TPrintCanvas::~TPrintCanvas() { End(); }

bool TPrintCanvas::IsActive() const { return FPainter->isActive(); }

void TPrintCanvas::End()
{
  if (FPainter->isActive())
    FPainter->end();
}

void TPrintCanvas::SetFont(int height, bool bold, bool italic, QRgb color)
{
  FPainter->setFont(PrintFont(height, bold, italic));
  // QPainter draws text in the pen's colour, so the text colour is kept apart and swapped in by
  // the text methods, leaving the line pen as set.
  FFontColor = color;
}

int TPrintCanvas::SetFontToFit(const QString& text, int width, int height, bool bold, QRgb color)
{
  // Pixel sizes shrink in steps of one; below a third of the height the text would be
  // unreadable anyway and runs on.
  int h = height;
  SetFont(h, bold, false, color);
  // Height 42 goes down to 14 at the lowest. TextWidth measures with the font just set, and the
  // last size tried stays set for the caller.
  while (h > height / 3 && TextWidth(text) > width)
    SetFont(--h, bold, false, color);
  return h;
}

void TPrintCanvas::SetPen(QRgb color, int width)
{
  FPainter->setPen(QPen(QColor::fromRgb(color), width, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
}

void TPrintCanvas::TextOut(int x, int y, const QString& text)
{
  if (text.isEmpty())
    return;
  const QPen pen = FPainter->pen();
  FPainter->setPen(QColor::fromRgb(FFontColor));
  // drawText wants the baseline, while y is the top of the text.
  FPainter->drawText(x, y + FPainter->fontMetrics().ascent(), text);
  FPainter->setPen(pen);
}

int TPrintCanvas::TextWidth(const QString& text) { return FPainter->fontMetrics().horizontalAdvance(text); }

int TPrintCanvas::TextHeight(const QString& text)
{
  return FPainter->fontMetrics().boundingRect(QRect(0, 0, 100000, 100000), 0, text).height();
}

QString TPrintCanvas::Shorten(const QString& text, int width)
{
  QString s = text;
  const QFontMetrics fm = FPainter->fontMetrics();
  // Cuts from the end without dots; if not even one character fits, the result is empty.
  while (!s.isEmpty() && fm.horizontalAdvance(s) > width)
    s.chop(1);
  return s;
}

void TPrintCanvas::Line(int x1, int y1, int x2, int y2) { FPainter->drawLine(x1, y1, x2, y2); }

void TPrintCanvas::Frame(int left, int top, int right, int bottom)
{
  FPainter->setBrush(Qt::NoBrush);
  FPainter->drawRect(QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)));
}

void TPrintCanvas::Fill(int left, int top, int right, int bottom, QRgb color)
{
  // right and bottom lie outside: a QRect made from two points includes both, so (0, 0, 2480,
  // 3437) fills exactly the page.
  FPainter->fillRect(QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)), QColor::fromRgb(color));
}

void TPrintCanvas::RoundFrame(int left, int top, int right, int bottom, int corner)
{
  FPainter->setBrush(Qt::NoBrush);
  // corner is the full width of the rounding while Qt takes the radius: 20 gives 10.
  FPainter->drawRoundedRect(QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)), corner / 2.0, corner / 2.0);
}

void TPrintCanvas::GradientFill(const QRect& rect, QRgb top, QRgb bottom)
{
  GradientFillVertical(*FPainter, rect, {QColor::fromRgb(top), QColor::fromRgb(bottom)});
}


void TPrintCanvas::StretchImage(const QRect& rect, const QImage& image)
{
  FPainter->save();
  FPainter->setRenderHint(QPainter::SmoothPixmapTransform);
  FPainter->drawImage(rect, image);
  FPainter->restore();
}

void TPrintCanvas::DrawIcon(int x, int y, const QString& name)
{
  const QImage& icon = PrintIcon(name);
  if (!icon.isNull())
    FPainter->drawImage(QPoint(x, y), icon);
}

int TPrintCanvas::WrappedTextBlock(int left, int y, int right, const QString& text)
{
  const QRect box(QPoint(left, y), QPoint(right - 1, y + 99));
  const int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;
  // Empty text is measured as one line, so a blank field still moves the returned y down.
  const QRect used =
      FPainter->fontMetrics().boundingRect(box, flags, text.isEmpty() ? QStringLiteral("X") : text);
  if (!text.isEmpty()) {
    const QPen pen = FPainter->pen();
    FPainter->setPen(QColor::fromRgb(FFontColor));
    // The measured height replaces the 100 units of box, so longer text is not cut.
    FPainter->drawText(QRect(box.left(), box.top(), box.width(), used.height()), flags, text);
    FPainter->setPen(pen);
  }
  return y + used.height();
}
