// The contact sheet, the contact-log table and the task table.

#include "PrintContactLayouts.h"
#include "PhotoEntries.h"
#include "PrintIcons.h"
#include "PhotoEntrySamples.h"
#include "PrintTestSupport.h"
#include "StreetLineCases.h"

#include <QFile>
#include <QImage>
#include <QPainter>

using namespace PrintTest;

namespace {

// The contact the tests start from: active, with name, place and dates, but no company, street,
// phone or bank data. Each test sets what it measures, and the positions it expects rest on the
// other fields being empty.
TContactData Contact()
{
  TContactData c;
  c.IDNr = QStringLiteral("000042");
  c.Activ = true;
  c.LastName = QStringLiteral("Müller");
  c.FirstName = QStringLiteral("Jörg");
  c.Place = QStringLiteral("Köln");
  c.Create = QStringLiteral("01.02.2020");
  c.Update = QStringLiteral("03.04.2021");
  return c;
}

// Five empty names for the user's own fields, for sheets on which these play no part.
const std::array<QString, 5> NoNames{};

// Prints the sheet on a page of its own and gives back the recording of that page; pages are
// counted from 1. The photo is handed in, so these tests need no photo store.
TPageRecording Sheet(const TContactData& c, const QString& caption = QStringLiteral("Eigene Felder"),
                     const std::array<QString, 5>& names = NoNames)
{
  TPrintPages pages;
  EXPECT_TRUE(pages.AddPrintPage());
  QImage photo(125, 125, QImage::Format_RGB32);
  photo.fill(Qt::red);
  PrintContactSheet(pages, c, caption, names, photo);
  EXPECT_EQ(pages.PagesCount(), 1);
  return Recorded(pages, 1);
}

// Gives the top of a text found by its beginning, or -1 if there is none. No expected position is
// negative, so a missing text fails the comparison instead of crashing the test.
double TopOf(const TPageRecording& page, const QString& prefix)
{
  const TRecordedText* t = page.FindPrefix(prefix);
  return t ? t->Top : -1;
}

// The date is the row's first cell; SubItems then holds time, type, way, user and note at 0 to 4.
// The tests below change single cells by these indices.
TPrintRow MeetRow(const QString& date, const QString& type, const QString& way, const QString& note, bool selected = false)
{
  return {date, {QStringLiteral("10:00"), type, way, QStringLiteral("Anna"), note}, selected};
}

// The joined cell carries priority and completion in one text with # between them, as in
// "Normal#20 %"; SubItems holds text, joined cell, due date and closing date at 0 to 3.
TPrintRow TaskRow(const QString& text, const QString& joined, const QString& due, const QString& closed)
{
  return {QStringLiteral("000001"), {text, joined, due, closed}, false};
}

} // namespace

TEST(PrintContactSheet, NameLine)
{
  // A company that is more than blanks takes the place of the person's name and is trimmed;
  // otherwise last and first name are used. Empty parts bring no comma with them.
  const struct {
    const char* Name;
    QString Firma, LastName, FirstName, Place, Expected;
  } rows[] = {
      {"company", QStringLiteral("  Bäckerei Sonne "), QStringLiteral("Müller"), QString(), QStringLiteral("Ulm"),
       QStringLiteral("Bäckerei Sonne, Ulm")},
      {"blank company, no first name", QStringLiteral("   "), QStringLiteral("Müller"), QString(),
       QStringLiteral("Köln"), QStringLiteral("Müller, Köln")},
      {"person", QString(), QStringLiteral("Müller"), QStringLiteral("Jörg"), QStringLiteral("Köln"),
       QStringLiteral("Müller, Jörg, Köln")},
      // Without a place the printed line ends with the name, not with a comma.
      {"person without place", QString(), QStringLiteral("Müller"), QStringLiteral("Jörg"), QString(),
       QStringLiteral("Müller, Jörg")},
      {"company without place", QStringLiteral("Bäckerei Sonne"), QString(), QString(), QString(),
       QStringLiteral("Bäckerei Sonne")},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Name);
    TContactData c = Contact();
    c.Firma = row.Firma;
    c.LastName = row.LastName;
    c.FirstName = row.FirstName;
    c.Place = row.Place;
    // The line is checked twice, as the function's result and as the text that reaches the sheet.
    EXPECT_EQ(PrintNameLine(c), row.Expected);
    const TPageRecording sheet = Sheet(c);
    const TRecordedText* line = sheet.Find(row.Expected);
    // A missing line ends the whole test here, as the pointer is used right below.
    ASSERT_NE(line, nullptr);
    EXPECT_NEAR(line->Top, 180, 0.5);
    EXPECT_TRUE(line->Italic);
  }
}

