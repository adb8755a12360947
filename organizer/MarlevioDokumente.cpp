// The documents tab: the documents folder tree and list over the drive tree and its file
// list, the preview pane on the right. Every step that changes files goes through the
// path guard of FilesUnit; the handlers only decide and report.
#include "MarlevioUnit.h"

#include "ContactCardUnit.h"
#include "DocuFileEditUnit.h"
#include "DocuPictureViewer.h"
#include "DocuRootEditUnit.h"
#include "DocuRootSearchUnit.h"
#include "DocuRules.h"
#include "DocuTransfer.h"
#include "FileIcons.h"
#include "FilesUnit.h"
#include "FuncUnit.h"
#include "Guard.h"
#include "KVTSnapLine.h"
#include "KVT_Utils.h"
#include "MarlevioDocuTree.h"
#include "MarlevioListView.h"
#include "MarlevioPreView.h"
#include "PDFScanUnit.h"
#include "PaneSplitter.h"
#include "PreviewUnit.h"
#include "ScanUnit.h"
#include "Services.h"
#include "ThumbsViewer.h"
#include "VarUnit.h"
#include "VistaCheckBox.h"
#include "VistaFilesListView.h"
#include "VistaMenu.h"
#include "VistaPopMenu.h"
#include "VistaTitleBar.h"
#include "VistaToolBar.h"
#include "VistaToolButton16.h"
#include "VistaTreeView.h"

#include <QEvent>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QVBoxLayout>

namespace {

// A narrow literal with an umlaut, so its users turn it into a QString with fromUtf8.
constexpr char NoFolderText[] = "Kein Ordner gewählt";

QWidget* PaneArea(QWidget* pane)
{
  return pane->findChild<QFrame*>(QStringLiteral("PaneArea"));
}

void ErrorBox(const QString& text)
{
  Services().Messages->MessageDlg(text, TMsgDlgType::mtError, MB::OK);
}

// Only Ja counts as consent; closing the box in another way gives false.
bool Question(const QString& text)
{
  PlayWarningSound();
  return Services().Messages->MessageDlg(text, TMsgDlgType::mtConfirmation, MB::YESNO) == ID::YES;
}

// The documents list and the thumbnails show a picture file in the contacts' viewer.
void ShowDocumentPicture(QWidget* parent, const QString& fileName)
{
  TFormPreview form(parent);
  // Mode 3 goes with a file name, mode 2 in ShowScanPage with a picture in memory; the matching
  // field must be set before the dialog runs.
  form.PreviewMode = 3;
  form.PreviewFile = fileName;
  Services().Dialogs->RunModal(form);
}

// The multi-page scan dialog shows a page in the same viewer, as a picture in memory.
void ShowScanPage(QWidget* parent, const QString& caption, const QImage& page)
{
  TFormPreview form(parent);
  form.VTitleView->SetCaption(caption);
  form.VTitleView->SetLegende(QString());
  form.PreviewMode = 2;
  form.PreviewPicture = page;
  Services().Dialogs->RunModal(form);
}

// Resizes of a title bar reach the window through this filter.
class TResizeWatch : public QObject {
public:
  // The parent only settles ownership. Unlike a filter that installs itself, this one works only
  // after the caller passes it to installEventFilter.
  TResizeWatch(QObject* parent, std::function<void()> onResize) : QObject(parent), FOnResize(std::move(onResize)) {}

protected:
  bool eventFilter(QObject* watched, QEvent* e) override
  {
    if (e->type() == QEvent::Resize)
      Guard([this] { FOnResize(); });
    return QObject::eventFilter(watched, e);
  }

private:
  std::function<void()> FOnResize;
};

} // namespace

QString FolderLegend(int rows, std::int64_t bytes)
{
  // The count stays plural for one file, as the legend always read.
  return QStringLiteral("Der Ordner enthält %1 Dateien (%2)").arg(rows).arg(FormatFileSize(bytes));
}

// Hands the two functions above over as callbacks, so this has to run before a picture or a
// scanned page is to be shown through them.
void TFormMarlevio::InstallDocumentViewers()
{
  SetPictureViewer(ShowDocumentPicture);
  SetScanPageViewer(ShowScanPage);
}

