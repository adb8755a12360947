// The contact exports, read back by independent readers: Python's csv and xml.etree for
// the plain files, python3-docx and python3-openpyxl for the Word and Excel files. Every
// file is written under the users' German locale.
#include "ExportUnit.h"

#include "ExchangeTestSupport.h"
#include "RecordChildProcess.h"
#include "FakeServices.h"
#include "GermanLocale.h"
#include "ScratchMount.h"
#include "FuncUnit.h"
#include "TestMain.h"
#include "Win1252.h"
#include "VarUnit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QProcess>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <grp.h>
#include <stdio.h>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

QString ExportData() { return TestHome() + "/Documents/Marlevio/Daten/"; }
QString ExportOut() { return TestHome() + "/Export/"; }

void ExportPut(const QString& file, const QByteArray& bytes)
{
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << file.toStdString();
  ASSERT_EQ(f.write(bytes), bytes.size());
}

// Runs the reader script on a file; the parsed JSON, or a failed test.
QJsonObject ReadBack(const char* kind, const QString& file)
{
  QProcess p;
  p.start("/usr/bin/python3", {MARLEVIO_SOURCE_DIR "/tests/exchange/readers/read_export.py", kind, file});
  EXPECT_TRUE(p.waitForFinished(60000));
  const QByteArray err = p.readAllStandardError();
  EXPECT_EQ(p.exitCode(), 0) << err.constData();
  return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

QByteArray Golden(const char* name)
{
  return FileBytes(QString(MARLEVIO_SOURCE_DIR "/tests/exchange/golden/") + name);
}

// The contacts of the fixture: the characters other programs trip over, and gaps.
TContactData Tricky()
{
  TContactData c;
  c.IDNr = "000001";
  c.Activ = true;
  c.Category = "Geschäftlich";
  c.Priority = "Wichtig";
  c.Firma = "Müller & Söhne <GmbH>";
  c.Salut = "Herr";
  c.FirstName = "Jörg";
  c.LastName = "Groß; \"der Ältere\"";
  c.Street = "Äußere Straße 5";
  c.PLZ = "012345";
  c.Place = "Köln";
  c.Country = "Deutschland";
  c.BirthDate = "03.04.1970";
  c.TelNames = {"Telefon", "Fax", "", "", ""};
  c.TelNumbers = {"0221 12345", "", "", "", "0171 555"};
  c.TelNames[4] = "Mobil";
  c.EMail = "joerg@mueller.example";
  c.Website = "https://mueller.example/?a=1&b=2";
  c.BankIBAN = "DE02120300000000202051";
  c.Description = "Preis: 100 €\r\nZweite Zeile";
  c.SelfDef = {"K-17", "", "", "", ""};
  c.Create = "01.01.2020";
  c.Update = "02.02.2021";
  return c;
}

TContactData Empty(const QString& id)
{
  TContactData c;
  c.IDNr = id;
  return c;
}

class Exports : public ::testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(FreshFolders(ExportData(), ExportOut()));
    SelfDefCaption = "Kundendaten";
    SelfDefNames = {"Kundennummer:", "", "Betreuer:", "", ""};
    CurrentContact = TContactData();
  }
  void TearDown() override
  {
    chmod(QFile::encodeName(ExportOut()).constData(), 0755);
  }

  static void Store(const QList<TContactData>& contacts)
  {
    for (const TContactData& c : contacts)
      SaveContactRecord(c, c.IDNr);
  }

  TFakeServices fake;
  // As a German desktop runs the program: the C locale's numbers too ("0,7").
  TGermanLocale german;
};

TEST_F(Exports, PlainFilesMatchTheirGoldenBytes)
{
  Store({Tricky(), Empty("000002")});
  CurrentContact = Tricky();
  fake.Messages.Answers = {ID::NO};
  ExportContactToText(ExportOut() + "k.txt");
  ExportContactsToXml(ExportOut() + "k.xml");
  ExportContactsToCsv(ExportOut() + "k.csv");
  EXPECT_EQ(FileBytes(ExportOut() + "k.txt"), Golden("contact.txt"));
  EXPECT_EQ(FileBytes(ExportOut() + "k.xml"), Golden("contacts.xml"));
  EXPECT_EQ(FileBytes(ExportOut() + "k.csv"), Golden("contacts.csv"));
  // The contact in the buffer stays what it was.
  EXPECT_EQ(CurrentContact, Tricky());
  EXPECT_EQ(fake.Messages.Texts(),
            QStringList({"Die Kontaktdaten wurden exportiert.\nSoll die Textdatei jetzt geöffnet werden?",
                         "Die Kontaktdaten wurden exportiert.", "Die Kontaktdaten wurden exportiert."}));
}

