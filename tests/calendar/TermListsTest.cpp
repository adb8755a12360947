// Today's list and the appointment list box: reading their item strings, the state strip
// at set times, row backgrounds and lines, selection with and without focus, sorting,
// the repaint tick and the legend.
#include "MarlevioList.h"
#include "MarlevioListbox.h"
#include "TermItemUnit.h"

#include "FakeServices.h"
#include "TextInk.h"
#include "TestMain.h"
#include "VistaDefs.h"

#include <QApplication>
#include <QDir>
#include <QFocusEvent>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

// The three From colours are what the leftmost pixel of a row's state strip must show, read at x
// 0. The rest of the strip is checked only for its width, so a change of shade further right does
// not reach these constants.
const QColor White(Qt::white);
const QColor Shaded(0xF0, 0xF0, 0xF0);
const QColor OverFrom(0xFF, 0x5B, 0x5B);
const QColor RunningFrom(0x46, 0x9F, 0x4A);
const QColor ComingFrom(0x58, 0x8B, 0xC9);

// QColor::rgb() returns a fully opaque value, as does pixel() on a Format_RGB32 image, so the two
// compare directly as numbers.
QRgb Rgb(const QColor& c) { return c.rgb(); }

// Paints one row of the list into a picture of the row's size.
QImage PaintRow(const TTermListBase& list, int width, const QString& item, int index = 0,
                bool selected = false)
{
  // The picture is one pixel taller than the row, and the row is painted from y 1. That leaves y 0
  // free to catch the line a row draws above its own rectangle.
  QImage image(width, list.ItemHeight() + 1, QImage::Format_RGB32);
  // Magenta stands for "nothing painted here". The row line test relies on it to show that the
  // first row leaves y 0 alone.
  image.fill(Qt::magenta);
  QPainter p(&image);
  list.PaintRow(p, QRect(0, 1, width, list.ItemHeight()), index, item, selected);
  return image;
}

// Measures the strip: the run of non-background pixels from the left edge of row y.
int StripWidth(const QImage& row, int y, const QColor& background)
{
  // Returns the count of columns before the first background pixel: a strip over x 0 to 4 gives 5.
  // The background must be the exact colour of the row, so callers paint row 0, which is white.
  // The width test comes first and keeps pixel() inside the picture; a row without any background
  // pixel gives its full width.
  int x = 0;
  while (x < row.width() && row.pixel(x, y) != Rgb(background))
    ++x;
  return x;
}

// Hands the event straight to the widget, so the test does not depend on the window system giving
// focus to a test window. sendEvent returns after delivery, which is why the event may live on the
// stack and the caller can check Focused() at once.
void FocusIn(QWidget& w)
{
  QFocusEvent in(QEvent::FocusIn, Qt::OtherFocusReason);
  QApplication::sendEvent(&w, &in);
}

void FocusOut(QWidget& w)
{
  QFocusEvent out(QEvent::FocusOut, Qt::OtherFocusReason);
  QApplication::sendEvent(&w, &out);
}

// The day written as 03.01.2017 in the item strings below. Both must change together, or the
// states of the items no longer match the clock times.
const QDate Day(2017, 1, 3);

} // namespace

TEST(TermItem, StateAtSetTimesOfADay)
{
  TFakeServices fake;
  // An item is a six-digit ID and then fields set off by "#": date, start, minutes, contact, note
  // and, for today's list, the reminder. A "-" fills a field that has no text.
  const QString item = "000001#03.01.2017#10:00#30#Meier, Hans#Angebot#-";
  // Both ends of the span count as running: 10:00 plus 30 minutes still runs at 10:30:00 and is
  // over one second later. The last two rows show that the date counts too, not just the time of
  // day.
  const struct {
    QDateTime Now;
    TTermState State;
  } rows[] = {
    {QDateTime(Day, QTime(9, 59, 59)), TTermState::tsComing},
    {QDateTime(Day, QTime(10, 0)), TTermState::tsRunning},
    {QDateTime(Day, QTime(10, 30)), TTermState::tsRunning},
    {QDateTime(Day, QTime(10, 30, 1)), TTermState::tsOver},
    {QDateTime(Day, QTime(10, 31)), TTermState::tsOver},
    {QDateTime(Day.addDays(-1), QTime(23, 0)), TTermState::tsComing},
    {QDateTime(Day.addDays(1), QTime(0, 0)), TTermState::tsOver},
  };
  // The 6 is the number of fields to read after the ID. The list box items have no reminder and
  // are read with 5.
  const TTermItem parsed = ParseTermItem(item, 6);
  ASSERT_TRUE(parsed.Valid);
  EXPECT_EQ(parsed.SpanText(), "10:00-10:30 Uhr");
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Now.toString().toStdString());
    EXPECT_EQ(TermState(parsed, row.Now), row.State);
  }
}

