#include "ContactCardLines.h"
#include "ContactCardUnit.h"
#include "FakeServices.h"
#include "FuncUnit.h"
#include "StreetLineCases.h"
#include "TestMain.h"
#include "VarUnit.h"

#include <QDir>
#include <QFontMetrics>
#include <QUrlQuery>

#include <gtest/gtest.h>

TEST(ContactRoutines, TextAndDateTests)
{
  EXPECT_EQ(SingleLineText("a\r\nb"), "a b");
  EXPECT_EQ(SingleLineText("a\nb\rc"), "a bc");
  EXPECT_FALSE(IsValidDate("31.02.2016"));
  EXPECT_TRUE(IsValidDate("01.03.2016"));
  EXPECT_FALSE(IsValidDate("kein Datum"));
  EXPECT_FALSE(IsValidDate(""));
}

TEST(ContactRoutines, AgeIsTheCalendarAge)
{
  struct {
    const char* birth;
    QDate today;
    QString age;
  } rows[] = {
      {"01.02.1970", QDate(2016, 1, 31), "(45 Jahre)"},
      {"01.02.1970", QDate(2016, 2, 1), "(46 Jahre)"}, // the new age on the day itself
      {"29.02.1980", QDate(2015, 2, 27), "(34 Jahre)"},
      {"29.02.1980", QDate(2015, 2, 28), "(35 Jahre)"}, // 28 February in other years
      {"29.02.1980", QDate(2016, 2, 28), "(35 Jahre)"}, // leap year: the 29th counts
      {"29.02.1980", QDate(2016, 2, 29), "(36 Jahre)"},
      {"15.06.2020", QDate(2020, 6, 15), "(0 Jahre)"},
      {"no date", QDate(2016, 1, 1), ""},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(std::string(r.birth) + " on " + r.today.toString("dd.MM.yyyy").toStdString());
    EXPECT_EQ(AgeText(r.birth, true, r.today), r.age);
  }
  EXPECT_EQ(AgeText("01.02.1970", false, QDate(2016, 2, 1)), "46");
}

TEST(ContactRoutines, MapQueryIsEncodedAsAWholeOverHttps)
{
  const QString url = MapQueryUrl("61348 Bad Homburg", "Lange Straße 5");
  EXPECT_TRUE(url.startsWith("https://"));
  EXPECT_TRUE(url.endsWith("?q=61348%20Bad%20Homburg%2CLange%20Stra%C3%9Fe%205")) << url.toStdString();
  // Characters that would end the query or start a fragment stay inside it.
  const QUrl parsed(MapQueryUrl("Köln", "A&B #3?x=1"));
  EXPECT_EQ(parsed.fragment(), "");
  EXPECT_EQ(QUrlQuery(parsed).queryItemValue("q", QUrl::FullyDecoded), "Köln,A&B #3?x=1");
}

TEST(ContactRoutines, BirthdayTodayCountsEveryContactAndSkipsBadDates)
{
  TFakeServices fake;
  const QString data = TestHome() + "/birthdays/Daten/";
  QDir(data).removeRecursively();
  QDir().mkpath(data);
  SetDataFolder(data);
  StartPassword.clear();
  CreateMissingDataFiles();
  EXPECT_FALSE(HasBirthdayToday(QDate(2015, 2, 28)));

  auto add = [](const QString& id, const QString& birth, bool active) {
    CurrentContact = TContactData();
    CurrentContact.IDNr = id;
    CurrentContact.Activ = active;
    CurrentContact.LastName = "Test" + id;
    CurrentContact.BirthDate = birth;
    SaveContact(id);
  };
  add("000001", "kaputt", true);
  add("000002", "", true);
  add("000003", "29.02.1980", false);
  add("000004", "10.05.1990", true);
  struct {
    QDate today;
    bool expected;
  } rows[] = {
      {QDate(2015, 2, 28), true}, // the inactive leap-day contact, in a year without 29.02.
      {QDate(2016, 2, 28), false},
      {QDate(2016, 2, 29), true},
      {QDate(2016, 5, 10), true},
      {QDate(2016, 5, 11), false},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.today.toString("dd.MM.yyyy").toStdString());
    EXPECT_EQ(HasBirthdayToday(r.today), r.expected);
  }
  fake.Clock.Set(QDate(2016, 5, 10));
  EXPECT_TRUE(HasBirthdayToday());
}

