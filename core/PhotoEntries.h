#pragma once

// The photo store's entry walk for the readers outside the record layer (the companion
// database): the same walk every photo routine of FuncUnit uses.

#include "Errors.h"
#include "RecordTypes.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <functional>

// FindPhoto and LoadPhoto throw it where the contact's entry is in the store but its picture
// does not decode: what the user can do is choose a new photo or remove it in the contact
// editor, which replaces the entry. An entry whose length field alone is damaged is still
// its contact's: its picture is read up to the next entry.
class EPhotoDamaged : public Exception {
public:
  using Exception::Exception;
};

// Every entry the store accepts, in file order, the link unscrambled and the JPEG bytes as
// stored; an entry whose length field alone is damaged runs up to the next entry, bytes no
// entry starts are stepped over, as every photo routine does.
struct TPhotoEntryData {
  TPhotoData Photo;
  QByteArray Jpeg;
};
QList<TPhotoEntryData> ReadPhotoEntries();
// The same walk without a copy of any picture: jpeg points into the store's bytes, read
// once, and is valid only during the call.
void ForEachPhotoEntry(const std::function<void(const TPhotoData&, QByteArrayView jpeg)>& visit);