// Text and state treat midnight differently. 23:00 plus 120 minutes is shown with the end 01:00,
// but the state is already over at 00:30 of the next day, because an appointment counts only up to
// the end of its own date.
TEST(TermItem, AnAppointmentPastMidnightRunsToTheEndOfItsDay)
{
  const TTermItem item = ParseTermItem("000001#03.01.2017#23:00#120#-#-#-", 6);
  ASSERT_TRUE(item.Valid);
  EXPECT_EQ(item.SpanText(), "23:00-01:00 Uhr");
  EXPECT_EQ(TermState(item, QDateTime(Day, QTime(23, 59, 59))), TTermState::tsRunning);
  EXPECT_EQ(TermState(item, QDateTime(Day.addDays(1), QTime(0, 30))), TTermState::tsOver);
}

TEST(TermItem, ItemsThatDoNotReadHaveNoState)
{
  // The rows fail in turn on missing fields, an impossible date, an impossible time, a duration
  // that is no number, a shifted ID and durations outside the range. 1441 is the first value above
  // the longest one, 1440.
  const char* rows[] = {
    "",
    "000001",
    "000001#",
    "000001#32.01.2017#10:00#30#-#-#-",
    "000001#03.01.2017#25:00#30#-#-#-",
    "000001#03.01.2017#10:00#dreißig#-#-#-",
    "0001#03.01.2017#10:00#30#-#-#-", // a short ID shifts every field
    // A duration the program never writes (a damaged record, as the search lists it):
    // no end wrapped around the clock, no state.
    "000001#03.01.2017#10:00#2147483647#-#-#-",
    "000001#03.01.2017#10:00#1441#-#-#-",
    "000001#03.01.2017#10:00#-1#-#-#-",
  };
  for (const char* row : rows) {
    SCOPED_TRACE(row);
    // The row with "dreißig" is not ASCII, so the bytes are read as UTF-8.
    const TTermItem item = ParseTermItem(QString::fromUtf8(row), 6);
    EXPECT_FALSE(item.Valid);
    // The time asked for is the start of most of these rows, so a state taken from the clock would
    // come out as running. Unknown therefore has to come from the item not being valid.
    EXPECT_EQ(TermState(item, QDateTime(Day, QTime(10, 0))), TTermState::tsUnknown);
    // The first rows have no second field at all, so Field must accept an index past the end of
    // what was read.
    EXPECT_EQ(item.SpanText(), item.Field(1)) << "the start as stored, no end";
  }
  // A whole day is the longest duration that is stored.
  EXPECT_EQ(ParseTermItem("000001#03.01.2017#10:00#1440#-#-#-", 6).SpanText(), "10:00-10:00 Uhr");
}

TEST(TermItem, FieldsAfterTheLastOneAreDropped)
{
  // A "#" in the reminder text starts a seventh field, which today's list ignores.
  const TTermItem item = ParseTermItem("000001#03.01.2017#10:00#30#A#B#C#D", 6);
  // The ID is not among the fields: date, start and minutes take the first three places and A, B,
  // C the rest, so D falls away. With a limit of 5 the C goes as well.
  EXPECT_EQ(item.Fields, (QStringList{"03.01.2017", "10:00", "30", "A", "B", "C"}));
  const TTermItem boxItem = ParseTermItem("000001#03.01.2017#10:00#30#A#B#C", 5);
  EXPECT_EQ(boxItem.Fields.size(), 5);
}

