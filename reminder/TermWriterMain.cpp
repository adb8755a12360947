// A second process on one data folder, writing through the record layer as the organizer
// does while the reminder polls.
//   chimewell_term_writer <folder> <count> <dd.mm.yyyy>
//     appends new appointments that remind at once and edits older ones, in a loop;
//   chimewell_term_writer --every <ms> <seconds> <folder>
//     changes the file at that rhythm: a record appended at its end each time, and every
//     twentieth time a rewrite that removes those records again (the file is replaced);
//   chimewell_term_writer --due <folder> <id> [hh:mm]
//     appends one appointment of today whose reminder is due now (or at hh:mm) and
//     prints the moment the write was done (milliseconds since the epoch);
//   chimewell_term_writer --mute <folder>
//     switches every reminder of the file off (a generated file rings nothing then);
//   chimewell_term_writer --remind <folder> <id>
//     prints 1 while the appointment's reminder is on, 0 when it is off, - when the
//     appointment is not in the file;
//   chimewell_term_writer --ack <folder> <id>
//     acknowledges the appointment's alarm as Chimewell does (exit status 1 when it is
//     not in the file).

#include "DataFolderLock.h"
#include "Errors.h"
#include "FuncUnit.h"
#include "VarUnit.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QThread>

#include <cstdio>

namespace {

TTermData Appointment(const QString& id, const QString& day, const QString& time, bool remind)
{
  TTermData t;
  t.Termin_ID = id;
  t.Termin_Date = day;
  t.Termin_Time = time;
  t.Period = 30;
  t.Contact = QStringLiteral("Schreiber");
  t.Description = QStringLiteral("Nummer %1").arg(id);
  t.Remind = remind;
  t.Remind_Date = day;
  t.Remind_Time = time;
  return t;
}

int Loop(const QString& day, int count)
{
  int failures = 0;
  for (int i = 0; i < count; ++i) {
    try {
      TDataFolderLock lock(TermFileName, TDataFolderLock::TAccess::Change);
      const QString id = NewTermID();
      TTermData t = Appointment(id, day, QStringLiteral("23:00"), true);
      t.Contact = QStringLiteral("Schreiber %1").arg(i);
      t.Description = QStringLiteral("Nummer %1").arg(i);
      t.Remind_Time = QStringLiteral("00:00");
      SaveTermRecord(t, id);
      // Touch an older record too, so the file changes in place as well as at its end.
      if (std::optional<TTermData> older = i > 0 ? FindTerm(QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0')))
                                                 : std::nullopt) {
        older->Description += QStringLiteral("!");
        SaveTermRecord(*older, older->Termin_ID);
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

int Every(int ms, int seconds)
{
  const QString day = QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"));
  QElapsedTimer clock;
  clock.start();
  int writes = 0;
  int failures = 0;
  for (qint64 next = 0; clock.elapsed() < qint64(seconds) * 1000; next += ms) {
    if (const qint64 wait = next - clock.elapsed(); wait > 0)
      QThread::msleep(wait);
    try {
      if (++writes % 20 == 0) {
        RewriteTerms([](TTermData& r) { return !r.Termin_ID.startsWith(QLatin1Char('7')); });
      } else {
        const TTermData t = Appointment(QStringLiteral("7%1").arg(writes % 100000, 5, 10, QLatin1Char('0')), day,
                                        QStringLiteral("23:30"), false);
        SaveTermRecord(t, t.Termin_ID);
      }
    } catch (const Exception& e) {
      ++failures;
      std::fprintf(stderr, "%s\n", e.what());
    }
  }
  RewriteTerms([](TTermData& r) { return !r.Termin_ID.startsWith(QLatin1Char('7')); });
  std::printf("changes %d failures %d\n", writes, failures);
  return failures == 0 ? 0 : 1;
}

int Due(const QString& id, const QString& at)
{
  const QDateTime now = QDateTime::currentDateTime();
  SaveTermRecord(Appointment(id, now.date().toString(QStringLiteral("dd.MM.yyyy")),
                             at.isEmpty() ? now.time().toString(QStringLiteral("hh:mm")) : at, true),
                 id);
  std::printf("%lld\n", static_cast<long long>(QDateTime::currentMSecsSinceEpoch()));
  return 0;
}

int Mute()
{
  RewriteTerms([](TTermData& r) {
    r.Remind = false;
    return true;
  });
  return 0;
}

int Remind(const QString& id)
{
  if (const std::optional<TTermData> t = FindTerm(id))
    std::printf("%d\n", t->Remind ? 1 : 0);
  else
    std::printf("-\n");
  return 0;
}

} // namespace

int main(int argc, char** argv)
{
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  try {
    if (args.size() == 5 && args[1] == QLatin1String("--every")) {
      SetDataFolder(args[4]);
      return Every(args[2].toInt(), args[3].toInt());
    }
    if ((args.size() == 4 || args.size() == 5) && args[1] == QLatin1String("--due")) {
      SetDataFolder(args[2]);
      return Due(args[3], args.size() == 5 ? args[4] : QString());
    }
    if (args.size() == 3 && args[1] == QLatin1String("--mute")) {
      SetDataFolder(args[2]);
      return Mute();
    }
    if (args.size() == 4 && args[1] == QLatin1String("--ack")) {
      SetDataFolder(args[2]);
      return ClearTermRemind(args[3]) ? 0 : 1;
    }
    if (args.size() == 4 && args[1] == QLatin1String("--remind")) {
      SetDataFolder(args[2]);
      return Remind(args[3]);
    }
    if (args.size() == 4 && !args[1].startsWith(QLatin1String("--"))) {
      SetDataFolder(args[1]);
      return Loop(args[3], args[2].toInt());
    }
  } catch (const Exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  std::fprintf(stderr, "Aufruf: chimewell_term_writer <Datenordner> <Anzahl> <Datum>\n"
                       "       chimewell_term_writer --every <ms> <Sekunden> <Datenordner>\n"
                       "       chimewell_term_writer --due <Datenordner> <ID> [hh:mm]\n"
                       "       chimewell_term_writer --mute <Datenordner>\n"
                       "       chimewell_term_writer --remind <Datenordner> <ID>\n"
                       "       chimewell_term_writer --ack <Datenordner> <ID>\n");
  return 2;
}
