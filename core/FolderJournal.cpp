#include "FolderJournal.h"

#include "ErrorReasons.h"
#include "Errors.h"
#include "FileSteps.h"
#include "FolderModes.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <map>
#include <optional>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

// A change over the data folder and linked files' folders is one commit: its token stands
// in every journal of the change, the data folder's journal names each linked folder, and
// each linked folder's journal names the data folder. Only the data folder's journal in
// place commits the change; a linked folder's journal is pending until then.
struct TJournalFolderRef {
  QByteArray Id;   // "<device>-<inode>" of the folder when the journal was written
  QByteArray Path; // the folder, absolute
};

struct TJournalCommitRefs {
  QByteArray Token; // empty: a journal of one folder alone (or of an earlier version)
  // A linked folder's journal: the data folder whose journal commits it.
  TJournalFolderRef Main;
  // The data folder's journal: the linked folders of the change.
  std::vector<TJournalFolderRef> Linked;
};

namespace {

using TStep = TFolderChanges::TStep;

// The first journals named a linked file's temporary by its whole path and had no kind,
// the second gave no proof of a rename's temporary; they are still read.
const QByteArray JournalHeadFirst = "Marlevio-Journal 1";
const QByteArray JournalHeadSecond = "Marlevio-Journal 2";
const QByteArray JournalHead = "Marlevio-Journal 3";
const QByteArray JournalEnd = "Ende";
const QByteArray JournalKindTag = "Art ";
// ".~mlv", eight characters, ".tmp" behind the replaced file's name.
constexpr int ReplacementSuffix = 17;
// The redo record a backup's journal removes as its last step (TFolderChanges::Remove).
const QString JournalRedoName = QString::fromLatin1(RedoRecordName);
// A journal lists a few hundred names at most.
constexpr qint64 JournalMaxBytes = 4 * 1024 * 1024;

struct TJournalKindName {
  TFolderChange Kind;
  const char* Tag;  // in the journal
  const char* Text; // in messages
};

const TJournalKindName JournalKinds[] = {
    {TFolderChange::ContactDelete, "Kontakt", "das Löschen eines Kontakts"},
    {TFolderChange::Backup, "Sicherung", "eine Datensicherung"},
    {TFolderChange::Restore, "Wiederherstellung", "das Wiederherstellen von Daten"},
    {TFolderChange::ContactSave, "Kontaktfoto", "das Speichern eines Kontakts mit seinem Foto"},
};

QString ChangeText(TFolderChange kind)
{
  for (const TJournalKindName& k : JournalKinds)
    if (k.Kind == kind)
      return QString::fromUtf8(k.Text);
  return QStringLiteral("eine Änderung über mehrere Dateien");
}

QString BaseName(const QByteArray& path)
{
  const qsizetype slash = path.lastIndexOf('/');
  return QFile::decodeName(slash < 0 ? path : path.mid(slash + 1));
}

QByteArray ParentOf(const QByteArray& path)
{
  return path.left(path.lastIndexOf('/'));
}

QByteArray TargetOf(const QByteArray& temporary)
{
  return temporary.left(temporary.size() - ReplacementSuffix);
}

// The path as the journal names it: absolute and cleaned by its text alone, so that
// reading it back does not depend on the disk.
QByteArray CleanPath(const QByteArray& folder, const QByteArray& path)
{
  const QByteArray whole = path.startsWith('/') ? path : folder + '/' + path;
  return QFile::encodeName(QDir::cleanPath(QFile::decodeName(whole)));
}

QByteArray FolderPath(const QString& folder)
{
  return QFile::encodeName(QDir::cleanPath(QFileInfo(folder).absoluteFilePath()));
}

[[noreturn]] void ThrowJournalError(const QString& text)
{
  throw EWriteError(text);
}

QString PathText(const QByteArray& path)
{
  return QFile::decodeName(path);
}

// The folder a journal acts in as its lock reached it, and its path as the journal names it.
struct TJournalDir {
  TFolderRef Folder;
  QByteArray Path; // FolderPath
  int Fd() const { return Folder->Fd; }
  QByteArray JournalPath() const { return Path + "/Marlevio.jnl"; }
};

// Where a file a journal names lies: its folder's descriptor and its name there. A file of
// the journal's own folder is reached relative to that folder; one in a linked files'
// folder through that folder, walked once for the lock (ResolveFolder: links judged by
// their owner). What is looked at, renamed or removed stays in the folder judged, whatever
// becomes of the names above it.
struct TJournalAt {
  TFolderRef Folder; // null: not reached (Err, or Refusal: another user's link on the way)
  QByteArray Name;
  int Err = 0;
  QString Refusal;
  // lstat: 0, or -1 and errno
  int Stat(struct stat* st) const
  {
    if (!Folder) {
      errno = Err ? Err : ENOENT;
      return -1;
    }
    return ::fstatat(Folder->Fd, Name.constData(), st, AT_SYMLINK_NOFOLLOW);
  }
  TJournalAt Named(const QByteArray& name) const
  {
    TJournalAt other = *this;
    other.Name = name;
    return other;
  }
};

TJournalAt JournalAtIn(const TJournalDir& dir, const QByteArray& name)
{
  return TJournalAt{dir.Folder, name, 0, {}};
}

TJournalAt JournalAtOf(const TJournalDir& dir, const QByteArray& path)
{
  const qsizetype slash = path.lastIndexOf('/');
  const QByteArray parent = slash <= 0 ? QByteArray("/") : path.left(slash);
  if (parent == dir.Path)
    return JournalAtIn(dir, path.mid(slash + 1));
  const TResolvedFolder there = ResolveFolder(parent);
  TJournalAt at{there.Folder, path.mid(slash + 1), there.Err, there.Refusal};
  if (!at.Folder && !at.Refusal.isEmpty())
    at.Err = EACCES;
  return at;
}

// folder (as the caller spells it) as the lock holding it walked it (ResolveFolder answers
// from the lock's scope), else walked once now. False where it cannot be reached: *why
// (German) then says why its journal cannot be read, empty where the folder is not there
// at all (and so no journal either).
bool JournalDirOf(const QString& folder, TJournalDir* dir, QString* why)
{
  const TResolvedFolder resolved = ResolveFolder(QFile::encodeName(folder));
  dir->Folder = resolved.Folder;
  dir->Path = FolderPath(folder);
  if (resolved.Folder)
    return true;
  if (!resolved.Refusal.isEmpty() || (resolved.Err != ENOENT && resolved.Err != ENOTDIR))
    *why = QStringLiteral("Datei %1 wird nicht gelesen. %2")
               .arg(PathText(dir->JournalPath()),
                    resolved.Refusal.isEmpty() ? SystemErrorText(resolved.Err) : resolved.Refusal);
  return false;
}

// The same where the journal's change must go on: a folder that cannot be reached fails it.
TJournalDir HeldJournalDir(const QString& folder)
{
  TJournalDir dir;
  QString why;
  if (!JournalDirOf(folder, &dir, &why))
    throw EWriteError(why.isEmpty() ? QStringLiteral("Datei %1 kann nicht geschrieben werden. %2")
                                          .arg(PathText(dir.JournalPath()), SystemErrorText(ENOENT))
                                    : why);
  return dir;
}

// The data file of the folder dir that is a link of the user's own to target (a linked
// file's replacement lies beside the link's target, whose name may differ), judged by where
// the link's chain ends as the lock walked it: the identity of that folder and the name
// there, never a path spelled again. Empty when there is none.
QString LinkedDataName(const TJournalDir& dir, const QByteArray& target, const TJournalAt& targetAt)
{
  struct stat st {};
  if (!dir.Folder || !targetAt.Folder || ::fstatat(targetAt.Folder->Fd, targetAt.Name.constData(), &st, 0) != 0)
    return {};
  const TNamePlace wanted{FolderIdOf(*targetAt.Folder), targetAt.Name};
  QStringList names = DataFileNames();
  if (IsDataFileName(BaseName(target)))
    names.prepend(BaseName(target));
  for (const QString& name : names) {
    const QByteArray local = QFile::encodeName(name);
    if (::fstatat(dir.Fd(), local.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISLNK(st.st_mode))
      continue;
    const TFollowedName followed = FollowOwnLinks(PathText(dir.Path + '/' + local));
    const TResolvedFile& end = followed.Resolved;
    if (followed.Refusal.isEmpty() && end.Reached() && TNamePlace{FolderIdOf(*end.Folder), end.Name} == wanted)
      return name;
  }
  return {};
}

// The folder of a change as the lock holding it walked it; Folder null (and *err why) when
// it cannot be reached.
TJournalDir JournalChangeDirOf(const QString& folder, int* err = nullptr)
{
  const TResolvedFolder resolved = ResolveFolder(QFile::encodeName(folder));
  if (err)
    *err = resolved.Folder ? 0 : (resolved.Err ? resolved.Err : EACCES);
  return TJournalDir{resolved.Folder, FolderPath(folder)};
}

// A folder's identity as a journal's commit lines name it.
QByteArray JournalFolderIdOf(const TFolderHandle& folder)
{
  return QByteArray::number(quint64(folder.Dev)) + '-' + QByteArray::number(quint64(folder.Ino));
}

// Removed where it lies, without a word: a temporary of a change that never came.
void JournalDropTemporary(const TJournalAt& at)
{
  if (at.Folder)
    ::unlinkat(at.Folder->Fd, at.Name.constData(), 0);
}

// A linked files' folder's entries on the disk, through the descriptor its lock walked.
void JournalSyncLinkedFolder(const QByteArray& folder)
{
  const TResolvedFolder there = ResolveFolder(folder);
  if (!there.Folder)
    throw EWriteError(QStringLiteral("Der Ordner %1 kann nicht auf den Datenträger geschrieben werden. %2")
                          .arg(PathText(folder), there.Refusal.isEmpty() ? SystemErrorText(there.Err ? there.Err : ENOENT)
                                                                         : there.Refusal));
  SyncFolderAt(there.Folder->Fd, folder);
}

QByteArray JournalText(TFolderChange kind, const std::vector<TStep>& steps, const TJournalCommitRefs& refs = {})
{
  QByteArray text = JournalHead + '\n';
  for (const TJournalKindName& k : JournalKinds)
    if (k.Kind == kind)
      text += JournalKindTag + k.Tag + '\n';
  if (!refs.Token.isEmpty()) {
    text += "K " + refs.Token + '\n';
    if (!refs.Main.Path.isEmpty())
      text += "H " + refs.Main.Id + ' ' + refs.Main.Path + '\n';
    for (const TJournalFolderRef& f : refs.Linked)
      text += "V " + f.Id + ' ' + f.Path + '\n';
  }
  for (const TStep& s : steps) {
    switch (s.Kind) {
    case TStep::Rename: text += "R " + QFile::encodeName(BaseName(s.Path)) + ' ' + s.Proof + '\n'; break;
    case TStep::Linked: text += "L " + QFile::encodeName(s.Name) + ' ' + s.Proof + ' ' + s.Path + '\n'; break;
    case TStep::Remove: text += "D " + QFile::encodeName(s.Name) + '\n'; break;
    }
  }
  return text + JournalEnd + '\n';
}

struct TJournal {
  bool Ours = false; // the head line and the end line are there
  TFolderChange Kind = TFolderChange::Unknown;
  std::vector<TStep> Steps;
  TJournalCommitRefs Refs;
  QString Refused; // why one of its lines may not be carried out; empty when all may
};

// A data folder's journal shrunk to its tie: no step of its own left, only the token and
// the linked folders whose part is still to be done.
bool IsTie(const TJournal& journal)
{
  return !journal.Refs.Token.isEmpty() && journal.Refs.Main.Path.isEmpty() && journal.Steps.empty() &&
         !journal.Refs.Linked.empty();
}

bool IsCommitToken(const QByteArray& token)
{
  static const QRegularExpression hex(QStringLiteral("^[0-9a-f]{32}$"));
  return hex.match(QString::fromLatin1(token)).hasMatch();
}

QByteArray NewCommitToken()
{
  quint32 words[4];
  QRandomGenerator::system()->fillRange(words);
  return QByteArray(reinterpret_cast<const char*>(words), sizeof words).toHex();
}

// "<device>-<inode> <absolute path>" of a commit line, or nullopt.
std::optional<TJournalFolderRef> ParseFolderRef(const QByteArray& rest)
{
  static const QRegularExpression id(QStringLiteral("^[0-9]{1,20}-[0-9]{1,20}$"));
  const qsizetype blank = rest.indexOf(' ');
  if (blank < 0 || !id.match(QString::fromLatin1(rest.left(blank))).hasMatch() || !rest.mid(blank + 1).startsWith('/'))
    return std::nullopt;
  return TJournalFolderRef{rest.left(blank), CleanPath({}, rest.mid(blank + 1))};
}

// The folder at ref's path if it is the one the journal was written in: the same inode,
// or any folder there where a file system numbers its inodes afresh at each mount (a FAT
// stick). The device is not compared: it is handed out at mount and may differ after the
// reboot a power cut implies. An empty mount point, a folder made anew, is another folder.
// Reached as every folder is (ResolveFolder): never through another user's link.
TFolderRef JournalFolderOf(const TJournalFolderRef& ref)
{
  const TResolvedFolder there = ResolveFolder(ref.Path);
  if (!there.Folder)
    return {};
  if (ref.Id.mid(ref.Id.indexOf('-') + 1) == QByteArray::number(quint64(there.Folder->Ino)) ||
      !InodesLastFd(there.Folder->Fd))
    return there.Folder;
  return {};
}

// One line of a journal (without its letter and blank) as a step, or nullopt when it
// names something a journal may not touch.
QByteArray ProofOf(const struct stat& st)
{
  const qint64 ns = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  return QByteArray::number(quint64(st.st_ino)) + '-' + QByteArray::number(qint64(st.st_size)) + '-' +
         QByteArray::number(ns);
}

// Whether the file at path is the temporary the proof was taken of: the same inode and
// size; only where a file system numbers its inodes afresh at each mount (FAT) the same
// size and time stamp. Elsewhere a file of another inode is another file, whatever its
// time stamp says: an old file that a copy gave the same size and time (a sync client, a
// copy put back from a stick) would take a lost rename for done.
bool MatchesProof(const TJournalAt& at, const QByteArray& proof)
{
  struct stat st {};
  if (at.Stat(&st) != 0 || !S_ISREG(st.st_mode))
    return false;
  const QList<QByteArray> want = proof.split('-');
  const QList<QByteArray> have = ProofOf(st).split('-');
  if (want.size() != 3 || want[1] != have[1])
    return false;
  return want[0] == have[0] || (want[2] == have[2] && !InodesLastFd(at.Folder->Fd));
}

bool IsProof(const QByteArray& token)
{
  static const QRegularExpression proof(QStringLiteral("^[0-9]+-[0-9]+-[0-9]+$"));
  return proof.match(QString::fromLatin1(token)).hasMatch();
}

// The proof of the journals that give one ("R <temporary> <proof>", "L <data file>
// <proof> <path>") is taken off rest into *proof.
// linkedNames: a linked files' folder, read by a holder of those files, whose journal
// renames their replacements whatever their names there.
std::optional<TStep> ParseStep(const QByteArray& folder, char letter, QByteArray rest, bool first, bool proved,
                               const QSet<QString>& linkedNames = {})
{
  TStep step;
  if (proved && letter == 'R') {
    const qsizetype blank = rest.lastIndexOf(' ');
    if (blank < 0 || !IsProof(rest.mid(blank + 1)))
      return std::nullopt;
    step.Proof = rest.mid(blank + 1);
    rest.truncate(blank);
  } else if (proved && letter == 'L') {
    const qsizetype one = rest.indexOf(' ');
    const qsizetype two = one < 0 ? -1 : rest.indexOf(' ', one + 1);
    if (two < 0 || !IsProof(rest.mid(one + 1, two - one - 1)))
      return std::nullopt;
    step.Proof = rest.mid(one + 1, two - one - 1);
    rest = rest.left(one) + rest.mid(two);
  }
  if (letter == 'D') {
    const QByteArray path = CleanPath(folder, rest);
    step.Kind = TStep::Remove;
    step.Name = BaseName(path);
    step.Path = path;
    if (ParentOf(path) != folder || (!IsDataFileName(step.Name) && step.Name != JournalRedoName))
      return std::nullopt;
    return step;
  }
  if (letter == 'R') {
    const QByteArray path = CleanPath(folder, rest);
    step.Path = path;
    step.Name = BaseName(TargetOf(path));
    if (!IsReplacementName(BaseName(path)) || !(IsDataFileName(step.Name) || linkedNames.contains(step.Name)))
      return std::nullopt;
    if (ParentOf(path) == folder)
      return step;
    // The first journals wrote a linked file's temporary by its whole path, beside a
    // target of the same name.
    if (!first || !rest.startsWith('/'))
      return std::nullopt;
    step.Kind = TStep::Linked;
    return step;
  }
  if (letter == 'L' && !first) {
    const qsizetype blank = rest.indexOf(' ');
    if (blank < 0 || !rest.mid(blank + 1).startsWith('/'))
      return std::nullopt;
    step.Kind = TStep::Linked;
    step.Name = QFile::decodeName(rest.left(blank));
    step.Path = CleanPath(folder, rest.mid(blank + 1));
    if (!IsDataFileName(step.Name) || !IsReplacementName(BaseName(step.Path)))
      return std::nullopt;
    return step;
  }
  return std::nullopt;
}

TJournal ParseJournal(const QByteArray& folder, const QByteArray& text, const QSet<QString>& linkedNames = {})
{
  TJournal journal;
  const QList<QByteArray> lines = text.split('\n');
  if (lines.size() < 3 ||
      (lines.first() != JournalHead && lines.first() != JournalHeadSecond && lines.first() != JournalHeadFirst) ||
      !lines.last().isEmpty() || lines[lines.size() - 2] != JournalEnd)
    return journal;
  journal.Ours = true;
  const bool first = lines.first() == JournalHeadFirst;
  const bool proved = lines.first() == JournalHead;
  for (qsizetype i = 1; i < lines.size() - 2; ++i) {
    const QByteArray& line = lines[i];
    if (!first && i == 1 && line.startsWith(JournalKindTag)) {
      const QByteArray tag = line.mid(JournalKindTag.size());
      for (const TJournalKindName& k : JournalKinds)
        if (tag == k.Tag)
          journal.Kind = k.Kind;
      continue;
    }
    if (proved && line.size() >= 3 && line[1] == ' ' && (line[0] == 'K' || line[0] == 'H' || line[0] == 'V')) {
      const QByteArray rest = line.mid(2);
      const std::optional<TJournalFolderRef> ref = line[0] == 'K' ? std::nullopt : ParseFolderRef(rest);
      if (line[0] == 'K' && IsCommitToken(rest) && journal.Refs.Token.isEmpty())
        journal.Refs.Token = rest;
      else if (line[0] == 'H' && ref && journal.Refs.Main.Path.isEmpty())
        journal.Refs.Main = *ref;
      else if (line[0] == 'V' && ref)
        journal.Refs.Linked.push_back(*ref);
      else if (journal.Refused.isEmpty())
        journal.Refused = QStringLiteral("Zeile %1 ist keine Zeile eines Journals von Marlevio: „%2“.")
                              .arg(i + 1)
                              .arg(QString::fromUtf8(line.left(200)));
      continue;
    }
    std::optional<TStep> step;
    if (line.size() >= 3 && line[1] == ' ')
      step = ParseStep(folder, line[0], line.mid(2), first, proved, linkedNames);
    if (!step) {
      if (journal.Refused.isEmpty())
        journal.Refused = QStringLiteral("Zeile %1 nennt keine Datendatei dieses Ordners: „%2“.")
                              .arg(i + 1)
                              .arg(QString::fromUtf8(line.left(200)));
      continue;
    }
    journal.Steps.push_back(*step);
  }
  // The commit lines belong together: a token with the folders it ties, never one alone.
  const TJournalCommitRefs& refs = journal.Refs;
  if (journal.Refused.isEmpty() &&
      (refs.Token.isEmpty() ? !refs.Main.Path.isEmpty() || !refs.Linked.empty()
                            : refs.Main.Path.isEmpty() == refs.Linked.empty()))
    journal.Refused = QStringLiteral("Seine Zeilen der Kennung der Änderung passen nicht zusammen.");
  // Only a backup replaces the file a redo record there names; elsewhere the record may
  // still be the one repair of its file.
  for (const TStep& s : journal.Steps)
    if (s.Kind == TStep::Remove && s.Name == JournalRedoName && journal.Kind != TFolderChange::Backup &&
        journal.Refused.isEmpty())
      journal.Refused = QStringLiteral("Nur eine Datensicherung entfernt die Datei %1.").arg(JournalRedoName);
  return journal;
}

int Renamed(const TJournalAt& from, const QByteArray& fromPath, const TJournalAt& to)
{
  if (const int fault = FileFault("rename", fromPath))
    return fault;
  if (const TJournalAt& away = from.Folder ? to : from; !away.Folder)
    return away.Err ? away.Err : ENOENT;
  return ::renameat(from.Folder->Fd, from.Name.constData(), to.Folder->Fd, to.Name.constData()) == 0 ? 0 : errno;
}

int Unlinked(const TJournalAt& at, const QByteArray& path)
{
  if (const int fault = FileFault("unlink", path))
    return fault;
  if (!at.Folder)
    return at.Err ? at.Err : ENOENT;
  return ::unlinkat(at.Folder->Fd, at.Name.constData(), 0) == 0 ? 0 : errno;
}

// A linked data file's replacement is renamed over the link's target only while the link
// in the folder still leads there; a target that is away now (a medium not mounted) waits.
// target: where the journal says the link leads, reached as its folder was walked.
void CheckLink(const TJournalDir& dir, const TStep& step, const QByteArray& targetPath, const TJournalAt& target)
{
  const QByteArray name = QFile::encodeName(step.Name);
  const QByteArray link = dir.Path + '/' + name;
  struct stat st {};
  if (::fstatat(dir.Fd(), name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISLNK(st.st_mode))
    ThrowJournalError(QStringLiteral("Datei %1 kann nicht ersetzt werden: Sie ist keine Verknüpfung auf %2.")
                          .arg(PathText(link), PathText(targetPath)));
  // Only the user's own links: another user's would lead this program where they may not write.
  const TFollowedName followed = FollowOwnLinks(PathText(link));
  if (!followed.Refusal.isEmpty())
    ThrowJournalError(QStringLiteral("Datei %1 kann nicht ersetzt werden. %2").arg(PathText(link), followed.Refusal));
  // Where the chain ends, as this lock walked it: the file must be there, and be the
  // journal's target by its folder's identity and its name, not by a path spelled again.
  const TResolvedFile& end = followed.Resolved;
  struct stat there {};
  if (!end.Reached() || ::fstatat(end.Folder->Fd, end.Name.constData(), &there, 0) != 0) {
    const int err = end.Reached() ? errno : (end.Err ? end.Err : ENOENT);
    ThrowJournalError(QStringLiteral("Datei %1 kann nicht ersetzt werden: Ihr Ziel %2 ist nicht erreichbar. %3")
                          .arg(PathText(link), PathText(targetPath), SystemErrorText(err)));
  }
  if (!target.Folder || FolderIdOf(*target.Folder) != FolderIdOf(*end.Folder) || target.Name != end.Name)
    ThrowJournalError(QStringLiteral("Datei %1 kann nicht ersetzt werden: Sie ist keine Verknüpfung auf %2.")
                          .arg(PathText(link), PathText(targetPath)));
}

void CarryRename(const TJournalDir& dir, const TStep& step)
{
  const QByteArray targetPath = TargetOf(step.Path);
  // The temporary lies beside its target: one folder, walked once.
  const TJournalAt temp = JournalAtOf(dir, step.Path);
  const TJournalAt target = temp.Named(temp.Name.left(temp.Name.size() - ReplacementSuffix));
  if (!temp.Refusal.isEmpty())
    ThrowJournalError(QStringLiteral("Datei %1 kann nicht ersetzt werden. %2").arg(PathText(targetPath), temp.Refusal));
  if (step.Kind == TStep::Linked)
    CheckLink(dir, step, targetPath, target);
  struct stat st {};
  if (temp.Stat(&st) == 0) {
    // Only a file of our own making: a link there would put its target in place.
    if (!S_ISREG(st.st_mode))
      ThrowJournalError(QStringLiteral("Datei %1 kann nicht ersetzt werden: Ihre neue Fassung %2 wird nicht "
                                       "übernommen. %3")
                            .arg(PathText(targetPath), PathText(step.Path), NotRegularText(st.st_mode)));
    if (const int err = Renamed(temp, step.Path, target))
      ThrowJournalError(
          QStringLiteral("Datei %1 kann nicht ersetzt werden. %2").arg(PathText(targetPath), SystemErrorText(err)));
    return;
  }
  const int err = errno;
  if (err != ENOENT)
    ThrowJournalError(
        QStringLiteral("Datei %1 kann nicht ersetzt werden. %2").arg(PathText(targetPath), SystemErrorText(err)));
  // The temporary is gone: done before, when its file is there (and is that temporary,
  // where the journal says which it was). With neither there the rename cannot be told
  // done from lost, and nothing is taken for done.
  if (!step.Proof.isEmpty() && !MatchesProof(target, step.Proof) && target.Stat(&st) == 0)
    ThrowJournalError(QStringLiteral("Datei %1 kann nicht ersetzt werden: Ihre neue Fassung %2 ist verloren gegangen "
                                     "(etwa bei einem Stromausfall), die Datei ist noch die alte.")
                          .arg(PathText(targetPath), PathText(step.Path)));
  if (target.Stat(&st) != 0) {
    const int lost = errno;
    ThrowJournalError(QStringLiteral("Datei %1 kann nicht ersetzt werden: Weder sie noch ihre neue Fassung %2 ist "
                                     "da. %3")
                          .arg(PathText(targetPath), PathText(step.Path), SystemErrorText(lost)));
  }
}

// A journal that a power cut brought back without some of its temporaries (a file system
// that does not keep the order of its metadata) while none of its steps is done: the
// change never began, the old files stand, and the journal can go.
bool NeverBegun(const TJournalDir& dir, const std::vector<TStep>& steps)
{
  bool lost = false;
  for (const TStep& s : steps) {
    struct stat st {};
    const TJournalAt at = JournalAtOf(dir, s.Path);
    if (s.Kind == TStep::Remove) {
      if (at.Stat(&st) != 0)
        return false;
      continue;
    }
    if (at.Stat(&st) == 0)
      continue;
    const int err = errno;
    // Lost only where the disk shows it: the temporary's folder there, its file there and
    // not the temporary (a linked file's folder that is away tells nothing).
    const TJournalAt target = at.Named(at.Name.left(at.Name.size() - ReplacementSuffix));
    if (err != ENOENT || !at.Folder || s.Proof.isEmpty() || target.Stat(&st) != 0 || MatchesProof(target, s.Proof))
      return false;
    lost = true;
  }
  return lost;
}

// A journal makes this program do nothing that those who may have written it could not do
// themselves (RecordWritersMayWrite): every file it removes, every replacement it renames
// and every file that replacement takes the place of is one they may write. A link counts
// as its owner's alone, whatever its mode says: only the owner may remove it where
// others may write too (a sticky folder). Empty when so, else why it waits, naming the first
// file that is not.
QString JournalWritersRefusal(const TJournalDir& dir, const struct stat& written, const std::vector<TStep>& steps)
{
  const QByteArray journal = dir.JournalPath();
  for (const TStep& s : steps) {
    for (const QByteArray& path : {s.Path, s.Kind == TStep::Remove ? QByteArray() : TargetOf(s.Path)}) {
      struct stat st {};
      if (path.isEmpty() || JournalAtOf(dir, path).Stat(&st) != 0)
        continue;
      if (S_ISLNK(st.st_mode))
        st.st_mode = S_IFLNK | S_IRWXU;
      if (!RecordWritersMayWrite(written, st))
        return QStringLiteral("Datei %1 kann von Benutzern geschrieben werden, die Datei %2 nicht schreiben "
                              "dürfen; was sie festhält, führt Marlevio nicht aus. %3")
            .arg(PathText(journal), PathText(path), DiscardRecordHint(journal));
    }
  }
  return {};
}

// The folder's journal, read relative to the folder as its lock reached it.
TSmallFile ReadJournal(const TFolderHandle& folder, const QByteArray& journalPath)
{
  return ReadSmallFileAt(folder.Fd, "Marlevio.jnl", journalPath, JournalMaxBytes);
}

TSmallFile ReadJournal(const TJournalDir& dir)
{
  return ReadJournal(*dir.Folder, dir.JournalPath());
}

// Journals whose changes are all done and on the disk, but which could neither be removed
// nor put aside, by their text and their folder's identity (never by one of the ways its
// path can be spelled): carried out once more after later saves, their renames would find
// files that changed since (and wait as lost), their removals could take a file made since
// (the log of a new contact under a freed number). This process only removes them again.
std::map<TFolderId, QByteArray>& DoneJournals()
{
  static std::map<TFolderId, QByteArray> done;
  return done;
}

// The done journals this process put aside (their names), by folder: the next lock there
// removes them, for nothing ever reads them again.
std::map<TFolderId, std::vector<QByteArray>>& DoneJournalsAside()
{
  static std::map<TFolderId, std::vector<QByteArray>> aside;
  return aside;
}

// A done journal that cannot be removed goes out of the way under another name, for
// its changes must never be carried out again; where that fails too it is remembered.
void PutDoneJournalAside(const TJournalDir& dir, int unlinkErr)
{
  const QByteArray journal = dir.JournalPath();
  const QByteArray asideName =
      "Marlevio.jnl.erledigt-" + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss-zzz")).toLatin1();
  const QByteArray aside = dir.Path + '/' + asideName;
  if (Renamed(JournalAtIn(dir, "Marlevio.jnl"), journal, JournalAtIn(dir, asideName)) == 0) {
    try {
      SyncFolderAt(dir.Fd(), dir.Path);
    } catch (const Exception& e) {
      qWarning("%s", qPrintable(e.Message()));
    }
    DoneJournalsAside()[FolderIdOf(*dir.Folder)].push_back(asideName);
    qWarning("Datei %s kann nicht entfernt werden (%s); ihre Änderung ist ausgeführt, sie heißt jetzt %s.",
             journal.constData(), qPrintable(SystemErrorText(unlinkErr)), aside.constData());
    return;
  }
  if (const TSmallFile left = ReadJournal(dir); left.There && left.NotRegular.isEmpty())
    DoneJournals()[FolderIdOf(*dir.Folder)] = left.Text;
  qWarning("Datei %s kann nicht entfernt werden (%s); ihre Änderung ist ausgeführt.", journal.constData(),
           qPrintable(SystemErrorText(unlinkErr)));
}

// The done journals this process put aside in folder go now; one that still cannot be
// removed is tried again at the next lock.
void RemoveDoneJournalsAside(const TJournalDir& dir)
{
  const auto it = DoneJournalsAside().find(FolderIdOf(*dir.Folder));
  if (it == DoneJournalsAside().end())
    return;
  std::vector<QByteArray> left;
  for (const QByteArray& aside : it->second)
    if (const int err = Unlinked(JournalAtIn(dir, aside), dir.Path + '/' + aside); err != 0 && err != ENOENT)
      left.push_back(aside);
  if (left.empty())
    DoneJournalsAside().erase(it);
  else
    it->second = left;
}

// The steps of a journal, each on the disk before the journal that names them goes: a
// power cut in between repeats them, it never forgets them.
void CarrySteps(const TJournalDir& dir, const std::vector<TStep>& steps)
{
  // Each folder once, by its identity, flushed through the descriptor it was reached by.
  std::map<TFolderId, std::pair<TFolderRef, QByteArray>> folders{{FolderIdOf(*dir.Folder), {dir.Folder, dir.Path}}};
  for (const TStep& s : steps) {
    if (s.Kind == TStep::Remove) {
      if (const int err = Unlinked(JournalAtOf(dir, s.Path), s.Path); err != 0 && err != ENOENT)
        ThrowJournalError(QStringLiteral("Datei %1 kann nicht entfernt werden. %2").arg(PathText(s.Path), SystemErrorText(err)));
      RecordStep("journal-removed");
    } else {
      CarryRename(dir, s);
      if (const TJournalAt at = JournalAtOf(dir, s.Path); at.Folder)
        folders.emplace(FolderIdOf(*at.Folder), std::make_pair(at.Folder, ParentOf(TargetOf(s.Path))));
      RecordStep("journal-renamed");
    }
  }
  for (const auto& [id, folder] : folders)
    SyncFolderAt(folder.first->Fd, folder.second);
}

// Every change of the journal is done and on the disk: whatever becomes of the journal
// now, the change is no failure.
void RemoveDoneJournal(const TJournalDir& dir)
{
  if (const int err = Unlinked(JournalAtIn(dir, "Marlevio.jnl"), dir.JournalPath()); err != 0 && err != ENOENT) {
    PutDoneJournalAside(dir, err);
  } else {
    // A journal that a power cut brought back now would only be carried out once more.
    try {
      SyncFolderAt(dir.Fd(), dir.Path);
    } catch (const Exception& e) {
      qWarning("%s", qPrintable(e.Message()));
    }
  }
  RecordStep("journal-done");
}

void Carry(const TJournalDir& dir, const std::vector<TStep>& steps)
{
  CarrySteps(dir, steps);
  RemoveDoneJournal(dir);
}

// A file without the journal's head and end line is no change of ours: it goes aside,
// kept for whoever wants to look at it, and the folder is free again.
bool SetAside(const TJournalDir& dir, QString* reason)
{
  const QByteArray journal = dir.JournalPath();
  const QByteArray asideName =
      "Marlevio.jnl.unbrauchbar-" + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss-zzz")).toLatin1();
  const QByteArray aside = dir.Path + '/' + asideName;
  if (const int err = Renamed(JournalAtIn(dir, "Marlevio.jnl"), journal, JournalAtIn(dir, asideName))) {
    if (reason)
      *reason = QStringLiteral("Datei %1 ist kein Journal von Marlevio und kann nicht beiseite gelegt werden. %2")
                    .arg(PathText(journal), SystemErrorText(err));
    return false;
  }
  qWarning("Datei %s ist kein Journal von Marlevio (Kopf- oder Schlusszeile fehlt); sie heißt jetzt %s.",
           journal.constData(), aside.constData());
  return true;
}

QString WaitingReason(TFolderChange kind, const QString& why)
{
  return QStringLiteral("Eine unvollendete Änderung (%1) kann jetzt nicht zu Ende geführt werden: %2")
      .arg(ChangeText(kind), why);
}

// A journal shrunk to its tie (this folder's part of a change over linked files done, a
// linked folder's part not): what it waits for, named as every waiting record is, with the
// way out, for while it stands no other change over several files gets the journal's place.
QString TieWaitingText(const TJournalDir& dir, TFolderChange kind, const std::vector<TJournalFolderRef>& linked)
{
  QStringList folders;
  QStringList states;
  for (const TJournalFolderRef& ref : linked) {
    const QString folder = PathText(ref.Path);
    folders << folder;
    const TResolvedFolder there = ResolveFolder(ref.Path);
    if (!there.Folder)
      states << QStringLiteral("Der Ordner %1 ist nicht erreichbar: %2")
                    .arg(folder, there.Refusal.isEmpty() ? SystemErrorText(there.Err ? there.Err : ENOENT)
                                                         : there.Refusal);
    else if (!JournalFolderOf(ref))
      states << QStringLiteral("Unter %1 liegt nicht mehr der Ordner, in dem sie begann.").arg(folder);
    else
      states << QStringLiteral("Der Ordner %1 ist wieder erreichbar: Der nächste Zugriff auf den Datenordner führt "
                               "sie dort zu Ende.")
                    .arg(folder);
  }
  const QString named = folders.join(QStringLiteral(", "));
  return QStringLiteral("Eine unvollendete Änderung (%1) wartet auf %2 %3: Ihr Teil im Datenordner ist ausgeführt, "
                        "der dort noch nicht. %4 Bis sie dort ausgeführt ist, wird im Datenordner keine weitere "
                        "Änderung über mehrere Dateien gespeichert (das Löschen eines Kontakts, das Speichern eines "
                        "Kontakts mit neuem Foto, das Wiederherstellen von Daten). %5 Ihr Teil dort wird dann nie "
                        "ausgeführt.")
      .arg(ChangeText(kind), folders.size() == 1 ? QStringLiteral("den Ordner") : QStringLiteral("die Ordner"), named,
           states.join(QLatin1Char(' ')), DiscardRecordHint(dir.JournalPath()));
}

// The journals of a change that failed, as far as they got into place, are removed and the
// removals put on the disk, each before the next: else a power cut could bring one back
// without its temporaries. This folder's comes first, for alone it would carry out the
// change without its linked files. False when one may still stand: the next lock then
// carries it out, and the temporaries must stay.
// journals: each as it lies in its folder, by its path.
bool TakeBackJournals(const std::vector<std::pair<TJournalAt, QByteArray>>& journals)
{
  for (const auto& [at, journal] : journals) {
    if (!at.Folder)
      return false;
    if (::unlinkat(at.Folder->Fd, at.Name.constData(), 0) != 0 && errno != ENOENT)
      return false;
    try {
      SyncFolderAt(at.Folder->Fd, ParentOf(journal));
    } catch (const Exception&) {
      return false;
    }
  }
  return true;
}

} // namespace

TFolderChanges::TFolderChanges(QString folder, TFolderChange kind) : FFolder(std::move(folder)), FKind(kind) {}

TFolderChanges::~TFolderChanges()
{
  if (FCommitted)
    return;
  // In the folders the lock walked: a name above them swapped since leads elsewhere.
  const TJournalDir dir = JournalChangeDirOf(FFolder);
  for (const TStep& s : FSteps)
    if (s.Kind != TStep::Remove)
      JournalDropTemporary(JournalAtOf(dir, s.Path));
  for (const auto& [folder, steps] : FLinked)
    for (const TStep& s : steps)
      JournalDropTemporary(JournalAtOf(dir, s.Path));
}

void TFolderChanges::Replace(const QByteArray& temporary)
{
  const QByteArray folder = FolderPath(FFolder);
  const QByteArray path = CleanPath(folder, QFile::encodeName(QFileInfo(PathText(temporary)).absoluteFilePath()));
  const QByteArray target = TargetOf(path);
  // The temporary and its target as the lock walked their folder.
  const TJournalDir dir = JournalChangeDirOf(FFolder);
  const TJournalAt at = JournalAtOf(dir, path);
  const auto refuse = [&](const QString& text) {
    JournalDropTemporary(at);
    ThrowJournalError(text);
  };
  if (!IsReplacementName(BaseName(path)))
    refuse(QStringLiteral("Datei %1 ist keine Datendatei.").arg(PathText(temporary)));
  struct stat st {};
  if (at.Stat(&st) != 0 || !S_ISREG(st.st_mode))
    refuse(QStringLiteral("Datei %1 wird nicht übernommen. %2").arg(PathText(temporary), NotRegularText(st.st_mode)));
  const QString name = BaseName(target);
  const bool inFolder =
      ParentOf(path) == folder || (at.Folder && dir.Folder && FolderIdOf(*at.Folder) == FolderIdOf(*dir.Folder));
  if (IsDataFileName(name) && inFolder) {
    FSteps.push_back({TStep::Rename, name, folder + '/' + QFile::encodeName(BaseName(path)), ProofOf(st)});
    return;
  }
  const QString linked = LinkedDataName(dir, target, at.Named(QFile::encodeName(BaseName(target))));
  if (linked.isEmpty())
    refuse(QStringLiteral("Datei %1 ist keine Datendatei.").arg(PathText(temporary)));
  // One line per step: a name that breaks the line could not be read back.
  if (path.contains('\n') || path.contains('\r'))
    refuse(QStringLiteral("Datei %1 kann nicht ersetzt werden: Ihr Pfad enthält einen Zeilenumbruch.")
               .arg(PathText(target)));
  // The linked file's rename is that folder's own change: its journal there, which every
  // holder of that folder's lock carries out, never this folder's.
  FLinked[ParentOf(path)].push_back({TStep::Rename, BaseName(target), path, ProofOf(st)});
}

void TFolderChanges::Remove(const QString& name)
{
  if (!IsDataFileName(name) && !(name == JournalRedoName && FKind == TFolderChange::Backup))
    ThrowJournalError(QStringLiteral("Datei %1 ist keine Datendatei.").arg(name));
  FSteps.push_back({TStep::Remove, name, FolderPath(FFolder) + '/' + QFile::encodeName(name), {}});
}

void TFolderChanges::Commit()
{
  if (IsEmpty())
    return;
  const QString journal = JournalFileName(FFolder);
  const QByteArray journalPath = QFile::encodeName(journal);
  // Every look, flush and removal in the folders the lock walked.
  int unreached = 0;
  const TJournalDir dir = JournalChangeDirOf(FFolder, &unreached);
  const TJournalAt journalAt = JournalAtIn(dir, "Marlevio.jnl");
  struct stat st {};
  // A journal there is a change not finished yet (or a link); it is neither overwritten
  // nor written through.
  QStringList journals = LinkedJournalNames();
  journals << journal;
  for (const QString& there : journals)
    if (JournalAtOf(dir, QFile::encodeName(there)).Stat(&st) == 0) {
      if (there == journal && dir.Folder)
        if (const TSmallFile file = ReadJournal(dir); file.There && file.NotRegular.isEmpty())
          if (const TJournal parsed = ParseJournal(dir.Path, file.Text);
              parsed.Ours && IsTie(parsed))
            ThrowJournalError(QStringLiteral("Datei %1 kann nicht geschrieben werden. %2")
                                  .arg(there, TieWaitingText(dir, parsed.Kind, parsed.Refs.Linked)));
      ThrowJournalError(QStringLiteral("Datei %1 kann nicht geschrieben werden: Im Ordner wartet noch eine "
                                       "unvollendete Änderung.")
                            .arg(there));
    }
  // A backup's journal that removes the backup folder's whole redo record is written past
  // it: the record names a file this journal replaces, and goes only after that rename.
  const bool removesRedo = std::any_of(FSteps.begin(), FSteps.end(), [](const TStep& s) {
    return s.Kind == TStep::Remove && s.Name == JournalRedoName;
  });
  // With linked files this folder's journal is the commit of the whole change: each linked
  // folder's journal, in place first, is only pending until it stands, and is taken back
  // by this folder's next lock when it never came.
  TJournalCommitRefs refs;
  if (!FLinked.empty()) {
    refs.Token = NewCommitToken();
    if (!dir.Folder)
      ThrowJournalError(QStringLiteral("Datei %1 kann nicht geschrieben werden. %2").arg(journal, SystemErrorText(unreached)));
    refs.Main.Path = dir.Folder->Path;
    if (refs.Main.Path.contains('\n') || refs.Main.Path.contains('\r'))
      ThrowJournalError(QStringLiteral("Datei %1 kann nicht geschrieben werden: Ihr Pfad enthält einen Zeilenumbruch.")
                            .arg(journal));
    refs.Main.Id = JournalFolderIdOf(*dir.Folder);
  }
  std::vector<QByteArray> linked;
  try {
    WriteLinkedJournals(linked, refs);
    TJournalCommitRefs own;
    own.Token = refs.Token;
    for (const QByteArray& there : linked) {
      const TResolvedFolder linkedFolder = ResolveFolder(there);
      if (!linkedFolder.Folder)
        ThrowJournalError(QStringLiteral("Datei %1 kann nicht geschrieben werden. %2")
                              .arg(journal, SystemErrorText(linkedFolder.Err ? linkedFolder.Err : EACCES)));
      own.Linked.push_back({JournalFolderIdOf(*linkedFolder.Folder), there});
    }
    // This folder's temporaries on the disk before the journal that counts on them, as each
    // linked folder's before its own: a file system that writes one folder's names out of
    // order (FAT) could else bring back the journal without them after a power cut, whose
    // linked part would then be carried out and this folder's wait for ever.
    if (!FLinked.empty() &&
        std::any_of(FSteps.begin(), FSteps.end(), [](const TStep& s) { return s.Kind == TStep::Rename; }))
      SyncFolderAt(dir.Fd(), dir.Path);
    ReplaceJournalFile(journal, JournalText(FKind, FSteps, own), !removesRedo);
  } catch (const Exception&) {
    // A change reported as failed changes nothing, later neither: each journal in place
    // (renamed there with only its folder's flush failing, or a linked one written before
    // this folder's failed) is taken back. One that cannot be taken back for certain keeps
    // the temporaries, for the next lock carries it out (or takes it back).
    std::vector<std::pair<TJournalAt, QByteArray>> journals;
    if (journalAt.Stat(&st) == 0)
      journals.emplace_back(journalAt, journalPath);
    for (const QByteArray& there : linked)
      journals.emplace_back(JournalAtOf(dir, there + "/Marlevio.jnl"), there + "/Marlevio.jnl");
    FCommitted = !TakeBackJournals(journals);
    throw;
  }
  // From here on the changes belong to the journals: a failure leaves them to the roll
  // forward instead of throwing the temporaries away, and the change is no plain failure.
  FCommitted = true;
  RecordStep("journal-written");
  try {
    // The linked folders' journals go before this folder's: while this one stands, a
    // linked one still there is carried out, never taken back.
    CarryLinked(linked);
    Carry(HeldJournalDir(FFolder), FSteps);
  } catch (const Exception& e) {
    throw EChangeCommitted(QStringLiteral("%1 Die Änderung (%2) ist festgehalten: Marlevio führt sie beim nächsten "
                                          "Zugriff auf den Datenordner zu Ende, bis dahin wird dort nichts "
                                          "geschrieben.")
                               .arg(e.Message(), ChangeText(FKind)),
                           e.Message());
  }
}

QStringList TFolderChanges::LinkedJournalNames() const
{
  QStringList names;
  for (const auto& [folder, steps] : FLinked)
    names << PathText(folder) + QStringLiteral("/Marlevio.jnl");
  return names;
}

void TFolderChanges::WriteLinkedJournals(std::vector<QByteArray>& written, const TJournalCommitRefs& refs)
{
  for (const auto& [folder, steps] : FLinked) {
    // The temporary's name must be on the disk before the journal that names it.
    JournalSyncLinkedFolder(folder);
    const QByteArray journal = folder + "/Marlevio.jnl";
    try {
      ReplaceJournalFile(PathText(journal), JournalText(FKind, steps, refs));
    } catch (const Exception&) {
      // In place despite the failure (its folder's flush failed): the caller takes it back
      // with the ones before it.
      struct stat st {};
      const TResolvedFolder there = ResolveFolder(folder);
      if (there.Folder && ::fstatat(there.Folder->Fd, "Marlevio.jnl", &st, AT_SYMLINK_NOFOLLOW) == 0)
        written.push_back(folder);
      throw;
    }
    written.push_back(folder);
    RecordStep("journal-linked-written");
  }
}

void TFolderChanges::CarryLinked(const std::vector<QByteArray>& folders)
{
  for (const QByteArray& folder : folders)
    Carry(HeldJournalDir(PathText(folder)), FLinked[folder]);
}

namespace {

// A journal that is ours and may be carried out: its changes made and the journal
// removed; one whose change never began (every temporary lost before a rename) is only
// removed, and the log says so. Empty when done, else why it waits.
// A journal of a change over several folders is never taken for one that never began: one
// of its folders may have carried out its part already.
QString CarryOutJournal(const TJournalDir& dir, const std::vector<TStep>& steps, bool alone = true)
{
  const QByteArray journal = dir.JournalPath();
  try {
    if (alone && NeverBegun(dir, steps)) {
      if (const int err = Unlinked(JournalAtIn(dir, "Marlevio.jnl"), journal); err != 0 && err != ENOENT)
        ThrowJournalError(
            QStringLiteral("Datei %1 kann nicht entfernt werden. %2").arg(PathText(journal), SystemErrorText(err)));
      SyncFolderAt(dir.Fd(), dir.Path);
      qWarning("Datei %s: Die neuen Fassungen der Änderung sind verloren gegangen, bevor sie begann; die alten "
               "Dateien bleiben, das Journal ist entfernt.",
               journal.constData());
      return {};
    }
    Carry(dir, steps);
  } catch (const Exception& e) {
    return e.Message();
  }
  return {};
}

QString JournalOwnerName(uid_t uid)
{
  const QString name = LoginName(uid);
  return name.isEmpty() ? QStringLiteral("Nummer %1").arg(uid) : name;
}

// A linked folder's journal that its data folder's journal never committed: removed, then
// its temporaries, each on the disk before the next, so that nothing of it is ever carried
// out. Empty when done, else why it waits.
QString TakeBackPending(const TJournalDir& dir, const std::vector<TStep>& steps)
{
  const QByteArray journal = dir.JournalPath();
  if (const int err = Unlinked(JournalAtIn(dir, "Marlevio.jnl"), journal); err != 0 && err != ENOENT)
    return QStringLiteral("Datei %1 kann nicht entfernt werden. %2").arg(PathText(journal), SystemErrorText(err));
  try {
    SyncFolderAt(dir.Fd(), dir.Path);
  } catch (const Exception& e) {
    return e.Message();
  }
  for (const TStep& s : steps) {
    struct stat st {};
    if (s.Kind == TStep::Remove)
      continue;
    if (const TJournalAt at = JournalAtOf(dir, s.Path); at.Stat(&st) == 0 && S_ISREG(st.st_mode))
      (void)Unlinked(at, s.Path);
  }
  qWarning("Datei %s gehört zu einer Änderung, die nie festgehalten wurde (ihr Datenordner hat kein Journal dazu); "
           "sie ist zurückgenommen.",
           journal.constData());
  return {};
}

// Where a linked folder's pending journal stands: its data folder's journal with the same
// token commits it; the data folder that wrote it, without that journal, never committed
// it. Any other data folder cannot tell and leaves it to that one.
enum class TPendingState { Committed, NeverCommitted, Undecided, Foreign };

TPendingState PendingState(const TJournalCommitRefs& refs, const QString& dataFolder, QString* why)
{
  // The data folder by its identity: the one this lock holds, and the journal's own.
  const TResolvedFolder own = ResolveFolder(QFile::encodeName(dataFolder));
  const TFolderRef main = JournalFolderOf(refs.Main);
  if (!own.Folder || !main || FolderIdOf(*own.Folder) != FolderIdOf(*main))
    return TPendingState::Foreign;
  const QByteArray mainJournal = refs.Main.Path + "/Marlevio.jnl";
  const TSmallFile file = ReadJournal(*main, mainJournal);
  if (!file.There)
    return TPendingState::NeverCommitted;
  if (!file.NotRegular.isEmpty()) {
    *why = QStringLiteral("Datei %1 wird nicht gelesen. %2").arg(PathText(mainJournal), file.NotRegular);
    return TPendingState::Undecided;
  }
  const TJournal parsed = ParseJournal(refs.Main.Path, file.Text);
  if (!parsed.Ours) {
    *why = QStringLiteral("Datei %1 ist kein Journal von Marlevio.").arg(PathText(mainJournal));
    return TPendingState::Undecided;
  }
  return parsed.Refs.Token == refs.Token ? TPendingState::Committed : TPendingState::NeverCommitted;
}

} // namespace

bool RollForwardLinkedFile(const QString& folder, const QSet<QString>& names, QString* reason,
                           const QString& dataFolder)
{
  const auto wait = [&](TFolderChange kind, const QString& why) {
    if (reason)
      *reason = WaitingReason(kind, why);
    return false;
  };
  TJournalDir dir;
  if (QString unreached; !JournalDirOf(folder, &dir, &unreached))
    return unreached.isEmpty() || wait(TFolderChange::Unknown, unreached);
  const QByteArray journal = dir.JournalPath();
  RemoveDoneJournalsAside(dir);
  const TSmallFile file = ReadJournal(dir);
  QStringList ours(names.begin(), names.end());
  ours.sort();
  // None there: nothing waits. Anything else in its place could be a journal the disk
  // cannot give back: it waits, as the folder's redo record does.
  if (!file.There)
    return true;
  if (!file.NotRegular.isEmpty())
    return wait(TFolderChange::Unknown,
                QStringLiteral("Datei %1 wird nicht gelesen. %2 Soll sie verworfen werden, beenden Sie Marlevio und "
                               "Chimewell und entfernen Sie sie.")
                    .arg(PathText(journal), file.NotRegular));
  const TJournal parsed = ParseJournal(dir.Path, file.Text, names);
  if (!parsed.Ours)
    return true;
  bool named = false;
  bool only = parsed.Refused.isEmpty();
  for (const TStep& s : parsed.Steps) {
    named = named || names.contains(s.Name);
    only = only && s.Kind == TStep::Rename && names.contains(s.Name);
  }
  if (!named)
    return true;
  const bool pending = !parsed.Refs.Token.isEmpty();
  if (pending && parsed.Refs.Main.Path.isEmpty())
    only = false;
  TPendingState state = TPendingState::Committed;
  QString undecided;
  if (only && pending)
    state = PendingState(parsed.Refs, dataFolder, &undecided);
  if (!only || state == TPendingState::Foreign) {
    const QString writer = pending && !parsed.Refs.Main.Path.isEmpty()
                               ? QStringLiteral("des Datenordners %1 (von Benutzer %2)")
                                     .arg(PathText(parsed.Refs.Main.Path), JournalOwnerName(file.Stat.st_uid))
                               : QStringLiteral("des Datenordners, der sie geschrieben hat (von Benutzer %1)")
                                     .arg(JournalOwnerName(file.Stat.st_uid));
    return wait(parsed.Kind, QStringLiteral("Datei %1 gehört zu einer Änderung %2, die auch %3 nennt; sie wartet "
                                            "darauf, dass das Programm jenes Datenordners sie zu Ende führt.")
                                 .arg(PathText(journal), writer, ours.join(QStringLiteral(", "))));
  }
  if (state == TPendingState::Undecided)
    return wait(parsed.Kind, undecided);
  if (const QString why = JournalWritersRefusal(dir, file.Stat, parsed.Steps); !why.isEmpty())
    return wait(parsed.Kind, why);
  if (state == TPendingState::NeverCommitted) {
    if (const QString why = TakeBackPending(dir, parsed.Steps); !why.isEmpty())
      return wait(parsed.Kind, why);
    return true;
  }
  if (const QString why = CarryOutJournal(dir, parsed.Steps, !pending); !why.isEmpty())
    return wait(parsed.Kind, why);
  return true;
}

QString JournalFileName(const QString& folder)
{
  return QFile::decodeName(FolderPath(folder)) + QStringLiteral("/Marlevio.jnl");
}

namespace {

// The data folder's journal of a change with linked files stands: the change is committed.
// This folder's steps are carried out; the journal goes only once no linked folder's
// journal of the change is left, for until then it is what tells that one committed. A
// linked folder that is away keeps it: this folder's part done, the journal shrinks to the
// tie alone, which blocks nothing here, and the first lock that finds that folder back
// finishes its part there and then this journal.
QString CarryCommitted(const TJournalDir& dir, const TJournal& parsed, std::vector<TJournalFolderRef>* tie)
{
  try {
    CarrySteps(dir, parsed.Steps);
    TJournalCommitRefs left;
    left.Token = parsed.Refs.Token;
    for (const TJournalFolderRef& ref : parsed.Refs.Linked) {
      const TFolderRef there = JournalFolderOf(ref);
      if (!there) {
        left.Linked.push_back(ref);
        continue;
      }
      const TSmallFile linked = ReadJournal(*there, ref.Path + "/Marlevio.jnl");
      if (!linked.There)
        continue;
      if (linked.NotRegular.isEmpty() && ParseJournal(ref.Path, linked.Text).Refs.Token != parsed.Refs.Token)
        continue;
      left.Linked.push_back(ref);
    }
    if (left.Linked.empty()) {
      RemoveDoneJournal(dir);
      return {};
    }
    if (!parsed.Steps.empty())
      ReplaceJournalFile(PathText(dir.JournalPath()), JournalText(parsed.Kind, {}, left));
    *tie = left.Linked;
  } catch (const Exception& e) {
    return e.Message();
  }
  return {};
}

} // namespace

bool RollForwardJournal(const QString& folder, QString* reason, bool ownFilesOnly, QString* told)
{
  const auto refuse = [&](TFolderChange kind, const QString& why) {
    if (reason)
      *reason = WaitingReason(kind, why);
    return false;
  };
  TJournalDir dir;
  if (QString unreached; !JournalDirOf(folder, &dir, &unreached))
    return unreached.isEmpty() || refuse(TFolderChange::Unknown, unreached);
  const QByteArray journal = dir.JournalPath();
  const TFolderId id = FolderIdOf(*dir.Folder);
  RemoveDoneJournalsAside(dir);
  const TSmallFile file = ReadJournal(dir);
  if (!file.There) {
    DoneJournals().erase(id);
    return true;
  }
  if (const auto done = DoneJournals().find(id); done != DoneJournals().end()) {
    if (file.NotRegular.isEmpty() && file.Text == done->second) {
      if (const int err = Unlinked(JournalAtIn(dir, "Marlevio.jnl"), journal); err == 0 || err == ENOENT)
        DoneJournals().erase(done);
      return true;
    }
    DoneJournals().erase(done);
  }
  if (!file.NotRegular.isEmpty())
    return refuse(TFolderChange::Unknown,
                  QStringLiteral("Datei %1 wird nicht gelesen. %2").arg(PathText(journal), file.NotRegular));
  const TJournal parsed = ParseJournal(dir.Path, file.Text);
  if (!parsed.Ours)
    return SetAside(dir, reason);
  if (!parsed.Refused.isEmpty())
    return refuse(parsed.Kind, QStringLiteral("Datei %1 wird nicht ausgeführt. %2").arg(PathText(journal), parsed.Refused));
  if (ownFilesOnly)
    for (const TStep& s : parsed.Steps)
      if (s.Kind == TStep::Linked)
        return refuse(parsed.Kind, QStringLiteral("Datei %1 wird nicht ausgeführt: Sie nennt die Datei %2 außerhalb "
                                                  "ihres Ordners, und eine Datensicherung schreibt nur in ihren "
                                                  "eigenen Ordner.")
                                       .arg(PathText(journal), PathText(TargetOf(s.Path))));
  // A linked folder's part of another data folder's change (this folder is where that
  // one's linked files live): only that data folder's journal can tell whether it counts.
  if (!parsed.Refs.Main.Path.isEmpty())
    return refuse(parsed.Kind, QStringLiteral("Datei %1 gehört zu einer Änderung des Datenordners %2 (von Benutzer "
                                              "%3); sie wartet darauf, dass das Programm dieses Datenordners sie zu "
                                              "Ende führt.")
                                   .arg(PathText(journal), PathText(parsed.Refs.Main.Path), JournalOwnerName(file.Stat.st_uid)));
  if (ownFilesOnly && !parsed.Refs.Token.isEmpty())
    return refuse(parsed.Kind, QStringLiteral("Datei %1 wird nicht ausgeführt: Sie nennt Ordner außerhalb ihres "
                                              "Ordners, und eine Datensicherung schreibt nur in ihren eigenen Ordner.")
                                   .arg(PathText(journal)));
  if (const QString why = JournalWritersRefusal(dir, file.Stat, parsed.Steps); !why.isEmpty())
    return refuse(parsed.Kind, why);
  if (!parsed.Refs.Token.isEmpty()) {
    std::vector<TJournalFolderRef> tie;
    if (const QString why = CarryCommitted(dir, parsed, &tie); !why.isEmpty())
      return refuse(parsed.Kind, why);
    if (told && !tie.empty())
      *told = TieWaitingText(dir, parsed.Kind, tie);
    return true;
  }
  if (const QString why = CarryOutJournal(dir, parsed.Steps); !why.isEmpty())
    return refuse(parsed.Kind, why);
  return true;
}

bool JournalWaiting(const QString& folder, QString* change)
{
  TJournalDir dir;
  if (QString unreached; !JournalDirOf(folder, &dir, &unreached)) {
    // What cannot be looked at may hold a change: it waits as one that cannot be read.
    if (!unreached.isEmpty() && change)
      *change = ChangeText(TFolderChange::Unknown);
    return !unreached.isEmpty();
  }
  const TSmallFile file = ReadJournal(dir);
  if (!file.There)
    return false;
  if (change)
    *change = ChangeText(ParseJournal(dir.Path, file.Text).Kind);
  return true;
}

QSet<QString> JournalTemporaries(const QString& folder)
{
  const TResolvedFolder held = ResolveFolder(QFile::encodeName(folder));
  return held.Folder ? JournalTemporaries(held.Folder, folder) : QSet<QString>();
}

QSet<QString> JournalTemporaries(const TFolderRef& folder, const QString& path)
{
  QSet<QString> names;
  const QByteArray dir = FolderPath(path);
  const TSmallFile file = ReadJournal(*folder, dir + "/Marlevio.jnl");
  if (!file.There)
    return names;
  const TJournal parsed = ParseJournal(dir, file.Text);
  if (parsed.Ours)
    for (const TStep& s : parsed.Steps)
      if (s.Kind != TStep::Remove && ParentOf(s.Path) == dir)
        names.insert(BaseName(s.Path));
  return names;
}

bool DoneJournalNamesOnly(const TFolderRef& folder, const QString& path, const QString& name,
                          const QSet<QString>& names)
{
  const QByteArray dir = FolderPath(path);
  const QByteArray file = QFile::encodeName(name);
  const TSmallFile done = ReadSmallFileAt(folder->Fd, file, dir + '/' + file, JournalMaxBytes);
  if (!done.There || !done.NotRegular.isEmpty())
    return false;
  const TJournal parsed = ParseJournal(dir, done.Text, names);
  if (!parsed.Ours || !parsed.Refused.isEmpty())
    return false;
  return std::all_of(parsed.Steps.begin(), parsed.Steps.end(), [&](const TStep& s) { return names.contains(s.Name); });
}