TEST(TermItem, ListboxItemCutsContactAndNoteAndJoinsLines)
{
  // Contact and note are each cut at 100 characters, and the dots come on top of that: 100
  // characters stay as they are, 101 become 100 plus "...", 103 in all. Empty texts become "-",
  // and a CR LF pair becomes a single space.
  const QString c100(100, QLatin1Char('k'));
  const struct {
    QString Contact;
    QString Note;
    QString ContactField;
    QString NoteField;
  } rows[] = {
    {c100, "x", c100, "x"},
    {c100 + "z", "x", c100 + "...", "x"},
    {"", "", "-", "-"},
    {"Meier", "Erste Zeile\r\nZweite Zeile", "Meier", "Erste Zeile Zweite Zeile"},
    {"Meier", QString(101, QLatin1Char('n')), "Meier", QString(100, QLatin1Char('n')) + "..."},
  };
  for (const auto& row : rows) {
    const QString item = MakeTermsListboxItem("000123", "24.12.2016", "09:30", 90, row.Contact,
                                              row.Note);
    // Splitting keeps the ID as part 0, so each index here is one higher than in
    // TTermItem::Fields. Six parts means the ID and five fields, without a reminder.
    const QStringList fields = item.split('#');
    ASSERT_EQ(fields.size(), 6);
    EXPECT_EQ(fields[0], "000123");
    EXPECT_EQ(fields[3], "90");
    EXPECT_EQ(fields[4], row.ContactField);
    EXPECT_EQ(fields[5], row.NoteField);
    // The fixed positions that sorting and the callers read.
    EXPECT_EQ(item.mid(7, 10), "24.12.2016");
    // Six characters of ID and a "#" put the date at 7 to 16; after the next "#" at 17 the start
    // follows at 18. A longer ID or another date format would break readers that cut at these
    // positions.
    EXPECT_EQ(item.mid(18, 5), "09:30");
  }
}

TEST(TermItem, ListboxItemOfARecordUsesItsFields)
{
  // The overload for a record must give the same form as the one with single values, including the
  // joining of lines: "a\r\nb" arrives as "a b".
  TTermData term;
  term.Termin_ID = "000042";
  term.Termin_Date = "05.03.2016";
  term.Termin_Time = "09:05";
  term.Period = 45;
  term.Contact = "Müller, Anna";
  term.Description = "a\r\nb";
  EXPECT_EQ(MakeTermsListboxItem(term), "000042#05.03.2016#09:05#45#Müller, Anna#a b");
}

TEST(SortTermItems, DateBeforeTimeStableOnTiesAndUnreadableLast)
{
  // Compared as text, 31.12.2016 would come after 02.01.2017, so the order has to follow the dates
  // read from the items. 000005, 000002 and 000007 share date and start and must stay in the order
  // given, whatever their ID or duration. The item with "kaputt" goes to the end.
  QStringList items = {
    "000005#03.01.2017#08:00#30#-#-",
    "000001#02.01.2017#18:00#30#-#-",
    "000009#kaputt#-#-",
    "000002#03.01.2017#08:00#60#zweiter#-",
    "000003#02.01.2017#07:59#30#-#-",
    "000004#31.12.2016#23:00#30#-#-",
    "000007#03.01.2017#08:00#15#dritter#-",
  };
  SortTermItems(items);
  QStringList ids;
  for (const QString& item : items)
    ids << item.left(6);
  EXPECT_EQ(ids, (QStringList{"000004", "000003", "000001", "000005", "000002", "000007",
                              "000009"}));
}

TEST(TermsLegend, CountsInGerman)
{
  // Zero, one and more each need their own wording, since both verb and noun change with the
  // singular.
  EXPECT_EQ(TermsLegendText(0), "Es liegen keine Termine vor");
  EXPECT_EQ(TermsLegendText(1), "Es liegt 1 Termin vor");
  EXPECT_EQ(TermsLegendText(2), "Es liegen 2 Termine vor");
  EXPECT_EQ(TermsLegendText(17), "Es liegen 17 Termine vor");
}

