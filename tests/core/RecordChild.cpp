// A second process for the record tests: it runs one operation on a data folder and can
// stop itself at a step of the record layer, where the test kills it.
//   <child> <data folder> <operation> <argument> [<stop>]
// <stop> is a step's name (its first occurrence), "<name>#<n>" (its n-th), "#<n>" (the n-th
// step of any name) or "list" (every step is printed as "STEP <name>", none stops). The
// child says "READY" just before the operation and "DONE <microseconds>" after it.
// Built a second time with RECORD_CHILD_BACKUP, it also runs a backup or restore of all
// kinds, whose copies and flush count as steps ("backup-copy", ...).
#include "DataFolderLock.h"
#include "FuncUnit.h"
#include "VarUnit.h"

#include "Errors.h"
#include "GroupRules.h"
#include "PinRules.h"

#ifdef RECORD_CHILD_BACKUP
#include "DataBackup.h"
#endif

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QThread>

#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <utility>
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

// Counts the steps and stops at the one asked for.
class TStopAt {
public:
  explicit TStopAt(const std::string& spec)
  {
    const auto hash = spec.find('#');
    FName = spec.substr(0, hash);
    FNth = hash == std::string::npos ? 1 : std::stoi(spec.substr(hash + 1));
    FList = spec == "list";
    FNever = spec.empty();
  }

