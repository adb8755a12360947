/*
 * Composes a letter or fax as a set of recorded pages and turns them into pictures, JPEG data or
 * saved files. BuildPages drops the old pages, opens the first, draws the head of the chosen
 * style, flows the body over as many pages as it needs and is allowed, and closes with
 * FinishPages. Drawing goes through the newest page's painter, so NewPage must have run before any
 * text or logo is placed. All painters stay open until FinishPages, because the page count is
 * known only then. WritePages, Page and PageJpeg work on the finished recordings and compose
 * nothing themselves.
 */
#include "MarlevioLetter.h"

#include "ErrorReasons.h"
#include "FontFamily.h"
#include "GermanFormats.h"
#include "JpegPdf.h"
#include "KVT_Utils.h"
#include "PrintJob.h"
#include "PrintPages.h"
#include "SafeSave.h"
#include "Services.h"

#include <QFileDevice>
#include <QFileInfo>
#include <QFontMetrics>
#include <QImageReader>
#include <QPainter>
#include <QTimer>

#include <algorithm>

namespace {

const QColor Grey(192, 192, 192);
constexpr int PenWidth = 4;
// The body column in page pixels; DrawBody wraps to 2200 - 220 = 1980 pixels. BodyTop leaves room
// for the head, which only page 1 carries, so later pages start at NextPageTop.
constexpr int BodyLeft = 220;
constexpr int BodyRight = 2200;
constexpr int BodyTop = 1470;
constexpr int NextPageTop = 220;
constexpr int LetterDpi = 300;
// Rows painted at once when a page is encoded without being kept: 2.5 MB of picture, and
// few enough strips that replaying the page for each costs little.
constexpr int LetterStripRows = 256;

bool Present(const QString& s) { return !s.isEmpty(); }

// A picture file that really is one: a missing file is no logo (and no message), a file
// that cannot be read as a picture is told.
enum class TLogo { Missing, Broken, Ok };

// The image is written only when the file exists, and it is null after Broken, so callers must go
// by the result before drawing it.
TLogo ReadLogo(const QString& path, QImage& image)
{
  if (path.isEmpty() || !QFileInfo(path).isFile())
    return TLogo::Missing;
  QImageReader reader(path);
  // Pixels are taken as stored; orientation data in the picture file does not turn the logo.
  reader.setAutoTransform(false);
  image = reader.read();
  return image.isNull() ? TLogo::Broken : TLogo::Ok;
}

} // namespace

QString LetterPageLimitText()
{
  return QStringLiteral("Der Brief-Assistent kann pro Schreiben ") + QString::number(LetterMaxPages)
         + QStringLiteral(" Seiten erstellen.\nDie Textlänge überschreitet jedoch die zulässige Seitenzahl!\n\n"
                          "Bitte kürzen Sie den Text oder wählen Sie eine andere Vorlage.");
}

const char* const LetterSaveFilter = "JPEG-Bild (*.jpg)|*.jpg|Windows-Bitmap (*.bmp)|*.bmp|PNG-Bild (*.png)|*.png|"
                                     "PDF-Datei (*.pdf)|*.pdf";

QString LetterFileExtension(TLetterFileKind kind)
{
  // Jpeg leaves the switch to share the last return, which also catches a number cast to the enum
  // that matches no entry.
  switch (kind) {
  case TLetterFileKind::Bmp: return QStringLiteral(".bmp");
  case TLetterFileKind::Png: return QStringLiteral(".png");
  case TLetterFileKind::Pdf: return QStringLiteral(".pdf");
  case TLetterFileKind::Jpeg: break;
  }
  return QStringLiteral(".jpg");
}

QString LetterFileName(const QString& chosen, TLetterFileKind kind)
{
  const QString ext = LetterFileExtension(kind);
  // Only the comparison is in lower case; the name keeps its spelling. "Brief.PDF" stays as it is
  // for Pdf, while "Brief.pdf" saved as Png becomes "Brief.pdf.png".
  return chosen.toLower().endsWith(ext) ? chosen : chosen + ext;
}

