// The letter's pages played onto the recording device: heads, address window, footer,
// fold mark and fax frame by style, the body spread over at most three pages, and the
// picture and PDF files of a save read back (the PDF by poppler's tools).

#include "FakeServices.h"
#include "JpegPdf.h"
#include "MarlevioLetter.h"
#include "PrintRecorder.h"
#include "ScratchMount.h"
#include "TestMain.h"
#include "ToolOutput.h"

#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QImage>
#include <QRegularExpression>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <cmath>


namespace {

// The tests below expect these values word for word in heads, footer and PDF text, so a change
// here has to be made there too. Neither Logo nor FaxLogo is set; a test that needs a picture sets
// its own path.
TFromData Sender()
{
  TFromData f;
  f.Firma = QStringLiteral("Hansen Büro GmbH");
  f.Name = QStringLiteral("Karla Hansen");
  f.Street = QStringLiteral("Lindenweg 4");
  f.Place = QStringLiteral("24103 Kiel");
  f.Phone = QStringLiteral("0431 12345");
  f.Fax = QStringLiteral("0431 12346");
  f.Mail = QStringLiteral("post@hansen-buero.de");
  f.Web = QStringLiteral("www.hansen-buero.de");
  f.BankName = QStringLiteral("Förde Sparkasse");
  f.BankCode = QStringLiteral("21050170");
  f.BankNumber = QStringLiteral("1234567");
  f.UStIdNr = QStringLiteral("DE123456789");
  return f;
}

// A letter of the given style with the sender above and count paragraphs of some lines
// each; each paragraph names its number, so its words can be found on the pages.
struct TLetter : TMarlevioLetter {
  // Only fills the fields and composes nothing: a test changes what it needs afterwards and then
  // calls BuildPages itself. With the default of 0 paragraphs no body line is added.
  explicit TLetter(TStyle style, int paragraphs = 0)
  {
    FStyle = style;
    FromData = Sender();
    LetterAdress = {QStringLiteral("Firma Berg"), QStringLiteral("Herr Jens Berg"), QStringLiteral("Hafenstraße 1"),
                    QStringLiteral("20457 Hamburg")};
    LetterSubject = QStringLiteral("Angebot");
    // Entry 4 is the date. Entry 5, left alone here, takes a place: the heads test sets it to
    // "Kiel" and gets "Kiel, den 15.12.2026".
    LetterHeadLines[4] = QStringLiteral("15.12.2026");
    for (int i = 1; i <= paragraphs; ++i)
      LetterLines << Paragraph(i, 3);
  }
  // Makes lines * 8 words parted by single blanks, so Paragraph(2, 1) runs from "Absatz2Wort0" to
  // "Absatz2Wort7". The line count is only nominal, as the letter breaks the text by its own
  // width. No word repeats within a letter as long as the paragraph numbers differ, which is what
  // lets a lost or doubled line be noticed.
  static QString Paragraph(int number, int lines)
  {
    QStringList words;
    for (int w = 0; w < lines * 8; ++w)
      words << QStringLiteral("Absatz%1Wort%2").arg(number).arg(w);
    return words.join(QLatin1Char(' '));
  }
  // Pages count from 1. The recording comes back by value, so a pointer from Find is good only
  // while the caller keeps that recording in a variable.
  TPageRecording Recorded(int page) const { return RecordPage(PageRecording(page)); }
};

// Body text is told from heads and footer by the word "Absatz", which Paragraph puts into each
// word. The texts keep the order of the recording; fromTop 0 takes the whole page below its upper
// edge.
QStringList BodyTexts(const TPageRecording& r, int fromTop)
{
  QStringList texts;
  for (const TRecordedText& t : r.Texts)
    if (t.Top >= fromTop && t.Text.contains(QStringLiteral("Absatz")))
      texts << t.Text;
  return texts;
}

// Empties the folder left by an earlier run before making it anew, so a listing shows only what
// the present test wrote. The path ends in a slash, and callers append file names directly.
QString Folder(const QString& name)
{
  const QString dir = TestHome() + QStringLiteral("/letters/") + name + QLatin1Char('/');
  QDir(dir).removeRecursively();
  QDir().mkpath(dir);
  return dir;
}

} // namespace

