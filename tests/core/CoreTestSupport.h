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

#include <csignal>
#include <ostream>
#include <sys/resource.h>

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

// What the tables of every writer find: ten appointments (000002 to be acknowledged), a
// contact 000001 with a log entry, a contact log 000002 that holds no whole entry, as a
// removed last entry leaves it.
inline void FillForEveryWriter()
{
  for (int i = 1; i <= 10; ++i)
    StoreTerm(Term(QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0'))));
  TTermData reminded = Term(QStringLiteral("000002"));
  reminded.Remind = true;
  StoreTerm(reminded);
  TContactData c;
  c.IDNr = QStringLiteral("000001");
  c.LastName = QStringLiteral("Alt");
  SaveContactRecord(c, c.IDNr);
  TMeetData meet;
  meet.Date = QStringLiteral("14.03.2016");
  meet.Time = QStringLiteral("09:30");
  SaveMeetRecord(QStringLiteral("000001"), meet);
  WriteBytes(DataDir + QStringLiteral("000002.met"), QByteArray(7, 'x'));
}

// A file size limit: the kernel refuses a write from byte N on, the way a full disk
// refuses the page it cannot give, where no tmpfs can be mounted; and it stops a write at
// any byte, also inside a sector.
class TWriteLimit {
public:
  explicit TWriteLimit(qint64 bytes)
  {
    ::getrlimit(RLIMIT_FSIZE, &FOld);
    FOldSignal = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = FOld;
    limited.rlim_cur = rlim_t(bytes);
    FActive = ::setrlimit(RLIMIT_FSIZE, &limited) == 0;
  }
  ~TWriteLimit()
  {
    ::setrlimit(RLIMIT_FSIZE, &FOld);
    std::signal(SIGXFSZ, FOldSignal);
  }
  bool Active() const { return FActive; }

private:
  rlimit FOld {};
  void (*FOldSignal)(int) = nullptr;
  bool FActive = false;
};
