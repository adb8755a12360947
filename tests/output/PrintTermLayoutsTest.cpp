// The appointment layouts on fixture files: today's list, the week plan, the period list.

#include "GermanFormats.h"
#include "PrintTermLayouts.h"
#include "PrintTestSupport.h"

#include <cmath>
#include <limits>

using namespace PrintTest;

namespace {

// Builds the three appointment layouts straight into a TPrintPages and checks what was drawn,
// without a preview window or a printer. The usual way is to fill the appointment file with
// WriteTerms, add the first page, call one layout function and read the page back through Recorded
// as texts, lines and paths. The first page has to exist before the layout runs; the layouts add
// further pages themselves. Positions are in page units and worked out here by hand, so moving
// something in a layout means changing numbers here. An entry from Item starts with the record's
// number, by which PrintTodayTerms finds the appointment.
QString Item(const char* id) { return QString::fromLatin1(id) + QStringLiteral("#15.12.2026#09:00#30#-#-"); }

// Fixed, so that titles and expected texts do not depend on the day the tests run.
const QDate Today(2026, 12, 15);

} // namespace

// --- Layout 1 ---

TEST(PrintTodayTerms, SummaryCountsTheListAndLeavesOutARecordThatIsGone)
{
  TFakeServices fake;
  // WriteTerms empties the data folder first, so these two records are the whole file and number
  // 000077, used below, has no record.
  WriteTerms({{"000001", "15.12.2026", "09:00", 30, QStringLiteral("Frau Kühn"), QStringLiteral("Angebot")},
              {"000002", "15.12.2026", "11:00", 90, QStringLiteral("Herr Öztürk"), QString()}});
  // Summary and Drawn are separate because they count different things: the summary takes the
  // length of the list, Drawn the entries that still have a record. In "one gone" three entries
  // are listed, 000077 is not found, and so the text says 3 while 2 are printed.
  const struct {
    const char* Name;
    QStringList Items;
    QString Summary;
    int Drawn;
  } rows[] = {
      {"empty list", {}, QStringLiteral("Es liegen heute keine Termine vor"), 0},
      {"one", {Item("000002")}, QStringLiteral("Es liegt heute 1 Termin vor"), 1},
      {"one gone", {Item("000001"), Item("000077"), Item("000002")}, QStringLiteral("Es liegen heute 3 Termine vor"), 2},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Name);
    // New pages for each row; otherwise the page count and the texts of the row before would be
    // mixed in.
    TPrintPages pages;
    ASSERT_TRUE(pages.AddPrintPage());
    PrintTodayTerms(pages, row.Items, Today);
    ASSERT_EQ(pages.PagesCount(), 1);
    const TPageRecording page = Recorded(pages, 1);
    const TRecordedText* title = page.Find(QStringLiteral("Aktuelle Termine am 15.12.2026"));
    // ASSERT, not EXPECT: the next line dereferences the pointer, and Find gives null for a text
    // that was not drawn.
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->PixelSize, 70);
    const TRecordedText* summary = page.Find(row.Summary);
    ASSERT_NE(summary, nullptr);
    EXPECT_TRUE(summary->Italic);
    EXPECT_NEAR(summary->Top, 180, 0.5);
    // Both records have a contact, so the lines starting with "Kontakt: " count the entries drawn.
    // The comparison adds 0 or 1.
    int contacts = 0;
    for (const auto& t : page.Texts)
      contacts += t.Text.startsWith(QStringLiteral("Kontakt: "));
    EXPECT_EQ(contacts, row.Drawn);
    // The exact number of texts is checked for the empty list alone, where no entry adds texts of
    // its own.
    if (row.Drawn == 0) {
      EXPECT_EQ(page.Texts.size(), 3); // title, summary, footer
    }
  }
}

