// The contacts rules without widgets: names, search, sort, filter, counts, row look,
// the editor's checks, the viewer's fitting and print scale.
#include "ContactRules.h"
#include "StreetLineCases.h"
#include "FakeServices.h"
#include "FuncUnit.h"
#include "IniFile.h"
#include "PreviewRules.h"
#include "SettingsUnit.h"

#include <gtest/gtest.h>

namespace {

// ID, PLZ and street are filled in for every contact, so a test for a missing part has to clear it
// itself.
TContactData Contact(const QString& firma, const QString& last, const QString& first, const QString& place)
{
  TContactData c;
  c.IDNr = "000001";
  c.Firma = firma;
  c.LastName = last;
  c.FirstName = first;
  c.Place = place;
  c.PLZ = "24103";
  c.Street = "Holstenstraße 1";
  return c;
}

// A firm that is not blank stands in for the person in the list's name, followed by the place. The
// status line names firm and person together. Blanks around the firm are trimmed in the list's
// name but kept in the details legend and the status line, which the " Nordlicht GmbH " row pins.
TEST(ContactNames, EveryBuilderOverTheShapesOfAContact)
{
  // A contact without a place (or without PLZ and street): no separator without a part
  // after it, in the list's name as in the texts that are only shown.
  TContactData placeless = Contact("", "Neumann", "Hans", "");
  placeless.IDNr = "000018";
  placeless.PLZ.clear();
  placeless.Street.clear();
  TContactData firmOnly = Contact("Nordlicht GmbH", "", "", "");
  // Only the street goes; the PLZ stays, to show that it stands alone without a blank or comma
  // after it.
  firmOnly.Street.clear();
  struct {
    const char* shape;
    TContactData c;
    QString display, shown, details, status;
  } rows[] = {
      {"blank firm", Contact("   ", "Berger", "Anna", "Kiel"), "Berger, Anna, Kiel", "Berger, Anna, Kiel",
       "Berger, Anna", " Kontakt: 000001 - Berger, Anna, 24103 Kiel, Holstenstraße 1"},
      {"firm", Contact(" Nordlicht GmbH ", "Berger", "Anna", "Kiel"), "Nordlicht GmbH, Kiel",
       "Nordlicht GmbH, Kiel", " Nordlicht GmbH ",
       " Kontakt: 000001 -  Nordlicht GmbH , Berger, Anna, 24103 Kiel, Holstenstraße 1"},
      {"last name only", Contact("", "Berger", "", "Kiel"), "Berger, Kiel", "Berger, Kiel", "Berger",
       " Kontakt: 000001 - Berger, 24103 Kiel, Holstenstraße 1"},
      {"first name only", Contact("", "", "Broken", "Kiel"), "Broken, Kiel", "Broken, Kiel", "Broken",
       " Kontakt: 000001 - Broken, 24103 Kiel, Holstenstraße 1"},
      {"no place", placeless, "Neumann, Hans", "Neumann, Hans", "Neumann, Hans",
       " Kontakt: 000018 - Neumann, Hans"},
      {"firm, PLZ only", firmOnly, "Nordlicht GmbH", "Nordlicht GmbH", "Nordlicht GmbH",
       " Kontakt: 000001 - Nordlicht GmbH, 24103"},
      {"nothing", Contact("", "", "", ""), "", "", "", " Kontakt: 000001 - 24103, Holstenstraße 1"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.shape);
    EXPECT_EQ(ContactDisplayText(r.c), r.display);
    EXPECT_EQ(ContactDisplayName(r.c), r.display); // the list's and the record layer's agree
    EXPECT_EQ(ContactRow(r.c).Name, r.display);
    // Display and shown name have their own columns though they agree in each row, so that either
    // builder can change without the other's expectation.
    EXPECT_EQ(ContactShownName(r.c), r.shown);
    EXPECT_EQ(ContactEditCaption(r.c), "Kontaktdaten bearbeiten (" + r.shown + ")");
    EXPECT_EQ(ContactPreviewLegend(r.c), "Kontakt: " + r.shown);
    EXPECT_EQ(ContactDetailsLegend(r.c), r.details);
    EXPECT_EQ(ContactStatusText(r.c), r.status);
  }
  // The place column ("PLZ Ort") by the same rule.
  EXPECT_EQ(ContactRow(firmOnly).Place, "24103");
  // Without PLZ and place the cell is empty, with no blank left over from joining the two.
  EXPECT_EQ(ContactRow(placeless).Place, "");
  EXPECT_EQ(ContactRow(Contact("", "Berger", "Anna", "Kiel")).Place, "24103 Kiel");
}

TEST(ContactNames, StatusTextTakesSalutationAndTitle)
{
  TContactData c = Contact("", "Berger", "Anna", "Kiel");
  // Salutation and title go before the last name, joined by blanks and not by commas.
  c.Salut = "Frau";
  c.Title = "Dr.";
  EXPECT_EQ(ContactStatusText(c), " Kontakt: 000001 - Frau Dr. Berger, Anna, 24103 Kiel, Holstenstraße 1");
}

// The status line and the list's column are one line: a street of two lines showed its
// line break as two blanks in the one and as a cut-off first line in the other.
TEST(ContactNames, StatusTextAndListShowAStreetOfSeveralLinesOnOneLine)
{
  // The cases come from StreetLineCases.h: each pairs a raw street with the lines expected from
  // it, and both outputs must join those lines with a comma.
  for (const TStreetLineCase& row : StreetLineCases()) {
    SCOPED_TRACE(row.Name);
    TContactData c = Contact("", "Berger", "Anna", "Kiel");
    c.Street = row.Street;
    EXPECT_EQ(ContactStatusText(c), " Kontakt: 000001 - Berger, Anna, 24103 Kiel, " + row.Lines.join(", "));
    // Index 6 is the street's column; moving the list's columns breaks this check along with the
    // sort and row look tables.
    EXPECT_EQ(ContactListColumns(ContactRow(c)).at(6), row.Lines.join(", "));
  }
}

// Both builders give name and address separated by "#". The editor's form adds the place and keeps
// the comma even when the place is empty, unlike the list's name; with no name at all it says
// "Unbekannt".
TEST(ContactNames, MailRecipientsOfEditorAndCommand)
{
  struct {
    const char* shape;
    QString firma, last, first, place, mail, editor;
  } rows[] = {
      {"firm with place", " Nordlicht ", "Berger", "Anna", "Kiel", "a@b.de", "Nordlicht, Kiel#a@b.de"},
      {"person without place", "", "Berger", "Anna", "", "a@b.de", "Berger, Anna, #a@b.de"},
      {"nothing", "", "", "", "", "a@b.de", "Unbekannt#a@b.de"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.shape);
    EXPECT_EQ(EditorMailRecipient(r.firma, r.last, r.first, r.place, r.mail), r.editor);
  }
  // The command's form puts the first name in front, trims both names and leaves out the place.
  // Without a mail address the whole result is empty, and a firm replaces the person.
  TContactData c = Contact("", " Berger ", " Anna ", "Kiel");
  EXPECT_EQ(CommandMailRecipient(c), "");
  c.EMail = "anna@berger.de";
  EXPECT_EQ(CommandMailRecipient(c), "Anna Berger#anna@berger.de");
  c.Firma = " Nordlicht ";
  EXPECT_EQ(CommandMailRecipient(c), "Nordlicht#anna@berger.de");
}

// The ID and the name come in as finished text. The warning that linked data goes too stands in
// the first question but not in the second.
TEST(ContactNames, DeleteQuestionsNameTheContactLikeTheList)
{
  EXPECT_EQ(ContactDeleteQuestion1("000007", "Berger, Anna, Kiel"),
            "Sollen diese Kontaktdaten wirklich entfernt werden?\r\n\r\nID-Nr. 000007 - Berger, Anna, Kiel\r\n\r\n"
            "Alle auf diesen Kontakt bezogene Daten werden ebenfalls entfernt!");
  EXPECT_EQ(ContactDeleteQuestion2("000007", "Berger, Anna, Kiel"),
            "Sind Sie sicher, dass diese Kontaktdaten entfernt werden sollen?\r\n\r\nID-Nr. 000007 - Berger, Anna, Kiel");
}

// Zero has a wording of its own without a number, one takes the singular and two the plural.
TEST(ContactCounts, TextsAtZeroOneAndMore)
{
  struct {
    int n;
    const char* contacts;
    const char* meets;
  } rows[] = {{0, "Keine Kontakte vorhanden", "Kein Eintrag vorhanden"},
              {1, "1 Kontakt vorhanden", "1 Eintrag vorhanden"},
              {2, "2 Kontakte vorhanden", "2 Einträge vorhanden"}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.n);
    EXPECT_EQ(ContactCountText(r.n), QString::fromUtf8(r.contacts));
    EXPECT_EQ(MeetCountText(r.n), QString::fromUtf8(r.meets));
  }
}

