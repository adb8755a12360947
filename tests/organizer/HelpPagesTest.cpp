// The organizer's help as a user meets it: every help number the code asks for has a
// page, the built contents leads to every page, every caption a page names is on its
// window and every button of a dialog is on its page, F1 and "Hilfe" open the right page,
// and the real help window opens offscreen at a given number. The same walk over the
// windows finds buttons that show a letter where their picture belongs.
#include "AdminUnit.h"
#include "BackupUnit.h"
#include "BirthdayUnit.h"
#include "ContactUnit.h"
#include "ConTermsUnit.h"
#include "DocuFileEditUnit.h"
#include "DocuRootEditUnit.h"
#include "DocuRootSearchUnit.h"
#include "EMailAddUnit.h"
#include "EMailUnit.h"
#include "FakeServices.h"
#include "FuncUnit.h"
#include "GroupsEditUnit.h"
#include "HelpPageCheck.h"
#include "HelpPages.h"
#include "HelpViewer.h"
#include "InfoUnit.h"
#include "KVT_Utils.h"
#include "KVTMaskEdit.h"
#include "LetterEditorUnit.h"
#include "LetterUnit.h"
#include "MarlevioUnit.h"
#include "MeetEditUnit.h"
#include "OExImportUnit.h"
#include "OutlookImportUnit.h"
#include "PDFScanUnit.h"
#include "PassUnit.h"
#include "PictureButtonCheck.h"
#include "PinBoardEditUnit.h"
#include "PreviewUnit.h"
#include "PrintOptionUnit.h"
#include "PrinterChangeUnit.h"
#include "PrintTermsUnit.h"
#include "PrintUnit.h"
#include "ProgressUnit.h"
#include "RealServices.h"
#include "SQLiteExportUnit.h"
#include "ScanUnit.h"
#include "SelfDefUnit.h"
#include "SetPassUnit.h"
#include "TasksEditUnit.h"
#include "TermEditUnit.h"
#include "TermNewUnit.h"
#include "TermsCheckUnit.h"
#include "TermsCleanerListUnit.h"
#include "TermsCleanerUnit.h"
#include "TermsConfigUnit.h"
#include "TermSearchUnit.h"
#include "TestMain.h"
#include "ThumbsViewer.h"
#include "VarUnit.h"
#include "VistaGradPanel.h"
#include "VistaMenu.h"
#include "VistaToolBar.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <vector>

