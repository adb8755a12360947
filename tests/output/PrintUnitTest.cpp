// The print preview with the fakes: fit modes and the timer's button states, paging,
// dragging, printing through the fake printer and the PDF path, the main window's roads.

#include "GermanLocale.h"
#include "KVT_Utils.h"
#include "PrintJob.h"
#include "PrintOptionUnit.h"
#include "PrintTermsUnit.h"
#include "PrintTestSupport.h"
#include "PrintUnit.h"
#include "PrinterChangeUnit.h"
#include "VistaQuadButton.h"
#include "WheelScrollBox.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QKeyEvent>
#include <QProcess>
#include <QScrollBar>
#include <QStandardPaths>

using namespace PrintTest;

namespace {

// Drives the print preview window through its own click and mouse handlers and looks at the page
// image, the button states, the fake printer's jobs and the PDF files written. Data comes from the
// appointment file, while the list period and the chosen printer are global variables shared with
// the window, so a test that depends on them sets them itself. The order matters: records and
// period first, then TShownPreview, because showing the window builds its pages. Answers for
// dialogs and message boxes are queued in the fakes before the click that opens them. PDF contents
// are read with the poppler tools, and tests that need them are skipped where these are missing.
QList<TTerm> ManyTerms(int count, const char* date)
{
  // The terms returned hold pointers into these strings, so they have to outlive the function;
  // with a local list the caller would read freed memory.
  static QList<QByteArray> ids;
  QList<TTerm> terms;
  for (int i = 1; i <= count; ++i) {
    ids.append(QByteArray::number(i).rightJustified(6, '0'));
    terms.append({ids.back().constData(), date, "09:00", 45, QStringLiteral("Kunde Größe"),
                  QStringLiteral("Besprechung über Änderungen")});
  }
  return terms;
}

// A preview of layout index, shown (so FormShow has built its pages) at the given size.
struct TShownPreview {
  TFormPrint Form;
  explicit TShownPreview(int index, QSize size = QSize(754, 700))
  {
    // Layout, title and day are set before show(), since the pages are built from them at that
    // moment.
    Form.PrintIndex = index;
    Form.PrintTitle = QStringLiteral("Termine drucken");
    Form.PrintWeekDay = QDate(2026, 12, 16);
    Form.show();
    Form.resize(size);
    // Lets the pending show and resize events run, so that the sizes a test reads are the final
    // ones.
    QApplication::processEvents();
  }
};

// The period of the list layout: the whole of December 2026.
void PrintDecember()
{
  // The list layout takes its period from these two globals. Set them before the preview is shown.
  PrintTermsFrom = QDateTime(QDate(2026, 12, 1), QTime(0, 0));
  PrintTermsTo = QDateTime(QDate(2026, 12, 31), QTime(23, 59));
}

QString PrintRunTool(const QString& program, const QStringList& args)
{
  QProcess p;
  p.start(program, args);
  // Waits at most 30 seconds. A tool that cannot be started leaves the output empty, so the
  // caller's text checks fail instead of the run hanging.
  p.waitForFinished(30000);
  return QString::fromUtf8(p.readAllStandardOutput());
}

bool HavePoppler() { return !QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty(); }

} // namespace

TEST(FormPrint, FitSizesForTheBox)
{
  // The page is 2480 x 3437. Mode 1 fits the width: 720 - 4 = 716, and 716 * 3437 / 2480 gives
  // 992. Mode 2 fits the height: 600 - 4 = 596, and 596 * 2480 / 3437 gives 430. Mode 3 ignores
  // the box and keeps the full size.
  const struct {
    int Mode;
    QSize Box, Image;
  } rows[] = {
      {1, QSize(720, 500), QSize(716, 992)},
      {2, QSize(900, 600), QSize(430, 596)},
      {3, QSize(720, 600), QSize(2480, 3437)},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Mode);
    EXPECT_EQ(TFormPrint::FitPageSize(row.Mode, row.Box), row.Image);
  }
}

