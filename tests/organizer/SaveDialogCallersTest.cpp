// Every save dialog of the organizer, answered as a user does: a name typed with the
// extension of each offered format while the first entry is chosen, and a name without
// one with each entry chosen. The file written has the name that was meant and is of the
// format its extension says, by its first bytes and, for PDF, by poppler's pdfinfo.

#include "EMailUnit.h"
#include "FakeScanner.h"
#include "FakeServices.h"
#include "FreshDataFolder.h"
#include "FuncUnit.h"
#include "LetterUnit.h"
#include "MainWindowOnX.h"
#include "MarlevioUnit.h"
#include "PDFScanUnit.h"
#include "PrintJob.h"
#include "PrinterChangeUnit.h"
#include "ScanUnit.h"
#include "TestMain.h"
#include "ToolOutput.h"
#include "VarUnit.h"
#include "VistaMenu.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPlainTextEdit>
#include <QStandardPaths>

#include <functional>
#include <memory>

namespace {

// Whether bytes are a file of the format the extension names.
bool SavedFileIsFormat(const QByteArray& bytes, const QString& ext, const QString& file)
{
  // Text means not empty, no byte below the tab character, and no ZIP or PDF signature at the
  // front.
  const auto isText = [&] {
    for (char c : bytes)
      if (uchar(c) < 0x09)
        return false;
    return !bytes.isEmpty() && !bytes.startsWith("PK") && !bytes.startsWith("%PDF");
  };
  if (ext == "jpg")
    return bytes.startsWith("\xFF\xD8\xFF");
  if (ext == "bmp")
    return bytes.startsWith("BM");
  if (ext == "png")
    return bytes.startsWith("\x89PNG\r\n");
  // The signature alone would pass a file cut short, so pdfinfo also has to read it and report its
  // pages.
  if (ext == "pdf")
    return bytes.startsWith("%PDF-") && ToolOutput("pdfinfo", {file}).contains("Pages:");
  // The literal is split because a hex escape takes every hex digit that follows: "\x03CSP" would
  // read the C as part of the number.
  if (ext == "csp")
    return bytes.startsWith(QByteArray("\x03" "CSP", 4));
  // Word and Excel files are both ZIP archives with the same first bytes. Entry names stand
  // uncompressed in a ZIP, so the name of the main part tells them apart.
  if (ext == "docx")
    return bytes.startsWith("PK\x03\x04") && bytes.contains("word/document.xml");
  if (ext == "xlsx")
    return bytes.startsWith("PK\x03\x04") && bytes.contains("xl/workbook.xml");
  if (ext == "xml")
    return bytes.startsWith("<?xml");
  if (ext == "csv")
    return isText() && bytes.contains(';');
  if (ext == "txt")
    return isText();
  // An extension without a rule fails, so a new format in the callers table needs a check here as
  // well.
  return false;
}

class SaveDialogCallers : public ::testing::Test {
protected:
  TFakeServices fake;
  TFakeScanning scanning;
  QString dir;

  SaveDialogCallers()
  {
    fake.Printers.Names = {"PDF"};
    fake.Messages.DefaultAnswer = ID::NO; // never open what was written
    dir = TestHome() + "/Gespeichert/";
    // Emptied first, so no file of an earlier run has a name that this one is going to write.
    QDir(dir).removeRecursively();
    QDir().mkpath(dir);
    FreshDataFolder();
    // One stored contact gives the main window a row to select and the exports something to write.
    const TContactData c = WalkContact();
    SaveContactRecord(c, c.IDNr);
  }
};

} // namespace

