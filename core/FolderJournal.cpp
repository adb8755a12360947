#include "FolderJournal.h"

#include "DataFolderLock.h"
#include "ErrorReasons.h"
#include "Errors.h"
#include "RecordFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <set>
#include <unistd.h>

namespace {

using TStep = TFolderChanges::TStep;

const QByteArray JournalHead = "Marlevio-Journal 1";
const QByteArray JournalEnd = "Ende";
// ".~mlv", eight characters, ".tmp" behind the replaced file's name.
constexpr int ReplacementSuffix = 17;

bool IsDataFileName(const QString& name)
{
  static const QRegularExpression pattern(
      QStringLiteral("^(Marlevio\\.(ter|con|pcs|gps|tas|pns|adm)|[0-9]{6}\\.met)$"));
  return pattern.match(name).hasMatch();
}

QString BaseName(const QByteArray& path)
{
  const qsizetype slash = path.lastIndexOf('/');
  return QFile::decodeName(slash < 0 ? path : path.mid(slash + 1));
}

bool IsDataReplacement(const QByteArray& path)
{
  const QString name = BaseName(path);
  return IsReplacementName(name) && IsDataFileName(name.left(name.size() - ReplacementSuffix));
}

QByteArray ParentOf(const QByteArray& path)
{
  return path.left(path.lastIndexOf('/'));
}

void SyncDirectory(const QByteArray& folder)
{
  const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

// A temporary in the folder is named by its file name alone, so a backup on a medium that
// is mounted elsewhere next time still rolls forward; one beside a linked data file's
// target keeps its whole path.
QByteArray JournalText(const QByteArray& folder, const std::vector<TStep>& steps)
{
  QByteArray text = JournalHead + '\n';
  for (const TStep& s : steps) {
    const QByteArray shown = ParentOf(s.Path) == folder ? s.Path.mid(folder.size() + 1) : s.Path;
    text += (s.Rename ? "R " : "D ") + shown + '\n';
  }
  return text + JournalEnd + '\n';
}

bool InFolderOrLinkedThere(const QByteArray& folder, const QByteArray& temporary)
{
  if (ParentOf(temporary) == folder)
    return true;
  const QByteArray target = temporary.left(temporary.size() - ReplacementSuffix);
  const QFileInfo link(QFile::decodeName(folder + '/') + BaseName(target));
  return link.isSymLink() && link.canonicalFilePath() == QFile::decodeName(target);
}

// The steps of a journal, or nullopt when the text is none of ours.
std::optional<std::vector<TStep>> ParseJournal(const QByteArray& folder, const QByteArray& text)
{
  QList<QByteArray> lines = text.split('\n');
  if (lines.size() < 3 || lines.first() != JournalHead || !lines.last().isEmpty() ||
      lines[lines.size() - 2] != JournalEnd)
    return std::nullopt;
  std::vector<TStep> steps;
  for (qsizetype i = 1; i < lines.size() - 2; ++i) {
    const QByteArray& line = lines[i];
    if (line.size() < 3 || line[1] != ' ' || (line[0] != 'R' && line[0] != 'D'))
      return std::nullopt;
    TStep step;
    step.Rename = line[0] == 'R';
    QByteArray path = line.mid(2);
    if (!path.startsWith('/'))
      path = folder + '/' + path;
    // Never a way out of the folder it names: no "." or ".." parts, no empty ones.
    if (QDir::cleanPath(QFile::decodeName(path)) != QFile::decodeName(path))
      return std::nullopt;
    // Removals only in the journal's own folder; renames only of a data file's replacement,
    // and outside the folder only at the target of a data file that is a link there.
    if (step.Rename ? !IsDataReplacement(path) || !InFolderOrLinkedThere(folder, path)
                    : (ParentOf(path) != folder || !IsDataFileName(BaseName(path))))
      return std::nullopt;
    step.Path = path;
    steps.push_back(step);
  }
  return steps;
}

void Carry(const QByteArray& folder, const QByteArray& journal, const std::vector<TStep>& steps)
{
  std::set<QByteArray> folders{folder};
  for (const TStep& s : steps) {
    if (s.Rename) {
      const QByteArray target = s.Path.left(s.Path.size() - ReplacementSuffix);
      if (::rename(s.Path.constData(), target.constData()) != 0 && errno != ENOENT)
        throw EWriteError(QStringLiteral("Datei %1 kann nicht ersetzt werden. %2")
                              .arg(QFile::decodeName(target), SystemErrorText(errno)));
      folders.insert(ParentOf(target));
      RecordStep("journal-renamed");
    } else {
      if (::unlink(s.Path.constData()) != 0 && errno != ENOENT)
        throw EWriteError(QStringLiteral("Datei %1 kann nicht entfernt werden. %2")
                              .arg(QFile::decodeName(s.Path), SystemErrorText(errno)));
      RecordStep("journal-removed");
    }
  }
  // The changes are on the disk before the journal goes: a power cut in between repeats
  // them, it never forgets them.
  for (const QByteArray& f : folders)
    SyncDirectory(f);
  if (::unlink(journal.constData()) != 0 && errno != ENOENT)
    throw EWriteError(QStringLiteral("Datei %1 kann nicht entfernt werden. %2")
                          .arg(QFile::decodeName(journal), SystemErrorText(errno)));
  SyncDirectory(folder);
  RecordStep("journal-done");
}

QByteArray FolderPath(const QString& folder)
{
  return QFile::encodeName(QDir::cleanPath(QFileInfo(folder).absoluteFilePath()));
}

// The journal's text; empty when the file there is none that could be ours.
std::optional<QByteArray> ReadJournal(const QByteArray& journal)
{
  QFile file(QFile::decodeName(journal));
  if (!file.exists())
    return std::nullopt;
  try {
    OpenRegularFile(file, QIODevice::ReadOnly);
  } catch (const Exception&) {
    return QByteArray();
  }
  // A journal lists a few hundred names at most.
  if (file.size() > 4 * 1024 * 1024)
    return QByteArray();
  return file.readAll();
}

} // namespace

TFolderChanges::TFolderChanges(QString folder) : FFolder(std::move(folder)) {}

TFolderChanges::~TFolderChanges()
{
  if (FCommitted)
    return;
  for (const TStep& s : FSteps)
    if (s.Rename)
      ::unlink(s.Path.constData());
}

void TFolderChanges::Replace(const QByteArray& temporary)
{
  if (!IsDataReplacement(temporary)) {
    ::unlink(temporary.constData());
    throw EWriteError(QStringLiteral("Datei %1 ist keine Datendatei.").arg(QFile::decodeName(temporary)));
  }
  FSteps.push_back({true, temporary});
}

void TFolderChanges::Remove(const QString& name)
{
  if (!IsDataFileName(name))
    throw EWriteError(QStringLiteral("Datei %1 ist keine Datendatei.").arg(name));
  FSteps.push_back({false, FolderPath(FFolder) + '/' + QFile::encodeName(name)});
}

void TFolderChanges::Commit()
{
  if (FSteps.empty())
    return;
  const QByteArray folder = FolderPath(FFolder);
  const QString journal = JournalFileName(FFolder);
  WriteFileAtomically(journal, JournalText(folder, FSteps));
  // From here on the changes belong to the journal: a failure leaves them to the roll
  // forward instead of throwing the temporaries away.
  FCommitted = true;
  RecordStep("journal-written");
  Carry(folder, QFile::encodeName(journal), FSteps);
}

QString JournalFileName(const QString& folder)
{
  return QFile::decodeName(FolderPath(folder)) + QStringLiteral("/Marlevio.jnl");
}

bool RollForwardJournal(const QString& folder, QString* reason)
{
  const QByteArray dir = FolderPath(folder);
  const QByteArray journal = QFile::encodeName(JournalFileName(folder));
  const std::optional<QByteArray> text = ReadJournal(journal);
  if (!text)
    return true;
  const auto steps = ParseJournal(dir, *text);
  try {
    if (!steps) {
      if (::unlink(journal.constData()) != 0 && errno != ENOENT)
        throw EWriteError(QStringLiteral("Datei %1 kann nicht entfernt werden. %2")
                              .arg(QFile::decodeName(journal), SystemErrorText(errno)));
      return true;
    }
    Carry(dir, journal, *steps);
  } catch (const Exception& e) {
    if (reason)
      *reason = e.Message();
    return false;
  }
  return true;
}

QSet<QString> JournalTemporaries(const QString& folder)
{
  QSet<QString> names;
  const QByteArray dir = FolderPath(folder);
  const std::optional<QByteArray> text = ReadJournal(QFile::encodeName(JournalFileName(folder)));
  if (!text)
    return names;
  if (const auto steps = ParseJournal(dir, *text))
    for (const TStep& s : *steps)
      if (s.Rename && ParentOf(s.Path) == dir)
        names.insert(BaseName(s.Path));
  return names;
}
