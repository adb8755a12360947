// A second process on one data folder: appends new appointments and edits existing ones
// through the record layer, as the organizer does, while the reminder polls. Each new
// appointment reminds at once, so the reminder acknowledges it while writes go on.
// Usage: chimewell_term_writer <data folder> <count> <dd.mm.yyyy>

#include "Errors.h"
#include "FuncUnit.h"
#include "VarUnit.h"
#include "DataFolderLock.h"

#include <QCoreApplication>
#include <QThread>

#include <cstdio>

int main(int argc, char** argv)
{
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  if (args.size() < 4) {
    std::fprintf(stderr, "Aufruf: chimewell_term_writer <Datenordner> <Anzahl> <Datum>\n");
    return 2;
  }
  SetDataFolder(args[1]);
  const int count = args[2].toInt();
  const QString day = args[3];
  int failures = 0;
  for (int i = 0; i < count; ++i) {
    try {
      TDataFolderLock lock(TermFileName);
      const QString id = NewTermID();
      TTermData t;
      t.Termin_ID = id;
      t.Termin_Date = day;
      t.Termin_Time = QStringLiteral("23:00");
      t.Period = 30;
      t.Contact = QStringLiteral("Schreiber %1").arg(i);
      t.Description = QStringLiteral("Nummer %1").arg(i);
      t.Remind = true;
      t.Remind_Date = day;
      t.Remind_Time = QStringLiteral("00:00");
      CurrentTerm = t;
      SaveTerm(id);
      // Touch an older record too, so the file changes in place as well as at its end.
      if (i > 0 && LoadTerm(QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0')))) {
        CurrentTerm.Description += QStringLiteral("!");
        SaveTerm(CurrentTerm.Termin_ID);
      }
    } catch (const Exception& e) {
      ++failures;
      std::fprintf(stderr, "%s\n", e.what());
    }
    QThread::msleep(2);
  }
  std::printf("written %d failures %d\n", count, failures);
  return failures == 0 ? 0 : 1;
}
