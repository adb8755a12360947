// marlevio_gen_data <folder> [appointments contacts tasks]
// Fills a data folder with a large generated data set (default 50,000 / 5,000 / 2,000).
#include "DataGenerator.h"

#include "Errors.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv)
{
  QCoreApplication app(argc, argv);
  if (argc != 2 && argc != 5) {
    std::fprintf(stderr, "Aufruf: %s <Ordner> [Termine Kontakte Aufgaben]\n", argv[0]);
    return 2;
  }
  TDataSetSize size;
  if (argc == 5) {
    size.Terms = std::atoi(argv[2]);
    size.Contacts = std::atoi(argv[3]);
    size.Tasks = std::atoi(argv[4]);
  }
  try {
    GenerateDataFolder(QString::fromLocal8Bit(argv[1]), size, QDate::currentDate());
  } catch (const Exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