TEST(FormPrint, FitModesAndTheTimerStates)
{
  TFakeServices fake;
  WriteTerms({});
  TShownPreview preview(2);
  TFormPrint& f = preview.Form;
  const QSize box = f.ScrollBoxPrint->size();
  // The button of the mode in use is off and the other two are on. The last row goes back to mode
  // 1, so that leaving the full size is covered too.
  const struct {
    int Mode;
    QSize Image;
    bool Fit1, Fit2, Fit3;
  } rows[] = {
      {1, TFormPrint::FitPageSize(1, box), false, true, true},
      {2, TFormPrint::FitPageSize(2, box), true, false, true},
      {3, QSize(2480, 3437), true, true, false},
      {1, TFormPrint::FitPageSize(1, box), false, true, true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Mode);
    f.FitPage(row.Mode);
    // The button states are set by the timer. It is called directly, so the test neither waits nor
    // depends on its interval.
    f.Timer1Timer();
    EXPECT_EQ(f.ImageSize(), row.Image);
    EXPECT_EQ(f.ShownPage().size(), row.Image);
    EXPECT_EQ(f.btnFitToWin1->Enabled(), row.Fit1);
    EXPECT_EQ(f.btnFitToWin2->Enabled(), row.Fit2);
    EXPECT_EQ(f.btnFitToWin3->Enabled(), row.Fit3);
    // The week plan has one page, so there is nothing to turn to in either direction.
    EXPECT_FALSE(f.btnPageBack->Enabled());
    EXPECT_FALSE(f.btnPageNext->Enabled());
  }
  // A wait cursor set while the page was drawn has to be taken back; a left-over one would stay
  // for the whole application.
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(FormPrint, OnePageHasNoPageButtonsAndUnknownLayoutsABlankPage)
{
  TFakeServices fake;
  // Neither number belongs to a layout. The preview must still have a page to show, holding the
  // footer and no other text.
  for (int index : {0, 7}) {
    SCOPED_TRACE(index);
    TShownPreview preview(index);
    EXPECT_EQ(preview.Form.PagesCount(), 1);
    EXPECT_TRUE(preview.Form.btnPageNext->isHidden());
    const TPageRecording page = RecordPage(preview.Form.Pages().Page(1));
    EXPECT_EQ(page.TextList(), QStringList{PrintFooterText()});
  }
}

TEST(FormPrint, EscapeClosesAndTheHandShowsOverThePage)
{
  TFakeServices fake;
  TShownPreview preview(0);
  TFormPrint& f = preview.Form;
  EXPECT_TRUE(HasCursor(CursorNo::Hand));
  // Equal cache keys mean the same pixmap, so this checks the very picture and not merely that
  // some cursor was set.
  EXPECT_EQ(f.ScrollBoxPrint->widget()->cursor().pixmap().cacheKey(), GetCursor(CursorNo::Hand).pixmap().cacheKey());
  EXPECT_TRUE(f.ScrollBoxPrint->MouseScrollActive());
  f.activateWindow();
  f.ScrollBoxPrint->setFocus();
  QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  // Sent to the scroll box, which has the focus: the key must reach the window from there and not
  // be used up for scrolling.
  QApplication::sendEvent(f.ScrollBoxPrint, &escape);
  EXPECT_FALSE(f.isVisible());
  EXPECT_EQ(f.result(), MR::Cancel);
  f.btnHelpClick();
  EXPECT_EQ(fake.Help.Contexts, std::vector<int>{1043});
}

TEST(FormPrint, PagesButtonsDragAndMinimumSize)
{
  TFakeServices fake;
  WriteTerms(ManyTerms(60, "10.12.2026"));
  PrintDecember();
  TShownPreview preview(3);
  TFormPrint& f = preview.Form;
  // A lower bound is enough here, because the test turns to page 3 and back to 2.
  ASSERT_GE(f.PagesCount(), 3);
  EXPECT_FALSE(f.btnPageNext->isHidden());
  // Kept as an image, to show later that turning the page changes the picture and not just
  // PageIndex.
  const QImage first = f.ShownPage();
  f.btnPageNextClick();
  f.btnPageNextClick();
  f.Timer1Timer();
  EXPECT_EQ(f.PageIndex, 3);
  EXPECT_TRUE(f.btnPageBack->Enabled());
  EXPECT_NE(f.ShownPage(), first);
  f.btnPageBackClick();
  EXPECT_EQ(f.PageIndex, 2);

  // At full size the page is larger than the box in both directions, so both scroll bars have room
  // to move.
  f.FitPage(3);
  QScrollBar* v = f.ScrollBoxPrint->verticalScrollBar();
  QScrollBar* h = f.ScrollBoxPrint->horizontalScrollBar();
  f.ImagePrintMouseDown(Qt::LeftButton, QPoint(500, 500));
  // The page follows the mouse: 20 to the left and 100 up from the press at 500, 500 give 20 and
  // 100 on the scroll bars.
  f.ImagePrintMouseMove(Qt::LeftButton, QPoint(480, 400)); // drag up and left: scroll down and right
  EXPECT_EQ(v->value(), 100);
  EXPECT_EQ(h->value(), 20);
  f.ImagePrintMouseUp();
  // (-1, -1) stands for "no button held"; as long as it is set, moving the mouse does not scroll.
  EXPECT_EQ(f.FLastDown, QPoint(-1, -1));
  f.ImagePrintMouseMove(Qt::LeftButton, QPoint(0, 0)); // no press since the release
  EXPECT_EQ(v->value(), 100);
  // A drag with the right button leaves the page where it is.
  f.ImagePrintMouseDown(Qt::RightButton, QPoint(500, 500));
  f.ImagePrintMouseMove(Qt::RightButton, QPoint(500, 300));
  EXPECT_EQ(v->value(), 100);

  // Each side is raised to 500 on its own, here from 300 and from 420.
  EXPECT_EQ(TFormPrint::FormConstrainedResize(QSize(300, 420)), QSize(500, 500));
  EXPECT_EQ(f.minimumSize(), QSize(500, 500));
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(FormPrint, PrintsEveryPageInOrderOnTheChosenFakePrinter)
{
  if (!HavePoppler())
    GTEST_SKIP() << "poppler-utils missing";
  TFakeServices fake;
  fake.Printers.Names = {QStringLiteral("Büro"), QStringLiteral("Laser")};
  WriteTerms(ManyTerms(55, "10.12.2026"));
  PrintDecember();
  TShownPreview preview(3);
  TFormPrint& f = preview.Form;
  ASSERT_EQ(f.PagesCount(), 5);
  // Page 3 is on show when printing starts. The job must still begin at page 1 and contain all
  // five.
  f.PageIndex = 3;
  f.ShowCurrentPage();
  // These globals may hold the choice of an earlier test, so they are reset before the dialog
  // opens.
  PrinterIndex = 0;
  PrinterName.clear();
  // Runs in place of the user when the printer dialog opens, and picks the second entry. The cast
  // to a reference throws if another dialog appears.
  fake.Dialogs.Push([](QDialog& d) {
    auto& change = dynamic_cast<TFormPrinterChange&>(d);
    change.ComboBox_Printer->setCurrentIndex(1);
    return int(MR::OK);
  });
  f.btnPrintClick();
  EXPECT_EQ(PrinterIndex, 1);
  EXPECT_EQ(PrinterName, QStringLiteral("Laser"));
  ASSERT_EQ(fake.Printers.Jobs.size(), 1u);
  const auto& job = fake.Printers.Jobs[0];
  EXPECT_EQ(job.Printer, QStringLiteral("Laser"));
  EXPECT_EQ(job.Title, QStringLiteral("Marlevio - Terminliste"));
  const QString info = PrintRunTool(QStringLiteral("pdfinfo"), {job.File});
  // The blanks are the column padding of pdfinfo's output and belong to the text searched for.
  EXPECT_TRUE(info.contains(QStringLiteral("Pages:           5"))) << info.toStdString();
  EXPECT_TRUE(info.contains(QStringLiteral("Marlevio - Terminliste")));
  // Each page is extracted alone with -f and -l. Its own footer number then proves the order,
  // which a search in the whole text would not.
  for (int page = 1; page <= 5; ++page) {
    SCOPED_TRACE(page);
    const QString text = PrintRunTool(QStringLiteral("pdftotext"),
                             {QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"), QString::number(page),
                              job.File, QStringLiteral("-")});
    EXPECT_TRUE(text.contains(QStringLiteral("Seite %1 von 5").arg(page))) << text.toStdString();
  }
  EXPECT_TRUE(fake.Messages.Boxes.empty());
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(FormPrint, CancelPrintsNothingAndAFailedStartSaysSo)
{
  TFakeServices fake;
  fake.Printers.Names = {QStringLiteral("Büro")};
  WriteTerms({});
  TShownPreview preview(2);
  PrinterIndex = 0;
  PrinterName = QStringLiteral("Büro");
  fake.Dialogs.PushResult(MR::Cancel);
  preview.Form.btnPrintClick();
  EXPECT_TRUE(fake.Printers.Jobs.empty());
  // Cancel must leave the printer chosen before as it was.
  EXPECT_EQ(PrinterName, QStringLiteral("Büro"));

  fake.Printers.FailStart = true;
  fake.Dialogs.PushResult(MR::OK);
  preview.Form.btnPrintClick();
  ASSERT_EQ(fake.Messages.Boxes.size(), 1u);
  EXPECT_EQ(fake.Messages.Last().Text, QString::fromUtf8(PrintStartFailedText));
  // The mask picks the icon out of the flags; the low four bits hold the buttons.
  EXPECT_EQ(fake.Messages.Last().Flags & 0xF0, MB::ICONSTOP);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);

  // The PDF entry: Cancel in the save dialog writes nothing and reports nothing.
  fake.Printers.FailStart = false;
  // With this name PrintAllPages asks for a file instead of starting a printer job.
  PrinterName = PdfPrinterName();
  // An empty name is how the fake save dialog answers Cancel.
  fake.FileDialogs.Answers.push_back(QString());
  EXPECT_FALSE(preview.Form.PrintAllPages());
  ASSERT_EQ(fake.FileDialogs.Calls.size(), 1u);
  EXPECT_EQ(fake.FileDialogs.Calls[0].Filter, QStringLiteral("PDF-Datei (*.pdf)|*.pdf"));
  // Still the one box of the failed printer start above; cancelling added none.
  EXPECT_EQ(fake.Messages.Boxes.size(), 1u);
  // A PDF that cannot be written is a failed start too.
  fake.FileDialogs.Answers.push_back(QStringLiteral("/nonexistent-folder/x.pdf"));
  EXPECT_FALSE(preview.Form.PrintAllPages());
  EXPECT_EQ(fake.Messages.Boxes.size(), 2u);
}

TEST(FormPrint, APdfNameThatGetsItsExtensionIsAskedAboutBeforeItIsReplaced)
{
  TFakeServices fake;
  WriteTerms({});
  PrintDecember();
  TShownPreview preview(2);
  PrinterName = PdfPrinterName();
  const QString kept = TestHome() + QStringLiteral("/Bericht.pdf");
  {
    // The inner block closes the file, so "alt" is on disk before the preview looks at it.
    QFile f(kept);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("alt");
  }
  // The dialog gave "Bericht"; ".pdf" makes it the existing file: asked, and No keeps it.
  fake.FileDialogs.Answers.push_back(TestHome() + QStringLiteral("/Bericht"));
  fake.Messages.Answers.push_back(ID::NO);
  EXPECT_FALSE(preview.Form.PrintAllPages());
  ASSERT_EQ(fake.Messages.Boxes.size(), 1u);
  // The question names the file with its extension added and without its folder.
  EXPECT_EQ(fake.Messages.Last().Text, QString::fromUtf8("Die Datei \"Bericht.pdf\" existiert bereits! Überschreiben?"));
  EXPECT_EQ(fake.Messages.Last().Flags & 0x0F, MB::YESNO);
  // The old bytes must be untouched: the question has to come before the file is opened for
  // writing, because opening it would empty it.
  EXPECT_EQ(FileBytes(kept), QByteArray("alt"));

  // The name given whole is asked about too (the dialog itself does not ask); Yes replaces.
  fake.FileDialogs.Answers.push_back(kept);
  fake.Messages.Answers.push_back(ID::YES);
  EXPECT_TRUE(preview.Form.PrintAllPages());
  EXPECT_EQ(fake.Messages.Boxes.size(), 2u);
  // A PDF file begins with these characters, so the old content was really replaced.
  EXPECT_TRUE(FileBytes(kept).startsWith("%PDF"));
}

TEST(FormPrint, PageLimitOfTheListShowsTheMessageOnce)
{
  TFakeServices fake;
  WriteTerms(ManyTerms(400, "10.12.2026"));
  PrintDecember();
  TShownPreview preview(3);
  EXPECT_EQ(preview.Form.PagesCount(), 10);
  // Beep and box appear once, although hundreds of entries are left over when the tenth page is
  // full.
  EXPECT_EQ(fake.Messages.Beeps, 1);
  ASSERT_EQ(fake.Messages.Boxes.size(), 1u);
  EXPECT_EQ(fake.Messages.Last().Text, QString::fromUtf8(PageLimitMessage));
}

namespace {

// The preview of layout index printed into a PDF file through the printer dialog
// without any printer installed; returns the file.
QString PrintToPdf(TFakeServices& fake, int index, const QString& name, int* pages)
{
  // With no printer installed and index -1, the PDF entry is the one choice the dialog can offer.
  fake.Printers.Names.clear();
  PrinterIndex = -1;
  PrinterName.clear();
  TShownPreview preview(index);
  *pages = preview.Form.PagesCount();
  QStringList entries;
  // The entries are captured by reference and filled while btnPrintClick runs the dialog, so they
  // are compared after that call.
  fake.Dialogs.Push([&](QDialog& d) {
    auto& change = dynamic_cast<TFormPrinterChange&>(d);
    for (int i = 0; i < change.ComboBox_Printer->count(); ++i)
      entries << change.ComboBox_Printer->itemText(i);
    // Brings the OK button up to date at once, without waiting for the timer.
    change.Timer1Timer();
    EXPECT_TRUE(change.Button_OK->Enabled());
    EXPECT_EQ(change.GetDruckerIndex(), -1);
    return int(MR::OK);
  });
  const QString file = TestHome() + QLatin1Char('/') + name;
  fake.FileDialogs.Answers.push_back(file);
  preview.Form.btnPrintClick();
  EXPECT_EQ(entries, QStringList{QStringLiteral("PDF-Datei")});
  EXPECT_EQ(PrinterName, QStringLiteral("PDF-Datei"));
  // The PDF entry is no real printer, so the index stays -1 and the name alone carries the choice.
  EXPECT_EQ(PrinterIndex, -1);
  return file;
}

// Left edge of a word in points, from the output of pdftotext -bbox. It finds the word between its
// tags, goes back to the nearest xMin before it and reads up to the closing quote, so
// xMin="48.000000" gives 48. The result is -1 if the word is missing. The output has one element
// per word, so a text with a blank is not found.
double WordLeft(const QString& bbox, const QString& word)
{
  const qsizetype at = bbox.indexOf(QStringLiteral(">") + word + QStringLiteral("</word>"));
  if (at < 0)
    return -1;
  const qsizetype start = bbox.lastIndexOf(QStringLiteral("xMin=\""), at);
  return bbox.mid(start + 6, 12).section(QLatin1Char('"'), 0, 0).toDouble();
}

} // namespace

TEST(FormPrint, EndToEndIntoAPdfFileWithoutAPrinter)
{
  if (!HavePoppler())
    GTEST_SKIP() << "poppler-utils missing";
  // Written as on a German desktop, read by poppler.
  TGermanLocale german;
  TFakeServices fake;
  QList<TTerm> terms = ManyTerms(30, "10.12.2026");
  // The preview's week is that of Wednesday, 16 December. The thirty terms on the 10th lie in the
  // week before, so the week plan needs this one; the list of December shows all 31.
  terms.append({"000900", "16.12.2026", "10:00", 120, QStringLiteral("Frau Weiß"), QStringLiteral("Übergabe")});
  WriteTerms(terms);
  PrintDecember();
  // Header is a single word, since its position is looked up with WordLeft.
  const struct {
    int Index;
    const char* File;
    QString Header;
    QStringList Texts;
  } rows[] = {
      {2, "wochenplan.pdf", QStringLiteral("Montag,"),
       {QStringLiteral("Kalenderwoche"), QStringLiteral("Frau Weiß"), QStringLiteral("Marlevio Organizer")}},
      {3, "terminliste.pdf", QStringLiteral("Terminliste"),
       {QStringLiteral("Seite 2 von 3"), QStringLiteral("Kunde Größe"), QStringLiteral("Änderungen"),
        QStringLiteral("Marlevio Organizer")}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.File);
    fake.Messages.Boxes.clear();
    int pages = 0;
    const QString file = PrintToPdf(fake, row.Index, QString::fromLatin1(row.File), &pages);
    ASSERT_TRUE(QFile::exists(file));
    EXPECT_TRUE(fake.Messages.Boxes.empty()); // no printer is no reason for a box: the PDF entry is there
    if (row.Index == 3) {
      EXPECT_EQ(pages, 3);
    }
    const QString info = PrintRunTool(QStringLiteral("pdfinfo"), {file});
    EXPECT_TRUE(info.contains(QStringLiteral("Pages:           %1").arg(pages))) << info.toStdString();
    // A4 in points. The page's 2480 units have to be scaled down to this width.
    EXPECT_TRUE(info.contains(QStringLiteral("595 x 842 pts (A4)"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QStringLiteral("Title:           ") + PrintJobTitle(row.Index))) << info.toStdString();
    // The encoding is given because PrintRunTool reads the output as UTF-8 and the texts contain
    // umlauts; the final "-" sends the text to standard output.
    const QString text = PrintRunTool(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), file,
                                                          QStringLiteral("-")});
    EXPECT_TRUE(text.contains(row.Header));
    for (const QString& t : row.Texts)
      EXPECT_TRUE(text.contains(t)) << t.toStdString();
    const QString bbox = PrintRunTool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), QStringLiteral("-f"),
                                                          QStringLiteral("1"), QStringLiteral("-l"),
                                                          QStringLiteral("1"), file, QStringLiteral("-")});
    // 48 points are 200 page units: 200 * 595 / 2480 = 47.98. A wrong scale or an added printer
    // margin would move the word.
    EXPECT_NEAR(WordLeft(bbox, row.Header), 48.0, 1.0) << bbox.left(2000).toStdString();
  }
}