TEST(ContactSearch, IdPrefixFromAStartWrapsAround)
{
  const QStringList ids = {"000100", "000010", "000011", "900001"};
  // The result is the index of the first caption from the start position on, here 1 for "000010".
  // Starting at 2 passes it over and finds "000011", which is how a repeated search moves forward.
  EXPECT_EQ(FindCaptionPrefix(ids, "00001"), 1);
  EXPECT_EQ(FindCaptionPrefix(ids, "00001", 2), 2);
  EXPECT_EQ(FindCaptionPrefix(ids, "0001", 3), 0); // past the end, on from the front
  EXPECT_EQ(FindCaptionPrefix(ids, "9", 1), 3);
  EXPECT_EQ(FindCaptionPrefix(ids, "01"), std::nullopt); // a prefix, not anywhere
  // Every caption begins with an empty text, so this case needs its own rule: no search text, no
  // hit.
  EXPECT_EQ(FindCaptionPrefix(ids, ""), std::nullopt);
  EXPECT_EQ(FindCaptionPrefix({}, "0"), std::nullopt);
}

// Both sides are raised to capitals from a to z only, and the text may stand anywhere in the cell.
// "müller" becomes "MüLLER", which misses "MÜLLER" at 0 and hits index 2; "ller" has no umlaut and
// already hits index 0.
TEST(ContactSearch, FoldsOnlyAToZ)
{
  const QStringList names = {"MÜLLER", "Meier", "MüLLER", "Müller"};
  struct {
    const char* find;
    std::optional<int> hit;
  } rows[] = {{"müller", 2}, {"MÜLLER", 0}, {"eie", 1}, {"ller", 0}, {"Schulz", std::nullopt}, {"", std::nullopt}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.find);
    EXPECT_EQ(FindCellText(names, QString::fromUtf8(r.find)), r.hit);
  }
  EXPECT_EQ(UpperAZOnly("straße müller"), "STRAßE MüLLER");
}

