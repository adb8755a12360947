// The two panes of the contacts tab beside and under the contact list: the contact groups
// (tree, pop-up menu, drops from the contact list and moves inside the tree) and the
// contact log of the selected contact. Every change of the groups is written to the file
// before the tree shows it: a write that fails leaves the tree and the file as they were.
#include "MarlevioUnit.h"

#include "AdminUnit.h"
#include "DataFolderLock.h"
#include "FolderWait.h"
#include "ContactRules.h"
#include "EMailUnit.h"
#include "Errors.h"
#include "FuncUnit.h"
#include "GroupRules.h"
#include "GroupsEditUnit.h"
#include "GermanFormats.h"
#include "Guard.h"
#include "KVT_Utils.h"
#include "MarlevioGroupsTree.h"
#include "MarlevioListView.h"
#include "MarlevioMeetList.h"
#include "MeetEditUnit.h"
#include "PrintRows.h"
#include "PrintUnit.h"
#include "Services.h"
#include "VarUnit.h"
#include "VistaPopupMenu.h"
#include "VistaQTabsControl.h"
#include "VistaQuadButton.h"
#include "VistaDraw.h"
#include "VistaTitleBar.h"

#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Runs a handler on the events of one widget without subclassing it. The hook is a child of the
// watched widget, so it needs no owner of its own and goes when the widget goes.
class TPaneHook : public QObject {
public:
  TPaneHook(QObject* watched, std::function<bool(QEvent*)> handler) : QObject(watched), FHandler(std::move(handler))
  {
    watched->installEventFilter(this);
  }

protected:
  // The handler's answer decides what happens to the event: true ends it here, false passes it on
  // to the widget. Resize handlers therefore return false, or the widget would miss its own
  // resize.
  bool eventFilter(QObject*, QEvent* e) override
  {
    bool handled = false;
    // The result starts as false, so a handler that fails half way leaves the event to the widget,
    // and the exception does not travel into Qt's event dispatch.
    Guard([&] { handled = FHandler(e); });
    return handled;
  }

private:
  std::function<bool(QEvent*)> FHandler;
};

} // namespace

// Needs VTitleBarGroups to exist already, since the menu button becomes its child.
void TFormMarlevio::BuildGroupsPane(QWidget* area)
{
  auto* column = new QVBoxLayout(area);
  column->setContentsMargins(1, 0, 1, 1);
  TreeViewGroups = new TMarlevioGroupsTree(area);
  TreeViewGroups->setObjectName(QStringLiteral("TreeViewGroups"));
  column->addWidget(TreeViewGroups);

  btnGroupsMenu = new TVistaQuadButton(VTitleBarGroups);
  btnGroupsMenu->SetCaption(QString());
  btnGroupsMenu->SetPicIdle(Symbol(QStringLiteral("MB16_GROUP_NEW")));
  btnGroupsMenu->setToolTip(QStringLiteral("Gruppen-Menü"));
  btnGroupsMenu->setFixedSize(20, 20);
  // Places the button once by hand; the hook below only reacts to later resizes.
  VTitleBarGroupsResize();
  new TPaneHook(VTitleBarGroups, [this](QEvent* e) {
    if (e->type() == QEvent::Resize)
      VTitleBarGroupsResize();
    return false;
  });

  GuardedConnect(btnGroupsMenu, &TVistaQuadButton::OnClick, this, [this] { btnGroupsMenuClick(); });
  // The tick of this timer also looks after the files of the groups and the pin board, see
  // ListFilesWatchTimer.
  GuardedConnect(&FTermFileWatch, &QTimer::timeout, this, [this] { ListFilesWatchTimer(); });
  GuardedConnect(TreeViewGroups, &QTreeWidget::itemSelectionChanged, this, [this] { TreeViewGroupsChange(); });
  GuardedConnect(TreeViewGroups, &QTreeWidget::itemDoubleClicked, this, [this] { TreeViewGroupsDblClick(); });
  TreeViewGroups->OnDragOver = [this](QObject* source, const QPoint& pos) { return TreeViewGroupsDragOver(source, pos); };
  TreeViewGroups->OnDragDrop = [this](QObject* source, const QPoint& pos, const QMimeData* data) {
    TreeViewGroupsDragDrop(source, pos, data);
  };
  // Keys that TreeViewGroupsKeyDown takes are kept from the tree, so Enter or Space does not also
  // trigger the tree's own key handling.
  new TPaneHook(TreeViewGroups, [this](QEvent* e) {
    if (e->type() != QEvent::KeyPress)
      return false;
    return TreeViewGroupsKeyDown(static_cast<QKeyEvent*>(e)->key());
  });
}