// --- strips at set times, for both lists ---

struct TStripCase {
  QTime Now;
  QColor From;
  // Expected strip widths in pixels. The list box draws its strip one pixel wider than today's
  // list in each state.
  int ListWidth;
  int ListboxWidth;
};

class StripAtTime : public ::testing::TestWithParam<TStripCase> {};

TEST_P(StripAtTime, ColourAndWidthFollowTheClock)
{
  const TStripCase c = GetParam();
  TFakeServices fake;
  // The painting call takes no time, so the rows get the current moment from the fake clock, which
  // has to be set before they are painted.
  fake.Clock.Set(Day, c.Now);
  TMarlevioList list;
  TMarlevioListbox box;

  const QImage listRow = PaintRow(list, 300, "000001#03.01.2017#10:00#30#Meier#Angebot#-");
  EXPECT_EQ(listRow.pixel(0, 10), Rgb(c.From));
  EXPECT_EQ(StripWidth(listRow, 10, White), c.ListWidth);

  const QImage boxRow = PaintRow(box, 300, "000001#03.01.2017#10:00#30#Meier#Angebot");
  EXPECT_EQ(boxRow.pixel(0, 10), Rgb(c.From));
  EXPECT_EQ(StripWidth(boxRow, 10, White), c.ListboxWidth);
}

// The strip is two pixels wider while the appointment runs, 7 instead of 5 and 8 instead of 6. The
// cases sit on both sides of the start and the end, with 10:30 still running.
INSTANTIATE_TEST_SUITE_P(TermLists, StripAtTime,
                         ::testing::Values(TStripCase{QTime(9, 59), ComingFrom, 5, 6},
                                           TStripCase{QTime(10, 0), RunningFrom, 7, 8},
                                           TStripCase{QTime(10, 15), RunningFrom, 7, 8},
                                           TStripCase{QTime(10, 30), RunningFrom, 7, 8},
                                           TStripCase{QTime(10, 31), OverFrom, 5, 6}));

TEST(TermLists, AnItemThatDoesNotReadGetsANeutralStripAndStillDraws)
{
  TFakeServices fake;
  fake.Clock.Set(Day, QTime(10, 0));
  TMarlevioList list;
  TMarlevioListbox box;
  // The casts give both addresses one common type, which the braced list in a range for needs.
  for (const TTermListBase* l : {static_cast<const TTermListBase*>(&list),
                                 static_cast<const TTermListBase*>(&box)}) {
    const QImage row = PaintRow(*l, 300, "000001#Weihnachten#abends#lange#Meier#Notiz");
    const QColor strip = QColor(row.pixel(0, 10));
    // Equal red, green and blue mean a grey without any state colour; its brightness is left open.
    EXPECT_EQ(strip.red(), strip.green());
    EXPECT_EQ(strip.green(), strip.blue());
    // Painting happens again and again, so an unreadable item must not bring up a message box.
    EXPECT_EQ(fake.Messages.Boxes.size(), 0u);
  }
}

TEST(TermLists, UnselectedRowsShadeEverySecondOneOnlyWithDrawMods)
{
  TFakeServices fake;
  fake.Clock.Set(Day, QTime(12, 0));
  const QString item = "000001#03.01.2017#10:00#30#-#-#-";
  TMarlevioList list;
  TMarlevioListbox box;
  for (TTermListBase* l : {static_cast<TTermListBase*>(&list), static_cast<TTermListBase*>(&box)}) {
    const int x = 290; // right of every text
    EXPECT_EQ(PaintRow(*l, 300, item, 0).pixel(x, 10), Rgb(White));
    EXPECT_EQ(PaintRow(*l, 300, item, 1).pixel(x, 10), Rgb(Shaded));
    EXPECT_EQ(PaintRow(*l, 300, item, 2).pixel(x, 10), Rgb(White));
    // Row 1 was shaded just above; with the switch off, the same row comes out white, so the
    // shading hangs on both the odd index and DrawMods.
    l->SetDrawMods(false);
    EXPECT_EQ(PaintRow(*l, 300, item, 1).pixel(x, 10), Rgb(White));
  }
}