// Builds from the outside in: panes, then trees and lists, then preview, title buttons and scan
// menu. WireDokumente comes last because it uses these widgets without checking for null.
void TFormMarlevio::BuildDokumente()
{
  auto* row = new QHBoxLayout(PanelDocuments);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(4);
  // The bars between the panes drag the lower half's height (SPLITTER Documents) and the
  // two trees' widths (Docus, Files); a snap line folds the preview away.
  auto* left = new QVBoxLayout;
  left->setSpacing(0);
  QWidget* upper = NewPane(PanelDocuments, DocumentsTitle, QStringLiteral(" ..\\Marlevio\\Dokumente"),
                           QString::fromUtf8(NoFolderText), QStringLiteral("FOLDER_NEW"));
  QWidget* lower = PanelFilesTreeList =
      NewPane(PanelDocuments, FilesTitle, QStringLiteral("Dateien"), QString(), QStringLiteral("PAGE"));
  left->addWidget(upper, 1);
  SplitterDocuments =
      NewPaneBar(PanelDocuments, lower, TAlign::alBottom, QStringLiteral("SplitterDocuments"), 100, 450, 250);
  left->addWidget(SplitterDocuments);
  left->addWidget(lower);
  row->addLayout(left, 1);
  PanelPreView = NewPane(PanelDocuments, VTitlePreView, QStringLiteral("Vorschau"), QString(), QStringLiteral("FILES_VIEW"));
  PanelPreView->setFixedWidth(172);
  row->addWidget(PanelPreView);
  SnapLine_PreView = NewPaneSnapLine(PanelPreView, QStringLiteral("SnapLine_PreView"),
                                     QStringLiteral("Vorschau ausblenden"), QStringLiteral("Vorschau einblenden"));

  // Fills one pane with a tree, a drag bar and a list. The bar changes the tree's width, and the
  // list has the stretch factor, so it takes the remaining room.
  auto split = [](QWidget* area, QWidget* tree, QWidget* list, const QString& name) {
    auto* box = new QHBoxLayout(area);
    box->setContentsMargins(1, 0, 1, 1);
    box->setSpacing(0);
    box->addWidget(tree);
    TPaneSplitter* bar = NewPaneBar(area, tree, TAlign::alLeft, name, 100, 500, 200);
    box->addWidget(bar);
    box->addWidget(list, 1);
    return bar;
  };
  // Trees and lists are created without a parent; adding them to the pane's layout in split gives
  // them one, and with it an owner.
  TreeViewDocuments = new TMarlevioDocuTree;
  TreeViewDocuments->setObjectName(QStringLiteral("TreeViewDocuments"));
  ListViewDocuments = new TVistaFilesListView;
  ListViewDocuments->setObjectName(QStringLiteral("ListViewDocuments"));
  SplitterDocus = split(PaneArea(upper), TreeViewDocuments, ListViewDocuments, QStringLiteral("SplitterDocus"));
  TreeViewFiles = new TVistaTreeView;
  TreeViewFiles->setObjectName(QStringLiteral("TreeViewFiles"));
  TreeViewFiles->SetImages(&DriveTreeImages());
  ListViewFiles = new TVistaFilesListView;
  ListViewFiles->setObjectName(QStringLiteral("ListViewFiles"));
  SplitterFiles = split(PaneArea(lower), TreeViewFiles, ListViewFiles, QStringLiteral("SplitterFiles"));

  QWidget* previewArea = PaneArea(PanelPreView);
  DocumentsPreView = new TMarlevioPreView(previewArea);
  DocumentsPreView->setObjectName(QStringLiteral("DocumentsPreView"));
  // Centred in the area, which the snap line has made narrower.
  DocumentsPreView->move(4, 6);
  DocumentsPreView->SetCaption(QStringLiteral("Vorschau"));
  DocumentsPreView->SetPreViewSelf(true);
  DocumentsPreView->SetFrame(true);
  DocumentsPreView->SetShowAllFiles(true);
  VCheckPreView = new TVistaCheckBox(previewArea);
  VCheckPreView->setObjectName(QStringLiteral("VCheckPreView"));
  VCheckPreView->SetCaption(QStringLiteral("Keine Vorschau"));
  VCheckPreView->SetColor(0xFFFFFF);
  VCheckPreView->move(6, 222);
  VCheckPreView->resize(150, 18);

  // The button pointer is passed by reference, so this call also sets the form's member. No
  // position is given here: DocumentsTitleResize and FilesTitleResize place the buttons.
  auto titleButton = [](TVistaTitleBar* title, TVistaToolButton16*& b, TDocuAction symbol, const QString& hint) {
    b = new TVistaToolButton16(title);
    b->SetSymbol(DocuActionSymbol(symbol));
    b->SetHint(hint);
    b->SetShowHint(true);
    b->resize(24, 24);
  };
  titleButton(DocumentsTitle, btnDocumentsOpen, TDocuAction::Open, QStringLiteral("Gewählte Datei öffnen"));
  titleButton(DocumentsTitle, btnDocumentsEdit, TDocuAction::Rename, QStringLiteral("Gewählte Datei umbenennen"));
  titleButton(DocumentsTitle, btnDocumentsDelete, TDocuAction::Delete, QStringLiteral("Gewählte Dateien entfernen"));
  titleButton(DocumentsTitle, btnDocumentsRefresh, TDocuAction::Refresh, QStringLiteral("Aktualisieren"));
  titleButton(FilesTitle, btnFilesOpen, TDocuAction::Open, QStringLiteral("Gewählte Datei öffnen"));
  titleButton(FilesTitle, btnFilesToDocuments, TDocuAction::ToDocuments, QStringLiteral("Dateien in Dokumente einfügen"));
  titleButton(FilesTitle, btnFilesDelete, TDocuAction::Delete, QStringLiteral("Gewählte Dateien entfernen"));
  titleButton(FilesTitle, btnFilesRefresh, TDocuAction::Refresh, QStringLiteral("Aktualisieren"));

  VPopMenuDocuScan = new TVistaPopMenu(this);
  VPopMenuDocuScan->SetCaption(QStringLiteral("Dokumente scannen"));
  // The pictures are stored before their address is given to the menu, and the entry has to stay
  // in FMenuImages while the menu uses it.
  FMenuImages[VPopMenuDocuScan] = {Symbol("MB16_SCAN_PAGE"), Symbol("MB16_SCAN_PDF")};
  VPopMenuDocuScan->SetImages(&FMenuImages[VPopMenuDocuScan]);
  VPopMenuDocuScan->SetItems({QStringLiteral("-Eine Seite einlesen#Seite scannen und als Bild-Datei speichern"),
                              QStringLiteral(" Mehrere Seiten zusammenfassen#Seiten einlesen und als PDF-Datei speichern")});
  WireDokumente();
}

