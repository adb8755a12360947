/*
 * Walks the documents tree for a folder name or a file name and stops at one hit per click.
 * SearchFolder and SearchFile each give SearchStep a test for a node and an action for a hit;
 * SearchStep moves the position, selects the node and reports the end. The position and the hit
 * count are globals, so they are reset when the dialog first shows, when a search text changes and
 * after the last node. A timer keeps button and inputs in line with the chosen mode.
 */
#include "DocuRootSearchUnit.h"

#include "DocuDialogFrame.h"
#include "DocuRules.h"
#include "GermanFormats.h"
#include "Guard.h"
#include "KVT_Utils.h"
#include "MarlevioDocuTree.h"
#include "Services.h"
#include "VarUnit.h"
#include "VistaCheckBox.h"
#include "VistaFilesListView.h"
#include "VistaGradPanel.h"
#include "VistaQuadButton.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

int SearchNodeIndex = 0;
int SearchHitCount = 0;

TFormDocuRootSearch::TFormDocuRootSearch(QWidget* parent) : QDialog(parent)
{
  setObjectName(QStringLiteral("FormDocuRootSearch"));
  SetHelpContext(this, 1025);
  const TDocuDialogFrame f = BuildDocuDialog(*this, 273, 220, QStringLiteral("MB16_FOLDER_SEARCH"),
                                             QStringLiteral("Suchen"), 74, QStringLiteral("Schließen"), 76);
  DocuRootTitle = f.Title;
  DocuRootTitle->SetCaption(QStringLiteral("Ordner und Dokumente suchen"));
  btnHelp = f.Help;
  btnSearch = f.Default;
  btnClose = f.Cancel;
  auto check = [&](const QString& caption) {
    auto* box = new TVistaCheckBox(f.Body);
    box->SetCaption(caption);
    box->SetRadioCheck(true);
    box->SetOwner(this);
    // The same value as DialogColor in DocuDialogFrame.cpp, which is local to that file; change
    // both together or the boxes stand out from the background.
    box->SetColor(0xE2E9EB);
    box->setFixedHeight(18);
    return box;
  };
  VCheckSearchRoot = check(QStringLiteral("Ordner suchen"));
  VCheckSearchFile = check(QStringLiteral("Dokumente suchen"));
  LabelSearchRoot = new QLabel(QStringLiteral("Name des gesuchten Ordners:"), f.Body);
  ComboSearchRoot = new QComboBox(f.Body);
  ComboSearchRoot->setEditable(true);
  ComboSearchRoot->setInsertPolicy(QComboBox::NoInsert);
  ComboSearchRoot->setMaxVisibleItems(10);
  LabelSearchFile = new QLabel(QStringLiteral("Name des gesuchten Dokuments:"), f.Body);
  EditSearchFile = new QLineEdit(f.Body);
  EditSearchFile->setMaxLength(30);
  f.BodyLayout->addWidget(VCheckSearchRoot);
  f.BodyLayout->addWidget(VCheckSearchFile);
  f.BodyLayout->addWidget(LabelSearchRoot);
  f.BodyLayout->addWidget(ComboSearchRoot);
  f.BodyLayout->addWidget(LabelSearchFile);
  f.BodyLayout->addWidget(EditSearchFile);
  f.BodyLayout->addStretch();
  InstallKeyFilter(ComboSearchRoot, TKeyFilter::FolderName);
  InstallKeyFilter(EditSearchFile, TKeyFilter::FileSearch);
  VCheckSearchRoot->SetChecked(true);
  VCheckSearchFile->SetChecked(false);

  // A changed text makes the old position meaningless, so the next click starts at the first node
  // again.
  connect(ComboSearchRoot, &QComboBox::editTextChanged, this, [this] { ResetSearch(); });
  connect(EditSearchFile, &QLineEdit::textChanged, this, [this] { ResetSearch(); });
  GuardedConnect(btnSearch, &TVistaQuadButton::OnClick, this, [this] { btnSearchClick(); });
  GuardedConnect(btnClose, &TVistaQuadButton::OnClick, this, [this] { reject(); });
  GuardedConnect(btnHelp, &TVistaQuadButton::OnClick, this, [] { ShowHelpTopic(1025); });
  Timer1.setInterval(300);
  connect(&Timer1, &QTimer::timeout, this, [this] { Guard([this] { Timer1Timer(); }); });
}

void TFormDocuRootSearch::showEvent(QShowEvent* e)
{
  QDialog::showEvent(e);
  // Only the first show starts the input afresh: a restore after minimising shows the
  // window again and must keep what was typed.
  if (FShownOnce)
    return;
  FShownOnce = true;
  Guard([this] { FormShow(); });
}

void TFormDocuRootSearch::FormShow()
{
  ComboSearchRoot->clear();
  ComboSearchRoot->addItems(ContactEntries);
  // Clears the first contact entry, which addItems has made current.
  ComboSearchRoot->setEditText(QString());
  // Called explicitly because the position outlives the dialog, and with no contact entries the
  // edit text does not change and no signal would reset it.
  ResetSearch();
  // Sets the enabled states at once instead of 300 ms after the window appears.
  Timer1Timer();
  Timer1.start();
}