TEST(TermLists, RowLinesBelowEveryRowAndAboveAllButTheFirst)
{
  TFakeServices fake;
  fake.Clock.Set(Day, QTime(12, 0));
  const QString item = "000001#03.01.2017#10:00#30#-#-#-";
  TMarlevioList list;
  const QColor line(0xAA, 0xB8, 0xC6);
  const QColor selectedLine(0x4B, 0x5E, 0x7C);
  const int h = list.ItemHeight();

  // Row painted at y 1..h; the line above it would be at y 0.
  QImage first = PaintRow(list, 300, item, 0);
  // Row 0 has no neighbour above and leaves y 0 untouched. Row 1 paints its upper line there, one
  // pixel outside the rectangle it was given, which in a real list is the bottom line of the row
  // before.
  EXPECT_EQ(first.pixel(290, 0), QColor(Qt::magenta).rgb());
  EXPECT_EQ(first.pixel(290, h), Rgb(line));
  QImage second = PaintRow(list, 300, item, 1);
  EXPECT_EQ(second.pixel(290, 0), Rgb(line));
  QImage selected = PaintRow(list, 300, item, 1, true);
  EXPECT_EQ(selected.pixel(290, 0), Rgb(selectedLine));
  EXPECT_EQ(selected.pixel(290, h), Rgb(selectedLine));

  // The list box adds a pale separator between its two lines, left of the strip's end.
  TMarlevioListbox box;
  // The separator lies 18 pixels below the row's top, and the row starts at y 1. The list box's
  // row line is 0xAAB9C6, one step of green away from the 0xAAB8C6 of today's list, so the two
  // cannot share a constant.
  QImage boxRow = PaintRow(box, 300, "000001#03.01.2017#10:00#30#-#-", 0);
  EXPECT_EQ(boxRow.pixel(290, 1 + 18), QColor(0xE1, 0xE6, 0xEA).rgb());
  EXPECT_EQ(boxRow.pixel(290, box.ItemHeight()), QColor(0xAA, 0xB9, 0xC6).rgb());
  QImage boxSelected = PaintRow(box, 300, "000001#03.01.2017#10:00#30#-#-", 0, true);
  EXPECT_NE(boxSelected.pixel(290, 1 + 18), QColor(0xE1, 0xE6, 0xEA).rgb());
}

TEST(TermLists, SelectedRowIsOrangeWithFocusAndPaleWithout)
{
  TFakeServices fake;
  fake.Clock.Set(Day, QTime(12, 0));
  for (int kind = 0; kind < 2; ++kind) {
    SCOPED_TRACE(kind == 0 ? "today's list" : "list box");
    std::unique_ptr<TTermListBase> list;
    if (kind == 0)
      list = std::make_unique<TMarlevioList>();
    else
      list = std::make_unique<TMarlevioListbox>();
    list->resize(300, 200);
    list->SetItems({"000001#03.01.2017#10:00#30#-#-#-", "000002#03.01.2017#11:00#30#-#-#-"});
    // The second row is selected, so the first one can serve as the unselected row to compare
    // with.
    list->setCurrentRow(1);
    list->show();
    QApplication::processEvents();
    const int top = list->ItemHeight(); // first pixel row of the second item
    FocusIn(*list);
    ASSERT_TRUE(list->Focused());
    QImage image = list->viewport()->grab().toImage();
    EXPECT_EQ(image.pixel(280, top), QColor(0xFF, 0xD9, 0x8F).rgb());
    EXPECT_EQ(image.pixel(280, 5), Rgb(White));
    // Only the focus changes here; the current row stays. The pale colour must therefore come from
    // the focus state and not from a lost selection.
    FocusOut(*list);
    ASSERT_FALSE(list->Focused());
    image = list->viewport()->grab().toImage();
    EXPECT_EQ(image.pixel(280, top), QColor(0xF0, 0xE2, 0xB9).rgb());
  }
}