// The button is 20 wide, so 25 leaves 5 pixels to the right edge. In a bar 200 wide and 26 high it
// stands at 175, 3.
void TFormMarlevio::VTitleBarGroupsResize()
{
  btnGroupsMenu->move(VTitleBarGroups->width() - 25, (VTitleBarGroups->height() - btnGroupsMenu->height()) / 2);
}

// Reads everything from the tree, so it has to run after the tree and its selection are set. With
// a member selected the legend still names the member's group, because the position of a member
// carries its group too.
void TFormMarlevio::UpdateGroupsTitle()
{
  const int groups = TreeViewGroups->GroupCount();
  VTitleBarGroups->SetCaption(QStringLiteral("Gruppen (%1)").arg(groups));
  const TGroupPos pos = TreeViewGroups->PosOf(TreeViewGroups->SelectedNode());
  if (pos.Group >= 0)
    VTitleBarGroups->SetLegende(GroupName(TreeViewGroups->GroupNode(pos.Group)->text(0)));
  else
    VTitleBarGroups->SetLegende(groups > 0 ? QStringLiteral("Keine Gruppe gewählt") : QStringLiteral("Keine Gruppe vorhanden"));
}

// The list is emptied first, so without a selected group the caller gets an empty list and not its
// old contents. A selected member stands for its whole group.
void TFormMarlevio::GetGroupMembers(QStringList& List) const
{
  List.clear();
  const TGroupPos pos = TreeViewGroups->PosOf(TreeViewGroups->SelectedNode());
  if (pos.Group < 0)
    return;
  List = GroupMemberEntries(TreeViewGroups->Groups().at(pos.Group));
}

// Counts the child nodes of the group node, not the entries GetGroupMembers would build; 0 when no
// group is selected.
int TFormMarlevio::GetGroupMemberCount() const
{
  const TGroupPos pos = TreeViewGroups->PosOf(TreeViewGroups->SelectedNode());
  return pos.Group < 0 ? 0 : TreeViewGroups->GroupNode(pos.Group)->childCount();
}

QStringList TFormMarlevio::GroupMailRecipientLines() const
{
  QStringList members;
  GetGroupMembers(members);
  return GroupMailRecipients(members);
}

void TFormMarlevio::btnGroupsMenuClick()
{
  const bool selected = TreeViewGroups->SelectedNode() != nullptr;
  // Entries 1 to 3 are edit, delete and mail, in the order InitMainMenus wires them. Entry 0, the
  // new group, needs no selection and is left alone.
  VPopMenuGroups->FPopButton[1]->SetEnabled(selected);
  VPopMenuGroups->FPopButton[2]->SetEnabled(selected);
  VPopMenuGroups->FPopButton[3]->SetEnabled(selected && GetGroupMemberCount() > 0);
  // The menu is placed in the coordinates of its own parent, which must be an ancestor of the
  // button for mapTo to work.
  QWidget* parent = VPopMenuGroups->parentWidget();
  const QPoint button = btnGroupsMenu->mapTo(parent, QPoint(0, 0));
  // Lines up the right edges: a button at x 300 and a menu 180 wide give 300 + 20 - 180 = 140, so
  // both end at 320. The 16 lets the menu overlap the lower 4 pixels of the button.
  VPopMenuGroups->move(button.x() + btnGroupsMenu->width() - VPopMenuGroups->width(), button.y() + 16);
  VPopMenuGroups->show();
  // Showing a child widget does not change its place in the stack, so it is lifted above its
  // siblings.
  VPopMenuGroups->raise();
}