TEST(PrintTodayTerms, ADamagedRecordOfTheSameNumberIsNotTheOnePrinted)
{
  // The today list leaves damaged records out; a damaged one stored first under the same
  // number (a duration of 2^31 - 1 minutes) must not take the listed one's place.
  TFakeServices fake;
  TPrintPages pages;
  ASSERT_TRUE(pages.AddPrintPage());
  TTermData damaged;
  damaged.Termin_ID = QStringLiteral("000001");
  damaged.Termin_Date = QStringLiteral("15.12.2026");
  damaged.Termin_Time = QStringLiteral("09:30");
  // The start 09:30 is minute 570; 570 + 2147483647 does not fit into an int, so an end time
  // cannot be worked out from this record.
  damaged.Period = std::numeric_limits<int>::max();
  damaged.Contact = QStringLiteral("Beschädigt");
  // A copy, so that number, date and start are equal and just the duration and the contact tell
  // the two records apart.
  TTermData listed = damaged;
  listed.Period = 60;
  listed.Contact = QStringLiteral("Frau Kühn");
  // The records are handed over directly instead of being read from the file. The damaged one
  // comes first on purpose: a search that stops at the first equal number would print it.
  PrintTodayTerms(pages, {Item("000001")}, Today, {damaged, listed});
  const TPageRecording page = Recorded(pages, 1);
  // 09:30 plus the 60 minutes of the listed record; this text can come from that record alone.
  EXPECT_NE(page.Find(QStringLiteral("09:30-10:30 Uhr")), nullptr);
  EXPECT_NE(page.Find(QStringLiteral("Kontakt: Frau Kühn")), nullptr);
  EXPECT_EQ(page.Find(QStringLiteral("Kontakt: Beschädigt")), nullptr);
}

TEST(PrintTodayTerms, AnEntryWithoutNoteTakesOneLineBeforeItsSeparator)
{
  TFakeServices fake;
  WriteTerms({{"000002", "15.12.2026", "11:00", 90, QStringLiteral("Herr Öztürk"), QString()}});
  TPrintPages pages;
  ASSERT_TRUE(pages.AddPrintPage());
  PrintTodayTerms(pages, {Item("000002")}, Today);
  const TPageRecording page = Recorded(pages, 1);
  // 11:00 plus 90 minutes ends at 12:30.
  const TRecordedText* time = page.Find(QStringLiteral("11:00-12:30 Uhr"));
  ASSERT_NE(time, nullptr);
  EXPECT_TRUE(time->Bold);
  EXPECT_EQ(time->PixelSize, 48);
  EXPECT_NEAR(time->Top, 280, 0.5);
  const TRecordedText* contact = page.Find(QStringLiteral("Kontakt: Herr Öztürk"));
  ASSERT_NE(contact, nullptr);
  EXPECT_NEAR(contact->Top, 336, 0.5);
  // The contact stands 56 below the time (280 to 336), and the next step down is 50 (386). From
  // there the separator lies one text line and a gap of 15 lower. The line height is measured
  // because it depends on the installed font, so a fixed number would fail on another machine.
  const int separator = 386 + LineHeight(42) + 15;
  EXPECT_TRUE(page.HasLine(200, separator, 2280, separator)) << separator;
}

TEST(PrintTodayTerms, StopsSilentlyAtTenPages)
{
  TFakeServices fake;
  QList<TTerm> terms;
  QStringList items;
  // 40 characters repeated 20 times give a note of 800 characters, so each entry wraps over
  // several lines and 150 of them need more than ten pages.
  const QString longNote = QStringLiteral("Eine lange Bemerkung mit vielen Wörtern ").repeated(20);
  for (int i = 1; i <= 150; ++i) {
    // TTerm keeps bare char pointers, so the strings must live until WriteTerms has copied them
    // into records. Growing the list moves the QByteArray objects but not the characters they
    // point to, so pointers taken in earlier rounds stay valid.
    static QList<QByteArray> ids;
    ids.append(QByteArray::number(i).rightJustified(6, '0'));
    terms.append({ids.back().constData(), "15.12.2026", "09:00", 30, QStringLiteral("K"), longNote});
    // Nothing useful follows the number here: the entry is found by its first part, and the rest
    // need not be readable.
    items.append(QString::fromLatin1(ids.back()) + QStringLiteral("#x"));
  }
  WriteTerms(terms);
  TPrintPages pages;
  ASSERT_TRUE(pages.AddPrintPage());
  PrintTodayTerms(pages, items, Today);
  // The remaining entries are dropped without a word: no box and no beep. The period list differs,
  // it reports the limit through a callback.
  EXPECT_EQ(pages.PagesCount(), 10);
  EXPECT_TRUE(fake.Messages.Boxes.empty());
  EXPECT_EQ(fake.Messages.Beeps, 0);
  const TPageRecording last = Recorded(pages, 10);
  EXPECT_NE(last.Find(QStringLiteral("Seite 10 von 10")), nullptr);
  // The last page carries the title as well, so this layout repeats it on a continuation page,
  // unlike the period list.
  EXPECT_NE(last.Find(QStringLiteral("Aktuelle Termine am 15.12.2026")), nullptr);
}

