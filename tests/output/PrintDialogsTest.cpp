// The three print dialogs with the fakes: the period checks, the option dialog, the
// printer choice by index and by name, no printer, Cancel; the main window's roads.

#include "PrintJob.h"
#include "PrintOptionUnit.h"
#include "PrintTermsUnit.h"
#include "PrintTestSupport.h"
#include "PrintUnit.h"
#include "PrinterChangeUnit.h"
#include "VistaCheckBox.h"
#include "VistaGradPanel.h"
#include "VistaQuadButton.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QPainter>
#include <QPixmap>
#include "KVTDateEdit.h"
#include <QDir>
#include <QFile>
#include <QPagedPaintDevice>
#include <QPicture>
#include <QScopeGuard>
#include <QTimeEdit>

#include <cstdlib>
#include <functional>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace PrintTest;

// Drives the print dialogs and the functions that open them against a TFakeServices, which records
// message boxes, help contexts and print jobs and plays prepared answers in place of a user.
// Dialogs are either built directly and worked through their widgets and click handlers, or opened
// by calls such as ChoosePrinter and RunTermPrint, in which case a script must be pushed before
// the call. The chosen period and the chosen printer live in globals that outlast a dialog, so
// tests that depend on them set them first. Print previews are not painted here: a script reads
// their fields and cancels.
TEST(FormPrintTerms, ThePeriodMustEndAfterItBegins)
{
  TFakeServices fake;
  fake.Clock.Set(QDate(2016, 5, 12), QTime(9, 0));
  const QDate day(2016, 5, 12);
  // The end must be strictly later than the beginning, with date and time taken together. From the
  // 12th at 10:00, the 13th at 08:00 is accepted although its time is earlier, and the 11th at
  // 23:00 is refused although its time is later.
  const struct {
    const char* Name;
    QDate FromDate;
    QTime FromTime;
    QDate ToDate;
    QTime ToTime;
    bool Accepted;
  } rows[] = {
      {"same minute", day, QTime(10, 0), day, QTime(10, 0), false},
      {"one minute later", day, QTime(10, 0), day, QTime(10, 1), true},
      {"earlier end time", day, QTime(10, 0), day, QTime(9, 0), false},
      {"end day before, later time", day, QTime(10, 0), day.addDays(-1), QTime(23, 0), false},
      {"next day, earlier time", day, QTime(10, 0), day.addDays(1), QTime(8, 0), true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Name);
    fake.Messages.Boxes.clear();
    fake.Messages.Beeps = 0;
    // An old period far from the clock's day serves two checks: the dialog must open on the
    // clock's date and not on this one, and a refused OK must leave it untouched.
    PrintTermsFrom = QDateTime(QDate(2000, 1, 1), QTime(1, 0));
    PrintTermsTo = QDateTime(QDate(2000, 1, 2), QTime(1, 0));
    TFormPrintTerms f;
    f.show();
    EXPECT_TRUE(f.VCheckPrintOption1->Checked());
    EXPECT_EQ(f.EditTLFromDate->date(), day);
    EXPECT_EQ(f.EditTLFromTime->time(), QTime(6, 0));
    EXPECT_EQ(f.EditTLToTime->time(), QTime(18, 0));
    // The timer handler brings the enabled state of the fields in line with the chosen option.
    // Calling it by hand spares the test an event loop; it is called again after the option
    // changes.
    f.Timer1Timer();
    EXPECT_FALSE(f.EditTLFromDate->isEnabled());
    // The period counts only under option 3. With option 1 or 2 OK would accept without looking at
    // the fields, and the refused rows would prove nothing.
    f.VCheckPrintOption3->SetRadioChecked();
    f.Timer1Timer();
    EXPECT_TRUE(f.EditTLToTime->isEnabled());
    f.EditTLFromDate->setDate(row.FromDate);
    f.EditTLFromTime->setTime(row.FromTime);
    f.EditTLToDate->setDate(row.ToDate);
    f.EditTLToTime->setTime(row.ToTime);
    f.btnOKClick();
    if (row.Accepted) {
      EXPECT_EQ(f.result(), MR::OK);
      EXPECT_EQ(f.PrintTermsMode, 3);
      EXPECT_EQ(PrintTermsFrom, QDateTime(row.FromDate, row.FromTime));
      EXPECT_EQ(PrintTermsTo, QDateTime(row.ToDate, row.ToTime));
      EXPECT_TRUE(fake.Messages.Boxes.empty());
    } else {
      // A refusal keeps the dialog open so that the entry can be corrected, with one beep and one
      // box. The box count is asserted because Last() below needs a box to read.
      EXPECT_TRUE(f.isVisible());
      EXPECT_EQ(fake.Messages.Beeps, 1);
      ASSERT_EQ(fake.Messages.Boxes.size(), 1u);
      EXPECT_EQ(fake.Messages.Last().Text, QStringLiteral("Der Beginn der Terminliste muss vor dem Ende liegen!"));
      EXPECT_EQ(PrintTermsFrom, QDateTime(QDate(2000, 1, 1), QTime(1, 0)));
    }
  }
}