void TFormDocuRootSearch::ResetSearch()
{
  SearchNodeIndex = 0;
  SearchHitCount = 0;
  btnSearch->SetCaption(QStringLiteral("Suchen"));
}

// Polls the input on each tick. Folder mode wins if both boxes are checked; with neither checked
// the button is disabled and the inputs keep their last state.
void TFormDocuRootSearch::Timer1Timer()
{
  const bool folderMode = VCheckSearchRoot->Checked();
  const bool fileMode = !folderMode && VCheckSearchFile->Checked();
  bool enabled = false;
  if (folderMode)
    enabled = SearchFolderAcceptable(ComboSearchRoot->currentText());
  else if (fileMode)
    enabled = !EditSearchFile->text().isEmpty();
  auto set = [](QWidget* w, bool on) {
    if (w->isEnabled() != on)
      w->setEnabled(on);
  };
  if (btnSearch->Enabled() != enabled)
    btnSearch->SetEnabled(enabled);
  if (folderMode || fileMode) {
    set(LabelSearchRoot, folderMode);
    set(ComboSearchRoot, folderMode);
    set(LabelSearchFile, fileMode);
    set(EditSearchFile, fileMode);
  }
}

void TFormDocuRootSearch::btnSearchClick()
{
  // Tests the input again because the button's state can be up to one timer interval older than
  // the text.
  if (VCheckSearchRoot->Checked()) {
    if (SearchFolderAcceptable(ComboSearchRoot->currentText()))
      SearchFolder();
  } else if (VCheckSearchFile->Checked()) {
    if (!EditSearchFile->text().isEmpty())
      SearchFile();
  }
}

// The index given to found and afterHit counts in Tree->AllNodes(), so the callers' own node lists
// must come from the same unchanged tree.
void TFormDocuRootSearch::SearchStep(const QString& notFoundText, const std::function<bool(int)>& found,
                                     const std::function<void(int)>& afterHit)
{
  if (!Tree)
    return;
  const QList<QTreeWidgetItem*> nodes = Tree->AllNodes();
  const int n = int(nodes.size());
  if (SearchNodeIndex > n - 1)
    return;
  for (int i = SearchNodeIndex; i < n; ++i) {
    // Moved on before the test, so a hit leaves the position behind it and a search without one
    // leaves it at n. With 5 nodes and a hit at 2, the next click starts at 3.
    SearchNodeIndex = i + 1;
    if (!found(i))
      continue;
    DocuTreeActive = false;
    Tree->setCurrentItem(nodes[i]);
    nodes[i]->setExpanded(true);
    Tree->scrollToItem(nodes[i]);
    ++SearchHitCount;
    // Runs once the node is current, so SearchFile picks the file only after its folder is
    // selected.
    afterHit(i);
    break;
  }
  // Also reached when the hit is the last node: with 5 nodes and a hit at 4 the position is 5, so
  // the same click selects the node, reports the end and resets the search.
  if (SearchNodeIndex >= n) {
    Services().Messages->Beep();
    const QString text = SearchHitCount > 0 ? QStringLiteral("Alle Ordner wurden durchsucht.") : notFoundText;
    Services().Messages->MessageDlg(text, TMsgDlgType::mtInformation, MB::OK);
    ResetSearch();
  } else {
    btnSearch->SetCaption(QStringLiteral("Weitersuchen"));
  }
}

void TFormDocuRootSearch::SearchFolder()
{
  const QString text = ComboSearchRoot->currentText();
  const QList<QTreeWidgetItem*> nodes = Tree ? Tree->AllNodes() : QList<QTreeWidgetItem*>();
  SearchStep(QStringLiteral("Der gesuchte Ordner wurde nicht gefunden."),
             [&](int i) { return ContainsTextAZ(nodes[i]->text(0), text); }, [](int) {});
}

void TFormDocuRootSearch::SearchFile()
{
  const QString text = EditSearchFile->text();
  const QList<QTreeWidgetItem*> nodes = Tree ? Tree->AllNodes() : QList<QTreeWidgetItem*>();
  // Shared by the two lambdas: the test stores the file name and the hit action uses it. This
  // works because SearchStep calls afterHit directly after the test that succeeded. Later files of
  // the same folder are not visited, since the search goes on with the next node.
  QString hit;
  SearchStep(
      QStringLiteral("Die gesuchte Datei wurde nicht gefunden."),
      [&](int i) {
        hit = FindFileInFolder(Tree->NodeFolder(nodes[i]), text);
        return !hit.isEmpty();
      },
      [&](int) {
        if (DocumentsList)
          DocumentsList->SelectCaption(hit, true);
      });
}

// Both accept() and reject() end here, so the timer does not go on ticking behind a closed dialog.
void TFormDocuRootSearch::done(int result)
{
  Timer1.stop();
  QDialog::done(result);
}