QStringList LetterOutputFiles(const QString& fileName, TLetterFileKind kind, int pagesCount)
{
  // Callers walk the result by page number, so its order is the page order. Three pages of
  // "Brief.jpg" give "Brief_1.jpg", "Brief_2.jpg" and "Brief_3.jpg".
  if (pagesCount <= 1 || kind == TLetterFileKind::Pdf)
    return {fileName};
  // The number goes before the four characters of the extension.
  QStringList names;
  const QString stem = fileName.left(fileName.size() - 4);
  const QString ext = fileName.right(4);
  for (int i = 1; i <= pagesCount; ++i)
    names << stem + QLatin1Char('_') + QString::number(i) + ext;
  return names;
}

// One page: Painter writes into Recording from NewPage until FinishPages, and Image stays null
// until Page first paints it. Recording is declared before Painter so that the painter is
// destroyed first. Pages are held by pointer because a QPainter cannot be moved, and their
// addresses must stay good while the vector grows.
struct TMarlevioLetter::TPage {
  QPicture Recording;
  QPainter Painter;
  QImage Image;
};

// Constructor and destructor stand here, after TPage is complete, because destroying the vector of
// unique pointers needs the full type.
TMarlevioLetter::TMarlevioLetter() = default;

TMarlevioLetter::~TMarlevioLetter() { PagesFree(); }

// A painter still recording is ended before its picture goes away. Pictures, references and
// pointers handed out by Page, PageRecording and PageRecordings are dead after this call.
void TMarlevioLetter::PagesFree()
{
  for (auto& page : FPages)
    if (page->Painter.isActive())
      page->Painter.end();
  FPages.clear();
  FPagesCount = 0;
  if (FTimer)
    FTimer->stop();
}

const QPicture& TMarlevioLetter::PageRecording(int index) const
{
  Q_ASSERT(index >= 1 && index <= FPagesCount);
  // At least one page must exist. An index outside the range is pulled to the nearest page, so
  // with two pages 5 gives page 2.
  return FPages[size_t(std::clamp(index, 1, FPagesCount) - 1)]->Recording;
}

// The pointers lead into the pages themselves and hold until the next PagesFree or BuildPages.
std::vector<const QPicture*> TMarlevioLetter::PageRecordings() const
{
  std::vector<const QPicture*> list;
  for (const auto& page : FPages)
    list.push_back(&page->Recording);
  return list;
}

const QImage& TMarlevioLetter::Page(int index)
{
  TPage& page = *FPages[size_t(std::clamp(index, 1, FPagesCount) - 1)];
  // A null image marks a page not painted yet. Rebuilding makes new page objects, so an outdated
  // picture cannot survive a change of the fields.
  if (page.Image.isNull()) {
    page.Image = RenderPrintPage(page.Recording, QSize(LetterPageWidth, LetterPageHeight));
    // A4 across 2480 pixels: the files say so, and a viewer shows the page at paper size.
    page.Image.setDotsPerMeterX(qRound(LetterDpi / 0.0254));
    page.Image.setDotsPerMeterY(qRound(LetterDpi / 0.0254));
  }
  return page.Image;
}

QByteArray TMarlevioLetter::PageJpeg(int index, int quality)
{
  const TPage& page = *FPages[size_t(std::clamp(index, 1, FPagesCount) - 1)];
  // A picture the preview has already painted is used as it is, which saves playing the recording
  // again.
  if (!page.Image.isNull())
    return JpegBytes(page.Image, quality);
  const QSize size(LetterPageWidth, LetterPageHeight);
  TJpegStripEncoder encoder(size, quality, false, LetterDpi);
  QImage strip(LetterPageWidth, LetterStripRows, QImage::Format_RGB32);
  // 3437 rows in steps of 256 make 13 full strips and a last one starting at row 3328. That one
  // has only 109 valid rows, and the std::min below keeps the rest of the strip out of the file.
  for (int top = 0; top < LetterPageHeight; top += LetterStripRows) {
    RenderPrintStrip(strip, page.Recording, size, top);
    if (!encoder.AddRows(strip, std::min(LetterStripRows, LetterPageHeight - top)))
      return {};
  }
  return encoder.Finish();
}