// Passing through option 3 and then going back must not leave a trace: OK reports mode 1 or 2, and
// the shared period stays what it was before the dialog opened.
TEST(FormPrintTerms, OptionThreeThenOneKeepsThePeriod)
{
  TFakeServices fake;
  const QDateTime from(QDate(2000, 1, 1), QTime(1, 0)), to(QDate(2000, 1, 2), QTime(1, 0));
  PrintTermsFrom = from;
  PrintTermsTo = to;
  for (int option : {1, 2}) {
    SCOPED_TRACE(option);
    TFormPrintTerms f;
    f.show();
    f.VCheckPrintOption3->SetRadioChecked();
    (option == 1 ? f.VCheckPrintOption1 : f.VCheckPrintOption2)->SetRadioChecked();
    f.btnOKClick();
    EXPECT_EQ(f.result(), MR::OK);
    EXPECT_EQ(f.PrintTermsMode, option);
    EXPECT_EQ(PrintTermsFrom, from);
    EXPECT_EQ(PrintTermsTo, to);
  }
  TFormPrintTerms f;
  f.show();
  f.btnHelpClick();
  f.btnCancelClick();
  EXPECT_EQ(f.result(), MR::Cancel);
  // The whole list is compared, so 1005 must be the only help context asked for in this test, the
  // two dialogs of the loop included.
  EXPECT_EQ(fake.Help.Contexts, std::vector<int>{1005});
}

// The caller's PrintHelpMode decides which help page opens: 1 gives 1020, 2 gives 1016, and 0
// gives context 0. It has no influence on the result, which follows the chosen option alone, with
// option 1 as the preselection.
TEST(FormPrintOption, OptionsResultAndHelp)
{
  TFakeServices fake;
  const struct {
    int HelpMode;
    bool All;
    int Mode;
    std::vector<int> Help;
  } rows[] = {{1, false, 1, {1020}}, {2, true, 2, {1016}}, {0, false, 1, {0}}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.HelpMode);
    // The fake outlives the loop pass, so contexts from the row before would otherwise add up and
    // break the comparison.
    fake.Help.Contexts.clear();
    TFormPrintOption f;
    f.PrintHelpMode = row.HelpMode;
    f.show();
    EXPECT_TRUE(f.VCheckPrintOption1->Checked());
    EXPECT_FALSE(f.VCheckPrintOption2->Checked());
    if (row.All)
      f.VCheckPrintOption2->SetRadioChecked();
    f.btnHelpClick();
    f.btnOKClick();
    EXPECT_EQ(f.PrintOptionMode, row.Mode);
    EXPECT_EQ(f.result(), MR::OK);
    EXPECT_EQ(fake.Help.Contexts, row.Help);
  }
}