void TFormMarlevio::WireDokumente()
{
  using C = TMainCommand;
  // Ties a title button to its handler and its enabling rule. The rule is evaluated at the click
  // with a fresh CurrentState, since the button's look may lag behind the window. The Guard here
  // covers the handlers, so those reached this way need none of their own.
  auto wire = [this](TVistaToolButton16* b, C rule, void (TFormMarlevio::*handler)()) {
    b->SetOnClick([this, rule, handler](QObject*) {
      Guard([&] {
        if (MainCommandEnabled(rule, CurrentState()))
          (this->*handler)();
      });
    });
  };
  wire(btnDocumentsOpen, C::DocumentsOpen, &TFormMarlevio::btnDocumentsOpenClick);
  wire(btnDocumentsEdit, C::DocumentsEdit, &TFormMarlevio::btnDocumentsEditClick);
  wire(btnDocumentsDelete, C::DocumentsDelete, &TFormMarlevio::btnDocumentsDeleteClick);
  wire(btnDocumentsRefresh, C::DocumentsRefresh, &TFormMarlevio::btnDocumentsRefreshClick);
  wire(btnFilesOpen, C::FilesOpen, &TFormMarlevio::btnFilesOpenClick);
  wire(btnFilesToDocuments, C::FilesToDocuments, &TFormMarlevio::btnFilesToDocumentsClick);
  wire(btnFilesDelete, C::FilesDelete, &TFormMarlevio::btnFilesDeleteClick);
  wire(btnFilesRefresh, C::FilesRefresh, &TFormMarlevio::btnFilesRefreshClick);
  // Each watch is a child of the title bar it is installed on and is deleted with it.
  DocumentsTitle->installEventFilter(new TResizeWatch(DocumentsTitle, [this] { DocumentsTitleResize(); }));
  FilesTitle->installEventFilter(new TResizeWatch(FilesTitle, [this] { FilesTitleResize(); }));

  TreeViewDocuments->OnChange = [this](QTreeWidgetItem* node) { TreeViewDocumentsChange(node); };
  TreeViewDocuments->OnDragOver = [this](QObject* source, QTreeWidgetItem*) { return TreeViewDocumentsDragOver(source); };
  TreeViewDocuments->OnDragDrop = [this](QObject* source, QTreeWidgetItem* node) { TreeViewDocumentsDragDrop(source, node); };
  TreeViewFiles->OnChange = [this](QTreeWidgetItem* node) { TreeViewFilesChange(node); };
  TreeViewFiles->OnExpanding = [this](QTreeWidgetItem* node) { TreeViewFilesExpanding(node); };
  TreeViewFiles->OnCollapsed = [this](QTreeWidgetItem* node) { TreeViewFilesCollapsed(node); };

  // Both lists share the preview handlers. The lambdas copy the pointer, as a reference to the
  // loop variable would be dead by the time they are called.
  for (TVistaFilesListView* list : {ListViewDocuments, ListViewFiles}) {
    list->OnSelectItem = [this, list](QTreeWidgetItem* item, bool selected) { ListSelectItem(*list, item, selected); };
    list->OnEnter = [this, list] { Guard([&] { ListEnter(*list); }); };
    list->OnExit = [this, list] { Guard([&] { ListExit(*list); }); };
  }
  ListViewDocuments->OnKeyDown = [this](int key) { return ListViewDocumentsKeyDown(key); };
  ListViewFiles->OnKeyDown = [this](int key) { return ListViewFilesKeyDown(key); };
  ListViewDocuments->OnMouseDown = [](Qt::MouseButton b) { ListViewDocumentsMouseDown(b); };
  ListViewFiles->OnMouseDown = [](Qt::MouseButton b) { ListViewFilesMouseDown(b); };
  ListViewDocuments->OnDragOver = [this](QObject* source) { return ListViewDocumentsDragOver(source); };
  ListViewDocuments->OnDragDrop = [this](QObject* source) { ListViewDocumentsDragDrop(source); };
  // The drive list is only a source of drags; files can be dropped on the documents list and the
  // documents tree.
  ListViewFiles->setAcceptDrops(false);
  GuardedConnect(VCheckPreView, &TVistaCheckBox::OnClick, this, [this] { VCheckPreViewClick(); });
}

// --- Start-up ---