// Turns the rows into the cell texts of the list, since sorting works on what the columns show and
// not on the records.
QList<QStringList> Rows(const QList<TContactRow>& rows)
{
  QList<QStringList> cells;
  for (const TContactRow& r : rows)
    cells << ContactListColumns(r);
  return cells;
}

// Fills in just what the sort and filter tests tell apart; the first name stays empty, so the name
// column reads "Zander, Kiel".
TContactRow Row(const QString& id, const QString& last, const QString& category)
{
  TContactData c = Contact("", last, "", "Kiel");
  c.IDNr = id;
  c.Category = category;
  c.Priority = "Normal";
  c.Activ = true;
  return ContactRow(c);
}

// The result is a list of row indices, not the sorted rows. By character code Ä and Ö would come
// after Z; the German order puts Ärger next to Abel, and Öhler before Otto because h comes before
// t.
TEST(ContactSort, GermanCollationIdTextAndStableTies)
{
  const QList<TContactRow> rows = {Row("000100", "Zander", "Privat"), Row("000010", "Ärger", "Allgemein"),
                                   Row("000011", "Abel", "Privat"), Row("000012", "Otto", "Allgemein"),
                                   Row("000013", "Öhler", "Privat")};
  const QList<QStringList> cells = Rows(rows);
  // A column outside 0 to 10 leaves the order as it is. For equal categories the earlier row stays
  // in front: Allgemein gives 1, 3 and Privat 0, 2, 4.
  struct {
    int column;
    QList<int> order;
  } table[] = {
      {-1, {0, 1, 2, 3, 4}},
      {11, {0, 1, 2, 3, 4}},   // beyond the last column
      {0, {1, 2, 3, 4, 0}},    // 000010 before 000100
      {3, {2, 1, 4, 3, 0}},    // Abel, Ärger, Öhler, Otto, Zander
      {8, {1, 3, 0, 2, 4}},    // Allgemein before Privat, ties in their order
  };
  for (const auto& t : table) {
    SCOPED_TRACE(t.column);
    EXPECT_EQ(ContactSortOrder(cells, t.column, 11), t.order);
  }
}