TEST(PrintContactSheet, PhonesMoveMailWebAndTheUserFields)
{
  // Filled slots close up, whatever their numbers: slots 2 and 5 print at 1320 and 1370. In each
  // row mail stands 20 + 50 per phone below 1320, so 1440 for two phones, and web 50 below mail.
  // The user block stays at 1660 until the phones need the room: with five it is 1640 + 100 =
  // 1740.
  const struct {
    const char* Name;
    QList<int> Slots; // 0-based phone slots filled
    QList<double> PhoneTops;
    double Mail, Web, UserBlock;
  } rows[] = {
      {"slots 2 and 5", {1, 4}, {1320, 1370}, 1440, 1490, 1660},
      {"five phones", {0, 1, 2, 3, 4}, {1320, 1370, 1420, 1470, 1520}, 1590, 1640, 1740},
      {"none", {}, {}, 1340, 1390, 1660},
  };
  // The second name is empty, and so is its value; the checks below want no gap for it, with Bonus
  // directly one line under Kundennr.
  std::array<QString, 5> names{QStringLiteral("Kundennr."), QString(), QStringLiteral("Bonus")};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Name);
    TContactData c = Contact();
    for (int slot : row.Slots) {
      // The label carries the slot's number counted from 1, so the positions also show which slot
      // was printed where.
      c.TelNames[slot] = QStringLiteral("Tel%1").arg(slot + 1);
      c.TelNumbers[slot] = QStringLiteral("0221 %1").arg(slot + 1);
    }
    c.SelfDef[0] = QStringLiteral("K-17");
    c.SelfDef[2] = QStringLiteral("Gold");
    const TPageRecording page = Sheet(c, QStringLiteral("Eigene Felder"), names);
    for (int i = 0; i < row.Slots.size(); ++i)
      EXPECT_NEAR(TopOf(page, QStringLiteral("Tel%1: ").arg(row.Slots[i] + 1)), row.PhoneTops[i], 0.5);
    EXPECT_NEAR(TopOf(page, QStringLiteral("E-Mail: ")), row.Mail, 0.5);
    EXPECT_NEAR(TopOf(page, QStringLiteral("Webseite: ")), row.Web, 0.5);
    EXPECT_NEAR(TopOf(page, QStringLiteral("Eigene Felder")), row.UserBlock, 0.5);
    EXPECT_NEAR(TopOf(page, QStringLiteral("Kundennr. K-17")), row.UserBlock + 70, 0.5);
    EXPECT_NEAR(TopOf(page, QStringLiteral("Bonus Gold")), row.UserBlock + 120, 0.5);
    // The caption takes 70, the two filled fields 50 each, which makes 170; the notes follow
    // another 50 below.
    EXPECT_NEAR(TopOf(page, QStringLiteral("Notizen")), row.UserBlock + 170 + 50, 0.5);
  }
}

TEST(PrintContactSheet, FieldsBankAndPhoto)
{
  TContactData c = Contact();
  c.Title = QStringLiteral("Dr.");
  c.Street = QStringLiteral("Hauptstraße 1");
  c.BankIBAN = QStringLiteral("DE02 1203 0000 0000 2020 51");
  c.Description = QStringLiteral("Ruft gern morgens an.");
  const TPageRecording page = Sheet(c);
  EXPECT_NEAR(TopOf(page, QStringLiteral("Straße: Hauptstraße 1")), 700, 0.5);
  const TRecordedText* title = page.Find(QStringLiteral("Titel: Dr."));
  ASSERT_NE(title, nullptr);
  // The left edge is a fixed column and is compared exactly, while tops are allowed half a unit.
  EXPECT_DOUBLE_EQ(title->X, 600);
  EXPECT_NEAR(title->Top, 500, 0.5);
  // This text comes from Activ being true in Contact().
  EXPECT_NE(page.Find(QStringLiteral("Aktiv: JA")), nullptr);
  const TRecordedText* iban = page.Find(QStringLiteral("IBAN: DE02 1203 0000 0000 2020 51"));
  ASSERT_NE(iban, nullptr);
  EXPECT_DOUBLE_EQ(iban->X, 1200);
  EXPECT_NEAR(iban->Top, 1510, 0.5);
  // The count has to be settled first, since the next line reads the first image without asking.
  ASSERT_EQ(page.Images.size(), 1);
  // The picture handed in is 125 pixels square; the sheet scales it to a square of 410.
  EXPECT_EQ(page.Images[0], QRectF(1500, 450, 410, 410));
  EXPECT_NE(page.Find(QStringLiteral("Ruft gern morgens an.")), nullptr);
  EXPECT_NE(page.Find(QStringLiteral("Ersteintrag: 01.02.2020")), nullptr);
}

