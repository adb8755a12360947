#include "ExportUnit.h"
#include "ExchangeText.h"

#include "Errors.h"
#include "LateLibrary.h"
#include "FuncUnit.h"
#include "KVT_Utils.h"
#include "NumericLocale.h"
#include "SafeSave.h"
#include "Services.h"
#include "VarUnit.h"
#include "Win1252.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <xlsxwriter.h>
#include <zip.h>

#include <algorithm>
#include <cstdint>
#include <list>

namespace {

constexpr char ExportedText[] = "Die Kontaktdaten wurden exportiert.";
constexpr char TextOpenQuestion[] = "Die Kontaktdaten wurden exportiert.\nSoll die Textdatei jetzt geöffnet werden?";
constexpr char TextOpenFailed[] = "Die Textdatei konnte nicht geöffnet werden!";
constexpr char WordQuestion[] = "Soll die Word-Tabelle jetzt angezeigt werden?";
constexpr char ExcelQuestion[] = "Soll die Excel-Tabelle jetzt angezeigt werden?";
// The file is written when the desktop cannot open it: the notice says where it is and
// why nothing opened, never that the export failed.
struct TNoProgramNotice {
  const char* Saved;   // what was saved, before its path
  const char* Missing; // the program that is not set up
};
constexpr TNoProgramNotice WordDocumentNoProgram = {
    "Das Word-Dokument wurde gespeichert unter:",
    "Auf diesem Rechner ist kein Programm eingerichtet, das Word-Dokumente (.docx) öffnet."};
constexpr TNoProgramNotice WordTableNoProgram = {
    "Die Word-Tabelle wurde gespeichert unter:",
    "Auf diesem Rechner ist kein Programm eingerichtet, das Word-Dokumente (.docx) öffnet."};
constexpr TNoProgramNotice ExcelTableNoProgram = {
    "Die Excel-Tabelle wurde gespeichert unter:",
    "Auf diesem Rechner ist kein Programm eingerichtet, das Excel-Tabellen (.xlsx) öffnet."};
constexpr char TitleText[] = "Marlevio Organizer - Kontaktdaten";
constexpr char SheetName[] = "Marlevio Organizer -Kontakte";
// Excel's colour value 16764057 ($FFCC99, blue-green-red) is #99CCFF.
constexpr lxw_color_t HeaderFill = 0x99CCFF;
// The height of one line of the sheet's 8-point text, as Excel sizes such a row itself.
constexpr double ExcelLinePoints = 11.25;
constexpr uint8_t ExcelPaperA4 = 9;
const QString FiveBlanks = QStringLiteral("     ");

TExportProgressWindow ProgressWindow;

const char* const TelTags[] = {"Tel1", "Tel2", "Tel3", "Tel4", "Tel5"};
const char* const DefTags[] = {"Def1", "Def2", "Def3", "Def4", "Def5"};

// The hourglass over a scope; a program without a GUI application (a benchmark) has none.
class TExportCursor {
public:
  TExportCursor()
  {
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
      QGuiApplication::setOverrideCursor(Qt::WaitCursor);
      FSet = true;
    }
  }
  ~TExportCursor() { Restore(); }
  void Restore()
  {
    if (FSet)
      QGuiApplication::restoreOverrideCursor();
    FSet = false;
  }
  TExportCursor(const TExportCursor&) = delete;
  TExportCursor& operator=(const TExportCursor&) = delete;

private:
  bool FSet = false;
};

// The progress window for one export; hidden again on every way out.
class TProgressScope {
public:
  TProgressScope(const QString& caption, int max)
  {
    if (ProgressWindow.Show)
      ProgressWindow.Show(caption, max);
  }
  ~TProgressScope() { Hide(); }
  void Step(int position) const
  {
    if (ProgressWindow.Step)
      ProgressWindow.Step(position);
  }
  void Hide()
  {
    if (!FHidden && ProgressWindow.Hide)
      ProgressWindow.Hide();
    FHidden = true;
  }
  TProgressScope(const TProgressScope&) = delete;
  TProgressScope& operator=(const TProgressScope&) = delete;

private:
  bool FHidden = false;
};

QString ActivText(bool activ)
{
  return activ ? QStringLiteral("Aktiv: JA") : QStringLiteral("Aktiv: NEIN");
}

QString IdLine(const TContactData& c)
{
  return S("ID-Nr.: ") + c.IDNr + FiveBlanks + ActivText(c.Activ) + FiveBlanks + S("Kategorie: ") +
         c.Category + FiveBlanks + S("Priorität: ") + c.Priority;
}

QString Rule() { return QString(27, QLatin1Char('=')); }

// --- XML text -------------------------------------------------------------------------