// The category must match to the letter: "privat" and "Privat " with a blank at the end both drop
// out. An empty category means no filter and keeps all four rows.
TEST(ContactFilter, ExactCategoryKeepsOrder)
{
  const QList<TContactRow> rows = {Row("000001", "A", "Privat"), Row("000002", "B", "privat"),
                                   Row("000003", "C", "Privat "), Row("000004", "D", "Privat")};
  QStringList ids;
  for (const TContactRow& r : FilterContactRows(rows, "Privat"))
    ids << r.IDNr;
  EXPECT_EQ(ids, QStringList({"000001", "000004"}));
  EXPECT_EQ(FilterContactRows(rows, "").size(), 4);
}

TEST(ContactRowLook, ColoursAndIconsByState)
{
  // The style is read from the cell texts, so the positions matter: 3 is the last name, 9 the
  // priority and 10 the active mark, "x" or empty.
  const QStringList active = {"000001", "Berger, Kiel", "", "Berger", "", "24103 Kiel", "", "", "Privat", "Normal", "x"};
  QStringList important = active;
  important[9] = "Wichtig";
  QStringList inactive = active;
  inactive[10] = "";
  // The first two numbers of a style differ only for selected rows, and the third is not 0 only
  // for the inactive one. A marked row gets its own colours in place of the shading of odd rows.
  // The mark must equal a whole cell: "Berger" marks the row, "erger" does not.
  struct {
    const char* what;
    QStringList cells;
    int index;
    bool selected, focused, drawMods;
    QString mark;
    TContactRowStyle style;
  } rows[] = {
      {"even row", active, 0, false, false, true, "", {0xFFFFFF, 0xFFFFFF, 0, TRowIcon::Pic1, true, false}},
      {"odd row shaded", active, 1, false, false, true, "", {15790320, 15790320, 0, TRowIcon::Pic1, true, false}},
      {"odd row without shading", active, 1, false, false, false, "", {0xFFFFFF, 0xFFFFFF, 0, TRowIcon::Pic1, true, false}},
      {"selected, focused", active, 0, true, true, true, "", {9427455, 7389695, 0, TRowIcon::Pic1, true, false}},
      {"selected, unfocused", active, 0, true, false, true, "", {12182256, 9689331, 0, TRowIcon::Pic1, true, false}},
      {"important", important, 0, false, false, true, "", {0xFFFFFF, 0xFFFFFF, 0, TRowIcon::Pic2, true, false}},
      {"inactive", inactive, 0, false, false, true, "", {0xFFFFFF, 0xFFFFFF, 10395294, TRowIcon::Pic0, false, false}},
      {"marked", active, 1, false, false, true, "Berger", {15201741, 15201741, 0, TRowIcon::Pic1, true, true}},
      {"marked, selected", active, 1, true, true, true, "Berger", {13167246, 11657823, 0, TRowIcon::Pic1, true, true}},
      {"a cell only containing the mark", active, 0, false, false, true, "erger", {0xFFFFFF, 0xFFFFFF, 0, TRowIcon::Pic1, true, false}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    EXPECT_EQ(ContactRowStyle(r.cells, r.index, r.selected, r.focused, r.mark, r.drawMods), r.style);
  }
}

// A new contact needs an ID of six digits and a firm or last name that is not blank. A stored
// contact may keep letters in its ID, but five characters are refused there too.
TEST(ContactEditorRules, SaveNeedsSixDigitsForANewContactOnly)
{
  struct {
    bool isNew;
    const char *id, *firma, *last;
    bool enabled;
  } rows[] = {
      {true, "000042", "", "Berger", true},   {true, "000042", "Firma", "", true},
      {true, "000042", "  ", " ", false},     {true, "00042", "", "Berger", false},
      {true, "00042a", "", "Berger", false},  {true, "ABCDEF", "", "Berger", false},
      {false, "ABCDEF", "", "Berger", true},  // a stored ID of another form still saves
      {false, "00042", "", "Berger", false},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(std::string(r.id) + (r.isNew ? " new" : " stored"));
    EXPECT_EQ(ContactSaveEnabled(r.isNew, r.id, r.firma, r.last), r.enabled);
    // The red hint speaks exactly while the button is grey.
    EXPECT_EQ(ContactSaveHint(r.isNew, r.id, r.firma, r.last).isEmpty(), r.enabled);
  }
  // The hint names the part that is missing: first the ID with a valid name, then the name with a
  // valid ID.
  EXPECT_EQ(ContactSaveHint(true, "00042", "", "Berger"), "Die ID-Nr. braucht sechs Ziffern.");
  EXPECT_EQ(ContactSaveHint(true, "000042", " ", ""), "Bitte eine Firma oder einen Nachnamen eingeben.");
  EXPECT_EQ(DuplicateIDText("000042"), "Die ID-Nr. \"000042\" ist bereits vergeben!");
  EXPECT_TRUE(BadBirthDateText("").contains("wählen Sie bitte Abbrechen."));
}

// A colon is added unless the text ends in one, and the result is held to 30 characters. 29
// characters still have room for it, 30 stay without, and 40 are cut to 30. An empty caption
// becomes a lone colon.
TEST(ContactEditorRules, SelfDefCaptionsGetTheirColon)
{
  struct {
    QString typed, stored;
  } rows[] = {{"Kundennummer", "Kundennummer:"},
              {"Bezirk:", "Bezirk:"},
              {"", ":"},
              {QString(30, 'x'), QString(30, 'x')},
              {QString(29, 'x'), QString(29, 'x') + ":"},
              {QString(40, 'x'), QString(30, 'x')}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.typed.toStdString());
    EXPECT_EQ(SelfDefStoredName(r.typed), r.stored);
  }
}

