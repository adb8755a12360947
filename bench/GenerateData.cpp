// marlevio_gen_data [--kalender] <folder> [appointments contacts tasks]
// Fills a data folder with a large generated data set (default 50,000 / 5,000 / 2,000);
// --kalender spreads the appointments as a calendar in daily use (series, all-day entries).
#include "DataGenerator.h"

#include "Errors.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

void PrintGenerateDataUsage(std::FILE* to, const char* program)
{
  std::fprintf(to,
               "Aufruf: %s [--kalender] <Ordner> [Termine Kontakte Aufgaben]\n"
               "Füllt den Datenordner mit erzeugten Daten (ohne Anzahlen 50000 Termine, 5000 Kontakte,\n"
               "2000 Aufgaben).\n"
               "  --kalender  Termine wie in einem Kalender im Alltag: 80 %% einzelne von 15 bis 180\n"
               "              Minuten, 8 %% wöchentliche Serien, 12 %% ganztägige (00:00, 1439 Minuten)\n"
               "  -h, --help  diese Hilfe\n",
               program);
}

// A count as typed: digits only, within int.
bool ReadGenerateDataCount(const char* text, int& count)
{
  bool ok = false;
  count = QString::fromLocal8Bit(text).toInt(&ok);
  return ok && std::strspn(text, "0123456789") == std::strlen(text);
}

} // namespace

int main(int argc, char** argv)
{
  QCoreApplication app(argc, argv);
  TDataSetSize size;
  std::vector<const char*> args; // the folder and the counts
  // An option is never a folder name: "--help" made a folder of that name before.
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "-h") == 0 || std::strcmp(argv[i], "--help") == 0) {
      PrintGenerateDataUsage(stdout, argv[0]);
      return 0;
    }
    if (std::strcmp(argv[i], "--kalender") == 0) {
      size.Mix = TTermMix::Calendar;
      continue;
    }
    if (argv[i][0] == '-') {
      std::fprintf(stderr, "Unbekannte Option: %s\n", argv[i]);
      PrintGenerateDataUsage(stderr, argv[0]);
      return 2;
    }
    args.push_back(argv[i]);
  }
  if (args.size() != 1 && args.size() != 4) {
    PrintGenerateDataUsage(stderr, argv[0]);
    return 2;
  }
  if (args.size() == 4) {
    int* counts[] = {&size.Terms, &size.Contacts, &size.Tasks};
    for (int i = 0; i < 3; ++i)
      if (!ReadGenerateDataCount(args[std::size_t(1 + i)], *counts[i])) {
        std::fprintf(stderr, "Keine gültige Anzahl: %s\n", args[std::size_t(1 + i)]);
        PrintGenerateDataUsage(stderr, argv[0]);
        return 2;
      }
  }
  try {
    // A folder named relative to where the generator runs ("daten") is taken from there,
    // as a shell user means it; the data layer wants a whole path.
    GenerateDataFolder(QFileInfo(QString::fromLocal8Bit(args[0])).absoluteFilePath(), size, QDate::currentDate());
  } catch (const Exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