// A value for the ISO-8859-1 file: entities for the three markup characters, numeric
// references beyond Latin-1, control characters that XML 1.0 forbids left out.
void AppendXmlValue(QByteArray& out, const QString& value)
{
  // Most values are plain Latin-1 text: one conversion for those.
  bool plain = true;
  for (QChar ch : value) {
    const char16_t u = ch.unicode();
    if (u >= 0x100 || u < 0x20 || (u >= 0x7F && u < 0xA0) || u == '&' || u == '<' || u == '>') {
      plain = false;
      break;
    }
  }
  if (plain) {
    out += value.toLatin1();
    return;
  }
  for (auto it = value.cbegin(); it != value.cend(); ++it) {
    char32_t cp = it->unicode();
    if (it->isHighSurrogate() && it + 1 != value.cend() && (it + 1)->isLowSurrogate()) {
      cp = QChar::surrogateToUcs4(*it, *(it + 1));
      ++it;
    }
    if (cp == '&')
      out += "&amp;";
    else if (cp == '<')
      out += "&lt;";
    else if (cp == '>')
      out += "&gt;";
    else if (cp < 0x20 && cp != '\t' && cp != '\r' && cp != '\n')
      continue;
    else if ((cp >= 0x7F && cp < 0xA0) || (cp >= 0xD800 && cp < 0xE000) || cp == 0xFFFE || cp == 0xFFFF)
      continue; // DEL and the C1 block mean nothing here; a lone surrogate is no character
    else if (cp < 0x100)
      out += char(cp);
    else
      out += "&#" + QByteArray::number(quint32(cp)) + ';';
  }
}

void AppendXmlField(QByteArray& out, const char* tag, const QString& value)
{
  // The element names in the file's Latin-1, converted once per name.
  static QHash<const char*, QByteArray> names;
  auto it = names.find(tag);
  if (it == names.end())
    it = names.insert(tag, QString::fromUtf8(tag).toLatin1());
  out += "          <";
  out += *it;
  out += '>';
  AppendXmlValue(out, value);
  out += "</";
  out += *it;
  out += ">\r\n";
}

// --- CSV ------------------------------------------------------------------------------

QString CsvValue(const QString& value)
{
  QString doubled = value;
  doubled.replace(QLatin1Char('"'), QStringLiteral("\"\""));
  return QLatin1Char('"') + doubled + QLatin1Char('"');
}

// --- WordprocessingML -----------------------------------------------------------------

QByteArray XmlEscaped(const QString& text)
{
  QString clean;
  clean.reserve(text.size());
  for (QChar ch : text) {
    const ushort u = ch.unicode();
    if (u < 0x20 && u != '\t')
      continue;
    if (u == 0xFFFE || u == 0xFFFF)
      continue;
    clean += ch;
  }
  return clean.toHtmlEscaped().toUtf8();
}

// The lines of a value: CR LF, a lone CR and a lone LF each end one. A street imported
// from another program may hold any of them.
QStringList ValueLines(const QString& text)
{
  QString lf = text;
  lf.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return lf.split(QLatin1Char('\n'));
}

struct TRunLook {
  int Size = 10; // points
  bool Bold = false;
  bool Italic = false;
};

QByteArray RunProperties(const TRunLook& look)
{
  QByteArray p = "<w:rPr><w:rFonts w:ascii=\"Arial\" w:hAnsi=\"Arial\" w:cs=\"Arial\"/>";
  if (look.Bold)
    p += "<w:b/>";
  if (look.Italic)
    p += "<w:i/>";
  p += "<w:sz w:val=\"" + QByteArray::number(look.Size * 2) + "\"/></w:rPr>";
  return p;
}

QByteArray Paragraph(const QString& text, const TRunLook& look)
{
  QByteArray p = "<w:p><w:pPr><w:spacing w:before=\"0\" w:after=\"0\"/><w:jc w:val=\"left\"/></w:pPr>";
  // A line break stays one within the paragraph, as Word writes Shift+Enter; XmlEscaped
  // drops control characters, and the lines of a multi-line street ran together.
  if (!text.isEmpty()) {
    const QByteArray run = "<w:r>" + RunProperties(look);
    const QStringList lines = ValueLines(text);
    for (qsizetype i = 0; i < lines.size(); ++i) {
      if (i > 0)
        p += run + "<w:br/></w:r>";
      if (!lines[i].isEmpty())
        p += run + "<w:t xml:space=\"preserve\">" + XmlEscaped(lines[i]) + "</w:t></w:r>";
    }
  }
  p += "</w:p>";
  return p;
}

QByteArray TableCell(const QString& text, int twips, bool bold)
{
  return "<w:tc><w:tcPr><w:tcW w:w=\"" + QByteArray::number(twips) + "\" w:type=\"dxa\"/></w:tcPr>" +
         Paragraph(text, {9, bold, false}) + "</w:tc>";
}

QByteArray DocumentXml(const QByteArray& body)
{
  return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
         "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>" +
         body +
         "<w:sectPr><w:pgSz w:w=\"11906\" w:h=\"16838\"/>"
         "<w:pgMar w:top=\"1417\" w:right=\"1417\" w:bottom=\"1134\" w:left=\"1417\" w:header=\"708\" "
         "w:footer=\"708\" w:gutter=\"0\"/></w:sectPr></w:body></w:document>";
}