void TFormMarlevio::InitDokumente()
{
  TreeViewDocuments->SetDirectory(DocDir);
  // The title bars are laid out before the caption is set, because the x of btnDocumentsOpen
  // limits how long the shortened path may be.
  DocumentsTitleResize();
  FilesTitleResize();
  DocumentsTitle->SetCaption(ShortDocumentPath(TreeViewDocuments->Directory(), btnDocumentsOpen->x() - 30));
  DocumentsTitle->SetLegende(QString::fromUtf8(NoFolderText));
  // Set before the drive tree is filled: while it is true, TreeViewFilesChange ignores changes of
  // the current node and the lower list is not read. ShowDokumente clears it.
  DocuTreeActive = true;
  FillDriveTree(*TreeViewFiles);
  DocumentsPreView->SetPreFile(QString());
}

void TFormMarlevio::ShowDokumente()
{
  // The flag is true from InitDokumente until the first showing, so the drive tree is opened once
  // and later showings keep the folder the user chose.
  if (!DocuTreeActive)
    return;
  // The drive tree opens at the user's documents folder: "/", then each folder of the
  // path below the one chosen before. The lower list is read once, at the end.
  const QString documents = GetSpecialFolderPath(CSIDL::PERSONAL);
  // If the documents folder is unknown or no longer a directory, the tree opens at ExeDir instead.
  if (!documents.isEmpty() && QFileInfo(documents).isDir())
    SelectTreePath(*TreeViewFiles, documents);
  else
    SelectTreePath(*TreeViewFiles, ExeDir);
  DocuTreeActive = false;
  // Called directly, since the node changes made while the flag was set did not read the list.
  LowerListRefresh(GetTreeNodePath(TreeViewFiles->currentItem()));
}

// --- Lists ---

void TFormMarlevio::DocumentsListRefresh(const QString& folder)
{
  // The list is read first, because the legend counts its rows and adds up their sizes.
  ListViewDocuments->SetDirectory(folder);
  DocumentsTitle->SetCaption(ShortDocumentPath(folder, btnDocumentsOpen->x() - 30));
  DocumentsTitle->SetLegende(FolderLegend(ListViewDocuments->RowCount(), ListedFilesSize(*ListViewDocuments)));
}

// The lower counterpart of DocumentsListRefresh, with the same order: read the folder, then derive
// caption and legend from the list.
void TFormMarlevio::LowerListRefresh(const QString& folder)
{
  ListViewFiles->SetDirectory(folder);
  FilesTitle->SetCaption(ShortPath(folder, btnFilesOpen->x() - 30));
  FilesTitle->SetLegende(FolderLegend(ListViewFiles->RowCount(), ListedFilesSize(*ListViewFiles)));
}

void TFormMarlevio::TreeViewDocumentsChange(QTreeWidgetItem* node)
{
  // A null node, as when the current item is taken away, leaves the list as it is. Code that
  // removes the shown folder must therefore empty the list itself, as mDocuRootDeleteClick does.
  if (!node)
    return;
  // The tree's first focus makes its first folder current without selecting it, and the
  // folder commands go by the selection: the folder whose files the list shows is the
  // selected one.
  if (!node->isSelected())
    TreeViewDocuments->setCurrentItem(node, 0, QItemSelectionModel::ClearAndSelect);
  DocumentsListRefresh(TreeViewDocuments->NodeFolder(node));
}

void TFormMarlevio::TreeViewFilesChange(QTreeWidgetItem* node)
{
  if (DocuTreeActive || !node)
    return;
  LowerListRefresh(GetTreeNodePath(node));
}

void TFormMarlevio::TreeViewFilesExpanding(QTreeWidgetItem* node)
{
  // The folder list is read again at every expansion, so it is always current.
  TreeViewFiles->setUpdatesEnabled(false);
  // Pointers to the old child nodes are invalid from here on. takeChildren detaches them before
  // they are deleted, then AddSubFolders adds the present ones.
  qDeleteAll(node->takeChildren());
  AddSubFolders(*TreeViewFiles, node);
  // Nodes without a parent keep their own picture. The others change to image 5 here and back to
  // image 0 in TreeViewFilesCollapsed.
  if (node->parent()) {
    TVistaTreeView::SetImageIndex(node, 5);
    TVistaTreeView::SetSelectedIndex(node, 5);
  }
  TreeViewFiles->setUpdatesEnabled(true);
}

void TFormMarlevio::TreeViewFilesCollapsed(QTreeWidgetItem* node)
{
  if (node->parent()) {
    TVistaTreeView::SetImageIndex(node, 0);
    TVistaTreeView::SetSelectedIndex(node, 0);
  }
}