TEST_F(SaveDialogCallers, ATypedExtensionOfAnOfferedFormatIsTheFormatWritten)
{
  if (QStandardPaths::findExecutable("pdfinfo").isEmpty())
    GTEST_SKIP() << "poppler-utils missing";
  auto window = std::make_unique<TFormMarlevio>();
  ASSERT_TRUE(window->FormCreate());
  window->show();
  ASSERT_TRUE(window->FormShow());
  window->MarlevioMenu->SetTabIndex(1);
  window->Timer1Timer();
  window->SelectContactRow(0);

  TFormLetter letter;
  letter.SelectedContactID = "000001";
  letter.show();
  letter.MemoLetter->setPlainText("Anbei unser Angebot.");
  TFormEMail mail;
  mail.MemoBody->setPlainText("Guten Tag");
  TFormScan scan;
  scan.ScanFilePath = dir;
  scan.show();
  ASSERT_TRUE(ScannerSearchEnded(scan));
  // The page is queued before the scan button is clicked, since the click fetches it; btnSaveClick
  // then has a page to save.
  scanning.Scanner.Pages.push_back(TFakeScanner::MakePage(60, 80, 1));
  scan.btnScanClick();
  ASSERT_FALSE(scan.Page().isNull());
  TFormPDFScan pages;
  pages.PDFScanFilePath = dir;
  pages.show();
  ASSERT_TRUE(ScannerSearchEnded(pages));
  QImage sheet(60, 80, QImage::Format_RGB888);
  sheet.fill(Qt::darkGray);
  ASSERT_TRUE(pages.AddScannedPage(sheet));

  // Formats has to follow the order of the dialog's filter, because a case's Chosen is a position
  // in it counted from 1. The Save functions hold the windows by reference, so those must outlive
  // the loop.
  const struct {
    const char* Caller;
    QStringList Formats; // the filter's entries in order
    std::function<void()> Save;
  } callers[] = {
      {"Brief speichern unter...", {"jpg", "bmp", "png", "pdf"}, [&] { letter.btnSaveClick(); }},
      {"Text speichern...", {"txt"}, [&] { letter.btnLetterSaveClick(); }},
      {"Nachricht speichern...", {"txt"}, [&] { mail.btnBodySaveClick(); }},
      {"PDF-Datei speichern unter...", {"pdf"},
       [&] {
         // This dialog has no button of its own here: printing a drawing on the PDF printer brings
         // it up, so that printer is chosen first.
         PrinterName = PdfPrinterName();
         PrintDrawingOnChosenPrinter(nullptr, [](QPainter& p, QPagedPaintDevice&) {
           p.drawText(100, 100, "Seite");
           return true;
         }, "Ausdruck");
       }},
      {"Seite speichern", {"jpg", "bmp", "png"}, [&] { scan.btnSaveClick(); }},
      {"Projekt speichern...", {"csp"}, [&] { pages.btnSaveProjectClick(); }},
      {"Speichern unter... (PDF)", {"pdf"}, [&] { pages.btnCreateClick(); }},
      {"Kontaktdaten (Text)", {"txt"}, [&] { window->ContactExportEntryClick(1); }},
      {"Kontakte (Word)", {"docx"}, [&] { window->ContactExportEntryClick(2); }},
      {"Kontakte (Excel)", {"xlsx"}, [&] { window->ContactExportEntryClick(3); }},
      {"Kontakte (XML)", {"xml"}, [&] { window->ContactExportEntryClick(4); }},
      {"Kontakte (CSV)", {"csv"}, [&] { window->ContactExportEntryClick(5); }},
  };
  // Counts on across all callers, so no name repeats. The letter's four formats take Angebot_1.JPG
  // to Angebot_4.PDF and then Angebot_5 to Angebot_8; the next caller begins with Angebot_9.TXT.
  int n = 0;
  for (const auto& caller : callers) {
    // Typed: each offered extension, the first entry chosen; and no extension, each entry
    // chosen.
    struct TCase {
      QString Typed;
      int Chosen;
      QString Ext;
    };
    QList<TCase> cases;
    for (const QString& ext : caller.Formats)
      cases.append({QStringLiteral("Angebot_%1.").arg(++n) + ext.toUpper(), 1, ext});
    for (int entry = 1; entry <= caller.Formats.size(); ++entry)
      cases.append({QStringLiteral("Angebot_%1").arg(++n), entry, caller.Formats[entry - 1]});
    for (const TCase& c : cases) {
      SCOPED_TRACE(std::string(caller.Caller) + ": " + c.Typed.toStdString() + ", entry " + std::to_string(c.Chosen));
      // Cleared for each case, so the check for one call counts this save alone.
      fake.FileDialogs.Calls.clear();
      fake.FileDialogs.Answers = {dir + c.Typed};
      fake.FilterSave.FilterAnswers = {c.Chosen};
      // Listed before the save, so that the difference afterwards shows every new file. A doubled
      // extension or an extra file fails the comparison with the one name meant.
      const QStringList before = QDir(dir).entryList(QDir::Files);
      caller.Save();
      ASSERT_EQ(fake.FileDialogs.Calls.size(), 1u);
      // A typed extension keeps its capitals in the expected name; one that was added is in lower
      // case.
      const QString meant = c.Typed.contains('.') ? c.Typed : c.Typed + "." + c.Ext;
      QStringList written = QDir(dir).entryList(QDir::Files);
      for (const QString& old : before)
        written.removeAll(old);
      EXPECT_EQ(written, QStringList{meant});
      EXPECT_TRUE(SavedFileIsFormat(FileBytes(dir + meant), c.Ext, dir + meant)) << FileBytes(dir + meant).left(16).toHex().toStdString();
    }
  }
  letter.hide();
  pages.hide();
}