void TFormMarlevio::popGroupsNewClick()
{
  VPopMenuGroups->hide();
  TFormGroupsEdit form(this);
  form.GroupsDiaName.clear();
  // The group is on the disk before the dialog closes; one that cannot be written stays
  // in the dialog.
  bool stored = false;
  form.OnStore = [&] {
    const TGroupChangeResult r = StoreGroups({TGroupChange::TKind::AddGroup, {}, form.GroupsDiaName});
    if (!r.Notice.isEmpty()) {
      ShowMessageBox(r.Notice, MB::ICONINFORMATION, MB::OK);
      return;
    }
    // Reached only when the change came back without a notice. An exception in StoreGroups leaves
    // it false as well.
    stored = true;
  };
  // Both are needed: OK from the dialog alone does not prove that the group was written.
  if (Services().Dialogs->RunModal(form) != MR::OK || !stored)
    return;
  ShowSaveFitNotice(form.TextFit, TFitPlace::Group);
}

void TFormMarlevio::popGroupsEditClick()
{
  VPopMenuGroups->hide();
  const TGroupPos pos = TreeViewGroups->PosOf(TreeViewGroups->SelectedNode());
  if (pos.Group < 0)
    return;
  TFormGroupsEdit form(this);
  // The full node text, not the shortened GroupName, because StoreGroups passes it on as the text
  // of the group to be changed.
  const QString shown = TreeViewGroups->GroupNode(pos.Group)->text(0);
  form.GroupsDiaName = shown;
  bool stored = false;
  form.OnStore = [&] {
    const TGroupChangeResult r = StoreGroups({TGroupChange::TKind::EditGroup, shown, form.GroupsDiaName});
    if (!r.Notice.isEmpty()) {
      ShowMessageBox(r.Notice, MB::ICONINFORMATION, MB::OK);
      return;
    }
    // ShowGroups looks for the old selection by its text, which is gone after a renaming. The
    // position in the result leads to the group under its new text.
    TreeViewGroups->SelectPos(r.At);
    // StoreGroups has already set the title once, but before this selection was made.
    UpdateGroupsTitle();
    stored = true;
  };
  if (Services().Dialogs->RunModal(form) != MR::OK || !stored)
    return;
  ShowSaveFitNotice(form.TextFit, TFitPlace::Group);
}

// Deletes the selected member, or the whole group when the group node itself is selected. Group
// and member go to StoreGroups as texts and not as positions.
void TFormMarlevio::popGroupsDeleteClick()
{
  VPopMenuGroups->hide();
  const TGroupPos pos = TreeViewGroups->PosOf(TreeViewGroups->SelectedNode());
  if (pos.Group < 0)
    return;
  const TGroupList groups = TreeViewGroups->Groups();
  const QString text = groups.at(pos.Group).Text;
  const QString name = GroupName(text);
  PlayWarningSound();
  // Both questions are given the name of the group, also when only a member is to go.
  const QString question = pos.IsMember() ? DeleteMemberQuestion(name) : DeleteGroupQuestion(name);
  if (ShowMessageBox(question, MB::ICONQUESTION, MB::YESNO) != ID::YES)
    return;
  if (pos.IsMember())
    StoreGroups({TGroupChange::TKind::DeleteMember, text, groups.at(pos.Group).Members.at(pos.Member)});
  else
    StoreGroups({TGroupChange::TKind::DeleteGroup, text});
}

void TFormMarlevio::popGroupsMailClick()
{
  VPopMenuGroups->hide();
  QStringList members;
  GetGroupMembers(members);
  // Two different empty cases with their own messages: a group without members, and a group whose
  // members yield no mail recipient.
  if (members.isEmpty()) {
    ShowMessageBox(QString::fromUtf8(NoGroupMembersText), MB::ICONINFORMATION, MB::OK);
    return;
  }
  const QStringList recipients = GroupMailRecipients(members);
  if (recipients.isEmpty()) {
    ShowMessageBox(QString::fromUtf8(NoGroupMailText), MB::ICONINFORMATION, MB::OK);
    return;
  }
  // The mail window opens on its recipients' tab with the group's addresses filled in.
  TFormEMail form(this);
  form.VTabsMail->SetTabIndex(1);
  form.SetGroupMailList(recipients);
  Services().Dialogs->RunModal(form);
}

