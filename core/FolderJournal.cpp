#include "FolderJournal.h"

#include "ErrorReasons.h"
#include "Errors.h"
#include "FileSteps.h"
#include "FolderModes.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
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

// The data file of folder that is a link to target (a linked file's replacement lies
// beside the link's target, whose name may differ); empty when there is none.
QString LinkedDataName(const QByteArray& folder, const QByteArray& target)
{
  const QString wanted = QFileInfo(PathText(target)).canonicalFilePath();
  if (wanted.isEmpty())
    return {};
  QStringList names = DataFileNames();
  if (IsDataFileName(BaseName(target)))
    names.prepend(BaseName(target));
  for (const QString& name : names) {
    const QFileInfo link(PathText(folder) + QLatin1Char('/') + name);
    if (link.isSymLink() && link.canonicalFilePath() == wanted)
      return name;
  }
  return {};
}

bool SameFolder(const QByteArray& a, const QByteArray& b)
{
  const QString ca = QFileInfo(PathText(a)).canonicalFilePath();
  return !ca.isEmpty() && ca == QFileInfo(PathText(b)).canonicalFilePath();
}

QByteArray JournalText(TFolderChange kind, const std::vector<TStep>& steps)
{
  QByteArray text = JournalHead + '\n';
  for (const TJournalKindName& k : JournalKinds)
    if (k.Kind == kind)
      text += JournalKindTag + k.Tag + '\n';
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
  QString Refused; // why one of its lines may not be carried out; empty when all may
};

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
bool MatchesProof(const QByteArray& path, const QByteArray& proof)
{
  struct stat st {};
  if (::lstat(path.constData(), &st) != 0 || !S_ISREG(st.st_mode))
    return false;
  const QList<QByteArray> want = proof.split('-');
  const QList<QByteArray> have = ProofOf(st).split('-');
  if (want.size() != 3 || want[1] != have[1])
    return false;
  return want[0] == have[0] || (want[2] == have[2] && !InodesLast(path));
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
  // Only a backup replaces the file a redo record there names; elsewhere the record may
  // still be the one repair of its file.
  for (const TStep& s : journal.Steps)
    if (s.Kind == TStep::Remove && s.Name == JournalRedoName && journal.Kind != TFolderChange::Backup &&
        journal.Refused.isEmpty())
      journal.Refused = QStringLiteral("Nur eine Datensicherung entfernt die Datei %1.").arg(JournalRedoName);
  return journal;
}

int Renamed(const QByteArray& from, const QByteArray& to)
{
  if (const int fault = FileFault("rename", from))
    return fault;
  return ::rename(from.constData(), to.constData()) == 0 ? 0 : errno;
}

int Unlinked(const QByteArray& path)
{
  if (const int fault = FileFault("unlink", path))
    return fault;
  return ::unlink(path.constData()) == 0 ? 0 : errno;
}

// A linked data file's replacement is renamed over the link's target only while the link
// in the folder still leads there; a target that is away now (a medium not mounted) waits.
void CheckLink(const QByteArray& folder, const TStep& step, const QByteArray& target)
{
  const QByteArray link = folder + '/' + QFile::encodeName(step.Name);
  struct stat st {};
  if (::lstat(link.constData(), &st) != 0 || !S_ISLNK(st.st_mode))
    ThrowJournalError(QStringLiteral("Datei %1 kann nicht ersetzt werden: Sie ist keine Verknüpfung auf %2.")
                          .arg(PathText(link), PathText(target)));
  // Only the user's own links: another user's would lead this program where they may not write.
  const TFollowedName followed = FollowOwnLinks(PathText(link));
  if (!followed.Refusal.isEmpty())
    ThrowJournalError(QStringLiteral("Datei %1 kann nicht ersetzt werden. %2").arg(PathText(link), followed.Refusal));
  char* resolved = ::realpath(followed.Path.constData(), nullptr);
  if (!resolved) {
    const int err = errno;
    ThrowJournalError(QStringLiteral("Datei %1 kann nicht ersetzt werden: Ihr Ziel %2 ist nicht erreichbar. %3")
                          .arg(PathText(link), PathText(target), SystemErrorText(err)));
  }
  const QByteArray there(resolved);
  std::free(resolved);
  if (there != target)
    ThrowJournalError(QStringLiteral("Datei %1 kann nicht ersetzt werden: Sie ist keine Verknüpfung auf %2.")
                          .arg(PathText(link), PathText(target)));
}

