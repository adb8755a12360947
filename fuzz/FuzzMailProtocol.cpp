// The send protocol reader: any bytes load without an exception, and what it read
// writes back in a form that reads back the same (a damaged file is mended once, then
// stays as it is).

#include "FuzzSupport.h"

#include "MailProtocol.h"

namespace {

void Check(const QByteArray& input)
{
  TMailProtocol read;
  FUZZ_CHECK(FuzzRun("ReadMailProtocol", [&] { read = ReadMailProtocol(input); }));
  const QByteArray written = WriteMailProtocol(read);
  FUZZ_CHECK(ReadMailProtocol(written) == read);
  FUZZ_CHECK(WriteMailProtocol(ReadMailProtocol(written)) == written);
}

} // namespace

MARLEVIO_FUZZ_TARGET(Check)
