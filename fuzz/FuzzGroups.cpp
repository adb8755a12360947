// The groups file: any bytes read into two levels (groups and members), without other
// exceptions than ours; what was read writes back as lines ended by CR LF that read as
// the same groups again, and a second save gives the same bytes.

#include "FuzzSupport.h"

#include "GroupRules.h"
#include "ScrambledLines.h"
#include "VarUnit.h"

#include <QBuffer>

namespace {

void Check(const QByteArray& input)
{
  QBuffer in;
  in.setData(input);
  in.open(QIODevice::ReadOnly);
  TGroupList groups;
  FUZZ_CHECK(FuzzRun("ReadGroups", [&] { groups = ReadGroups(in); }));
  for (const TGroupNode& g : groups) {
    FUZZ_CHECK(!g.Text.isEmpty());
    FUZZ_CHECK(!g.Text.startsWith(QLatin1Char('\t')));
    FUZZ_CHECK(GroupPicture(g.Text) >= 0 && GroupPicture(g.Text) < GroupPictureCount);
  }

  QBuffer out;
  out.open(QIODevice::WriteOnly);
  FUZZ_CHECK(FuzzRun("WriteGroups", [&] { WriteGroups(out, groups); }));
  const QByteArray saved = out.data();
  FUZZ_CHECK(saved.isEmpty() || saved.endsWith("\r\n"));
  FUZZ_CHECK_EQ(saved.count('\n'), saved.count("\r\n"));
  FUZZ_CHECK_EQ(saved.count('\r'), saved.count("\r\n"));

  // What the code page could not hold became "?" on the first save; from then on the
  // groups are stable.
  const TGroupList again = GroupsFromLines(DecodeScrambledLines(saved));
  FUZZ_CHECK_EQ(EncodeScrambledLines(GroupsToLines(again)), saved);
  FUZZ_CHECK_EQ(again.size(), groups.size());

  // Through the real file once in a while: the same bytes.
  if (input.size() % 16 == 0) {
    FUZZ_CHECK(FuzzRun("SaveGroupsFile", [&] { SaveGroupsFile(GroupsFileName, again); }));
    FUZZ_CHECK_EQ(FuzzReadFile(GroupsFileName), saved);
    bool existed = false;
    FUZZ_CHECK(FuzzRun("LoadGroupsFile", [&] { FUZZ_CHECK(LoadGroupsFile(GroupsFileName, &existed) == again); }));
    FUZZ_CHECK(existed);
  }
}

} // namespace

MARLEVIO_FUZZ_TARGET(Check)