TEST_F(Exports, CsvAndXmlReadersGetEveryValueBack)
{
  TContactData second = Empty("000002");
  second.Firma = "A \"B\" C";
  second.LastName = "x\ty";
  second.Place = "Zürich\x01"; // a control character a reader refuses in XML
  Store({Tricky(), second});
  ExportContactsToCsv(ExportOut() + "k.csv");
  ExportContactsToXml(ExportOut() + "k.xml");

  const QJsonArray rows = ReadBack("csv", ExportOut() + "k.csv")["rows"].toArray();
  ASSERT_EQ(rows.size(), 3);
  EXPECT_EQ(rows[0].toArray().size(), 9);
  const TContactData t = Tricky();
  const QStringList want1 = {t.IDNr, t.Firma, t.LastName, t.FirstName, "012345 Köln", t.Street, t.Country,
                             "0221 12345", t.EMail};
  for (int i = 0; i < 9; ++i)
    EXPECT_EQ(rows[1].toArray()[i].toString(), want1[i]) << i;
  EXPECT_EQ(rows[2].toArray()[1].toString(), "A \"B\" C");
  EXPECT_EQ(rows[2].toArray()[4].toString(), "Zürich\x01"); // without a postcode no blank before the place

  const QJsonObject xml = ReadBack("xml", ExportOut() + "k.xml");
  EXPECT_EQ(xml["root"].toString(), "Kontakte");
  const QJsonArray records = xml["records"].toArray();
  ASSERT_EQ(records.size(), 2);
  auto field = [&](int record, const QString& tag) {
    for (const QJsonValue& f : records[record].toArray())
      if (f.toArray()[0].toString() == tag)
        return f.toArray()[1].toString();
    return QString("<none>");
  };
  EXPECT_EQ(field(0, "Firma"), t.Firma);
  EXPECT_EQ(field(0, "Name"), t.LastName);
  EXPECT_EQ(field(0, "Straße"), t.Street);
  EXPECT_EQ(field(0, "Nationalität"), "");
  EXPECT_EQ(field(0, "Tel1"), "Telefon: 0221 12345");
  EXPECT_EQ(field(0, "Tel2"), "<none>");
  EXPECT_EQ(field(0, "Tel5"), "Mobil: 0171 555");
  EXPECT_EQ(field(0, "Webseite"), t.Website);
  EXPECT_EQ(field(0, "Def1"), "Kundennummer: K-17");
  EXPECT_EQ(field(1, "Def1"), "Kundennummer: "); // every record gets the named fields
  EXPECT_EQ(field(1, "Def3"), "Betreuer: ");
  EXPECT_EQ(field(1, "Def2"), "<none>");
  EXPECT_EQ(field(1, "Firma"), "A \"B\" C");
  EXPECT_EQ(field(1, "Name"), "x\ty");
  EXPECT_EQ(field(1, "Ort"), "Zürich");
  EXPECT_EQ(records[0].toArray().size(), 18 + 2 + 8 + 2);
}

TEST_F(Exports, XmlSpellsCharactersBeyondLatin1AsReferences)
{
  TContactData c = Empty("000001");
  c.Firma = "Preis € „Zitat“ 😀";
  const QByteArray xml = ContactsXmlBytes({c}, {});
  EXPECT_TRUE(xml.contains("<Firma>Preis &#8364; &#8222;Zitat&#8220; &#128512;</Firma>")) << xml.constData();
  EXPECT_TRUE(xml.contains("<Stra\xDF" "e></Stra\xDF" "e>"));
}

TEST_F(Exports, AnEmptyContactsFileGivesTheMinimalFiles)
{
  ExportContactsToXml(ExportOut() + "k.xml");
  ExportContactsToCsv(ExportOut() + "k.csv");
  EXPECT_EQ(FileBytes(ExportOut() + "k.xml"),
            "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<!--Marlevio Organizer-->\r\n<Kontakte>\r\n"
            "</Kontakte>\r\n");
  EXPECT_EQ(FileBytes(ExportOut() + "k.csv"),
            "\"ID\";\"Firma\";\"Name\";\"Vorname\";\"Wohnort\";\"Stra\xDF" "e\";\"Land\";\"Telefon\";\"E-Mail\"\r\n");
}