// --- Layout 2 ---

TEST(PrintWeekPlan, BoxTextsFollowTheBoxHeight)
{
  TFakeServices fake;
  const QString contact = QStringLiteral("Kontakt Ä");
  const QString note = QStringLiteral("Notiz ü");
  const QString status = QStringLiteral("unerledigt");
  // An hour is 120 units high, so a minute is 2: the boxes here are 30, 60, 90 and 120 units.
  // Beneath the time, each further 15 minutes make room for one more line. Without a contact the
  // note moves up into its place, so 45 minutes then show note and status.
  const struct {
    int Minutes;
    bool WithContact;
    QStringList Shown;
  } rows[] = {
      {15, true, {}},
      {30, true, {contact}},
      {45, true, {contact, note}},
      {60, true, {contact, note, status}},
      {30, false, {note}},
      {45, false, {note, status}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(QStringLiteral("%1 min, contact %2").arg(row.Minutes).arg(row.WithContact).toStdString());
    // 16.12.2026 is a Wednesday. The plan is asked for with the Thursday, so the test also shows
    // that any day of a week stands for the whole week.
    WriteTerms({{"000001", "16.12.2026", "10:00", row.Minutes, row.WithContact ? contact : QString(), note}});
    TPrintPages pages;
    ASSERT_TRUE(pages.AddPrintPage());
    PrintWeekPlan(pages, QDate(2026, 12, 17));
    const TPageRecording page = Recorded(pages, 1);
    // Wednesday: x = 3 * 280 + 42; 10:00: y = 230 + 10 * 120
    const double x = 3 * 280 + 42 + 8, y = 230 + 1200;
    // x is 890 and y is 1430. The time line at y + 1 is left out by the lower bound of y + 2, and
    // the upper bound of y + 200 lies below the highest box, which ends at y + 120. The exact
    // comparison of X works because both values are whole numbers.
    QStringList shown;
    for (const auto& t : page.Texts)
      if (t.X == x && t.Top > y + 2 && t.Top < y + 200)
        shown << t.Text;
    EXPECT_EQ(shown, row.Shown);
    // Searched by its beginning, since the end time changes with the row's duration.
    const TRecordedText* time = page.FindPrefix(QStringLiteral("10:00-"));
    ASSERT_NE(time, nullptr);
    EXPECT_DOUBLE_EQ(time->X, x);
    EXPECT_NEAR(time->Top, y + 1, 0.5);
    EXPECT_TRUE(time->Bold);
  }
}

// The day heads end before their column's right line whatever the date's width, in one
// bold size of at most the layout's height.
TEST(PrintWeekPlan, DayHeadsStayInsideTheirColumns)
{
  TFakeServices fake;
  WriteTerms({});
  TPrintPages pages;
  ASSERT_TRUE(pages.AddPrintPage());
  PrintWeekPlan(pages, QDate(2026, 12, 15));
  const TPageRecording page = Recorded(pages, 1);
  // The day asked for is the Tuesday; the heads must still start at its Monday.
  const QDate monday(2026, 12, 14);
  for (int d = 0; d < 7; ++d) {
    const QString head = FormatDateTime(QStringLiteral("ddd, dd.MM.yy"), monday.addDays(d));
    SCOPED_TRACE(head.toStdString());
    const TRecordedText* text = page.Find(head);
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->Bold);
    EXPECT_LE(text->PixelSize, 48);
    // The size may shrink to make the text fit, but not below a third of the layout's height, that
    // is 16.
    EXPECT_GE(text->PixelSize, 48 / 3);
    EXPECT_NEAR(text->X, 340 + 280 * d, 0.5);
    // The head starts at 340 and must end by 600, just before the next column at 602; both values
    // move on by 280 per day. The width is measured at the size really drawn.
    EXPECT_LE(text->X + TextWidthOf(head, text->PixelSize, true), 600 + 280 * d);
    // Compared with Monday's head: a wide date makes all seven heads smaller, not just its own.
    EXPECT_EQ(text->PixelSize, page.Find(FormatDateTime(QStringLiteral("ddd, dd.MM.yy"), monday))->PixelSize);
  }
}

