/*
 * Holds the arithmetic, text checks and file writing of the scan dialog that run without widgets.
 * The size texts must be checked before a picture is built, since WriteScanPicture writes whatever
 * size it is given. ScanSaveFilter and TypeOf share one numbering from 1, so a new type goes into
 * both at the same place.
 */
#include "ScanRules.h"

#include "SafeSave.h"

#include <QFileInfo>
#include <QImageReader>

qint64 ProposedSide(qint64 entered, qint64 pageThis, qint64 pageOther)
{
  if (pageThis <= 0 || pageOther <= 0 || entered <= 0)
    return 0;
  const qint64 n = entered * pageOther;
  qint64 q = n / pageThis;
  // The remainder is doubled to find halves without floating point: 3 entered on a page of 2 x 5
  // gives 15 / 2 = 7 rest 1, a half on an odd 7, so 8; 1 entered gives 2 rest 1 and stays 2.
  const qint64 twice = 2 * (n % pageThis);
  if (twice > pageThis || (twice == pageThis && (q & 1)))
    ++q;
  return q;
}

QString ScanSaveFilter()
{
  return QStringLiteral("JPEG-Bild (*.jpg)|*.jpg|Windows-Bitmap (*.bmp)|*.bmp|PNG-Bild (*.png)|*.png");
}

namespace {
const char* TypeOf(int filterIndex)
{
  switch (filterIndex) {
  case 2: return "bmp";
  case 3: return "png";
  default: return "jpg";
  }
}
} // namespace

QString ScanSizeError(const QString& width, const QString& height)
{
  bool okW = false;
  bool okH = false;
  const qint64 w = width.trimmed().toLongLong(&okW);
  const qint64 h = height.trimmed().toLongLong(&okH);
  if (!okW || !okH || w < MinScanPageSide || h < MinScanPageSide || w > MaxScanPageSide
      || h > MaxScanPageSide)
    return QString::fromUtf8("Bitte geben Sie als Breite und Höhe je eine Zahl von 1 bis 20.000 "
                             "Pixeln ein.");
  return {};
}

QString WriteScanPicture(const QImage& picture, const QString& fileName, int filterIndex)
{
  const char* type = TypeOf(filterIndex);
  TSafeSave file(fileName);
  if (!file.Open())
    return QString::fromUtf8("Die Datei \"%1\" konnte nicht gespeichert werden: %2").arg(QFileInfo(fileName).fileName(), file.ErrorText());
  const QImage out = filterIndex == 2 ? picture.convertToFormat(QImage::Format_RGB888) : picture;
  // -1 leaves the quality to Qt's default for the type.
  if (!out.save(&file.Device(), type, filterIndex == 1 ? 90 : -1)) {
    file.Cancel();
    return QString::fromUtf8("Das Bild konnte nicht als \"%1\" gespeichert werden.")
        .arg(QFileInfo(fileName).fileName());
  }
  if (!file.Commit())
    return QString::fromUtf8("Die Datei \"%1\" konnte nicht gespeichert werden: %2").arg(QFileInfo(fileName).fileName(), file.ErrorText());
  // Opens the file by its name, so it has to come after Commit.
  QImageReader check(fileName, type);
  if (check.size() != picture.size())
    return QString::fromUtf8("Die Datei \"%1\" wurde nicht vollständig geschrieben.")
        .arg(QFileInfo(fileName).fileName());
  return {};
}