TEST(ContactEditorRules, PresetLists)
{
  const QStringList countries = ContactCountries();
  EXPECT_EQ(countries.size(), 211);
  EXPECT_EQ(countries.first(), "Afghanistan");
  EXPECT_EQ(countries.last(), "Zypern");
  EXPECT_TRUE(countries.contains("Deutschland"));
  // A set drops duplicates, so the same count again proves that no country is listed twice.
  EXPECT_EQ(QSet<QString>(countries.begin(), countries.end()).size(), 211);
  EXPECT_EQ(ContactStates().size(), 16);
  EXPECT_EQ(ContactStates().first(), "Baden-Württemberg");
  EXPECT_EQ(ContactStates().last(), "Thüringen");
  EXPECT_EQ(FixedListIndex(ContactCategories(), "GESCHÄFTLICH"), 2);
  // A text that is not in the list gives -1, which the caller has to handle before using it as an
  // index.
  EXPECT_EQ(FixedListIndex(ContactCategories(), "Kunde"), -1);
}

// Mode 1 fits the width, 2 the height and 3 keeps the size. A fitted side is 4 pixels shorter than
// the box: 604 gives 600, and 1000 * 600 / 500 = 1200 may exceed the box's width. A picture
// without a height or without any size gives an empty size, so nothing is divided by zero.
TEST(PreviewFit, TheExamplesAndTheEmptyPicture)
{
  struct {
    const char* what;
    int mode;
    QSize picture, box, shown;
  } rows[] = {
      {"to height, wider than the box", 2, {1000, 500}, {700, 604}, {1200, 600}},
      {"to width", 1, {500, 1000}, {592, 700}, {588, 1176}},
      {"unscaled", 3, {500, 1000}, {592, 700}, {500, 1000}},
      {"to width, a half rounds to even", 1, {4, 3}, {14, 100}, {10, 8}}, // 7.5 -> 8
      {"no height", 1, {100, 0}, {592, 700}, {}},
      {"no picture", 2, {}, {592, 700}, {}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    EXPECT_EQ(FitTargetSize(r.mode, r.picture, r.box), r.shown);
  }
  // The button of the fit shown is off.
  EXPECT_EQ(FitButtonStates({700, 604}, {1200, 600}, {1000, 500}), (TFitButtons{true, false, true}));
  EXPECT_EQ(FitButtonStates({592, 700}, {500, 1000}, {500, 1000}), (TFitButtons{true, true, false}));
}

// The ratio must stay a fraction: 300 / 96 = 3.125 makes 400 pixels 1250 wide. Cut to a whole
// number it would be 3 and give 1200, and 72 dpi would shrink the picture to nothing.
TEST(PreviewPrint, ScaleIsTheFractionalResolutionRatio)
{
  struct {
    int dpi;
    double scale;
    QRect rect;
  } rows[] = {{72, 0.75, {0, 0, 300, 150}}, {96, 1.0, {0, 0, 400, 200}}, {300, 3.125, {0, 0, 1250, 625}}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.dpi);
    EXPECT_DOUBLE_EQ(PrintScale(r.dpi, 96), r.scale);
    EXPECT_EQ(PrintTargetRect({400, 200}, r.dpi, r.dpi, 96, 96), r.rect);
  }
}

