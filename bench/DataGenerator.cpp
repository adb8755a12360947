/*
 * Builds appointments, contacts, tasks and photos as encoded records in memory, all drawn from one
 * seeded engine, and then writes each file in one go. GenerateDataFolder first switches the
 * program to the target folder, because the file writes at its end name no folder.
 * UseGeneratedDataFolder sits on top as a cache: it generates a data set at the first request and
 * afterwards only switches back to it. TStillClock is independent of both and swaps the clock in
 * the services for a fixed one.
 */
#include "DataGenerator.h"

#include "FuncUnit.h"
#include "RecordFile.h"
#include "RecordTypes.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <algorithm>
#include <map>
#include <random>
#include <tuple>
#include <vector>

namespace {

// Pads to six digits, so 42 becomes "000042"; a longer number is not cut.
QString Id(int n)
{
  return QStringLiteral("%1").arg(n, 6, 10, QLatin1Char('0'));
}

// Minutes since midnight as a clock time: 435 gives "07:15". Nothing wraps at 24 hours, so callers
// must stay within 0 to 1439.
QString Hm(int minutes)
{
  return QStringLiteral("%1:%2").arg(minutes / 60, 2, 10, QLatin1Char('0')).arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

// An all-day entry as users store it: from 00:00 to 23:59.
constexpr int AllDayMinutes = 24 * 60 - 1;

// The picks below use the lengths of these arrays as plain numbers (8, 8, 6 and 5), so a changed
// array needs its pick changed too. The notes include one with a line break and an empty one.
const char* const LastNames[] = {"Meier", "Müller", "Schulz", "Schmidt", "Becker", "Wagner", "Hoffmann", "Koch"};
const char* const FirstNames[] = {"Anna", "Hans", "Jörg", "Lena", "Paul", "Sabine", "Uwe", "Zoë"};
const char* const Places[] = {"Berlin", "Köln", "München", "Bad Homburg", "Görlitz", "Lübeck"};
const char* const Notes[] = {"Angebot besprechen", "Rückruf wegen Rechnung\r\nbitte Unterlagen mitbringen",
                             "Zahnarzt", "Projekt „Nordlicht“ – Abstimmung", ""};

// Works on a copy of the current services, so everything but the clock stays as installed before.
TServices WithClock(IClock* clock)
{
  TServices services = Services();
  services.Clock = clock;
  return services;
}

} // namespace

void GenerateDataFolder(const QString& folder, const TDataSetSize& size, const QDate& today, unsigned seed)
{
  QDir().mkpath(folder);
  SetDataFolder(folder);
  std::mt19937 rng(seed);
  // Gives 0 to n - 1; n must be above zero. Each call advances the shared engine, so a pick added,
  // removed or moved changes all data drawn after it, even with the same seed.
  const auto pick = [&](int n) { return int(rng() % unsigned(n)); };
  const auto text = [](const char* s) { return QString::fromUtf8(s); };

  QByteArray terms;
  terms.reserve(qsizetype(size.Terms) * TTermData::Size);
  // Three years around today, two of them past: the spread of a file in daily use.
  const QDate first = today.addYears(-2);
  // For 14.03.2016 this is 365 + 366 + 365 = 1096 days. Of 50,000 timed appointments about 50 are
  // put on today on purpose, and the even spread adds about 46 more.
  const int span = int(first.daysTo(today.addYears(1)));
  // About one in a thousand lies today; the rest spread over the three years.
  const auto someDay = [&] { return pick(1000) == 0 ? today : first.addDays(pick(span)); };
  // Leaves Termin_ID empty, as the number depends on the final place in the file. The reminder
  // comes 15 minutes before the start, but stops at 00:00, so an all-day entry gets no negative
  // time.
  const auto term = [&](const QDate& day, int start, int period) {
    TTermData t;
    t.Termin_Date = day.toString(QStringLiteral("dd.MM.yyyy"));
    t.Termin_Time = Hm(start);
    t.Period = period;
    t.Contact = text(LastNames[pick(8)]) + QStringLiteral(", ") + text(FirstNames[pick(8)]) +
                QStringLiteral(", ") + text(Places[pick(6)]);
    t.Description = text(Notes[pick(5)]);
    t.Stamp = pick(4) == 0;
    t.Remind = pick(3) == 0;
    t.Remind_Date = t.Termin_Date;
    t.Remind_Time = Hm(std::max(0, start - 15));
    return t;
  };
  if (size.Mix == TTermMix::Timed) {
    for (int i = 1; i <= size.Terms; ++i) {
      const QDate day = someDay();
      // Five-minute steps from 07:00 to 18:55, as the highest pick is 143. Only the start is
      // bounded: 120 minutes from 18:55 end at 20:55.
      const int start = 7 * 60 + pick(12 * 12) * 5;
      TTermData t = term(day, start, 15 * (1 + pick(8)));
      t.Termin_ID = Id(i);
      terms.append(EncodeRecord(t));
    }
  } else {
    std::vector<TTermData> list;
    // A negative count would turn into a huge unsigned size here.
    list.reserve(std::size_t(std::max(size.Terms, 0)));
    // For 50,000 appointments: 6,000 all-day entries and 4,000 in series; the last loop fills up
    // the other 40,000, including whatever the divisions round off.
    const int allDay = size.Terms * 12 / 100;
    const int inSeries = size.Terms * 8 / 100;
    for (int i = 0; i < allDay; ++i)
      list.push_back(term(someDay(), 0, AllDayMinutes));
    // Weekly series of 3 to 12 dates, each date a record of its own with the series' times
    // and text, as the new-appointment dialog writes them.
    for (int done = 0; done < inSeries;) {
      // Cut to what is left of the share, so the last series may have fewer than 3 dates.
      const int count = std::min(3 + pick(10), inSeries - done);
      // Only the first date is sure to lie within the three years; a twelfth date follows 77 days
      // later.
      const QDate from = first.addDays(pick(span));
      const int start = 7 * 60 + pick(12 * 12) * 5;
      const TTermData pattern = term(from, start, 30 * (1 + pick(3)));
      for (int k = 0; k < count; ++k) {
        TTermData t = pattern;
        // Both dates move together, since the pattern carries the reminder date of the first week.
        t.Termin_Date = t.Remind_Date = from.addDays(7 * k).toString(QStringLiteral("dd.MM.yyyy"));
        list.push_back(t);
      }
      done += count;
    }
    while (int(list.size()) < size.Terms) {
      const QDate day = someDay();
      const int start = 7 * 60 + pick(12 * 12) * 5;
      list.push_back(term(day, start, 15 + 5 * pick(34)));
    }
    // In the file the kinds lie mixed, as they were entered.
    std::shuffle(list.begin(), list.end(), rng);
    // Numbered after the shuffle, so the numbers rise along the file as in the timed mix.
    for (std::size_t i = 0; i < list.size(); ++i) {
      list[i].Termin_ID = Id(int(i) + 1);
      terms.append(EncodeRecord(list[i]));
    }
  }

  // The records start behind this header; the write below must name the same header size.
  QByteArray contacts(PasswordHeaderSize, '\0');
  contacts.reserve(PasswordHeaderSize + qsizetype(size.Contacts) * TContactData::Size);
  for (int i = 1; i <= size.Contacts; ++i) {
    TContactData c;
    c.IDNr = Id(i);
    c.Activ = pick(10) != 0;
    c.Category = pick(2) ? QStringLiteral("Kunde") : QStringLiteral("Lieferant");
    c.Priority = QStringLiteral("Normal");
    c.Firma = pick(3) == 0 ? QStringLiteral("Firma %1 GmbH").arg(i) : QString();
    c.FirstName = text(FirstNames[pick(8)]);
    c.LastName = text(LastNames[pick(8)]);
    c.Street = QStringLiteral("Hauptstraße %1").arg(1 + pick(200));
    c.PLZ = QStringLiteral("%1").arg(10000 + pick(89999));
    c.Place = text(Places[pick(6)]);
    // Days stop at 28, so the date is valid in every month.
    c.BirthDate = QDate(1940 + pick(60), 1 + pick(12), 1 + pick(28)).toString(QStringLiteral("dd.MM.yyyy"));
    c.TelNames[0] = QStringLiteral("Telefon");
    c.TelNumbers[0] = QStringLiteral("0%1 %2").arg(30 + pick(900)).arg(100000 + pick(899999));
    c.EMail = QStringLiteral("kontakt%1@example.org").arg(i);
    c.Description = text(Notes[pick(5)]);
    c.Create = c.Update = today.toString(QStringLiteral("dd.MM.yyyy"));
    // Has to follow the last field assignment and precede the encoding, so that the file holds the
    // scrambled fields.
    ScrambleContact(c);
    contacts.append(EncodeRecord(c));
  }

  QByteArray tasks;
  for (int i = 1; i <= size.Tasks; ++i) {
    TTaskData t;
    t.TaskID = Id(i);
    t.Description = QStringLiteral("Aufgabe %1: ").arg(i) + text(Notes[pick(5)]);
    t.Priority = pick(4) == 0 ? QStringLiteral("Dringend") : QStringLiteral("Normal");
    t.Complete = QStringLiteral("%1 %").arg(25 * pick(5));
    // From 50 days ago to 149 days ahead, so some tasks are already past their date.
    t.TaskDate = today.addDays(pick(200) - 50).toString(QStringLiteral("dd.MM.yyyy"));
    t.CloseDate = pick(3) == 0 ? today.toString(QStringLiteral("dd.MM.yyyy")) : QString();
    tasks.append(EncodeRecord(t));
  }

  TRecordFile(TermFileName, {0, TTermData::Size}).WriteWhole(terms);
  TRecordFile(ContactFileName, {PasswordHeaderSize, TContactData::Size}).WriteWhole(contacts);
  TRecordFile(TaskFileName, {0, TTaskData::Size}).WriteWhole(tasks);
  QByteArray photos;
  // The photos draw last, so switching them on leaves the other three files unchanged for the same
  // seed.
  if (size.Photos) {
    for (int i = 1; i <= size.Contacts; ++i) {
      QImage picture(125, 125, QImage::Format_RGB888);
      picture.fill(QColor::fromHsv(pick(360), 60 + pick(120), 150 + pick(100)));
      QPainter p(&picture);
      p.setBrush(QColor::fromHsv(pick(360), 120, 200));
      p.drawEllipse(QRect(30, 15, 65, 75));
      p.end();
      QByteArray jpeg;
      QBuffer buffer(&jpeg);
      buffer.open(QIODevice::WriteOnly);
      picture.save(&buffer, "JPEG", 90);
      TPhotoData key;
      key.IDNr = Id(i);
      key.Link = ScrambleText(QStringLiteral("/home/nutzer/Bilder/kontakt%1.jpg").arg(i));
      QByteArray length(4, '\0');
      // Record plus JPEG, without the four length bytes, stored lowest byte first: 3000 becomes B8
      // 0B 00 00.
      const quint32 n = quint32(TPhotoData::Size + jpeg.size());
      for (int b = 0; b < 4; ++b)
        length[b] = char((n >> (8 * b)) & 0xFF);
      photos += length + EncodeRecord(key) + jpeg;
    }
  }
  TRecordFile(PhotoFileName, {}).WriteWhole(photos);
}

void UseGeneratedDataFolder(const TDataSetSize& size, const QDate& today)
{
  static QTemporaryDir root;
  static std::map<std::tuple<int, int, int, bool, int, qint64>, QString> folders;
  // Every field that shapes the data must be part of the key and of the folder name, or two
  // different sets would share one folder.
  const auto key =
      std::make_tuple(size.Terms, size.Contacts, size.Tasks, size.Photos, int(size.Mix), today.toJulianDay());
  auto it = folders.find(key);
  if (it == folders.end()) {
    const QString folder = root.path() + QStringLiteral("/n%1-%2-%3-%4-%5-%6")
                                             .arg(size.Terms)
                                             .arg(size.Contacts)
                                             .arg(size.Tasks)
                                             .arg(size.Photos ? 1 : 0)
                                             .arg(int(size.Mix))
                                             .arg(today.toJulianDay());
    GenerateDataFolder(folder, size, today);
    it = folders.emplace(key, folder).first;
  }
  // Needed on a cache hit, when another data set may have been in use since.
  SetDataFolder(it->second);
}

// FScope is declared after FNow, so the time is set before the clock is installed and outlives the
// installation.
TStillClock::TStillClock(const QDateTime& now) : FNow(now), FScope(WithClock(this)) {}
