// The path guard: every delete, rename, move and new folder of the documents area acts
// only strictly inside it, never through a link, never on an empty or relative path.
// Each refused step is checked against sentinels outside the area and in the working
// folder, which an empty path (QDir("") is the working folder) would reach.
#include "DocumentsTestSupport.h"
#include "FilesUnit.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Builds three separate trees for each test: the area, the outside folder and a temporary working
// folder. A test compares snapshots of them around a step, so damage shows wherever it lands.
// Google Test makes a new fixture for each test, so no test sees what another one deleted or
// renamed.
class PathGuard : public ::testing::Test {
protected:
  void SetUp() override
  {
    ResetArea();
    // Urlaub lies two levels below the area and Bilder one. The tests need both depths, because a
    // top folder may not be deleted or renamed while a folder below it may.
    WriteFile(AreaRoot() + "Bilder/Urlaub/strand.jpg", "jpeg");
    WriteFile(AreaRoot() + "Bilder/foto.png", "png");
    WriteFile(AreaRoot() + "top-file.txt", "in the area's root");
    // One link to a folder and one to a file, both leading out of the area. A step that followed
    // either would reach the sentinels outside.
    MakeLink(OutsideRoot(), AreaRoot() + "Bilder/Hinaus");
    MakeLink(OutsideRoot() + "sentinel.txt", AreaRoot() + "Bilder/sentinel-link.txt");
    // A fatal failure here ends SetUp before the process changes its working folder, and the test
    // body is then not run.
    ASSERT_TRUE(FWork.isValid());
    FOldCurrent = QDir::currentPath();
    // From here on an empty or relative path resolves inside the temporary folder, so a guard that
    // let one through would hit the files written below.
    QDir::setCurrent(FWork.path());
    WriteFile(FWork.path() + "/work-sentinel.txt", "working folder");
    // Gives the relative path "Bilder/x" of the table a real folder to hit. Without it a refusal
    // could simply mean that nothing was there.
    QDir().mkpath(FWork.path() + "/Bilder/x");
  }
  // Runs before the members are destroyed, so the process has left FWork by the time QTemporaryDir
  // removes it.
  void TearDown() override { QDir::setCurrent(FOldCurrent); }

  struct TSnapshots {
    QMap<QString, QByteArray> Outside, Area, Work;
  };
  // The braces fill the members in the order they are declared. All three have the same type, so a
  // swapped order would still compile and only mislabel the failures.
  TSnapshots Take() const { return {TreeSnapshot(OutsideRoot()), TreeSnapshot(AreaRoot()), TreeSnapshot(FWork.path())}; }

  QTemporaryDir FWork;
  QString FOldCurrent;
};

const QString Doc() { return AreaRoot(); }

} // namespace

