// The redo record "Marlevio.redo" of an in-place write: arbitrary bytes as the redo record
// of a private data folder, looked at as a write-protected folder looks at it and then
// replayed as the next lock replays it.
//
// Two helps let the input reach the replay: "$DATEI:<name>$" stands for the file the
// record names as a save would have written it ("<device>-<inode>-<size>" of <name> in
// the data folder), and an input that begins with "+" gets its checksum appended.
//
// The data folder holds regular data files, a file that is no data file, a FIFO and a
// folder under data file names, a link that leads nowhere, and links to a folder, a FIFO
// and a file outside. Nothing but the file the record names may change, and that one
// only within the stretch the record gives (its new bytes there, or none of them), never
// growing past the record's end; outside the folder nothing, whatever the links: a record
// acts only in its own folder. A record that waits stays as it was, with a reason; one
// carried out or dropped is cleared.

#include "FuzzSupport.h"

#include "FileSteps.h"
#include "InPlaceRedo.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>

#include <algorithm>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct TRedoFuzzFolders {
  QString Root;
  QString Data;    // the redo record's folder
  QString Outside; // what the data folder's links lead to
};

const TRedoFuzzFolders& Folders()
{
  static const TRedoFuzzFolders folders = [] {
    TRedoFuzzFolders f;
    f.Root = FuzzDataFolder() + QStringLiteral("redo/");
    f.Data = f.Root + QStringLiteral("Daten/");
    f.Outside = f.Root + QStringLiteral("Draussen/");
    return f;
  }();
  return folders;
}

QByteArray RedoFuzzPattern(char c, int size)
{
  QByteArray bytes(size, c);
  for (int i = 0; i < size; i += 7)
    bytes[i] = char('0' + i % 10);
  return bytes;
}

void SetUpFolders()
{
  const TRedoFuzzFolders& f = Folders();
  QDir(f.Root).removeRecursively();
  for (const QString& dir : {f.Data, f.Outside, f.Outside + QStringLiteral("Ordner"), f.Data + QStringLiteral("000008.met")})
    if (!QDir().mkpath(dir))
      FuzzFail(__FILE__, __LINE__, "mkpath", dir);
  FuzzWriteFile(f.Data + QStringLiteral("Marlevio.ter"), RedoFuzzPattern('t', 1008));
  FuzzWriteFile(f.Data + QStringLiteral("Marlevio.tas"), RedoFuzzPattern('a', 634));
  FuzzWriteFile(f.Data + QStringLiteral("000007.met"), RedoFuzzPattern('m', 442));
  FuzzWriteFile(f.Data + QStringLiteral("Notiz.txt"), "bleibt");
  FuzzWriteFile(f.Outside + QStringLiteral("Datei"), RedoFuzzPattern('d', 600));
  ::mkfifo(QFile::encodeName(f.Outside + QStringLiteral("Rohr")).constData(), 0600);
  ::mkfifo(QFile::encodeName(f.Data + QStringLiteral("Marlevio.adm")).constData(), 0600);
  QFile::link(f.Outside + QStringLiteral("Datei"), f.Data + QStringLiteral("Marlevio.con"));
  QFile::link(f.Outside + QStringLiteral("Ordner"), f.Data + QStringLiteral("Marlevio.pcs"));
  QFile::link(f.Outside + QStringLiteral("Rohr"), f.Data + QStringLiteral("Marlevio.gps"));
  QFile::link(f.Root + QStringLiteral("Weg/Notizen"), f.Data + QStringLiteral("Marlevio.pns"));
}

// Every entry of a folder: a regular file's bytes, else what it is (never opened).
QMap<QString, QByteArray> Entries(const QString& folder)
{
  QMap<QString, QByteArray> entries;
  for (const QFileInfo& info :
       QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
    struct stat st {};
    ::lstat(QFile::encodeName(info.filePath()).constData(), &st);
    if (S_ISLNK(st.st_mode))
      entries[info.fileName()] = "-> " + QFile::encodeName(info.symLinkTarget());
    else if (S_ISREG(st.st_mode))
      entries[info.fileName()] = FuzzReadFile(info.filePath());
    else
      entries[info.fileName()] = S_ISDIR(st.st_mode) ? "<Ordner>" : "<anderes>";
  }
  return entries;
}

QByteArray FileProof(const QString& path)
{
  struct stat st {};
  if (::stat(QFile::encodeName(path).constData(), &st) != 0)
    return "0-0-0";
  return QByteArray::number(quint64(st.st_dev)) + '-' + QByteArray::number(quint64(st.st_ino)) + '-' +
         QByteArray::number(qint64(st.st_size));
}

// "$DATEI:<name>$" -> the proof of <name> in the data folder.
QByteArray WithProofs(QByteArray text)
{
  for (qsizetype at = text.indexOf("$DATEI:"); at >= 0; at = text.indexOf("$DATEI:", at + 1)) {
    const qsizetype end = text.indexOf('$', at + 7);
    if (end < 0 || end - at > 40)
      break;
    const QString name = QFile::decodeName(text.mid(at + 7, end - at - 7));
    text.replace(at, end - at + 1, FileProof(Folders().Data + name));
  }
  return text;
}

// What the record says, read here as plainly as the format allows: the named file and the
// stretch. nullopt when it names no stretch at all.
struct TRedoFuzzSays {
  QString Name;
  qint64 Offset = 0;
  QByteArray Bytes;
};

