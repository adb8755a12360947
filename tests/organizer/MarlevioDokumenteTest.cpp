// The documents tab of the real main window, offscreen with the fakes, on a documents
// area under the test's HOME.
#include "DocuFileEditUnit.h"
#include "DocuRootEditUnit.h"
#include "FakeScanner.h"
#include "FakeServices.h"
#include "FilesUnit.h"
#include "MarlevioDocuTree.h"
#include "MarlevioPreView.h"
#include "MarlevioUnit.h"
#include "PDFScanUnit.h"
#include "PreviewUnit.h"
#include "ScanUnit.h"
#include "TestMain.h"
#include "VarUnit.h"
#include "VistaCheckBox.h"
#include "VistaFilesListView.h"
#include "VistaMenu.h"
#include "VistaTitleBar.h"
#include "VistaToolBar.h"
#include "VistaTreeView.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFocusEvent>
#include <QImage>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Ends with a slash, so names are appended directly and the result compares equal to the folder
// paths the lists report.
QString Area() { return TestHome() + "/Documents/Marlevio/Dokumente/"; }

// Makes the missing folders first and replaces an existing file. The bytes are on disk when it
// returns, because the QFile closes as it goes out of scope. A failed ASSERT leaves this helper
// only, not the calling test.
void Write(const QString& path, const QByteArray& bytes)
{
  QDir().mkpath(QFileInfo(path).path());
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(bytes);
}

// A form shown as the program shows it, then the script, then its modal result.
template <typename TForm>
void PushShown(TFakeDialogs& dialogs, std::function<void(TForm&)> script)
{
  // The script is copied into the queue because it runs later, inside the click that opens the
  // dialog. So push it before that click.
  dialogs.Push([script](QDialog& d) {
    // A cast to a reference throws when another kind of dialog opens, which fails the test instead
    // of running the script on the wrong form.
    auto& form = dynamic_cast<TForm&>(d);
    form.show();
    script(form);
    const int result = form.result();
    form.hide();
    return result;
  });
}

// Queues one answer to the folder name dialog. The timer handler is called by hand between typing
// and OK, so the test does not wait for the timer to fire.
void EnterFolderName(TFakeDialogs& dialogs, const QString& name)
{
  PushShown<TFormDocuRootEdit>(dialogs, [name](TFormDocuRootEdit& f) {
    f.ComboDocuRoot->setEditText(name);
    f.Timer1Timer();
    f.btnOKClick();
  });
}

// Gives each test a fresh window on a fresh folder tree. Bilder and Korrespondenz are top folders,
// Urlaub lies below Bilder, and "outside" is a folder beyond the documents area to copy from.
class DocumentsTab : public ::testing::Test {
protected:
  void SetUp() override
  {
    // The tests share one home, so files left by an earlier test would change the counts and sizes
    // expected here.
    QDir(Area()).removeRecursively();
    QDir(TestHome() + "/outside").removeRecursively();
    Write(Area() + "Bilder/Urlaub/strand.png", "png");
    // 1536 bytes are 1.5 times 1024, which the legend shows as "1.50 KB".
    Write(Area() + "Korrespondenz/brief.txt", QByteArray(1536, 'x'));
    Write(TestHome() + "/outside/neu.txt", "neu");
    // Shares its name with the letter in Korrespondenz to provoke the overwrite question. Its 13
    // bytes and the 3 of neu.txt make the 16 bytes of the lower legend.
    Write(TestHome() + "/outside/brief.txt", "anderer Brief");
    form = std::make_unique<TFormMarlevio>();
    // A failed ASSERT in SetUp keeps the test body from running on a half-built form.
    ASSERT_TRUE(form->FormCreate());
    form->resize(1200, 800);
    form->show();
    // Index 3 is the documents tab. CurrentState() has to report that tab, or the document
    // commands would be refused as belonging to another one.
    form->MarlevioMenu->SetTabIndex(3);
    // Drops whatever boxes start-up raised, so that a test counts only its own.
    fake.Messages.Boxes.clear();
  }
  void TearDown() override { form.reset(); }