// libzip and libxlsxwriter (with OpenSSL's libcrypto behind both) are opened at the first
// Word or Excel export, not at program start.
struct TZipLibCalls : TLateCalls {
  MARLEVIO_LATE_CALL(zip_close);
  MARLEVIO_LATE_CALL(zip_discard);
  MARLEVIO_LATE_CALL(zip_error_fini);
  MARLEVIO_LATE_CALL(zip_error_init);
  MARLEVIO_LATE_CALL(zip_file_add);
  MARLEVIO_LATE_CALL(zip_open_from_source);
  MARLEVIO_LATE_CALL(zip_source_buffer);
  MARLEVIO_LATE_CALL(zip_source_buffer_create);
  MARLEVIO_LATE_CALL(zip_source_close);
  MARLEVIO_LATE_CALL(zip_source_free);
  MARLEVIO_LATE_CALL(zip_source_keep);
  MARLEVIO_LATE_CALL(zip_source_open);
  MARLEVIO_LATE_CALL(zip_source_read);
  MARLEVIO_LATE_CALL(zip_source_stat);
  MARLEVIO_LATE_CALL(zip_stat_init);
};

const TZipLibCalls& ZipLib()
{
  static const TZipLibCalls calls = [] {
    static TLateLibrary library({QStringLiteral("libzip.so.4")});
    TZipLibCalls c;
    c.Complete = MARLEVIO_LATE_BIND(library, c, zip_close)
               && MARLEVIO_LATE_BIND(library, c, zip_discard)
               && MARLEVIO_LATE_BIND(library, c, zip_error_fini)
               && MARLEVIO_LATE_BIND(library, c, zip_error_init)
               && MARLEVIO_LATE_BIND(library, c, zip_file_add)
               && MARLEVIO_LATE_BIND(library, c, zip_open_from_source)
               && MARLEVIO_LATE_BIND(library, c, zip_source_buffer)
               && MARLEVIO_LATE_BIND(library, c, zip_source_buffer_create)
               && MARLEVIO_LATE_BIND(library, c, zip_source_close)
               && MARLEVIO_LATE_BIND(library, c, zip_source_free)
               && MARLEVIO_LATE_BIND(library, c, zip_source_keep)
               && MARLEVIO_LATE_BIND(library, c, zip_source_open)
               && MARLEVIO_LATE_BIND(library, c, zip_source_read)
               && MARLEVIO_LATE_BIND(library, c, zip_source_stat)
               && MARLEVIO_LATE_BIND(library, c, zip_stat_init);
    c.Error = library.Error();
    return c;
  }();
  return calls;
}

// The Excel writer, opened at the first Excel export.
struct TXlsxLibCalls : TLateCalls {
  MARLEVIO_LATE_CALL(format_set_align);
  MARLEVIO_LATE_CALL(format_set_bg_color);
  MARLEVIO_LATE_CALL(format_set_bold);
  MARLEVIO_LATE_CALL(format_set_font_size);
  MARLEVIO_LATE_CALL(format_set_num_format);
  MARLEVIO_LATE_CALL(format_set_pattern);
  MARLEVIO_LATE_CALL(format_set_text_wrap);
  MARLEVIO_LATE_CALL(lxw_strerror);
  MARLEVIO_LATE_CALL(workbook_add_format);
  MARLEVIO_LATE_CALL(workbook_add_worksheet);
  MARLEVIO_LATE_CALL(workbook_close);
  MARLEVIO_LATE_CALL(workbook_new_opt);
  MARLEVIO_LATE_CALL(worksheet_fit_to_pages);
  MARLEVIO_LATE_CALL(worksheet_set_column);
  MARLEVIO_LATE_CALL(worksheet_set_paper);
  MARLEVIO_LATE_CALL(worksheet_set_row);
  MARLEVIO_LATE_CALL(worksheet_write_string);
};

const TXlsxLibCalls& XlsxLib()
{
  static const TXlsxLibCalls calls = [] {
    static TLateLibrary library({QStringLiteral("libxlsxwriter.so.4")});
    TXlsxLibCalls c;
    c.Complete = MARLEVIO_LATE_BIND(library, c, format_set_align)
               && MARLEVIO_LATE_BIND(library, c, format_set_bg_color)
               && MARLEVIO_LATE_BIND(library, c, format_set_bold)
               && MARLEVIO_LATE_BIND(library, c, format_set_font_size)
               && MARLEVIO_LATE_BIND(library, c, format_set_num_format)
               && MARLEVIO_LATE_BIND(library, c, format_set_pattern)
               && MARLEVIO_LATE_BIND(library, c, format_set_text_wrap)
               && MARLEVIO_LATE_BIND(library, c, lxw_strerror)
               && MARLEVIO_LATE_BIND(library, c, workbook_add_format)
               && MARLEVIO_LATE_BIND(library, c, workbook_add_worksheet)
               && MARLEVIO_LATE_BIND(library, c, workbook_close)
               && MARLEVIO_LATE_BIND(library, c, workbook_new_opt)
               && MARLEVIO_LATE_BIND(library, c, worksheet_fit_to_pages)
               && MARLEVIO_LATE_BIND(library, c, worksheet_set_column)
               && MARLEVIO_LATE_BIND(library, c, worksheet_set_paper)
               && MARLEVIO_LATE_BIND(library, c, worksheet_set_row)
               && MARLEVIO_LATE_BIND(library, c, worksheet_write_string);
    c.Error = library.Error();
    return c;
  }();
  return calls;
}

