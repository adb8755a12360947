#include "PictureResolution.h"

#include <QByteArray>
#include <QIODevice>

namespace {

constexpr char StatedResolutionKey[] = "Marlevio-StatedResolution";

// Bytes of the file at pos; fewer where the file ends.
QByteArray HeaderBytesAt(QIODevice& file, qint64 pos, qint64 count)
{
  if (pos < 0 || pos >= file.size() || !file.seek(pos))
    return {};
  return file.read(count);
}

quint32 HeaderBig16(const QByteArray& b, int at) { return quint32(uchar(b[at])) << 8 | uchar(b[at + 1]); }
quint32 HeaderBig32(const QByteArray& b, int at) { return HeaderBig16(b, at) << 16 | HeaderBig16(b, at + 2); }
quint32 HeaderLittle16(const QByteArray& b, int at) { return quint32(uchar(b[at + 1])) << 8 | uchar(b[at]); }
quint32 HeaderLittle32(const QByteArray& b, int at) { return HeaderLittle16(b, at + 2) << 16 | HeaderLittle16(b, at); }

// libjpeg takes the density of the JFIF segment; units 1 are per inch, 2 per cm, 0 an
// aspect ratio only.
bool JpegStatesResolution(QIODevice& file)
{
  qint64 pos = 2;
  for (int segments = 0; segments < 1000; ++segments) {
    const QByteArray head = HeaderBytesAt(file, pos, 4);
    if (head.size() < 2 || uchar(head[0]) != 0xFF)
      return false;
    const uchar marker = uchar(head[1]);
    if (marker == 0xFF) { // fill byte
      ++pos;
      continue;
    }
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) {
      pos += 2;
      continue;
    }
    if (marker == 0xDA || marker == 0xD9 || head.size() < 4)
      return false;
    const quint32 length = HeaderBig16(head, 2);
    if (length < 2)
      return false;
    if (marker == 0xE0) {
      const QByteArray jfif = HeaderBytesAt(file, pos + 4, 12);
      if (jfif.size() == 12 && jfif.startsWith(QByteArrayLiteral("JFIF\0")))
        return (jfif[7] == 1 || jfif[7] == 2) && HeaderBig16(jfif, 8) > 0 && HeaderBig16(jfif, 10) > 0;
    }
    pos += 2 + length;
  }
  return false;
}

// pHYs comes before the first image data; unit 1 is the metre, 0 an aspect ratio only.
bool PngStatesResolution(QIODevice& file)
{
  qint64 pos = 8;
  for (int chunks = 0; chunks < 100000; ++chunks) {
    const QByteArray head = HeaderBytesAt(file, pos, 8);
    if (head.size() < 8)
      return false;
    const quint32 length = HeaderBig32(head, 0);
    const QByteArray type = head.mid(4, 4);
    if (type == "IDAT" || type == "IEND")
      return false;
    if (type == "pHYs") {
      const QByteArray data = HeaderBytesAt(file, pos + 8, 9);
      return length >= 9 && data.size() == 9 && data[8] == 1 && HeaderBig32(data, 0) > 0 && HeaderBig32(data, 4) > 0;
    }
    pos += 12 + qint64(length);
  }
  return false;
}

// The pixels per metre of an info header (40 bytes or more; the old 12-byte core header
// has none), signed numbers.
bool BmpStatesResolution(QIODevice& file)
{
  const QByteArray head = HeaderBytesAt(file, 14, 32);
  return head.size() == 32 && HeaderLittle32(head, 0) >= 40 && qint32(HeaderLittle32(head, 24)) > 0
         && qint32(HeaderLittle32(head, 28)) > 0;
}

// X and Y resolution (rationals) of the first directory; the unit is the inch unless the
// directory says 1 (none) or 3 (cm).
bool TiffStatesResolution(QIODevice& file, bool little)
{
  const auto u16 = [little](const QByteArray& b, int at) { return little ? HeaderLittle16(b, at) : HeaderBig16(b, at); };
  const auto u32 = [little](const QByteArray& b, int at) { return little ? HeaderLittle32(b, at) : HeaderBig32(b, at); };
  const QByteArray start = HeaderBytesAt(file, 4, 4);
  if (start.size() < 4)
    return false;
  const qint64 directory = u32(start, 0);
  const QByteArray count = HeaderBytesAt(file, directory, 2);
  if (count.size() < 2)
    return false;
  const QByteArray entries = HeaderBytesAt(file, directory + 2, qint64(u16(count, 0)) * 12);
  const auto positive = [&](quint32 offset) {
    const QByteArray r = HeaderBytesAt(file, offset, 8);
    return r.size() == 8 && u32(r, 0) > 0 && u32(r, 4) > 0;
  };
  bool x = false;
  bool y = false;
  quint32 unit = 2;
  for (int at = 0; at + 12 <= entries.size(); at += 12) {
    const quint32 tag = u16(entries, at);
    const quint32 type = u16(entries, at + 2);
    if ((tag == 282 || tag == 283) && type == 5) // RATIONAL, stored at the offset given
      (tag == 282 ? x : y) = positive(u32(entries, at + 8));
    else if (tag == 296 && type == 3) // SHORT, in the first two bytes of the value
      unit = u16(entries, at + 8);
  }
  return x && y && (unit == 2 || unit == 3);
}

} // namespace

void SetStatedResolution(QImage& picture, int dotsPerMeterX, int dotsPerMeterY)
{
  if (dotsPerMeterX <= 0 || dotsPerMeterY <= 0)
    return;
  picture.setDotsPerMeterX(dotsPerMeterX);
  picture.setDotsPerMeterY(dotsPerMeterY);
  picture.setText(QString::fromLatin1(StatedResolutionKey), QStringLiteral("1"));
}

bool StatesResolution(const QImage& picture)
{
  return picture.dotsPerMeterX() > 0 && picture.dotsPerMeterY() > 0
         && picture.text(QString::fromLatin1(StatedResolutionKey)) == QLatin1String("1");
}

bool FileStatesResolution(QIODevice& file)
{
  const QByteArray magic = HeaderBytesAt(file, 0, 8);
  if (magic.startsWith("\xFF\xD8"))
    return JpegStatesResolution(file);
  if (magic == QByteArrayLiteral("\x89PNG\r\n\x1A\n"))
    return PngStatesResolution(file);
  if (magic.startsWith("BM"))
    return BmpStatesResolution(file);
  if (magic.startsWith(QByteArrayLiteral("II*\0")))
    return TiffStatesResolution(file, true);
  if (magic.startsWith(QByteArrayLiteral("MM\0*")))
    return TiffStatesResolution(file, false);
  return false;
}