void TFormMarlevio::TreeViewGroupsChange()
{
  UpdateGroupsTitle();
}

// Only member nodes have a parent; a double click on a group node is left to the tree.
void TFormMarlevio::TreeViewGroupsDblClick()
{
  const QTreeWidgetItem* node = TreeViewGroups->SelectedNode();
  if (!node || !node->parent())
    return;
  // The first six characters of a member's text are the contact's ID. The list is then searched
  // from row 0 for a caption that begins with them.
  const QString id = node->text(0).left(6);
  if (const std::optional<int> hit = FindCaptionPrefix(ListViewContact->Captions(), id, 0)) {
    SelectContactRow(*hit);
    return;
  }
  ShowMessageBox(MemberNotFoundText(id), MB::ICONINFORMATION, MB::OK);
}

// Returns true for a key that is used up here. Enter jumps to the contact on a member and folds or
// unfolds a group; Space folds groups and is swallowed on a member without effect.
bool TFormMarlevio::TreeViewGroupsKeyDown(int Key)
{
  QTreeWidgetItem* node = TreeViewGroups->SelectedNode();
  if (!node)
    return false;
  switch (Key) {
  case Qt::Key_Return:
  case Qt::Key_Enter:
    if (node->parent())
      TreeViewGroupsDblClick();
    else
      node->setExpanded(!node->isExpanded());
    return true;
  case Qt::Key_Space:
    if (!node->parent())
      node->setExpanded(!node->isExpanded());
    return true;
  case Qt::Key_Delete: popGroupsDeleteClick(); return true;
  default: return false;
  }
}

// Contact rows may be dropped, and within the tree only a selected member can be dragged, not a
// group. The position is not looked at here; TreeViewGroupsDragDrop rejects a place without a
// group.
bool TFormMarlevio::TreeViewGroupsDragOver(QObject* Source, const QPoint&) const
{
  if (Source == ListViewContact)
    return true;
  if (Source == TreeViewGroups) {
    const QTreeWidgetItem* node = TreeViewGroups->SelectedNode();
    return node && node->parent();
  }
  return false;
}

void TFormMarlevio::TreeViewGroupsDragDrop(QObject* Source, const QPoint& pos, const QMimeData* data)
{
  // The node under the mouse may be a group or one of its members; both give the group. A drop on
  // empty space ends here.
  const TGroupPos target = TreeViewGroups->PosOf(TreeViewGroups->itemAt(pos));
  if (target.Group < 0)
    return;
  // A copy taken before the change. StoreGroups may rebuild the tree, so texts and positions used
  // below must all come from the same earlier state.
  const TGroupList groups = TreeViewGroups->Groups();
  const QString groupText = groups.at(target.Group).Text;
  // What the change met in the file: a notice, or the group to open.
  const auto shown = [this](const TGroupChangeResult& r) {
    if (!r.Notice.isEmpty())
      ShowMessageBox(r.Notice, MB::ICONINFORMATION, MB::OK);
    else if (QTreeWidgetItem* node = TreeViewGroups->GroupNode(r.At.Group))
      node->setExpanded(true);
  };
  if (Source == ListViewContact) {
    // The drag carries the dragged row's ID; the contact is read from the file now.
    const QString id = data ? QString::fromLatin1(data->data(QString::fromLatin1(TMarlevioGroupsTree::ContactMimeType)))
                            : QString();
    if (id.isEmpty())
      return;
    const std::optional<TContactData> contact = FindContact(id);
    if (!contact) {
      ShowMessageBox(MemberNotFoundText(id), MB::ICONINFORMATION, MB::OK);
      return;
    }
    shown(StoreGroups({TGroupChange::TKind::AddMember, groupText, MemberLine(*contact)}));
    return;
  }
  if (Source != TreeViewGroups)
    return;
  // Inside the tree the drag carries no data that is read here: the dragged member is the selected
  // node.
  const TGroupPos from = TreeViewGroups->PosOf(TreeViewGroups->SelectedNode());
  if (!from.IsMember())
    return;
  // The text of the member under the drop, or an empty text when the drop hit the group node
  // itself.
  const QString before = target.IsMember() ? groups.at(target.Group).Members.value(target.Member) : QString();
  shown(StoreGroups({TGroupChange::TKind::MoveMember, groups.at(from.Group).Text,
                     groups.at(from.Group).Members.value(from.Member), groupText, before}));
}