// The newest page, on which all head and body drawing takes place. It needs at least one page, and
// its painter is closed once FinishPages has run.
QPainter& TMarlevioLetter::Canvas() { return FPages.back()->Painter; }

void TMarlevioLetter::SetFont(int size, bool bold, bool italic, const QString& family)
{
  // A family given once stays in force for later calls without one. Whoever switches it for a
  // single text has to switch it back, as DrawFaxHead does.
  if (!family.isEmpty())
    FFamily = family;
  QFont font(MapFontFamily(FFamily));
  // The sizes were chosen for a canvas that turns points into pixels at 96 dpi; the page's
  // own 300 dpi would make every text three times as large.
  font.setPixelSize(MulDiv(size, 96, 72));
  font.setBold(bold);
  font.setItalic(italic);
  font.setKerning(false);
  // Earlier pages are still open while later ones are composed and get the font too. What they
  // have already recorded does not change, and FinishPages sets its own fonts.
  for (auto& page : FPages)
    if (page->Painter.isActive())
      page->Painter.setFont(font);
}

int TMarlevioLetter::TextWidth(const QString& text) const
{
  // Measures with the font in force, so SetFont has to come before any call whose result places
  // other text.
  return FPages.empty() ? 0 : QFontMetrics(FPages.back()->Painter.font()).horizontalAdvance(text);
}

// Callers give the top of the line, but drawText wants the baseline, hence the added ascent.
void TMarlevioLetter::TextOut(int x, int y, const QString& text)
{
  QPainter& p = Canvas();
  p.drawText(x, y + QFontMetrics(p.font()).ascent(), text);
}

void TMarlevioLetter::RightText(int right, int y, const QString& text) { TextOut(right - TextWidth(text), y, text); }

// Returns true only when a picture was drawn; the fax head uses false to print the word "Fax"
// instead. The logo is not scaled: one picture pixel covers one page pixel.
bool TMarlevioLetter::DrawLogo(const QString& path, int x, int y)
{
  QImage logo;
  switch (ReadLogo(path, logo)) {
  case TLogo::Missing: return false;
  case TLogo::Broken:
    // Only the last reported path is remembered, so a different broken file brings a new message.
    if (FReportedLogo != path) {
      FReportedLogo = path;
      ShowMessageBox(
          QStringLiteral("Die Datei \"%1\" ist kein lesbares Bild.\nDer Brief wird ohne dieses Logo erstellt.").arg(path),
          MB::ICONEXCLAMATION, MB::OK);
    }
    return false;
  case TLogo::Ok: break;
  }
  Canvas().drawImage(x, y, logo);
  return true;
}

// The lift raises the footer by 50 pixels to free the row at 3270 for the additional text. Text
// made of blanks only counts as none.
int TMarlevioLetter::FooterLift() const
{
  return ShowAdditionalText && !AdditionalText.trimmed().isEmpty() ? 50 : 0;
}

int TMarlevioLetter::BodyBottom() const
{
  // The body ends just above the footer line: 3100 against a line at 3120, or 3060 against 3070
  // when the footer is lifted.
  if (FStyle == sBusiness && LetterBelow)
    return FooterLift() == 50 ? 3060 : 3100;
  return 3300;
}

QRect TMarlevioLetter::BodyBox() const { return QRect(QPoint(BodyLeft, BodyTop), QPoint(BodyRight, BodyBottom())); }