TEST(PrintWeekPlan, CountLineAndCalendarWeek)
{
  TFakeServices fake;
  // An empty Title means that it is not checked. "week 53" crosses the year: 1 January 2016 is a
  // Friday in the week from 28 December to 3 January, so of the two records the one on the 3rd
  // counts and the one on Monday the 4th does not. In the last row day 32 and minute 77 cannot be
  // read, which leaves one of three.
  const struct {
    const char* Name;
    QList<TTerm> Terms;
    QDate Day;
    QString Count;
    QString Week;
    QString Title;
  } rows[] = {
      {"empty week", {}, QDate(2026, 12, 15), QStringLiteral("Es liegen 0 Termine vor"),
       QStringLiteral("51. Kalenderwoche"),
       QStringLiteral("Montag, 14. Dezember 2026 - Sonntag, 20. Dezember 2026")},
      {"one", {{"000001", "20.12.2026", "08:00", 60, {}, {}}}, QDate(2026, 12, 14),
       QStringLiteral("Es liegt 1 Termin vor"), QStringLiteral("51. Kalenderwoche"), {}},
      {"week 53", {{"000001", "03.01.2016", "08:00", 60, {}, {}}, {"000002", "04.01.2016", "08:00", 60, {}, {}}},
       QDate(2016, 1, 1), QStringLiteral("Es liegt 1 Termin vor"), QStringLiteral("53. Kalenderwoche"),
       QStringLiteral("Montag, 28. Dezember 2015 - Sonntag, 03. Januar 2016")},
      {"unreadable date left out", {{"000001", "32.12.2026", "08:00", 60, {}, {}}, {"000002", "15.12.2026", "8:77", 60, {}, {}},
                                    {"000003", "15.12.2026", "08:00", 60, {}, {}}},
       QDate(2026, 12, 15), QStringLiteral("Es liegt 1 Termin vor"), QStringLiteral("51. Kalenderwoche"), {}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Name);
    WriteTerms(row.Terms);
    TPrintPages pages;
    ASSERT_TRUE(pages.AddPrintPage());
    PrintWeekPlan(pages, row.Day);
    ASSERT_EQ(pages.PagesCount(), 1);
    const TPageRecording page = Recorded(pages, 1);
    const TRecordedText* count = page.Find(row.Count);
    ASSERT_NE(count, nullptr) << page.TextList().join(QLatin1Char('|')).toStdString();
    // The count line stands at 3120, 10 units below the bottom line of the grid.
    EXPECT_NEAR(count->Top, 3120, 0.5);
    EXPECT_DOUBLE_EQ(count->X, 200);
    const TRecordedText* week = page.Find(row.Week);
    ASSERT_NE(week, nullptr);
    // The week is right-aligned, so its left end depends on the font; start plus measured width
    // has to give 2280.
    EXPECT_NEAR(week->X + TextWidthOf(row.Week, 48), 2280, 1);
    if (!row.Title.isEmpty()) {
      EXPECT_NE(page.Find(row.Title), nullptr) << page.TextList().join(QLatin1Char('|')).toStdString();
    }
    EXPECT_EQ(page.FindPrefix(QStringLiteral("Seite")), nullptr);
  }
}