  // Searches all levels and returns the first node with this text, or nullptr. Folder names in a
  // test therefore have to be unique across the tree: a second "Urlaub" elsewhere could be the one
  // found.
  QTreeWidgetItem* Node(const QString& text) const
  {
    for (QTreeWidgetItem* n : form->TreeViewDocuments->AllNodes())
      if (n->text(0) == text)
        return n;
    return nullptr;
  }
  // The folder must already be a node. One made on disk after the form was built needs
  // SetDirectory(DocDir) first, as the rename tests do.
  void Choose(const QString& text) { form->TreeViewDocuments->setCurrentItem(Node(text)); }
  // Works on the folder listed at the moment, so Choose() comes first.
  void SelectDocument(const QString& name) { ASSERT_TRUE(form->ListViewDocuments->SelectCaption(name, false)); }

  // Declared before the form so that it is destroyed after it: the window may still use the fakes
  // while it closes.
  TFakeServices fake;
  std::unique_ptr<TFormMarlevio> form;
};

} // namespace

TEST_F(DocumentsTab, StartsWithNoFolderChosen)
{
  EXPECT_EQ(form->DocumentsTitle->Legende(), "Kein Ordner gewählt");
  EXPECT_EQ(form->TreeViewDocuments->SelectedCount(), 0);
  // The tree is filled at the start even though nothing in it is selected; the refused commands
  // below come from the missing selection, not from an empty tree.
  EXPECT_TRUE(Node("Urlaub"));
  const TMainWindowState s = form->CurrentState();
  EXPECT_FALSE(MainCommandEnabled(TMainCommand::DocuRootAdd, s));
  EXPECT_FALSE(MainCommandEnabled(TMainCommand::DocumentsRefresh, s));
}

// The tab's first visit gives the tree the focus, which makes its first folder current and
// lists it: that folder is the selected one, so its commands are there at once.
TEST_F(DocumentsTab, TheFolderListedAtTheFirstFocusIsSelected)
{
  // The event is sent straight to the tree and handled before sendEvent returns, so the test does
  // not depend on an offscreen window getting the real focus.
  QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
  QApplication::sendEvent(form->TreeViewDocuments, &in);
  ASSERT_EQ(form->ListViewDocuments->Directory(), Area() + "Bilder/");
  EXPECT_EQ(form->TreeViewDocuments->SelectedNode(), Node("Bilder"));
  EXPECT_EQ(form->TreeViewDocuments->SelectedCount(), 1);
  const TMainWindowState s = form->CurrentState();
  for (const TMainCommand c : {TMainCommand::DocuRootAdd, TMainCommand::DocuFilesScan, TMainCommand::DocuFilesThumbs,
                               TMainCommand::DocumentsRefresh}) {
    SCOPED_TRACE(int(c));
    EXPECT_TRUE(MainCommandEnabled(c, s));
  }
  EXPECT_FALSE(MainCommandEnabled(TMainCommand::DocuRootDelete, s)); // a top folder
}

TEST_F(DocumentsTab, ChoosingAFolderListsItWithItsLegend)
{
  Choose("Korrespondenz");
  EXPECT_EQ(form->ListViewDocuments->Directory(), Area() + "Korrespondenz/");
  // One file and still "Dateien".
  EXPECT_EQ(form->DocumentsTitle->Legende(), "Der Ordner enthält 1 Dateien (1.50 KB)");
  // A top folder: add, scan, thumbnails and refresh, but neither rename nor delete.
  const TMainWindowState s = form->CurrentState();
  EXPECT_TRUE(MainCommandEnabled(TMainCommand::DocuRootAdd, s));
  EXPECT_TRUE(MainCommandEnabled(TMainCommand::DocuFilesThumbs, s));
  EXPECT_FALSE(MainCommandEnabled(TMainCommand::DocuRootEdit, s));
  EXPECT_FALSE(MainCommandEnabled(TMainCommand::DocuRootDelete, s));
  // Urlaub lies directly below a top folder, so deleting is allowed from the first level down.
  Choose("Urlaub");
  EXPECT_TRUE(MainCommandEnabled(TMainCommand::DocuRootDelete, form->CurrentState()));
}