// The page must be in FPages before SetFont and Canvas are used, as both work on that list. The
// order of painting matters too: the white ground first, then the footer, frame and fold mark.
void TMarlevioLetter::NewPage()
{
  auto page = std::make_unique<TPage>();
  page->Painter.begin(&page->Recording);
  // White first: the recording is played onto white paper and white pictures alike.
  page->Painter.fillRect(QRect(0, 0, LetterPageWidth, LetterPageHeight), Qt::white);
  page->Painter.setBrush(Qt::NoBrush);
  page->Painter.setPen(QPen(Qt::black, PenWidth));
  page->Painter.setRenderHint(QPainter::Antialiasing);
  page->Painter.setRenderHint(QPainter::TextAntialiasing);
  // The page's edges fix the recording's bounds, so a page plays at the same scale
  // whatever is drawn on it.
  page->Recording.setBoundingRect(QRect(0, 0, LetterPageWidth, LetterPageHeight));
  FPages.push_back(std::move(page));
  ++FPagesCount;
  // Also puts the letter's font back in force, whatever family an earlier page ended with.
  SetFont(32, false, false, LetterFont);
  QPainter& p = Canvas();

  if (LetterBelow && FStyle == sBusiness) {
    const int a = FooterLift();
    p.setPen(QPen(Grey, PenWidth));
    p.drawLine(220, 3120 - a, 2200, 3120 - a);
    p.setPen(QPen(Qt::black, PenWidth));
    SetFont(24);
    const int y0 = 3150 - a;
    // Draws one footer column from y0 down. An empty value takes no row, so the entries below it
    // move up.
    const auto column = [&](int x, const QList<std::pair<QString, QString>>& lines) {
      int y = y0;
      for (const auto& [label, value] : lines)
        if (Present(value)) {
          TextOut(x, y, label + value);
          y += 40;
        }
    };
    const TFromData& f = FromData;
    column(220, {{{}, f.Firma}, {{}, f.Name}, {{}, f.Street}, {{}, f.Place}});
    column(900, {{QStringLiteral("Telefon: "), f.Phone}, {QStringLiteral("Telefax: "), f.Fax},
                 {QStringLiteral("E-Mail: "), f.Mail}, {QStringLiteral("Internet: "), f.Web}});
    column(1600, {{{}, f.BankName}, {QStringLiteral("BLZ "), f.BankCode}, {QStringLiteral("Konto "), f.BankNumber},
                  {QStringLiteral("USt-IdNr. "), f.UStIdNr}});
    if (a == 50)
      TextOut(220, 3270, AdditionalText);
    // The footer used size 24; the page is handed back with the size the body text uses.
    SetFont(32);
  }
  if (FStyle == sFax)
    p.drawRect(QRect(QPoint(180, 180), QPoint(2340, 3220)));
  if (LetterFold && FStyle != sFax)
    p.drawLine(10, 1150, 40, 1150);
}