void CarryRename(const QByteArray& folder, const TStep& step)
{
  const QByteArray target = TargetOf(step.Path);
  if (step.Kind == TStep::Linked)
    CheckLink(folder, step, target);
  struct stat st {};
  if (::lstat(step.Path.constData(), &st) == 0) {
    // Only a file of our own making: a link there would put its target in place.
    if (!S_ISREG(st.st_mode))
      ThrowJournalError(QStringLiteral("Datei %1 kann nicht ersetzt werden: Ihre neue Fassung %2 ist keine "
                                       "gewöhnliche Datei.")
                            .arg(PathText(target), PathText(step.Path)));
    if (const int err = Renamed(step.Path, target))
      ThrowJournalError(QStringLiteral("Datei %1 kann nicht ersetzt werden. %2").arg(PathText(target), SystemErrorText(err)));
    return;
  }
  const int err = errno;
  if (err != ENOENT)
    ThrowJournalError(QStringLiteral("Datei %1 kann nicht ersetzt werden. %2").arg(PathText(target), SystemErrorText(err)));
  // The temporary is gone: done before, when its file is there (and is that temporary,
  // where the journal says which it was). With neither there the rename cannot be told
  // done from lost, and nothing is taken for done.
  if (!step.Proof.isEmpty() && !MatchesProof(target, step.Proof) && ::lstat(target.constData(), &st) == 0)
    ThrowJournalError(QStringLiteral("Datei %1 kann nicht ersetzt werden: Ihre neue Fassung %2 ist verloren gegangen "
                                     "(etwa bei einem Stromausfall), die Datei ist noch die alte.")
                          .arg(PathText(target), PathText(step.Path)));
  if (::lstat(target.constData(), &st) != 0) {
    const int lost = errno;
    ThrowJournalError(QStringLiteral("Datei %1 kann nicht ersetzt werden: Weder sie noch ihre neue Fassung %2 ist "
                                     "da. %3")
                          .arg(PathText(target), PathText(step.Path), SystemErrorText(lost)));
  }
}