TEST(FormPrinterChange, PreselectionByIndexAndByName)
{
  TFakeServices fake;
  fake.Printers.Names = {QStringLiteral("Büro"), QStringLiteral("Laser"), QStringLiteral("Farbe")};
  // A stored name that is still in the list beats the index: "Farbe" with index 0 selects 2. A
  // name that is gone falls back to the index, and an index outside the three printers falls back
  // to 0. The PDF entry is selected at position 3 but reported as -1, since it is no printer.
  const struct {
    const char* Name;
    int Index;
    QString Stored;
    int Selected;
    int Reported;
  } rows[] = {
      {"index 7", 7, {}, 0, 0},
      {"index 2", 2, {}, 2, 2},
      {"index 256", 256, {}, 0, 0},
      {"index -1", -1, {}, 0, 0},
      {"stored name at another place", 0, QStringLiteral("Farbe"), 2, 2},
      {"stored name gone: the index", 1, QStringLiteral("Alt"), 1, 1},
      {"stored PDF", 1, QStringLiteral("PDF-Datei"), 3, -1},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Name);
    TFormPrinterChange f(nullptr, row.Index, row.Stored);
    EXPECT_EQ(f.ComboBox_Printer->count(), 4);
    // The PDF entry comes after the printers, so that a printer's position in the box is also its
    // index in the printer list.
    EXPECT_EQ(f.ComboBox_Printer->itemText(3), QStringLiteral("PDF-Datei"));
    EXPECT_EQ(f.ComboBox_Printer->currentIndex(), row.Selected);
    EXPECT_EQ(f.GetDruckerIndex(), row.Reported);
    f.Timer1Timer();
    EXPECT_TRUE(f.Button_OK->Enabled());
    // Setup opens a printer's properties, so it stays disabled for the PDF entry, while OK is
    // available for both.
    EXPECT_EQ(f.Button_Setup->Enabled(), row.Reported >= 0);
  }
  // The boxes are not cleared between rows, so this one check covers all of them.
  EXPECT_TRUE(fake.Messages.Boxes.empty());
}

// With the PDF entry the list is never empty: no box, no warning sound, the PDF file
// chosen and ready to print, whatever index was stored.
TEST(FormPrinterChange, NoPrinterOffersThePdfFileWithoutABox)
{
  TFakeServices fake;
  // Stored values that fit nothing: no index at all, index 0 with the name of a printer that is
  // gone, and an index beyond the list. Each has to end on the single PDF entry.
  for (int stored : {-1, 0, 3}) {
    SCOPED_TRACE(stored);
    TFormPrinterChange f(nullptr, stored, stored == 0 ? QStringLiteral("Laser") : QString());
    f.show();
    EXPECT_TRUE(fake.Messages.Boxes.empty());
    EXPECT_TRUE(fake.Sound.Plays.empty());
    EXPECT_EQ(f.ComboBox_Printer->count(), 1);
    EXPECT_EQ(f.ComboBox_Printer->currentIndex(), 0);
    EXPECT_EQ(f.GetDruckerName(), QStringLiteral("PDF-Datei"));
    EXPECT_EQ(f.GetDruckerIndex(), -1);
    f.Timer1Timer();
    EXPECT_TRUE(f.Button_OK->Enabled());
    EXPECT_FALSE(f.Button_Setup->Enabled());
    // One picture is enough, as the dialog looks for the same entry in each pass. It is for a
    // person to look at and decides nothing in the test.
    if (stored == 3) {
      QDir().mkpath(TestBinaryDir() + QStringLiteral("/screenshots"));
      f.grab().save(TestBinaryDir() + QStringLiteral("/screenshots/printer-choice-no-printer.png"));
    }
  }
}