void TMarlevioLetter::DrawFaxHead()
{
  QPainter& p = Canvas();
  SetFont(40, false, false, QStringLiteral("Times New Roman"));
  // The lines meet the frame NewPage drew at 180 and 2340 across and 180 at the top, so the two
  // sets of numbers must change together.
  for (const QLine& l : {QLine(180, 540, 1200, 540), QLine(180, 760, 1200, 760), QLine(180, 920, 2340, 920),
                         QLine(1200, 180, 1200, 920), QLine(180, 1170, 2340, 1170), QLine(180, 1380, 2340, 1380)})
    p.drawLine(l);
  if (!DrawLogo(FromData.FaxLogo, 190, 210)) {
    SetFont(160, true, true, QStringLiteral("Arial"));
    TextOut(500, 232, QStringLiteral("Fax"));
    // SetFont has made Arial the family in force; without this line the fields below, which name
    // no family, would come out in Arial.
    FFamily = QStringLiteral("Times New Roman");
  }
  // Draws a label and puts the value right behind it. The label's width is measured while its own
  // font is still set; after the change to size 40 the value would start at the wrong place.
  const auto field = [&](int y, const QString& label, int labelSize, bool labelBold, const QString& value) {
    SetFont(labelSize, labelBold);
    TextOut(220, y, label);
    const int x = 220 + TextWidth(label);
    SetFont(40);
    TextOut(x, y, value);
  };
  field(600, QStringLiteral("An: "), 40, true, LetterFaxName);
  SetFont(36);
  TextOut(220, 670, QStringLiteral("Faxnummer: ") + LetterFaxNumber);
  field(820, QStringLiteral("Datum: "), 40, true, LetterHeadLines[4]);
  field(980, QStringLiteral("Betreff: "), 40, true, LetterSubject);
  SetFont(36);
  // The number is left open here because the body is not laid out yet. FinishPages adds it behind
  // this label and repeats its position, font and size, so a change here has to be made there as
  // well.
  TextOut(220, 1060, QStringLiteral("Seiten: "));

  const int boxes[] = {250, 538, 930, 1380, 1730};
  const char* const marks[] = {"Dringend", "Zur Erledigung", "Zur Stellungnahme", "Zur Kenntnis", "Mit Dank zurück"};
  SetFont(28, true);
  for (int i = 0; i < 5; ++i) {
    p.drawRect(QRect(boxes[i], 1260, 30, 30));
    TextOut(boxes[i] + 60, 1255, QString::fromUtf8(marks[i]));
  }

  SetFont(40, true);
  TextOut(1240, 240, QStringLiteral("Von:"));
  SetFont(40);
  const TFromData& f = FromData;
  int y = 340;
  // A hidden entry neither draws nor moves y. Street and place pass true and keep their rows even
  // when empty; the 100 after the place sets the connections apart.
  const auto line = [&](bool show, const QString& text, int step) {
    if (show) {
      TextOut(1240, y, text);
      y += step;
    }
  };
  line(Present(f.Firma), f.Firma, 50);
  line(Present(f.Name), f.Name, 50);
  line(true, f.Street, 50);
  line(true, f.Place, 100);
  line(Present(f.Phone), QStringLiteral("Tel.: ") + f.Phone, 50);
  line(Present(f.Fax), QStringLiteral("Fax: ") + f.Fax, 50);
  if (Present(f.Mail))
    y += 20;
  line(Present(f.Mail), QStringLiteral("E-Mail: ") + f.Mail, 50);
  line(Present(f.Web), QStringLiteral("Internet: ") + f.Web, 50);
  SetFont(32, false, false, LetterFont);
}

void TMarlevioLetter::DrawConnections(int y, int phoneGap)
{
  const TFromData& f = FromData;
  // The extra gap counts only when its value is there. From y = 650 with a phone gap of 20 and all
  // four filled in, the lines stand at 670, 720, 790 and 840.
  const auto right = [&](const QString& value, const QString& label, int extra) {
    if (!Present(value))
      return;
    y += extra;
    RightText(2280, y, label + value);
    y += 50;
  };
  right(f.Phone, QStringLiteral("Tel.: "), phoneGap);
  right(f.Fax, QStringLiteral("Fax: "), 0);
  right(f.Mail, QStringLiteral("E-Mail: "), 20);
  right(f.Web, QStringLiteral("Internet: "), 0);
}

// Company and name close up when empty, while street and place always take their rows. With both
// names the four lines stand at 200, 250, 300 and 350.
void TMarlevioLetter::DrawStandardHead()
{
  const TFromData& f = FromData;
  SetFont(32);
  int y = 200;
  for (const QString& s : {f.Firma, f.Name})
    if (Present(s)) {
      TextOut(220, y, s);
      y += 50;
    }
  TextOut(220, y, f.Street);
  TextOut(220, y + 50, f.Place);

  DrawConnections(200, 0);
}