// A zip archive built in memory with libzip.
class TZipBuilder {
public:
  TZipBuilder()
  {
    if (!ZipLib().Complete)
      throw Exception(S("Das Word-Dokument kann nicht erstellt werden: %1").arg(ZipLib().Error));
    zip_error_t error;
    ZipLib().zip_error_init(&error);
    FSource = ZipLib().zip_source_buffer_create(nullptr, 0, 0, &error);
    ZipLib().zip_error_fini(&error);
    if (!FSource)
      throw Exception(S("Das Word-Dokument kann nicht erstellt werden: zu wenig Arbeitsspeicher."));
    ZipLib().zip_source_keep(FSource);
    FZip = ZipLib().zip_open_from_source(FSource, ZIP_TRUNCATE, nullptr);
    if (!FZip)
      Fail();
  }
  ~TZipBuilder()
  {
    if (FZip)
      ZipLib().zip_discard(FZip);
    if (FSource)
      ZipLib().zip_source_free(FSource);
  }
  TZipBuilder(const TZipBuilder&) = delete;
  TZipBuilder& operator=(const TZipBuilder&) = delete;

  void Add(const char* name, const QByteArray& content)
  {
    FParts.push_back(content); // libzip reads the bytes only when the archive is closed
    zip_source_t* part = ZipLib().zip_source_buffer(FZip, FParts.back().constData(), zip_uint64_t(FParts.back().size()), 0);
    if (!part || ZipLib().zip_file_add(FZip, name, part, ZIP_FL_ENC_UTF_8) < 0) {
      if (part)
        ZipLib().zip_source_free(part);
      Fail();
    }
  }

  QByteArray Finish()
  {
    const int closed = ZipLib().zip_close(FZip);
    if (closed < 0)
      Fail();
    FZip = nullptr;
    QByteArray bytes;
    zip_stat_t st;
    ZipLib().zip_stat_init(&st);
    if (ZipLib().zip_source_stat(FSource, &st) < 0 || ZipLib().zip_source_open(FSource) < 0)
      Fail();
    bytes.resize(qsizetype(st.size));
    const zip_int64_t n = ZipLib().zip_source_read(FSource, bytes.data(), st.size);
    ZipLib().zip_source_close(FSource);
    if (n != zip_int64_t(st.size))
      Fail();
    return bytes;
  }

private:
  [[noreturn]] void Fail()
  {
    throw Exception(S("Das Word-Dokument kann nicht erstellt werden: Fehler beim Packen der Datei."));
  }
  zip_source_t* FSource = nullptr;
  zip_t* FZip = nullptr;
  std::list<QByteArray> FParts;
};

QByteArray DocxPackage(const QByteArray& body)
{
  TZipBuilder zip;
  zip.Add("[Content_Types].xml",
          "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
          "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
          "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
          "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
          "<Override PartName=\"/word/document.xml\" "
          "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
          "</Types>");
  zip.Add("_rels/.rels",
          "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
          "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
          "<Relationship Id=\"rId1\" "
          "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
          "Target=\"word/document.xml\"/></Relationships>");
  zip.Add("word/document.xml", DocumentXml(body));
  return zip.Finish();
}

QByteArray TitleParagraphs()
{
  return Paragraph(S(TitleText), {14, true, false}) + Paragraph({}, {14, true, false}) +
         Paragraph({}, {14, true, false});
}

// --- Questions after the list exports ---------------------------------------------------

// Opens the written file with the desktop's program for it, or says that none opened it.
void OpenExportedFile(const QString& fileName, const TNoProgramNotice& notice)
{
  if (Services().Shell->OpenFile(fileName))
    return;
  Services().Messages->Beep();
  ShowMessageBox(S(notice.Saved) + QLatin1Char('\n') + QDir::toNativeSeparators(fileName) + QStringLiteral("\n\n") +
                     S(notice.Missing),
                 MB::ICONINFORMATION, MB::OK);
}

void AskToShow(const QString& fileName, const char* question, const TNoProgramNotice& notice)
{
  PlayWarningSound();
  if (ShowMessageBox(S(question), MB::ICONQUESTION, MB::YESNO) != ID::YES)
    return;
  OpenExportedFile(fileName, notice);
}

// "PLZ Ort" for "Wohnort"; a separator only between two parts that hold something.
QString ExportPlace(const QString& plz, const QString& place)
{
  return JoinShownParts({plz, place}, QStringLiteral(" "));
}

// "Vorname Name, Ort" over the text page and the Word document, without the blank or
// comma of a part that is empty.
QString NameAndPlaceLine(const TContactData& c)
{
  return JoinShownParts({JoinShownParts({c.FirstName, c.LastName}, QStringLiteral(" ")), c.Place},
                        QStringLiteral(", "));
}

} // namespace

// =======================================================================================