TEST_F(PathGuard, RefusedStepsChangeNothingAnywhere)
{
  const QString bilder = Doc() + "Bilder/";
  // Each step is stored as a function so that it runs between its two snapshots and not while the
  // table is built. The lambdas with [&] refer to bilder, which lives as long as the table.
  const struct {
    const char* name;
    std::function<TFileStep()> step;
  } rows[] = {
      {"delete: empty folder", [] { return DeleteAreaFolder("", Doc()); }},
      {"delete: relative folder", [] { return DeleteAreaFolder("Bilder/x", Doc()); }},
      {"delete: the area itself", [] { return DeleteAreaFolder(Doc(), Doc()); }},
      {"delete: a top folder", [&] { return DeleteAreaFolder(bilder, Doc()); }},
      {"delete: a link leading out", [&] { return DeleteAreaFolder(bilder + "Hinaus/", Doc()); }},
      {"delete: through a link", [&] { return DeleteAreaFolder(bilder + "Hinaus/deep/", Doc()); }},
      {"delete: .. out of the area", [&] { return DeleteAreaFolder(bilder + "../../", Doc()); }},
      {"delete: the outside folder", [] { return DeleteAreaFolder(OutsideRoot(), Doc()); }},
      {"delete: empty area", [&] { return DeleteAreaFolder(bilder + "Urlaub/", ""); }},
      {"rename folder: to ../x", [&] { return RenameAreaFolder(bilder + "Urlaub/", "../x", Doc()); }},
      {"rename folder: to a/b", [&] { return RenameAreaFolder(bilder + "Urlaub/", "a/b", Doc()); }},
      {"rename folder: to .", [&] { return RenameAreaFolder(bilder + "Urlaub/", ".", Doc()); }},
      {"rename folder: to ..", [&] { return RenameAreaFolder(bilder + "Urlaub/", "..", Doc()); }},
      {"rename folder: a top folder", [&] { return RenameAreaFolder(bilder, "Fotos", Doc()); }},
      {"rename folder: empty", [] { return RenameAreaFolder("", "Fotos", Doc()); }},
      {"rename folder: the link leading out", [&] { return RenameAreaFolder(bilder + "Hinaus", "Drin", Doc()); }},
      {"new folder: in the area's root", [] { return CreateAreaFolder(Doc(), "Neu", Doc()); }},
      {"new folder: empty parent", [] { return CreateAreaFolder("", "Neu", Doc()); }},
      {"new folder: relative parent", [] { return CreateAreaFolder("Bilder", "Neu", Doc()); }},
      {"new folder: through the link", [&] { return CreateAreaFolder(bilder + "Hinaus/", "Neu", Doc()); }},
      {"new folder: named ../x", [&] { return CreateAreaFolder(bilder, "../x", Doc()); }},
      {"new folder: named a/b", [&] { return CreateAreaFolder(bilder, "a/b", Doc()); }},
      {"new folder: named ..", [&] { return CreateAreaFolder(bilder, "..", Doc()); }},
      {"rename file: to ../x", [&] { return RenameAreaFile(bilder, "foto.png", "../x", Doc()); }},
      {"rename file: to a/b", [&] { return RenameAreaFile(bilder, "foto.png", "a/b", Doc()); }},
      {"rename file: from ../", [&] { return RenameAreaFile(bilder, "../top-file.txt", "x", Doc()); }},
      {"rename file: a folder", [&] { return RenameAreaFile(bilder, "Urlaub", "x", Doc()); }},
      {"rename file: in the area's root", [] { return RenameAreaFile(Doc(), "top-file.txt", "x", Doc()); }},
      {"rename file: empty folder", [] { return RenameAreaFile("", "work-sentinel.txt", "x", Doc()); }},
      {"rename file: through the link", [&] { return RenameAreaFile(bilder + "Hinaus/", "sentinel.txt", "x", Doc()); }},
      {"delete file: empty folder", [] { return DeleteAreaFile("", "work-sentinel.txt", Doc()); }},
      {"delete file: ..", [&] { return DeleteAreaFile(bilder, "..", Doc()); }},
      {"delete file: a folder", [&] { return DeleteAreaFile(bilder, "Urlaub", Doc()); }},
      {"delete file: through the link", [&] { return DeleteAreaFile(bilder + "Hinaus/", "sentinel.txt", Doc()); }},
      {"delete file: area root", [] { return DeleteAreaFile(Doc(), "top-file.txt", Doc()); }},
      {"listed delete: empty folder", [] { return DeleteListedFile("", "work-sentinel.txt"); }},
      {"listed delete: relative folder", [] { return DeleteListedFile(".", "work-sentinel.txt"); }},
      {"listed delete: a/b", [] { return DeleteListedFile(OutsideRoot(), "deep/sentinel2.txt"); }},
      {"listed delete: a folder", [] { return DeleteListedFile(OutsideRoot(), "deep"); }},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    // Taken anew for each row, so a row that did change something fails alone and does not spoil
    // the comparisons after it.
    const TSnapshots before = Take();
    EXPECT_EQ(r.step(), TFileStep::Refused);
    const TSnapshots after = Take();
    EXPECT_EQ(after.Outside, before.Outside);
    EXPECT_EQ(after.Area, before.Area);
    EXPECT_EQ(after.Work, before.Work);
  }
  // The generic routines refuse the same paths.
  const TSnapshots before = Take();
  // These routines get no area to compare with and must refuse by the path alone. The home folder
  // comes with and without its closing slash, and the link without one, which names the link
  // itself.
  for (const QString& bad : {QString(), QString("."), QString("Bilder"), QString("/"), QDir::homePath(),
                             QDir::homePath() + "/", bilder + "Hinaus"})
    EXPECT_FALSE(DeleteFolder(bad)) << bad.toStdString();
  EXPECT_FALSE(DeleteFiles(""));
  // Without a folder part this mask would match work-sentinel.txt in the working folder.
  EXPECT_FALSE(DeleteFiles("*.txt"));
  // The mask climbs with ".." to the parent of the outside folder.
  EXPECT_FALSE(DeleteFiles(OutsideRoot() + "../*"));
  EXPECT_EQ(Take().Outside, before.Outside);
  EXPECT_EQ(Take().Work, before.Work);
}

