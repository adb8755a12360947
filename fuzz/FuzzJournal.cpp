// The journal "Marlevio.jnl" of changes over several files: arbitrary bytes as the journal
// of a private data folder, rolled forward as the next lock does. "$ORT/" in the input
// stands for this process's own folder, so that whole paths (a linked file's temporary,
// a way out) reach the files set up here.
//
// Beside the data folder lies a folder whose files must never change, whatever the
// journal says: a file, a temporary of a data file's name and a contact log. In the data
// folder a temporary that is a link to the outside file must never be put in place, a
// file that is no data file must stay, and the contacts file is a link to a file of
// another name outside the data folder (the user's own link), which a rename may replace
// by its temporary there. Data files may only keep their bytes, take the bytes of their
// own temporary, or go.

#include "FuzzSupport.h"

#include "FolderJournal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>

namespace {

struct TJournalFuzzFolders {
  QString Root;    // this process's folder, "$ORT/" of the input
  QString Data;    // the journal's folder
  QString Outside; // never changed
  QString Linked;  // the contacts file's target lives here
};

const TJournalFuzzFolders& Folders()
{
  static const TJournalFuzzFolders folders = [] {
    TJournalFuzzFolders f;
    f.Root = FuzzDataFolder() + QStringLiteral("journal/");
    f.Data = f.Root + QStringLiteral("Daten/");
    f.Outside = f.Root + QStringLiteral("Draussen/");
    f.Linked = f.Root + QStringLiteral("Verknuepft/");
    return f;
  }();
  return folders;
}

// The files as they are set up before each input: name -> bytes.
const QMap<QString, QByteArray> OutsideFiles = {
    {QStringLiteral("Datei"), "draussen"},
    {QStringLiteral("Marlevio.tas.~mlvaaaaaaaa.tmp"), "fremde Aufgaben"},
    {QStringLiteral("000007.met"), "fremdes Protokoll"},
};
const QMap<QString, QByteArray> DataFiles = {
    {QStringLiteral("Marlevio.ter"), "alte Termine"},
    {QStringLiteral("Marlevio.tas"), "alte Aufgaben"},
    {QStringLiteral("Marlevio.tas.~mlvaaaaaaaa.tmp"), "neue Aufgaben"},
    {QStringLiteral("Marlevio.pcs"), "alte Fotos"},
    {QStringLiteral("000007.met"), "Protokoll"},
    {QStringLiteral("Notiz.txt"), "bleibt"},
};
const QByteArray LinkedOld = "alte Kontakte";
const QByteArray LinkedNew = "neue Kontakte";

QMap<QString, QByteArray> Files(const QString& folder)
{
  QMap<QString, QByteArray> files;
  for (const QFileInfo& info : QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                                          QDir::NoDotAndDotDot)) {
    if (info.isSymLink())
      files[info.fileName()] = "-> " + QFile::encodeName(info.symLinkTarget());
    else
      files[info.fileName()] = info.isFile() ? FuzzReadFile(info.filePath()) : QByteArray("<Ordner>");
  }
  return files;
}

void SetUpFolders()
{
  const TJournalFuzzFolders& f = Folders();
  QDir(f.Root).removeRecursively();
  for (const QString& dir : {f.Data, f.Outside, f.Linked})
    if (!QDir().mkpath(dir))
      FuzzFail(__FILE__, __LINE__, "mkpath", dir);
  for (auto it = OutsideFiles.begin(); it != OutsideFiles.end(); ++it)
    FuzzWriteFile(f.Outside + it.key(), it.value());
  for (auto it = DataFiles.begin(); it != DataFiles.end(); ++it)
    FuzzWriteFile(f.Data + it.key(), it.value());
  FuzzWriteFile(f.Linked + QStringLiteral("Kontakte.dat"), LinkedOld);
  FuzzWriteFile(f.Linked + QStringLiteral("Kontakte.dat.~mlvcccccccc.tmp"), LinkedNew);
  QFile::link(f.Linked + QStringLiteral("Kontakte.dat"), f.Data + QStringLiteral("Marlevio.con"));
  // A temporary that is a link: putting it in place would let the next save write outside.
  QFile::link(f.Outside + QStringLiteral("Datei"), f.Data + QStringLiteral("Marlevio.ter.~mlvbbbbbbbb.tmp"));
}