TEST(PrintWeekPlan, GridHeadsAndALateBoxEndingAtTheGridsEdge)
{
  TFakeServices fake;
  // 23:30 plus 120 minutes would end at 01:30 on the next day.
  WriteTerms({{"000001", "20.12.2026", "23:30", 120, QStringLiteral("Spät"), QString()}});
  TPrintPages pages;
  ASSERT_TRUE(pages.AddPrintPage());
  PrintWeekPlan(pages, QDate(2026, 12, 16));
  const TPageRecording page = Recorded(pages, 1);
  EXPECT_NE(page.Find(QStringLiteral("Mo, 14.12.26")), nullptr);
  const TRecordedText* sunday = page.Find(QStringLiteral("So, 20.12.26"));
  ASSERT_NE(sunday, nullptr);
  EXPECT_DOUBLE_EQ(sunday->X, 340 + 280 * 6);
  EXPECT_NEAR(sunday->Top, 205, 0.5);
  // Hours right-aligned to 270 on their grid line.
  const TRecordedText* hour = page.Find(QStringLiteral("12"));
  ASSERT_NE(hour, nullptr);
  EXPECT_NEAR(hour->X + TextWidthOf(QStringLiteral("12"), 48), 270, 0.5);
  // The grid goes in steps of 30 units for a quarter of an hour: 48 quarters are 12 hours, so the
  // line lies at 230 + 1440 = 1670.
  EXPECT_NEAR(hour->Top, 230 + 30 * 48, 0.5);
  EXPECT_TRUE(page.HasLine(220, 230 + 30 * 48, 2280, 230 + 30 * 48));
  // Two quarters down is 00:30, marked by a short tick from 280 to 320 instead of a line across
  // the grid.
  EXPECT_TRUE(page.HasLine(280, 230 + 30 * 2, 320, 230 + 30 * 2));
  // Sunday's box: x = 7 * 280 + 42, y = 230 + 23 * 120 + 60 = 3050; two hours would run to
  // 3290, over the count line at 3120. It stops at the grid's bottom line, 3110.
  bool found = false;
  // The box is recognised by its upper left corner, with some play for the width of the pen.
  for (const QRectF& r : page.Paths) {
    if (std::abs(r.left() - 2002) < 2 && std::abs(r.top() - 3050) < 2) {
      found = true;
      EXPECT_LE(r.bottom(), 3110 + 1);
    }
  }
  // Without this the test would pass when no box was drawn at all, since the check of the bottom
  // edge sits inside the loop.
  EXPECT_TRUE(found);
  const TRecordedText* count = page.Find(QStringLiteral("Es liegt 1 Termin vor"));
  ASSERT_NE(count, nullptr);
  EXPECT_NEAR(count->Top, 3120, 0.5);
}

TEST(PrintWeekPlan, BoxesStayInsideTheGrid)
{
  struct Row {
    int Start;
    int Period;
    int Top;
    int Height;
  };
  // Top is 230 plus 2 units per minute. For 23:59 that is 230 + 2878 = 3108, and one minute of
  // height 2 ends exactly on 3110. The last row asks for 34 hours from midnight and gets the 2880
  // units of a day.
  const Row rows[] = {
      {8 * 60, 90, 230 + 8 * 120, 180},          // an ordinary morning
      {23 * 60 + 30, 120, 230 + 23 * 120 + 60, 60}, // past midnight: cut at the bottom line
      {23 * 60 + 59, 1, 3108, 2},                 // the last minute still fits
      {0, 24 * 60 + 600, 230, 24 * 120},          // longer than the day
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Start);
    const QRect box = WeekTermBox(QDate(2026, 12, 16), row.Start, row.Period);
    EXPECT_EQ(box.top(), row.Top);
    EXPECT_EQ(box.height(), row.Height);
    // Top plus height is used because QRect::bottom() is one less than that.
    EXPECT_LE(box.top() + box.height(), 230 + 24 * 120);
  }
}

// --- Layout 3 ---

