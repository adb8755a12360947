// The readers of a Thunderbird profile: profiles.ini and prefs.js of any bytes give a
// folder and a list of accounts without an exception, and every account row has a name.

#include "FuzzSupport.h"

#include "ThunderbirdAccounts.h"

namespace {

void Check(const QByteArray& input)
{
  FUZZ_CHECK(FuzzRun("DefaultProfileFolder", [&] { (void)DefaultProfileFolder(input, QStringLiteral("/tb")); }));
  QList<TMailAccountRow> rows;
  FUZZ_CHECK(FuzzRun("ReadPrefsJs", [&] { rows = AccountsFromPrefs(ReadPrefsJs(input)); }));
  for (const TMailAccountRow& r : rows)
    FUZZ_CHECK(!r.Konto.isEmpty());
}

} // namespace

MARLEVIO_FUZZ_TARGET(Check)