TEST(MarlevioList, SortTermsListOrdersByDateThenStart)
{
  TFakeServices fake;
  TMarlevioList list;
  // The latest start of the three, 18:00, is on the earliest day, so sorting by time alone would
  // put it last instead of first.
  list.SetItems({"000003#03.01.2017#10:00#30#-#-#-", "000001#03.01.2017#08:00#30#-#-#-",
                 "000002#02.01.2017#18:00#30#-#-#-"});
  list.SortTermsList();
  EXPECT_EQ(list.Items(), (QStringList{"000002#02.01.2017#18:00#30#-#-#-",
                                       "000001#03.01.2017#08:00#30#-#-#-",
                                       "000003#03.01.2017#10:00#30#-#-#-"}));

  TMarlevioListbox box;
  box.SetItems({"000001#03.01.2017#08:00#30#-#-", "000002#02.01.2017#18:00#30#-#-"});
  box.SortTermsListbox();
  EXPECT_EQ(box.item(0)->text().left(6), "000002");
}

TEST(MarlevioList, TickRepaintsOnlyWhileAutoUpdateIsOnAndTheTimerKeepsRunning)
{
  TFakeServices fake;
  TMarlevioList list;
  EXPECT_TRUE(list.AutoUpdate());
  EXPECT_TRUE(list.DrawMods());
  EXPECT_EQ(list.Timer().interval(), 1000);
  EXPECT_TRUE(list.Timer().isActive());

  // Counts paint events before the viewport handles them. Returning false passes each event on, so
  // the list still paints as usual.
  struct TPaintCounter : QObject {
    int Paints = 0;
    bool eventFilter(QObject*, QEvent* e) override
    {
      if (e->type() == QEvent::Paint)
        ++Paints;
      return false;
    }
  } counter;
  list.resize(200, 150);
  list.SetItems({"000001#03.01.2017#10:00#30#-#-#-"});
  list.show();
  QApplication::processEvents();
  // Installed after the first events have run, so the painting caused by show() is not counted.
  // The filter sits on the viewport because that is where an item view paints its rows.
  list.viewport()->installEventFilter(&counter);

  // Called directly instead of waiting a second for the timer. processEvents then delivers a
  // repaint that was only queued.
  list.Tick();
  QApplication::processEvents();
  EXPECT_GT(counter.Paints, 0);

  counter.Paints = 0;
  list.SetAutoUpdate(false);
  list.Tick();
  QApplication::processEvents();
  EXPECT_EQ(counter.Paints, 0);
  // Switching the update off suppresses the repaint but leaves the timer running, so switching it
  // on again needs no restart.
  EXPECT_TRUE(list.Timer().isActive());
}

// A text longer than its row ends in "..." four pixels before the row's edge (or, in the
// listbox's left column, before the contact's symbol) instead of running out of the row.
TEST(TermLists, LongTextsEndInDotsInsideTheRow)
{
  TFakeServices fake;
  fake.Clock.Set(Day, QTime(10, 15));
  TMarlevioList list;
  TMarlevioListbox box;
  const QString longContact = QStringLiteral("Großmann-Pöppelbürger, Jürgen-Günther, Königsbrück");
  const QString longNote = QStringLiteral("Qualitätsprüfung gegenüber Lagerhalle, Zufahrt über Jägerweg");
  const QString listItem = "000001#03.01.2017#08:00#60#" + longContact + "#" + longNote + "#-";
  // The listbox's own item maker would shorten both; a stored item of another length
  // still reaches the row.
  const QString boxItem = "000001#03.01.2017#08:00#60#" + longContact + "#" + longNote;
  // An item that does not read shows its fields as they are, the date field too.
  const QString boxBroken = QStringLiteral("000001#Weihnachten bei Großeltern in Königsbrück#abends#lange#-#-");
  struct {
    const char* what;
    const TTermListBase* list;
    QString item;
    int width;
    // The band is the part of the picture searched for text. It starts right of the strip and
    // symbols, and covers one line of text, so that other parts of the row do not count as ink.
    QRect band; // in the painted picture; right edge -1: up to the row's edge
    int right;  // the last column the text may use
  } rows[] = {
      {"today's list: contact", &list, listItem, 160, QRect(QPoint(23, 1 + 28), QPoint(-1, 1 + 40)), 160 - 1 - 4},
      {"today's list: note", &list, listItem, 160, QRect(QPoint(23, 1 + 41), QPoint(-1, 1 + 53)), 160 - 1 - 4},
      {"listbox: contact", &box, boxItem, 300, QRect(QPoint(140, 1 + 2), QPoint(-1, 1 + 16)), 300 - 1 - 4},
      {"listbox: note", &box, boxItem, 300, QRect(QPoint(140, 1 + 20), QPoint(-1, 1 + 34)), 300 - 1 - 4},
      {"listbox: the left column stops before the contact", &box, boxBroken, 300, QRect(QPoint(24, 1 + 2), QPoint(123, 1 + 16)), 124 - 3},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    const QImage row = PaintRow(*r.list, r.width, r.item);
    QRect band = r.band;
    // For the 160 pixel row the -1 becomes 159, the last column, while the text may reach 155 at
    // most. The left column of the list box keeps its own edge, 123, with 121 as its limit.
    if (band.right() < 0)
      band.setRight(r.width - 1);
    const int ink = RightmostInkColumn(row, band);
    EXPECT_LE(ink, r.right);
    // The lower bound catches a text that is cut far too early: with a limit of 155 the last ink
    // must lie between 140 and 155.
    EXPECT_GT(ink, r.right - 16); // the dots close the line near its end
  }
}

