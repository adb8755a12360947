/*
 * Decodes PNG data a strip of rows at a time and turns a page into a JPEG or a reduced picture.
 * Building a TPngStripReader reads the header and sets up conversions, so that rows arrive as
 * 8-bit gray or 32-bit RGB; ReadRows then hands them out once, from top to bottom. PngPageJpeg
 * feeds them to an encoder, PngPageReduced averages them in blocks. Both ask Ok first and then
 * Failed: with neither set, the picture is decoded whole. Damage can also show up midway, so both
 * ask Failed again after the last strip.
 */
#include "PngStrips.h"

#include "JpegPdf.h"

#include <QPainter>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <vector>

#include <png.h>

// libpng reports a fatal error by jumping back to the setjmp of the call that failed. Each
// call into the library sits in a function of its own with nothing that has a destructor
// in its frame, so the jump skips no cleanup.
struct TPngStripReader::TState {
  png_structp Png = nullptr;
  png_infop Info = nullptr;
  const QByteArray Data;
  qsizetype At = 0;
  QSize Size;
  bool Gray = false;
  bool Ok = false;
  bool Failed = false;
  png_uint_32 RowsLeft = 0;
  int Dpi = 0;

  explicit TState(const QByteArray& data) : Data(data) {}
};

namespace {

constexpr png_uint_32 PngStripMaxSide = 20000;

// A request for more than the remaining bytes ends in png_error, which does not return, so the
// copy below runs only with enough data. With 100 bytes and At at 96, a request for 4 passes and
// one for 5 fails.
void PngStripsRead(png_structp png, png_bytep out, png_size_t length)
{
  auto* s = static_cast<TPngStripReader::TState*>(png_get_io_ptr(png));
  if (qsizetype(length) > s->Data.size() - s->At)
    png_error(png, "cut off");
  std::memcpy(out, s->Data.constData() + s->At, length);
  s->At += qsizetype(length);
}

// Warnings (an unknown chunk, a wrong checksum in an ancillary one) change no pixel.
void PngStripsWarning(png_structp, png_const_charp) {}

[[noreturn]] void PngStripsError(png_structp png, png_const_charp)
{
  png_longjmp(png, 1);
}

bool PngStripsStart(TPngStripReader::TState& s)
{
  if (setjmp(png_jmpbuf(s.Png)))
    return false;
  png_set_read_fn(s.Png, &s, &PngStripsRead);
  png_read_info(s.Png, s.Info);
  const png_uint_32 width = png_get_image_width(s.Png, s.Info);
  const png_uint_32 height = png_get_image_height(s.Png, s.Info);
  const int type = png_get_color_type(s.Png, s.Info);
  const int depth = png_get_bit_depth(s.Png, s.Info);
  // No scanned page is larger; a small file can claim a huge picture of one colour that
  // would keep the reader busy for minutes.
  if (width == 0 || height == 0 || width > PngStripMaxSide || height > PngStripMaxSide)
    return false;
  // Interlaced rows arrive in seven passes over the whole picture, so no strip would be final
  // before the last pass.
  if (png_get_interlace_type(s.Png, s.Info) != PNG_INTERLACE_NONE || png_get_valid(s.Png, s.Info, PNG_INFO_tRNS)
      || (type & PNG_COLOR_MASK_ALPHA))
    return true; // readable, but not as strips
  s.Gray = type == PNG_COLOR_TYPE_GRAY;
  if (depth == 16)
    png_set_scale_16(s.Png);
  if (s.Gray && depth < 8)
    png_set_expand_gray_1_2_4_to_8(s.Png);
  if (type == PNG_COLOR_TYPE_PALETTE)
    png_set_palette_to_rgb(s.Png);
  if (!s.Gray) {
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    // Format_RGB32 is B, G, R, 0xff in memory.
    png_set_bgr(s.Png);
    png_set_filler(s.Png, 0xff, PNG_FILLER_AFTER);
#else
    png_set_filler(s.Png, 0xff, PNG_FILLER_BEFORE);
#endif
  }
  // Applies the conversions chosen above to the row information; without it the size check below
  // would still see the row length stored in the file.
  png_read_update_info(s.Png, s.Info);
  // The strip formats hold 1 or 4 bytes per pixel: a row 2480 wide must come to 2480 or 9920
  // bytes, or libpng would write past or short of the scan line.
  if (png_get_rowbytes(s.Png, s.Info) != png_size_t(width) * (s.Gray ? 1 : 4))
    return true;
  s.Size = QSize(int(width), int(height));
  s.RowsLeft = height;
  // 11811 pixels per metre give 299.9994, rounded to 300 dpi. libpng returns 0 when the file gives
  // no metric unit, and Dpi then keeps its 0.
  if (const png_uint_32 perMetre = png_get_x_pixels_per_meter(s.Png, s.Info); perMetre > 0)
    s.Dpi = qRound(perMetre * 0.0254);
  s.Ok = true;
  return true;
}

bool PngStripsRows(TPngStripReader::TState& s, png_bytepp rows, png_uint_32 count)
{
  // The jump target set in PngStripsStart ended with that call, so it is set anew for each batch
  // of rows.
  if (setjmp(png_jmpbuf(s.Png)))
    return false;
  png_read_rows(s.Png, rows, nullptr, count);
  return true;
}

} // namespace