  void Step(const char* step)
  {
    if (FNever)
      return;
    if (FList) {
      Say(std::string("STEP ") + step);
      return;
    }
    ++FAll;
    const int seen = ++FSeen[step];
    if (FName.empty() ? FAll == FNth : (step == FName && seen == FNth)) {
      Say(std::string("STOPPED ") + step);
      WaitToBeKilled();
    }
  }

private:
  std::string FName;
  int FNth = 1;
  bool FList = false;
  bool FNever = false;
  int FAll = 0;
  std::map<std::string, int> FSeen;
};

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
  static TStopAt stopAt(argc > 4 ? argv[4] : "");
  QElapsedTimer took;
  try {
    SetDataFolder(QString::fromLocal8Bit(argv[1]));
    SetRecordStepObserver([](const char* step) { stopAt.Step(step); });
#ifdef RECORD_CHILD_BACKUP
    SetBackupFaultHook([](const char* stage, const QString&) { stopAt.Step((std::string("backup-") + stage).c_str()); });
#endif
    Say("READY");
    took.start();
    if (op == "hold" || op == "hold-read") {
      // A writer's hold, or a reader's, which other readers share.
      TDataFolderLock lock(TermFileName,
                           op == "hold" ? TDataFolderLock::TAccess::Change : TDataFolderLock::TAccess::Read);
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
    } else if (op == "save-term") {
      // The edit dialog's save of an appointment in place: a new note.
      if (!LoadTerm(arg))
        throw Exception(QStringLiteral("no appointment %1").arg(arg));
      CurrentTerm.Description = QStringLiteral("Neue Notiz ") + QString(200, QLatin1Char('n'));
      CurrentTerm.Contact = QStringLiteral("Neuer Kontakt");
      SaveTerm(arg);
    } else if (op == "ack-term") {
      // The reminder's acknowledgement.
      if (!ClearTermRemind(arg))
        throw Exception(QStringLiteral("no appointment %1").arg(arg));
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
    } else if (op == "delete-contact") {
      // The contacts tab's delete: the record, its photo and its log.
      if (!DeleteContactWithData(arg))
        throw Exception(QStringLiteral("no contact %1").arg(arg));
    } else if (op == "delete-contact-groups") {
      // The delete with the contact's member lines in the groups file (here one line less).
      const auto withoutMember = [](const QByteArray& groups) -> std::optional<QByteArray> {
        return groups.left(groups.lastIndexOf('\n', groups.size() - 2) + 1);
      };
      if (!DeleteContactWithData(arg, withoutMember))
        throw Exception(QStringLiteral("no contact %1").arg(arg));
    } else if (op == "save-contact-photo") {
      // The contact editor's save with a new photo.
      TContactData contact;
      contact.IDNr = arg;
      contact.LastName = QStringLiteral("Mit neuem Foto");
      TPhotoChange photo;
      photo.Link = QStringLiteral("neu.jpg");
      photo.Picture = QImage(24, 24, QImage::Format_RGB32);
      photo.Picture.fill(Qt::darkMagenta);
      SaveContactWithPhoto(contact, photo);
    } else if (op == "delete-meet-file") {
      // The removal of a contact's whole log.
      if (!DeleteMeetFile(arg))
        throw Exception(QStringLiteral("no log %1").arg(arg));
    } else if (op == "add-meet") {
      // "<contact>" or "<contact>@<hh:mm>", the entry's time (10:30 without one).
      TMeetData entry;
      entry.Date = QStringLiteral("14.03.2016");
      entry.Time = arg.contains(QLatin1Char('@')) ? arg.section(QLatin1Char('@'), 1) : QStringLiteral("10:30");
      entry.Typ = QStringLiteral("Telefonat");
      entry.Note = QStringLiteral("Erster Eintrag");
      if (!AddMeet(arg.section(QLatin1Char('@'), 0, 0), entry))
        throw Exception(QStringLiteral("entry taken"));
    } else if (op == "save-term-record") {
      // An appointment saved as the dialogs save it: a new one appended, an edited one in place.
      TTermData t;
      t.Termin_ID = arg;
      t.Termin_Date = QStringLiteral("14.03.2016");
      t.Termin_Time = QStringLiteral("09:30");
      t.Period = 60;
      t.Remind_Date = t.Termin_Date;
      t.Remind_Time = t.Termin_Time;
      t.Description = QStringLiteral("Gespeichert von %1").arg(::getuid());
      SaveTermRecord(t, arg);
    } else if (op == "save-contact") {
      TContactData c;
      c.IDNr = arg;
      c.LastName = QStringLiteral("Gespeichert von %1").arg(::getuid());
      SaveContactRecord(c, arg);
    } else if (op == "save-task") {
      TTaskData t;
      t.TaskID = arg;
      t.Description = QStringLiteral("Gespeichert von %1").arg(::getuid());
      SaveTaskRecord(t, arg);
    } else if (op == "add-note") {
      TPinChange change;
      change.Kind = TPinChange::TKind::Add;
      change.Line = PinNoteLine({QStringLiteral("1"), QStringLiteral("10"), QStringLiteral("10"), arg});
      const TPinChangeResult r = ChangePinBoardFile(PinBoardFileName, change);
      if (!r.Notice.isEmpty())
        throw Exception(r.Notice);
    } else if (op == "add-group") {
      const TGroupChangeResult r =
          ChangeGroupsFile(GroupsFileName, TGroupChange(TGroupChange::TKind::AddGroup, QString(), GroupText(0, arg)));
      if (!r.Notice.isEmpty())
        throw Exception(r.Notice);
    } else if (op == "notice") {
      // What the start shows of a change that waits, after a fresh lock of the folder.
      { TDataFolderLock lock(TermFileName); }
      Say("NOTICE " + UnfinishedChangeNotice(TermFileName).toStdString());
    } else if (op == "add-contacts") {
      // "<first>+<count>": that many new contacts, each its own save, as typed one by one.
      const int first = arg.section(QLatin1Char('+'), 0, 0).toInt();
      const int count = arg.section(QLatin1Char('+'), 1, 1).toInt();
      for (int i = 0; i < count; ++i) {
        TContactData c;
        c.IDNr = QStringLiteral("%1").arg(first + i, 6, 10, QLatin1Char('0'));
        c.LastName = QStringLiteral("Kontakt %1").arg(first + i);
        // A folder held past the lock's wait is a save the user tries again.
        for (int tries = 1;; ++tries) {
          try {
            SaveContactRecord(c, c.IDNr);
            break;
          } catch (const EFolderBusy&) {
            if (tries == 50)
              throw;
          }
        }
      }
    } else if (op == "start") {
      // What every start does before it reads the folder.
      CreateMissingDataFiles();
#ifdef RECORD_CHILD_BACKUP
    } else if (op == "backup" || op == "restore") {
      TBackupChoice all;
      all.Kinds = {true, true, true, true};
      const TBackupResult r =
          op == "backup" ? BackupDataFiles(DataDir, arg, all) : RestoreDataFiles(arg, DataDir, all);
      if (!r.Ok)
        throw Exception(r.Message);
    } else if (op == "slow-backup" || op == "slow-restore") {
      // "<folder>@<ms>": a colleague's long run, each copy slowed by ms; "COPYING" once the
      // run holds the folder.
      const int ms = arg.section(QLatin1Char('@'), 1).toInt();
      SetBackupFaultHook([ms](const char* stage, const QString&) {
        static bool told = false;
        if (std::string(stage) != "copy")
          return;
        if (!std::exchange(told, true))
          Say("COPYING");
        QThread::msleep(ms);
      });
      TBackupChoice all;
      all.Kinds = {true, true, true, true};
      const QString folder = arg.section(QLatin1Char('@'), 0, 0);
      const TBackupResult r = op == "slow-backup" ? BackupDataFiles(DataDir, folder, all)
                                                  : RestoreDataFiles(folder, DataDir, all, {}, [](const QString&) { return true; });
      if (!r.Ok)
        throw Exception(r.Message);
#endif
    } else {
      Say("UNKNOWN");
      return 2;
    }
  } catch (const Exception& e) {
    Say("ERROR " + e.Message().toStdString());
    return 3;
  }
  Say("DONE " + std::to_string(took.nsecsElapsed() / 1000));
  return 0;
}