TSelfDefCaptions CurrentSelfDefCaptions()
{
  return {SelfDefCaption, SelfDefNames};
}

QStringList ContactTextLines(const TContactData& c, const TSelfDefCaptions& names)
{
  QStringList l;
  l << S(TitleText) << QString();
  if (!c.Firma.trimmed().isEmpty())
    l << c.Firma;
  l << NameAndPlaceLine(c) << QString();
  l << IdLine(c) << QString();

  l << S("Stammdaten") << Rule();
  const std::pair<const char*, const QString*> master[] = {
      {"ID-Nr.: ", &c.IDNr},          {"Firma/Instit.: ", &c.Firma},   {"Anrede: ", &c.Salut},
      {"Titel: ", &c.Title},          {"Briefanrede: ", &c.Salutation}, {"Vorname: ", &c.FirstName},
      {"Name: ", &c.LastName},        {"Straße: ", &c.Street},          {"PLZ: ", &c.PLZ},
      {"Ort: ", &c.Place},            {"Bundesland: ", &c.State},       {"Land: ", &c.Country},
      {"Geburtsdatum: ", &c.BirthDate}, {"Geburtsname: ", &c.BirthName}, {"Familienstand: ", &c.MariStat},
      {"Nationalität: ", &c.National}, {"Konfession: ", &c.Confession}, {"Beruf: ", &c.Job},
  };
  for (const auto& [label, value] : master)
    l << S(label) + *value;
  l << QString();

  l << S("Kommunikation") << Rule();
  for (int i = 0; i < 5; ++i)
    if (!c.TelNumbers[i].isEmpty())
      l << c.TelNames[i] + QStringLiteral(": ") + c.TelNumbers[i];
  l << S("E-Mail: ") + c.EMail << S("Webseite: ") + c.Website << QString();

  l << S("Bankverbindung") << Rule();
  l << S("Kontoinhaber: ") + c.BankHolder << S("Kontonummer: ") + c.BankNumber
    << S("Bankleitzahl: ") + c.BankCode << S("Kreditinstitut: ") + c.BankName << S("IBAN: ") + c.BankIBAN
    << S("BIC: ") + c.BankBIC << QString();

  l << names.Caption << Rule();
  for (int i = 0; i < 5; ++i)
    if (!names.Names[i].isEmpty())
      l << names.Names[i] + QLatin1Char(' ') + c.SelfDef[i];
  l << QString();

  l << S("Notizen") << Rule() << c.Description << QString();
  l << S("Letzte Bearbeitung") << Rule() << S("Ersteintrag: ") + c.Create << S("Aktualisierung: ") + c.Update;
  return l;
}

QByteArray CrLfWin1252(const QStringList& lines)
{
  QByteArray out;
  for (const QString& line : lines) {
    out += ToWin1252(line);
    out += "\r\n";
  }
  return out;
}

QByteArray ContactsXmlBytes(const QList<TContactData>& contacts, const TSelfDefCaptions& names)
{
  QByteArray out;
  out.reserve(contacts.size() * 1400 + 128);
  out += "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<!--Marlevio Organizer-->\r\n<Kontakte>\r\n";
  for (const TContactData& c : contacts) {
    out += "    <Daten>\r\n";
    const std::pair<const char*, const QString*> head[] = {
        {"ID", &c.IDNr},           {"Firma", &c.Firma},         {"Anrede", &c.Salut},
        {"Titel", &c.Title},       {"Briefanrede", &c.Salutation}, {"Vorname", &c.FirstName},
        {"Name", &c.LastName},     {"Straße", &c.Street},       {"PLZ", &c.PLZ},
        {"Ort", &c.Place},         {"Bundesland", &c.State},    {"Land", &c.Country},
        {"Geburtsdatum", &c.BirthDate}, {"Geburtsname", &c.BirthName}, {"Familienstand", &c.MariStat},
        {"Nationalität", &c.National}, {"Konfession", &c.Confession}, {"Beruf", &c.Job},
    };
    for (const auto& [tag, value] : head)
      AppendXmlField(out, tag, *value);
    for (int i = 0; i < 5; ++i)
      if (!c.TelNumbers[i].isEmpty())
        AppendXmlField(out, TelTags[i], c.TelNames[i] + QStringLiteral(": ") + c.TelNumbers[i]);
    const std::pair<const char*, const QString*> tail[] = {
        {"EMail", &c.EMail},           {"Webseite", &c.Website},       {"Kontoinhaber", &c.BankHolder},
        {"Kontonummer", &c.BankNumber}, {"Bankleitzahl", &c.BankCode}, {"Kreditinstitut", &c.BankName},
        {"IBAN", &c.BankIBAN},         {"BIC", &c.BankBIC},
    };
    for (const auto& [tag, value] : tail)
      AppendXmlField(out, tag, *value);
    for (int i = 0; i < 5; ++i)
      if (!names.Names[i].isEmpty())
        AppendXmlField(out, DefTags[i], names.Names[i] + QLatin1Char(' ') + c.SelfDef[i]);
    out += "    </Daten>\r\n";
  }
  out += "</Kontakte>\r\n";
  return out;
}

