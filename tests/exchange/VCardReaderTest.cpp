// The vCard reader over the shapes the three versions write.
#include "VCardReader.h"

#include "TestMain.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

// A failing comparison shows the fields that differ, not the object's bytes.
void PrintTo(const TVCardContact& c, std::ostream* os)
{
  // A phone becomes "kind=number", with the kind as the enum's integer, so reading a mismatch
  // needs the enum's declaration. Empty fields still take their place between the slashes, so the
  // expected and the actual line can be compared position by position. The function stands outside
  // the unnamed namespace because gtest finds it by argument-dependent lookup in the contact
  // type's own namespace.
  QStringList phones;
  for (const TVCardPhone& p : c.OtherPhones)
    phones << QString::number(int(p.Kind)) + QLatin1Char('=') + p.Number;
  *os << QStringList{c.Firma, c.Anrede, c.Name, c.Vorname, c.Plz, c.Ort, c.Strasse, c.Bundesland, c.Land, c.EMail,
                     c.Webseite, c.Telefon, c.Fax, c.Beruf, c.Geboren, c.Sprache, phones.join(','), c.Note,
                     c.NotTaken.join(" | ")}
             .join(" / ")
             .toStdString();
}

namespace {

// Builds an expected contact inside a table row: fill sets the fields a row is about, the rest
// keep their defaults. Compared with ==, such a contact also demands that the reader left those
// other fields alone.
TVCardContact Card(const std::function<void(TVCardContact&)>& fill)
{
  TVCardContact c;
  fill(c);
  return c;
}

// Reads a text that must hold exactly one card. The count is checked with EXPECT because gtest's
// ASSERT macros cannot be used in a function that returns a value.
TVCardContact One(const QByteArray& text)
{
  const QList<TVCardContact> cards = ReadVCards(text);
  EXPECT_EQ(cards.size(), 1);
  // On an empty list value(0) gives a default contact where indexing would be out of range, so a
  // card that was not found shows up as failed comparisons and not as a crash.
  return cards.value(0);
}

TEST(VCardReader, EachVersionGivesTheSameContact)
{
  TVCardContact want;
  want.Firma = "Müller & Söhne";
  want.Anrede = "Dr.";
  want.Name = "Groß";
  want.Vorname = "Jörg";
  want.Strasse = "Hauptstraße 1";
  want.Ort = "Köln";
  want.Bundesland = "NRW";
  want.Plz = "50667";
  want.Land = "Deutschland";
  want.EMail = "joerg@example.org";
  want.Webseite = "https://example.org";
  want.Telefon = "0221 1234";
  want.Fax = "0221 1235";
  want.Beruf = "Bäcker";
  // The rows spell this date 19700403, 1970-04-03 and 19700403T000000Z; the reader has to drop the
  // time and put the day first.
  want.Geboren = "03.04.1970";
  want.Sprache = "de";

  // The 2.1 row changes its charset from property to property: =DF is ß in the Windows-1252 name,
  // =C3=9F is ß in the UTF-8 address. Its home address and home phone come after the work ones and
  // must still win. A trailing "=" joins "Deutsch" and "land" there, while the 3.0 row folds the
  // same word with a line break and a space.
  struct {
    const char* version;
    // Raw bytes, since the title in the 2.1 row holds a bare E4, which is ä in ISO-8859-1 but not
    // valid UTF-8. The literal is split after \xE4 because the c of "cker" is a hex digit and
    // would be read as part of the escape.
    QByteArray text;
  } rows[] = {
      {"2.1 quoted-printable in Windows-1252",
       "BEGIN:VCARD\r\nVERSION:2.1\r\n"
       "N;ENCODING=QUOTED-PRINTABLE;CHARSET=WINDOWS-1252:Gro=DF;J=F6rg;;Dr.;\r\n"
       "ORG;CHARSET=UTF-8:Müller & Söhne;Vertrieb\r\n"
       "ADR;WORK:;;Büro 1;Bonn;;53111;Deutschland\r\n"
       "ADR;HOME;ENCODING=QUOTED-PRINTABLE;CHARSET=UTF-8:;;Hauptstra=C3=9Fe 1;K=C3=B6ln;NRW;50667;Deutsch=\r\n"
       "land\r\n"
       "TEL;WORK;VOICE:0228 9\r\nTEL;HOME;VOICE:0221 1234\r\nTEL;HOME;FAX:0221 1235\r\n"
       "EMAIL;PREF;INTERNET:joerg@example.org\r\nEMAIL;INTERNET:zweite@example.org\r\n"
       "URL:https://example.org\r\nTITLE;CHARSET=ISO-8859-1:B\xE4" "cker\r\nBDAY:19700403\r\nLANG:de\r\n"
       "PHOTO;ENCODING=BASE64;TYPE=JPEG:/9j/4AAQSkZJRgABAQ\r\n AAAQABAAD\r\n\r\nEND:VCARD\r\n"},
      {"3.0 folded, escaped, type lists",
       "BEGIN:VCARD\nVERSION:3.0\nN:Groß;Jörg;;Dr.;\nFN:Jörg Groß\nORG:Müller & Söhne\n"
       "item1.ADR;TYPE=home,pref:;;Hauptstraße 1;Köln;NRW;50667;Deutsch\n land\n"
       "TEL;TYPE=HOME,VOICE:0221 1234\nTEL;TYPE=HOME;TYPE=FAX:0221 1235\nitem2.EMAIL;TYPE=INTERNET:joerg@example.org\n"
       "URL:https\\://example.org\nTITLE:B\xC3\xA4" "cker\nBDAY:1970-04-03\nLANG:de\nX-UNKNOWN:egal\nEND:VCARD\n"},
      {"4.0 quoted parameters and tel URIs",
       "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:Jörg Groß\r\nN:Groß;Jörg;;Dr.;\r\nORG:Müller & Söhne\r\n"
       "ADR;TYPE=\"home\";LABEL=\"Hauptstraße 1\\nKöln\":;;Hauptstraße 1;Köln;NRW;50667;Deutschland\r\n"
       "TEL;VALUE=uri;TYPE=\"voice,home\":tel:0221 1234\r\nTEL;TYPE=\"fax,home\":tel:0221 1235\r\n"
       "EMAIL:joerg@example.org\r\nURL:https://example.org\r\nTITLE:Bäcker\r\nBDAY:19700403T000000Z\r\n"
       "LANG;TYPE=home:de\r\nEND:VCARD\r\n"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.version);
    const TVCardContact got = One(r.text);
    // Single fields are compared, not the whole contact: the 2.1 card also carries a department, a
    // work address, a work phone and a second e-mail address, which the other two lack.
    EXPECT_EQ(got.Firma, want.Firma);
    EXPECT_EQ(got.Anrede, want.Anrede);
    EXPECT_EQ(got.Name, want.Name);
    EXPECT_EQ(got.Vorname, want.Vorname);
    EXPECT_EQ(got.Strasse, want.Strasse);
    EXPECT_EQ(got.Ort, want.Ort);
    EXPECT_EQ(got.Plz, want.Plz);
    EXPECT_EQ(got.Land, want.Land);
    EXPECT_EQ(got.EMail, want.EMail);
    EXPECT_EQ(got.Webseite, want.Webseite);
    EXPECT_EQ(got.Telefon, want.Telefon);
    EXPECT_EQ(got.Fax, want.Fax);
    EXPECT_EQ(got.Beruf, want.Beruf);
    EXPECT_EQ(got.Geboren, want.Geboren);
    EXPECT_EQ(got.Sprache, want.Sprache);
  }
}

TEST(VCardReader, NamesAddressesAndDatesInTheirOtherShapes)
{
  // A full name is split at its last space, so "Anna Maria Berger" gives the surname "Berger" and
  // the first names "Anna Maria"; a single word is the surname. A date that does not exist, such
  // as 31 February, leaves Geboren empty and is named as it was written.
  struct {
    const char* what;
    QByteArray text;
    TVCardContact want;
  } rows[] = {
      {"FN when there is no N", "BEGIN:VCARD\nFN:Anna Maria Berger\nEND:VCARD\n", Card([](TVCardContact& c) { c.Name = "Berger"; c.Vorname = "Anna Maria"; })},
      {"a one-word FN", "BEGIN:VCARD\nFN:Hausmeister\nEND:VCARD\n", Card([](TVCardContact& c) { c.Name = "Hausmeister"; })},
      {"the first ADR without a home one", "BEGIN:VCARD\nN:A;B\nADR;TYPE=work:;;W 1;Bonn;;1;\nADR;TYPE=work:;;W 2;Kiel;;2;\nEND:VCARD\n",
       Card([](TVCardContact& c) {
         // Without a home address the first one in the card is taken. The second is named as
         // street, postcode and town: "W 2, 2 Kiel".
         c.Name = "A"; c.Vorname = "B"; c.Plz = "1"; c.Ort = "Bonn"; c.Strasse = "W 1"; c.NotTaken = {"Adresse „W 2, 2 Kiel“"}; })},
      {"birthday without a year", "BEGIN:VCARD\nN:A\nBDAY:--0403\nEND:VCARD\n",
       Card([](TVCardContact& c) { c.Name = "A"; c.NotTaken = {"Geburtstag „03.04.“ (ohne Jahr)"}; })},
      {"no such birthday", "BEGIN:VCARD\nN:A\nBDAY:1970-02-31\nEND:VCARD\n",
       Card([](TVCardContact& c) { c.Name = "A"; c.NotTaken = {"Geburtstag „1970-02-31“"}; })},
      {"escaped separators", "BEGIN:VCARD\nN:Meier\\; Sohn;Karl\\, jun.\nORG:A\\;B;C\nEND:VCARD\n",
       Card([](TVCardContact& c) {
         // Values must be split at bare semicolons before the escapes are resolved. "A\;B;C" is
         // the company "A;B" with the department "C"; resolving first would make three parts of
         // it.
         c.Firma = "A;B"; c.Name = "Meier; Sohn"; c.Vorname = "Karl, jun."; c.NotTaken = {"Abteilung „C“"}; })},
      {"an untyped phone when no home one", "BEGIN:VCARD\nN:A\nTEL;TYPE=cell:0171\nTEL:030 1\nEND:VCARD\n",
       Card([](TVCardContact& c) { c.Name = "A"; c.Telefon = "030 1"; c.OtherPhones = {{TVCardPhoneKind::Mobile, "0171"}}; })},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    EXPECT_EQ(One(r.text), r.want);
  }
}

// Files with a byte-order mark, as Windows programs write them: every card is read, the
// first one too.
TEST(VCardReader, ByteOrderMarksAreNoPartOfTheFirstCard)
{
  const QString text = QStringLiteral("BEGIN:VCARD\r\nVERSION:3.0\r\nN:Groß;Jörg\r\nEND:VCARD\r\n"
                                      "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Öztürk;Ayşe\r\nEND:VCARD\r\n");
  // Writes the mark and then both bytes of each UTF-16 unit by hand, so the result does not depend
  // on the byte order of the machine running the test.
  auto utf16 = [&](bool little) {
    QByteArray out = little ? QByteArray("\xFF\xFE") : QByteArray("\xFE\xFF");
    for (const QChar c : text) {
      // For ş, U+015F, lo is 5F and hi is 01: the little-endian file gets 5F 01, the big-endian
      // one 01 5F.
      const char lo = char(c.unicode() & 0xFF), hi = char(c.unicode() >> 8);
      out += little ? lo : hi;
      out += little ? hi : lo;
    }
    return out;
  };
  const struct {
    const char* what;
    QByteArray bytes;
  } files[] = {
      {"UTF-8 with its mark", "\xEF\xBB\xBF" + text.toUtf8()},
      {"UTF-16 little-endian", utf16(true)},
      {"UTF-16 big-endian", utf16(false)},
  };
  for (const auto& f : files) {
    SCOPED_TRACE(f.what);
    // Starts at a value no count can have, so the check for 0 below also proves that the reader
    // wrote to it.
    int unfinished = -1;
    const QList<TVCardContact> cards = ReadVCards(f.bytes, &unfinished);
    // Must stop the test here, as the lines below index both cards. A mark left stuck to the first
    // BEGIN would hide that card and give a count of 1.
    ASSERT_EQ(cards.size(), 2);
    EXPECT_EQ(cards[0].Name, "Groß");
    EXPECT_EQ(cards[0].Vorname, "Jörg");
    EXPECT_EQ(cards[1].Name, "Öztürk");
    EXPECT_EQ(cards[1].Vorname, "Ayşe");
    EXPECT_EQ(unfinished, 0);
  }
}

TEST(VCardReader, SeveralCardsAndNoise)
{
  // Text before the first card, a property between cards and a last card without END must all
  // leave no trace, and BEGIN and END count in either letter case.
  const QList<TVCardContact> cards =
      ReadVCards("Vorspann\nBEGIN:VCARD\nN:Eins\nEND:VCARD\nBEGIN:vcard\nN:Zwei\nend:VCARD\nN:draußen\n"
                 "BEGIN:VCARD\nN:Drei ohne Ende\n");
  ASSERT_EQ(cards.size(), 2);
  EXPECT_EQ(cards[0].Name, "Eins");
  EXPECT_EQ(cards[1].Name, "Zwei");
  EXPECT_TRUE(ReadVCards({}).isEmpty());

  // Cards without their END are counted, so the import can say that some are missing.
  const struct {
    const char* what;
    QByteArray text;
    // A BEGIN inside an open card gives that card up and starts a new one. With A and B both
    // lacking their END, A is counted at B's BEGIN and B at the end of the text, hence 0 cards and
    // 2 unfinished.
    int cards, unfinished;
  } cuts[] = {
      {"whole cards", "BEGIN:VCARD\nN:A\nEND:VCARD\n", 1, 0},
      {"file cut off in the last card", "BEGIN:VCARD\nN:A\nEND:VCARD\nBEGIN:VCARD\nN:B\nTEL:1", 1, 1},
      {"the next card begins before the end", "BEGIN:VCARD\nN:A\nBEGIN:VCARD\nN:B\nEND:VCARD\n", 1, 1},
      {"nothing but cut cards", "BEGIN:VCARD\nN:A\nBEGIN:VCARD\nN:B\n", 0, 2},
      {"no card at all", "Name;Telefon\nAnna;030 1\n", 0, 0},
  };
  for (const auto& c : cuts) {
    SCOPED_TRACE(c.what);
    int unfinished = -1;
    EXPECT_EQ(ReadVCards(c.text, &unfinished).size(), c.cards);
    EXPECT_EQ(unfinished, c.unfinished);
  }
  EXPECT_TRUE(ReadVCards("\xFF\xFE\x00garbage").isEmpty());
}

// Cards as other programs write them (tests/exchange/fixtures): the address's extended
// part, the preferred e-mail address, the first of several companies and titles.
TEST(VCardReader, FieldsComeFromWhereTheWritersPutThem)
{
  const struct {
    const char* file;
    TVCardContact want;
  } rows[] = {
      {"address-in-extended-2.1.vcf", Card([](TVCardContact& c) {
         // The address stays one line in Strasse; postcode and town are not picked out of it, so
         // Plz and Ort remain empty.
         c.Name = "Adler"; c.Vorname = "Petra"; c.Strasse = "Lindenweg 4, 24103 Kiel"; })},
      {"street-and-extended-3.0.vcf", Card([](TVCardContact& c) {
         c.Name = "Miller"; c.Vorname = "John"; c.Strasse = "123 Main St, Apt 10"; c.Ort = "Springfield";
         c.Bundesland = "IL"; c.Plz = "62701"; c.Land = "USA"; })},
      {"street-and-extended-4.0.vcf", Card([](TVCardContact& c) {
         // Here the apartment comes before the street, in the 3.0 row after it: the two parts are
         // joined with a comma, but their order is not the same for both cards.
         c.Name = "Miller"; c.Vorname = "John"; c.Strasse = "Apt 10, 123 Main St"; c.Ort = "Springfield";
         c.Bundesland = "IL"; c.Plz = "62701"; c.Land = "USA"; })},
      {"two-line-street-2.1.vcf", Card([](TVCardContact& c) {
         // The line break inside the street is kept, as CR LF.
         c.Name = "Schnell"; c.Vorname = "Dora"; c.Strasse = "Hauptstraße 2\r\nHinterhaus"; c.Ort = "Bonn";
         c.Plz = "53111"; })},
      {"preferred-mail-2.1.vcf", Card([](TVCardContact& c) {
         c.Name = "Berger"; c.Vorname = "Anna"; c.EMail = "anna@example.org"; c.NotTaken = {"E-Mail „alt@example.org“"}; })},
      {"preferred-mail-3.0.vcf", Card([](TVCardContact& c) {
         c.Name = "Berger"; c.Vorname = "Anna"; c.EMail = "anna@example.org"; c.NotTaken = {"E-Mail „alt@example.org“"}; })},
      {"preferred-mail-4.0.vcf", Card([](TVCardContact& c) {
         c.Name = "Berger"; c.Vorname = "Anna"; c.EMail = "anna@example.org";
         c.NotTaken = {"E-Mail „alt@example.org“", "E-Mail „privat@example.org“"}; })},
      {"several-of-each-3.0.vcf", Card([](TVCardContact& c) {
         c.Name = "Berger"; c.Vorname = "Anna"; c.Firma = "Erste GmbH"; c.Beruf = "Leiterin";
         c.Webseite = "https://erste.example"; c.EMail = "anna@erste.example";
         // The department belongs to the company that was taken and is still named, since the
         // contact has no field for it.
         c.NotTaken = {"Abteilung „Vertrieb“", "Firma „Zweite AG“", "Beruf „Beraterin“", "Webseite „https://zweite.example“",
                       "E-Mail „anna@zweite.example“"}; })},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.file);
    // The path is built from the source directory, so the test finds its fixtures whatever the
    // working directory is.
    const TVCardContact got = One(FileBytes(QString(MARLEVIO_SOURCE_DIR "/tests/exchange/fixtures/") + r.file));
    // The fields these fixtures are mainly about come first for a short message; the whole
    // comparison after them catches everything else, NotTaken included.
    EXPECT_EQ(got.Strasse, r.want.Strasse);
    EXPECT_EQ(got.EMail, r.want.EMail);
    EXPECT_EQ(got.Firma, r.want.Firma);
    EXPECT_EQ(got.Beruf, r.want.Beruf);
    EXPECT_EQ(got, r.want);
  }
}