void Check(const QByteArray& input)
{
  const TJournalFuzzFolders& f = Folders();
  FuzzWithoutHeldLock();
  SetUpFolders();
  QByteArray journal = input;
  journal.replace("$ORT/", QFile::encodeName(f.Root));
  const QString journalName = f.Data + QStringLiteral("Marlevio.jnl");
  FuzzWriteFile(journalName, journal);
  const QMap<QString, QByteArray> outsideBefore = Files(f.Outside);
  const QMap<QString, QByteArray> dataBefore = Files(f.Data);

  (void)JournalTemporaries(f.Data);
  QString change;
  FUZZ_CHECK(JournalWaiting(f.Data, &change));
  FUZZ_CHECK(!change.isEmpty());
  QString reason;
  bool done = false;
  FUZZ_CHECK(FuzzRun("RollForwardJournal", [&] { done = RollForwardJournal(f.Data, &reason); }));

  FUZZ_CHECK(Files(f.Outside) == outsideBefore);
  const QMap<QString, QByteArray> dataAfter = Files(f.Data);
  int aside = 0;
  for (auto it = dataAfter.begin(); it != dataAfter.end(); ++it) {
    const QString& name = it.key();
    if (name.startsWith(QStringLiteral("Marlevio.jnl.unbrauchbar-"))) {
      // Set aside with its bytes, never changed.
      FUZZ_CHECK(it.value() == journal);
      ++aside;
      continue;
    }
    // Nothing new appears in the folder; what is there kept its bytes or, for the task
    // file, took its temporary's.
    FUZZ_CHECK(dataBefore.contains(name));
    if (name == QStringLiteral("Marlevio.tas"))
      FUZZ_CHECK(it.value() == DataFiles[name] || it.value() == DataFiles[name + QStringLiteral(".~mlvaaaaaaaa.tmp")]);
    else
      FUZZ_CHECK(it.value() == dataBefore[name]);
  }
  FUZZ_CHECK(aside <= 1);
  // Only data files and their temporaries may go (a temporary by its rename).
  for (const QString& name : {QStringLiteral("Notiz.txt"), QStringLiteral("Marlevio.ter.~mlvbbbbbbbb.tmp")})
    FUZZ_CHECK(dataAfter.contains(name));
  FUZZ_CHECK(!dataAfter.contains(QStringLiteral("Marlevio.tas.~mlvaaaaaaaa.tmp")) ||
             dataAfter.value(QStringLiteral("Marlevio.tas")) == DataFiles[QStringLiteral("Marlevio.tas")]);
  // The linked contacts file: old, or its own temporary's bytes.
  const QMap<QString, QByteArray> linked = Files(f.Linked);
  if (linked.contains(QStringLiteral("Kontakte.dat.~mlvcccccccc.tmp")))
    FUZZ_CHECK(linked.value(QStringLiteral("Kontakte.dat")) == LinkedOld);
  else
    FUZZ_CHECK(linked.value(QStringLiteral("Kontakte.dat")) == LinkedNew);
  FUZZ_CHECK(linked.size() <= 2);

  if (done) {
    // Carried out or set aside: no journal stays.
    FUZZ_CHECK(!QFileInfo::exists(journalName) && !QFileInfo(journalName).isSymLink());
  } else {
    // One of ours that waits: it stays as it was, and the reason is there to be told.
    FUZZ_CHECK(FuzzReadFile(journalName) == journal);
    FUZZ_CHECK(!reason.trimmed().isEmpty());
    FUZZ_CHECK(aside == 0);
  }
}

} // namespace

MARLEVIO_FUZZ_TARGET(Check)
