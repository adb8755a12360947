// The folder and file name dialogs and the folder search, offscreen with the fakes.
#include "DocuFileEditUnit.h"
#include "DocuRootEditUnit.h"
#include "DocuRootSearchUnit.h"
#include "DocumentsTestSupport.h"
#include "FakeServices.h"
#include "MarlevioDocuTree.h"
#include "VistaCheckBox.h"
#include "VistaFilesListView.h"
#include "VistaGradPanel.h"
#include "VistaQuadButton.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QShowEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

TEST(DocuRootEdit, TypedKeysFilterAndWhatOkAccepts)
{
  TFakeServices fake;
  TFormDocuRootEdit form;
  form.ContactEntries = {"ID 000001 - Berger GmbH", "ID 000002 - Müller Hans"};
  form.DocuRootEditMode = 1;
  // The old name is set on purpose: in mode 1 the box must open empty all the same.
  form.DocuRootEditStr = "alt";
  form.show();
  EXPECT_EQ(form.DocuRootTitle->Caption(), "Neuen Ordner hinzufügen");
  EXPECT_EQ(form.ComboDocuRoot->currentText(), "");
  EXPECT_EQ(form.ComboDocuRoot->count(), 2);
  EXPECT_FALSE(form.btnOK->Enabled());
  // Real key events pass through the box's key filter, which drops the full stop, slash and colon:
  // "a.b/c:d" arrives as "abcd".
  QTest::keyClicks(form.ComboDocuRoot->lineEdit(), "a.b/c:d");
  EXPECT_EQ(form.ComboDocuRoot->currentText(), "abcd");
  const QString slash = "Ein Name darf weder \"/\" noch \"\\\" enthalten.";
  const struct {
    const char* text;
    bool ok;
    QString hint; // under the box: why OK is grey
  } rows[] = {{"   ", false, "Ein Name aus Leerzeichen ist kein Ordnername."},
              {"Neu", true, ""},
              {"a/b", false, slash},
              {"Büro/../../Ausbruch", false, slash},
              {"..", false, "\"..\" kann kein Name sein."},
              {".", false, "\".\" kann kein Name sein."},
              {"a\\b", false, slash},
              {"", false, ""},
              {" x ", true, ""}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.text);
    // Pasted (set) text is not filtered by the keys: the OK rule refuses it.
    form.ComboDocuRoot->setEditText(QString::fromUtf8(r.text));
    // The timer handler works out the OK state and the hint from the current text. Calling it
    // directly spares the test from waiting for the real timer.
    form.Timer1Timer();
    EXPECT_EQ(form.btnOK->Enabled(), r.ok);
    ASSERT_NE(form.LabelHint, nullptr);
    EXPECT_EQ(form.LabelHint->text(), r.hint);
    // The label stays visible even where its text is empty, so only the text tells whether there
    // is a complaint.
    EXPECT_EQ(form.LabelHint->isVisible(), true);
    if (QString::fromUtf8(r.text).startsWith("Büro")) {
      // The folder has to exist first, because saving a pixmap does not create it.
      QDir().mkpath(TestBinaryDir() + "/screenshots");
      EXPECT_TRUE(form.grab().save(TestBinaryDir() + "/screenshots/docu-folder-bad-name.png"));
    }
  }
  // Index 1 is the second contact entry. Its whole text, number included, becomes the folder name
  // handed back.
  form.ComboDocuRoot->setCurrentIndex(1);
  form.Timer1Timer();
  form.btnOKClick();
  EXPECT_TRUE(form.DocuRootEditOK);
  EXPECT_EQ(form.DocuRootEditStr, "ID 000002 - Müller Hans");
  form.btnHelpClick();
  EXPECT_EQ(fake.Help.Contexts, std::vector<int>({1023}));
}

TEST(DocuRootEdit, RenameModeKeepsTheNameAndCancelLeavesOkFalse)
{
  TFakeServices fake;
  TFormDocuRootEdit form;
  form.DocuRootEditMode = 2;
  form.DocuRootEditStr = "Projekte";
  form.show();
  EXPECT_EQ(form.DocuRootTitle->Caption(), "Ordner umbenennen");
  EXPECT_EQ(form.ComboDocuRoot->currentText(), "Projekte");
  form.btnCancelClick();
  EXPECT_FALSE(form.DocuRootEditOK);
  form.btnHelpClick();
  // The help page depends on the mode: 1024 for renaming, 1023 for adding.
  EXPECT_EQ(fake.Help.Contexts, std::vector<int>({1024}));
}

