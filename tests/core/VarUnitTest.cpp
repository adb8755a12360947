/*
 * Checks how InitFolderNames builds the program's global path names from the documents and
 * application data folders that the fake services report. The names are globals shared by the
 * tests, so the error test first sets a known state with SetDataFolder and compares against it
 * after each failure.
 */
#include "VarUnit.h"

#include "Errors.h"
#include "FakeServices.h"
#include "TestMain.h"

#include <gtest/gtest.h>

TEST(VarUnit, EmptySpecialFolderIsAnErrorAndChangesNothing)
{
  SetDataFolder(TestHome() + QStringLiteral("/before"));
  const QString before = TermFileName;

  struct { QString documents; QString appData; } rows[] = {
      {QString(), TestHome() + QStringLiteral("/cfg")},
      {TestHome() + QStringLiteral("/docs"), QString()},
      {QStringLiteral("relative/docs"), TestHome() + QStringLiteral("/cfg")},
  };
  // Each row spoils one folder and leaves the other good, so the exception can only come from the
  // bad one.
  for (const auto& row : rows) {
    SCOPED_TRACE(row.documents.toStdString() + " | " + row.appData.toStdString());
    TFakeServices fake;
    fake.Folders.Paths[CSIDL::PERSONAL] = row.documents;
    fake.Folders.Paths[CSIDL::APPDATA] = row.appData;
    EXPECT_THROW(InitFolderNames(), Exception);
    EXPECT_EQ(TermFileName, before);
  }
}

TEST(VarUnit, FolderNamesAreAbsoluteAndEndWithSlash)
{
  TFakeServices fake;
  fake.Folders.Paths[CSIDL::PERSONAL] = TestHome() + QStringLiteral("/Dokumente");
  // Ends with a slash, unlike the folder above; both must give exactly one slash at the join.
  fake.Folders.Paths[CSIDL::APPDATA] = TestHome() + QStringLiteral("/.config/");
  InitFolderNames();
  EXPECT_EQ(DataDir, TestHome() + QStringLiteral("/Dokumente/Marlevio/Daten/"));
  EXPECT_EQ(DocDir, TestHome() + QStringLiteral("/Dokumente/Marlevio/Dokumente/"));
  EXPECT_EQ(IniFileName, TestHome() + QStringLiteral("/.config/Marlevio/Marlevio.ini"));
  EXPECT_EQ(TermFileName, DataDir + QStringLiteral("Marlevio.ter"));
  EXPECT_EQ(ContactFileName, DataDir + QStringLiteral("Marlevio.con"));
}