// A street of two lines was printed as one text with its line break in it. Each line
// stands on its own, the further ones under the first one's value, and everything below
// the street moves down by a line for each.
TEST(PrintContactSheet, EveryLineOfTheStreetIsPrinted)
{
  // The cases give a street text and the lines expected of it, at least one, as first() is called
  // on them.
  for (const TStreetLineCase& row : StreetLineCases()) {
    SCOPED_TRACE(row.Name);
    TContactData c = Contact();
    c.Street = row.Street;
    // Every block below the street gets a text of its own here, so that the shift of each can be
    // measured.
    c.PLZ = QStringLiteral("50667");
    c.Job = QStringLiteral("Bäcker");
    c.TelNames[0] = QStringLiteral("Telefon");
    c.TelNumbers[0] = QStringLiteral("0221 1");
    c.BankHolder = QStringLiteral("Jörg Müller");
    const TPageRecording page = Sheet(c);
    const QString firstLine = QStringLiteral("Straße: ") + row.Lines.first();
    const QStringList further = row.Lines.mid(1);
    // No printed text at all may hold a break, neither a carriage return nor a line feed, so a
    // case with both must not leave one of them behind.
    for (const QString& text : page.TextList())
      EXPECT_FALSE(text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n'))) << text.toStdString();
    EXPECT_NEAR(TopOf(page, firstLine), 700, 0.5);
    const TRecordedText* first = page.Find(firstLine);
    EXPECT_NE(first, nullptr);
    // Leaves only this case, where an ASSERT would skip the remaining ones.
    if (!first)
      continue;
    for (int i = 0; i < further.size(); ++i) {
      SCOPED_TRACE(further[i].toStdString());
      const TRecordedText* line = page.Find(further[i]);
      EXPECT_NE(line, nullptr);
      if (!line)
        continue;
      // The second line stands at 750, where the postal code goes when the street has one line; a
      // third would stand at 800.
      EXPECT_NEAR(line->Top, 750 + 50 * i, 0.5);
      EXPECT_GT(line->X, 200) << "under the value, not under the label";
      EXPECT_LT(line->X, 400);
      EXPECT_EQ(line->PixelSize, first->PixelSize);
    }
    // Two further lines, for example, make 100, and the postal code line moves from 750 to 850.
    const double down = 50 * further.size();
    EXPECT_NEAR(TopOf(page, QStringLiteral("PLZ/Ort: 50667 Köln")), 750 + down, 0.5);
    EXPECT_NEAR(TopOf(page, QStringLiteral("Beruf: Bäcker")), 1150 + down, 0.5);
    EXPECT_NEAR(TopOf(page, QStringLiteral("Kommunikation")), 1250 + down, 0.5);
    EXPECT_NEAR(TopOf(page, QStringLiteral("Telefon: 0221 1")), 1320 + down, 0.5);
    // The bank block starts level with the communication block, in a column further right, so both
    // must move by the same amount.
    EXPECT_NEAR(TopOf(page, QStringLiteral("Bankverbindung")), 1250 + down, 0.5);
    EXPECT_NEAR(TopOf(page, QStringLiteral("Kontoinhaber: Jörg Müller")), 1320 + down, 0.5);
    EXPECT_NEAR(TopOf(page, QStringLiteral("Eigene Felder")), 1660 + down, 0.5);
    // value(0) gives an empty rectangle if no image was drawn, so the comparison fails without
    // reading past the list.
    EXPECT_EQ(page.Images.value(0), QRectF(1500, 450, 410, 410)) << "the photo stays where it is";
  }
}

TEST(PrintContactSheet, APhotoFromTheStoreOrThePlaceholder)
{
  TFakeServices fake;
  // The folder is renewed before the photo is saved, so the store holds an entry for 000042 and
  // none for 000099.
  FreshDataFolder();
  CurrentContact = Contact();
  QImage red(125, 125, QImage::Format_RGB32);
  red.fill(Qt::red);
  SavePhoto(CurrentContact.IDNr, red);
  for (const char* id : {"000042", "000099"}) {
    SCOPED_TRACE(id);
    QImage page(2480, 3437, QImage::Format_RGB32);
    page.fill(Qt::white);
    {
      // The canvas ends with this block, so painting is over before the pixels are read.
      TPrintCanvas canvas(&page);
      DrawContactPhoto(QString::fromLatin1(id), canvas, 1500, 450);
    }
    // 205 is half of the photo's 410, so this is its middle, far from any edge blurred by scaling.
    const QColor middle(page.pixel(1500 + 205, 450 + 205));
    if (QByteArray(id) == "000042") {
      // Limits instead of the exact red leave room for what saving and scaling do to the colour.
      EXPECT_GT(middle.red(), 200);
      EXPECT_LT(middle.green(), 60);
    } else {
      EXPECT_NE(middle, QColor(Qt::red));
    }
    // The pixel diagonally before the corner must stay white: the photo starts at 1500, 450 and
    // not earlier.
    EXPECT_EQ(QColor(page.pixel(1499, 449)), QColor(Qt::white));
  }
}

// A photo the store holds for the contact but the picture library cannot read: the sheet
// is printed all the same, with the placeholder where the photo stands, and the reason
// comes after it (the print window shows it over the pages built).
TEST(PrintContactSheet, APhotoThatCannotBeReadLeavesThePlaceholderOnAWholeSheet)
{
  TFakeServices fake;
  FreshDataFolder();
  const TContactData c = Contact();
  // The damaged entry is written straight into the store file, under the contact's own number, so
  // that it is found and then cannot be read.
  QFile store(PhotoFileName);
  ASSERT_TRUE(store.open(QIODevice::WriteOnly));
  store.write(SamplePhotoEntry(c.IDNr, Qt::red, QSize(125, 125), TSamplePicture::Damaged));
  // Closing writes out what is still buffered; the sheet reads the file right after.
  store.close();

  TPrintPages pages;
  ASSERT_TRUE(pages.AddPrintPage());
  // Without a photo argument the sheet fetches the picture from the store itself. The exception
  // must leave the drawn page in pages, as it is compared below.
  EXPECT_THROW(PrintContactSheet(pages, c, QStringLiteral("Eigene Felder"), NoNames), EPhotoDamaged);
  TPrintPages expected;
  ASSERT_TRUE(expected.AddPrintPage());
  // The yardstick is the same sheet with the placeholder handed in, which never touches the
  // damaged entry.
  PrintContactSheet(expected, c, QStringLiteral("Eigene Felder"), NoNames, PlaceholderPhoto());
  // Both sets are finished in the same way, so whatever that adds to a page is on both.
  pages.FinishPages();
  expected.FinishPages();
  // Paints the recorded page at a quarter of its size: all of the page is compared with a
  // sixteenth of the pixels.
  const auto drawn = [](const TPrintPages& p) {
    QImage page(PrintPageWidth / 4, PrintPageHeight / 4, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    painter.scale(0.25, 0.25);
    painter.drawPicture(0, 0, p.Page(1));
    return page;
  };
  // Two blank pages would be equal as well, so one text of the sheet is looked for first.
  EXPECT_NE(Recorded(pages, 1).Find(QStringLiteral("ID-Nr.: 000042")), nullptr);
  EXPECT_EQ(drawn(pages), drawn(expected));
}

TEST(PrintMeetings, SelectedRowsInListOrderAndTheRowShape)
{
  // The day is i % 28 + 1 with two digits: row 7 gets 08.01.2026 and row 31, as 31 % 28 is 3, gets
  // 04.01.2026. The later row thus has the earlier date, which tells list order from date order.
  TPrintRowList rows;
  for (int i = 0; i < 50; ++i)
    rows.Rows.append(MeetRow(QStringLiteral("%1.01.2026").arg(i % 28 + 1, 2, 10, QLatin1Char('0')),
                             QStringLiteral("Telefonat"), QStringLiteral("Unbekannt"), QStringLiteral("Notiz %1").arg(i)));
  rows.Rows[7].Selected = true;
  rows.Rows[31].Selected = true;
  rows.Rows[31].SubItems[1] = QStringLiteral("Sehr langer Typ eines Gesprächs");
  rows.Rows[31].SubItems[2] = QStringLiteral("Ausgang");
  rows.Rows[7].SubItems[2] = QStringLiteral("Eingang");
  // Row 7 loses its note, so it shows the least height of a row, and only the note of row 31 may
  // turn up below.
  rows.Rows[7].SubItems[4] = QString();

  TPrintPages pages;
  ASSERT_TRUE(pages.AddPrintPage());
  int limits = 0;
  // With true only the selected rows are printed; the callback is the one called when the page
  // limit is reached.
  PrintMeetings(pages, Contact(), rows, true, [&] { ++limits; });
  ASSERT_EQ(pages.PagesCount(), 1);
  const TPageRecording page = Recorded(pages, 1);
  QStringList notes;
  for (const auto& t : page.Texts)
    if (t.Text.startsWith(QStringLiteral("Notiz ")))
      notes << t.Text;
  // Any unselected row would add its own note to this list.
  EXPECT_EQ(notes, QStringList{QStringLiteral("Notiz 31")});
  EXPECT_NE(page.Find(QStringLiteral("ID 000042 - Müller, Jörg, Köln")), nullptr);
  EXPECT_NE(page.Find(QStringLiteral("Vermerk")), nullptr);
  // Row 7 (no note) first at 340, one line + 10 high; then row 31.
  const TRecordedText* first = page.Find(QStringLiteral("08.01.2026"));
  ASSERT_NE(first, nullptr);
  EXPECT_NEAR(first->Top, 340, 0.5);
  // A row is one text line at size 38 plus 10, so the second one starts, and has its line, right
  // there.
  const double second = 340 + LineHeight(38) + 10;
  EXPECT_NEAR(TopOf(page, QStringLiteral("04.01.2026")), second, 0.5);
  EXPECT_TRUE(page.HasLine(200, second, 2280, second));
  // A long type is cut from the end before the way's symbol.
  const TRecordedText* type = page.FindPrefix(QStringLiteral("Sehr"));
  ASSERT_NE(type, nullptr);
  // The type's text starts at 580 and the symbol at 770, which leaves 190 for the text.
  EXPECT_LE(TextWidthOf(type->Text, type->PixelSize), 770 - 580);
  EXPECT_TRUE(QStringLiteral("Sehr langer Typ eines Gesprächs").startsWith(type->Text));
  ASSERT_EQ(page.Images.size(), 2); // Eingang, Ausgang
  // The symbol sits 5 below the top of its row: 340 + 5. The images come in the order of the rows.
  EXPECT_EQ(page.Images[0], QRectF(770, 345, 32, 32));
  EXPECT_EQ(page.Images[1], QRectF(770, second + 5, 32, 32));
}

// A type that has room in its column is printed whole, before the way's symbol where
// there is one, else before the column's line.
TEST(PrintMeetings, ATypeWithRoomInItsColumnIsWhole)
{
  // Right is where the text has to end: at 770 if a symbol stands there, at the column's line at
  // 820 for a way without one.
  const struct {
    const char* Way;
    int Right;
  } cases[] = {{"Eingang", 770}, {"Ausgang", 770}, {"Unbekannt", 820}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Way);
    TPrintRowList rows({MeetRow(QStringLiteral("17.12.2026"), QStringLiteral("telefonisch"), QString::fromUtf8(c.Way),
                                QStringLiteral("Notiz"))});
    TPrintPages pages;
    ASSERT_TRUE(pages.AddPrintPage());
    PrintMeetings(pages, Contact(), rows, false, {});
    const TPageRecording recording = Recorded(pages, 1);
    const TRecordedText* type = recording.Find(QStringLiteral("telefonisch"));
    // The search is for the whole word, so a shortened type is not found.
    ASSERT_NE(type, nullptr) << "cut";
    EXPECT_LE(type->X + TextWidthOf(type->Text, type->PixelSize), c.Right);
    // The text may be set a little smaller to fit, but not below 30.
    EXPECT_GE(type->PixelSize, 30);
  }
}

// The date and the time of a row end before their column's line, on the painted page:
// no ink between a line and the next column's text.
TEST(PrintMeetings, DateAndTimeStayInsideTheirColumns)
{
  TPrintRowList rows({MeetRow(QStringLiteral("28.12.2026"), QStringLiteral("Brief"), QStringLiteral("Eingang"),
                              QStringLiteral("Notiz"))});
  rows.Rows[0].SubItems[0] = QStringLiteral("23:59");
  TPrintPages pages;
  ASSERT_TRUE(pages.AddPrintPage());
  PrintMeetings(pages, Contact(), rows, false, {});
  const TPageRecording recording = Recorded(pages, 1);
  const struct {
    QString Text;
    // The time ends at 560 and the type starts at 580, so a column's text begins 20 after the line
    // before it.
    int Right; // the column's line
  } cells[] = {{QStringLiteral("28.12.2026"), 400}, {QStringLiteral("23:59"), 560}};
  for (const auto& cell : cells) {
    SCOPED_TRACE(cell.Text.toStdString());
    const TRecordedText* text = recording.Find(cell.Text); // whole, not cut
    ASSERT_NE(text, nullptr);
    // Not just up to the line: 10 units have to stay free before it.
    EXPECT_LE(text->X + TextWidthOf(cell.Text, text->PixelSize), cell.Right - 10);
    EXPECT_GE(text->PixelSize, 30) << "still the row's size, near enough";
  }

  // Painted without scaling, so page units are pixels; 700 rows are enough, as the only row starts
  // at 340.
  QImage page(2480, 700, QImage::Format_RGB32);
  page.fill(Qt::white);
  {
    QPainter painter(&page);
    painter.drawPicture(0, 0, pages.Page(1));
  }
  const int top = 340, bottom = 340 + LineHeight(38); // the row, above its lower line
  // Gives the column of the first dark pixel met, going row by row from the top, or -1 if there is
  // none. That is not always the leftmost one. The right bound is not included.
  const auto inkBetween = [&](int left, int right) {
    for (int y = top; y < bottom; ++y)
      for (int x = left; x < right; ++x)
        if (qGray(page.pixel(x, y)) < 200)
          return x;
    return -1;
  };
  // The search starts 3 beyond the line at 400, so the line itself does not count as ink, and
  // stops at 420, before the time's text.
  EXPECT_EQ(inkBetween(403, 420), -1) << "the date runs over the line into the time's column";
  EXPECT_EQ(inkBetween(563, 580), -1) << "the time runs over the line into the type's column";
  // Without this check an empty page would pass the two above.
  EXPECT_NE(inkBetween(220, 398), -1) << "the date is drawn";
  EXPECT_NE(qGray(page.pixel(400, top + 5)), 255) << "the column line is drawn";
}

TEST(PrintMeetings, TheLimitOfTenPages)
{
  TPrintRowList rows;
  // Far more rows than ten pages hold, so the printing has to stop by itself.
  for (int i = 0; i < 1000; ++i)
    rows.Rows.append(MeetRow(QStringLiteral("01.01.2026"), QStringLiteral("Brief"), QStringLiteral("Eingang"),
                             QStringLiteral("Notiz")));
  TPrintPages pages;
  ASSERT_TRUE(pages.AddPrintPage());
  int limits = 0;
  PrintMeetings(pages, Contact(), rows, false, [&] { ++limits; });
  EXPECT_EQ(pages.PagesCount(), 10);
  // The limit is reported once, however many rows are left over.
  EXPECT_EQ(limits, 1);
  // Reads a page from the middle of the run: the pages that follow carry the heading too.
  EXPECT_NE(Recorded(pages, 4).Find(QStringLiteral("Dokumentation")), nullptr);
}

TEST(PrintTasks, StateIcons)
{
  // The day is handed in, so the result does not hang on when the test runs.
  const QDate today(2026, 12, 15);
  // An open urgent task gets TaskAt2 if it is due today or earlier, and TaskAt1 if it is due later
  // or has no date; a date that cannot be read gives no icon. Closed wins over overdue. For all
  // other priorities, the empty one included, only closed or not closed counts.
  const struct {
    const char* Name;
    QString Priority, Due, Closed, Icon;
  } rows[] = {
      {"urgent due today", QStringLiteral("Dringend"), QStringLiteral("15.12.2026"), {}, PrintIconName::TaskAt2},
      {"urgent overdue", QStringLiteral("Dringend"), QStringLiteral("01.12.2026"), {}, PrintIconName::TaskAt2},
      {"urgent due tomorrow", QStringLiteral("Dringend"), QStringLiteral("16.12.2026"), {}, PrintIconName::TaskAt1},
      {"urgent without due date", QStringLiteral("Dringend"), {}, {}, PrintIconName::TaskAt1},
      {"urgent closed", QStringLiteral("Dringend"), QStringLiteral("01.12.2026"), QStringLiteral("02.12.2026"),
       PrintIconName::TaskAt3},
      {"urgent, due date unreadable", QStringLiteral("Dringend"), QStringLiteral("morgen"), {}, QString()},
      {"normal open", QStringLiteral("Normal"), QStringLiteral("01.12.2026"), {}, PrintIconName::TaskCm1},
      {"normal closed", QStringLiteral("Normal"), {}, QStringLiteral("02.12.2026"), PrintIconName::TaskCm2},
      {"no priority", QString(), {}, {}, PrintIconName::TaskCm1},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Name);
    EXPECT_EQ(TaskStateIcon(row.Priority, row.Due, row.Closed, today), row.Icon);
  }
  for (const QString& name : {PrintIconName::MeetIn, PrintIconName::MeetOut, PrintIconName::TaskAt1,
                              PrintIconName::TaskAt2, PrintIconName::TaskAt3, PrintIconName::TaskCm1,
                              PrintIconName::TaskCm2}) {
    SCOPED_TRACE(name.toStdString());
    // The tables draw the symbols in squares of 32, so they are used unscaled; the clear corner
    // lets the page show through.
    EXPECT_EQ(PrintIcon(name).size(), QSize(32, 32));
    EXPECT_EQ(qAlpha(PrintIcon(name).pixel(0, 0)), 0);
  }
}

