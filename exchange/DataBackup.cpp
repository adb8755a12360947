#include "DataBackup.h"
#include "ExchangeText.h"

#include "DataFolderLock.h"
#include "ErrorReasons.h"
#include "Errors.h"
#include "FolderJournal.h"
#include "FuncUnit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <vector>

namespace {

const char* const Causes = "\n\nMögliche Ursachen:\n- Kein Datenträger vorhanden\n- Datenträger ist "
                           "schreibgeschützt\n- Es fehlen die nötigen Zugriffsrechte";

QString WithCauses(const char* text) { return S(text) + S(Causes); }

// The fixed list of causes does not tell a full disk from a missing medium: the reason the
// system gave stands before it.
QString WithCauses(const char* text, const QString& reason)
{
  return reason.isEmpty() ? WithCauses(text) : S(text) + S("\n\n") + reason + S(Causes);
}

TBackupFault FaultHook;

void Fault(const char* stage, const QString& target)
{
  if (FaultHook)
    FaultHook(stage, target);
}

QString Slashed(const QString& folder)
{
  return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

// A kind's main file, without which a folder holds no data of that kind: restoring the kind
// from there would only remove what the data folder has.
QString MainFile(TBackupKind kind)
{
  return BackupKindFiles(kind).first();
}

bool Present(const QString& file)
{
  const QFileInfo info(file);
  return info.exists() || info.isSymLink();
}

// The contact logs of folder: only the files named from a six-digit ID are logs.
QStringList ContactLogs(const QString& folder)
{
  QStringList logs;
  for (const QString& name :
       QDir(folder).entryList({QStringLiteral("*.met")}, QDir::Files | QDir::System | QDir::Hidden, QDir::Name))
    if (IsValidContactID(name.left(name.size() - 4)))
      logs << name;
  return logs;
}

// What a run does to one file of the target folder.
struct TPlanned {
  enum TWhat { Copy, Empty, Remove } What;
  QString Name;
};

// Makes each chosen kind of `to` equal to `from`: every file of the kind that `from`
// holds is copied; one that only `to` holds is removed, except that a restore empties the
// photo store instead (an empty store is the one the first start makes, and the program
// expects one).
std::vector<TPlanned> PlanKind(const QString& from, const QString& to, TBackupKind kind, bool restore)
{
  std::vector<TPlanned> plan;
  for (const QString& name : BackupKindFiles(kind)) {
    if (Present(from + name))
      plan.push_back({TPlanned::Copy, name});
    else if (Present(to + name))
      plan.push_back({restore && name == S("Marlevio.pcs") ? TPlanned::Empty : TPlanned::Remove, name});
  }
  if (kind == TBackupKind::Kontakte) {
    const QStringList logs = ContactLogs(from);
    for (const QString& name : logs)
      plan.push_back({TPlanned::Copy, name});
    for (const QString& name : ContactLogs(to))
      if (!logs.contains(name))
        plan.push_back({TPlanned::Remove, name});
  }
  return plan;
}

// One flush of the file system that holds folder: every copy written so far is on the disk
// when it returns. A flush per file forced a journal commit per file, most of the time of a
// backup of a few hundred contact logs; one commit does the same for all of them.
void FlushFileSystem(const QString& folder)
{
  Fault("flush", folder);
  const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0)
    throw EFCreateError(folder, SystemErrorText(errno));
  const int rc = ::syncfs(fd);
  const int err = errno;
  ::close(fd);
  if (rc != 0)
    throw EWriteError(S("Die Daten in %1 können nicht auf den Datenträger geschrieben werden. %2")
                          .arg(folder, SystemErrorText(err)));
}

// An empty replacement of target beside it (a photo store without entries).
QByteArray EmptyTemporary(const QString& target)
{
  Fault("copy", target);
  const QByteArray target8 = QFile::encodeName(target);
  for (int attempt = 0; attempt < 16; ++attempt) {
    const QByteArray temp = ReplacementName(target8);
    const int fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      ::close(fd);
      return temp;
    }
    if (errno != EEXIST)
      break;
  }
  throw EFCreateError(target, SystemErrorText(errno));
}