// "Aktualisieren" reads the folder again, and the legend counts what is there now.
TEST_F(DocumentsTab, RefreshCountsTheFilesThatAreThereNow)
{
  Choose("Korrespondenz");
  // Both files are written past the form, which still shows the old listing until the refresh.
  Write(Area() + "Korrespondenz/zwei.txt", "22");
  Write(Area() + "Korrespondenz/drei.txt", "333");
  form->btnDocumentsRefreshClick();
  EXPECT_EQ(form->ListViewDocuments->RowCount(), 3);
  // 1541 bytes are 1.505 KB and still print as "1.50 KB", so it is the count of 3 that proves the
  // folder was read again.
  EXPECT_EQ(form->DocumentsTitle->Legende(), "Der Ordner enthält 3 Dateien (1.50 KB)");
  const QString outside = TestHome() + "/outside/";
  form->LowerListRefresh(outside);
  EXPECT_EQ(form->FilesTitle->Legende(), "Der Ordner enthält 2 Dateien (16 Byte)");
  // Four bytes more take the lower legend from 16 to 20.
  Write(outside + "dazu.txt", "1234");
  form->btnFilesRefreshClick();
  EXPECT_EQ(form->ListViewFiles->RowCount(), 3);
  EXPECT_EQ(form->FilesTitle->Legende(), "Der Ordner enthält 3 Dateien (20 Byte)");
}

TEST_F(DocumentsTab, NewFolderRefusesAnExistingNameAndIsNotSelected)
{
  Choose("Bilder");
  EnterFolderName(fake.Dialogs, "Urlaub");
  form->mDocuRootAddClick();
  EXPECT_EQ(fake.Messages.Texts(), QStringList({"Der Ordner \"Urlaub\" existiert bereits!"}));
  EnterFolderName(fake.Dialogs, "Sommer");
  form->mDocuRootAddClick();
  EXPECT_TRUE(QFileInfo(Area() + "Bilder/Sommer").isDir());
  ASSERT_TRUE(Node("Sommer"));
  EXPECT_EQ(Node("Sommer")->parent(), Node("Bilder"));
  // The new folder appears in the tree, but the selection and the list stay with its parent.
  EXPECT_EQ(form->TreeViewDocuments->SelectedNode(), Node("Bilder"));
  EXPECT_EQ(form->ListViewDocuments->Directory(), Area() + "Bilder/");
  // Still the one box of the refusal: making "Sommer" raised none.
  EXPECT_EQ(fake.Messages.Boxes.size(), 1u);
}

TEST_F(DocumentsTab, FolderRenameRefusesAnExistingNameThenFollowsTheNewPath)
{
  QDir().mkpath(Area() + "Bilder/Winter");
  // Winter was made after the form had read the tree. Reading it again comes before Choose(),
  // because nodes found earlier need not outlive the reload.
  form->TreeViewDocuments->SetDirectory(DocDir);
  Choose("Urlaub");
  EnterFolderName(fake.Dialogs, "Winter");
  form->mDocuRootEditClick();
  EXPECT_EQ(fake.Messages.Texts(), QStringList({"Der Ordner \"Winter\" existiert bereits!"}));
  // A refused rename must leave the old folder in place.
  EXPECT_TRUE(QFileInfo(Area() + "Bilder/Urlaub").isDir());
  EnterFolderName(fake.Dialogs, "Urlaub 2026");
  form->mDocuRootEditClick();
  // Looking for the file inside shows that the folder was moved with its contents, not made anew.
  EXPECT_TRUE(QFileInfo(Area() + "Bilder/Urlaub 2026/strand.png").isFile());
  EXPECT_EQ(form->TreeViewDocuments->SelectedNode()->text(0), "Urlaub 2026");
  EXPECT_EQ(form->ListViewDocuments->Directory(), Area() + "Bilder/Urlaub 2026/");
  EXPECT_EQ(form->ListViewDocuments->Captions(), QStringList({"strand.png"}));
}

