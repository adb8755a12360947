// The exports, the companion database, backup and restore and the vCard import on the
// generated data folder: 5,000 contacts with photos, contact logs for every tenth contact,
// 50,000 appointments.
//
// Backup and restore of a 50 MB folder count the flush to the disk: the run is reported
// once with the flush (fsync of every copy, as the program does) and once with the copies
// on a tmpfs, where the flush costs nothing, so the share of the flush can be read off.
#include "DataGenerator.h"

#include "CompanionDatabase.h"
#include "DataBackup.h"
#include "ExportUnit.h"
#include "FuncUnit.h"
#include "NumericLocale.h"
#include "ContactImport.h"
#include "RecordFields.h"
#include "RecordTypes.h"
#include "Services.h"
#include "VCardReader.h"
#include "VarUnit.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

const QDate BenchToday(2016, 3, 14);

void UseExchangeData(int terms)
{
  UseGeneratedDataFolder(TDataSetSize{terms, 5000, 100, true}, BenchToday);
  static QStringList done;
  if (done.contains(DataDir))
    return;
  done << DataDir;
  // Contact logs for every tenth contact, five entries each.
  const QList<TContactData> contacts = ReadContacts();
  for (int i = 0; i < contacts.size(); i += 10) {
    QByteArray file;
    for (int k = 0; k < 5; ++k) {
      TMeetData m;
      m.Date = "01.03.2016";
      m.Time = QString("10:%1").arg(k, 2, 10, QChar('0'));
      m.Typ = "telefonisch";
      m.Way = "Ausgang";
      m.Note = "Rückruf";
      file += EncodeRecord(m);
    }
    QFile f(DataDir + contacts[i].IDNr + ".met");
    f.open(QIODevice::WriteOnly);
    f.write(file);
  }
}

QString OutDir()
{
  static QTemporaryDir dir;
  return dir.path() + "/";
}

QList<TListExportRow> ListRows()
{
  QList<TListExportRow> rows;
  for (const TContactData& c : ReadContacts())
    rows.append({c.IDNr, c.Firma, c.LastName, c.FirstName, c.PLZ + " " + c.Place, c.Street, c.TelNumbers[0]});
  return rows;
}

void BM_ExportCsv(benchmark::State& state)
{
  UseExchangeData(1000);
  for (auto _ : state)
    WriteExportFile(OutDir() + "k.csv", ContactsCsvBytes(ReadContacts()));
}
BENCHMARK(BM_ExportCsv)->Unit(benchmark::kMillisecond);

void BM_ExportXml(benchmark::State& state)
{
  UseExchangeData(1000);
  for (auto _ : state)
    WriteExportFile(OutDir() + "k.xml", ContactsXmlBytes(ReadContacts(), CurrentSelfDefCaptions()));
}
BENCHMARK(BM_ExportXml)->Unit(benchmark::kMillisecond);

void BM_ExportXlsx(benchmark::State& state)
{
  UseExchangeData(1000);
  const QList<TListExportRow> rows = ListRows();
  for (auto _ : state)
    WriteExportFile(OutDir() + "k.xlsx", ContactListXlsxBytes(rows));
}
BENCHMARK(BM_ExportXlsx)->Unit(benchmark::kMillisecond);

void BM_ExportDocxTable(benchmark::State& state)
{
  UseExchangeData(1000);
  const QList<TListExportRow> rows = ListRows();
  for (auto _ : state)
    WriteExportFile(OutDir() + "k.docx", ContactListDocxBytes(rows));
}
BENCHMARK(BM_ExportDocxTable)->Unit(benchmark::kMillisecond);

// Companion database: 5,000 contacts with photos and logs; Arg = appointments.
void RunCompanionExport(benchmark::State& state)
{
  for (auto _ : state) {
    QFile::remove(OutDir() + "Orbisto.db");
    TCompanionExport e;
    e.FExportFile = OutDir() + "Orbisto.db";
    if (!e.Run())
      state.SkipWithError("export failed");
  }
}

void BM_Companion(benchmark::State& state)
{
  UseExchangeData(int(state.range(0)));
  RunCompanionExport(state);
}
BENCHMARK(BM_Companion)->Arg(1000)->Arg(50000)->Unit(benchmark::kMillisecond);

