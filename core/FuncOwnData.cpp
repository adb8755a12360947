// The own-data file "Marlevio.adm".
#include "FuncUnit.h"
#include "FuncRecords.h"

#include "DataFolderLock.h"
#include "Errors.h"
#include "GermanFormats.h"
#include "RecordFields.h"
#include "RecordFile.h"
#include "Services.h"
#include "Win1252.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QPasswordDigestor>
#include <QRandomGenerator>

#include <array>
#include <cstring>
#include <vector>

using namespace FuncDetail;

// =======================================================================================
// Own data

void SaveOwnDataRecord(const TOwnData& data)
{
  // A scrambled copy is written, so the record passed in stays plain.
  TOwnData stored = data;
  ScrambleOwnData(stored);
  TRecordFile(OwnDataFileName, {0, TOwnData::Size}).WriteWhole(EncodeRecord(stored));
}

std::optional<TOwnData> ReadOwnData()
{
  // An empty result stands for a missing file, which LoadOwnData answers with defaults; a file
  // that is there but too short throws instead.
  const auto whole = TRecordFile(OwnDataFileName, {0, TOwnData::Size}).ReadWhole();
  if (!whole)
    return std::nullopt;
  // DecodeRecord takes a full record from the buffer, so a shorter file must stop here. A longer
  // one passes, and only its first TOwnData::Size bytes count.
  if (whole->size() < TOwnData::Size)
    throw EReadError();
  TOwnData loaded;
  DecodeRecord(whole->constData(), loaded);
  // The same routine that scrambled the copy on saving restores the text here, so it must stay its
  // own inverse.
  ScrambleOwnData(loaded);
  return loaded;
}

void SaveOwnData()
{
  SaveOwnDataRecord(OwnData);
}

bool LoadOwnData()
{
  // Read into a local first: when ReadOwnData throws, OwnData keeps its former values.
  const std::optional<TOwnData> loaded = ReadOwnData();
  if (!loaded) {
    // The fax logo is carried over the reset to defaults.
    const QString faxLogo = OwnData.FaxLogo;
    OwnData = TOwnData();
    OwnData.FaxLogo = faxLogo;
    return false;
  }
  OwnData = *loaded;
  return true;
}