// A name the folder refuses (taken already) keeps its dialog open with what was typed: a
// logout's "Ja" then reports it not stored and the session stays. The next name is made
// or renamed before the dialog closes.
TEST_F(DocumentsTab, ANameTheFolderRefusesKeepsItsDialogOpen)
{
  QDir().mkpath(Area() + "Bilder/Winter");
  Write(Area() + "Korrespondenz/antwort.txt", "a");
  // Each row brings a form into position, opens its name dialog and finds the field to type in.
  // Taken is a name already in the folder, Free one that is not, and Made the path below Area()
  // that must exist afterwards.
  const struct {
    const char* What;
    std::function<void()> Prepare;
    std::function<void()> Open;
    std::function<QLineEdit*(QDialog&)> Field;
    QString Taken, Free, Refusal, Made;
  } rows[] = {
      {"a new folder", [&] { Choose("Bilder"); }, [&] { form->mDocuRootAddClick(); },
       [](QDialog& d) { return dynamic_cast<TFormDocuRootEdit&>(d).ComboDocuRoot->lineEdit(); }, "Winter", "Herbst",
       "Der Ordner \"Winter\" existiert bereits!", "Bilder/Herbst"},
      {"a folder renamed", [&] { Choose("Urlaub"); }, [&] { form->mDocuRootEditClick(); },
       [](QDialog& d) { return dynamic_cast<TFormDocuRootEdit&>(d).ComboDocuRoot->lineEdit(); }, "Winter",
       "Urlaub 2026", "Der Ordner \"Winter\" existiert bereits!", "Bilder/Urlaub 2026/strand.png"},
      {"a file renamed",
       [&] {
         Choose("Korrespondenz");
         SelectDocument("brief.txt");
       },
       [&] { form->btnDocumentsEditClick(); },
       [](QDialog& d) { return dynamic_cast<TFormDocuFileEdit&>(d).EditDocuFile; }, "antwort", "brief-alt",
       "Die Datei \"antwort.txt\" existiert bereits!", "Korrespondenz/brief-alt.txt"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.What);
    // Reads the tree from disk for each row, since the rows share one area and the earlier ones
    // have added and renamed folders.
    form->TreeViewDocuments->SetDirectory(DocDir);
    row.Prepare();
    fake.Messages.Boxes.clear();
    // Both start with the value that fails below, so a dialog that never opened cannot pass
    // unnoticed.
    bool stored = true, keptOpen = false;
    QString kept;
    // Capturing the locals by reference works because Open() runs the script to its end before
    // returning, while they are still alive.
    PushShown<TNameDialog>(fake.Dialogs, [&](TNameDialog& d) {
      QLineEdit* field = row.Field(d);
      field->setText(row.Taken);
      d.Timer1Timer();
      stored = d.StoreTypedInput();
      keptOpen = d.isVisible();
      kept = field->text();
      // The same dialog gets a second name without being reopened, so the refusal must not have
      // closed or locked it.
      field->setText(row.Free);
      d.Timer1Timer();
      EXPECT_TRUE(d.StoreTypedInput());
    });
    row.Open();
    EXPECT_FALSE(stored) << "reported stored although the name was refused";
    EXPECT_TRUE(keptOpen);
    EXPECT_EQ(kept, row.Taken);
    // One text only: the taken name is reported once and the free one raises no box.
    EXPECT_EQ(fake.Messages.Texts(), QStringList{row.Refusal});
    EXPECT_TRUE(QFileInfo::exists(Area() + row.Made));
  }
  EXPECT_TRUE(Node("Herbst"));
  EXPECT_TRUE(Node("Urlaub 2026"));
  // Just "brief-alt" was typed; the extension stays with the file, and the renamed file is the
  // selected one.
  EXPECT_EQ(form->ListViewDocuments->SelectedName(), "brief-alt.txt");
}