TEST(MapService, CaptionAndHintNameTheService)
{
  // MapServiceName is shared by the whole program, so the test puts the old value back at the end;
  // a later test would otherwise read the changed name.
  const QString keep = MapServiceName;
  EXPECT_EQ(MapsCaption(), "Google Maps");
  // The hint joins the words of the name with a hyphen, while the caption keeps the blank. A name
  // of one word looks the same in both.
  EXPECT_EQ(MapsHint(), "Standortsuche über Google-Maps");
  MapServiceName = "OpenStreetMap";
  EXPECT_EQ(MapsCaption(), "OpenStreetMap");
  EXPECT_EQ(MapsHint(), "Standortsuche über OpenStreetMap");
  MapServiceName = keep;
}

TEST(MapService, AddressAndNameAreSettings)
{
  TIniFile ini;
  ini.WriteString("MAPS", "Url", "https://karten.example/suche");
  ini.WriteString("MAPS", "Name", "Karten Nord");
  TFormSettings form;
  // Reading the settings also sets the global address and name of the map service, not just the
  // form. The checks below therefore see the new values without being handed them.
  ReadSettings(ini, form, -1);
  // The blank in the place arrives as %20, and the query follows the address set above after
  // "?q=".
  EXPECT_TRUE(MapQueryUrl("24103 Kiel", "").startsWith("https://karten.example/suche?q=24103%20Kiel"));
  EXPECT_EQ(MapsCaption(), "Karten Nord");
  EXPECT_EQ(MapsHint(), "Standortsuche über Karten-Nord");
  TIniFile written;
  // The address did not go through this test's own code on its way from one ini to the other, so
  // finding it here shows that writing saves the map settings as well.
  WriteSettings(written, form);
  EXPECT_EQ(written.ReadString("MAPS", "Url", ""), "https://karten.example/suche");
  // An ini without entries brings back the built-in address and name. This is also the clean-up:
  // without it the two globals would keep the test values for whatever runs next.
  ReadSettings(TIniFile(), form, -1);
  EXPECT_EQ(MapServiceUrl, "https://maps.google.com/maps");
  EXPECT_EQ(MapServiceName, "Google Maps");
}

} // namespace
