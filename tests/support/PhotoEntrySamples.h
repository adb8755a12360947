#pragma once

// A photo store entry as the store's format describes it, built without the program's
// writer: the 32-bit length, the record (ID plain, no link) and a JPEG picture of one
// colour.

#include "RecordFields.h"
#include "RecordTypes.h"

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QIODevice>
#include <QSize>
#include <QString>

enum class TSamplePicture {
  Whole,
  // The picture's bytes between its start and end markers zeroed: the store takes the
  // entry for the contact's, the picture library cannot read it.
  Damaged,
  // The picture's first byte overwritten: it no longer starts like a JPEG.
  StartDamaged,
};

inline QByteArray SamplePhotoEntry(const QString& id, QColor colour, QSize size = QSize(125, 125),
                                   TSamplePicture picture = TSamplePicture::Whole)
{
  QImage image(size, QImage::Format_RGB32);
  image.fill(colour);
  QByteArray jpeg;
  QBuffer buffer(&jpeg);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "JPEG", 90);
  if (picture == TSamplePicture::Damaged)
    for (qsizetype i = 2; i < jpeg.size() - 2; ++i)
      jpeg[i] = 0;
  if (picture == TSamplePicture::StartDamaged)
    jpeg[0] = 0;
  QByteArray entry(4 + TPhotoData::Size, '\0');
  PutInt32(entry.data(), TPhotoData::Size + qint32(jpeg.size()));
  PutShortString(entry.data() + 4, 6, id);
  return entry + jpeg;
}