// The names come from one of two sources: the contact list's cells or rows read from the file.
// Both use columns 0, 2, 3 and 4, so a change of the column order must be made in both loops.
// value gives an empty string for a missing column.
QStringList TFormMarlevio::DocuContactEntries()
{
  // The contacts as the contact list shows them, filtered and sorted, as the appointment
  // dialogs offer them; before the tabs are built only the file can say.
  QStringList entries;
  if (FTabsBuilt && ListViewContact) {
    // Has to come before the loop, which reads whatever rows the list holds.
    EnsureContactList();
    for (int i = 0; i < ListViewContact->RowCount(); ++i) {
      const QStringList c = TMarlevioListView::RowCells(ListViewContact->Row(i));
      entries.append(ContactEntry(c.value(0), c.value(2), c.value(3), c.value(4)));
    }
    return entries;
  }
  try {
    for (const QStringList& r : ContactListRows(QString()))
      entries.append(ContactEntry(r.value(0), r.value(2), r.value(3), r.value(4)));
  } catch (const Exception&) {
    // A contacts file that cannot be read now only leaves the name list empty.
  }
  return entries;
}

// --- Folder commands ---

namespace {

// A folder step that did not get done refuses the dialog's name with its reason (done:
// "angelegt", "umbenannt"), so the dialog stays open with it.
void RefuseUnlessFolderDone(TFileStep step, const QString& name, const QString& done)
{
  // Every value of TFileStep needs a case here: one without would leave the switch and pass for
  // done.
  switch (step) {
  case TFileStep::Done: return;
  case TFileStep::Exists: throw Exception(QStringLiteral("Der Ordner \"%1\" existiert bereits!").arg(name));
  case TFileStep::Refused:
  case TFileStep::Failed:
    throw Exception(QStringLiteral("Der Ordner \"%1\" konnte nicht %2 werden!").arg(name, done));
  }
}

} // namespace

// The folder is made below the one the documents list shows, while the new node goes under the
// selected node. The two belong together because TreeViewDocumentsChange keeps the shown folder
// selected.
void TFormMarlevio::mDocuRootAddClick()
{
  TFormDocuRootEdit form(this);
  form.DocuRootEditMode = 1;
  form.ContactEntries = DocuContactEntries();
  // The folder is made before the dialog closes: a name refused keeps the dialog open with
  // it, and a logout's "Ja" knows whether it was stored.
  const QString folder = ListViewDocuments->Directory();
  form.OnStore = [&] {
    const QString name = form.DocuRootEditStr;
    RefuseUnlessFolderDone(CreateAreaFolder(folder, name, DocDir), name, QStringLiteral("angelegt"));
  };
  if (Services().Dialogs->RunModal(form) != MR::OK)
    return;
  // The node is added by hand instead of reading the tree again, so the other nodes stay as they
  // are.
  if (QTreeWidgetItem* parent = TreeViewDocuments->SelectedNode()) {
    auto* node = new QTreeWidgetItem(parent);
    node->setText(0, form.DocuRootEditStr);
    TVistaTreeView::SetImageIndex(node, 0);
    TVistaTreeView::SetSelectedIndex(node, 1);
  }
  DocumentsPreView->SetPreFile(QString());
}

void TFormMarlevio::mDocuRootEditClick()
{
  QTreeWidgetItem* node = TreeViewDocuments->SelectedNode();
  if (!node)
    return;
  // The node's position is remembered and looked up again after the dialog, so the old pointer is
  // not used if the tree has changed; value gives null for a position that no longer exists.
  const int index = int(TreeViewDocuments->AllNodes().indexOf(node));
  // The full path has to be taken before the rename, while the node still carries the old name.
  const QString old = TreeViewDocuments->NodeFolder(node);
  TFormDocuRootEdit form(this);
  form.DocuRootEditMode = 2;
  form.DocuRootEditStr = node->text(0);
  form.ContactEntries = DocuContactEntries();
  // Renamed before the dialog closes, as a new folder is made.
  form.OnStore = [&] {
    const QString name = form.DocuRootEditStr;
    RefuseUnlessFolderDone(RenameAreaFolder(old, name, DocDir), name, QStringLiteral("umbenannt"));
  };
  if (Services().Dialogs->RunModal(form) != MR::OK)
    return;
  // Deselected and selected again under its new name, so the list follows the new path.
  QTreeWidgetItem* renamed = TreeViewDocuments->AllNodes().value(index);
  if (!renamed)
    return;
  // Setting the current item to the same node again would give no change event. The null step in
  // between is ignored by TreeViewDocumentsChange; the text is set before the node becomes current
  // again, so the list is read under the new name.
  TreeViewDocuments->setCurrentItem(nullptr);
  renamed->setText(0, form.DocuRootEditStr);
  TreeViewDocuments->setCurrentItem(renamed);
}

void TFormMarlevio::mDocuRootSearchClick()
{
  TFormDocuRootSearch form(this);
  // The search dialog gets the window's own tree and list, not copies, so what it does to them
  // happens in this tab.
  form.Tree = TreeViewDocuments;
  form.DocumentsList = ListViewDocuments;
  form.ContactEntries = DocuContactEntries();
  Services().Dialogs->RunModal(form);
}