TEST(MarlevioLetter, RecipientLinesStartByTheirCountAndCloseUpEmptyOnes)
{
  // Declared before the letters, so it outlives them and receives whatever messages they raise.
  TFakeServices fake;
  const struct {
    const char* Case;
    QStringList Address;
    // The first row depends on the number of entries, empty ones included: four start at 750, five
    // at 700. An empty entry takes no row of its own, so "A", "", "C", "", "E" starts at 700 as
    // five entries do and then stands at 700, 750 and 800.
    QList<double> Tops;
  } cases[] = {
      {"four lines", {"A", "B", "C", "D"}, {750, 800, 850, 900}},
      {"five lines", {"A", "B", "C", "D", "E"}, {700, 750, 800, 850, 900}},
      {"an empty line in between", {"A", "", "C", "D"}, {750, 800, 850}},
      {"five entries, two empty", {"A", "", "C", "", "E"}, {700, 750, 800}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Case);
    TLetter letter(sStandard);
    letter.LetterAdress = c.Address;
    letter.BuildPages();
    const TPageRecording page = letter.Recorded(1);
    QList<double> tops;
    for (const QString& line : c.Address)
      if (!line.isEmpty()) {
        const TRecordedText* t = page.Find(line);
        ASSERT_NE(t, nullptr) << line.toStdString();
        EXPECT_EQ(t->X, 220);
        // 32 points are 32 * 96 / 72 = 42.67 pixels, rounded to 43.
        EXPECT_EQ(t->PixelSize, 43); // size 32 at 96 dpi, whatever the screen
        tops << t->Top;
      }
    EXPECT_EQ(tops, c.Tops);
    // The date follows the last recipient line, right-aligned to 2280.
    const TRecordedText* date = page.Find(QStringLiteral("15.12.2026"));
    ASSERT_NE(date, nullptr);
    // The date moves with the lines really drawn, not with a fixed row: after 750, 800, 850 it
    // stands at 900, after four full lines at 950.
    EXPECT_EQ(date->Top, c.Tops.back() + 50);
  }
}

TEST(MarlevioLetter, BusinessFooterMovesUpForTheAdditionalLine)
{
  TFakeServices fake;
  const struct {
    const char* Case;
    TStyle Style;
    bool Below, ShowAdd;
    QString AddText;
    // Row of the line above the footer. The additional text lifts it by 50, from 3120 to 3070, and
    // the body has to end above it: at 3060 instead of 3100. Without a footer the body may run
    // down to 3300.
    int Separator; // 0: no footer
    int BodyBottom;
  } cases[] = {
      {"business, extra line", sBusiness, true, true, QStringLiteral("Geschäftsführerin: Karla Hansen"), 3070, 3060},
      {"business, extra line wanted but blank", sBusiness, true, true, QStringLiteral("   "), 3120, 3100},
      {"business, extra line not wanted", sBusiness, true, false, QStringLiteral("Geschäftsführerin"), 3120, 3100},
      {"business without footer", sBusiness, false, true, QStringLiteral("Geschäftsführerin"), 0, 3300},
      {"standard never has one", sStandard, true, true, QStringLiteral("Geschäftsführerin"), 0, 3300},
      {"nor has a fax", sFax, true, true, QStringLiteral("Geschäftsführerin"), 0, 3300},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Case);
    TLetter letter(c.Style);
    letter.LetterBelow = c.Below;
    letter.ShowAdditionalText = c.ShowAdd;
    letter.AdditionalText = c.AddText;
    letter.BuildPages();
    EXPECT_EQ(letter.BodyBox().bottom(), c.BodyBottom);
    const TPageRecording page = letter.Recorded(1);
    const TRecordedText* phone = page.Find(QStringLiteral("Telefon: 0431 12345"));
    // Without a footer neither its phone line nor the additional text may appear, even where the
    // text was asked for. The remaining checks measure from the separator and have no meaning
    // here.
    if (c.Separator == 0) {
      EXPECT_EQ(phone, nullptr);
      EXPECT_EQ(page.Find(c.AddText), nullptr);
      continue;
    }
    EXPECT_TRUE(page.HasLine(220, c.Separator, 2200, c.Separator));
    ASSERT_NE(phone, nullptr);
    // The footer's rows hang on the separator, so they move up with it: the first is at 3150 for
    // 3120 and at 3100 for 3070.
    const int y0 = c.Separator + 30;
    EXPECT_EQ(phone->Top, y0);
    EXPECT_EQ(phone->X, 900);
    // The firm's name stands on the page twice, in the head and in the footer. Asking for the
    // texts of a given row keeps the two apart, which a search by the words alone could not do.
    EXPECT_TRUE(page.TextsAt(y0).contains(QStringLiteral("Hansen Büro GmbH")));
    EXPECT_TRUE(page.TextsAt(250).contains(QStringLiteral("Hansen Büro GmbH"))); // the head's firm
    EXPECT_EQ(page.Find(QStringLiteral("Förde Sparkasse"))->Top, y0);
    EXPECT_EQ(page.Find(QStringLiteral("USt-IdNr. DE123456789"))->Top, y0 + 120);
    EXPECT_EQ(page.Find(QStringLiteral("Internet: www.hansen-buero.de"))->Top, y0 + 120);
    const TRecordedText* extra = page.Find(c.AddText);
    // Only the first case has an additional text that is both wanted and not blank. Its line at
    // 3270 lies 170 below the footer's first row at 3100.
    if (c.Separator == 3070) {
      ASSERT_NE(extra, nullptr);
      EXPECT_EQ(extra->Top, 3270);
    } else {
      EXPECT_EQ(extra, nullptr);
    }
  }
}

