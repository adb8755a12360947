#pragma once

// The photo store's entry walk for the readers outside the record layer (the companion
// database): the same walk every photo routine of FuncUnit uses.

#include "RecordTypes.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <functional>

// Every entry the store accepts, in file order, the link unscrambled and the JPEG bytes as
// stored; a damaged stretch is stepped over as every photo routine steps over it.
struct TPhotoEntryData {
  TPhotoData Photo;
  QByteArray Jpeg;
};
QList<TPhotoEntryData> ReadPhotoEntries();
// The same walk without a copy of any picture: jpeg points into the store's bytes, read
// once, and is valid only during the call.
void ForEachPhotoEntry(const std::function<void(const TPhotoData&, QByteArrayView jpeg)>& visit);