QByteArray ContactsCsvBytes(const QList<TContactData>& contacts)
{
  QStringList lines;
  lines.reserve(contacts.size() + 1);
  lines << S("\"ID\";\"Firma\";\"Name\";\"Vorname\";\"Wohnort\";\"Straße\";\"Land\";\"Telefon\";\"E-Mail\"");
  for (const TContactData& c : contacts) {
    const QString values[] = {c.IDNr, c.Firma, c.LastName, c.FirstName, ExportPlace(c.PLZ, c.Place),
                              c.Street, c.Country, c.TelNumbers[0], c.EMail};
    QStringList cells;
    for (const QString& v : values)
      cells << CsvValue(v);
    lines << cells.join(QLatin1Char(';'));
  }
  return CrLfWin1252(lines);
}

const std::array<TListExportColumn, 5> ListExportColumns = {{
    {"ID-Nr.", 50, 6},
    {"Name", 100, 20},
    {"Wohnort", 100, 20},
    {"Straße", 100, 20},
    {"Telefon", 80, 12},
}};

QStringList ListExportValues(const TListExportRow& row)
{
  const QString firma = row.Firma.trimmed();
  const QString name = firma.isEmpty() ? JoinShownParts({row.LastName, row.FirstName}, QStringLiteral(", ")) : firma;
  // The list builds "PLZ Ort" by the same rule; one of blanks alone stays empty here.
  const QString place = row.Place.trimmed().isEmpty() ? QString() : row.Place;
  return {row.IDNr, name, place, row.Street, row.Phone};
}

QByteArray ContactListDocxBytes(const QList<TListExportRow>& rows, const TExportProgress& progress)
{
  QByteArray body = TitleParagraphs();
  body += "<w:tbl><w:tblPr><w:tblW w:w=\"0\" w:type=\"auto\"/><w:tblBorders>";
  for (const char* side : {"top", "left", "bottom", "right", "insideH", "insideV"})
    body += QByteArray("<w:") + side + " w:val=\"single\" w:sz=\"4\" w:space=\"0\" w:color=\"000000\"/>";
  body += "</w:tblBorders><w:tblLayout w:type=\"fixed\"/></w:tblPr><w:tblGrid>";
  for (const TListExportColumn& col : ListExportColumns)
    body += "<w:gridCol w:w=\"" + QByteArray::number(col.WordPoints * 20) + "\"/>";
  body += "</w:tblGrid><w:tr>";
  for (const TListExportColumn& col : ListExportColumns)
    body += TableCell(S(col.Header), col.WordPoints * 20, true);
  body += "</w:tr>";
  for (int i = 0; i < rows.size(); ++i) {
    if (progress)
      progress(i);
    body += "<w:tr>";
    const QStringList values = ListExportValues(rows[i]);
    for (int c = 0; c < 5; ++c)
      body += TableCell(values[c], ListExportColumns[c].WordPoints * 20, false);
    body += "</w:tr>";
  }
  body += "</w:tbl>" + Paragraph({}, {9, false, false});
  return DocxPackage(body);
}

QByteArray ContactDocxBytes(const TContactData& c, const TSelfDefCaptions& names)
{
  const TRunLook name{12, false, true}, plain{10, false, false}, heading{10, true, false};
  QByteArray b = TitleParagraphs();
  if (!c.Firma.trimmed().isEmpty())
    b += Paragraph(c.Firma, name);
  b += Paragraph(NameAndPlaceLine(c), name);
  b += Paragraph({}, name);
  b += Paragraph(IdLine(c), plain) + Paragraph({}, plain);
  auto block = [&](const QString& head, const QStringList& lines) {
    b += Paragraph(head, heading);
    for (const QString& line : lines)
      b += Paragraph(line, plain);
    b += Paragraph({}, plain);
  };
  block(S("Stammdaten"),
        {S("Firma/Instit.: ") + c.Firma, S("Anrede: ") + c.Salut + FiveBlanks + S("Titel: ") + c.Title,
         S("Briefanrede: ") + c.Salutation, S("Vorname: ") + c.FirstName, S("Name: ") + c.LastName,
         S("Straße: ") + c.Street, S("PLZ/Ort: ") + ExportPlace(c.PLZ, c.Place),
         S("Bundesland: ") + c.State, S("Land: ") + c.Country, S("Geb. Datum: ") + c.BirthDate,
         S("Geburtsname: ") + c.BirthName, S("Familienstand: ") + c.MariStat,
         S("Nationalität: ") + c.National, S("Konfession: ") + c.Confession, S("Beruf: ") + c.Job});
  QStringList phones;
  for (int i = 0; i < 5; ++i)
    if (!c.TelNumbers[i].isEmpty())
      phones << c.TelNames[i] + QStringLiteral(": ") + c.TelNumbers[i];
  block(S("Kommunikation"), phones << S("E-Mail: ") + c.EMail << S("Webseite: ") + c.Website);
  block(S("Bankverbindung"),
        {S("Kontoinhaber: ") + c.BankHolder, S("Kontonummer: ") + c.BankNumber,
         S("Bankleitzahl: ") + c.BankCode, S("Kreditinstitut: ") + c.BankName,
         S("Intern. Konto-Nr. (IBAN): ") + c.BankIBAN, S("Bankidentifikation (BIC): ") + c.BankBIC});
  QStringList own;
  for (int i = 0; i < 5; ++i)
    if (!names.Names[i].isEmpty())
      own << names.Names[i] + QLatin1Char(' ') + c.SelfDef[i];
  block(names.Caption, own);
  block(S("Notizen"), ValueLines(c.Description));
  b += Paragraph(S("Ersteintrag: ") + c.Create, plain) + Paragraph(S("Aktualisierung: ") + c.Update, plain);
  return DocxPackage(b);
}