TEST(FormPrinterChange, SharedChoiceCancelKeepsItOkStoresIndexAndName)
{
  TFakeServices fake;
  fake.Printers.Names = {QStringLiteral("Büro"), QStringLiteral("Laser")};
  PrinterIndex = 0;
  PrinterName = QStringLiteral("Büro");
  // The script runs when ChoosePrinter opens the dialog. It moves the selection and then cancels,
  // so a dialog that wrote the globals on selection and not on OK would be caught. The cast to a
  // reference throws if some other dialog is opened.
  fake.Dialogs.Push([](QDialog& d) {
    dynamic_cast<TFormPrinterChange&>(d).ComboBox_Printer->setCurrentIndex(1);
    return int(MR::Cancel);
  });
  EXPECT_FALSE(ChoosePrinter(nullptr));
  EXPECT_EQ(PrinterIndex, 0);
  EXPECT_EQ(PrinterName, QStringLiteral("Büro"));
  fake.Dialogs.Push([](QDialog& d) {
    auto& f = dynamic_cast<TFormPrinterChange&>(d);
    f.ComboBox_Printer->setCurrentIndex(1);
    f.Button_SetupClick();
    return int(MR::OK);
  });
  EXPECT_TRUE(ChoosePrinter(nullptr));
  EXPECT_EQ(PrinterIndex, 1);
  EXPECT_EQ(PrinterName, QStringLiteral("Laser"));
  // Setup must act on the entry selected at that moment, "Laser", and not on the stored "Büro",
  // which is replaced only after OK.
  EXPECT_EQ(fake.Printers.PropertiesShown, QStringList{QStringLiteral("Laser")});
}

// The printers by their descriptions, as the desktop's print dialogs show them, with the
// queue name where the two differ; the queue name is what is chosen, stored and printed on.
// The list for a person to look at: <build>/screenshots/printer-choice-descriptions.png.
TEST(FormPrinterChange, ShowsDescriptionsAndChoosesTheQueue)
{
  TFakeServices fake;
  fake.Printers.Names = {QStringLiteral("Buero_PDF"), QStringLiteral("Laser"), QStringLiteral("HP_LaserJet_M404")};
  // Three cases in one list: a description that differs from the queue name, one that equals it
  // and is shown once, and a third printer without a description, shown by its queue name.
  fake.Printers.Descriptions = {{QStringLiteral("Buero_PDF"), QStringLiteral("Büro PDF")},
                                {QStringLiteral("Laser"), QStringLiteral("Laser")}};
  PrinterIndex = -1;
  PrinterName.clear();
  fake.Dialogs.Push([](QDialog& d) {
    auto& f = dynamic_cast<TFormPrinterChange&>(d);
    QStringList shown;
    for (int i = 0; i < f.ComboBox_Printer->count(); ++i)
      shown << f.ComboBox_Printer->itemText(i);
    // The extra parentheses keep the commas inside the braces from being read as separators
    // between macro arguments.
    EXPECT_EQ(shown, (QStringList{QStringLiteral("Büro PDF (Buero_PDF)"), QStringLiteral("Laser"),
                                  QStringLiteral("HP_LaserJet_M404"), QStringLiteral("PDF-Datei")}));
    f.show();
    f.ComboBox_Printer->showPopup();
    // The popup has to be laid out and painted before it can be grabbed.
    QApplication::processEvents();
    QDir().mkpath(TestBinaryDir() + QStringLiteral("/screenshots"));
    QPixmap picture = f.grab();
    {
      // The open list drawn where it stands over the dialog.
      QWidget* list = f.ComboBox_Printer->view()->window();
      // The open list is a window of its own, so grabbing the dialog does not include it; it is
      // grabbed separately and painted in below.
      QPixmap open = list->grab();
      // The height grows when the list reaches below the dialog. The 24 is the distance from the
      // top of the box to the list and must match the one used in drawing, or the lower end is cut
      // off.
      QPixmap both(picture.width(), std::max(picture.height(), f.ComboBox_Printer->y() + 24 + open.height()));
      both.fill(Qt::white);
      QPainter p(&both);
      p.drawPixmap(0, 0, picture);
      p.drawPixmap(f.ComboBox_Printer->x(), f.ComboBox_Printer->y() + 24, open);
      // The painter has to let go of the pixmap before it is copied.
      p.end();
      picture = both;
    }
    EXPECT_TRUE(picture.save(TestBinaryDir() + QStringLiteral("/screenshots/printer-choice-descriptions.png")));
    f.ComboBox_Printer->hidePopup();
    f.ComboBox_Printer->setCurrentIndex(0);
    // The shown text is "Büro PDF (Buero_PDF)", but the name handed on must be the bare queue
    // name, because that is what gets stored and printed on.
    EXPECT_EQ(f.GetDruckerName(), QStringLiteral("Buero_PDF"));
    EXPECT_EQ(f.GetDruckerIndex(), 0);
    f.Timer1Timer();
    f.Button_SetupClick();
    return int(MR::OK);
  });
  ASSERT_TRUE(ChoosePrinter(nullptr));
  EXPECT_EQ(PrinterName, QStringLiteral("Buero_PDF"));
  EXPECT_EQ(PrinterIndex, 0);
  EXPECT_EQ(fake.Printers.PropertiesShown, QStringList{QStringLiteral("Buero_PDF")});
  // The next opening finds the stored queue among the entries.
  TFormPrinterChange again(nullptr, 2, PrinterName);
  EXPECT_EQ(again.ComboBox_Printer->currentIndex(), 0);
  // And the job goes to the queue.
  QPicture page;
  {
    // The painter ends with this block, which completes the recording before the picture is
    // printed.
    QPainter p(&page);
    p.drawText(100, 100, QStringLiteral("Seite"));
  }
  EXPECT_TRUE(PrintPagesOnChosenPrinter(nullptr, {&page}, QStringLiteral("Marlevio - Kontakte")));
  ASSERT_EQ(fake.Printers.Jobs.size(), 1u);
  EXPECT_EQ(fake.Printers.Jobs.front().Printer, QStringLiteral("Buero_PDF"));
  // The choice is global; without this reset a later test would start with this queue.
  PrinterIndex = -1;
  PrinterName.clear();
}