void TFormMarlevio::mAdminClick()
{
  TFormAdmin form(this);
  Services().Dialogs->RunModal(form);
}

void TFormMarlevio::InitGroupsAndPinBoard()
{
  // A file that cannot be read must not keep the window from starting: the title below and the pin
  // board are still set up.
  Guard([this] {
    const TGroupList groups = LoadGroupsFileSeen(GroupsFileName, FGroupsSeen);
    ShowGroups(groups);
  });
  UpdateGroupsTitle();
  InitPinBoard();
}

// The one way by which the commands of this pane change the groups. Nothing is assigned until
// ChangeGroupsFile has returned, so an exception leaves both the tree and the remembered file
// state untouched.
TGroupChangeResult TFormMarlevio::StoreGroups(const TGroupChange& change)
{
  const TGroupChangeResult r = ChangeGroupsFile(GroupsFileName, change);
  // Remembers the file as this change left it, so that the next tick of ListFilesWatchTimer does
  // not take the window's own write for a foreign one.
  FGroupsSeen = r.Seen;
  // Shows what the result holds even when it carries a notice, as the file may differ from what
  // the tree showed before.
  ShowGroups(r.Groups);
  return r;
}

void TFormMarlevio::ShowGroups(const TGroupList& groups)
{
  // Equal groups leave the nodes alone, which keeps the unfolded groups and the selection as they
  // are.
  if (TreeViewGroups->Groups() != groups) {
    const QTreeWidgetItem* node = TreeViewGroups->SelectedNode();
    // Taken as texts before SetGroups, since the node pointer cannot be relied on once the tree is
    // filled anew.
    const QString group = node ? (node->parent() ? node->parent() : node)->text(0) : QString();
    const QString member = node && node->parent() ? node->text(0) : QString();
    TreeViewGroups->SetGroups(groups);
    // The node selected before, where the groups still hold it.
    const auto g = std::find_if(groups.begin(), groups.end(), [&](const TGroupNode& n) { return n.Text == group; });
    // The first group with the same text wins. A member that is no longer in it gives -1 from
    // indexOf, which selects the group itself; the third group with its second member gives 2, 1.
    if (g != groups.end())
      TreeViewGroups->SelectPos({int(g - groups.begin()), member.isEmpty() ? -1 : int(g->Members.indexOf(member))});
  }
  UpdateGroupsTitle();
}

// Picks up changes that others made to the groups file or the pin board file.
void TFormMarlevio::ListFilesWatchTimer()
{
  // A reload replaces nodes, so it waits while a dialog, a pop-up or one of the two menus is open
  // or a mouse button is held, as in a drag. The pane's parts are tested because the timer may
  // tick before the tabs are built.
  if (!FTabsBuilt || !TreeViewGroups || !PinBoard || QApplication::activeModalWidget() ||
      QApplication::activePopupWidget() || QGuiApplication::mouseButtons() != Qt::NoButton ||
      (VPopMenuGroups && VPopMenuGroups->isVisible()) || (VPopMenuPinBoard && VPopMenuPinBoard->isVisible()))
    return;
  // As the appointment file's look: no wait for the lock on the window's thread.
  const bool pins = FPinSeen.Moved(PinBoardFileName);
  const bool groups = FGroupsSeen.Moved(GroupsFileName);
  if (!pins && !groups)
    return;
  // Anything but a free lock ends this tick without touching what is remembered.
  if (TDataFolderLock::TryLockNow(GroupsFileName).State != TDataFolderLock::TTry::TState::Free)
    return;
  const TQuietFolderWait quiet; // taken meanwhile: looked at again by the next tick
  try {
    if (groups) {
      // Read into a local first: if loading throws, FGroupsSeen keeps its old state and the change
      // is noticed again.
      TLineFileSeen seen;
      const TGroupList read = LoadGroupsFileSeen(GroupsFileName, seen);
      FGroupsSeen = seen;
      ShowGroups(read);
    }
    // Comes after the groups, so a pin board that cannot be read does not undo groups already
    // shown.
    if (pins) {
      TLineFileSeen seen;
      const QStringList read = LoadPinBoardFileSeen(PinBoardFileName, seen);
      ShowPinLines(read, seen);
    }
  } catch (const Exception&) {
    return; // the next look tries again
  }
}