void TMarlevioLetter::DrawBusinessHead()
{
  const TFromData& f = FromData;
  // The result is not needed: without a logo its place stays white and the rest keeps its
  // position.
  DrawLogo(f.Logo, 220, 200);
  SetFont(42, true);
  RightText(2280, 250, f.Firma);
  SetFont(30);
  RightText(2280, 550, f.Street);
  RightText(2280, 600, f.Place);
  DrawConnections(650, 20);

  SetFont(24);
  TextOut(220, 1115, QStringLiteral("Ihr Zeichen, Ihre Nachricht"));
  TextOut(820, 1115, QStringLiteral("Unser Zeichen, Unsere Nachricht"));
  TextOut(1420, 1115, QStringLiteral("Telefon, Name"));
  // The date under this caption is drawn by DrawAddressWindow, which therefore has to follow this
  // head.
  TextOut(2020, 1115, QStringLiteral("Datum"));
  SetFont(30);
  TextOut(220, 1150, LetterHeadLines[1]);
  TextOut(820, 1150, LetterHeadLines[2]);
  TextOut(1420, 1150, LetterHeadLines[3]);
}

void TMarlevioLetter::DrawAddressWindow()
{
  const TFromData& f = FromData;
  SetFont(24);
  // The sender line over the window: the parts that are filled in, one dot between two;
  // an empty street or place left dots standing alone at the end.
  QStringList parts;
  // Blanks alone count as empty, but a part that is kept goes in untrimmed.
  for (const QString& part : {f.Firma, f.Name, f.Street, f.Place})
    if (Present(part.trimmed()))
      parts.append(part);
  const QString back = parts.join(QStringLiteral(" • "));
  TextOut(220, 570, back);
  QPainter& p = Canvas();
  p.setPen(QPen(Grey, PenWidth));
  // The line is as long as the sender text because size 24 is still in force while it is measured.
  p.drawLine(220, 620, 220 + TextWidth(back), 620);
  p.setPen(QPen(Qt::black, PenWidth));

  SetFont(32);
  // Five or more entries start one row higher, so five from 700 and four from 750 both end with
  // the row at 900. Empty entries count for this choice though they are not drawn.
  int y = LetterAdress.size() >= 5 ? 700 : 750;
  for (const QString& line : LetterAdress)
    if (Present(line)) {
      TextOut(220, y, line);
      y += 50;
    }

  SetFont(30);
  if (FStyle == sStandard) {
    // In the standard style the date follows the address, so its height depends on the number of
    // lines drawn. Entry 5, when filled, goes before it as "..., den ...".
    const QString date = LetterHeadLines[5].isEmpty() ? LetterHeadLines[4]
                                                      : LetterHeadLines[5] + QStringLiteral(", den ") + LetterHeadLines[4];
    RightText(2280, y, date);
  } else {
    TextOut(2020, 1150, LetterHeadLines[4]);
  }
  if (Present(LetterSubject)) {
    SetFont(32, true);
    TextOut(220, 1310, LetterSubject);
  }
}

namespace {

// A paragraph broken into the lines it takes in the box: at blanks, a word wider than the
// box at the character that no longer fits. An empty paragraph is one empty line.
QStringList WrapParagraph(const QString& paragraph, const QFontMetrics& fm, int width)
{
  QStringList lines;
  QString line;
  const auto fits = [&](const QString& s) { return fm.horizontalAdvance(s) <= width; };
  // The split keeps empty parts, so several blanks in a row survive, and an empty paragraph yields
  // one empty word that ends up as one empty line.
  const QStringList words = paragraph.split(QLatin1Char(' '));
  for (int w = 0; w < words.size(); ++w) {
    QString word = words[w];
    const QString candidate = w == 0 ? word : line + QLatin1Char(' ') + word;
    if (fits(candidate)) {
      line = candidate;
      continue;
    }
    if (w > 0 && !line.isEmpty()) {
      lines << line;
      line.clear();
    }
    // Cuts off the longest piece that fits. Since n starts at 1, at least one character leaves the
    // word in each round, and the loop ends even if a single character is wider than the box.
    while (!fits(word)) {
      int n = 1;
      while (n < word.size() && fits(word.left(n + 1)))
        ++n;
      lines << word.left(n);
      word = word.mid(n);
    }
    // The rest of a cut word opens the next line, and the words after it may still join it.
    line = word;
  }
  lines << line;
  return lines;
}

} // namespace