// Copies source to a new temporary beside target; the temporary's name.
QByteArray CopyToTemporary(const QString& source, const QString& target)
{
  Fault("copy", target);
  const QByteArray src = QFile::encodeName(source);
  const int in = ::open(src.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
  if (in < 0)
    throw EFOpenError(source, SystemErrorText(errno));
  struct stat st {};
  if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(in);
    throw EFOpenError(source, S("Das ist keine Datei."));
  }
  const QByteArray target8 = QFile::encodeName(target);
  QByteArray temp;
  int out = -1;
  for (int attempt = 0; attempt < 16 && out < 0; ++attempt) {
    temp = ReplacementName(target8);
    out = ::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (out < 0 && errno != EEXIST)
      break;
  }
  if (out < 0) {
    const int err = errno;
    ::close(in);
    throw EFCreateError(target, SystemErrorText(err));
  }
  auto fail = [&](int err) {
    ::close(in);
    ::close(out);
    ::unlink(temp.constData());
    throw EFCreateError(target, SystemErrorText(err));
  };
  // The kernel copies where it can; a file system that cannot takes the read loop.
  for (;;) {
    const ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, 1 << 30, 0);
    if (n > 0)
      continue;
    if (n == 0)
      break;
    if (errno == EINTR)
      continue;
    if (errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
      fail(errno);
    break;
  }
  std::vector<char> buffer(1 << 20);
  for (;;) {
    const ssize_t n = ::read(in, buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0) {
      const int err = errno;
      ::close(in);
      ::close(out);
      ::unlink(temp.constData());
      throw EFOpenError(source, SystemErrorText(err));
    }
    if (n == 0)
      break;
    for (ssize_t done = 0; done < n;) {
      const ssize_t w = ::write(out, buffer.data() + done, size_t(n - done));
      if (w < 0 && errno == EINTR)
        continue;
      if (w <= 0)
        fail(w < 0 ? errno : ENOSPC);
      done += w;
    }
  }
  // The flush to the disk comes once for all copies (FlushFileSystem) before any rename.
  if (::fchmod(out, st.st_mode & 0666) != 0)
    fail(errno);
  ::close(in);
  if (::close(out) != 0) {
    const int err = errno;
    ::unlink(temp.constData());
    throw EFCreateError(target, SystemErrorText(err));
  }
  return temp;
}

// Makes the chosen kinds of `to` equal to those of `from` in one step that neither a
// failure nor a crash can split: every new file is copied under a temporary name and put
// on the disk, then the journal of the renames and removals; only then is a file of `to`
// touched (FolderJournal.h). A failure before the journal leaves `to` as it was.
void CarryOutRun(const QString& from, const QString& to, const TBackupChoice& choice, const TBackupStep& step,
                 bool restore)
{
  TFolderChanges changes(to);
  bool copied = false;
  for (int k = 0; k < 4; ++k) {
    if (!choice.Kinds[k])
      continue;
    if (step)
      step();
    for (const TPlanned& p : PlanKind(from, to, BackupKindOrder[k], restore)) {
      switch (p.What) {
      case TPlanned::Copy: changes.Replace(CopyToTemporary(from + p.Name, to + p.Name)); break;
      case TPlanned::Empty: changes.Replace(EmptyTemporary(to + p.Name)); break;
      case TPlanned::Remove: changes.Remove(p.Name); break;
      }
      copied = copied || p.What != TPlanned::Remove;
    }
  }
  if (copied)
    FlushFileSystem(to);
  for (int k = 0; k < 4; ++k)
    if (choice.Kinds[k] && step)
      step();
  Fault("journal", to);
  changes.Commit();
}

} // namespace

QString BackupKindCaption(TBackupKind kind)
{
  switch (kind) {
  case TBackupKind::Termine: return S("Termine");
  case TBackupKind::Kontakte: return S("Kontakte");
  case TBackupKind::Aufgaben: return S("Aufgaben");
  case TBackupKind::PersoenlicheDaten: return S("Persönliche Daten");
  }
  return {};
}

QStringList BackupKindFiles(TBackupKind kind)
{
  switch (kind) {
  case TBackupKind::Termine: return {S("Marlevio.ter")};
  case TBackupKind::Kontakte: return {S("Marlevio.con"), S("Marlevio.pcs"), S("Marlevio.gps")};
  case TBackupKind::Aufgaben: return {S("Marlevio.tas"), S("Marlevio.pns")};
  case TBackupKind::PersoenlicheDaten: return {S("Marlevio.adm")};
  }
  return {};
}

int TBackupChoice::Count() const
{
  int n = 0;
  for (bool k : Kinds)
    n += k ? 1 : 0;
  return n;
}

QString TBackupChoice::ListText() const
{
  QString text;
  for (int k = 0; k < 4; ++k) {
    if (!Kinds[k])
      continue;
    if (k > 0)
      text += QLatin1Char('\n');
    text += S("- ") + BackupKindCaption(BackupKindOrder[k]);
  }
  return text;
}

QString BackupFolder(const QString& path, const QString& name)
{
  return Slashed(Slashed(path) + name);
}

bool SameFolder(const QString& a, const QString& b)
{
  auto canonical = [](const QString& f) {
    const QFileInfo info(f);
    const QString c = info.canonicalFilePath();
    return c.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : c;
  };
  return canonical(a) == canonical(b);
}