// The steps build on each other: Neu is created, found taken, given a subfolder and then renamed,
// so their order matters.
TEST_F(PathGuard, StepsInsideTheAreaWork)
{
  const QString bilder = Doc() + "Bilder/";
  EXPECT_EQ(CreateAreaFolder(bilder, "Neu", Doc()), TFileStep::Done);
  EXPECT_TRUE(QFileInfo(bilder + "Neu").isDir());
  EXPECT_EQ(CreateAreaFolder(bilder, "Neu", Doc()), TFileStep::Exists);
  EXPECT_EQ(CreateAreaFolder(bilder + "Neu", "Tiefer", Doc()), TFileStep::Done);
  // Urlaub is there from SetUp. A taken name gives Exists and leaves both folders apart, which the
  // next rename of Neu relies on.
  EXPECT_EQ(RenameAreaFolder(bilder + "Neu/", "Urlaub", Doc()), TFileStep::Exists);
  EXPECT_EQ(RenameAreaFolder(bilder + "Neu/", "Alt", Doc()), TFileStep::Done);
  EXPECT_TRUE(QFileInfo(bilder + "Alt/Tiefer").isDir());
  // The new name is held by a link, and that counts as taken too.
  EXPECT_EQ(RenameAreaFile(bilder, "foto.png", "sentinel-link.txt", Doc()), TFileStep::Exists);
  EXPECT_EQ(RenameAreaFile(bilder, "foto.png", "bild.png", Doc()), TFileStep::Done);
  EXPECT_EQ(FileBytes(bilder + "bild.png"), "png");
  EXPECT_EQ(DeleteAreaFile(bilder, "bild.png", Doc()), TFileStep::Done);
  EXPECT_FALSE(QFile::exists(bilder + "bild.png"));
  // A top folder holds files that can be renamed and deleted.
  EXPECT_EQ(DeleteAreaFile(bilder, "nicht-da.png", Doc()), TFileStep::Refused);
}

TEST_F(PathGuard, DeletesRemoveLinksNotWhatTheyLeadTo)
{
  const QString bilder = Doc() + "Bilder/";
  const auto outside = TreeSnapshot(OutsideRoot());
  // The file link: the link goes, the file outside stays.
  EXPECT_EQ(DeleteAreaFile(bilder, "sentinel-link.txt", Doc()), TFileStep::Done);
  // isSymLink looks at the entry itself, while exists() would follow the link and answer for its
  // target.
  EXPECT_FALSE(QFileInfo(bilder + "sentinel-link.txt").isSymLink());
  // A folder below a top folder with links inside that lead out: removed with its links.
  QDir().mkpath(bilder + "Urlaub/tief");
  // The links sit at two depths, one to a folder and one to a file, so the recursive delete meets
  // both kinds on its way down.
  MakeLink(OutsideRoot(), bilder + "Urlaub/tief/raus");
  MakeLink(OutsideRoot() + "sentinel.txt", bilder + "Urlaub/datei-raus");
  EXPECT_EQ(DeleteAreaFolder(bilder + "Urlaub/", Doc()), TFileStep::Done);
  EXPECT_FALSE(QFileInfo::exists(bilder + "Urlaub"));
  // Has to come before the lines below, which add folders of their own to the outside tree.
  EXPECT_EQ(TreeSnapshot(OutsideRoot()), outside);
  // The generic routine follows the same rule.
  QDir().mkpath(OutsideRoot() + "weg/innen");
  MakeLink(OutsideRoot() + "deep", OutsideRoot() + "weg/innen/deep-link");
  EXPECT_TRUE(DeleteFolder(OutsideRoot() + "weg/"));
  EXPECT_TRUE(QFile::exists(OutsideRoot() + "deep/sentinel2.txt"));
}