TPngStripReader::TPngStripReader(const QByteArray& png) : FState(std::make_unique<TState>(png))
{
  TState& s = *FState;
  s.Png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &s, &PngStripsError, &PngStripsWarning);
  if (s.Png)
    s.Info = png_create_info_struct(s.Png);
  // Evaluated from left to right, so the signature is compared only with 8 bytes present, and
  // reading starts only with both structs created.
  s.Failed = !s.Info || png.size() < 8 || png_sig_cmp(reinterpret_cast<png_const_bytep>(png.constData()), 0, 8) != 0
             || !PngStripsStart(s);
  s.Ok = s.Ok && !s.Failed;
}

TPngStripReader::~TPngStripReader()
{
  if (FState->Png)
    png_destroy_read_struct(&FState->Png, FState->Info ? &FState->Info : nullptr, nullptr);
}

bool TPngStripReader::Ok() const { return FState->Ok; }
QSize TPngStripReader::Size() const { return FState->Size; }
bool TPngStripReader::Gray() const { return FState->Gray; }
bool TPngStripReader::Failed() const { return FState->Failed; }
int TPngStripReader::Dpi() const { return FState->Dpi; }

int TPngStripReader::ReadRows(QImage& strip)
{
  TState& s = *FState;
  if (!s.Ok || s.Failed || s.RowsLeft == 0 || strip.format() != StripFormat() || strip.width() != s.Size.width()
      || strip.height() <= 0)
    return 0;
  const png_uint_32 count = std::min(s.RowsLeft, png_uint_32(strip.height()));
  std::vector<png_bytep> rows(count);
  for (png_uint_32 y = 0; y < count; ++y)
    rows[y] = strip.scanLine(int(y));
  if (!PngStripsRows(s, rows.data(), count)) {
    s.Failed = true;
    return 0;
  }
  s.RowsLeft -= count;
  return int(count);
}

namespace {

// Rows per strip: a few hundred kilobytes, which stay in the heap from strip to strip.
constexpr int PngStripRows = 64;

} // namespace

QByteArray PngPageJpeg(const QByteArray& png, int quality)
{
  TPngStripReader reader(png);
  if (!reader.Ok())
    return reader.Failed() ? QByteArray() : JpegBytes(QImage::fromData(png, "PNG"), quality);
  TJpegStripEncoder encoder(reader.Size(), quality, reader.Gray(), reader.Dpi());
  QImage strip(reader.Size().width(), PngStripRows, reader.StripFormat());
  if (strip.isNull())
    return {};
  // ReadRows answers 0 both at the end and on damage; the Failed check afterwards keeps a
  // half-read page from being finished as a JPEG.
  for (int rows; (rows = reader.ReadRows(strip)) > 0;)
    if (!encoder.AddRows(strip, rows))
      return {};
  return reader.Failed() ? QByteArray() : encoder.Finish();
}