TEST(DocuFileEdit, NameAndExtensionApart)
{
  TFakeServices fake;
  const struct {
    const char* file;
    const char* name;
    const char* ext;
    const char* typed;
    const char* result;
  } rows[] = {
      {"Brief.docx", "Brief", ".docx", "Antwort", "Antwort.docx"},
      {"Notiz", "Notiz", "", "Merker", "Merker"},
  };
  // The dialog splits the name on show and joins it again on OK: "Brief.docx" gives "Brief" and
  // ".docx", and typing "Antwort" returns "Antwort.docx". A name without a full stop has an empty
  // extension and gets none back.
  for (const auto& r : rows) {
    SCOPED_TRACE(r.file);
    TFormDocuFileEdit form;
    form.DocuFileEditMode = 2;
    form.DocuFileEditStr = r.file;
    form.show();
    EXPECT_EQ(form.DocuFileTitle->Caption(), "Datei umbenennen");
    EXPECT_EQ(form.EditDocuFile->text(), QString::fromUtf8(r.name));
    EXPECT_EQ(form.EditDocuFileExt->text(), QString::fromUtf8(r.ext));
    EXPECT_TRUE(form.EditDocuFileExt->isReadOnly());
    form.EditDocuFile->clear();
    QTest::keyClicks(form.EditDocuFile, r.typed);
    form.Timer1Timer();
    form.btnOKClick();
    EXPECT_TRUE(form.DocuFileEditOK);
    EXPECT_EQ(form.DocuFileEditStr, QString::fromUtf8(r.result));
  }
  // Blanks are a name here (not trimmed); a slash pasted in is not.
  TFormDocuFileEdit form;
  form.DocuFileEditStr = "a.txt";
  form.show();
  form.EditDocuFile->setText("   ");
  form.Timer1Timer();
  EXPECT_TRUE(form.btnOK->Enabled());
  form.EditDocuFile->setText("../a");
  form.Timer1Timer();
  EXPECT_FALSE(form.btnOK->Enabled());
  EXPECT_EQ(form.LabelHint->text(), "Ein Name darf weder \"/\" noch \"\\\" enthalten.");
  // A direct call gets past the grey button, so the handler itself has to refuse the bad name and
  // leave the flag false.
  form.btnOKClick();
  EXPECT_FALSE(form.DocuFileEditOK);
}

namespace {

// Gives each search test the same folder tree on disk, loaded into a real tree widget that is
// joined to a file list and the search dialog. A test types a text, calls the button handler and
// reads the outcome from the tree selection, the list and the recorded messages.
class FolderSearch : public ::testing::Test {
protected:
  void SetUp() override
  {
    ResetArea();
    Root = OutsideRoot() + "suche/";
    // In name order these are nodes 0 to 6. "ord" occurs in "Ordner A" (2) and inside "Wordpad"
    // (5), and "Zettel" follows so that the last hit is not the last node.
    for (const char* name : {"Akte", "Brief", "Ordner A", "Post", "Rechnung", "Wordpad", "Zettel"})
      QDir().mkpath(Root + QString::fromUtf8(name));
    WriteFile(Root + "Post/Angebot Berger.pdf", "x");
    WriteFile(Root + "Rechnung/Angebot Müller.pdf", "x");
    Tree.SetDirectory(Root);
    // Lets the list follow the tree, so that it shows the files of the folder a search has
    // selected.
    Tree.OnChange = [this](QTreeWidgetItem* node) { List.SetDirectory(Tree.NodeFolder(node)); };
    Form.Tree = &Tree;
    Form.DocumentsList = &List;
    Form.show();
  }
  // Without a current node this gives an empty text, which is how a test sees that nothing was
  // selected.
  QString Selected() const { return Tree.currentItem() ? Tree.currentItem()->text(0) : QString(); }

  // The order of these members matters: the fakes exist before the widgets, and the form, which
  // holds pointers to the tree and the list, is destroyed before them.
  TFakeServices fake;
  QString Root;
  TMarlevioDocuTree Tree;
  TVistaFilesListView List;
  TFormDocuRootSearch Form;
};

} // namespace

TEST_F(FolderSearch, OrdFindsNodeTwoThenFiveThenReportsTheEnd)
{
  QTest::keyClicks(Form.ComboSearchRoot->lineEdit(), "ord");
  Form.Timer1Timer();
  EXPECT_TRUE(Form.btnSearch->Enabled());
  Form.btnSearchClick();
  EXPECT_EQ(Selected(), "Ordner A");
  EXPECT_EQ(Form.btnSearch->Caption(), "Weitersuchen");
  // The second click goes on behind the last hit; starting at the top would find "Ordner A" again.
  Form.btnSearchClick();
  EXPECT_EQ(Selected(), "Wordpad");
  EXPECT_TRUE(fake.Messages.Boxes.empty());
  Form.btnSearchClick(); // passes "Zettel" and the end
  EXPECT_EQ(fake.Messages.Texts(), QStringList({"Alle Ordner wurden durchsucht."}));
  EXPECT_EQ(fake.Messages.Beeps, 1);
  EXPECT_EQ(Form.btnSearch->Caption(), "Suchen");
  // The index lives outside the form. Reaching the end sets it back to 0, so the next click begins
  // with the first folder.
  EXPECT_EQ(SearchNodeIndex, 0);
}

TEST_F(FolderSearch, AHitOnTheLastNodeReportsTheEndAtOnce)
{
  QDir(Root + "Zettel").removeRecursively();
  // The tree has to be read again after the deletion. "Wordpad" is now the last node, so the
  // second click both selects it and reports the end, with no third click needed.
  Tree.SetDirectory(Root);
  Form.ComboSearchRoot->setEditText("ord");
  Form.btnSearchClick();
  Form.btnSearchClick();
  EXPECT_EQ(Selected(), "Wordpad");
  EXPECT_EQ(fake.Messages.Texts(), QStringList({"Alle Ordner wurden durchsucht."}));
}