// A journal that a power cut brought back without some of its temporaries (a file system
// that does not keep the order of its metadata) while none of its steps is done: the
// change never began, the old files stand, and the journal can go.
bool NeverBegun(const std::vector<TStep>& steps)
{
  bool lost = false;
  for (const TStep& s : steps) {
    struct stat st {};
    if (s.Kind == TStep::Remove) {
      if (::lstat(s.Path.constData(), &st) != 0)
        return false;
      continue;
    }
    if (::lstat(s.Path.constData(), &st) == 0)
      continue;
    // Lost only where the disk shows it: the temporary's folder there, its file there and
    // not the temporary (a linked file's folder that is away tells nothing).
    if (errno != ENOENT || s.Proof.isEmpty() || ::lstat(TargetOf(s.Path).constData(), &st) != 0 ||
        MatchesProof(TargetOf(s.Path), s.Proof))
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
QString JournalWritersRefusal(const QByteArray& journal, const struct stat& written, const std::vector<TStep>& steps)
{
  for (const TStep& s : steps) {
    for (const QByteArray& path : {s.Path, s.Kind == TStep::Remove ? QByteArray() : TargetOf(s.Path)}) {
      struct stat st {};
      if (path.isEmpty() || ::lstat(path.constData(), &st) != 0)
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

TSmallFile ReadJournal(const QByteArray& journal)
{
  return ReadSmallFile(journal, JournalMaxBytes);
}

// Journals whose changes are all done and on the disk, but which could neither be removed
// nor put aside, by their text: carried out once more after later saves, their renames
// would find files that changed since (and wait as lost), their removals could take a
// file made since (the log of a new contact under a freed number). This process only
// removes them again.
std::map<QByteArray, QByteArray>& DoneJournals()
{
  static std::map<QByteArray, QByteArray> done;
  return done;
}

// A done journal that cannot be removed goes out of the way under another name, for
// its changes must never be carried out again; where that fails too it is remembered.
void PutDoneJournalAside(const QByteArray& folder, const QByteArray& journal, int unlinkErr)
{
  const QByteArray aside =
      journal + ".erledigt-" + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss-zzz")).toLatin1();
  if (Renamed(journal, aside) == 0) {
    try {
      SyncFolder(folder);
    } catch (const Exception& e) {
      qWarning("%s", qPrintable(e.Message()));
    }
    qWarning("Datei %s kann nicht entfernt werden (%s); ihre Änderung ist ausgeführt, sie heißt jetzt %s.",
             journal.constData(), qPrintable(SystemErrorText(unlinkErr)), aside.constData());
    return;
  }
  if (const TSmallFile left = ReadJournal(journal); left.There && left.NotRegular.isEmpty())
    DoneJournals()[folder] = left.Text;
  qWarning("Datei %s kann nicht entfernt werden (%s); ihre Änderung ist ausgeführt.", journal.constData(),
           qPrintable(SystemErrorText(unlinkErr)));
}

void Carry(const QByteArray& folder, const QByteArray& journal, const std::vector<TStep>& steps)
{
  std::set<QByteArray> folders{folder};
  for (const TStep& s : steps) {
    if (s.Kind == TStep::Remove) {
      if (const int err = Unlinked(s.Path); err != 0 && err != ENOENT)
        ThrowJournalError(QStringLiteral("Datei %1 kann nicht entfernt werden. %2").arg(PathText(s.Path), SystemErrorText(err)));
      RecordStep("journal-removed");
    } else {
      CarryRename(folder, s);
      folders.insert(ParentOf(TargetOf(s.Path)));
      RecordStep("journal-renamed");
    }
  }
  // The changes are on the disk before the journal goes: a power cut in between repeats
  // them, it never forgets them.
  for (const QByteArray& f : folders)
    SyncFolder(f);
  // Every change is done and on the disk: whatever becomes of the journal now, the change
  // is no failure.
  if (const int err = Unlinked(journal); err != 0 && err != ENOENT) {
    PutDoneJournalAside(folder, journal, err);
  } else {
    // A journal that a power cut brought back now would only be carried out once more.
    try {
      SyncFolder(folder);
    } catch (const Exception& e) {
      qWarning("%s", qPrintable(e.Message()));
    }
  }
  RecordStep("journal-done");
}

// A file without the journal's head and end line is no change of ours: it goes aside,
// kept for whoever wants to look at it, and the folder is free again.
bool SetAside(const QByteArray& journal, QString* reason)
{
  const QByteArray aside =
      journal + ".unbrauchbar-" + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss-zzz")).toLatin1();
  if (const int err = Renamed(journal, aside)) {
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

// The journals of a change that failed, as far as they got into place, are removed and the
// removals put on the disk, each before the next: else a power cut could bring one back
// without its temporaries. This folder's comes first, for alone it would carry out the
// change without its linked files. False when one may still stand: the next lock then
// carries it out, and the temporaries must stay.
bool TakeBackJournals(const std::vector<QByteArray>& journals)
{
  for (const QByteArray& journal : journals) {
    if (::unlink(journal.constData()) != 0 && errno != ENOENT)
      return false;
    try {
      SyncFolder(ParentOf(journal));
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
  for (const TStep& s : FSteps)
    if (s.Kind != TStep::Remove)
      ::unlink(s.Path.constData());
  for (const auto& [folder, steps] : FLinked)
    for (const TStep& s : steps)
      ::unlink(s.Path.constData());
}

void TFolderChanges::Replace(const QByteArray& temporary)
{
  const QByteArray folder = FolderPath(FFolder);
  const QByteArray path = CleanPath(folder, QFile::encodeName(QFileInfo(PathText(temporary)).absoluteFilePath()));
  const QByteArray target = TargetOf(path);
  const auto refuse = [&](const QString& text) {
    ::unlink(temporary.constData());
    ThrowJournalError(text);
  };
  if (!IsReplacementName(BaseName(path)))
    refuse(QStringLiteral("Datei %1 ist keine Datendatei.").arg(PathText(temporary)));
  struct stat st {};
  if (::lstat(temporary.constData(), &st) != 0 || !S_ISREG(st.st_mode))
    refuse(QStringLiteral("Datei %1 ist keine gewöhnliche Datei.").arg(PathText(temporary)));
  const QString name = BaseName(target);
  if (IsDataFileName(name) && (ParentOf(path) == folder || SameFolder(ParentOf(path), folder))) {
    FSteps.push_back({TStep::Rename, name, folder + '/' + QFile::encodeName(BaseName(path)), ProofOf(st)});
    return;
  }
  const QString linked = LinkedDataName(folder, target);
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
  const QByteArray folder = FolderPath(FFolder);
  const QString journal = JournalFileName(FFolder);
  const QByteArray journalPath = QFile::encodeName(journal);
  struct stat st {};
  // A journal there is a change not finished yet (or a link); it is neither overwritten
  // nor written through.
  QStringList journals = LinkedJournalNames();
  journals << journal;
  for (const QString& there : journals)
    if (::lstat(QFile::encodeName(there).constData(), &st) == 0)
      ThrowJournalError(QStringLiteral("Datei %1 kann nicht geschrieben werden: Im Ordner wartet noch eine "
                                       "unvollendete Änderung.")
                            .arg(there));
  // A backup's journal that removes the backup folder's whole redo record is written past
  // it: the record names a file this journal replaces, and goes only after that rename.
  const bool removesRedo = std::any_of(FSteps.begin(), FSteps.end(), [](const TStep& s) {
    return s.Kind == TStep::Remove && s.Name == JournalRedoName;
  });
  // The renames of linked files first, each as its folder's own journal: from then on
  // whoever holds that folder carries it out. Crashed before this folder's journal, the
  // linked file is new and this folder's files still old (see docs/DECISIONS.md).
  std::vector<QByteArray> linked;
  try {
    WriteLinkedJournals(linked);
    if (!FSteps.empty())
      ReplaceJournalFile(journal, JournalText(FKind, FSteps), !removesRedo);
  } catch (const Exception&) {
    // A change reported as failed changes nothing, later neither: each journal in place
    // (renamed there with only its folder's flush failing, or a linked one written before
    // this folder's failed) is taken back. One that cannot be taken back for certain keeps
    // the temporaries, for the next lock carries it out.
    std::vector<QByteArray> journals;
    if (::lstat(journalPath.constData(), &st) == 0)
      journals.push_back(journalPath);
    for (const QByteArray& there : linked)
      journals.push_back(there + "/Marlevio.jnl");
    FCommitted = !TakeBackJournals(journals);
    throw;
  }
  // From here on the changes belong to the journals: a failure leaves them to the roll
  // forward instead of throwing the temporaries away.
  FCommitted = true;
  RecordStep("journal-written");
  CarryLinked(linked);
  if (!FSteps.empty())
    Carry(folder, journalPath, FSteps);
}

QStringList TFolderChanges::LinkedJournalNames() const
{
  QStringList names;
  for (const auto& [folder, steps] : FLinked)
    names << PathText(folder) + QStringLiteral("/Marlevio.jnl");
  return names;
}

void TFolderChanges::WriteLinkedJournals(std::vector<QByteArray>& written)
{
  for (const auto& [folder, steps] : FLinked) {
    // The temporary's name must be on the disk before the journal that names it.
    SyncFolder(folder);
    const QByteArray journal = folder + "/Marlevio.jnl";
    try {
      ReplaceJournalFile(PathText(journal), JournalText(FKind, steps));
    } catch (const Exception&) {
      // In place despite the failure (its folder's flush failed): the caller takes it back
      // with the ones before it.
      struct stat st {};
      if (::lstat(journal.constData(), &st) == 0)
        written.push_back(folder);
      throw;
    }
    written.push_back(folder);
  }
}

void TFolderChanges::CarryLinked(const std::vector<QByteArray>& folders)
{
  for (const QByteArray& folder : folders)
    Carry(folder, folder + "/Marlevio.jnl", FLinked[folder]);
}

namespace {

// A journal that is ours and may be carried out: its changes made and the journal
// removed; one whose change never began (every temporary lost before a rename) is only
// removed, and the log says so. Empty when done, else why it waits.
QString CarryOutJournal(const QByteArray& dir, const QByteArray& journal, const std::vector<TStep>& steps)
{
  try {
    if (NeverBegun(steps)) {
      if (const int err = Unlinked(journal); err != 0 && err != ENOENT)
        ThrowJournalError(
            QStringLiteral("Datei %1 kann nicht entfernt werden. %2").arg(PathText(journal), SystemErrorText(err)));
      SyncFolder(dir);
      qWarning("Datei %s: Die neuen Fassungen der Änderung sind verloren gegangen, bevor sie begann; die alten "
               "Dateien bleiben, das Journal ist entfernt.",
               journal.constData());
      return {};
    }
    Carry(dir, journal, steps);
  } catch (const Exception& e) {
    return e.Message();
  }
  return {};
}

} // namespace

bool RollForwardLinkedFile(const QString& folder, const QSet<QString>& names, QString* reason)
{
  const QByteArray dir = FolderPath(folder);
  const QByteArray journal = QFile::encodeName(JournalFileName(folder));
  const TSmallFile file = ReadJournal(journal);
  // None there, or one that is none of ours: that folder's own program looks after it.
  if (!file.There || !file.NotRegular.isEmpty())
    return true;
  const TJournal parsed = ParseJournal(dir, file.Text, names);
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
  if (!only) {
    QStringList ours(names.begin(), names.end());
    ours.sort();
    if (reason)
      *reason = WaitingReason(parsed.Kind, QStringLiteral("Datei %1 nennt außer %2 auch Dateien ihres Ordners, die "
                                                          "dieser Datenordner nicht verknüpft; sie führt das Programm "
                                                          "des Datenordners zu Ende, der sie geschrieben hat, erst "
                                                          "danach wird %2 wieder geschrieben.")
                                               .arg(PathText(journal), ours.join(QStringLiteral(", "))));
    return false;
  }
  if (const QString why = JournalWritersRefusal(journal, file.Stat, parsed.Steps); !why.isEmpty()) {
    if (reason)
      *reason = WaitingReason(parsed.Kind, why);
    return false;
  }
  if (const QString why = CarryOutJournal(dir, journal, parsed.Steps); !why.isEmpty()) {
    if (reason)
      *reason = WaitingReason(parsed.Kind, why);
    return false;
  }
  return true;
}

QString JournalFileName(const QString& folder)
{
  return QFile::decodeName(FolderPath(folder)) + QStringLiteral("/Marlevio.jnl");
}

bool RollForwardJournal(const QString& folder, QString* reason, bool ownFilesOnly)
{
  const QByteArray dir = FolderPath(folder);
  const QByteArray journal = QFile::encodeName(JournalFileName(folder));
  const TSmallFile file = ReadJournal(journal);
  if (!file.There) {
    DoneJournals().erase(dir);
    return true;
  }
  if (const auto done = DoneJournals().find(dir); done != DoneJournals().end()) {
    if (file.NotRegular.isEmpty() && file.Text == done->second) {
      if (const int err = Unlinked(journal); err == 0 || err == ENOENT)
        DoneJournals().erase(done);
      return true;
    }
    DoneJournals().erase(done);
  }
  const auto refuse = [&](TFolderChange kind, const QString& why) {
    if (reason)
      *reason = WaitingReason(kind, why);
    return false;
  };
  if (!file.NotRegular.isEmpty())
    return refuse(TFolderChange::Unknown,
                  QStringLiteral("Datei %1 wird nicht gelesen. %2").arg(PathText(journal), file.NotRegular));
  const TJournal parsed = ParseJournal(dir, file.Text);
  if (!parsed.Ours)
    return SetAside(journal, reason);
  if (!parsed.Refused.isEmpty())
    return refuse(parsed.Kind, QStringLiteral("Datei %1 wird nicht ausgeführt. %2").arg(PathText(journal), parsed.Refused));
  if (ownFilesOnly)
    for (const TStep& s : parsed.Steps)
      if (s.Kind == TStep::Linked)
        return refuse(parsed.Kind, QStringLiteral("Datei %1 wird nicht ausgeführt: Sie nennt die Datei %2 außerhalb "
                                                  "ihres Ordners, und eine Datensicherung schreibt nur in ihren "
                                                  "eigenen Ordner.")
                                       .arg(PathText(journal), PathText(TargetOf(s.Path))));
  if (const QString why = JournalWritersRefusal(journal, file.Stat, parsed.Steps); !why.isEmpty())
    return refuse(parsed.Kind, why);
  if (const QString why = CarryOutJournal(dir, journal, parsed.Steps); !why.isEmpty())
    return refuse(parsed.Kind, why);
  return true;
}

bool JournalWaiting(const QString& folder, QString* change)
{
  const TSmallFile file = ReadJournal(QFile::encodeName(JournalFileName(folder)));
  if (!file.There)
    return false;
  if (change)
    *change = ChangeText(ParseJournal(FolderPath(folder), file.Text).Kind);
  return true;
}

QSet<QString> JournalTemporaries(const QString& folder)
{
  QSet<QString> names;
  const QByteArray dir = FolderPath(folder);
  const TSmallFile file = ReadJournal(QFile::encodeName(JournalFileName(folder)));
  if (!file.There)
    return names;
  const TJournal parsed = ParseJournal(dir, file.Text);
  if (parsed.Ours)
    for (const TStep& s : parsed.Steps)
      if (s.Kind != TStep::Remove && ParentOf(s.Path) == dir)
        names.insert(BaseName(s.Path));
  return names;
}