TEST(MarlevioLetter, FoldMarkOnEveryLetterPageNeverOnAFax)
{
  TFakeServices fake;
  for (TStyle style : {sStandard, sBusiness, sFax})
    for (bool fold : {true, false}) {
      SCOPED_TRACE(testing::Message() << "style " << style << " fold " << fold);
      // Sixty paragraphs fill three pages in each style, so the mark is also looked for on the
      // pages that follow the first.
      TLetter letter(style, 60);
      letter.LetterFold = fold;
      letter.BuildPages();
      ASSERT_EQ(letter.FPagesCount, 3);
      for (int i = 1; i <= 3; ++i) {
        const TPageRecording page = letter.Recorded(i);
        // Compares presence with expectation in both directions: a mark missing from a letter
        // fails just as one drawn on a fax or with LetterFold off.
        EXPECT_EQ(page.HasLine(10, 1150, 40, 1150), fold && style != sFax) << "page " << i;
      }
    }
}

TEST(MarlevioLetter, LongBodyStopsAtThreePagesWithOneMessage)
{
  for (TStyle style : {sBusiness, sFax}) {
    SCOPED_TRACE(style);
    // Made anew for each style, so that the counts of boxes and beeps below start at zero and
    // belong to one BuildPages.
    TFakeServices fake;
    TLetter letter(style, 80);
    letter.BuildPages();
    ASSERT_EQ(letter.FPagesCount, 3);
    ASSERT_EQ(fake.Messages.Boxes.size(), 1u);
    EXPECT_EQ(fake.Messages.Last().Text, LetterPageLimitText());
    EXPECT_TRUE(fake.Messages.Last().Text.startsWith(QStringLiteral("Der Brief-Assistent kann pro Schreiben 3 Seiten erstellen.\n")));
    EXPECT_EQ(fake.Messages.Beeps, 1);
    // The first page carries no number; the numbering shows from "- 2 -" on.
    EXPECT_EQ(letter.Recorded(1).Find(QStringLiteral("- 1 -")), nullptr);
    for (int i = 2; i <= 3; ++i) {
      const QString number = QStringLiteral("- %1 -").arg(i);
      const TPageRecording page = letter.Recorded(i); // Find points into it
      const TRecordedText* t = page.Find(number);
      ASSERT_NE(t, nullptr) << i;
      EXPECT_EQ(t->Top, 20);
      QFont font(QStringLiteral("DejaVu Sans"));
      font.setPixelSize(37);
      // The number is centred on 1240, half of the page's 2480 pixels, so the test has to measure
      // with the same font and pixel size as the page. A text 101 wide would start at 1240 - 50 =
      // 1190, as the halving drops the remainder.
      EXPECT_EQ(t->X, 1240 - QFontMetrics(font).horizontalAdvance(number) / 2);
      // The body continues at 220 on the later pages.
      EXPECT_FALSE(BodyTexts(page, 220).isEmpty());
    }
    if (style == sFax) {
      // A fax states its number of pages on page 1, as a text of its own to the right of the
      // label. It must be the count after the cut at three pages, not what the whole body would
      // have needed.
      const TPageRecording first = letter.Recorded(1);
      const TRecordedText* label = first.Find(QStringLiteral("Seiten: "));
      const TRecordedText* count = first.Find(QStringLiteral("3"));
      ASSERT_NE(label, nullptr);
      ASSERT_NE(count, nullptr);
      EXPECT_EQ(count->Top, 1060);
      EXPECT_GT(count->X, 220);
    }
  }
}