// --- The contact log -----------------------------------------------------------------------

namespace {

constexpr char DeleteMeetQuestion[] = "Gewählten Einträge aus der Dokumentation entfernen?";

// Copies the rows with their selection into plain data that no longer depends on the list. Column
// 0 becomes the caption and columns 1 to 5 the sub items, in list order.
TPrintRowList MeetPrintRows(const TMarlevioMeetList& list)
{
  TPrintRowList rows;
  for (int i = 0; i < list.RowCount(); ++i) {
    const QTreeWidgetItem* item = list.Row(i);
    TPrintRow row{item->text(0), {}, item->isSelected()};
    for (int c = 1; c < 6; ++c)
      row.SubItems.append(item->text(c));
    rows.Rows.append(row);
  }
  return rows;
}

} // namespace

void TFormMarlevio::BuildMeetPane(QWidget* area)
{
  auto* column = new QVBoxLayout(area);
  column->setContentsMargins(1, 0, 1, 1);
  ListViewMeet = new TMarlevioMeetList(area);
  ListViewMeet->setObjectName(QStringLiteral("ListViewMeet"));
  column->addWidget(ListViewMeet);
  // Takes the member pointer by reference, so the call both creates the button and stores it in
  // the window.
  auto button = [this](TVistaQuadButton*& b, const char* symbol, const QString& hint) {
    b = new TVistaQuadButton(VTitleBarMeet);
    b->SetCaption(QString());
    b->SetPicIdle(Symbol(QStringLiteral("MB16_") + QString::fromLatin1(symbol)));
    b->setToolTip(hint);
    b->setFixedSize(24, 24);
  };
  button(btnMeetAdd, "PAGE", QStringLiteral("Neue Dokumentation hinzufügen"));
  button(btnMeetEdit, "TASK_EDIT", QStringLiteral("Gewählte Dokumentation bearbeiten"));
  button(btnMeetPrint, "TASK_PRINT", QStringLiteral("Dokumentation drucken"));
  button(btnMeetDelete, "TASK_DELETE", QStringLiteral("Gewählte Dokumentationen entfernen"));
  VTitleBarMeetResize();
  new TPaneHook(VTitleBarMeet, [this](QEvent* e) {
    if (e->type() == QEvent::Resize)
      VTitleBarMeetResize();
    return false;
  });
  // Watches the viewport and not the list itself, because its width also changes when the vertical
  // scroll bar comes or goes.
  new TPaneHook(ListViewMeet->viewport(), [this](QEvent* e) {
    if (e->type() == QEvent::Resize)
      PanelMeetResize();
    return false;
  });
  new TPaneHook(ListViewMeet, [this](QEvent* e) {
    if (e->type() != QEvent::KeyPress)
      return false;
    return ListViewMeetKeyDown(static_cast<QKeyEvent*>(e)->key());
  });
  // The rule is checked again at the click, since the state may have changed after the button was
  // last enabled. The three buttons below do the same.
  GuardedConnect(btnMeetAdd, &TVistaQuadButton::OnClick, this, [this] {
    if (MainCommandEnabled(TMainCommand::MeetAdd, CurrentState()))
      btnMeetAddClick();
  });
  GuardedConnect(btnMeetEdit, &TVistaQuadButton::OnClick, this, [this] {
    if (MainCommandEnabled(TMainCommand::MeetEdit, CurrentState()))
      btnMeetEditClick();
  });
  GuardedConnect(btnMeetPrint, &TVistaQuadButton::OnClick, this, [this] {
    if (MainCommandEnabled(TMainCommand::MeetPrint, CurrentState()))
      btnMeetPrintClick();
  });
  GuardedConnect(btnMeetDelete, &TVistaQuadButton::OnClick, this, [this] {
    if (MainCommandEnabled(TMainCommand::MeetDelete, CurrentState()))
      btnMeetDeleteClick();
  });
  GuardedConnect(ListViewMeet, &QTreeWidget::itemSelectionChanged, this, [this] { ListViewMeetSelectItem(); });
  GuardedConnect(ListViewMeet, &QTreeWidget::itemDoubleClicked, this, [this] { ListViewMeetDblClick(); });
  // FillMeetPane does nothing while there is no list, so a contact chosen earlier gets its rows
  // here.
  FillMeetPane();
}