// The export as the user meets it: the first of its process, with none of the memory the
// runs before it left to the next. Meaningful alone, one process per figure:
//   bench_exchange --benchmark_filter=CompanionFirstRun/1000
void BM_CompanionFirstRun(benchmark::State& state)
{
  UseExchangeData(int(state.range(0)));
  RunCompanionExport(state);
}
BENCHMARK(BM_CompanionFirstRun)->Arg(1000)->Arg(50000)->Iterations(1)->Unit(benchmark::kMillisecond);

// A 50 MB data folder: the generated files plus a photo store grown to 50 MB by one
// large entry (a restore takes only a store whose entries reach its end).
QString FiftyMegabyteFolder()
{
  static QTemporaryDir dir;
  static bool made = false;
  if (!made) {
    made = true;
    UseExchangeData(50000);
    for (const QString& name : QDir(DataDir).entryList(QDir::Files))
      QFile::copy(DataDir + name, dir.path() + "/" + name);
    QFile pcs(dir.path() + "/Marlevio.pcs");
    pcs.open(QIODevice::Append);
    qint64 total = 0;
    for (const QString& name : QDir(dir.path()).entryList(QDir::Files))
      total += QFileInfo(dir.path() + "/" + name).size();
    const qint64 entry = qMax<qint64>(TPhotoData::Size, 50LL * 1024 * 1024 - total - 4);
    QByteArray length(4, '\0');
    PutInt32(length.data(), std::int32_t(entry));
    pcs.write(length + QByteArray(entry, 'p'));
  }
  return dir.path() + "/";
}

void BM_Backup(benchmark::State& state)
{
  const QString data = FiftyMegabyteFolder();
  // Arg 1: onto the disk of the temporary folder; Arg 0: onto /dev/shm, a tmpfs.
  const QString base = state.range(0) ? QDir::tempPath() : QStringLiteral("/dev/shm");
  QTemporaryDir target(base + "/marlevio-bench-XXXXXX");
  const TBackupChoice all{{true, true, true, true}};
  for (auto _ : state)
    if (!BackupDataFiles(data, target.path() + "/Sicherung", all).Ok)
      state.SkipWithError("backup failed");
  state.SetBytesProcessed(state.iterations() * 50LL * 1024 * 1024);
}
BENCHMARK(BM_Backup)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_Restore(benchmark::State& state)
{
  const QString data = FiftyMegabyteFolder();
  const QString base = state.range(0) ? QDir::tempPath() : QStringLiteral("/dev/shm");
  QTemporaryDir target(base + "/marlevio-bench-XXXXXX");
  const TBackupChoice all{{true, true, true, true}};
  for (auto _ : state)
    if (!RestoreDataFiles(data, target.path() + "/Daten", all).Ok)
      state.SkipWithError("restore failed");
  state.SetBytesProcessed(state.iterations() * 50LL * 1024 * 1024);
}
BENCHMARK(BM_Restore)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// 5,000 vCards read and stored as new contacts in an empty contacts file.
void BM_VCardImport(benchmark::State& state)
{
  QByteArray file;
  for (int i = 0; i < 5000; ++i)
    file += "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Nachname" + QByteArray::number(i) +
            ";Vorname;;Dr.;\r\nORG:Firma\r\nADR;TYPE=home:;;Weg 1;Köln;NRW;50667;Deutschland\r\n"
            "TEL;TYPE=HOME,VOICE:0221 1\r\nEMAIL:a@b.de\r\nBDAY:1970-04-03\r\nEND:VCARD\r\n";
  QTemporaryDir dir;
  for (auto _ : state) {
    state.PauseTiming();
    QDir(dir.path()).removeRecursively();
    QDir().mkpath(dir.path());
    SetDataFolder(dir.path() + "/");
    StartPassword.clear();
    CreateMissingDataFiles();
    state.ResumeTiming();
    // What the import window does for 5,000 selected rows: the cards read, one scan for
    // the free numbers, the records built and appended in one step.
    const QList<TVCardContact> cards = ReadVCards(file);
    const QStringList ids = FreeContactIDs(int(cards.size()));
    QList<TContactData> records;
    for (int n = 0; n < ids.size(); ++n)
      records << ImportRecord(cards[n], ids[n], BenchToday);
    AppendContactRecords(records);
  }
}
BENCHMARK(BM_VCardImport)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  KeepNumbersInCLocale(); // as the programs do
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
