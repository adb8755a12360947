#include "DataBackup.h"
#include "ExchangeText.h"

#include "DataFolderLock.h"
#include "ErrorReasons.h"
#include "Errors.h"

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

// The chosen kinds' files that lie in folder, in the order they are handled.
QStringList PresentFiles(const QString& folder, const TBackupChoice& choice, int kindIndex)
{
  QStringList names;
  const QDir dir(folder);
  for (const QString& name : BackupKindFiles(BackupKindOrder[kindIndex])) {
    const QFileInfo info(dir.filePath(name));
    if (info.exists() || info.isSymLink())
      names << name;
  }
  if (BackupKindOrder[kindIndex] == TBackupKind::Kontakte)
    names += dir.entryList({QStringLiteral("*.met")}, QDir::Files | QDir::System | QDir::Hidden, QDir::Name);
  (void)choice;
  return names;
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
    throw EFCreateError(folder, SystemErrorText(err));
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

struct TPending {
  QByteArray Temp;
  QString Target;
};

// Copies every chosen file from `from` into `to` under temporaries, then renames them.
// Nothing of `to` changes unless every copy is complete.
void CopyAll(const QString& from, const QString& to, const TBackupChoice& choice, const TBackupStep& step,
             QStringList* copied)
{
  std::vector<TPending> pending;
  auto discard = [&] {
    for (const TPending& p : pending)
      ::unlink(p.Temp.constData());
  };
  try {
    for (int k = 0; k < 4; ++k) {
      if (!choice.Kinds[k])
        continue;
      if (step)
        step();
      for (const QString& name : PresentFiles(from, choice, k)) {
        pending.push_back({CopyToTemporary(from + name, to + name), to + name});
        copied->append(name);
      }
    }
    if (!pending.empty())
      FlushFileSystem(to);
    for (int k = 0; k < 4; ++k)
      if (choice.Kinds[k] && step)
        step();
    for (size_t i = 0; i < pending.size(); ++i) {
      Fault("rename", pending[i].Target);
      if (::rename(pending[i].Temp.constData(), QFile::encodeName(pending[i].Target).constData()) != 0)
        throw EFCreateError(pending[i].Target, SystemErrorText(errno));
      pending[i].Temp.clear();
    }
  } catch (...) {
    discard();
    SyncFolder(to);
    throw;
  }
  SyncFolder(to);
}

// Removes the contact logs (and, for a backup, the fixed files) of the chosen kinds that
// lie in `folder` but were not copied this run.
void RemoveStale(const QString& folder, const TBackupChoice& choice, const QStringList& copied, bool fixedToo)
{
  for (int k = 0; k < 4; ++k) {
    if (!choice.Kinds[k])
      continue;
    for (const QString& name : PresentFiles(folder, choice, k)) {
      if (copied.contains(name))
        continue;
      if (!fixedToo && !name.endsWith(QStringLiteral(".met")))
        continue;
      Fault("remove", folder + name);
      if (!QFile::remove(folder + name))
        throw EFCreateError(folder + name, S("Die Datei kann nicht entfernt werden."));
    }
  }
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
  // No record may change while the copies are taken.
  TDataFolderLock lock(d + S("Marlevio.ter"), TDataFolderLock::TAccess::Read);
  RemoveLeftoverReplacements(b);
  QStringList copied;
  try {
    CopyAll(d, b, choice, step, &copied);
  } catch (const Exception&) {
    return {false, WithCauses("Fehler beim Kopieren der Sicherungsdaten!")};
  }
  try {
    RemoveStale(b, choice, copied, true);
  } catch (const Exception&) {
    return {false, WithCauses("Fehler beim Entfernen alter Sicherungsdaten!")};
  }
  return {true, {}};
}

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
  // Held to the end: the reminder waits instead of reading a half-restored folder.
  std::optional<TDataFolderLock> lock;
  try {
    lock.emplace(d + S("Marlevio.ter"), TDataFolderLock::TAccess::Write);
  } catch (const Exception&) {
    return {false, WithCauses("Fehler beim Wiederherstellen der Sicherungsdaten!")};
  }
  QStringList copied;
  try {
    CopyAll(r, d, choice, step, &copied);
  } catch (const Exception&) {
    return {false, WithCauses("Fehler beim Wiederherstellen der Sicherungsdaten!")};
  }
  try {
    RemoveStale(d, choice, copied, false);
  } catch (const Exception&) {
    return {false, WithCauses("Fehler beim Entfernen vorhandener Daten!")};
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
