// The own-data file "Marlevio.adm": arbitrary bytes as the file.

#include "FuzzSupport.h"

#include "FuncUnit.h"
#include "RecordTypes.h"
#include "VarUnit.h"

namespace {

void Check(const QByteArray& input)
{
  FuzzWriteFile(OwnDataFileName, input);
  const bool loaded = FuzzRun("LoadOwnData", [] { FUZZ_CHECK(LoadOwnData()); });
  // Only a file shorter than its record fails, and then with the read failure.
  FUZZ_CHECK_EQ(loaded, input.size() >= TOwnData::Size);
  if (!loaded)
    return;
  TOwnData stored = DecodeRecord<TOwnData>(input.left(TOwnData::Size));
  ScrambleOwnData(stored);
  FUZZ_CHECK(OwnData == stored);

  // Written back, the record reads as it was read; the file holds exactly one record.
  const TOwnData read = OwnData;
  SaveOwnData();
  FUZZ_CHECK_EQ(FuzzReadFile(OwnDataFileName).size(), TOwnData::Size);
  OwnData = TOwnData();
  FUZZ_CHECK(LoadOwnData());
  FUZZ_CHECK(OwnData == read);
}

} // namespace

MARLEVIO_FUZZ_TARGET(Check)