// Collects wrapped lines in pending and paints them in one go when the page is full or the text
// ends. Paragraphs are kept whole where possible; top and pending always describe the newest page.
void TMarlevioLetter::DrawBody()
{
  SetFont(32, false, false, LetterFont);
  const int bottom = BodyBottom();
  const QFontMetrics fm(Canvas().font());
  const int lineHeight = fm.height();
  const int width = BodyRight - BodyLeft;

  // Every paragraph as its wrapped lines; measuring and drawing use the same lines, so
  // what was measured to fit is what is drawn.
  std::vector<QStringList> paragraphs;
  for (const QString& paragraph : LetterLines) {
    QString text = paragraph;
    // With the carriage return gone, a CR LF pair breaks the line once.
    text.remove(QLatin1Char('\r'));
    // A line break inside an entry starts a new line, as in the box of a text engine.
    for (const QString& part : text.split(QLatin1Char('\n')))
      paragraphs.push_back(WrapParagraph(part, fm, width));
  }

  int top = BodyTop;
  QStringList pending;
  const auto draw = [&] {
    QPainter& p = Canvas();
    p.save();
    // The clip is undone by restore below. If it stayed, the page number FinishPages draws at the
    // top of later pages would be cut away.
    p.setClipRect(QRect(QPoint(BodyLeft, top), QPoint(BodyRight, bottom)));
    int y = top;
    for (const QString& line : pending) {
      p.drawText(BodyLeft, y + fm.ascent(), line);
      y += lineHeight;
    }
    p.restore();
    pending.clear();
  };
  // Keeps 50 pixels free above the bottom. On page 1 of a standard letter that leaves 3250 - 1470
  // = 1780 pixels, on the next page 3250 - 220 = 3030.
  const auto fitsWith = [&](qsizetype lines) { return top + lines * lineHeight <= bottom - 50; };
  const auto nextPage = [&]() -> bool {
    // At the limit the remaining text is dropped and DrawBody ends. The pages painted so far stay
    // and BuildPages still finishes them.
    if (FPagesCount >= LetterMaxPages) {
      Services().Messages->Beep();
      ShowMessageBox(LetterPageLimitText(), MB::ICONINFORMATION, MB::OK);
      return false;
    }
    NewPage();
    SetFont(32, false, false, LetterFont);
    top = NextPageTop;
    return true;
  };

  for (size_t i = 0; i < paragraphs.size(); ++i) {
    QStringList lines = paragraphs[i];
    if (fitsWith(pending.size() + lines.size())) {
      pending += lines;
      continue;
    }
    // With nothing pending the page is still free, so a long paragraph is split right here instead
    // of leaving an empty page behind.
    if (!pending.isEmpty()) {
      // The paragraph goes to the next page whole, as far as it fits there.
      draw();
      if (!nextPage())
        return;
    }
    // A paragraph taller than the rest of the box is split between two lines and carried
    // on, so no line is cut off at the bottom.
    while (!fitsWith(lines.size())) {
      qsizetype fit = 0;
      while (fitsWith(fit + 1))
        ++fit;
      // At least one line goes on each page, or a line taller than the box would keep the loop
      // from advancing through the text.
      fit = std::max<qsizetype>(fit, 1);
      pending = lines.mid(0, fit);
      lines = lines.mid(fit);
      draw();
      if (!nextPage())
        return;
    }
    // The remainder opens this page, and the following paragraphs are added below it while they
    // fit.
    pending = lines;
  }
  draw();
}