TEST_F(Exports, TextPageWithoutCompanyStartsWithTheNameLine)
{
  TContactData c = Tricky();
  c.Firma = "   ";
  const QStringList lines = ContactTextLines(c, CurrentSelfDefCaptions());
  EXPECT_EQ(lines[0], "Marlevio Organizer - Kontaktdaten");
  EXPECT_EQ(lines[1], "");
  EXPECT_EQ(lines[2], "Jörg Groß; \"der Ältere\", Köln");
}

QList<TListExportRow> ListRows()
{
  return {
      {"000001", " Müller & Söhne ", "Groß", "Jörg", "012345 Köln", "Äußere Straße 5", "0221 <12345>"},
      {"000002", "", "", "", " ", "", ""},
      {"000003", "", "Berger", "Anna", "24103 Kiel", "Holstenstraße 1", "0431 1"},
  };
}

// Every export that writes the file the user named, each under its own name in a folder.
struct TExportKind {
  const char* What;
  const char* Name;
  std::function<void(const QString& file)> Run;
};

const std::vector<TExportKind>& EveryExport()
{
  static const std::vector<TExportKind> kinds{
      {"text", "k.txt", [](const QString& f) { ExportContactToText(f); }},
      {"xml", "k.xml", [](const QString& f) { ExportContactsToXml(f); }},
      {"csv", "k.csv", [](const QString& f) { ExportContactsToCsv(f); }},
      {"word", "k.docx", [](const QString& f) { ExportContactListToWord(f, ListRows()); }},
      {"excel", "k.xlsx", [](const QString& f) { ExportContactListToExcel(f, ListRows()); }},
  };
  return kinds;
}

TEST_F(Exports, WordTableReadsBackWithBoldHeaderAndWidths)
{
  fake.Messages.Answers = {ID::NO};
  ExportContactListToWord(ExportOut() + "k.docx", ListRows());
  const QJsonObject doc = ReadBack("docx", ExportOut() + "k.docx");
  const QJsonArray paragraphs = doc["paragraphs"].toArray();
  ASSERT_FALSE(paragraphs.isEmpty());
  const QJsonObject title = paragraphs[0].toObject()["runs"].toArray()[0].toObject();
  EXPECT_EQ(title["text"].toString(), "Marlevio Organizer - Kontaktdaten");
  EXPECT_TRUE(title["bold"].toBool());
  EXPECT_EQ(title["size"].toDouble(), 14);
  EXPECT_EQ(title["font"].toString(), "Arial");

  const QJsonObject table = doc["tables"].toArray()[0].toObject();
  EXPECT_EQ(table["widths"].toArray(), QJsonArray({50, 100, 100, 100, 80}));
  const QJsonArray rows = table["rows"].toArray();
  ASSERT_EQ(rows.size(), 4);
  const QStringList header = {"ID-Nr.", "Name", "Wohnort", "Straße", "Telefon"};
  const QList<QStringList> want = {
      {"000001", "Müller & Söhne", "012345 Köln", "Äußere Straße 5", "0221 <12345>"},
      {"000002", "", "", "", ""},
      {"000003", "Berger, Anna", "24103 Kiel", "Holstenstraße 1", "0431 1"},
  };
  for (int c = 0; c < 5; ++c) {
    EXPECT_EQ(rows[0].toArray()[c].toObject()["text"].toString(), header[c]);
    EXPECT_TRUE(rows[0].toArray()[c].toObject()["bold"].toBool());
    for (int r = 0; r < 3; ++r) {
      EXPECT_EQ(rows[r + 1].toArray()[c].toObject()["text"].toString(), want[r][c]) << r << c;
      EXPECT_FALSE(rows[r + 1].toArray()[c].toObject()["bold"].toBool());
    }
  }
  EXPECT_EQ(fake.Messages.Texts(), QStringList({"Soll die Word-Tabelle jetzt angezeigt werden?"}));
  EXPECT_TRUE(fake.Shell.Files.isEmpty());
}

