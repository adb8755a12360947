// A help page on paper: laid out over as many sheets as it needs (no line lost or doubled
// at a sheet's end), each with the page's heading and its number, and printed through the
// printer choice into a real PDF file read back by poppler.
#include "FakeServices.h"
#include "PrintHelpPages.h"
#include "PrintHelpUnit.h"
#include "PrintJob.h"
#include "PrintPages.h"
#include "PrintRecorder.h"
#include "PrinterChangeUnit.h"
#include "TestMain.h"
#include "VarUnit.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTextDocument>

#include <gtest/gtest.h>

namespace {

// The full stop after the number matters to the searches below: without it, "Absatz 1" would also
// be found inside "Absatz 10". A count of 0 leaves the heading alone.
QString Paragraphs(int count)
{
  QString html = QStringLiteral("<h1>Neuer Termin</h1>");
  for (int i = 1; i <= count; ++i)
    html += QStringLiteral("<p>Absatz %1.</p>").arg(i);
  return html;
}

// Returns only the standard output. A program that cannot be started gives an empty string, which
// then fails the checks on its text.
QString RunTool(const QString& program, const QStringList& args)
{
  QProcess p;
  p.start(program, args);
  p.waitForFinished(30000);
  return QString::fromUtf8(p.readAllStandardOutput());
}

// The text area of a sheet, in page units: what lies outside belongs to another sheet.
bool InBody(const TRecordedText& t) { return t.Top >= 250 && t.Top < PrintPageHeight - 300; }

} // namespace

// Every sheet is replayed through the recorder, and the body texts of all sheets are tallied in
// one map. A lost line then counts 0 and a doubled one 2, since operator[] gives 0 for a text that
// was never seen.
TEST(HelpPrintSheets, EveryLineOnExactlyOneSheetWithHeadingAndNumber)
{
  // The bounds for 150 paragraphs are wide, so the row does not depend on an exact line height.
  // 6000 paragraphs must reach the limit exactly, as both bounds are the limit itself.
  const struct {
    int Paragraphs;
    int MinSheets, MaxSheets;
  } rows[] = {{0, 1, 1}, {3, 1, 1}, {150, 2, 12}, {6000, MaxHelpPrintSheets, MaxHelpPrintSheets}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Paragraphs);
    QTextDocument doc;
    doc.setHtml(Paragraphs(row.Paragraphs));
    const auto sheets = HelpPrintSheets(doc, QStringLiteral("Testprogramm - Hilfe: Neuer Termin"));
    const int count = int(sheets.size());
    EXPECT_GE(count, row.MinSheets);
    EXPECT_LE(count, row.MaxSheets);
    std::map<QString, int> seen;
    for (int i = 0; i < count; ++i) {
      SCOPED_TRACE(i + 1);
      const TPageRecording page = RecordPage(*sheets[i]);
      const TRecordedText* heading = page.Find(QStringLiteral("Testprogramm - Hilfe: Neuer Termin"));
      // An ASSERT, because the pointer is dereferenced next; the message lists what the sheet
      // holds instead.
      ASSERT_NE(heading, nullptr) << page.TextList().join(" | ").toStdString();
      EXPECT_LT(heading->Top, 250);
      // The text contains the total, so a sheet's number can only be right once the whole document
      // has been divided up.
      const TRecordedText* number = page.Find(QStringLiteral("Seite %1 von %2").arg(i + 1).arg(count));
      ASSERT_NE(number, nullptr);
      EXPECT_GT(number->Top, PrintPageHeight - 300);
      for (const TRecordedText& t : page.Texts) {
        // Headings and numbers stand outside the body and repeat from sheet to sheet, so they stay
        // out of the tally.
        if (!InBody(t))
          continue;
        ++seen[t.Text];
        EXPECT_GE(t.X, 230) << t.Text.toStdString();
        EXPECT_LT(t.X, PrintPageWidth - 236) << t.Text.toStdString();
      }
    }
    EXPECT_EQ(seen[QStringLiteral("Neuer Termin")], 1);
    // At the limit the end of the document may have no sheet left, so single paragraphs are only
    // looked for below it.
    if (count < MaxHelpPrintSheets) {
      for (int p = 1; p <= row.Paragraphs; ++p)
        EXPECT_EQ(seen[QStringLiteral("Absatz %1.").arg(p)], 1) << p;
    }
  }
}