TEST_F(PathGuard, DeleteFilesTakesOnlyRegularFilesOfOneFolder)
{
  const QString dir = OutsideRoot() + "masken/";
  WriteFile(dir + "a.tmp", "a");
  WriteFile(dir + "b.tmp", "b");
  WriteFile(dir + "c.txt", "c");
  QDir().mkpath(dir + "d.tmp");
  MakeLink(OutsideRoot() + "sentinel.txt", dir + "e.tmp");
  // A folder and a link also match the mask. They are passed over and do not turn the result into
  // a failure.
  EXPECT_TRUE(DeleteFiles(dir + "*.tmp"));
  // QDir::System keeps a link listed even when its target is gone, so a lost e.tmp could only mean
  // that the link itself was deleted.
  EXPECT_EQ(QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System),
            QStringList({"c.txt", "d.tmp", "e.tmp"}));
  EXPECT_EQ(FileBytes(OutsideRoot() + "sentinel.txt"), "keep me");
}

TEST_F(PathGuard, AreaFolderScopes)
{
  const QString bilder = Doc() + "Bilder/";
  EXPECT_TRUE(GuardedAreaFolder(bilder, Doc(), TAreaScope::InsideArea).endsWith("/Bilder"));
  // Bilder is one level below the area, which is enough for InsideArea but not for BelowTop;
  // Urlaub at two levels passes both. A refusal is an empty string.
  EXPECT_EQ(GuardedAreaFolder(bilder, Doc(), TAreaScope::BelowTop), "");
  EXPECT_TRUE(GuardedAreaFolder(bilder + "Urlaub", Doc(), TAreaScope::BelowTop).endsWith("/Bilder/Urlaub"));
  EXPECT_EQ(GuardedAreaFolder(Doc(), Doc(), TAreaScope::InsideArea), "");
  EXPECT_EQ(GuardedAreaFolder(bilder + "Hinaus/", Doc(), TAreaScope::InsideArea), "");
  // A link that stays inside the area leads to a folder of it.
  MakeLink(bilder + "Urlaub", Doc() + "Kontakte/Urlaub-Link");
  // The answer is the folder the link leads to, not the path that was asked for.
  EXPECT_TRUE(GuardedAreaFolder(Doc() + "Kontakte/Urlaub-Link/", Doc(), TAreaScope::InsideArea).endsWith("/Bilder/Urlaub"));
  // The target lies two levels deep, yet BelowTop refuses: the link itself sits directly in
  // Kontakte, a top folder, so the depth of the target alone does not decide.
  EXPECT_EQ(GuardedAreaFolder(Doc() + "Kontakte/Urlaub-Link/", Doc(), TAreaScope::BelowTop), "");
  // Counts the steps down from the second path: b and c make 2.
  EXPECT_EQ(DepthBelow("/a/b/c", "/a"), 2);
  // "/ab" begins with the letters of "/a" but is no folder below it, so a plain prefix comparison
  // would be wrong here. -1 means not below, 0 the folder itself.
  EXPECT_EQ(DepthBelow("/ab", "/a"), -1);
  EXPECT_EQ(DepthBelow("/a", "/a"), 0);
  // The root already ends in a slash, so x and y must still count as 2.
  EXPECT_EQ(DepthBelow("/x/y", "/"), 2);
  EXPECT_EQ(CanonicalExistingPath(""), "");
  // "." does exist, as the working folder, but a relative path gets the same empty answer as an
  // empty one.
  EXPECT_EQ(CanonicalExistingPath("."), "");
}