TEST(PrintTasks, AClosedRowIsGreyAndTheNextOpenOneBlackAgain)
{
  // The closed row comes first, so a grey left set would show in the rows after it. The last row
  // has no #, and its whole cell is taken as the completion.
  TPrintRowList rows({TaskRow(QStringLiteral("Steuer"), QStringLiteral("Dringend#100 %"), QStringLiteral("01.12.2026"),
                              QStringLiteral("05.12.2026")),
                      TaskRow(QStringLiteral("Garten"), QStringLiteral("Normal#20 %"), QStringLiteral("20.12.2026"), {}),
                      TaskRow(QStringLiteral("Angebot"), QStringLiteral("Dringend#0 %"), QStringLiteral("16.12.2026"), {}),
                      TaskRow(QStringLiteral("Ohne"), QStringLiteral("50 %"), {}, {})});
  TPrintPages pages;
  ASSERT_TRUE(pages.AddPrintPage());
  PrintTasks(pages, rows, false, QDate(2026, 12, 15), {});
  const TPageRecording page = Recorded(pages, 1);
  const QColor grey(0x9E, 0x9E, 0x9E), black(Qt::black);
  const struct {
    QString Text;
    QColor Color;
  } texts[] = {
      {QStringLiteral("Dringend"), grey},       {QStringLiteral("100 %"), grey},
      {QStringLiteral("01.12.2026"), grey},     {QStringLiteral("05.12.2026"), grey},
      {QStringLiteral("Steuer"), grey},         {QStringLiteral("Normal"), QColor(0x15, 0x42, 0x8B)},
      {QStringLiteral("20 %"), QColor(0, 0x75, 0)}, {QStringLiteral("20.12.2026"), black},
      {QStringLiteral("Garten"), black},        {QStringLiteral("0 %"), QColor(0, 0x75, 0)},
      {QStringLiteral("16.12.2026"), black},    {QStringLiteral("50 %"), QColor(0, 0x75, 0)},
  };
  for (const auto& t : texts) {
    SCOPED_TRACE(t.Text.toStdString());
    // Finds the closed row's "Dringend", the first on the page; the open one further down is
    // counted separately below.
    const TRecordedText* found = page.Find(t.Text);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->Color, t.Color);
  }
  // The second "Dringend" (open) is red.
  int red = 0;
  // Each match of text and colour adds 1, so exactly one red "Dringend" may be on the page.
  for (const auto& tx : page.Texts)
    red += tx.Text == QStringLiteral("Dringend") && tx.Color == QColor(0xC0, 0, 0);
  EXPECT_EQ(red, 1);
  // Completion one line below the priority; rows at least two lines + 10 high.
  const TRecordedText* priority = page.Find(QStringLiteral("Normal"));
  ASSERT_NE(priority, nullptr);
  EXPECT_NEAR(TopOf(page, QStringLiteral("20 %")), priority->Top + LineHeight(38), 0.5);
  // The first row starts at 260 and is two lines + 10 high; the second, with "Normal", starts
  // right below it.
  EXPECT_NEAR(priority->Top, 260 + 2 * LineHeight(38) + 10, 0.5);
  // One state icon for each of the four rows, the one without a priority included.
  EXPECT_EQ(page.Images.size(), 4);
}