namespace {

// Root writes any file whatever its mode: while one lives, the process acts as "nobody",
// a user the modes refuse as they refuse anyone who may not write there.
class TAsOrdinaryUser {
public:
  // Does nothing unless the process runs as root. Only the effective user is changed; the real
  // user stays root, which is what lets the destructor switch back. If "nobody" does not exist or
  // the switch fails, FSwitched stays false and Ready() reports it.
  TAsOrdinaryUser()
  {
    if (::geteuid() != 0)
      return;
    const passwd* pw = ::getpwnam("nobody");
    FSwitched = pw && ::seteuid(pw->pw_uid) == 0;
  }
  ~TAsOrdinaryUser()
  {
    // A process stuck as "nobody" would run the remaining tests under the wrong user, and a
    // destructor has no way to report a failure, so it stops at once.
    if (FSwitched && ::seteuid(0) != 0)
      std::abort();
  }
  // True after a successful switch, and also when the process was an ordinary user from the start;
  // false only while it is still root, where the modes would refuse nothing.
  bool Ready() const { return FSwitched || ::geteuid() != 0; }

private:
  bool FSwitched = false;
};

} // namespace

// A print to "PDF-Datei" that may not write its file names the file and the reason, as
// every other save does, whatever printed (a list's pages, a drawing such as a contact
// sheet), and leaves nothing behind: no file in a write-protected folder, a read-only PDF
// of the same name as it was, no temporary beside it.
TEST(PrinterChoice, APdfThatMayNotBeWrittenIsNamedWithTheReason)
{
  TFakeServices fake;
  const QString home = TestHome();
  const QString closed = home + QStringLiteral("/Druck/gesperrt/");
  const QString open = home + QStringLiteral("/Druck/offen/");
  ASSERT_TRUE(QDir().mkpath(closed) && QDir().mkpath(open));
  // The ordinary user reaches both folders; only the modes below refuse.
  ASSERT_EQ(::chmod(QFile::encodeName(home).constData(), 0711), 0);
  ASSERT_EQ(::chmod(QFile::encodeName(home + QStringLiteral("/Druck")).constData(), 0755), 0);
  // The folder can be entered and listed, but no file can be created in it.
  ASSERT_EQ(::chmod(QFile::encodeName(closed).constData(), 0555), 0);
  // Anyone may create and replace files here. The refusal must therefore come from the mode of the
  // PDF itself, even though a writable folder would allow a rename over it.
  ASSERT_EQ(::chmod(QFile::encodeName(open).constData(), 0777), 0);
  // Runs on an early return from a failed assertion too, so the folder does not stay
  // write-protected and in the way of removing it.
  const auto restore = qScopeGuard([&] {
    ::chmod(QFile::encodeName(closed).constData(), 0755);
    ::chmod(QFile::encodeName(home).constData(), 0700);
  });
  const QString readOnly = open + QStringLiteral("Kontakte.pdf");
  {
    QFile f(readOnly);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write("alt") == 3);
  }
  ASSERT_EQ(::chmod(QFile::encodeName(readOnly).constData(), 0444), 0);
  QPicture page;
  {
    QPainter p(&page);
    p.drawText(100, 100, QStringLiteral("Seite"));
  }
  // Finished pages and a drawing made by a callback enter through different functions, and both
  // have to fail in the same way.
  const struct {
    const char* Road;
    std::function<bool()> Print;
  } roads[] = {
      {"pages", [&] { return PrintPagesOnChosenPrinter(nullptr, {&page}, QStringLiteral("Marlevio - Kontakte")); }},
      {"a drawing",
       [] {
         return PrintDrawingOnChosenPrinter(
             nullptr, [](QPainter& p, QPagedPaintDevice&) { p.drawText(50, 50, QStringLiteral("Karte")); return true; },
             QStringLiteral("Marlevio - Kontakte"));
       }},
  };
  const struct {
    const char* Where;
    QString File;
    bool Exists; // asked about first, and Ja given
  } targets[] = {
      {"a write-protected folder", closed + QStringLiteral("Kontakte.pdf"), false},
      {"over a read-only PDF", readOnly, true},
  };
  // The PDF entry is chosen by name alone; this sends both roads to a file and not to a printer.
  PrinterName = PdfPrinterName();
  for (const auto& road : roads) {
    for (const auto& target : targets) {
      SCOPED_TRACE(std::string(road.Road) + ", " + target.Where);
      fake.Messages.Boxes.clear();
      fake.FileDialogs.Answers = {target.File};
      // Used only where the target exists and replacing it is asked about. Setting it anew in each
      // pass keeps an unused answer from piling up.
      fake.Messages.Answers = {ID::YES};
      // Starts as true, so that the check below passes only if the road really ran and returned
      // false.
      bool printed = true;
      {
        // Only the print itself runs as the ordinary user; the block ends before the checks, which
        // read the folders as the original user again.
        const TAsOrdinaryUser user;
        ASSERT_TRUE(user.Ready());
        printed = road.Print();
      }
      EXPECT_FALSE(printed);
      // Over the existing PDF there are two boxes, the question and then the error; in the
      // protected folder the error alone.
      ASSERT_EQ(fake.Messages.Boxes.size(), target.Exists ? 2u : 1u);
      EXPECT_EQ(fake.Messages.Last().Text, QStringLiteral("Die Datei \"%1\" konnte nicht gespeichert werden.\n"
                                                          "Zugriff verweigert.")
                                               .arg(target.File));
      // The mask keeps the icon part of the flags and drops the rest, such as the buttons.
      EXPECT_EQ(fake.Messages.Last().Flags & 0xF0, MB::ICONSTOP);
      // A wait cursor set for the print must be taken back on the failing path as well.
      EXPECT_EQ(QApplication::overrideCursor(), nullptr);
      // Hidden files are listed too, so a temporary with a leading dot would also be noticed.
      EXPECT_EQ(QDir(closed).entryList(QDir::Files | QDir::Hidden), QStringList());
      EXPECT_EQ(QDir(open).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("Kontakte.pdf")});
      EXPECT_EQ(FileBytes(readOnly), QByteArray("alt"));
    }
  }
  PrinterIndex = -1;
  PrinterName.clear();
}

