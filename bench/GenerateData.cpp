// marlevio_gen_data <folder> [appointments contacts tasks]
// Fills a data folder with a large generated data set (default 50,000 / 5,000 / 2,000).
#include "DataGenerator.h"

#include "Errors.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <cstdio>
#include <cstring>

namespace {

void PrintGenerateDataUsage(std::FILE* to, const char* program)
{
  std::fprintf(to,
               "Aufruf: %s <Ordner> [Termine Kontakte Aufgaben]\n"
               "Füllt den Datenordner mit erzeugten Daten (ohne Anzahlen 50000 Termine, 5000 Kontakte,\n"
               "2000 Aufgaben).\n"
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
  // An option is never a folder name: "--help" made a folder of that name before.
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "-h") == 0 || std::strcmp(argv[i], "--help") == 0) {
      PrintGenerateDataUsage(stdout, argv[0]);
      return 0;
    }
    if (argv[i][0] == '-') {
      std::fprintf(stderr, "Unbekannte Option: %s\n", argv[i]);
      PrintGenerateDataUsage(stderr, argv[0]);
      return 2;
    }
  }
  if (argc != 2 && argc != 5) {
    PrintGenerateDataUsage(stderr, argv[0]);
    return 2;
  }
  TDataSetSize size;
  if (argc == 5) {
    int* counts[] = {&size.Terms, &size.Contacts, &size.Tasks};
    for (int i = 0; i < 3; ++i)
      if (!ReadGenerateDataCount(argv[2 + i], *counts[i])) {
        std::fprintf(stderr, "Keine gültige Anzahl: %s\n", argv[2 + i]);
        PrintGenerateDataUsage(stderr, argv[0]);
        return 2;
      }
  }
  try {
    // A folder named relative to where the generator runs ("daten") is taken from there,
    // as a shell user means it; the data layer wants a whole path.
    GenerateDataFolder(QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath(), size, QDate::currentDate());
  } catch (const Exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