// Placed from right to left, each button from the x of the one before, so the order of the moves
// matters. At a width of 400 they stand at 370, 342, 314 and 286: 24 pixels wide with gaps of 4.
void TFormMarlevio::VTitleBarMeetResize()
{
  const int top = (VTitleBarMeet->height() - 24) / 2;
  btnMeetDelete->move(VTitleBarMeet->width() - 30, top);
  btnMeetPrint->move(btnMeetDelete->x() - 28, top);
  btnMeetEdit->move(btnMeetPrint->x() - 28, top);
  btnMeetAdd->move(btnMeetEdit->x() - 28, top);
}

// Gives the last column what the others leave, less 21 pixels. A viewport of 600 with 400 used
// gives 179. At 40 or less the column keeps its width, as it would become unreadable or negative.
void TFormMarlevio::PanelMeetResize()
{
  int others = 0;
  for (int i = 0; i < ListViewMeet->ColumnCount() - 1; ++i)
    others += ListViewMeet->columnWidth(i);
  const int last = ListViewMeet->ColumnCount() - 1;
  const int width = ListViewMeet->viewport()->width() - others - 21;
  if (width > 40 && ListViewMeet->columnWidth(last) != width)
    ListViewMeet->setColumnWidth(last, width);
}

void TFormMarlevio::FillMeetPane()
{
  if (!ListViewMeet)
    return;
  if (FMeetContactID.isEmpty()) {
    ListViewMeet->clear();
    VTitleBarMeet->SetLegende(QString());
    return;
  }
  QList<QStringList> rows;
  // When reading fails the list is emptied, so that the entries of the contact shown before do not
  // stand under the new one.
  if (!Guard([&] { rows = MeetListRows(FMeetContactID); })) {
    ListViewMeet->clear();
    VTitleBarMeet->SetLegende(QString());
    return;
  }
  ListViewMeet->SetRows(rows);
  VTitleBarMeet->SetLegende(MeetCountText(int(rows.size())));
}

void TFormMarlevio::ListViewMeetSelectItem()
{
  // The entry last selected travels in CurrentMeet, each text cut to its field.
  const QList<QTreeWidgetItem*> items = ListViewMeet->selectedItems();
  // An empty selection leaves CurrentMeet as it was. The current item can be unselected, for
  // example after a Ctrl click on it, and then the first selected row counts.
  if (!items.isEmpty())
    CurrentMeet = TMarlevioMeetList::RowMeet(ListViewMeet->currentItem() && ListViewMeet->currentItem()->isSelected()
                                                 ? ListViewMeet->currentItem()
                                                 : items.first());
}

void TFormMarlevio::btnMeetAddClick()
{
  if (FMeetContactID.isEmpty())
    return;
  // Counted before the dialog, for the legend at the end.
  const int n = ListViewMeet->RowCount();
  TFormMeetEdit form(this);
  form.MeetEditMode = 1;
  form.MeetContactID = FMeetContactID;
  if (Services().Dialogs->RunModal(form) != MR::OK)
    return;
  // The dialog hands its entry back in CurrentMeet. It must be used before the selection changes,
  // because ListViewMeetSelectItem overwrites CurrentMeet.
  QTreeWidgetItem* item = ListViewMeet->AppendRow(CurrentMeet);
  ListViewMeet->clearSelection();
  item->setSelected(true);
  ListViewMeet->setCurrentItem(item);
  ListViewMeet->scrollToItem(item);
  VTitleBarMeet->SetLegende(MeetCountText(n + 1));
}