namespace {

QString Sources() { return QStringLiteral(MARLEVIO_SOURCE_DIR) + "/resources/help/pages/"; }
QString Built() { return TestBinaryDir() + "/organizer/help/"; }

// The folders whose windows belong to the organizer (the reminder has pages of its own).
const QStringList OrganizerFolders = {"platform", "core", "controls", "common", "calendar", "contacts",
                                      "documents", "exchange", "output", "organizer"};

using TWindows = std::vector<std::unique_ptr<QWidget>>;

template <class... TForm>
TWindows Make()
{
  TWindows windows;
  (windows.push_back(std::make_unique<TForm>()), ...);
  return windows;
}

// A window that takes its captions (and its help number) from a mode when it is shown.
template <class TForm>
std::function<TWindows()> ShownIn(std::function<void(TForm&)> mode)
{
  return [mode] {
    auto form = std::make_unique<TForm>();
    mode(*form);
    form->show();
    TWindows windows;
    windows.push_back(std::move(form));
    return windows;
  };
}

// Two windows that share one help number.
std::function<TWindows()> Both(std::function<TWindows()> a, std::function<TWindows()> b)
{
  return [a, b] {
    TWindows windows = a();
    for (auto& w : b())
      windows.push_back(std::move(w));
    return windows;
  };
}

// The print choice as the task and contact log prints open it.
std::function<TWindows()> PrintOptionAs(const char* title, int helpMode)
{
  return ShownIn<TFormPrintOption>([title, helpMode](TFormPrintOption& f) {
    f.PrintOptionTitle->SetCaption(QString::fromUtf8(title));
    f.PrintHelpMode = helpMode;
  });
}

// The main window on an empty user, at a tab.
TWindows MainWindowAt(int tab)
{
  auto form = std::make_unique<TFormMarlevio>();
  EXPECT_TRUE(form->FormCreate());
  form->MarlevioMenu->SetTabIndex(tab);
  TWindows windows;
  windows.push_back(std::move(form));
  return windows;
}

struct TWindowRow {
  int Context;
  std::function<TWindows()> Make;
  bool Dialog; // every button must be on the page
};

// The windows that exist now, each with its help number. A new window joins here.
const std::vector<TWindowRow>& WindowRows()
{
  static const std::vector<TWindowRow> rows = {
      {1001, [] { return MainWindowAt(0); }, false},
      {1008, [] { return MainWindowAt(1); }, false},
      {1017, [] { return MainWindowAt(2); }, false},
      {1002, Make<TFormTermNew>, true},
      {1003, Make<TFormTermEdit>, true},
      {1004, Make<TFormTermSearch>, true},
      {1006, Make<TFormTermsCleaner, TFormTermsCleanerList, TFormTermsCheck>, true},
      {1036, Make<TFormTermsConfig>, true},
      {1040, Make<TFormConTerms>, true},
      {1009, ShownIn<TFormContact>([](TFormContact& f) { f.DataMode = 1; }), true},
      {1010, ShownIn<TFormContact>([](TFormContact& f) { f.DataMode = 2; }), true},
      {1045, Make<TFormBirthday>, true},
      {1042, Make<TFormPreview>, true},
      {1022, [] { return MainWindowAt(3); }, false},
      {1023, ShownIn<TFormDocuRootEdit>([](TFormDocuRootEdit& f) { f.DocuRootEditMode = 1; }), true},
      {1024, ShownIn<TFormDocuRootEdit>([](TFormDocuRootEdit& f) { f.DocuRootEditMode = 2; }), true},
      {1025, Make<TFormDocuRootSearch>, true},
      {1028, ShownIn<TFormDocuFileEdit>([](TFormDocuFileEdit& f) { f.DocuFileEditMode = 2; }), true},
      {1044, Make<TFormThumbsViewer>, true},
      {1005, Make<TFormPrintTerms>, true},
      {1020, PrintOptionAs("Aufgaben drucken", 1), true},
      {1016, Both(ShownIn<TFormMeetEdit>([](TFormMeetEdit&) {}), PrintOptionAs("Dokumentation drucken", 2)), true},
      {1018, ShownIn<TFormTasksEdit>([](TFormTasksEdit& f) { f.TasksEditMode = 1; }), true},
      {1019, ShownIn<TFormTasksEdit>([](TFormTasksEdit& f) { f.TasksEditMode = 2; }), true},
      {1037, Make<TFormGroupsEdit>, true},
      {1038, Make<TFormPinBoardEdit>, true},
      {1039, Make<TFormAdmin>, true},
      {1015, Make<TFormEMail, TFormEMailAdd>, true},
      {1027, Make<TFormScan>, true},
      {1035, Make<TFormLetter, TFormLetterEditor>, true},
      {1041, Make<TFormPDFScan>, true},
      {1043, Make<TFormPrint>, true},
      {1046, Make<TFormOutlookImport>, true},
      {1032, Make<TFormBackup>, true},
      {1031, Make<TFormSetPass, TFormPass>, true},
      {1034, Make<TFormInfo>, true},
      {0, [] {
         TWindows w;
         w.push_back(std::make_unique<THelpViewer>(Built(), "Marlevio Organizer"));
         return w;
       },
       false},
  };
  return rows;
}

std::vector<const QWidget*> Pointers(const TWindows& windows)
{
  std::vector<const QWidget*> p;
  for (const auto& w : windows)
    p.push_back(w.get());
  return p;
}

class HelpPagesTest : public ::testing::Test {
protected:
  HelpPagesTest()
  {
    QDir(TestHome() + "/Documents").removeRecursively();
    QDir(TestHome() + "/.config").removeRecursively();
    QDir().mkpath(TestHome() + "/Documents");
    fake.Printers.Names = {"PDF"};
  }
  TFakeServices fake;
};

} // namespace

TEST(HelpPages, EveryHelpNumberInTheCodeHasAPage)
{
  const QList<THelpContextUse> uses = HelpContextsInSources(MARLEVIO_SOURCE_DIR, OrganizerFolders, 1000);
  ASSERT_GE(uses.size(), 10) << "the scan found the help calls";
  for (const THelpContextUse& use : uses) {
    SCOPED_TRACE(use.Where.toStdString());
    EXPECT_TRUE(QFile::exists(Sources() + HelpFileOfContext(use.Context)))
        << "help number " << use.Context << " has no page: write resources/help/pages/"
        << HelpFileOfContext(use.Context).toStdString() << " (the form: resources/help/README.md)";
  }
}

TEST(HelpPages, TheScanFindsHelpNumbersInCallsConstantsTablesAndModeSwitches)
{
  // Each way a window names its help number, and numbers that are no help numbers.
  QTemporaryDir root;
  ASSERT_TRUE(root.isValid());
  QDir().mkpath(root.filePath("forms"));
  QFile source(root.filePath("forms/Unit.cpp"));
  ASSERT_TRUE(source.open(QIODevice::WriteOnly));
  source.write("void A() { ShowHelpTopic(1002); }\n"
               "void B() { SetHelpContext(this, Mode == 2 ? 1024 : 1023); }\n"
               "constexpr int HelpContext = 1006;\n"
               "static constexpr int TabHelpContexts[] = {1001, 1008};\n"
               "int TFormX::HelpContextOf(int mode)\n"
               "{\n"
               "  switch (mode) {\n"
               "  case 1: return 1020;\n"
               "  case 2: return 1016;\n"
               "  default: return 0;\n"
               "  }\n"
               "}\n"
               "int Width() { return 1200; }\n"
               "void C() { FTimer.setInterval(1000); }\n"
               "// ShowHelpTopic(1099);\n");
  source.close();
  std::multiset<int> found;
  for (const THelpContextUse& use : HelpContextsInSources(root.path(), {"forms"}, 1000))
    found.insert(use.Context);
  EXPECT_EQ(found, (std::multiset<int>{1001, 1002, 1006, 1008, 1016, 1020, 1023, 1024}));
}

