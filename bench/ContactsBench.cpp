// The contacts tab on 5,000 contacts and 2,000 photos: the first fill of the list, a
// filter refill, a sort, a search without hit, what a selected row costs (record, card,
// photo, contact log) and the birthday scan.
#include "DataGenerator.h"

#include "BirthdayRules.h"
#include "BirthdayUnit.h"
#include "ContactCardUnit.h"
#include "ContactRules.h"
#include "FuncUnit.h"
#include "MarlevioBirthdayList.h"
#include "MarlevioListView.h"
#include "RecordFields.h"
#include "RecordFile.h"
#include "RecordTypes.h"
#include "Services.h"
#include "VarUnit.h"

#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QImage>
#include <QImageWriter>

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

// The data is generated around this day, main's clock stands still at it and the contact log
// counts back from it. The three must stay the same day, or views that work from today miss the
// data.
const QDate BenchToday(2016, 3, 14);
constexpr int Contacts = 5000;
constexpr int Photos = 2000;

// The generated folder plus a photo file of 2,000 entries (every second and a half
// contact) and a contact log for the contact that is selected.
void UseContactsData()
{
  UseGeneratedDataFolder(TDataSetSize{1000, Contacts, 100}, BenchToday);
  static QString done;
  // A later benchmark gets the same folder again and leaves here, so the photos and the 40 log
  // entries are added once, not once per benchmark.
  if (done == DataDir)
    return;
  done = DataDir;
  QImage picture(125, 125, QImage::Format_RGB888);
  picture.fill(QColor(120, 160, 200));
  QByteArray jpeg;
  QBuffer buffer(&jpeg);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "JPEG");
  writer.write(picture);
  QByteArray file;
  for (int i = 0; i < Photos; ++i) {
    TPhotoData p;
    // The integer division spreads the photos over the contacts: i = 0, 1, 2, 3 gives 1, 3, 6, 8.
    // The last, i = 1999, gives 1 + 9995 / 2 = 4998, still within the 5,000 contacts.
    p.IDNr = QStringLiteral("%1").arg(1 + (i * 5) / 2, 6, 10, QLatin1Char('0'));
    p.Link = ScrambleText(QStringLiteral("/home/nutzer/Bilder/foto%1.jpg").arg(i));
    QByteArray entry(4, '\0');
    const QByteArray record = EncodeRecord(p);
    // The length counts the record and the JPEG, but not its own four bytes.
    PutInt32(entry.data(), record.size() + jpeg.size());
    file += entry + record + jpeg;
  }
  TRecordFile(PhotoFileName, {}).WriteWhole(file);
  // SaveMeet is passed just the contact number; the entry itself goes through the shared
  // CurrentMeet, reset in each round. The dates run back from 14.03.2016 to 04.02.2016.
  for (int i = 0; i < 40; ++i) {
    CurrentMeet = TMeetData();
    CurrentMeet.Date = BenchToday.addDays(-i).toString(QStringLiteral("dd.MM.yyyy"));
    CurrentMeet.Time = QStringLiteral("10:00");
    CurrentMeet.Typ = QStringLiteral("Telefonat");
    CurrentMeet.Way = QStringLiteral("Ausgang");
    CurrentMeet.Note = QStringLiteral("Rückruf wegen Angebot");
    SaveMeet(QStringLiteral("004998"));
  }
}

// Built on first use, because a widget needs the QApplication that main creates, and not deleted
// here, so its destructor cannot run after the application is gone. The benchmarks share this
// list, so each sets its own rows first.
TMarlevioListView& ContactList()
{
  static TMarlevioListView* list = [] {
    auto* l = new TMarlevioListView;
    l->SetColumns(ContactColumnCaptions(), ContactColumnWidths());
    l->resize(1200, 600);
    return l;
  }();
  return *list;
}

void FirstFill(benchmark::State& state)
{
  UseContactsData();
  for (auto _ : state)
    ContactList().SetRows(ContactRows(QString()));
  state.counters["rows"] = ContactList().RowCount();
}

void FilterRefill(benchmark::State& state)
{
  UseContactsData();
  for (auto _ : state) {
    // The generator makes about half of the contacts a "Kunde".
    ContactList().SetRows(ContactRows(QStringLiteral("Kunde")));
    ContactList().SetColumnSort(3);
  }
  state.counters["rows"] = ContactList().RowCount();
}

void SortByName(benchmark::State& state)
{
  UseContactsData();
  ContactList().SetRows(ContactRows(QString()));
  // Neither of the two sorted columns: the rounds go 3, 2, 3, 2. The fill above stays outside the
  // timed loop.
  int column = 0;
  for (auto _ : state) {
    // Alternating columns, so every round really reorders.
    column = column == 3 ? 2 : 3;
    ContactList().SetColumnSort(column);
  }
}

// No generated last name is "Zzyzx" and no generated number, 000001 to 005000, starts with 9999,
// so an early match cannot shorten either search.
void SearchWithoutHit(benchmark::State& state)
{
  UseContactsData();
  ContactList().SetRows(ContactRows(QString()));
  for (auto _ : state) {
    benchmark::DoNotOptimize(ContactList().FindSubItem(2, QStringLiteral("Zzyzx"), false));
    benchmark::DoNotOptimize(FindCaptionPrefix(ContactList().Captions(), QStringLiteral("9999"), 0));
  }
}

// What the selection handler does for a row near the end of the file.
void RowSelected(benchmark::State& state)
{
  UseContactsData();
  // This contact owns the last entry of the photo file and the only log written above.
  const QString id = QStringLiteral("004998");
  for (auto _ : state) {
    bool found = false;
    LoadContact(id, &found);
    QImage card;
    benchmark::DoNotOptimize(DrawContactCard(card));
    QImage photo;
    benchmark::DoNotOptimize(LoadPhoto(id, photo));
    benchmark::DoNotOptimize(MeetListRows(id));
  }
}

// Reads the contacts anew in each round and applies the rules without a window; the difference to
// BirthdayScanWindow is the share of the form.
void BirthdayScanRules(benchmark::State& state)
{
  UseContactsData();
  for (auto _ : state)
    benchmark::DoNotOptimize(
        BirthdayEntries(ReadContacts(), BirthdayPeriod(TBirthdayChoice::NextMonth, BenchToday)));
}

void BirthdayScanWindow(benchmark::State& state)
{
  UseContactsData();
  TFormBirthday form;
  // Works only while the combo box lists its choices in the order of the TBirthdayChoice values.
  form.ComboBirthday->setCurrentIndex(int(TBirthdayChoice::NextMonth));
  for (auto _ : state)
    form.ScanBirthdays();
  state.counters["entries"] = form.CVBirthdayList->count();
}

BENCHMARK(FirstFill)->Unit(benchmark::kMillisecond);
BENCHMARK(FilterRefill)->Unit(benchmark::kMillisecond);
BENCHMARK(SortByName)->Unit(benchmark::kMillisecond);
BENCHMARK(SearchWithoutHit)->Unit(benchmark::kMillisecond);
BENCHMARK(RowSelected)->Unit(benchmark::kMillisecond);
BENCHMARK(BirthdayScanRules)->Unit(benchmark::kMillisecond);
BENCHMARK(BirthdayScanWindow)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  // Must outlive the benchmark run: ScanBirthdays is given no date, unlike BirthdayPeriod above.
  TStillClock clock(QDateTime(BenchToday, QTime(12, 0)));
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