TEST(ContactCard, LinesSitWhereTheDetailsPaneExpectsThem)
{
  TContactData c;
  c.Firma = "Muster GmbH";
  c.FirstName = "Erika";
  c.LastName = "Mustermann";
  c.Category = "Geschäftlich";
  c.Priority = "Hoch";
  c.Street = "Hauptstraße 1";
  c.PLZ = "65185";
  c.Place = "Wiesbaden";
  c.Country = "Deutschland";
  c.TelNames[0] = "Telefon";
  c.TelNumbers[0] = "0611 123";
  EMailLinkPos = QPoint(-1, -1);
  WebLinkPos = QPoint(-2, -2);

  QImage card;
  const int height = DrawContactCard(card, c);
  // Company 15, name 30, category 50, priority 65, heading 85, street 105, place 120,
  // country 135; phones from 155 (heading) and 175; footer at 195 and 210.
  EXPECT_EQ(height, 195 + 30);
  EXPECT_EQ(card.height(), 1400);
  EXPECT_EQ(EMailLinkPos, QPoint(-1, -1)) << "kept without an e-mail address";
  EXPECT_EQ(WebLinkPos, QPoint(-2, -2));

  QImage probe(1, 1, QImage::Format_RGB32);
  const QFontMetrics fm(CardFont(), &probe);
  const int widest = std::max({100, fm.horizontalAdvance("Muster GmbH"), fm.horizontalAdvance("Erika Mustermann"),
                               fm.horizontalAdvance("Kategorie: Geschäftlich"), fm.horizontalAdvance("Telefon: 0611 123"),
                               fm.horizontalAdvance("Hauptstraße 1"), fm.horizontalAdvance("Priorität: Hoch")});
  EXPECT_EQ(card.width(), widest + 12);

  auto inkInRows = [&](int top, int bottom) {
    for (int y = top; y < bottom; ++y)
      for (int x = 0; x < card.width(); ++x)
        if (card.pixel(x, y) != qRgb(255, 255, 255))
          return true;
    return false;
  };
  EXPECT_FALSE(inkInRows(0, 15)) << "nothing above the first line";
  EXPECT_TRUE(inkInRows(15, 27));
  EXPECT_FALSE(inkInRows(height, 1400)) << "nothing below the returned height";
}

TEST(ContactCard, InternetLinksAndBirthday)
{
  TFakeServices fake;
  fake.Clock.Set(QDate(2016, 2, 1));
  TContactData c;
  c.FirstName = "Max";
  c.LastName = "Muster";
  c.BirthDate = "01.02.1970";
  c.EMail = "max@example.org";
  c.Website = "https://example.org";
  QImage card;
  const int height = DrawContactCard(card, c);
  // Name 15, birthday 30, category 50, priority 65, heading 85, street 105, place 120,
  // country 135; internet heading 155, e-mail 175, web 190; footer 210.
  QImage probe(1, 1, QImage::Format_RGB32);
  const QFontMetrics fm(CardFont(), &probe);
  EXPECT_EQ(EMailLinkPos, QPoint(fm.horizontalAdvance("E-Mail: "), 175));
  EXPECT_EQ(WebLinkPos, QPoint(fm.horizontalAdvance("Webseite: "), 190));
  EXPECT_EQ(height, 210 + 30);
  EXPECT_GE(card.width(), fm.horizontalAdvance("Geb.: 01.02.1970 (46 Jahre)") + 12);
}