QByteArray ContactListXlsxBytes(const QList<TListExportRow>& rows, const TExportProgress& progress)
{
  QTemporaryDir dir;
  if (!dir.isValid())
    throw Exception(S("Die Excel-Tabelle kann nicht erstellt werden: kein temporärer Ordner verfügbar."));
  const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("export.xlsx")));
  const QByteArray tmp = QFile::encodeName(dir.path());
  if (!XlsxLib().Complete)
    throw Exception(S("Die Excel-Tabelle kann nicht erstellt werden: %1").arg(XlsxLib().Error));
  // The library writes widths and margins with printf, which follows LC_NUMERIC: under a
  // German one "0,7", and readers refuse the sheet.
  const TCNumbersScope cNumbers;
  lxw_workbook_options options{};
  options.constant_memory = LXW_FALSE;
  options.tmpdir = const_cast<char*>(tmp.constData());
  lxw_workbook* book = XlsxLib().workbook_new_opt(path.constData(), &options);
  if (!book)
    throw Exception(S("Die Excel-Tabelle kann nicht erstellt werden: zu wenig Arbeitsspeicher."));
  lxw_worksheet* sheet = XlsxLib().workbook_add_worksheet(book, SheetName);
  lxw_format* head = XlsxLib().workbook_add_format(book);
  XlsxLib().format_set_bold(head);
  XlsxLib().format_set_font_size(head, 8);
  XlsxLib().format_set_num_format(head, "@");
  XlsxLib().format_set_pattern(head, LXW_PATTERN_SOLID);
  XlsxLib().format_set_bg_color(head, HeaderFill);
  // A row of a multi-line street reads from its top line in every cell; only the cell of
  // several lines wraps (without it a reader draws its lines over the row above).
  lxw_format* cell = XlsxLib().workbook_add_format(book);
  XlsxLib().format_set_font_size(cell, 8);
  XlsxLib().format_set_num_format(cell, "@");
  XlsxLib().format_set_align(cell, LXW_ALIGN_VERTICAL_TOP);
  lxw_format* lines = XlsxLib().workbook_add_format(book);
  XlsxLib().format_set_font_size(lines, 8);
  XlsxLib().format_set_num_format(lines, "@");
  XlsxLib().format_set_align(lines, LXW_ALIGN_VERTICAL_TOP);
  XlsxLib().format_set_text_wrap(lines);
  // Printed, the five columns share one page's width (the Telefon column went to a page of
  // its own); upright A4 holds them, and the rows run on over as many pages as they need.
  XlsxLib().worksheet_set_paper(sheet, ExcelPaperA4);
  XlsxLib().worksheet_fit_to_pages(sheet, 1, 0);
  for (int c = 0; c < 5; ++c) {
    XlsxLib().worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), ListExportColumns[c].ExcelWidth, nullptr);
    XlsxLib().worksheet_write_string(sheet, 0, lxw_col_t(c), ListExportColumns[c].Header, head);
  }
  for (int i = 0; i < rows.size(); ++i) {
    if (progress)
      progress(i);
    const QStringList values = ListExportValues(rows[i]);
    qsizetype most = 1;
    for (int c = 0; c < 5; ++c) {
      // A line break in Excel's own form, a lone LF, whatever the value held.
      const QStringList cellLines = ValueLines(values[c]);
      most = std::max(most, cellLines.size());
      XlsxLib().worksheet_write_string(sheet, lxw_row_t(i + 1), lxw_col_t(c),
                                       cellLines.join(QLatin1Char('\n')).toUtf8().constData(),
                                       cellLines.size() > 1 ? lines : cell);
    }
    // Readers do not size a row by its lines on their own.
    if (most > 1)
      XlsxLib().worksheet_set_row(sheet, lxw_row_t(i + 1), double(most) * ExcelLinePoints, nullptr);
  }
  const lxw_error closed = XlsxLib().workbook_close(book);
  if (closed != LXW_NO_ERROR)
    throw Exception(S("Die Excel-Tabelle kann nicht erstellt werden: %1").arg(QString::fromUtf8(XlsxLib().lxw_strerror(closed))));
  QFile file(dir.filePath(QStringLiteral("export.xlsx")));
  if (!file.open(QIODevice::ReadOnly))
    throw Exception(S("Die Excel-Tabelle kann nicht erstellt werden: die Arbeitsdatei ist verschwunden."));
  return file.readAll();
}