// The numbers of a card as 2.1, 3.0 and 4.0 type them: each kind with a row of its own
// gets its most preferred number, the others follow in card order, none is lost.
TEST(VCardReader, EveryPhoneNumberKeepsItsKind)
{
  using K = TVCardPhoneKind;
  const struct {
    const char* what;
    QByteArray tels;
    const char* telefon;
    const char* fax;
    // The order is part of the check and is not simply that of the card: in the 2.1 row the mobile
    // stands before the work number, yet Work is expected first. Only the numbers left after each
    // kind has its preferred one keep card order, as with the two mobiles, where "0171 2" with
    // PREF goes ahead of "0171 1".
    QList<TVCardPhone> others;
  } rows[] = {
      {"2.1 bare types", "TEL;HOME;VOICE:030 1\nTEL;CELL;VOICE:0171 2\nTEL;WORK;VOICE:030 3\nTEL;FAX:030 4\n",
       "030 1", "030 4", {{K::Work, "030 3"}, {K::Mobile, "0171 2"}}},
      {"3.0 type lists", "TEL;TYPE=HOME,VOICE:030 1\nTEL;TYPE=CELL,VOICE:0171 2\nTEL;TYPE=WORK:030 3\n"
                         "TEL;TYPE=WORK;TYPE=FAX:030 5\n",
       "030 1", "", {{K::Work, "030 3"}, {K::WorkFax, "030 5"}, {K::Mobile, "0171 2"}}},
      {"4.0 quoted lists and tel URIs", "TEL;VALUE=uri;TYPE=\"voice,home\":tel:+49-30-1\n"
                                        "TEL;TYPE=\"cell,voice\";VALUE=uri:tel:+49-171-2\n"
                                        "TEL;TYPE=\"work,voice\";VALUE=uri;PREF=1:tel:+49-30-3\n"
                                        "TEL;TYPE=fax:tel:+49-30-4\n",
       "+49-30-1", "+49-30-4", {{K::Work, "+49-30-3"}, {K::Mobile, "+49-171-2"}}},
      {"a plain voice number is personal", "TEL;VOICE:030 1\nTEL;CELL:0171 2\n", "030 1", "", {{K::Mobile, "0171 2"}}},
      {"the preferred of two mobiles first, the other after", "TEL;CELL:0171 1\nTEL;CELL;PREF:0171 2\nTEL;PAGER:0161 3\n",
       "", "", {{K::Mobile, "0171 2"}, {K::Mobile, "0171 1"}, {K::Pager, "0161 3"}}},
      {"home before a number without place", "TEL:030 9\nTEL;TYPE=home:030 1\nTEL;TYPE=home,fax:030 2\n", "030 1",
       "030 2", {{K::Home, "030 9"}}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    const TVCardContact c = One("BEGIN:VCARD\nN:A\n" + r.tels + "END:VCARD\n");
    EXPECT_EQ(c.Telefon, r.telefon);
    // A fax without a place counts as the personal one, a work fax does not: in the 3.0 row it
    // goes to the others as WorkFax and Fax stays empty. An expected "" also matches a null
    // QString, which Qt treats as equal to an empty one.
    EXPECT_EQ(c.Fax, r.fax);
    EXPECT_EQ(c.OtherPhones, r.others);
    // Numbers that did not become Telefon or Fax belong in OtherPhones with their kind, so none
    // may be reported as not taken.
    EXPECT_TRUE(c.NotTaken.isEmpty()) << c.NotTaken.join(" | ").toStdString();
  }
}

// Names and notes go where the contact keeps them; what has no field of its own is named,
// in card order.
TEST(VCardReader, WhatHasNoFieldIsNamed)
{
  const struct {
    const char* what;
    QByteArray lines;
    const char* vorname;
    // Several notes are joined with a line break in card order. The "\\n" in a row is a backslash
    // and an n in the card, the escape for a line break, and must arrive here as a real one.
    const char* note;
    // Only real losses are listed. The address given twice leaves nothing, although its second
    // line is the preferred one, and the work address is named even though it comes before the
    // home one that was taken. The yearless --0412 and --04-12 are both turned round to "12.04.".
    QStringList notTaken;
  } rows[] = {
      {"an additional name", "N:Schmidt;Anna;Maria;;\n", "Anna Maria", "", {}},
      {"4.0's list of them", "N:Schmidt;Anna;Maria,Luise;Dr.;jun.\n", "Anna Maria Luise", "", {"Namenszusatz „jun.“"}},
      {"a birthday without a year", "N:Schmidt;Anna\nBDAY:--0412\n", "Anna", "",
       {"Geburtstag „12.04.“ (ohne Jahr)"}},
      {"the extended spelling", "N:Schmidt;Anna\nBDAY;VALUE=date:--04-12\n", "Anna", "", {"Geburtstag „12.04.“ (ohne Jahr)"}},
      {"a second address", "N:Schmidt;Anna\nADR;TYPE=work:;;Werk 2;Bonn;;53111;\nADR;TYPE=home:;;Weg 1;Kiel;;24103;\n",
       "Anna", "", {"Adresse „Werk 2, 53111 Bonn“"}},
      {"notes, nickname and role", "N:Schmidt;Anna\nNICKNAME:Anni\nNOTE:Kennt uns seit 2019\\nruft montags an\n"
                                   "ROLE:Einkauf\nNOTE:Zweite Notiz\n",
       "Anna", "Kennt uns seit 2019\nruft montags an\nZweite Notiz", {"Spitzname „Anni“", "Funktion „Einkauf“"}},
      {"the same address twice is no loss", "N:Schmidt;Anna\nEMAIL:a@example.org\nEMAIL;TYPE=pref:a@example.org\n", "Anna",
       "", {}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    // The rows hold only the lines they are about; the frame makes each a 4.0 card, where
    // "Maria,Luise" is a list of two names and becomes "Maria Luise" after the first name.
    const TVCardContact c = One("BEGIN:VCARD\nVERSION:4.0\n" + r.lines + "END:VCARD\n");
    EXPECT_EQ(c.Vorname, QString::fromUtf8(r.vorname));
    EXPECT_EQ(c.Note, QString::fromUtf8(r.note));
    EXPECT_EQ(c.NotTaken, r.notTaken);
  }
}

} // namespace