TEST_F(DocumentsTab, FolderDeleteAsksTwiceAndEmptiesTheList)
{
  Choose("Urlaub");
  // The rows run on the same folder, so the one that deletes has to come last. The first two must
  // leave it in place for the next.
  const struct {
    QList<int> answers;
    bool gone;
  } rows[] = {{{ID::NO}, false}, {{ID::YES, ID::NO}, false}, {{ID::YES, ID::YES}, true}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.answers.size());
    fake.Messages.Boxes.clear();
    fake.Messages.Answers.assign(r.answers.begin(), r.answers.end());
    form->mDocuRootDeleteClick();
    // The second question is expected only after a yes to the first; a no ends the matter with a
    // single box.
    QStringList expected = {"Soll der Ordner \"Urlaub\" entfernt werden?"};
    if (r.answers.first() == ID::YES)
      expected << "Sind Sie sicher, dass der Ordner \"Urlaub\" gelöscht werden soll?";
    EXPECT_EQ(fake.Messages.Texts(), expected);
    EXPECT_EQ(QFileInfo::exists(Area() + "Bilder/Urlaub"), !r.gone);
  }
  // After the deletion nothing is selected, not even the parent, which is why the list is empty
  // and the legend is back at its starting text.
  EXPECT_EQ(form->TreeViewDocuments->SelectedCount(), 0);
  EXPECT_FALSE(Node("Urlaub"));
  EXPECT_EQ(form->ListViewDocuments->RowCount(), 0);
  EXPECT_EQ(form->DocumentsTitle->Legende(), "Kein Ordner gewählt");
  EXPECT_TRUE(QFileInfo(Area() + "Bilder").isDir());
}

TEST_F(DocumentsTab, FileRenameRefusesAnExistingName)
{
  // Written before the folder is chosen, so that the list already includes it.
  Write(Area() + "Korrespondenz/antwort.txt", "a");
  Choose("Korrespondenz");
  SelectDocument("brief.txt");
  PushShown<TFormDocuFileEdit>(fake.Dialogs, [](TFormDocuFileEdit& f) {
    // The dialog offers the name without its extension. That is why typing "antwort" collides with
    // antwort.txt.
    EXPECT_EQ(f.EditDocuFile->text(), "brief");
    f.EditDocuFile->setText("antwort");
    f.Timer1Timer();
    f.btnOKClick();
  });
  form->btnDocumentsEditClick();
  EXPECT_EQ(fake.Messages.Texts(), QStringList({"Die Datei \"antwort.txt\" existiert bereits!"}));
  PushShown<TFormDocuFileEdit>(fake.Dialogs, [](TFormDocuFileEdit& f) {
    f.EditDocuFile->setText("brief-alt");
    f.Timer1Timer();
    f.btnOKClick();
  });
  // Nothing is selected again in between: the refused rename has to leave brief.txt selected for
  // this click to act on it.
  form->btnDocumentsEditClick();
  EXPECT_TRUE(QFile::exists(Area() + "Korrespondenz/brief-alt.txt"));
  EXPECT_EQ(form->ListViewDocuments->SelectedName(), "brief-alt.txt");
}

TEST_F(DocumentsTab, CopyIntoTheAreaAsksBeforeOverwriting)
{
  Choose("Korrespondenz");
  form->ListViewFiles->SetDirectory(TestHome() + "/outside/");
  form->ListViewFiles->selectAll();
  // One answer is enough, because of the two selected files only brief.txt exists in the target.
  // The no skips that file alone, and neu.txt is still copied.
  fake.Messages.Answers = {ID::NO};
  form->btnFilesToDocumentsClick();
  EXPECT_EQ(fake.Messages.Texts(), QStringList({"Die Datei \"brief.txt\" existiert bereits! Überschreiben?"}));
  EXPECT_EQ(FileBytes(Area() + "Korrespondenz/brief.txt"), QByteArray(1536, 'x'));
  EXPECT_EQ(FileBytes(Area() + "Korrespondenz/neu.txt"), "neu");
  EXPECT_EQ(form->ListViewDocuments->Captions(), QStringList({"brief.txt", "neu.txt"}));
  // The lower list showing the same folder: refused.
  fake.Messages.Boxes.clear();
  // Given without the closing slash that Area() paths otherwise carry; it must still be recognised
  // as the folder shown above.
  form->ListViewFiles->SetDirectory(Area() + "Korrespondenz");
  form->ListViewFiles->selectAll();
  form->btnFilesToDocumentsClick();
  EXPECT_EQ(fake.Messages.Texts(), QStringList({"Quell- und Zielverzeichnis dürfen nicht identisch sein!"}));
}