TEST(MarlevioLetter, EveryLineOfTheBodyStandsOnceAndInsideItsBox)
{
  const struct {
    const char* Case;
    QStringList Body;
    // The three-page case fills the limit without passing it, so no case here may raise the
    // message about the page limit.
    int Pages;
  } cases[] = {
      {"empty body: the head only", {}, 1},
      {"short body", {TLetter::Paragraph(1, 2), QString(), TLetter::Paragraph(2, 1)}, 1},
      // A paragraph taller than a whole box after a short one: the short one keeps page
      // 1, the tall one runs over pages 2 and 3 without losing a line.
      {"oversized paragraph", {TLetter::Paragraph(1, 1), TLetter::Paragraph(2, 70)}, 3},
      {"oversized first paragraph", {TLetter::Paragraph(1, 40)}, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Case);
    TFakeServices fake;
    TLetter letter(sBusiness);
    letter.LetterLines = c.Body;
    letter.BuildPages();
    EXPECT_EQ(letter.FPagesCount, c.Pages);
    EXPECT_TRUE(fake.Messages.Boxes.empty());
    // Gathers the words of all pages in drawing order. Comparing this list with the words put in
    // catches a lost line, a doubled one and a wrong order alike, page breaks included.
    QStringList drawn;
    for (int i = 1; i <= letter.FPagesCount; ++i) {
      const TPageRecording page = letter.Recorded(i);
      for (const TRecordedText& t : page.Texts)
        if (t.Text.contains(QStringLiteral("Absatz"))) {
          // On page 1 the body starts below the subject, at 1470 or lower; later pages have no
          // such head and start at 220.
          EXPECT_GE(t.Top, i == 1 ? 1470 : 220);
          // The baseline is checked rather than the top, and it has to keep 50 clear of the box's
          // lower edge, so a last line cannot reach into the footer.
          EXPECT_LE(t.Baseline, letter.BodyBox().bottom() - 50) << t.Text.toStdString();
          EXPECT_EQ(t.X, 220);
          drawn += t.Text.split(QLatin1Char(' '));
        }
    }
    QStringList words;
    for (const QString& p : c.Body)
      if (!p.isEmpty())
        words += p.split(QLatin1Char(' '));
    EXPECT_EQ(drawn, words);
  }
  // The short paragraph stays alone on page 1 when the tall one follows.
  TFakeServices fake;
  TLetter letter(sBusiness);
  letter.LetterLines = {TLetter::Paragraph(1, 1), TLetter::Paragraph(2, 70)};
  letter.BuildPages();
  // Taken from row 0 so that the whole page is searched: a line of the second paragraph counts
  // wherever it stands on page 1.
  const QStringList first = BodyTexts(letter.Recorded(1), 0);
  ASSERT_FALSE(first.isEmpty());
  EXPECT_TRUE(first.join(' ').contains(QStringLiteral("Absatz1Wort0")));
  EXPECT_FALSE(first.join(' ').contains(QStringLiteral("Absatz2")));
}

TEST(MarlevioLetter, HeadsOfTheThreeStyles)
{
  TFakeServices fake;
  {
    // Standard: the e-mail line 20 further down than the step; none without mail.
    TLetter letter(sStandard);
    letter.BuildPages();
    TPageRecording page = letter.Recorded(1);
    EXPECT_EQ(page.Find(QStringLiteral("Fax: 0431 12346"))->Top, 250);
    // One step of 50 below the fax line would be 300; the extra 20 makes it 320, and the next line
    // follows at 370. Without a mail address the extra falls away too, and the Internet line takes
    // the 300.
    EXPECT_EQ(page.Find(QStringLiteral("E-Mail: post@hansen-buero.de"))->Top, 320);
    EXPECT_EQ(page.Find(QStringLiteral("Internet: www.hansen-buero.de"))->Top, 370);
    EXPECT_EQ(page.Find(QStringLiteral("Hansen Büro GmbH • Karla Hansen • Lindenweg 4 • 24103 Kiel"))->Top, 570);
    EXPECT_EQ(page.Find(QStringLiteral("Angebot"))->Top, 1310);
    {
      // Without street and place the sender line ends with the name, not with lone dots.
      TLetter bare(sStandard);
      bare.FromData.Street.clear();
      // A place of blanks only has to count as missing, just like the cleared street.
      bare.FromData.Place = QStringLiteral(" ");
      bare.BuildPages();
      const TPageRecording barePage = bare.Recorded(1);
      const TRecordedText* sender = barePage.Find(QStringLiteral("Hansen Büro GmbH • Karla Hansen"));
      ASSERT_NE(sender, nullptr) << barePage.TextList().join(QLatin1Char('|')).toStdString();
      EXPECT_EQ(sender->Top, 570);
    }
    EXPECT_TRUE(page.Find(QStringLiteral("Angebot"))->Bold);
    letter.FromData.Mail.clear();
    letter.LetterHeadLines[5] = QStringLiteral("Kiel");
    // The same letter is composed a second time: BuildPages has to work from the fields as they
    // are now and leave nothing of the earlier head behind.
    letter.BuildPages();
    page = letter.Recorded(1);
    EXPECT_EQ(page.Find(QStringLiteral("Internet: www.hansen-buero.de"))->Top, 300);
    EXPECT_NE(page.Find(QStringLiteral("Kiel, den 15.12.2026")), nullptr);
  }
  {
    TLetter letter(sFax);
    letter.LetterFaxName = QStringLiteral("Firma Berg");
    letter.LetterFaxNumber = QStringLiteral("040 998877");
    // A path to no file at all is passed over silently, unlike a file that exists but holds no
    // picture, which the logo test expects to be reported.
    letter.FromData.FaxLogo = QStringLiteral("/nonexistent/fax.png");
    letter.BuildPages();
    const TPageRecording page = letter.Recorded(1);
    const TRecordedText* fax = page.Find(QStringLiteral("Fax"));
    ASSERT_NE(fax, nullptr);
    EXPECT_EQ(fax->X, 500);
    EXPECT_EQ(fax->Top, 232);
    EXPECT_TRUE(fax->Bold && fax->Italic);
    EXPECT_EQ(page.Find(QStringLiteral("Faxnummer: 040 998877"))->Top, 670);
    EXPECT_EQ(page.Find(QStringLiteral("Zur Kenntnis"))->X, 1440);
    EXPECT_EQ(page.Find(QStringLiteral("Von:"))->Top, 240);
    // The sum follows the sender's lines downwards and comes to 710. Its last 20 is the same extra
    // distance before the e-mail line as in the standard head.
    EXPECT_EQ(page.Find(QStringLiteral("E-Mail: post@hansen-buero.de"))->Top, 340 + 50 + 50 + 50 + 100 + 50 + 50 + 20);
    EXPECT_TRUE(page.HasLine(1200, 180, 1200, 920));
    EXPECT_TRUE(fake.Messages.Boxes.empty()); // a missing logo file is no fault
  }
}