TEST(PrintTermList, PeriodEndsAreIncludedAndEqualStartsKeepFileOrder)
{
  TFakeServices fake;
  // The stored order is not the order in time, so sorting is needed. 07:59 and 12:01 miss the
  // period by one minute on either side; 08:00 and 12:00 lie exactly on its ends. The two at 08:00
  // show that equal starts are not swapped, and the last date cannot be read.
  WriteTerms({{"000001", "10.05.2016", "12:01", 30, QStringLiteral("nach dem Ende"), {}},
              {"000002", "10.05.2016", "12:00", 30, QStringLiteral("am Ende"), {}},
              {"000003", "10.05.2016", "08:00", 30, QStringLiteral("erster am Beginn"), {}},
              {"000004", "10.05.2016", "07:59", 30, QStringLiteral("vor dem Beginn"), {}},
              {"000005", "10.05.2016", "08:00", 30, QStringLiteral("zweiter am Beginn"), {}, true},
              {"000006", "1x.05.2016", "09:00", 30, QStringLiteral("kein Datum"), {}}});
  TPrintPages pages;
  ASSERT_TRUE(pages.AddPrintPage());
  int limits = 0;
  PrintTermList(pages, QDateTime(QDate(2016, 5, 10), QTime(8, 0)), QDateTime(QDate(2016, 5, 10), QTime(12, 0)),
                [&] { ++limits; });
  EXPECT_EQ(limits, 0);
  const TPageRecording page = Recorded(pages, 1);
  // Collected in the order of drawing, so the comparison checks both the selection and the
  // sorting. The prefix "Kontakt: " is 9 characters long.
  QStringList contacts;
  for (const auto& t : page.Texts)
    if (t.Text.startsWith(QStringLiteral("Kontakt: ")))
      contacts << t.Text.mid(9);
  EXPECT_EQ(contacts, (QStringList{QStringLiteral("erster am Beginn"), QStringLiteral("zweiter am Beginn"),
                                   QStringLiteral("am Ende")}));
  EXPECT_NE(page.Find(QStringLiteral("Terminliste vom 10.05.2016 08:00 Uhr bis 10.05.2016 12:00 Uhr")), nullptr);
  // Of the records in the period just the second one at 08:00 is marked done.
  EXPECT_NE(page.Find(QStringLiteral("Status: Erledigt")), nullptr);
  const TRecordedText* date = page.Find(QStringLiteral("10.05.2016"));
  ASSERT_NE(date, nullptr);
  EXPECT_NEAR(date->Top, 280, 0.5);
  const TRecordedText* time = page.Find(QStringLiteral("08:00-08:30 Uhr"));
  ASSERT_NE(time, nullptr);
  // The time follows the date on the same line, so its place depends on the measured width of the
  // bold date.
  EXPECT_DOUBLE_EQ(time->X, TextWidthOf(QStringLiteral("10.05.2016"), 42, true) + 250);
}

TEST(PrintTermList, TenPagesThenTheBeepAndTheMessageOnce)
{
  TFakeServices fake;
  QList<TTerm> terms;
  // Keeps the numbers alive for the char pointers in the terms.
  static QList<QByteArray> ids;
  for (int i = 1; i <= 400; ++i) {
    ids.append(QByteArray::number(i).rightJustified(6, '0'));
    terms.append({ids.back().constData(), "11.05.2016", "09:00", 30, QStringLiteral("Kontakt"), QStringLiteral("Notiz")});
  }
  WriteTerms(terms);
  TPrintPages pages;
  ASSERT_TRUE(pages.AddPrintPage());
  int limits = 0;
  PrintTermList(pages, QDateTime(QDate(2016, 5, 1), QTime(0, 0)), QDateTime(QDate(2016, 5, 31), QTime(23, 59)),
                [&] { ++limits; });
  EXPECT_EQ(pages.PagesCount(), 10);
  // The callback runs once for the whole list, not once for each entry that no longer fits.
  EXPECT_EQ(limits, 1);
  // Continuation pages have no header.
  EXPECT_EQ(Recorded(pages, 2).FindPrefix(QStringLiteral("Terminliste vom")), nullptr);
  // The footer of an early page already names the final total of ten.
  EXPECT_NE(Recorded(pages, 2).Find(QStringLiteral("Seite 2 von 10")), nullptr);
}