TEST(HelpPrint, ThePageGoesThroughThePrinterChoiceIntoAPdfFile)
{
  // Only pdfinfo is looked for; pdftotext comes with the same poppler-utils package.
  if (QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty())
    GTEST_SKIP() << "poppler-utils missing";
  TFakeServices fake;
  // Starts with no printer installed and none chosen.
  fake.Printers.Names.clear();
  PrinterIndex = -1;
  PrinterName.clear();
  QTextDocument doc;
  // The closing paragraph occurs once, so finding it on the last page shows that the end of the
  // text was printed.
  doc.setHtml(Paragraphs(150) + QStringLiteral("<p>Die Erinnerung kommt zur Uhrzeit.</p>"));

  // Cancel in the printer choice prints nothing and asks for no file.
  fake.Dialogs.PushResult(MR::Cancel);
  EXPECT_FALSE(PrintHelpPage(nullptr, doc, QStringLiteral("Neuer Termin")));
  EXPECT_TRUE(fake.FileDialogs.Calls.empty());

  const QString file = TestHome() + QStringLiteral("/hilfe-neuer-termin.pdf");
  // Removes the file of an earlier run, so the tools below cannot read an old result.
  QFile::remove(file);
  // Both answers are queued before the call, because the dialogs ask for them while PrintHelpPage
  // is still running.
  fake.Dialogs.PushResult(MR::OK);
  fake.FileDialogs.Answers.push_back(file);
  ASSERT_TRUE(PrintHelpPage(nullptr, doc, QStringLiteral("Neuer Termin")));
  // Checked with ASSERT before Calls[0] is read.
  ASSERT_EQ(fake.FileDialogs.Calls.size(), 1u);
  EXPECT_TRUE(fake.FileDialogs.Calls[0].Dir.endsWith(QStringLiteral("Hilfe - Neuer Termin.pdf")))
      << fake.FileDialogs.Calls[0].Dir.toStdString();
  // Without a printer installed the choice offers the PDF file and shows no box.
  EXPECT_TRUE(fake.Messages.Boxes.empty());

  const QString info = RunTool(QStringLiteral("pdfinfo"), {file});
  EXPECT_TRUE(info.contains(QStringLiteral("Hilfe - Neuer Termin"))) << info.toStdString();
  // Takes the first word after "Pages:", so "Pages:   5" followed by further lines gives 5. If the
  // label is missing the result is 0 and the next check stops the test.
  const int pages = info.section(QStringLiteral("Pages:"), 1).simplified().section(QLatin1Char(' '), 0, 0).toInt();
  ASSERT_GE(pages, 2) << info.toStdString();
  // The options -f and -l limit the output to one page, and the final "-" sends the text to
  // standard output.
  const QString first = RunTool(QStringLiteral("pdftotext"), {"-f", "1", "-l", "1", file, "-"});
  EXPECT_TRUE(first.contains(QStringLiteral("Hilfe: Neuer Termin"))) << first.toStdString();
  EXPECT_TRUE(first.contains(QStringLiteral("Absatz 1.")));
  EXPECT_TRUE(first.contains(QStringLiteral("Seite 1 von %1").arg(pages)));
  const QString last = RunTool(QStringLiteral("pdftotext"),
                               {"-f", QString::number(pages), "-l", QString::number(pages), file, "-"});
  EXPECT_TRUE(last.contains(QStringLiteral("Die Erinnerung kommt zur Uhrzeit."))) << last.toStdString();
}

TEST(HelpPrint, TheJobTitleIsAFileName)
{
  // In the second row the slash, the colon, both quotes and the question mark each become '-',
  // while the blanks stay. A title of blanks leaves just "Hilfe", without the separator.
  const struct {
    const char* Title;
    const char* Job;
  } rows[] = {{"Neuer Termin", "Hilfe - Neuer Termin"},
              {"Ordner/Dateien: \"neu\"?", "Hilfe - Ordner-Dateien- -neu--"},
              {"  ", "Hilfe"}};
  for (const auto& row : rows)
    EXPECT_EQ(HelpPrintJobTitle(QString::fromUtf8(row.Title)), QString::fromUtf8(row.Job)) << row.Title;
}