TEST_F(Exports, ExcelSheetKeepsTextCellsWithFormatFillAndWidths)
{
  fake.Messages.Answers = {ID::YES};
  ExportContactListToExcel(ExportOut() + "k.xlsx", ListRows());
  const QJsonObject book = ReadBack("xlsx", ExportOut() + "k.xlsx");
  EXPECT_EQ(book["sheets"].toArray(), QJsonArray({"Marlevio Organizer -Kontakte"}));
  const QJsonObject widths = book["widths"].toObject();
  const char* columns[] = {"A", "B", "C", "D", "E"};
  const double want[] = {6, 20, 20, 20, 12};
  for (int c = 0; c < 5; ++c)
    EXPECT_NEAR(widths[columns[c]].toObject().isEmpty() ? widths[columns[c]].toDouble() : 0, want[c], 0.8) << c;
  // The library's default margins, written with a point under the German locale too.
  EXPECT_DOUBLE_EQ(book["margins"].toObject()["left"].toDouble(), 0.7);
  EXPECT_DOUBLE_EQ(book["margins"].toObject()["top"].toDouble(), 0.75);
  const QJsonArray cells = book["cells"].toArray();
  ASSERT_EQ(cells.size(), 4);
  for (int c = 0; c < 5; ++c) {
    const QJsonObject h = cells[0].toArray()[c].toObject();
    EXPECT_TRUE(h["bold"].toBool());
    EXPECT_EQ(h["size"].toDouble(), 8);
    EXPECT_EQ(h["format"].toString(), "@");
    EXPECT_EQ(h["fill"].toString(), "FF99CCFF");
  }
  const QJsonObject zip = cells[1].toArray()[2].toObject();
  EXPECT_EQ(zip["value"].toString(), "012345 Köln");
  const QJsonObject id = cells[1].toArray()[0].toObject();
  EXPECT_EQ(id["value"].toString(), "000001"); // leading zeros stay: a string cell
  EXPECT_EQ(id["type"].toString(), "s");
  EXPECT_EQ(id["format"].toString(), "@");
  EXPECT_FALSE(id["bold"].toBool());
  EXPECT_TRUE(cells[2].toArray()[1].toObject()["value"].isNull()); // no name: an empty cell
  // Yes hands the file to the desktop.
  EXPECT_EQ(fake.Shell.Files, QStringList({ExportOut() + "k.xlsx"}));
}

// Printed, the sheet's columns share the page's width (the rows run on over the pages it
// needs), and a row is as high as its most lines, the cell of several lines wrapping them;
// read back by openpyxl.
TEST_F(Exports, ExcelSheetFitsThePageWidthAndEachRowItsLines)
{
  fake.Messages.DefaultAnswer = ID::NO;
  QList<TListExportRow> rows = ListRows();
  rows << TListExportRow{"000004", "", "Schnell", "Dora", "53111 Bonn", "Hauptstraße 2\r\nHinterhaus\r3. OG", "1"}
       << TListExportRow{"000005", "", "Adler", "Petra", "24103 Kiel", "Lindenweg 4\nGartenhaus", "2"};
  ExportContactListToExcel(ExportOut() + "k.xlsx", rows);
  const QJsonObject book = ReadBack("xlsx", ExportOut() + "k.xlsx");
  const QJsonObject page = book["page"].toObject();
  EXPECT_TRUE(page["fitToPage"].toBool());
  EXPECT_EQ(page["fitToWidth"].toInt(), 1);
  EXPECT_EQ(page["fitToHeight"].toInt(), 0); // as many pages down as the rows need
  EXPECT_NE(page["orientation"].toString(), "landscape"); // the columns fit upright
  EXPECT_EQ(page["paperSize"].toInt(), 9);                // A4

  const QJsonObject heights = book["heights"].toObject();
  EXPECT_EQ(heights.keys(), QStringList({"5", "6"})) << "only the rows of several lines get a height";
  EXPECT_DOUBLE_EQ(heights["5"].toDouble(), 3 * 11.25);
  EXPECT_DOUBLE_EQ(heights["6"].toDouble(), 2 * 11.25);
  const QJsonArray cells = book["cells"].toArray();
  ASSERT_EQ(cells.size(), 6);
  EXPECT_EQ(cells[4].toArray()[3].toObject()["value"].toString(), "Hauptstraße 2\nHinterhaus\n3. OG");
  EXPECT_EQ(cells[5].toArray()[3].toObject()["value"].toString(), "Lindenweg 4\nGartenhaus");
  for (int r = 1; r < 6; ++r)
    for (int c = 0; c < 5; ++c)
      EXPECT_EQ(cells[r].toArray()[c].toObject()["wrap"].toBool(), r >= 4 && c == 3) << r << c;
}

