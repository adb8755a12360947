#pragma once

// Helpers of the record tests: a fresh data folder per test and raw file access that
// goes around the record layer, so the tests see the bytes as they are on disk.

#include "FuncUnit.h"
#include "TestMain.h"
#include "VarUnit.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <gtest/gtest.h>

#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os)
{
  *os << '"' << s.toStdString() << '"';
}

inline void WriteBytes(const QString& name, const QByteArray& bytes)
{
  QFile f(name);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  ASSERT_EQ(f.write(bytes), bytes.size());
}

// A fresh data folder with the files a first start creates.
class TDataFolderTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    // Tests of one process share its HOME: every test starts on an empty folder.
    const QString dir = TestHome() + QStringLiteral("/Documents/Marlevio/Daten");
    QDir(dir).removeRecursively();
    QDir().mkpath(dir);
    SetDataFolder(dir);
    StartPassword.clear();
    CreateMissingDataFiles();
  }
};

inline TTermData Term(const QString& id, const QString& date = QStringLiteral("14.03.2016"),
                      const QString& time = QStringLiteral("09:30"), int period = 60)
{
  TTermData t;
  t.Termin_ID = id;
  t.Termin_Date = date;
  t.Termin_Time = time;
  t.Period = period;
  t.Remind_Date = date;
  t.Remind_Time = time;
  return t;
}

inline void StoreTerm(const TTermData& t)
{
  CurrentTerm = t;
  SaveTerm(t.Termin_ID);
}