void TFormMarlevio::mDocuRootDeleteClick()
{
  QTreeWidgetItem* node = TreeViewDocuments->SelectedNode();
  if (!node)
    return;
  // Path and name are copied first; the node itself is not used after the questions.
  const QString folder = TreeViewDocuments->NodeFolder(node);
  const QString name = node->text(0);
  if (!Question(QStringLiteral("Soll der Ordner \"%1\" entfernt werden?").arg(name)))
    return;
  if (!Question(QStringLiteral("Sind Sie sicher, dass der Ordner \"%1\" gelöscht werden soll?").arg(name)))
    return;
  // Checked only after both answers, so a folder that disappeared meanwhile gets its own message
  // instead of a failed deletion.
  if (!QFileInfo(folder).isDir()) {
    ErrorBox(QStringLiteral("Der Ordner \"%1\" existiert nicht!").arg(name));
    return;
  }
  if (DeleteAreaFolder(folder, DocDir) != TFileStep::Done) {
    ErrorBox(QStringLiteral("Der Ordner \"%1\" konnte nicht entfernt werden!").arg(name));
    return;
  }
  // The tree is read anew from the top, which makes pointers to its earlier nodes useless.
  TreeViewDocuments->SetDirectory(DocDir);
  DocumentsPreView->SetPreFile(QString());
  // The list would still show the files of the folder that is gone.
  ListViewDocuments->SetDirectory(QString());
  DocumentsTitle->SetLegende(QString::fromUtf8(NoFolderText));
}

// --- File commands ---

void TFormMarlevio::mDocuFilesScanClick()
{
  // The drop-down button is drawn pressed while its menu is open; it is the first button of the
  // toolbar.
  TVistaToolButton* button = VToolBarDocuFiles->FToolButton[0];
  button->SetDowned(true);
  // The offsets of menu bar, toolbar and button add up to the button's place in the window. The
  // popup's top lies 11 pixels above the bar's lower edge: a bar at y 30 and 90 high gives 109.
  VPopMenuDocuScan->move(MarlevioMenu->x() + VToolBarDocuFiles->x() + button->x(),
                         MarlevioMenu->y() + MarlevioMenu->height() - 11);
  VPopMenuDocuScan->show();
  VPopMenuDocuScan->raise();
}

void TFormMarlevio::popDocuScanPageClick()
{
  VPopMenuDocuScan->hide();
  ScanDocuments(1);
}

void TFormMarlevio::popDocuScanPDFClick()
{
  VPopMenuDocuScan->hide();
  ScanDocuments(2);
}

// Kind 2 opens the dialog for several pages; any other value scans a single page. Both need a
// folder in the documents list, which is where the result goes.
void TFormMarlevio::ScanDocuments(int Kind)
{
  const QString folder = ListViewDocuments->Directory();
  if (folder.isEmpty()) {
    ErrorBox(QString::fromUtf8("Bitte wählen Sie zuerst den Ordner, in den gescannt werden soll."));
    return;
  }
  if (Kind == 2) {
    TFormPDFScan form(this);
    form.PDFScanFileRoot = GetTreeNodePath(TreeViewDocuments->currentItem());
    form.PDFScanFilePath = folder;
    Services().Dialogs->RunModal(form);
    // A PDF or a project may have been written into the folder shown.
    DocumentsListRefresh(ListViewDocuments->Directory());
    return;
  }
  TFormScan form(this);
  form.ScanFileRoot = GetTreeNodePath(TreeViewDocuments->currentItem());
  form.ScanFilePath = folder;
  if (Services().Dialogs->RunModal(form) != MR::OK)
    return;
  // The list is read again first, because the new file can only be selected once it has a row.
  // SelectCaption gets the bare name, as the rows carry no path.
  DocumentsListRefresh(ListViewDocuments->Directory());
  ListViewDocuments->SelectCaption(QFileInfo(form.ScanFileName).fileName(), false);
}

void TFormMarlevio::mDocuFilesViewClick()
{
  const QString name = ListViewDocuments->SelectedName();
  if (name.isEmpty() || !IsPictureExtension(UpperExtension(name)))
    return;
  // Folder and name are joined without a separator, so Directory has to end with one. The preview
  // handlers below rely on the same.
  ShowPictureFile(this, ListViewDocuments->Directory() + name);
}

void TFormMarlevio::mDocuFilesThumbsClick()
{
  TFormThumbsViewer form(this);
  form.ThumbsDirectory = ListViewDocuments->Directory();
  Services().Dialogs->RunModal(form);
}

// Opening goes through the list's own double-click, so button, Enter key and mouse all do the
// same.
void TFormMarlevio::btnDocumentsOpenClick()
{
  ListViewDocuments->DblClick();
}

void TFormMarlevio::btnFilesOpenClick()
{
  ListViewFiles->DblClick();
}

// A refresh re-reads the folder; the legend counts what is there now, not what was.
void TFormMarlevio::btnDocumentsRefreshClick()
{
  DocumentsListRefresh(ListViewDocuments->Directory());
}

void TFormMarlevio::btnFilesRefreshClick()
{
  LowerListRefresh(ListViewFiles->Directory());
}