TEST(HelpPages, EveryHelpNumberInTheCodeHasItsWindowInTheTable)
{
  // The caption checks below see only the windows of the table; a window left out would
  // keep a page that nobody compares with it.
  std::set<int> checked;
  for (const TWindowRow& row : WindowRows())
    checked.insert(row.Context);
  checked.insert(1033); // the licence text of the about box, not a window of its own
  for (const THelpContextUse& use : HelpContextsInSources(MARLEVIO_SOURCE_DIR, OrganizerFolders, 1000)) {
    SCOPED_TRACE(use.Where.toStdString());
    EXPECT_TRUE(checked.count(use.Context))
        << "the window of help number " << use.Context
        << " is missing from WindowRows() in tests/organizer/HelpPagesTest.cpp";
  }
}

TEST(HelpPages, PagesKeepTheFormAndEveryBuiltPageIsReachableFromTheContents)
{
  QString error;
  const QList<THelpPageSource> pages = ReadHelpPages(Sources(), &error);
  ASSERT_TRUE(error.isEmpty()) << error.toStdString();
  EXPECT_TRUE(HelpPagesProblems(pages).isEmpty()) << HelpPagesProblems(pages).join("\n").toStdString();
  for (const THelpPageSource& page : pages) {
    SCOPED_TRACE(page.FileName.toStdString());
    if (page.Context == 0 || page.Context == 1033)
      continue; // the contents and the licence text describe no window of their own
    for (const char* part : {"<h2>Felder und Schaltflächen</h2>", "<h2>Wenn etwas nicht klappt</h2>", "<h2>So geht's</h2>"})
      EXPECT_TRUE(page.Body.contains(QString::fromUtf8(part))) << part;
  }

  // The folder beside the program holds exactly these pages, and the contents leads to all.
  QMap<int, QStringList> links;
  const QStringList built = QDir(Built()).entryList({"*.html"}, QDir::Files);
  ASSERT_EQ(built.size(), pages.size()) << "build the target Marlevio first";
  for (const QString& name : built) {
    QFile file(Built() + name);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    links[HelpContextOfFile(name)] = HtmlLinks(QString::fromUtf8(file.readAll()));
  }
  EXPECT_TRUE(UnreachableHelpPages(links).isEmpty());
}

// The two scan windows share their title "Dokumente scannen": the pages F1 opens there
// start with that title, so the help window says which window it describes.
TEST_F(HelpPagesTest, TheScanWindowsPagesStartWithTheirWindowsTitle)
{
  QString error;
  const QList<THelpPageSource> pages = ReadHelpPages(Sources(), &error);
  ASSERT_TRUE(error.isEmpty()) << error.toStdString();
  for (const TWindowRow& row : WindowRows()) {
    if (row.Context != 1027 && row.Context != 1041)
      continue;
    SCOPED_TRACE(row.Context);
    const TWindows windows = row.Make();
    const QString title = windows.front()->windowTitle();
    EXPECT_EQ(title, "Dokumente scannen");
    const auto page = std::find_if(pages.begin(), pages.end(),
                                   [&](const THelpPageSource& p) { return p.Context == row.Context; });
    ASSERT_NE(page, pages.end());
    EXPECT_TRUE(page->Title.startsWith(title)) << page->Title.toStdString();
  }
}

TEST_F(HelpPagesTest, EveryCaptionAPageNamesIsOnItsWindowAndEveryButtonOnItsPage)
{
  for (const TWindowRow& row : WindowRows()) {
    SCOPED_TRACE(row.Context);
    const TWindows windows = row.Make();
    const QStringList missing = CaptionsMissingFromWindows(Sources(), row.Context, Pointers(windows));
    EXPECT_TRUE(missing.isEmpty()) << "named on the page, not on the window: " << missing.join(" | ").toStdString();
    if (row.Dialog) {
      const QStringList unnamed = ButtonsMissingFromPage(Sources(), row.Context, Pointers(windows));
      EXPECT_TRUE(unnamed.isEmpty()) << "buttons the page does not name: " << unnamed.join(" | ").toStdString();
    }
    // F1 finds the same number on the window.
    EXPECT_EQ(HelpContextOf(windows.front().get()), row.Context);
  }
}

