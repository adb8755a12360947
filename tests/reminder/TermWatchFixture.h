#pragma once

#include "FakeServices.h"
#include "FuncUnit.h"
#include "TestMain.h"
#include "TermWatchUnit.h"
#include "VarUnit.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <csignal>

#include <sys/resource.h>

// The kernel refuses writes beyond a size for the scope of this object, as a full disk
// refuses them: the record layer sees a failed write, nothing is faked above it.
class TFileSizeLimit {
public:
  explicit TFileSizeLimit(rlim_t bytes)
  {
    FOldHandler = std::signal(SIGXFSZ, SIG_IGN);
    ::getrlimit(RLIMIT_FSIZE, &FOld);
    rlimit limit = FOld;
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~TFileSizeLimit()
  {
    ::setrlimit(RLIMIT_FSIZE, &FOld);
    std::signal(SIGXFSZ, FOldHandler);
  }

private:
  rlimit FOld {};
  void (*FOldHandler)(int) = nullptr;
};

// A fresh data folder with an empty appointment file, a fake clock and a watch whose
// alarm window answers at once and records what it was shown.
class TTermWatchFixture : public ::testing::Test {
protected:
  TFakeServices Fake;
  TTermWatch Watch;
  QStringList Alarmed;
  QStringList Notices;
  QString Folder;
  static inline int Counter = 0;

  void SetUp() override
  {
    Folder = TestHome() + QStringLiteral("/watch%1/").arg(++Counter);
    QDir().mkpath(Folder);
    SetDataFolder(Folder);
    QFile f(TermFileName);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    Watch.OnAlarm = [this](const TTermData& t) { Alarmed.append(t.Termin_ID); };
    Watch.OnNotice = [this](const QString& text) { Notices.append(text); };
    At(QDate(2026, 12, 15), QTime(9, 0));
  }

  void At(const QDate& day, const QTime& time) { Fake.Clock.Set(QDateTime(day, time)); }
  void At(const QTime& time) { Fake.Clock.Set(QDateTime(Fake.Clock.Today(), time)); }

  static TTermData Term(const QString& id, const QString& date, const QString& time,
                        const QString& remindDate, const QString& remindTime, bool remind = true)
  {
    TTermData t;
    t.Termin_ID = id;
    t.Termin_Date = date;
    t.Termin_Time = time;
    t.Period = 30;
    t.Contact = QStringLiteral("Frau Berger");
    t.Description = QStringLiteral("Besprechung");
    t.Remind = remind;
    t.Remind_Date = remindDate;
    t.Remind_Time = remindTime;
    return t;
  }

  static void Put(const TTermData& t)
  {
    CurrentTerm = t;
    SaveTerm(t.Termin_ID);
  }

  static TTermData Stored(const QString& id)
  {
    const TTermData keep = CurrentTerm;
    EXPECT_TRUE(LoadTerm(id));
    const TTermData r = CurrentTerm;
    CurrentTerm = keep;
    return r;
  }
};
