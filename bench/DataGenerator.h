#pragma once

// Generates data folders of realistic size and spread for benchmarks and manual trials:
// appointments over several years (some of them today), contacts with scrambled fields,
// tasks. The same seed gives the same files.

#include <QDate>
#include <QString>

struct TDataSetSize {
  int Terms = 50000;
  int Contacts = 5000;
  int Tasks = 2000;
};

// Writes Marlevio.ter, Marlevio.con (empty password), Marlevio.tas, an empty photo file
// into folder (created when missing). `today` gets a few dozen appointments.
void GenerateDataFolder(const QString& folder, const TDataSetSize& size, const QDate& today,
                        unsigned seed = 20160314);