TEST(PrintTasks, TheLimitOfTenPages)
{
  TPrintRowList rows;
  // Each task row takes at least two lines, so fewer rows than in the contact log are enough to
  // pass ten pages.
  for (int i = 0; i < 600; ++i)
    rows.Rows.append(TaskRow(QStringLiteral("Aufgabe"), QStringLiteral("Normal#0 %"), {}, {}));
  TPrintPages pages;
  ASSERT_TRUE(pages.AddPrintPage());
  int limits = 0;
  PrintTasks(pages, rows, false, QDate(2026, 12, 15), [&] { ++limits; });
  EXPECT_EQ(pages.PagesCount(), 10);
  EXPECT_EQ(limits, 1);
}

// Every head of a table ends before the next column line (or the table's right edge); the
// heads of one table share one bold size, no smaller than a third of 38; a table whose heads
// fit keeps the full size.
TEST(PrintTables, HeadsStayInsideTheirColumns)
{
  TFakeServices fake;
  TPrintRowList tasks({TaskRow(QStringLiteral("Steuer"), QStringLiteral("Dringend#100 %"), QStringLiteral("01.12.2026"),
                               QStringLiteral("05.12.2026"))});
  TPrintRowList meets({MeetRow(QStringLiteral("01.01.2026"), QStringLiteral("Brief"), QStringLiteral("Eingang"),
                               QStringLiteral("Notiz"))});
  // Each table gets pages of its own, so a head is not looked up among the texts of the other
  // table.
  TPrintPages taskPages, meetPages;
  ASSERT_TRUE(taskPages.AddPrintPage());
  PrintTasks(taskPages, tasks, false, QDate(2026, 12, 15), {});
  ASSERT_TRUE(meetPages.AddPrintPage());
  PrintMeetings(meetPages, Contact(), meets, false, {});
  const struct {
    const char* Name;
    TPageRecording Page;
    // The right edge of a head is the next column's line, and for the last column the table's end
    // at 2280.
    QList<std::pair<QString, double>> Heads; // text, right edge
    bool FullSize;
  } tables[] = {
      {"tasks",
       Recorded(taskPages, 1),
       {{QStringLiteral("Aufgabenstellung"), 1540},
        {QStringLiteral("Priorität"), 1740},
        {QStringLiteral("Fertigstellung"), 2000},
        {QStringLiteral("Abgeschlossen"), 2280}},
       false},
      {"contact log",
       Recorded(meetPages, 1),
       {{QStringLiteral("Datum"), 400},
        {QStringLiteral("Uhrzeit"), 560},
        {QStringLiteral("Typ"), 820},
        {QStringLiteral("Benutzer"), 1280},
        {QStringLiteral("Vermerk"), 2280}},
       true},
  };
  for (const auto& table : tables) {
    SCOPED_TRACE(table.Name);
    // 0 means no head has been measured yet: the first one sets the size, and the others have to
    // match it.
    int size = 0;
    for (const auto& [head, right] : table.Heads) {
      SCOPED_TRACE(head.toStdString());
      const TRecordedText* text = table.Page.Find(head);
      ASSERT_NE(text, nullptr);
      EXPECT_TRUE(text->Bold);
      // Whole-number division: 38 / 3 is 12.
      EXPECT_GE(text->PixelSize, 38 / 3);
      EXPECT_LE(text->PixelSize, 38);
      // The width is measured in bold like the head itself; measured in the normal weight, a head
      // that is too wide could pass.
      EXPECT_LE(text->X + TextWidthOf(head, text->PixelSize, true), right);
      if (size == 0)
        size = text->PixelSize;
      EXPECT_EQ(text->PixelSize, size);
    }
    // Only a table whose heads all fit is held to 38; for the tasks any shared size from 12 to 38
    // will do as long as the heads stay inside.
    if (table.FullSize) {
      EXPECT_EQ(size, 38);
    }
  }
}
