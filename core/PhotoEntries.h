#pragma once

// The photo store's entry walk for the readers outside the record layer (the companion
// database): the same walk every photo routine of FuncUnit uses.

#include "RecordTypes.h"

#include <QByteArray>
#include <QList>

// Every entry the store accepts, in file order, the link unscrambled and the JPEG bytes as
// stored; a damaged stretch is stepped over as every photo routine steps over it.
struct TPhotoEntryData {
  TPhotoData Photo;
  QByteArray Jpeg;
};
QList<TPhotoEntryData> ReadPhotoEntries();