std::optional<TRedoFuzzSays> Says(const QByteArray& text)
{
  // From the second version on a file line follows the name; the proof of the old bytes
  // behind the new ones (digests, or the old bytes) does not change the stretch.
  const bool second = text.startsWith("Marlevio-Redo 2\n") || text.startsWith("Marlevio-Redo 3\n");
  if (!second && !text.startsWith("Marlevio-Redo 1\n"))
    return std::nullopt;
  QList<QByteArray> lines;
  qsizetype at = 16;
  for (int i = 0; i < (second ? 4 : 3); ++i) {
    const qsizetype end = text.indexOf('\n', at);
    if (end < 0)
      return std::nullopt;
    lines << text.mid(at, end - at);
    at = end + 1;
  }
  bool okOffset = false;
  bool okSize = false;
  TRedoFuzzSays says;
  says.Name = QFile::decodeName(lines[0]);
  says.Offset = lines[second ? 2 : 1].toLongLong(&okOffset);
  const qint64 size = lines[second ? 3 : 2].toLongLong(&okSize);
  if (!okOffset || !okSize || says.Offset < 0 || size < 0 || size > text.size() - at)
    return std::nullopt;
  says.Bytes = text.mid(at, qsizetype(size));
  return says;
}

// A file the record names may only hold its new bytes in the stretch or keep its old
// ones there, be the same elsewhere and never grow past the stretch's end.
bool ChangedAsSaid(const QByteArray& before, const QByteArray& after, const std::optional<TRedoFuzzSays>& says)
{
  if (after == before)
    return true;
  if (!says || says->Offset > before.size())
    return false;
  const qint64 end = says->Offset + says->Bytes.size();
  if (after.size() > std::max<qint64>(before.size(), end))
    return false;
  QByteArray expected = before;
  expected.replace(qsizetype(says->Offset), says->Bytes.size(), says->Bytes);
  return after == expected;
}

void Check(const QByteArray& input)
{
  const TRedoFuzzFolders& f = Folders();
  SetUpFolders();
  QByteArray redo = WithProofs(input);
  if (redo.startsWith('+')) {
    redo.remove(0, 1);
    redo += QCryptographicHash::hash(redo, QCryptographicHash::Sha256);
  }
  const QString redoName = f.Data + QStringLiteral("Marlevio.redo");
  FuzzWriteFile(redoName, redo);
  const QMap<QString, QByteArray> dataBefore = Entries(f.Data);
  const QMap<QString, QByteArray> outsideBefore = Entries(f.Outside);
  const std::optional<TRedoFuzzSays> says = Says(redo);

  // The look of a write-protected folder changes nothing.
  QString change;
  bool waiting = false;
  FUZZ_CHECK(FuzzRun("RedoWaiting", [&] { waiting = RedoWaiting(f.Data, &change); }));
  FUZZ_CHECK(!waiting || !change.isEmpty());
  FUZZ_CHECK(Entries(f.Data) == dataBefore);
  FUZZ_CHECK(Entries(f.Outside) == outsideBefore);

  QString reason;
  bool done = false;
  FUZZ_CHECK(FuzzRun("ReplayRedoRecord", [&] { done = ReplayRedoRecord(f.Data, &reason); }));

  // The named file, a regular file in the folder: a link is never written through.
  const QString named = says && IsDataFileName(says->Name) && !QFileInfo(f.Data + says->Name).isSymLink()
                            ? QFileInfo(f.Data + says->Name).canonicalFilePath()
                            : QString();
  const QMap<QString, QByteArray> dataAfter = Entries(f.Data);
  FUZZ_CHECK(dataAfter.keys() == dataBefore.keys());
  for (auto it = dataAfter.begin(); it != dataAfter.end(); ++it) {
    if (it.key() == QStringLiteral("Marlevio.redo"))
      continue;
    const bool isNamed = !named.isEmpty() && QFileInfo(f.Data + it.key()).canonicalFilePath() == named &&
                         !QFileInfo(f.Data + it.key()).isSymLink();
    if (isNamed)
      FUZZ_CHECK(ChangedAsSaid(dataBefore[it.key()], it.value(), says));
    else
      FUZZ_CHECK(it.value() == dataBefore[it.key()]);
  }
  const QMap<QString, QByteArray> outsideAfter = Entries(f.Outside);
  FUZZ_CHECK(outsideAfter.keys() == outsideBefore.keys());
  for (auto it = outsideAfter.begin(); it != outsideAfter.end(); ++it)
    FUZZ_CHECK(it.value() == outsideBefore[it.key()]);

  const QByteArray redoAfter = dataAfter.value(QStringLiteral("Marlevio.redo"));
  if (done) {
    // Carried out, dropped or never whole: cleared (its length kept) or as it was.
    FUZZ_CHECK(redoAfter.size() == redo.size());
    FUZZ_CHECK(redoAfter == redo || (redoAfter[0] == '\0' && redoAfter.mid(1) == redo.mid(1)));
  } else {
    // One that waits stays byte for byte, and the reason names the change and its end.
    FUZZ_CHECK(redoAfter == redo);
    FUZZ_CHECK(!reason.trimmed().isEmpty());
  }
}

} // namespace

MARLEVIO_FUZZ_TARGET(Check)
