#pragma once

// Generates data folders of realistic size and spread for benchmarks and manual trials:
// appointments over several years (some of them today), contacts with scrambled fields,
// tasks. The same seed gives the same files.

#include "Services.h"

#include <QDate>
#include <QDateTime>
#include <QString>

// How the appointments spread over their days.
enum class TTermMix {
  // Single appointments of 15 to 120 minutes between 7:00 and 19:00.
  Timed,
  // As a calendar in daily use: 80 % single timed ones of 15 to 180 minutes, 8 % weekly
  // series, 12 % all-day entries stored as 00:00 and 1,439 minutes, so each overlaps
  // every timed appointment of its day.
  Calendar,
};

struct TDataSetSize {
  int Terms = 50000;
  int Contacts = 5000;
  int Tasks = 2000;
  // A photo per contact in Marlevio.pcs (in contact order, so the last contact's photo
  // is the last entry); without, the photo file is empty.
  bool Photos = false;
  TTermMix Mix = TTermMix::Timed;
};

// Writes Marlevio.ter, Marlevio.con (empty password), Marlevio.tas, the photo file
// into folder (created when missing). `today` gets a few dozen appointments.
void GenerateDataFolder(const QString& folder, const TDataSetSize& size, const QDate& today,
                        unsigned seed = 20160314);

// Makes a generated data folder the program's data folder. Each size and day is generated
// once per process, into a temporary folder that lives until the process ends, so the
// sizes and repetitions of a benchmark run reuse their files.
void UseGeneratedDataFolder(const TDataSetSize& size, const QDate& today);

// A clock that stands still at `now`, installed in the services while the object lives:
// the views that work from "today" then see the day the data was generated around.
class TStillClock final : public IClock {
public:
  explicit TStillClock(const QDateTime& now);
  QDateTime Now() override { return FNow; }

private:
  QDateTime FNow;
  TScopedServices FScope;
};