QImage PngPageReduced(const QByteArray& png, QSize box)
{
  TPngStripReader reader(png);
  if (!reader.Ok()) {
    if (reader.Failed())
      return {};
    const QImage page = QImage::fromData(png, "PNG");
    if (page.isNull())
      return {};
    const QSize size = page.size().boundedTo(page.size().scaled(box, Qt::KeepAspectRatio)).expandedTo(QSize(1, 1));
    return page.convertToFormat(QImage::Format_RGB32).scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  }
  const QSize page = reader.Size();
  // A picture of 20000 x 10 scaled into 310 x 430 would become 310 x 0; expandedTo keeps one row,
  // which also keeps the divisions for k defined.
  const QSize wanted = page.boundedTo(page.scaled(box, Qt::KeepAspectRatio)).expandedTo(QSize(1, 1));
  // Whole blocks of k x k pixels are averaged first; the small rest of the way is Qt's
  // own smooth scaling, which averages as well.
  const int k = std::max(1, std::min(page.width() / wanted.width(), page.height() / wanted.height()));
  // Rounded up, so a partial block at the right or bottom edge gets a pixel of its own. A page of
  // 2480 x 3437 for a box of 310 x 430 has k = min(8, 7) = 7 and reduces to 355 x 491, the last
  // column averaging only 2 pixels across.
  const int outW = (page.width() + k - 1) / k;
  const int outH = (page.height() + k - 1) / k;
  QImage reduced(outW, outH, QImage::Format_RGB32);
  QImage strip(page.width(), k * std::max(1, PngStripRows / k), reader.StripFormat());
  if (reduced.isNull() || strip.isNull())
    return {};
  const bool gray = reader.Gray();
  std::vector<quint32> sums(static_cast<size_t>(outW) * 3);
  std::vector<quint32> counts(static_cast<size_t>(outW));
  int outY = 0;
  int rowsInBlock = 0;
  auto flush = [&] {
    auto* out = reinterpret_cast<QRgb*>(reduced.scanLine(outY));
    for (int x = 0; x < outW; ++x) {
      // counts holds the pixels really added, so smaller blocks at the edges are not darkened by a
      // division by k x k.
      const quint32 n = std::max<quint32>(1, counts[size_t(x)]);
      out[x] = qRgb(int(sums[size_t(x) * 3] / n), int(sums[size_t(x) * 3 + 1] / n), int(sums[size_t(x) * 3 + 2] / n));
    }
    std::fill(sums.begin(), sums.end(), 0);
    std::fill(counts.begin(), counts.end(), 0);
    ++outY;
    rowsInBlock = 0;
  };
  for (int rows; (rows = reader.ReadRows(strip)) > 0;) {
    for (int y = 0; y < rows; ++y) {
      const uchar* line = strip.constScanLine(y);
      for (int x = 0; x < page.width(); ++x) {
        const size_t o = size_t(x / k);
        if (gray) {
          const quint32 v = line[x];
          sums[o * 3] += v;
          sums[o * 3 + 1] += v;
          sums[o * 3 + 2] += v;
        } else {
          const QRgb c = reinterpret_cast<const QRgb*>(line)[x];
          sums[o * 3] += quint32(qRed(c));
          sums[o * 3 + 1] += quint32(qGreen(c));
          sums[o * 3 + 2] += quint32(qBlue(c));
        }
        ++counts[o];
      }
      if (++rowsInBlock == k)
        flush();
    }
  }
  if (rowsInBlock > 0)
    flush();
  if (reader.Failed() || outY != outH)
    return {};
  if (reduced.size() == wanted)
    return reduced;
  return reduced.scaled(wanted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}