TEST(PrinterChoice, EntriesAndPreselectionRule)
{
  // The queue name is added in brackets only when the description says something else. A blank
  // description counts as none, and runs of spaces shrink to one: "Kyocera  FS-1020" becomes
  // "Kyocera FS-1020 (Kyocera)".
  const struct {
    const char *Queue, *Description, *Shown;
  } texts[] = {{"Buero_PDF", "Büro PDF", "Büro PDF (Buero_PDF)"},
               {"Laser", "Laser", "Laser"},
               {"HP", "", "HP"},
               {"HP", "  ", "HP"},
               {"Kyocera", "Kyocera  FS-1020", "Kyocera FS-1020 (Kyocera)"}};
  for (const auto& t : texts)
    EXPECT_EQ(PrinterEntryText(QString::fromUtf8(t.Queue), QString::fromUtf8(t.Description)), QString::fromUtf8(t.Shown));
  const QStringList printers{QStringLiteral("A"), QStringLiteral("B")};
  EXPECT_EQ(PrinterEntries(printers), (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("PDF-Datei")}));
  EXPECT_EQ(PrinterEntries({}), QStringList{QStringLiteral("PDF-Datei")});
  // With two printers the PDF entry stands at 2, yet a stored index of 2 without a name gives 0:
  // the PDF entry is chosen through its name, not through an index. With no printers the answer is
  // 0, which is then the PDF entry.
  const struct {
    QStringList Printers;
    QString Name;
    int Index, Expected;
  } rows[] = {
      {printers, {}, 1, 1},   {printers, {}, 2, 0}, {printers, QStringLiteral("B"), 0, 1},
      {printers, QStringLiteral("PDF-Datei"), 0, 2}, {{}, {}, -1, 0}, {{}, QStringLiteral("A"), 0, 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE((row.Name + QString::number(row.Index)).toStdString());
    EXPECT_EQ(PrinterChoiceIndex(row.Printers, row.Name, row.Index), row.Expected);
  }
  // The way back from box position to printer index: position 2 lies past the two printers and
  // gives -1, position 1 stays 1.
  EXPECT_EQ(PrinterIndexOfEntry(printers, 2), -1);
  EXPECT_EQ(PrinterIndexOfEntry(printers, 1), 1);
}