TEST_F(FolderSearch, NothingFoundAndUmlautsAreComparedExactly)
{
  QDir().mkpath(Root + "Ärger");
  Tree.SetDirectory(Root);
  // "ord" finds "Ordner A", so plain letters match in either case, but "ä" must not match "Ärger".
  Form.ComboSearchRoot->setEditText("ä");
  Form.btnSearchClick();
  // A run without a single hit ends with this message; the one about all folders being searched
  // follows earlier hits.
  EXPECT_EQ(fake.Messages.Texts(), QStringList({"Der gesuchte Ordner wurde nicht gefunden."}));
  EXPECT_EQ(Selected(), "");
  // The next click starts from the top again; "Ä" itself is found.
  Form.ComboSearchRoot->setEditText("Ä");
  Form.btnSearchClick();
  EXPECT_EQ(Selected(), "Ärger");
}

TEST_F(FolderSearch, DocumentSearchSelectsFolderAndFile)
{
  Form.VCheckSearchFile->SetRadioChecked();
  // The timer handler carries the changed choice over to the input boxes, enabling one and
  // disabling the other.
  Form.Timer1Timer();
  EXPECT_FALSE(Form.ComboSearchRoot->isEnabled());
  EXPECT_TRUE(Form.EditSearchFile->isEnabled());
  QTest::keyClicks(Form.EditSearchFile, "angebot");
  // A hit selects the folder in the tree and the file in the list. "angebot" matches one file in
  // each of two folders, so the second click has to move on to the other folder.
  Form.btnSearchClick();
  EXPECT_EQ(Selected(), "Post");
  EXPECT_EQ(List.SelectedName(), "Angebot Berger.pdf");
  Form.btnSearchClick();
  EXPECT_EQ(Selected(), "Rechnung");
  EXPECT_EQ(List.SelectedName(), "Angebot Müller.pdf");
  Form.btnSearchClick();
  EXPECT_EQ(fake.Messages.Texts(), QStringList({"Alle Ordner wurden durchsucht."}));
  // A changed text starts again from the top.
  Form.EditSearchFile->setText("gibt es nicht");
  Form.btnSearchClick();
  // The messages pile up over the test, so only the last one belongs to this click.
  EXPECT_EQ(fake.Messages.Texts().last(), "Die gesuchte Datei wurde nicht gefunden.");
}

TEST_F(FolderSearch, TheDocumentSearchBoxKeepsFullStops)
{
  Form.VCheckSearchFile->SetRadioChecked();
  Form.Timer1Timer();
  // File names need the full stop for their extension, so only the slash is dropped here. The
  // folder box drops both: "a.b" becomes "ab".
  QTest::keyClicks(Form.EditSearchFile, "a.b/c");
  EXPECT_EQ(Form.EditSearchFile->text(), "a.bc");
  // The folder box is disabled during a document search and takes keys only after switching back.
  Form.VCheckSearchRoot->SetRadioChecked();
  Form.Timer1Timer();
  QTest::keyClicks(Form.ComboSearchRoot->lineEdit(), "a.b");
  EXPECT_EQ(Form.ComboSearchRoot->currentText(), "ab");
}

// A window manager shows a dialog again when it is restored after minimising; only the
// first show starts the input afresh, so what was typed stays.
TEST(DocuNameDialogs, ARestoreKeepsTheTypedInput)
{
  TFakeServices fake;
  TFormDocuRootEdit folder;
  folder.DocuRootEditMode = 1;
  TFormDocuFileEdit file;
  file.DocuFileEditMode = 2;
  file.DocuFileEditStr = "Brief.txt";
  TFormDocuRootSearch search;
  TMarlevioDocuTree tree;
  TVistaFilesListView list;
  search.Tree = &tree;
  search.DocumentsList = &list;
  // The three dialogs keep their input in different widgets, so each row brings its own functions
  // for reading and setting the text.
  const struct {
    const char* name;
    QDialog* dialog;
    std::function<QString()> text;
    std::function<void(const QString&)> type;
  } rows[] = {
      {"folder name", &folder, [&] { return folder.ComboDocuRoot->currentText(); },
       [&](const QString& t) { folder.ComboDocuRoot->setEditText(t); }},
      {"file name", &file, [&] { return file.EditDocuFile->text(); },
       [&](const QString& t) { file.EditDocuFile->setText(t); }},
      {"folder search", &search, [&] { return search.ComboSearchRoot->currentText(); },
       [&](const QString& t) { search.ComboSearchRoot->setEditText(t); }},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    r.dialog->show();
    // This differs from what the first show puts into the boxes, such as "Brief", so a repeated
    // start would be noticed.
    r.type("Angebot");
    r.dialog->showMinimized();
    r.dialog->showNormal();
    QShowEvent restored;
    QApplication::sendEvent(r.dialog, &restored); // as the window manager sends it
    EXPECT_EQ(r.text(), "Angebot");
    r.dialog->hide();
  }
}
