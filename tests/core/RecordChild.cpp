// A second process for the record tests: it runs one record operation on a data folder
// and can stop itself at a named step, where the test kills it.
//   tests_core_child <data folder> <operation> <argument> [<step to stop at>]
#include "DataFolderLock.h"
#include "FuncUnit.h"
#include "VarUnit.h"

#include "Errors.h"

#include <QCoreApplication>
#include <QImage>
#include <QThread>

#include <cstdio>
#include <string>
#include <unistd.h>

namespace {

void Say(const std::string& text)
{
  std::printf("%s\n", text.c_str());
  std::fflush(stdout);
}

[[noreturn]] void WaitToBeKilled()
{
  for (;;)
    ::pause();
}

} // namespace

int main(int argc, char** argv)
{
  QCoreApplication app(argc, argv);
  if (argc < 4) {
    Say("USAGE");
    return 2;
  }
  const QString op = QString::fromLocal8Bit(argv[2]);
  const QString arg = QString::fromLocal8Bit(argv[3]);
  const std::string stopAt = argc > 4 ? argv[4] : "";
  SetRecordStepObserver([stopAt](const char* step) {
    if (step == stopAt) {
      Say(std::string("STOPPED ") + step);
      WaitToBeKilled();
    }
  });
  try {
    SetDataFolder(QString::fromLocal8Bit(argv[1]));
    if (op == "hold") {
      TDataFolderLock lock(TermFileName);
      Say("LOCKED");
      if (arg.toInt() == 0)
        WaitToBeKilled();
      QThread::msleep(arg.toInt());
    } else if (op == "delete-term") {
      DeleteTerm(arg);
    } else if (op == "replace-term") {
      TTermData changed;
      changed.Termin_ID = arg;
      changed.Termin_Date = QStringLiteral("20.03.2016");
      changed.Termin_Time = QStringLiteral("10:00");
      changed.Remind_Date = changed.Termin_Date;
      changed.Remind_Time = changed.Termin_Time;
      ReplaceTerm(arg, changed);
    } else if (op == "append-series") {
      // arg occurrences from 100000 on, in one append.
      QList<TTermData> series;
      for (int i = 0; i < arg.toInt(); ++i) {
        TTermData t;
        t.Termin_ID = QString::number(100000 + i);
        t.Termin_Date = QStringLiteral("14.03.2016");
        t.Termin_Time = QStringLiteral("08:00");
        t.Remind_Date = t.Termin_Date;
        t.Remind_Time = t.Termin_Time;
        series.append(t);
      }
      AppendTerms(series);
    } else if (op == "save-own") {
      OwnData.Firma = arg;
      SaveOwnData();
    } else if (op == "delete-photo") {
      DeletePhoto(arg);
    } else {
      Say("UNKNOWN");
      return 2;
    }
  } catch (const Exception& e) {
    Say("ERROR " + e.Message().toStdString());
    return 3;
  }
  Say("DONE");
  return 0;
}