// Adds what depends on the final page count and then closes every painter. After this the
// recordings are complete and nothing more can be drawn on them.
void TMarlevioLetter::FinishPages()
{
  if (FStyle == sFax && !FPages.empty()) {
    QPainter& p = FPages.front()->Painter;
    QFont font(MapFontFamily(QStringLiteral("Times New Roman")));
    font.setPixelSize(MulDiv(36, 96, 72));
    p.setFont(font);
    const QFontMetrics fm(font);
    // Measured with the same font as the label in DrawFaxHead, so the number lands directly behind
    // "Seiten: ".
    p.drawText(220 + fm.horizontalAdvance(QStringLiteral("Seiten: ")), 1060 + fm.ascent(), QString::number(FPagesCount));
  }
  QFont number(MapFontFamily(LetterFont));
  number.setPixelSize(MulDiv(28, 96, 72));
  const QFontMetrics fm(number);
  // Page 1 carries no number; the others show one such as "- 2 -", centred on half the page width,
  // 1240.
  for (int i = 2; i <= FPagesCount; ++i) {
    QPainter& p = FPages[size_t(i - 1)]->Painter;
    p.setFont(number);
    const QString text = QStringLiteral("- ") + QString::number(i) + QStringLiteral(" -");
    p.drawText(LetterPageWidth / 2 - fm.horizontalAdvance(text) / 2, 20 + fm.ascent(), text);
  }
  for (auto& page : FPages)
    page->Painter.end();
}

void TMarlevioLetter::BuildPages()
{
  PagesFree();
  FPagesIndex = 1;
  NewPage();
  switch (FStyle) {
  case sFax: DrawFaxHead(); break;
  case sStandard:
    DrawStandardHead();
    DrawAddressWindow();
    break;
  case sBusiness:
    DrawBusinessHead();
    DrawAddressWindow();
    break;
  }
  DrawBody();
  FinishPages();
  // A single page stops the timer, so an owner has to refresh its page buttons itself after such a
  // build.
  if (FTimer) {
    if (FPagesCount > 1)
      FTimer->start();
    else
      FTimer->stop();
  }
}

// Saves the pages as they were last built, so a caller who changed fields runs BuildPages first.
// The first failure ends the work and errorText, which may be null, names the file concerned.
bool TMarlevioLetter::WritePages(const QString& fileName, TLetterFileKind kind, QString* errorText)
{
  const auto fail = [&](const QString& name, const QString& reason) {
    if (errorText)
      *errorText = FileNotSavedText(name, reason);
    return false;
  };
  if (FPagesCount == 0)
    return fail(fileName, QStringLiteral("Der Brief hat keine Seiten."));
  if (kind == TLetterFileKind::Pdf) {
    // The recorded pages painted into the PDF: the words stay text in their fonts, lines
    // stay lines and a logo is a picture of its own, as sharp as the printer can make them.
    const std::vector<const QPicture*> pages = PageRecordings();
    QString reason;
    if (!WritePdfDrawing(fileName, QStringLiteral("Marlevio-Brief"),
                         [&pages](QPainter& painter, QPagedPaintDevice& pdf) {
                           return PlayPrintPagesInShape(painter, pdf, pages);
                         },
                         &reason))
      return fail(fileName, reason);
    return true;
  }
  const QStringList names = LetterOutputFiles(fileName, kind, FPagesCount);
  // Apart from PDF there is one name per page, so entry i belongs to page i + 1.
  for (int i = 0; i < names.size(); ++i) {
    TSafeSave file(names[i]);
    if (!file.Open())
      return fail(names[i], file.ErrorText());
    bool written = false;
    if (kind == TLetterFileKind::Jpeg) {
      const QByteArray jpeg = PageJpeg(i + 1, 90);
      // A short write counts as a failure, as does empty data from the encoder.
      written = !jpeg.isEmpty() && file.Device().write(jpeg) == jpeg.size();
    } else
      written = Page(i + 1).save(&file.Device(), kind == TLetterFileKind::Bmp ? "BMP" : "PNG");
    if (!written) {
      // The reason is read before Cancel so that it describes the failed write. If the device
      // reports no error, the picture itself could not be encoded.
      const QString reason = file.Device().error() != QFileDevice::NoError
                                 ? FileErrorText(file.Device())
                                 : QStringLiteral("Das Bild ließ sich nicht umwandeln.");
      file.Cancel();
      return fail(names[i], reason);
    }
    if (!file.Commit())
      return fail(names[i], file.ErrorText());
  }
  return true;
}