void WriteExportFile(const QString& fileName, const QByteArray& bytes)
{
  // An export is no data file, and no program locks the folder it goes to: it settles no
  // redo record and sweeps no temporaries there (a colleague's export under way in a
  // shared folder is not a leftover), and a redo record found there is none of its
  // business. Its name is walked once, and the temporary, the rename and the flush act
  // on the folder that walk reached.
  if (const QString reason = SafeSaveFile(QFileInfo(fileName).absoluteFilePath(), bytes); !reason.isEmpty())
    throw EFCreateError(fileName, reason);
}

void SetExportProgressWindow(const TExportProgressWindow& window)
{
  ProgressWindow = window;
}

// --- The routines -----------------------------------------------------------------------

void ExportContactToText(const QString& FileName)
{
  // A value of several lines (a street a vCard brought with a bare LF) keeps its lines,
  // each ended as every other line of the file is: an editor shows them as lines.
  QStringList lines;
  for (const QString& line : ContactTextLines(CurrentContact, CurrentSelfDefCaptions()))
    lines << ValueLines(line);
  {
    TExportCursor cursor;
    WriteExportFile(FileName, CrLfWin1252(lines));
  }
  PlayWarningSound();
  if (ShowMessageBox(S(TextOpenQuestion), MB::ICONQUESTION, MB::YESNO) != ID::YES)
    return;
  if (!Services().Shell->OpenFile(QFileInfo(FileName).absoluteFilePath()))
    ShowMessageBox(S(TextOpenFailed), MB::ICONSTOP, MB::OK);
}

namespace {

// The contacts file is read whole in one locked step; CurrentContact is not the read
// buffer here, so it stays as it was whatever happens.
void ExportAllContacts(const QString& fileName, const std::function<QByteArray(const QList<TContactData>&)>& build)
{
  {
    TExportCursor cursor;
    WriteExportFile(fileName, build(ReadContacts()));
  }
  Services().Messages->Beep();
  ShowMessageBox(S(ExportedText), MB::ICONINFORMATION, MB::OK);
}

} // namespace

void ExportContactsToXml(const QString& FileName)
{
  const TSelfDefCaptions names = CurrentSelfDefCaptions();
  ExportAllContacts(FileName, [&](const QList<TContactData>& all) { return ContactsXmlBytes(all, names); });
}

void ExportContactsToCsv(const QString& FileName)
{
  ExportAllContacts(FileName, [](const QList<TContactData>& all) { return ContactsCsvBytes(all); });
}

QString ContactDocumentPath(const TContactData& contact)
{
  // Named as the documents area lists the contact; a character no file name may hold
  // (nor one a Windows copy of the folder could) becomes "_".
  QString name = ContactEntry(contact.IDNr, contact.Firma, contact.LastName, contact.FirstName).left(120);
  for (QChar& c : name)
    if (c.unicode() < 32 || QStringLiteral("/\\:*?\"<>|").contains(c))
      c = QLatin1Char('_');
  while (name.endsWith(QLatin1Char('.')) || name.endsWith(QLatin1Char(' ')))
    name.chop(1);
  return DocDir + QStringLiteral("Kontakte/") + name + QStringLiteral(".docx");
}

void ExportContactToWord()
{
  Q_ASSERT(!DocDir.isEmpty());
  if (DocDir.isEmpty())
    return; // never a name relative to whatever the working folder is
  const QString path = ContactDocumentPath(CurrentContact);
  // The document lies where the user keeps documents and may have been edited there.
  if (!MayReplaceFile(path))
    return;
  {
    TExportCursor cursor;
    TProgressScope progress(S("Word-Dokument wird erstellt..."), 3);
    progress.Step(1);
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
      throw EFCreateError(path, S("Der Ordner kann nicht angelegt werden."));
    const QByteArray bytes = ContactDocxBytes(CurrentContact, CurrentSelfDefCaptions());
    progress.Step(2);
    WriteExportFile(path, bytes);
    progress.Step(3);
  }
  // Where it is, so it can be opened with another program.
  OpenExportedFile(path, WordDocumentNoProgram);
}

void ExportContactListToWord(const QString& FileName, const QList<TListExportRow>& rows)
{
  {
    TExportCursor cursor;
    TProgressScope progress(S("Word-Tabelle wird erstellt..."), int(rows.size()));
    WriteExportFile(FileName, ContactListDocxBytes(rows, [&](int i) { progress.Step(i); }));
  }
  AskToShow(QFileInfo(FileName).absoluteFilePath(), WordQuestion, WordTableNoProgram);
}

void ExportContactListToExcel(const QString& FileName, const QList<TListExportRow>& rows)
{
  {
    TExportCursor cursor;
    TProgressScope progress(S("Excel-Tabelle wird erstellt..."), int(rows.size()));
    WriteExportFile(FileName, ContactListXlsxBytes(rows, [&](int i) { progress.Step(i); }));
  }
  AskToShow(QFileInfo(FileName).absoluteFilePath(), ExcelQuestion, ExcelTableNoProgram);
}