// Two parts of a name or a place get their separator only when both hold something: the
// list's "Name" ("Last, First") and "Wohnort" ("PLZ Ort") in the Word and Excel tables, the
// CSV file's "Wohnort", the name line of the text page and of the contact's Word document
// ("First Last, Ort").
TEST_F(Exports, NoSeparatorWithoutBothSides)
{
  const struct {
    const char* Firma;
    const char* Last;
    const char* First;
    const char* Plz;
    const char* Ort;
    const char* ListName;
    const char* Wohnort;
    const char* NameLine;
  } cases[] = {
      {"", "Berger", "Anna", "24103", "Kiel", "Berger, Anna", "24103 Kiel", "Anna Berger, Kiel"},
      {"", "", "Broken", "", "", "Broken", "", "Broken"},
      {"", "Schnell", "", "", "", "Schnell", "", "Schnell"},
      {"", " ", " ", "24103", "", "", "24103", ""},
      {"", "", "", "", "Kiel", "", "Kiel", "Kiel"},
      {"", "Schnell", "", " ", "Kiel", "Schnell", "Kiel", "Schnell, Kiel"},
      {" Nordlicht GmbH ", "Berger", "", "24103", " ", "Nordlicht GmbH", "24103", "Berger"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.Firma) + "|" + c.Last + "|" + c.First + "|" + c.Plz + "|" + c.Ort);
    TContactData contact = Empty("000001");
    contact.Firma = c.Firma;
    contact.LastName = c.Last;
    contact.FirstName = c.First;
    contact.PLZ = c.Plz;
    contact.Place = c.Ort;
    const QList<QByteArray> lines = ContactsCsvBytes({contact}).split('\n');
    ASSERT_GE(lines.size(), 2);
    EXPECT_EQ(lines[1].split(';').value(4), '"' + QByteArray(c.Wohnort) + '"');
    // The list row's "PLZ Ort" is built by the list by the same rule.
    const TListExportRow row{"000001", c.Firma, c.Last, c.First, QString::fromUtf8(c.Wohnort), "", ""};
    EXPECT_EQ(ListExportValues(row).value(1), QString::fromUtf8(c.ListName));
    EXPECT_EQ(ListExportValues(row).value(2), QString::fromUtf8(c.Wohnort));
    const QStringList page = ContactTextLines(contact, CurrentSelfDefCaptions());
    EXPECT_EQ(page.value(contact.Firma.trimmed().isEmpty() ? 2 : 3), QString::fromUtf8(c.NameLine));
  }
}