void TFormMarlevio::btnMeetEditClick()
{
  const QList<int> rows = ListViewMeet->SelectedRows();
  if (rows.size() != 1 || FMeetContactID.isEmpty())
    return;
  const int i = rows.first();
  // Set again from the row, as FindMeet needs the entry's date and time and the dialog works on
  // CurrentMeet.
  CurrentMeet = TMarlevioMeetList::RowMeet(ListViewMeet->Row(i));
  // An entry whose stored date does not read is not opened: saving it would write the
  // picker's date over it. The conversion error says why.
  const std::optional<TMeetData> stored = FindMeet(FMeetContactID, CurrentMeet.Date, CurrentMeet.Time);
  // If the file no longer has the entry, the date shown in the row is tested instead.
  const QString storedDate = stored ? stored->Date : CurrentMeet.Date;
  QDate date;
  if (!TryStrToDate(storedDate, date)) {
    // TryStrToDate only reports failure; StrToDate is called again for its exception, which Guard
    // takes up.
    Guard([&] { StrToDate(storedDate); });
    return;
  }
  TFormMeetEdit form(this);
  form.MeetEditMode = 2;
  form.MeetContactID = FMeetContactID;
  if (Services().Dialogs->RunModal(form) != MR::OK)
    return;
  if (form.MeetGone) {
    // Removed meanwhile (another window or program): the list shows the file again.
    FillMeetPane();
    return;
  }
  // Fetched again by its number, because the list may have changed while the dialog was open.
  QTreeWidgetItem* item = ListViewMeet->Row(i);
  if (!item)
    return;
  ListViewMeet->SetRow(item, CurrentMeet);
  ListViewMeet->clearSelection();
  item->setSelected(true);
}

void TFormMarlevio::ListViewMeetDblClick()
{
  if (MainCommandEnabled(TMainCommand::MeetEdit, CurrentState()))
    btnMeetEditClick();
}

// A key whose command is not allowed at the moment returns false and goes on to the list.
bool TFormMarlevio::ListViewMeetKeyDown(int Key)
{
  if ((Key == Qt::Key_Return || Key == Qt::Key_Enter) && MainCommandEnabled(TMainCommand::MeetEdit, CurrentState())) {
    btnMeetEditClick();
    return true;
  }
  if (Key == Qt::Key_Delete && MainCommandEnabled(TMainCommand::MeetDelete, CurrentState())) {
    btnMeetDeleteClick();
    return true;
  }
  return false;
}

void TFormMarlevio::btnMeetDeleteClick()
{
  // A copy, so that all deletions below refer to the contact the question was asked for, even if
  // FMeetContactID changes meanwhile.
  const QString id = FMeetContactID;
  if (id.isEmpty() || ListViewMeet->SelectedRows().isEmpty())
    return;
  PlayWarningSound();
  if (ShowMessageBox(QString::fromUtf8(DeleteMeetQuestion), MB::ICONQUESTION, MB::YESNO) != ID::YES)
    return;
  // Each row goes as its entry leaves the file, so a failure part way leaves the list
  // showing what the file still holds.
  const QList<int> rows = ListViewMeet->SelectedRows();
  // Items instead of row numbers, since numbers shift while deleting: with rows 1 and 3 selected,
  // row 3 becomes row 2 once row 1 is gone.
  QList<QTreeWidgetItem*> items;
  for (int r : rows)
    items.append(ListViewMeet->Row(r));
  for (QTreeWidgetItem* item : items) {
    // DeleteMeet gets only the contact's ID; the entry is handed over in CurrentMeet. It has to be
    // set in each round, because removing a selected row can run ListViewMeetSelectItem and change
    // it.
    CurrentMeet = TMarlevioMeetList::RowMeet(item);
    DeleteMeet(id);
    // Deleting a QTreeWidgetItem also takes it out of its tree.
    delete item;
  }
  // The file goes only when it holds no record, never because the list became empty.
  DeleteMeetFileIfEmpty(id);
  VTitleBarMeet->SetLegende(MeetCountText(ListViewMeet->RowCount()));
}

void TFormMarlevio::btnMeetPrintClick()
{
  // All rows are copied with their selection before printing starts, so the print works on this
  // state of the list.
  const TPrintRowList rows = MeetPrintRows(*ListViewMeet);
  RunMeetPrint(this, rows);
}