namespace {

// What a preview held when it opened. The defaults stand for "no preview was shown"; Rows is also
// -1 when the preview came without a row list.
struct TPreviewSeen {
  bool Shown = false;
  QString Title;
  int Index = -1;
  bool Select = false;
  int Rows = -1;
};

// Makes a script that copies the preview's fields and cancels it. It keeps a reference to seen,
// which must therefore live until the dialog has run.
TFakeDialogs::TScript SeePreview(TPreviewSeen& seen)
{
  return [&seen](QDialog& d) {
    auto& f = dynamic_cast<TFormPrint&>(d);
    seen = {true, f.PrintTitle, f.PrintIndex, f.PrintSelect, f.PrintRows ? f.PrintRows->RowCount() : -1};
    return int(MR::Cancel);
  };
}

} // namespace

TEST(PrintCommands, AppointmentsThroughTheChoiceDialog)
{
  TFakeServices fake;
  fake.Dialogs.PushResult(MR::Cancel);
  RunTermPrint(nullptr, QDate(2026, 12, 16), {});
  // One dialog in all: cancelling the choice must not lead on to a preview.
  EXPECT_EQ(fake.Dialogs.Shown.size(), 1);

  TPreviewSeen seen;
  QDate week;
  // Scripts are used in the order they are pushed, so the one for the choice dialog has to come
  // before the one for the preview.
  fake.Dialogs.Push([](QDialog& d) {
    auto& f = dynamic_cast<TFormPrintTerms&>(d);
    f.VCheckPrintOption2->SetRadioChecked();
    f.btnOKClick();
    return f.result();
  });
  fake.Dialogs.Push([&](QDialog& d) {
    // The week day is not part of TPreviewSeen, so it is read here before the common script takes
    // over.
    week = dynamic_cast<TFormPrint&>(d).PrintWeekDay;
    return SeePreview(seen)(d);
  });
  RunTermPrint(nullptr, QDate(2026, 12, 16), {});
  EXPECT_TRUE(seen.Shown);
  EXPECT_EQ(seen.Title, QStringLiteral("Termine drucken"));
  // The preview's index follows the option chosen in the dialog before it.
  EXPECT_EQ(seen.Index, 2);
  EXPECT_EQ(week, QDate(2026, 12, 16));
}