// A value of several lines (a street imported from another program) keeps its lines in
// the Word table and in the contact's document, as line breaks within its paragraph,
// whichever line end it holds; python3-docx reads them back.
TEST_F(Exports, WordAndTheTextPageKeepTheLinesOfAMultiLineValue)
{
  DocDir = TestHome() + "/Documents/Marlevio/Dokumente/";
  QDir(DocDir).removeRecursively();
  fake.Messages.DefaultAnswer = ID::NO;
  const struct {
    const char* What;
    const char* Street;
  } cases[] = {{"CR LF", "Große Muster-Straße 2\r\n00000 DDDD"},
               {"LF", "Große Muster-Straße 2\n00000 DDDD"},
               {"CR", "Große Muster-Straße 2\r00000 DDDD"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    const QString file = ExportOut() + "k.docx";
    ExportContactListToWord(file, {{"000001", "", "Schnell", "Dora", "53111 Bonn", QString::fromUtf8(c.Street), "1"}});
    const QJsonArray rows = ReadBack("docx", file)["tables"].toArray()[0].toObject()["rows"].toArray();
    ASSERT_EQ(rows.size(), 2);
    const QJsonObject cell = rows[1].toArray()[3].toObject();
    EXPECT_EQ(cell["text"].toString(), "Große Muster-Straße 2\n00000 DDDD");
    EXPECT_EQ(cell["paragraphs"].toInt(), 1);
    EXPECT_EQ(rows[1].toArray()[4].toObject()["text"].toString(), "1");

    CurrentContact = Tricky();
    CurrentContact.Street = QString::fromUtf8(c.Street);
    QFile::remove(ContactDocumentPath(CurrentContact)); // no overwrite question
    ExportContactToWord();
    QStringList texts;
    for (const QJsonValue& p : ReadBack("docx", ContactDocumentPath(CurrentContact))["paragraphs"].toArray())
      texts << p.toObject()["text"].toString();
    EXPECT_TRUE(texts.contains("Straße: Große Muster-Straße 2\n00000 DDDD")) << texts.join('|').toStdString();

    // The text page: the street's two lines, each ended as the file's lines are.
    ExportContactToText(ExportOut() + "k.txt");
    const QByteArray page = FileBytes(ExportOut() + "k.txt");
    EXPECT_TRUE(page.contains(ToWin1252(QStringLiteral("\r\nStraße: Große Muster-Straße 2\r\n00000 DDDD\r\n"))));
    EXPECT_EQ(page.count('\n'), page.count("\r\n"));
    EXPECT_EQ(page.count('\r'), page.count("\r\n"));
  }
}

// The desktop has no program for the file: the export is written all the same, and the
// notice says where it is and why nothing opened, for the Word and the Excel table alike.
TEST_F(Exports, WithoutAProgramForTheFileTheNoticeNamesWhereItIs)
{
  const struct {
    const char* Extension;
    std::function<void(const QString&)> Export;
    QString Notice;
  } cases[] = {
      {"docx", [](const QString& f) { ExportContactListToWord(f, ListRows()); },
       "Die Word-Tabelle wurde gespeichert unter:\n%1\n\nAuf diesem Rechner ist kein Programm eingerichtet, das "
       "Word-Dokumente (.docx) öffnet."},
      {"xlsx", [](const QString& f) { ExportContactListToExcel(f, ListRows()); },
       "Die Excel-Tabelle wurde gespeichert unter:\n%1\n\nAuf diesem Rechner ist kein Programm eingerichtet, das "
       "Excel-Tabellen (.xlsx) öffnet."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Extension);
    const QString file = ExportOut() + "k." + c.Extension;
    fake.Messages.Boxes.clear();
    fake.Messages.Answers = {ID::YES};
    fake.Shell.Result = false;
    c.Export(file);
    EXPECT_TRUE(QFileInfo(file).size() > 0);
    ASSERT_EQ(fake.Messages.Boxes.size(), 2u);
    EXPECT_EQ(fake.Messages.Last().Text, c.Notice.arg(file));
    EXPECT_FALSE(fake.Messages.Last().Text.contains("konnte nicht"));
  }
}

TEST_F(Exports, EmptyListGivesHeaderRowsOnly)
{
  fake.Messages.DefaultAnswer = ID::NO;
  ExportContactListToWord(ExportOut() + "k.docx", {});
  ExportContactListToExcel(ExportOut() + "k.xlsx", {});
  EXPECT_EQ(ReadBack("docx", ExportOut() + "k.docx")["tables"].toArray()[0].toObject()["rows"].toArray().size(), 1);
  EXPECT_EQ(ReadBack("xlsx", ExportOut() + "k.xlsx")["cells"].toArray().size(), 1);
}

TEST_F(Exports, SingleContactDocumentHasItsParagraphsAndOpens)
{
  DocDir = TestHome() + "/Documents/Marlevio/Dokumente/";
  QDir(DocDir).removeRecursively();
  CurrentContact = Tricky();
  ExportContactToWord();
  // Where the user keeps documents, named as the documents area lists the contact; the
  // characters a file name cannot hold become "_".
  const QString path = DocDir + "Kontakte/ID 000001 - Müller & Söhne _GmbH_.docx";
  EXPECT_EQ(ContactDocumentPath(Tricky()), path);
  EXPECT_EQ(fake.Shell.Files, QStringList({path}));
  EXPECT_TRUE(fake.Messages.Boxes.empty()); // a new file: nothing asked
  QStringList texts;
  for (const QJsonValue& p : ReadBack("docx", path)["paragraphs"].toArray())
    texts << p.toObject()["text"].toString();
  const QStringList want = {"Marlevio Organizer - Kontaktdaten", "", "", "Müller & Söhne <GmbH>",
                            "Jörg Groß; \"der Ältere\", Köln", "",
                            "ID-Nr.: 000001     Aktiv: JA     Kategorie: Geschäftlich     Priorität: Wichtig", "",
                            "Stammdaten", "Firma/Instit.: Müller & Söhne <GmbH>", "Anrede: Herr     Titel: "};
  EXPECT_EQ(texts.mid(0, want.size()), want);
  EXPECT_TRUE(texts.contains("Telefon: 0221 12345"));
  EXPECT_TRUE(texts.contains("Mobil: 0171 555"));
  EXPECT_FALSE(texts.contains("Fax: "));
  EXPECT_TRUE(texts.contains("Intern. Konto-Nr. (IBAN): DE02120300000000202051"));
  EXPECT_TRUE(texts.contains("Kontonummer: ")); // empty bank fields still have their line
  EXPECT_TRUE(texts.contains("Kundennummer: K-17"));
  EXPECT_TRUE(texts.contains("Preis: 100 €"));
  EXPECT_TRUE(texts.contains("Zweite Zeile"));
  EXPECT_EQ(texts.last(), "Aktualisierung: 02.02.2021");

  // The next export finds the document, perhaps edited: No keeps it and opens nothing.
  const QByteArray edited = FileBytes(path) + "edited";
  {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(edited);
  }
  fake.Messages.Answers = {ID::NO};
  ExportContactToWord();
  ASSERT_EQ(fake.Messages.Boxes.size(), 1u);
  EXPECT_EQ(fake.Messages.Last().Text,
            QString::fromUtf8("Die Datei \"ID 000001 - Müller & Söhne _GmbH_.docx\" existiert bereits! Überschreiben?"));
  EXPECT_EQ(FileBytes(path), edited);
  EXPECT_EQ(fake.Shell.Files.size(), 1);

  // Yes writes it anew; the desktop has no program for it: where it is, and why nothing opened.
  fake.Messages.Answers = {ID::YES};
  fake.Shell.Result = false;
  ExportContactToWord();
  EXPECT_EQ(fake.Messages.Last().Text, "Das Word-Dokument wurde gespeichert unter:\n" + path +
                                           "\n\nAuf diesem Rechner ist kein Programm eingerichtet, das "
                                           "Word-Dokumente (.docx) öffnet.");
  EXPECT_NE(FileBytes(path), edited);
  EXPECT_TRUE(QFileInfo::exists(path));

  // A contact without company and names still gets its own file.
  EXPECT_EQ(ContactDocumentPath(Empty("000002")), DocDir + "Kontakte/ID 000002 -.docx");
}

TEST_F(Exports, ReadOnlyTargetShowsTheErrorAndAsksNothing)
{
  Store({Tricky()});
  CurrentContact = Tricky();
  // A medium that really is read-only, for root too; else a folder without write permission.
  TScratchMount mount(ExportOut(), 256 * 1024);
  const QString old = ExportOut() + "k.xlsx";
  QFile f(old);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("old");
  f.close();
  if (mount.Mounted()) {
    ASSERT_TRUE(mount.MakeReadOnly());
  } else {
    ASSERT_EQ(chmod(QFile::encodeName(ExportOut()).constData(), 0555), 0);
    if (geteuid() == 0)
      GTEST_SKIP() << "root without a tmpfs writes into a read-only folder";
  }

  for (const TExportKind& c : EveryExport()) {
    SCOPED_TRACE(c.What);
    fake.Messages.Boxes.clear();
    try {
      c.Run(ExportOut() + c.Name);
      ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
      EXPECT_TRUE(e.Message().contains("kann nicht erstellt werden")) << e.Message().toStdString();
    }
    EXPECT_TRUE(fake.Messages.Boxes.empty()); // no question after a failed save
  }
  EXPECT_EQ(FileBytes(old), "old");
  EXPECT_EQ(QDir(ExportOut()).entryList(QDir::Files), QStringList({"k.xlsx"}));
}

// What lies in an export folder is no export's business: no program locks that folder,
// so a redo record there (planted by someone who may write a shared folder, or left by a
// data folder's program) is none to finish, and a temporary under a replacement's name
// may be a colleague's export under way. The export is written beside both, both stay.
TEST_F(Exports, ARedoRecordOrATemporaryInTheExportFolderBlocksNothingAndStays)
{
  Store({Tricky()});
  CurrentContact = Tricky();
  fake.Messages.DefaultAnswer = ID::NO;
  const QByteArray record = "Marlevio-Redo 3\nMarlevio.ter\n1-2-504\n0\n4\nneu!alt!";
  for (const TExportKind& c : EveryExport()) {
    SCOPED_TRACE(c.What);
    const QString redo = ExportOut() + "Marlevio.redo";
    const QString temporary = ExportOut() + c.Name + ".~mlvabcdefgh.tmp";
    ExportPut(redo, record);
    ExportPut(temporary, "die halbe Ausfuhr eines Kollegen");
    EXPECT_NO_THROW(c.Run(ExportOut() + c.Name));
    EXPECT_GT(QFileInfo(ExportOut() + c.Name).size(), 0);
    EXPECT_EQ(FileBytes(redo), record);
    EXPECT_EQ(FileBytes(temporary), "die halbe Ausfuhr eines Kollegen");
    QFile::remove(temporary);
  }
}

// A colleague in the office's group folder (setgid, writable by the group) exchanges the
// shared export folder again and again with a link of their own to the user's private
// folder (renameat2 RENAME_EXCHANGE) while the user exports into it. Each export walks
// the name once: one that meets the link refuses, naming it; every other one lands in the
// export folder. Nothing of the private folder changes, no temporary is left.
TEST_F(Exports, AnExportFolderExchangedForAColleaguesLinkNeverSendsAnExportIntoThePrivateFolder)
{
  const TSecondUser user = TSecondUser::Nobody();
  if (::geteuid() != 0 || !user.Known())
    GTEST_SKIP() << "needs root and the user nobody";
  const TSharedScratch scratch;
  ASSERT_FALSE(scratch.Path().isEmpty());
  const QString group = scratch.Path() + "Gruppe/";
  ASSERT_TRUE(QDir().mkpath(group + "Export"));
  ASSERT_EQ(::chown(QFile::encodeName(group).constData(), 0, user.Gid), 0);
  ASSERT_EQ(::chmod(QFile::encodeName(group).constData(), 02770), 0);
  const QString mine = TestHome() + "/Privat/";
  QDir(mine).removeRecursively();
  ASSERT_TRUE(QDir().mkpath(mine));
  for (const TExportKind& c : EveryExport())
    ExportPut(mine + c.Name, "privat");
  const auto filesOf = [](const QString& folder) {
    QMap<QString, QByteArray> files;
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System))
      files[name] = FileBytes(folder + '/' + name);
    return files;
  };
  const QMap<QString, QByteArray> mineBefore = filesOf(mine);
  Store({Tricky()});
  CurrentContact = Tricky();
  fake.Messages.DefaultAnswer = ID::NO;

  const QByteArray exportFolder = QFile::encodeName(group + "Export");
  const QByteArray link = QFile::encodeName(group + "Tausch");
  const QByteArray target = QFile::encodeName(mine);
  int pipeFds[2];
  ASSERT_EQ(::pipe(pipeFds), 0);
  const pid_t colleague = ::fork();
  if (colleague == 0) {
    ::close(pipeFds[0]);
    if (::setgroups(0, nullptr) != 0 || ::setgid(user.Gid) != 0 || ::setuid(user.Uid) != 0 ||
        ::symlink(target.constData(), link.constData()) != 0)
      ::_exit(126);
    (void)!::write(pipeFds[1], "x", 1);
    for (;;)
      ::renameat2(AT_FDCWD, exportFolder.constData(), AT_FDCWD, link.constData(), RENAME_EXCHANGE);
  }
  ASSERT_GT(colleague, 0);
  ::close(pipeFds[1]);
  char started = 0;
  const bool running = ::read(pipeFds[0], &started, 1) == 1;
  ::close(pipeFds[0]);

  struct TTally {
    int Done = 0;
    int Refused = 0;
    QString Refusal;
  };
  std::vector<TTally> tallies(EveryExport().size());
  for (int round = 0; running && round < 80; ++round)
    for (size_t k = 0; k < EveryExport().size(); ++k) {
      try {
        EveryExport()[k].Run(QFile::decodeName(exportFolder) + '/' + EveryExport()[k].Name);
        ++tallies[k].Done;
      } catch (const Exception& e) {
        ++tallies[k].Refused;
        tallies[k].Refusal = e.Message();
      }
    }
  ::kill(colleague, SIGKILL);
  ::waitpid(colleague, nullptr, 0);
  ASSERT_TRUE(running) << "the colleague could not make the link";

  // The export folder under whichever of the two names the exchanges left it.
  struct stat st {};
  ASSERT_EQ(::lstat(exportFolder.constData(), &st), 0);
  const QString held = QFile::decodeName(S_ISDIR(st.st_mode) ? exportFolder : link);
  EXPECT_EQ(filesOf(mine), mineBefore) << "an export went into the private folder";
  for (size_t k = 0; k < EveryExport().size(); ++k) {
    const TExportKind& c = EveryExport()[k];
    SCOPED_TRACE(c.What);
    std::printf("[ exchange ] %s: %d exports done, %d refused\n", c.What, tallies[k].Done, tallies[k].Refused);
    EXPECT_GT(tallies[k].Done, 0);
    EXPECT_GT(QFileInfo(held + '/' + c.Name).size(), 0);
    if (tallies[k].Refused > 0) {
      EXPECT_TRUE(tallies[k].Refusal.contains(
          QStringLiteral("Ihr Pfad führt über die Verknüpfung %1").arg(QFile::decodeName(link))) ||
                  tallies[k].Refusal.contains(
          QStringLiteral("Ihr Pfad führt über die Verknüpfung %1").arg(QFile::decodeName(exportFolder))))
          << tallies[k].Refusal.toStdString();
    }
  }
  for (const QString& folder : {held, mine})
    for (const QString& name : filesOf(folder).keys())
      EXPECT_FALSE(name.contains(".~")) << name.toStdString() << " left in " << folder.toStdString();
  QDir(mine).removeRecursively();
}

} // namespace
