// Our RTF reader and the plain-text decoding: the text and its formats as a document
// gets them, the skipped destinations, the limits.
#include "DocumentsTestSupport.h"
#include "Errors.h"
#include "RtfReader.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>

#include <gtest/gtest.h>

namespace {

// Paragraph ends and line breaks both come back as "\n" here, and a no-break space as an ordinary
// one, because toPlainText() flattens them. A test that must tell them apart has to look at the
// blocks instead.
QString TextOf(const QByteArray& rtf)
{
  QTextDocument doc;
  ReadRtf(rtf, doc);
  return doc.toPlainText();
}

// The format at the first occurrence of a word.
QTextCharFormat FormatAt(const QTextDocument& doc, const QString& word)
{
  // find() matches inside words and ignores case, so a word asked for must not occur earlier in
  // the text as part of another one.
  const QTextCursor found = doc.find(word);
  EXPECT_FALSE(found.isNull()) << word.toStdString();
  QTextCursor c(const_cast<QTextDocument*>(&doc));
  // charFormat() describes the character before the cursor, so the cursor goes one past the start
  // of the word to get the format of its first letter.
  c.setPosition(found.selectionStart() + 1);
  return c.charFormat();
}

} // namespace

TEST(RtfReader, TextOfFixtures)
{
  const struct {
    const char* name;
    const char* rtf;
    const char* text;
  } rows[] = {
      {"paragraphs, line and tab", "{\\rtf1\\ansi Erste\\par Zweite\\line Dritte\\tab Ende}",
       "Erste\nZweite\nDritte\tEnde"},
      {"hex through Windows-1252", "{\\rtf1 Gr\\'fc\\'dfe \\'80 \\'84x\\'93}", "Grüße € „x“"},
      {"unicode with one fallback", "{\\rtf1 \\u8364?uro \\u-4064?}", "€uro \uF020"},
      {"unicode with two fallbacks", "{\\rtf1\\uc2 \\u252\\'fc\\'fcber}", "über"},
      {"fallback count is per group", "{\\rtf1 {\\uc2 \\u228xx}\\u246?}", "äö"},
      {"escapes", "{\\rtf1 a\\{b\\}c\\\\d\\~e}", "a{b}c\\d e"},
      {"font and colour tables are no text",
       "{\\rtf1{\\fonttbl{\\f0\\fswiss Arial;}{\\f1 Courier New;}}{\\colortbl;\\red255\\green0\\blue0;}Text}",
       "Text"},
      {"ignorable destinations and pictures skipped",
       "{\\rtf1 A{\\*\\generator Writer;}B{\\pict\\pngblip 89504e47}C{\\*\\unknown {nested} x}D}", "ABCD"},
      {"info, header and style sheet skipped",
       "{\\rtf1{\\info{\\title Titel}}{\\stylesheet{\\s0 Normal;}}{\\header Kopf}Inhalt}", "Inhalt"},
      {"binary data skipped", "{\\rtf1 a\\bin3 {}\\}", "a"},
      {"unbalanced groups", "{\\rtf1 a}}}b{{c", "abc"},
      {"no rtf at all reads nothing special", "plain", "plain"},
      {"a cut control word", "{\\rtf1 x\\", "x"},
      {"newlines in the source are no text", "{\\rtf1 a\r\nb\nc}", "abc"},
      {"quotes and dashes", "{\\rtf1 \\ldblquote x\\rdblquote \\endash \\emdash \\bullet}", "\u201Cx\u201D\u2013\u2014\u2022"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(TextOf(r.rtf), QString::fromUtf8(r.text));
  }
}

// Checks the text of the blocks, since the plain text would show \line and \par alike: only \par
// starts a second block.
TEST(RtfReader, LineBreaksStayInTheirParagraph)
{
  QTextDocument doc;
  ReadRtf("{\\rtf1 a\\line b\\par c\\~d}", doc);
  EXPECT_EQ(doc.blockCount(), 2);
  EXPECT_EQ(doc.firstBlock().text(), QString("a") + QChar::LineSeparator + "b");
  EXPECT_EQ(doc.lastBlock().text(), QString("c") + QChar(0x00A0) + "d");
}

TEST(RtfReader, FormatsOfFixture)
{
  QTextDocument doc;
  // \fs counts half points, so 24 is 12 pt and 40 is 20 pt. The colour table starts with an empty
  // entry, which takes index 0 and makes red 1 and blue 2. Of two blanks after a control word, the
  // first ends the word and the second is text.
  ReadRtf("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\froman Times New Roman;}{\\f1\\fswiss Arial;}}"
          "{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}"
          "\\f0\\fs24 normal {\\b fett} {\\i kursiv\\i0  gerade} {\\ul unter\\ulnone  ohne} "
          "{\\f1\\fs40 gross} {\\cf1 rot} {\\cf2 blau} \\b an\\b0  aus\\plain  schlicht}",
          doc);
  EXPECT_EQ(doc.toPlainText(), "normal fett kursiv gerade unter ohne gross rot blau an aus schlicht");
  const struct {
    const char* word;
    bool bold, italic, underline;
    double points;
    const char* family;
  } rows[] = {
      {"normal", false, false, false, 12, "Times New Roman"},
      {"fett", true, false, false, 12, "Times New Roman"},
      {"kursiv", false, true, false, 12, "Times New Roman"},
      {"gerade", false, false, false, 12, "Times New Roman"},
      {"unter", false, false, true, 12, "Times New Roman"},
      {"ohne", false, false, false, 12, "Times New Roman"},
      {"gross", false, false, false, 20, "Arial"},
      {"an", true, false, false, 12, "Times New Roman"},
      {"aus", false, false, false, 12, "Times New Roman"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.word);
    const QTextCharFormat f = FormatAt(doc, r.word);
    EXPECT_EQ(f.fontWeight() == QFont::Bold, r.bold);
    EXPECT_EQ(f.fontItalic(), r.italic);
    EXPECT_EQ(f.fontUnderline(), r.underline);
    EXPECT_DOUBLE_EQ(f.fontPointSize(), r.points);
    // value(0) gives an empty string if no family is set, so a missing font fails the comparison
    // instead of indexing past the end.
    EXPECT_EQ(f.fontFamilies().toStringList().value(0), QString::fromUtf8(r.family));
  }
  EXPECT_EQ(FormatAt(doc, "rot").foreground().color(), QColor(255, 0, 0));
  EXPECT_EQ(FormatAt(doc, "blau").foreground().color(), QColor(0, 0, 255));
  // Text without \cf must carry no colour property at all, not merely a black one.
  EXPECT_FALSE(FormatAt(doc, "normal").hasProperty(QTextFormat::ForegroundBrush));
}

TEST(RtfReader, DeepNestingIsBoundedAndHugeNumbersAreClamped)
{
  QByteArray deep = "{\\rtf1 ";
  for (int i = 0; i < 100000; ++i)
    deep += "{\\b ";
  deep += "tief";
  for (int i = 0; i < 100000; ++i)
    deep += "}";
  // This text follows the closing braces but is still inside the outermost group, so it shows up
  // only if the reader pairs all the braces, however deep they go.
  deep += " flach}";
  EXPECT_EQ(TextOf(deep), "tief flach");
  // Only the length is compared: out-of-range numbers must neither stop the reader nor add or
  // swallow text beyond these three characters.
  EXPECT_EQ(TextOf("{\\rtf1 \\fs99999999999999999999 x\\u99999999999999 \\uc-5 y\\cf-3 z}").size(), 3);
}

TEST(PlainText, Utf8OrWindows1252)
{
  // The literal is split before the "e" because a hex escape takes in every hex digit that follows
  // it.
  EXPECT_EQ(DecodePlainText("Gr\xC3\xBC\xC3\x9F" "e", false), "Grüße");
  // FC and DF do not form valid UTF-8, so the whole text is read as Windows-1252, where 80 is the
  // euro sign.
  EXPECT_EQ(DecodePlainText("Gr\xFC\xDF" "e \x80", false), "Grüße €");
  EXPECT_EQ(DecodePlainText("\xEF\xBB\xBFmit BOM", false), "mit BOM");
  // The limit cut an ü in half: still UTF-8, the half character dropped.
  EXPECT_EQ(DecodePlainText("Gr\xC3\xBC\xC3", true), "Grü");
  // With the same bytes but no cut reported, the lone C3 at the end makes the text invalid as
  // UTF-8, so each byte becomes its own character.
  EXPECT_EQ(DecodePlainText("Gr\xC3\xBC\xC3", false), QString::fromUtf8("GrÃ¼Ã"));
}

TEST(PlainText, OnlyTheFirst64KBAreRead)
{
  ResetArea();
  const QString big = OutsideRoot() + "gross.txt";
  QByteArray bytes(200 * 1024, 'a');
  // The marker lies at 70 KB, past the limit, and replaces four bytes, so the size stays 200 KB.
  bytes.replace(70 * 1024, 4, "ENDE");
  WriteFile(big, bytes);
  QTextDocument doc;
  LoadTextDocument(big, doc);
  EXPECT_EQ(doc.toPlainText().size(), 64 * 1024);
  EXPECT_FALSE(doc.toPlainText().contains("ENDE"));

  const QString rtf = OutsideRoot() + "brief.rtf";
  WriteFile(rtf, "{\\rtf1 Sehr geehrte\\par Damen}");
  // The document is used again, so the comparison also shows that loading replaces the earlier
  // content.
  LoadTextDocument(rtf, doc);
  EXPECT_EQ(doc.toPlainText(), "Sehr geehrte\nDamen");
  // A file named .rtf that holds plain text shows as text.
  WriteFile(rtf, "nur Text\r\nzweite Zeile");
  LoadTextDocument(rtf, doc);
  EXPECT_EQ(doc.toPlainText(), "nur Text\nzweite Zeile");
  EXPECT_THROW(LoadTextDocument(OutsideRoot() + "fehlt.txt", doc), EFOpenError);
}
