// Where a data file really lives is found name by name from "/": the links of the user's
// own are followed wherever they stand on the path. (Another user's link on the way:
// tests/core/SharedFolderTest.cpp.)
#include "CoreTestSupport.h"

#include "ResolvedFile.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

// The walk itself: links of the user's own are followed anywhere on the path, relative
// ones against their own folder, ".." physically; the path it gives has no link left.
TEST(ResolvedFile, OwnLinksAreFollowedNameByNameToAPathWithoutLinks)
{
  const QString base = TestHome() + QStringLiteral("/Aufloesen/");
  QDir(base).removeRecursively();
  ASSERT_TRUE(QDir().mkpath(base + "echt/tief"));
  WriteBytes(base + "echt/tief/Marlevio.ter", "x");
  ASSERT_TRUE(QFile::link(base + "echt", base + "umweg"));                       // absolute, a folder
  ASSERT_EQ(::symlink("echt/tief", QFile::encodeName(base + "relativ").constData()), 0); // relative
  ASSERT_EQ(::symlink("../tief/Marlevio.ter", QFile::encodeName(base + "echt/tief/hier.ter").constData()), 0);
  ASSERT_EQ(::symlink("schleife", QFile::encodeName(base + "schleife").constData()), 0);
  const QByteArray real = QFile::encodeName(QFileInfo(base).canonicalFilePath()) + "/echt/tief";
  const struct {
    const char* path;
    QByteArray folder; // empty: not reached
    bool link;
    int err;
  } rows[] = {
      {"umweg/tief/Marlevio.ter", real, false, 0},
      {"relativ/Marlevio.ter", real, false, 0},
      {"umweg/tief/hier.ter", real, true, 0},
      {"relativ/../tief/neu.ter", real, false, 0},
      {"umweg/fehlt/Marlevio.ter", {}, false, ENOENT},
      {"schleife/Marlevio.ter", {}, false, ELOOP},
      {"echt/tief/Marlevio.ter/x", {}, false, ENOTDIR},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.path);
    const TResolvedFile r = ResolveFile(QFile::encodeName(base) + row.path);
    EXPECT_TRUE(r.Refusal.isEmpty());
    EXPECT_EQ(r.Link, row.link);
    EXPECT_EQ(r.Err, row.err);
    ASSERT_EQ(r.Reached(), !row.folder.isEmpty());
    if (r.Reached()) {
      EXPECT_EQ(r.Folder->Path, row.folder);
      struct stat st {};
      EXPECT_EQ(::fstat(r.Folder->Fd, &st), 0);
      EXPECT_TRUE(S_ISDIR(st.st_mode));
    }
  }
  QDir(base).removeRecursively();
}