void TFormMarlevio::btnDocumentsEditClick()
{
  const QString old = ListViewDocuments->SelectedName();
  if (old.isEmpty())
    return;
  TFormDocuFileEdit form(this);
  form.DocuFileEditMode = 2;
  form.DocuFileEditStr = old;
  // Renamed before the dialog closes, as a new folder is made.
  const QString folder = ListViewDocuments->Directory();
  // The lambda uses folder, old and form by reference, which holds because they outlive RunModal.
  // A throw keeps the dialog open: a taken name is reported with the new name, other failures with
  // the old one.
  form.OnStore = [&] {
    const QString name = form.DocuFileEditStr;
    switch (RenameAreaFile(folder, old, name, DocDir)) {
    case TFileStep::Exists: throw Exception(QStringLiteral("Die Datei \"%1\" existiert bereits!").arg(name));
    case TFileStep::Done: return;
    case TFileStep::Refused:
    case TFileStep::Failed:
      throw Exception(QStringLiteral("Die Datei \"%1\" konnte nicht umbenannt werden!").arg(old));
    }
  };
  if (Services().Dialogs->RunModal(form) != MR::OK)
    return;
  // Only the row's text changes; the folder is not read again.
  ListViewDocuments->RenameSelected(form.DocuFileEditStr);
}

// Serves both lists, told apart by address. In the documents list the deletion is bound to DocDir;
// the drive list shows folders outside it and uses DeleteListedFile. The folder is noted
// beforehand, so deletion and refresh use the same one.
void TFormMarlevio::DeleteSelectedFiles(TVistaFilesListView& list)
{
  if (!Question(QStringLiteral("Sollen die gewählten Dateien entfernt werden?")))
    return;
  const QString folder = list.Directory();
  const bool documents = &list == ListViewDocuments;
  // A file that cannot be deleted is passed over; the refresh shows it still there.
  for (const QString& name : list.SelectedNames()) {
    if (documents)
      DeleteAreaFile(folder, name, DocDir);
    else
      DeleteListedFile(folder, name);
  }
  if (documents)
    DocumentsListRefresh(folder);
  else
    LowerListRefresh(folder);
}

void TFormMarlevio::btnDocumentsDeleteClick()
{
  DeleteSelectedFiles(*ListViewDocuments);
}

void TFormMarlevio::btnFilesDeleteClick()
{
  DeleteSelectedFiles(*ListViewFiles);
}

void TFormMarlevio::btnFilesToDocumentsClick()
{
  TTransferRequest r;
  r.Kind = TTransferKind::FilesToDocuments;
  r.Source = ListViewFiles->Directory();
  r.Target = ListViewDocuments->Directory();
  r.Rows = ListViewFiles->TransferRows();
  TFileTransferSteps steps(DocDir);
  // The target is copied into the lambda, so the refresh shows the folder the files were sent to.
  steps.OnRefresh = [this, target = r.Target] { DocumentsListRefresh(target); };
  RunTransfer(r, steps);
}

// --- Drag and drop ---

bool TFormMarlevio::ListViewDocumentsDragOver(QObject* source) const
{
  auto* list = qobject_cast<TVistaFilesListView*>(source);
  // Refuses the list's own drags and sources that are not file lists, for which the cast gives
  // null. Exactly one folder must be selected, as it is the target of the drop.
  return list && list != ListViewDocuments && TreeViewDocuments->SelectedCount() == 1;
}

void TFormMarlevio::ListViewDocumentsDragDrop(QObject* source)
{
  auto* list = qobject_cast<TVistaFilesListView*>(source);
  if (!list)
    return;
  TTransferRequest r;
  r.Kind = TTransferKind::DropOnDocuments;
  r.Source = list->Directory();
  r.Target = ListViewDocuments->Directory();
  r.Rows = list->TransferRows();
  TFileTransferSteps steps(DocDir);
  steps.OnRefresh = [this, target = r.Target] { DocumentsListRefresh(target); };
  // Drops do not come through the click wrapper in WireDokumente, so they need a Guard of their
  // own.
  Guard([&] { RunTransfer(r, steps); });
}

// Unlike the list, the tree also takes files from the documents list, which is how documents get
// from one folder to another.
bool TFormMarlevio::TreeViewDocumentsDragOver(QObject* source) const
{
  return qobject_cast<TVistaFilesListView*>(source) != nullptr;
}

void TFormMarlevio::TreeViewDocumentsDragDrop(QObject* source, QTreeWidgetItem* node)
{
  auto* list = qobject_cast<TVistaFilesListView*>(source);
  if (!list || !node)
    return;
  TTransferRequest r;
  r.Kind = TTransferKind::DropOnTree;
  r.Source = list->Directory();
  r.DropPath = GetTreeNodePath(node);
  r.Target = TreeViewDocuments->NodeFolder(node);
  r.Rows = list->TransferRows();
  // Set by the mouse press that began the drag: true from the documents list, false from the drive
  // list. So documents are moved between folders, while files from the drives are copied.
  r.Move = DocuDragMove;
  // Tells the transfer that the drop went to the folder already selected, whose files the list is
  // showing.
  r.DropOnSelectedNode = node == TreeViewDocuments->SelectedNode();
  TFileTransferSteps steps(DocDir);
  // Refreshes the folder shown, not the target: the node under the drop may be another folder, and
  // moved files have to vanish from the list.
  steps.OnRefresh = [this] { DocumentsListRefresh(ListViewDocuments->Directory()); };
  Guard([&] { RunTransfer(r, steps); });
}