// The card is as wide as its widest line, the dates at its foot and the headings
// included: a contact of short texts had "17.12.202" at its foot.
TEST(ContactCard, ShortTextsLeaveTheDatesAndHeadingsWhole)
{
  TContactData c;
  c.LastName = "Li";
  c.TelNames[0] = "Tel";
  c.TelNumbers[0] = "1";
  c.Create = "17.12.2026";
  c.Update = "17.12.2026";
  QImage card;
  DrawContactCard(card, c);
  QImage probe(1, 1, QImage::Format_RGB32);
  const QFontMetrics fm(CardFont(), &probe);
  const QFontMetrics bold(CardFont(true), &probe);
  EXPECT_GE(card.width(), fm.horizontalAdvance("Aktualisiert: 17.12.2026"));
  EXPECT_GE(card.width(), fm.horizontalAdvance("Ersteintrag: 17.12.2026"));
  EXPECT_GE(card.width(), bold.horizontalAdvance("Kommunikation:"));
}

// An imported street of two lines showed its first only: the card was drawn into a box
// of one line. Each line stands on its own, and what follows moves down by a line.
TEST(ContactCard, EveryLineOfTheStreetIsShown)
{
  for (const TStreetLineCase& row : StreetLineCases()) {
    SCOPED_TRACE(row.Name);
    TContactData c;
    c.LastName = "Hof";
    c.Street = row.Street;
    c.PLZ = "65185";
    c.Place = "Wiesbaden";
    c.EMail = "hof@example.org";
    QImage card;
    const int height = DrawContactCard(card, c);
    const int extra = 15 * int(row.Lines.size() - 1);
    // Name 15, category 35, priority 50, heading 70, street from 90; then place, country,
    // the internet heading, the e-mail and the footer, each a line lower per extra line.
    int top = 90;
    for (const QString& line : row.Lines) {
      SCOPED_TRACE(line.toStdString());
      EXPECT_EQ(ContactCardLineAt(card, top), ContactCardLineOf(line, card.width()));
      top += 15;
    }
    EXPECT_EQ(ContactCardLineAt(card, 105 + extra), ContactCardLineOf("65185 Wiesbaden", card.width()));
    EXPECT_EQ(EMailLinkPos.y(), 160 + extra);
    EXPECT_EQ(height, 180 + extra + 30);
    QImage probe(1, 1, QImage::Format_RGB32);
    const QFontMetrics fm(CardFont(), &probe);
    for (const QString& line : row.Lines)
      EXPECT_GE(card.width(), fm.horizontalAdvance(line) + 12);
  }
}

// The name line joins only the parts that hold something: without a first name it read
// " Hof", with a leading blank.
TEST(ContactCard, TheNameLineHasABlankOnlyBetweenParts)
{
  const struct {
    QString salut, title, first, last, line;
  } rows[] = {
      {"", "", "", "Hof", "Hof"},
      {"Herr", "Dr.", "", "Hof", "Herr Dr. Hof"},
      {"", "", "Anna", "", "Anna"},
      {"Frau", "", "Anna", "Hof", "Frau Anna Hof"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.line.toStdString());
    TContactData c;
    c.Salut = row.salut;
    c.Title = row.title;
    c.FirstName = row.first;
    c.LastName = row.last;
    QImage card;
    DrawContactCard(card, c);
    EXPECT_EQ(ContactCardLineAt(card, 15), ContactCardLineOf(row.line, card.width()));
  }
}

TEST(ContactCard, ShortDocumentPaths)
{
  const QString root = TestHome() + "/Documents/Marlevio/Dokumente/";
  EXPECT_EQ(ShortDocumentPath(root, 500), "Dokumente");
  EXPECT_EQ(ShortDocumentPath(root + "Bilder/", 500), "Dokumente/Bilder");
  EXPECT_EQ(ShortDocumentPath("/srv/Ablage/", 500), "/srv/Ablage/") << "without Dokumente the whole path";

  const QString deep = "Dokumente/Korrespondenz/Kunden/Meier/2016";
  QImage probe(1, 1, QImage::Format_RGB32);
  const QFontMetrics fm(CardFont(true), &probe);
  const int width = fm.horizontalAdvance(".../Meier/2016") + 2;
  const QString shortened = ShortPath(deep, width);
  EXPECT_EQ(shortened, ".../Meier/2016");
  EXPECT_LE(fm.horizontalAdvance(ShortPath(deep, 30)), 30);
}