TEST_F(DocumentsTab, NoPreviewWhileTheBoxIsTicked)
{
  Choose("Korrespondenz");
  form->VCheckPreView->SetChecked(true);
  SelectDocument("brief.txt");
  EXPECT_EQ(form->DocumentsPreView->PreFile(), "");
  // The focus handlers are called directly, because coming back to the list is the other way a
  // preview could start while the box is ticked.
  form->ListEnter(*form->ListViewDocuments);
  form->ListExit(*form->ListViewDocuments);
  EXPECT_EQ(form->DocumentsPreView->PreFile(), "");
  form->VCheckPreView->SetChecked(false);
  // Without clearing, selecting the same row would be no change of selection and would not bring
  // up the preview.
  form->ListViewDocuments->clearSelection();
  SelectDocument("brief.txt");
  EXPECT_EQ(form->DocumentsPreView->PreFile(), Area() + "Korrespondenz/brief.txt");
  // Leaving the list clears it, coming back shows it again.
  form->ListExit(*form->ListViewDocuments);
  EXPECT_EQ(form->DocumentsPreView->PreFile(), "");
  form->ListEnter(*form->ListViewDocuments);
  EXPECT_EQ(form->DocumentsPreView->PreFile(), Area() + "Korrespondenz/brief.txt");
}

TEST_F(DocumentsTab, OneErrorBoxForADamagedPictureWhileTheFocusMoves)
{
  // The extension promises a picture but the bytes are none, so the preview tries to load it and
  // fails.
  Write(Area() + "Bilder/scan.png", "PCX");
  Choose("Bilder");
  SelectDocument("scan.png");
  // Fatal because Last() below needs a box, and the count of one is the base for the focus rounds.
  ASSERT_EQ(fake.Messages.Boxes.size(), 1u);
  EXPECT_TRUE(fake.Messages.Last().Text.contains("scan.png"));
  // Each round leaves the list and returns, which shows the selected file again. The failed file
  // must not be reported anew each time.
  for (int i = 0; i < 3; ++i) {
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(form->ListViewDocuments, &out);
    QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(form->ListViewDocuments, &in);
  }
  EXPECT_EQ(fake.Messages.Boxes.size(), 1u);
  // "Betrachten" offers it (a picture extension).
  EXPECT_TRUE(MainCommandEnabled(TMainCommand::DocuFilesView, form->CurrentState()));
}

// A kind no reader here decodes is no picture to the tab: no error box, no "Betrachten".
TEST_F(DocumentsTab, APictureKindWithoutReaderIsNoPicture)
{
  // The same three bytes as in the damaged picture test. Only the extension differs, so it alone
  // decides between an error box and silence.
  Write(Area() + "Bilder/scan.pcx", "PCX");
  Choose("Bilder");
  SelectDocument("scan.pcx");
  EXPECT_TRUE(fake.Messages.Boxes.empty());
  EXPECT_FALSE(form->DocumentsPreView->PreViewOK());
  EXPECT_FALSE(MainCommandEnabled(TMainCommand::DocuFilesView, form->CurrentState()));
}

TEST_F(DocumentsTab, AScannedPageIsListedAndSelected)
{
  // Stands in for the scanner and has to exist before the click that opens the scan form, and
  // until that click returns.
  TFakeScanning scanning;
  Choose("Bilder");
  fake.Dialogs.Push([](QDialog& dialog) {
    auto& scan = dynamic_cast<TFormScan&>(dialog);
    // Checked before the form is shown: the tab has to hand over the chosen folder before the
    // dialog runs.
    EXPECT_EQ(scan.ScanFilePath, Area() + "Bilder/");
    scan.show();
    // The search for scanners has to be over before a page is taken.
    EXPECT_TRUE(ScannerSearchEnded(scan));
    scan.TakePage(TFakeScanner::MakePage(40, 30));
    scan.btnSaveClick();
    return scan.result();
  });
  // The answers are queued before the click. The name has no extension, and the filter picked next
  // supplies it: answer 3 turns "eingang" into "eingang.png".
  fake.FileDialogs.Answers.push_back(Area() + "Bilder/eingang");
  fake.FilterSave.FilterAnswers.push_back(3);
  form->popDocuScanPageClick();
  EXPECT_TRUE(QFile::exists(Area() + "Bilder/eingang.png"));
  EXPECT_EQ(form->ListViewDocuments->SelectedName(), "eingang.png");
}