void SetBackupFaultHook(TBackupFault hook)
{
  FaultHook = std::move(hook);
}

int RemoveBackupTemporaries(const QString& folder)
{
  return RemoveLeftoverReplacements(folder);
}

TBackupResult BackupDataFiles(const QString& dataDir, const QString& backupFolder, const TBackupChoice& choice,
                              const TBackupStep& step)
{
  const QString d = Slashed(dataDir);
  const QString b = Slashed(backupFolder);
  if (SameFolder(d, b))
    return {false, S("Das Backup- und Datenverzeichnis dürfen nicht identisch sein!")};
  if (!QFileInfo(d).isDir())
    return {false, S("Datenverzeichnis wurde nicht gefunden!")};
  if (!QFileInfo(b).isDir() && !QDir().mkpath(b))
    return {false, WithCauses("Verzeichnis für die Datensicherung konnte nicht angelegt werden!")};
  try {
    // No record may change while the copies are taken.
    TDataFolderLock lock(d + S("Marlevio.ter"), TDataFolderLock::TAccess::Read);
    // A backup that was killed half way is finished first, so this one starts from whole
    // files.
    QString reason;
    if (!RollForwardJournal(b, &reason))
      return {false, WithCauses("Fehler beim Kopieren der Sicherungsdaten!", reason)};
    RemoveLeftoverReplacements(b);
    CarryOutRun(d, b, choice, step, false);
  } catch (const Exception& e) {
    return {false, WithCauses("Fehler beim Kopieren der Sicherungsdaten!", e.Message())};
  }
  return {true, {}};
}

namespace {

// One line per chosen kind whose main file the folder lacks. The own data are written at
// their first save only, so a real backup may lack them: their file counts as missing only
// in a folder that holds no main file of another kind (no backup at all).
QStringList MissingMainFiles(const QString& restoreFolder, const TBackupChoice& choice)
{
  const QString r = Slashed(restoreFolder);
  bool anyMain = false;
  for (const TBackupKind kind : {TBackupKind::Termine, TBackupKind::Kontakte, TBackupKind::Aufgaben})
    anyMain = anyMain || Present(r + MainFile(kind));
  QStringList lines;
  for (int k = 0; k < 4; ++k) {
    const TBackupKind kind = BackupKindOrder[k];
    if (!choice.Kinds[k] || Present(r + MainFile(kind)) || (kind == TBackupKind::PersoenlicheDaten && anyMain))
      continue;
    lines << S("- %1: die Datei %2 fehlt").arg(BackupKindCaption(kind), MainFile(kind));
  }
  return lines;
}

} // namespace

TBackupResult RestoreDataFiles(const QString& restoreFolder, const QString& dataDir, const TBackupChoice& choice,
                               const TBackupStep& step)
{
  const QString r = Slashed(restoreFolder);
  const QString d = Slashed(dataDir);
  if (restoreFolder.trimmed().isEmpty() || !QFileInfo(r).isDir())
    return {false, S("Backupverzeichnis wurde nicht gefunden!")};
  if (SameFolder(r, d))
    return {false, S("Das Backup- und Datenverzeichnis dürfen nicht identisch sein!")};
  if (!QFileInfo(d).isDir() && !QDir().mkpath(d))
    return {false, WithCauses("Fehler beim Wiederherstellen der Sicherungsdaten!")};
  try {
    // A backup killed half way is finished first, so the files read are whole.
    QString reason;
    if (!RollForwardJournal(r, &reason))
      return {false, WithCauses("Fehler beim Wiederherstellen der Sicherungsdaten!", reason)};
    // A folder without a kind's main file is no backup of that kind (a wrong folder, a
    // backup of other kinds): restoring from it would only remove what the data folder
    // holds, the contact logs first of all.
    if (const QStringList missing = MissingMainFiles(r, choice); !missing.isEmpty())
      return {false, S("Die gewählten Daten können aus diesem Verzeichnis nicht wieder hergestellt werden:\n") +
                         missing.join(QLatin1Char('\n')) + S("\n\nEs wurde nichts geändert.")};
    // Held to the end: the reminder waits instead of reading a half-restored folder.
    TDataFolderLock lock(d + S("Marlevio.ter"), TDataFolderLock::TAccess::Write);
    if (!RollForwardJournal(d, &reason))
      return {false, WithCauses("Fehler beim Wiederherstellen der Sicherungsdaten!", reason)};
    CarryOutRun(r, d, choice, step, true);
  } catch (const Exception& e) {
    return {false, WithCauses("Fehler beim Wiederherstellen der Sicherungsdaten!", e.Message())};
  }
  return {true, {}};
}

void SyncFolder(const QString& folder)
{
  const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}