TEST(MarlevioLetter, ALogoThatIsNoPictureIsToldAndLeftOut)
{
  const QString dir = Folder(QStringLiteral("logo"));
  const QString broken = dir + QStringLiteral("logo.png");
  QFile f(broken);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  // The file has a picture's name but plain words inside, so it can be found and opened, and only
  // the decoding fails.
  f.write("kein Bild");
  f.close();
  QImage good(120, 40, QImage::Format_RGB32);
  good.fill(Qt::blue);
  ASSERT_TRUE(good.save(dir + QStringLiteral("good.png")));

  TFakeServices fake;
  TLetter letter(sBusiness);
  letter.FromData.Logo = broken;
  letter.BuildPages();
  letter.BuildPages(); // told once, not at every composition
  ASSERT_EQ(fake.Messages.Boxes.size(), 1u);
  EXPECT_TRUE(fake.Messages.Last().Text.contains(broken));
  EXPECT_TRUE(letter.Recorded(1).Images.isEmpty());
  // The rest of the page is still composed after the failure; only the picture is absent.
  EXPECT_NE(letter.Recorded(1).Find(QStringLiteral("Angebot")), nullptr);

  // A new path is tried again in spite of the earlier failure. The picture is drawn at its own
  // size of 120 by 40, not scaled to fill a frame.
  letter.FromData.Logo = dir + QStringLiteral("good.png");
  letter.BuildPages();
  ASSERT_EQ(letter.Recorded(1).Images.size(), 1);
  EXPECT_EQ(letter.Recorded(1).Images[0], QRectF(220, 200, 120, 40));
}

