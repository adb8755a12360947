#pragma once

// A data folder of the test's own under its HOME, for tests that read and write the real
// files of the organizer.

#include "FuncUnit.h"
#include "TestMain.h"
#include "VarUnit.h"

#include <QDir>
#include <QString>

#include <gtest/gtest.h>

// Emptied first (a test run after another in the same process finds none of the other's
// files), set, with its empty files and no password.
inline QString FreshDataFolder()
{
  const QString dir = TestHome() + QStringLiteral("/Documents/Marlevio/Daten/");
  QDir(dir).removeRecursively();
  EXPECT_TRUE(QDir().mkpath(dir));
  SetDataFolder(dir);
  StartPassword.clear();
  CreateMissingDataFiles();
  return dir;
}