TEST_F(DocumentsTab, SeveralPagesBecomeAProjectListedInTheFolder)
{
  TFakeScanning scanning;
  Choose("Bilder");
  QString viewed;
  fake.Dialogs.Push([&](QDialog& dialog) {
    auto& scan = dynamic_cast<TFormPDFScan&>(dialog);
    EXPECT_EQ(scan.PDFScanFilePath, Area() + "Bilder/");
    scan.show();
    EXPECT_TRUE(ScannerSearchEnded(scan));
    // The title shows the folder relative to the documents area, not the full path.
    EXPECT_EQ(scan.VScanTitle->Legende(), "Ordner: Bilder/");
    // Two scans, so that there is a second page to open below.
    scan.btnScanClick();
    scan.btnScanClick();
    // The page view is the picture viewer, titled with the page's number.
    fake.Dialogs.Push([&](QDialog& viewer) {
      // This script is queued while the scan form's own script is running, since the double click
      // opens the viewer from within that form.
      viewed = dynamic_cast<TFormPreview&>(viewer).VTitleView->Caption();
      return int(MR::Cancel);
    });
    // Pages count from 1, so 2 is the second scan and gives the title "Seite 2".
    scan.ViewImageDblClick(2);
    scan.btnSaveProjectClick();
    scan.btnCancelClick();
    return scan.result();
  });
  // Answers the project's save dialog; the ending .csp is added to the bare name.
  fake.FileDialogs.Answers.push_back(Area() + "Bilder/post");
  form->popDocuScanPDFClick();
  EXPECT_EQ(viewed, "Scanprogramm - Seite 2");
  EXPECT_TRUE(QFile::exists(Area() + "Bilder/post.csp"));
  EXPECT_TRUE(form->ListViewDocuments->Captions().contains("post.csp"));
}

TEST_F(DocumentsTab, DeleteFilesAsksAndRefreshes)
{
  Choose("Korrespondenz");
  SelectDocument("brief.txt");
  fake.Messages.Answers = {ID::NO};
  form->btnDocumentsDeleteClick();
  EXPECT_TRUE(QFile::exists(Area() + "Korrespondenz/brief.txt"));
  // The file is not selected again, so the no before must have kept the selection. The boxes are
  // not cleared either, hence the same question twice below.
  fake.Messages.Answers = {ID::YES};
  form->btnDocumentsDeleteClick();
  EXPECT_EQ(fake.Messages.Texts(), QStringList({"Sollen die gewählten Dateien entfernt werden?",
                                                "Sollen die gewählten Dateien entfernt werden?"}));
  EXPECT_FALSE(QFile::exists(Area() + "Korrespondenz/brief.txt"));
  EXPECT_EQ(form->DocumentsTitle->Legende(), "Der Ordner enthält 0 Dateien (0 Byte)");
}

TEST_F(DocumentsTab, BetrachtenShowsThePictureFileInTheViewer)
{
  // A real picture is needed here, unlike the text bytes the fixture writes under a .png name. It
  // is saved before the folder is chosen so that the list shows it.
  QImage picture(60, 40, QImage::Format_RGB32);
  picture.fill(Qt::darkCyan);
  ASSERT_TRUE(picture.save(Area() + "Bilder/foto.png"));
  Choose("Bilder");
  SelectDocument("foto.png");
  // Holds what the script saw, because the form is gone from the test's reach once the click
  // returns.
  struct {
    int Mode = 0;
    QString File;
    QSize Shown;
  } viewer;
  PushShown<TFormPreview>(fake.Dialogs, [&viewer](TFormPreview& f) {
    viewer.Mode = f.PreviewMode;
    viewer.File = f.PreviewFile;
    viewer.Shown = f.ShownPicture().size();
    f.reject();
  });
  form->mDocuFilesViewClick();
  EXPECT_EQ(fake.Dialogs.Shown, QStringList({"FormPreview"}));
  EXPECT_EQ(viewer.Mode, 3);
  EXPECT_EQ(viewer.File, Area() + "Bilder/foto.png");
  // The viewer holds the picture at the file's own 60 by 40 pixels, not scaled to its window.
  EXPECT_EQ(viewer.Shown, QSize(60, 40));
  EXPECT_TRUE(fake.Messages.Boxes.empty()) << "no notice that the viewer follows";
}
