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

void SaveOwnData()
{
  // A scrambled copy is written, so OwnData stays plain also when the write fails.
  TOwnData stored = OwnData;
  ScrambleOwnData(stored);
  TRecordFile(OwnDataFileName, {0, TOwnData::Size}).WriteWhole(EncodeRecord(stored));
}

bool LoadOwnData()
{
  const auto whole = TRecordFile(OwnDataFileName, {0, TOwnData::Size}).ReadWhole();
  if (!whole) {
    const QString faxLogo = OwnData.FaxLogo;
    OwnData = TOwnData();
    OwnData.FaxLogo = faxLogo;
    return false;
  }
  if (whole->size() < TOwnData::Size)
    throw EReadError();
  TOwnData loaded;
  DecodeRecord(whole->constData(), loaded);
  ScrambleOwnData(loaded);
  OwnData = loaded;
  return true;
}

