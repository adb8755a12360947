/*
 * Chooses a colour from a file name's extension and paints the small images for file types and
 * title-bar buttons. FileTypeIcon takes its band colour from FileSyntaxColor, so name and symbol
 * agree in the lists. Finished type icons are kept in a cache shared by all threads under a mutex,
 * while DocuActionSymbol paints anew on each call.
 */
#include "FileIcons.h"

#include "FilesUnit.h"
#include "KVT_Utils.h"

#include <QFont>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QPainter>
#include <QPainterPath>

namespace {

struct TSyntaxList {
  // Searched as one string for the upper-case extension with its dot, so each entry needs its own
  // leading dot.
  const char* Extensions;
  // 0xRRGGBB without alpha; QColor::fromRgb makes the colour opaque.
  QRgb Color;
};

// In this order: a later list that holds the extension wins.
constexpr TSyntaxList SyntaxLists[] = {
    {".TXT.RTF.DOC.XLS.HTM.HTML.PDF", 0x007100},
    {".EXE.BAT.COM", 0x004080},
    {".BMP.DIB.GIF.ICO.JPG.JPEG.PCD.PCX.PNG.PSD.PSP.TIF.TIFF.EMF.WMF.AVI.MPG.MPEG.MOV.MID.MP3.WAV", 0x750075},
    {".ZIP.RAR.ACE", 0x717100},
};

} // namespace

QColor FileSyntaxColor(const QString& fileName)
{
  const QString ext = UpperExtension(fileName);
  QColor color(Qt::black);
  for (const TSyntaxList& list : SyntaxLists)
    if (ExtensionInList(ext, list.Extensions))
      color = QColor::fromRgb(list.Color);
  return color;
}

QImage FileTypeIcon(const QString& fileName, int size)
{
  static QMutex mutex;
  static QHash<QString, QImage> cache;
  const QString ext = UpperExtension(fileName);
  // Size and extension together, such as "16.PDF" and "32.PDF"; files without extension share the
  // bare size as key.
  const QString key = QString::number(size) + ext;
  {
    // The lock covers only the lookup, not the painting. Two threads may therefore paint the same
    // icon at once; the later insert replaces an equal image.
    QMutexLocker lock(&mutex);
    const auto it = cache.constFind(key);
    if (it != cache.constEnd())
      return *it;
  }
  QImage icon(size, size, QImage::Format_RGB32);
  icon.fill(IconKeyColor);
  QPainter p(&icon);
  // Hard edges keep pixels half mixed with IconKeyColor from forming a fringe around the page.
  p.setRenderHint(QPainter::Antialiasing, false);
  // The shapes are laid out on a grid of 16 units: at 32 pixels s is 2, so the band from 9 to 13
  // covers 18 to 26.
  const qreal s = size / 16.0;
  // A page with a folded corner.
  QPainterPath page;
  page.moveTo(2 * s, 0.5 * s);
  page.lineTo(10 * s, 0.5 * s);
  page.lineTo(13.5 * s, 4 * s);
  page.lineTo(13.5 * s, 15.5 * s);
  page.lineTo(2 * s, 15.5 * s);
  page.closeSubpath();
  p.setPen(QPen(QColor(96, 110, 128), 1));
  p.setBrush(Qt::white);
  p.drawPath(page);
  p.setBrush(QColor(222, 230, 240));
  QPainterPath corner;
  corner.moveTo(10 * s, 0.5 * s);
  corner.lineTo(10 * s, 4 * s);
  corner.lineTo(13.5 * s, 4 * s);
  corner.closeSubpath();
  p.drawPath(corner);
  // The band in the colour of the type family (grey for the others).
  QColor band = FileSyntaxColor(fileName);
  // Black is FileSyntaxColor's answer for an extension in no list.
  if (band == QColor(Qt::black))
    band = QColor(128, 138, 150);
  p.fillRect(QRectF(3 * s, 9 * s, 10 * s, 4 * s), band);
  if (size >= 32 && !ext.isEmpty()) {
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(7);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    // Skips the dot and keeps at most four characters, which is what the band has room for:
    // ".TORRENT" shows "TORR".
    p.drawText(QRectF(3 * s, 9 * s, 10 * s, 4 * s), Qt::AlignCenter, ext.mid(1, 4));
  } else {
    p.setPen(QColor(160, 170, 182));
    for (int line = 0; line < 2; ++line)
      p.drawLine(QPointF(4 * s, (4 + 2 * line) * s), QPointF(9 * s, (4 + 2 * line) * s));
  }
  p.end();
  QMutexLocker lock(&mutex);
  cache.insert(key, icon);
  return icon;
}

QImage DocuActionSymbol(TDocuAction action)
{
  QImage symbol(16, 16, QImage::Format_RGB32);
  symbol.fill(IconKeyColor);
  QPainter p(&symbol);
  p.setRenderHint(QPainter::Antialiasing, true);
  const QColor page(96, 110, 128);
  // Leaves its own pen and brush set in the painter, so each case sets its pen again afterwards.
  auto drawPage = [&] {
    p.setPen(QPen(page, 1));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(2.5, 1.5, 9, 12));
  };
  switch (action) {
  case TDocuAction::Open:
    drawPage();
    p.setPen(QPen(QColor(30, 120, 40), 2));
    p.drawLine(QPointF(7, 10), QPointF(13, 4));
    p.drawLine(QPointF(9, 4), QPointF(13, 4));
    p.drawLine(QPointF(13, 4), QPointF(13, 8));
    break;
  case TDocuAction::Rename:
    drawPage();
    p.setPen(QPen(QColor(200, 80, 40), 2));
    p.drawLine(QPointF(6, 13), QPointF(14, 5));
    p.setPen(QPen(QColor(60, 60, 60), 1));
    p.drawLine(QPointF(4.5, 14.5), QPointF(6, 13));
    break;
  case TDocuAction::Delete:
    p.setPen(QPen(QColor(200, 30, 30), 2.5));
    p.drawLine(QPointF(4, 4), QPointF(12, 12));
    p.drawLine(QPointF(12, 4), QPointF(4, 12));
    break;
  case TDocuAction::Refresh: {
    p.setPen(QPen(QColor(40, 100, 180), 2));
    p.setBrush(Qt::NoBrush);
    // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three o'clock: the
    // arc starts at 30 degrees, where the arrow head sits, and leaves a quarter open.
    p.drawArc(QRectF(3, 3, 10, 10), 30 * 16, 270 * 16);
    QPainterPath head;
    head.moveTo(12.5, 1.5);
    head.lineTo(14.5, 6.5);
    head.lineTo(9.5, 5.5);
    head.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(40, 100, 180));
    p.drawPath(head);
    break;
  }
  case TDocuAction::ToDocuments: {
    p.setPen(QPen(QColor(170, 130, 30), 1));
    p.setBrush(QColor(246, 205, 92));
    p.drawRect(QRectF(1.5, 7.5, 13, 7));
    p.setPen(QPen(QColor(30, 120, 40), 2));
    p.drawLine(QPointF(8, 1), QPointF(8, 10));
    p.drawLine(QPointF(5, 7), QPointF(8, 10));
    p.drawLine(QPointF(11, 7), QPointF(8, 10));
    break;
  }
  }
  p.end();
  return symbol;
}