TEST(MarlevioLetter, OutputNamesFollowTheFilterAndThePageCount)
{
  const struct {
    const char* Chosen;
    TLetterFileKind Kind;
    // The page count matters only for pictures: one page keeps the plain name, several get _1, _2
    // and so on before the suffix. A PDF holds all pages in one file and gets no number.
    int Pages;
    QStringList Files;
  } cases[] = {
      {"/d/Brief_141216", TLetterFileKind::Jpeg, 1, {"/d/Brief_141216.jpg"}},
      {"/d/Brief_141216.JPG", TLetterFileKind::Jpeg, 2, {"/d/Brief_141216_1.JPG", "/d/Brief_141216_2.JPG"}},
      {"/d/brief.txt", TLetterFileKind::Jpeg, 1, {"/d/brief.txt.jpg"}},
      {"/d/brief.png", TLetterFileKind::Bmp, 1, {"/d/brief.png.bmp"}},
      {"/d/brief", TLetterFileKind::Png, 3, {"/d/brief_1.png", "/d/brief_2.png", "/d/brief_3.png"}},
      {"/d/brief", TLetterFileKind::Pdf, 3, {"/d/brief.pdf"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Chosen);
    // The suffix is settled first, then the page numbers are put before it. A suffix that fits the
    // kind is kept in its own case, as with ".JPG"; any other is taken as part of the name, so
    // "brief.png" saved as BMP becomes "brief.png.bmp".
    const QString name = LetterFileName(QString::fromLatin1(c.Chosen), c.Kind);
    EXPECT_EQ(LetterOutputFiles(name, c.Kind, c.Pages), c.Files);
  }
}

TEST(MarlevioLetter, SavedPicturesReadBack)
{
  TFakeServices fake;
  // Clears the whole tree once; the loop then makes a folder of its own for each format and letter
  // length.
  Folder(QStringLiteral("save"));
  const struct {
    int Paragraphs;
    QStringList Files; // for "Brief.<ext>"
  } letters[] = {
      {2, {QStringLiteral("Brief.%1")}},
      {15, {QStringLiteral("Brief_1.%1"), QStringLiteral("Brief_2.%1")}},
  };
  for (const auto& l : letters) {
    TLetter letter(sBusiness, l.Paragraphs);
    letter.BuildPages();
    // Ties the expected file names to the layout: if fonts or margins change the page count, the
    // test stops here instead of failing on names.
    ASSERT_EQ(letter.FPagesCount, l.Files.size());
    for (const char* ext : {"jpg", "png", "bmp"}) {
      SCOPED_TRACE(ext);
      const QString folder = Folder(QStringLiteral("save/%1-%2").arg(ext).arg(l.Paragraphs));
      const TLetterFileKind kind = ext[0] == 'j' ? TLetterFileKind::Jpeg
                                   : ext[0] == 'p' ? TLetterFileKind::Png
                                                   : TLetterFileKind::Bmp;
      QString error;
      ASSERT_TRUE(letter.WritePages(LetterFileName(folder + QStringLiteral("Brief"), kind), kind, &error))
          << error.toStdString();
      QStringList expected;
      for (const QString& f : l.Files)
        expected << f.arg(QLatin1String(ext));
      // Equality of the whole listing also fails on a file too many, such as a numbered page
      // beside the unnumbered one.
      EXPECT_EQ(QDir(folder).entryList(QDir::Files, QDir::Name), expected);
      for (const QString& file : expected) {
        const QImage image(folder + file);
        EXPECT_EQ(image.size(), QSize(2480, 3437)) << file.toStdString();
        // Image files keep the resolution in whole dots per metre: 300 dpi is stored as 11811, and
        // 11811 * 0.0254 = 299.9994, hence the rounding.
        EXPECT_EQ(qRound(image.dotsPerMeterX() * 0.0254), 300) << file.toStdString();
      }
    }
  }
}

namespace {

// How alike two pictures of one size are, after both are averaged down by factor: the
// correlation of their grey values, 1 for the same drawing. Two painters give letters of
// slightly different weight, which this leaves out; a page shifted, stretched or set in
// other fonts puts its ink elsewhere and falls far below.
double Likeness(const QImage& a, const QImage& b, int factor)
{
  // The division drops remainders: 1240 by 1718 with factor 8 becomes 155 by 214. Both pictures
  // are brought to the size worked out from the first, so their pixels can be compared one to one.
  const QSize small(a.width() / factor, a.height() / factor);
  const QImage sa = a.scaled(small, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).convertToFormat(QImage::Format_Grayscale8);
  const QImage sb = b.scaled(small, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).convertToFormat(QImage::Format_Grayscale8);
  double sumA = 0, sumB = 0, sumAA = 0, sumBB = 0, sumAB = 0;
  const double n = double(small.width()) * small.height();
  for (int y = 0; y < small.height(); ++y)
    for (int x = 0; x < small.width(); ++x) {
      const double va = qGray(sa.pixel(x, y)), vb = qGray(sb.pixel(x, y));
      sumA += va;
      sumB += vb;
      sumAA += va * va;
      sumBB += vb * vb;
      sumAB += va * vb;
    }
  // These are sums rather than means; the missing division by n cancels out in the quotient. For
  // the greys 0, 255 against 255, 0 the covariance is 0 - 255 * 255 / 2 = -32512.5 and each
  // variance 32512.5, which gives -1.
  const double cov = sumAB - sumA * sumB / n;
  const double varA = sumAA - sumA * sumA / n, varB = sumBB - sumB * sumB / n;
  // A picture of one single grey has no variance and would lead to a division by zero. It counts
  // as unlike, so an empty page cannot pass, not even against another empty one.
  return varA > 0 && varB > 0 ? cov / std::sqrt(varA * varB) : 0.0;
}

} // namespace

// A letter saved as PDF is the letter's own painting: its words are text in the letter's
// fonts, embedded, the logo a picture of its own, each page A4 and drawn as the preview
// shows it, in its proportions (not stretched to the sheet's height).
TEST(MarlevioLetter, APdfHoldsTheWordsInTheirFontsAndLooksAsThePreview)
{
  TFakeServices fake;
  if (QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty())
    GTEST_SKIP() << "poppler-utils missing";
  const QString dir = Folder(QStringLiteral("pdf"));
  QImage logo(300, 120, QImage::Format_RGB32);
  // The colours change from pixel to pixel. With y up to 119 green ends at 159 and blue at 81,
  // both within a byte; red starts over at x = 256.
  for (int y = 0; y < logo.height(); ++y)
    for (int x = 0; x < logo.width(); ++x)
      logo.setPixel(x, y, qRgb(x % 256, 40 + y, 200 - y));
  ASSERT_TRUE(logo.save(dir + QStringLiteral("logo.png")));
  // Eighty paragraphs are more than three pages can take, so the PDF is checked on full pages. The
  // message this raises goes to the fake.
  TLetter three(sBusiness, 80);
  three.FromData.Logo = dir + QStringLiteral("logo.png");
  three.BuildPages();
  ASSERT_EQ(three.FPagesCount, 3);
  const QString pdf = dir + QStringLiteral("Brief.pdf");
  QString error;
  ASSERT_TRUE(three.WritePages(pdf, TLetterFileKind::Pdf, &error)) << error.toStdString();
  QDir().mkpath(TestBinaryDir() + QStringLiteral("/screenshots"));
  // QFile::copy does not overwrite, so a copy from an earlier run would otherwise stay in place.
  QFile::remove(TestBinaryDir() + QStringLiteral("/screenshots/letter-three-pages.pdf"));
  QFile::copy(pdf, TestBinaryDir() + QStringLiteral("/screenshots/letter-three-pages.pdf"));

  const QString info = ToolOutput(QStringLiteral("pdfinfo"), {pdf});
  EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+3\\n")))) << info.toStdString();
  EXPECT_TRUE(info.contains(QStringLiteral("(A4)"))) << info.toStdString();
  EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Title:\\s+Marlevio-Brief\\n")))) << info.toStdString();

  // Every word of every page, where the page has it.
  for (int i = 1; i <= 3; ++i) {
    SCOPED_TRACE(i);
    const QString n = QString::number(i);
    const QString text = ToolOutput(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"),
                                                                  QStringLiteral("-f"), n, QStringLiteral("-l"), n, pdf,
                                                                  QStringLiteral("-")});
    // The recording of the same page says which words to expect, so a word that slipped to a
    // neighbouring page of the PDF is noticed as well.
    const QStringList body = BodyTexts(three.Recorded(i), 0);
    ASSERT_FALSE(body.isEmpty());
    for (const QString& line : body)
      for (const QString& word : line.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        ASSERT_TRUE(text.contains(word)) << word.toStdString() << "\n" << text.toStdString();
    if (i == 1) {
      for (const char* head : {"Hansen Büro GmbH", "Angebot", "Herr Jens Berg", "Förde Sparkasse", "USt-IdNr. DE123456789"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(head))) << head;
    } else {
      // The page number "- i -"; poppler leaves out the narrow blanks.
      EXPECT_TRUE(QString(text).remove(QLatin1Char(' ')).contains(QStringLiteral("-%1-").arg(i))) << text.toStdString();
    }
  }

  // The fonts the letter was drawn in, each embedded.
  const QStringList fonts = ToolOutput(QStringLiteral("pdffonts"), {pdf}).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  ASSERT_GE(fonts.size(), 4) << fonts.join('\n').toStdString(); // two header lines, regular and bold
  EXPECT_TRUE(fonts.join('\n').contains(QStringLiteral("DejaVuSans-Bold"))) << fonts.join('\n').toStdString();
  // Skips the tool's two header lines. In each remaining row the pattern reads the last columns:
  // "yes" for embedded, then subset and Unicode map either way, then the two numbers of the
  // object.
  for (const QString& row : fonts.mid(2)) {
    EXPECT_TRUE(row.contains(QStringLiteral("DejaVuSans"))) << row.toStdString();
    EXPECT_TRUE(row.contains(QRegularExpression(QStringLiteral("\\s+yes\\s+(yes|no)\\s+(yes|no)\\s+\\d+\\s+\\d+$"))))
        << "embedded: " << row.toStdString();
  }

  // The logo is the only picture, at its own pixels.
  const QStringList images = ToolOutput(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf}).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  // Two header lines and one row. A second row would mean that the logo was repeated on a later
  // page or that a page was stored as a picture instead of text.
  ASSERT_EQ(images.size(), 3) << images.join('\n').toStdString();
  EXPECT_TRUE(images[2].contains(QRegularExpression(QStringLiteral("^\\s*1\\s+\\d+\\s+image\\s+300\\s+120\\s"))))
      << images[2].toStdString();

  // Each page rendered by poppler against the preview's picture of it: A4 at 150 dpi is
  // 1240 pixels across, the letter's 3437 rows take the top 1718 of its 1754, the rest
  // white. Stretched to the sheet's height, the last lines would stand 35 pixels lower.
  ToolOutput(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("150"), QStringLiteral("-png"), pdf,
                                       dir + QStringLiteral("render")});
  QDir().mkpath(TestBinaryDir() + QStringLiteral("/screenshots"));
  for (int i = 1; i <= 3; ++i) {
    SCOPED_TRACE(i);
    const QImage render = QImage(dir + QStringLiteral("render-%1.png").arg(i)).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(render.width(), 1240);
    // A4 is 297 mm high, which is 1753.9 pixels at 150 dpi; a renderer may round that up a little
    // further, so only the lower bound is fixed.
    ASSERT_GE(render.height(), 1754);
    render.save(TestBinaryDir() + QStringLiteral("/screenshots/letter-pdf-page%1.png").arg(i));
    // The page is halved from 2480 by 3437, and the odd half row of 1718.5 is dropped. The
    // rendering is cut to the same 1718 rows, so like is set against like.
    const QImage preview = three.Page(i).scaled(1240, 1718, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // Alike as 0.98 here; stretched to the sheet 0.5, four pixels lower 0.7.
    EXPECT_GT(Likeness(render.copy(0, 0, 1240, 1718), preview, 8), 0.95);
    int ink = 0;
    // Starts two rows below the letter's 1718, leaving room for a softened edge, and counts only
    // greys below 250 as ink.
    for (int y = 1720; y < render.height(); ++y)
      for (int x = 0; x < render.width(); ++x)
        ink += qGray(render.pixel(x, y)) < 250;
    EXPECT_EQ(ink, 0) << "the strip below the letter's page stays white";
  }
}