TEST_F(HelpPagesTest, HilfeAndF1OpenThePageOfTheTabShown)
{
  InstallHelpKey();
  TFormMarlevio form;
  ASSERT_TRUE(form.FormCreate());
  form.show();
  const int contexts[] = {1001, 1008, 1017, 1022};
  for (int tab = 0; tab < 4; ++tab) {
    SCOPED_TRACE(tab);
    form.MarlevioMenu->SetTabIndex(tab);
    fake.Help.Contexts.clear();
    form.VToolBarHelp->FToolButton[0]->PerformClick();
    QTest::keyClick(&form, Qt::Key_F1);
    EXPECT_EQ(fake.Help.Contexts, (std::vector<int>{contexts[tab], contexts[tab]}));
  }
}

TEST_F(HelpPagesTest, F1AndTheHelpButtonOfTheNewAppointmentDialogOpenItsPage)
{
  InstallHelpKey();
  TFormTermNew dialog;
  dialog.show();
  dialog.EditStartTime->setFocus();
  QTest::keyClick(dialog.EditStartTime, Qt::Key_F1);
  dialog.btnHelp->PerformClick();
  EXPECT_EQ(fake.Help.Contexts, (std::vector<int>{1002, 1002}));
}

TEST_F(HelpPagesTest, TheHelpWindowOpensOffscreenAtAGivenNumber)
{
  ASSERT_TRUE(QFile::exists(Built() + "1002.html")) << "build the target Marlevio first";
  SetHelpFolder(Built());
  TServices bundle = fake.Bundle();
  bundle.Help = RealServices().Help;
  TScopedServices scope(bundle);
  ShowHelpTopic(1002);
  THelpViewer* viewer = HelpViewerWindow();
  EXPECT_TRUE(fake.Messages.Boxes.empty()) << fake.Messages.Texts().join("|").toStdString();
  ASSERT_TRUE(viewer->isVisible());
  EXPECT_EQ(viewer->ShownContext(), 1002);
  EXPECT_TRUE(viewer->Browser->toPlainText().contains("Neuer Termin\n"));
  const QString shots = TestBinaryDir() + "/screenshots/";
  QDir().mkpath(shots);
  viewer->resize(760, 600);
  EXPECT_TRUE(viewer->grab().save(shots + "help-1002-offscreen.png"));
  viewer->hide();
  SetHelpFolder(QString());
}

// A picture button shows its picture: a letter typed in its place ("Ö", "+", "K", "?")
// reads as a fault, and a picture that failed to load leaves an empty face. The windows
// without a help number of their own are walked as well.
TEST_F(HelpPagesTest, EveryButtonShowsAPictureOrAWordNeverASingleLetter)
{
  // The picture buttons that showed letters (typed as captions or drawn in one colour), by
  // the window's help number; each now shows a drawing.
  const std::map<int, QStringList> named = {
      {1015,
       {"Empfänger hinzufügen", "Empfänger entfernen", "Textdatei öffnen", "Text speichern", "Dateianhang wählen",
        "Dateianhang entfernen", "Gewählten Eintrag kopieren", "Gesamtes Protokoll löschen"}},
      {1009,
       {"Datenfelder anpassen", "Telefonnummer wählen", "E-Mail senden", "Webseite öffnen", "Foto öffnen",
        "Foto einfügen", "Foto kopieren", "Foto entfernen"}},
      {1038, {"Hilfe"}},
      // the letter's own, whose pictures the mail window shares now
      {1035, {"Textdatei öffnen", "Als Textdatei speichern", "Kopieren"}},
  };
  std::vector<TWindowRow> rows = WindowRows();
  std::erase_if(rows, [](const TWindowRow& row) { return row.Context == 0; }); // the help viewer
  rows.push_back({-1, Make<TFormSelfDef, TFormOExImport, TFormSQLiteExport, TFormProgress>, false});
  rows.push_back({-2, [] {
                    TWindows w;
                    w.push_back(std::make_unique<TFormPrinterChange>(nullptr, 0));
                    return w;
                  },
                  false});
  for (const TWindowRow& row : rows) {
    SCOPED_TRACE(row.Context);
    const TWindows windows = row.Make();
    QStringList pictures;
    for (const auto& w : windows) {
      const QStringList letters = LetterButtons(*w);
      EXPECT_TRUE(letters.isEmpty()) << w->objectName().toStdString() << ": " << letters.join(" | ").toStdString();
      pictures += DrawnPictureButtonHints(*w);
    }
    if (const auto it = named.find(row.Context); it != named.end()) {
      for (const QString& hint : it->second)
        EXPECT_TRUE(pictures.contains(hint)) << "no drawn picture: " << hint.toStdString();
    }
  }
}