// --- The preview follows the selection of the list that has the focus ---

void TFormMarlevio::ListSelectItem(TVistaFilesListView& list, QTreeWidgetItem* item, bool selected)
{
  if (VCheckPreView->Checked())
    return;
  // The preview shows a single file, so several selected files or none leave it empty.
  if (selected && item && list.SelectedCount() == 1)
    DocumentsPreView->SetPreFile(list.Directory() + item->text(0));
  else
    DocumentsPreView->SetPreFile(QString());
}

void TFormMarlevio::ListEnter(TVistaFilesListView& list)
{
  if (VCheckPreView->Checked())
    return;
  if (list.SelectedCount() == 1) {
    const QString file = list.Directory() + list.SelectedName();
    // Coming back to a list whose file is already in the preview does not load it again.
    if (DocumentsPreView->PreFile() != file)
      DocumentsPreView->SetPreFile(file);
  } else {
    DocumentsPreView->SetPreFile(QString());
  }
}

// Clears the preview only if it still shows this list's file. If the other list has already put
// its own file there, that one stays, whichever of the two focus events comes first.
void TFormMarlevio::ListExit(TVistaFilesListView& list)
{
  if (VCheckPreView->Checked())
    return;
  if (list.SelectedCount() == 1 && DocumentsPreView->PreFile() == list.Directory() + list.SelectedName())
    DocumentsPreView->SetPreFile(QString());
}

void TFormMarlevio::VCheckPreViewClick()
{
  if (!VCheckPreView->Checked())
    DocumentsPreView->SetPreFile(QString());
}

// Tests the selection itself, as the button handlers called here do not ask the command rules.
// True marks the key as used, even when the user then answers the delete question with Nein.
bool TFormMarlevio::ListViewDocumentsKeyDown(int Key)
{
  if ((Key == Qt::Key_Return || Key == Qt::Key_Enter) && ListViewDocuments->SelectedCount() == 1) {
    Guard([this] { btnDocumentsOpenClick(); });
    return true;
  }
  if (Key == Qt::Key_Delete && ListViewDocuments->SelectedCount() > 0) {
    Guard([this] { btnDocumentsDeleteClick(); });
    return true;
  }
  return false;
}

// The same keys for the drive list, where Delete removes files outside the documents folder as
// well, after the same question.
bool TFormMarlevio::ListViewFilesKeyDown(int Key)
{
  if ((Key == Qt::Key_Return || Key == Qt::Key_Enter) && ListViewFiles->SelectedCount() == 1) {
    Guard([this] { btnFilesOpenClick(); });
    return true;
  }
  if (Key == Qt::Key_Delete && ListViewFiles->SelectedCount() > 0) {
    Guard([this] { btnFilesDeleteClick(); });
    return true;
  }
  return false;
}

// Only the left button starts a drag. The value is read at the drop in TreeViewDocumentsDragDrop,
// so the last left press in either list decides.
void TFormMarlevio::ListViewDocumentsMouseDown(Qt::MouseButton Button)
{
  if (Button == Qt::LeftButton)
    DocuDragMove = true;
}

void TFormMarlevio::ListViewFilesMouseDown(Qt::MouseButton Button)
{
  if (Button == Qt::LeftButton)
    DocuDragMove = false;
}

// --- Title bars ---

// The buttons stand at the right; the shortened path in the caption ends before them,
// so it is shortened again for the new width.
void TFormMarlevio::DocumentsTitleResize()
{
  const int top = (DocumentsTitle->height() - 24) / 2;
  // Placed from right to left, since each button takes its x from its neighbour. In a bar 600 wide
  // they stand at 570, 542, 514 and 486, which leaves 456 for the caption.
  btnDocumentsRefresh->move(DocumentsTitle->width() - 30, top);
  btnDocumentsDelete->move(btnDocumentsRefresh->x() - 28, top);
  btnDocumentsEdit->move(btnDocumentsDelete->x() - 28, top);
  btnDocumentsOpen->move(btnDocumentsEdit->x() - 28, top);
  // Until a folder has been chosen the list has no directory, so the caption falls back to the top
  // of the tree.
  const QString folder = ListViewDocuments->Directory().isEmpty() ? TreeViewDocuments->Directory()
                                                                  : ListViewDocuments->Directory();
  if (!folder.isEmpty())
    DocumentsTitle->SetCaption(ShortDocumentPath(folder, btnDocumentsOpen->x() - 30));
}

// Same layout as DocumentsTitleResize. There is no fallback folder here: the caption keeps its
// first text until the lower list has read one.
void TFormMarlevio::FilesTitleResize()
{
  const int top = (FilesTitle->height() - 24) / 2;
  btnFilesRefresh->move(FilesTitle->width() - 30, top);
  btnFilesDelete->move(btnFilesRefresh->x() - 28, top);
  btnFilesToDocuments->move(btnFilesDelete->x() - 28, top);
  btnFilesOpen->move(btnFilesToDocuments->x() - 28, top);
  if (!ListViewFiles->Directory().isEmpty())
    FilesTitle->SetCaption(ShortPath(ListViewFiles->Directory(), btnFilesOpen->x() - 30));
}