// A save paints the pages a strip at a time; any seam, shift or lost row between the
// strips would make the bytes differ from those of the page painted whole.
TEST(MarlevioLetter, APagePaintedStripByStripIsThePagePaintedWhole)
{
  TFakeServices fake;
  TLetter letter(sBusiness, 15);
  letter.ShowAdditionalText = true;
  // Adds the lowest line of the footer, so the strips near the foot of the page have something to
  // reproduce as well.
  letter.AdditionalText = QStringLiteral("Geschäftsführerin: Karla Hansen");
  letter.BuildPages();
  ASSERT_EQ(letter.FPagesCount, 2);
  for (int i = 1; i <= letter.FPagesCount; ++i) {
    SCOPED_TRACE(i);
    // The order of the calls carries the test: Page(i) paints the page whole, and a PageJpeg after
    // it takes that painted page. Were Page called first, the comparison would no longer involve
    // the strips.
    const QByteArray strips = letter.PageJpeg(i, 80); // the page is not painted yet
    const QImage decoded = QImage::fromData(strips, "JPG");
    EXPECT_EQ(decoded.size(), QSize(2480, 3437));
    EXPECT_EQ(qRound(decoded.dotsPerMeterX() * 0.0254), 300);
    // Both sides need the same quality of 80, as another value gives other bytes for the same
    // picture. EXPECT_TRUE on the comparison keeps a failure from printing both files.
    EXPECT_TRUE(strips == JpegBytes(letter.Page(i), 80));
    EXPECT_TRUE(strips == letter.PageJpeg(i, 80)); // now from the painted page
  }
}

TEST(MarlevioLetter, AReadOnlyFolderGivesTheErrorAndWritesNothing)
{
  TFakeServices fake;
  const QString dir = Folder(QStringLiteral("readonly"));
  TScratchMount mount(dir + QStringLiteral("ro"), 1 << 20);
  if (!mount.MakeUnwritable())
    GTEST_SKIP() << "root without a read-only medium writes everywhere";
  // The letter is short so that it stays on one page: the JPEG then bears exactly the name checked
  // below. With two pages the files would be "Brief_1.jpg" and "Brief_2.jpg", and looking for
  // "Brief.jpg" would prove nothing.
  TLetter letter(sStandard, 2);
  letter.BuildPages();
  for (TLetterFileKind kind : {TLetterFileKind::Jpeg, TLetterFileKind::Pdf}) {
    SCOPED_TRACE(int(kind));
    const QString name = LetterFileName(dir + QStringLiteral("ro/Brief"), kind);
    QString error;
    EXPECT_FALSE(letter.WritePages(name, kind, &error));
    // The error has to name the file, so that the user learns which path could not be written.
    EXPECT_TRUE(error.contains(name)) << error.toStdString();
    EXPECT_FALSE(QFile::exists(name));
  }
}