TEST(TermListsGallery, WritesPicturesOfBothLists)
{
  TFakeServices fake;
  fake.Clock.Set(Day, QTime(10, 15));
  const QString dir = QStringLiteral(MARLEVIO_BINARY_DIR) + "/gallery";
  // Saving does not create folders, so the directory must exist first. mkpath also succeeds when
  // it is already there.
  ASSERT_TRUE(QDir().mkpath(dir));

  TMarlevioList list;
  list.resize(222, 4 * TMarlevioList::RowHeight + 2);
  // At 10:15 these four rows show each state once: over since 09:00, running until 10:30, coming
  // at 14:30, and one that does not read. The selected row is the running one.
  list.SetItems({"000001#03.01.2017#08:00#60#Meier, Hans, Berlin#Angebot besprechen#-",
                 "000002#03.01.2017#10:00#30#Schulz GmbH, Hamburg#Telefonat wegen Liefer...#"
                 "03.01.2017 / 09:45 Uhr",
                 "000003#03.01.2017#14:30#90#-#Zahnarzt#-",
                 "000004#kaputt#-"});
  list.setCurrentRow(1);
  list.show();
  QApplication::processEvents();
  FocusIn(list);
  EXPECT_TRUE(list.grab().save(dir + "/TMarlevioList-focused.png"));
  FocusOut(list);
  EXPECT_TRUE(list.grab().save(dir + "/TMarlevioList-unfocused.png"));

  TMarlevioListbox box;
  box.resize(422, 4 * TMarlevioListbox::RowHeight + 2);
  // Built with the item maker, so empty texts and line breaks appear as they do in use. At the set
  // time the first is over, the second running and the other two are coming.
  box.SetItems({MakeTermsListboxItem("000001", "02.01.2017", "09:00", 60, "Meier, Hans, Berlin",
                                     "Angebot besprechen"),
                MakeTermsListboxItem("000002", "03.01.2017", "10:00", 30, "", "Zwei\r\nZeilen"),
                MakeTermsListboxItem("000003", "03.01.2017", "16:00", 45, "Schulz GmbH", ""),
                MakeTermsListboxItem("000004", "04.01.2017", "08:00", 15, "Amt", "Antrag")});
  box.setCurrentRow(2);
  box.show();
  QApplication::processEvents();
  FocusIn(box);
  EXPECT_TRUE(box.grab().save(dir + "/TMarlevioListbox-focused.png"));
  // The same widget is grabbed a second time, so the two pictures differ only by the focus. Only
  // the saving is checked; the look is left to a person.
  FocusOut(box);
  EXPECT_TRUE(box.grab().save(dir + "/TMarlevioListbox-unfocused.png"));
}