TEST(PrintCommands, ListsAskOnlyWithSelectedRows)
{
  const struct {
    const char* Name;
    bool Task;
    bool AnySelected;
    int Option; // result of the option dialog: 0 Cancel, 1 selected, 2 all
    bool Printed, Select;
  } rows[] = {
      {"log, nothing selected", false, false, 0, true, false},
      {"log, selected, only those", false, true, 1, true, true},
      {"tasks, selected, all", true, true, 2, true, false},
      {"tasks, selected, cancel", true, true, 0, false, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Name);
    // A new fake for each row, because the cancelled row leaves its preview script unused and it
    // would otherwise answer the next row's first dialog.
    TFakeServices fake;
    TPrintRowList list({{QStringLiteral("a"), {}, row.AnySelected}, {QStringLiteral("b"), {}, false}});
    int helpMode = -1;
    QString optionTitle;
    // With nothing selected no script is prepared for the option dialog. If it opened all the
    // same, it would meet the preview script, whose cast to TFormPrint fails.
    if (row.AnySelected)
      fake.Dialogs.Push([&](QDialog& d) {
        auto& f = dynamic_cast<TFormPrintOption&>(d);
        helpMode = f.PrintHelpMode;
        optionTitle = f.PrintOptionTitle->Caption();
        if (row.Option == 0)
          return int(MR::Cancel);
        f.show();
        (row.Option == 1 ? f.VCheckPrintOption1 : f.VCheckPrintOption2)->SetRadioChecked();
        f.btnOKClick();
        return f.result();
      });
    TPreviewSeen seen;
    fake.Dialogs.Push(SeePreview(seen));
    if (row.Task)
      RunTaskPrint(nullptr, list);
    else
      RunMeetPrint(nullptr, list);
    EXPECT_EQ(seen.Shown, row.Printed);
    if (row.AnySelected) {
      // The number picks the help page in the option dialog: tasks pass 1, the log passes 2.
      EXPECT_EQ(helpMode, row.Task ? 1 : 2);
      EXPECT_EQ(optionTitle, row.Task ? QStringLiteral("Aufgaben drucken") : QStringLiteral("Dokumentation drucken"));
    }
    if (row.Printed) {
      EXPECT_EQ(seen.Index, row.Task ? 6 : 5);
      EXPECT_EQ(seen.Select, row.Select);
      // Both rows arrive even when only the selected one is to be printed: the list is handed over
      // whole, and PrintSelect carries the restriction.
      EXPECT_EQ(seen.Rows, 2);
      EXPECT_EQ(seen.Title, row.Task ? QStringLiteral("Aufgaben drucken") : QStringLiteral("Dokumentation drucken"));
    }
  }
}
