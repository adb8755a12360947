// The tasks tab: the task list and the pin board pane.
#include "MarlevioUnit.h"

#include "Errors.h"
#include "FuncUnit.h"
#include "Guard.h"
#include "KVTSnapLine.h"
#include "KVT_Utils.h"
#include "MarlevioPinBoard.h"
#include "MarlevioTaskLW.h"
#include "PinBoardEditUnit.h"
#include "PinRules.h"
#include "PrintRows.h"
#include "PrintUnit.h"
#include "TaskRules.h"
#include "TasksEditUnit.h"
#include "Services.h"
#include "VarUnit.h"
#include "VistaMenu.h"
#include "VistaPopupMenu.h"
#include "VistaQuadButton.h"
#include "VistaCheckBox.h"
#include "VistaDraw.h"
#include "VistaTitleBar.h"

#include <QComboBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

// Parented to the widget it watches, so it is deleted with that widget and the pointer returned by
// new need not be kept. What the handler captures must live as long as the watched widget.
class TTitleResizeHook : public QObject {
public:
  TTitleResizeHook(QObject* watched, std::function<void()> handler) : QObject(watched), FHandler(std::move(handler))
  {
    watched->installEventFilter(this);
  }

protected:
  bool eventFilter(QObject*, QEvent* e) override
  {
    if (e->type() == QEvent::Resize)
      Guard([this] { FHandler(); });
    // False lets the event travel on, so the watched widget still handles its own resize.
    return false;
  }

private:
  std::function<void()> FHandler;
};

// Works like TTitleResizeHook, but the handler's answer decides whether the key stops here: true
// swallows it, false passes it on to the watched widget.
class TKeyHook : public QObject {
public:
  TKeyHook(QObject* watched, std::function<bool(int)> handler) : QObject(watched), FHandler(std::move(handler))
  {
    watched->installEventFilter(this);
  }

protected:
  bool eventFilter(QObject*, QEvent* e) override
  {
    // Stays false for events other than key presses, and for a handler that ends before giving its
    // answer, so those events still reach the widget.
    bool handled = false;
    if (e->type() == QEvent::KeyPress)
      Guard([&] { handled = FHandler(static_cast<QKeyEvent*>(e)->key()); });
    return handled;
  }

private:
  std::function<bool(int)> FHandler;
};

// Searches the pane's children recursively by object name; the result is null when no QFrame of
// that name is found.
QWidget* AreaOf(QWidget* pane)
{
  return pane->findChild<QFrame*>(QStringLiteral("PaneArea"));
}

} // namespace

// The order matters: NewPane supplies the pane and title bar that the menu, board and button are
// then placed in, and the callbacks are set last, when the widgets they use exist.
void TFormMarlevio::BuildAufgaben()
{
  auto* row = new QHBoxLayout(PanelTasks);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(4);
  QWidget* tasks = NewPane(PanelTasks, VTitleTasks, QStringLiteral("Aufgaben"), QString(), QStringLiteral("TASK_NEW"));
  row->addWidget(tasks, 1);
  BuildTaskPane(AreaOf(tasks));
  PanelPinBoard = NewPane(PanelTasks, VTitleBarPinBoard, QStringLiteral("Pinnwand"),
                          QStringLiteral("Keine Notizen vorhanden"), QStringLiteral("PIN_NEW"));
  PanelPinBoard->setFixedWidth(300);
  row->addWidget(PanelPinBoard);
  // The task list takes the room of a folded pin board (SPLITTER PinBoardFolded).
  SnapLine_PinBoard = NewPaneSnapLine(PanelPinBoard, QStringLiteral("SnapLine_PinBoard"),
                                      QStringLiteral("Pinnwand ausblenden"), QStringLiteral("Pinnwand einblenden"));

  VPopMenuPinBoard = new TVistaPopupMenu(PanelPinBoard);
  FMenuImages[VPopMenuPinBoard] = {Symbol("MB16_PIN_NEW"), Symbol("MB16_PIN_EDIT"), Symbol("MB16_PIN_DELETE"),
                                    Symbol("MB16_PIN_CLEAR")};
  VPopMenuPinBoard->SetImages(&FMenuImages[VPopMenuPinBoard]);
  // The order of the four entries is fixed by other code: EnablePinEntries reaches Bearbeiten,
  // Entfernen and Alle entfernen as buttons 1, 2 and 3. The pictures above are listed in the same
  // order.
  VPopMenuPinBoard->SetItems({QStringLiteral(" Neue Notiz..."), QStringLiteral("-Bearbeiten"),
                              QStringLiteral(" Entfernen"), QStringLiteral(" Alle entfernen")});

  QWidget* area = AreaOf(PanelPinBoard);
  auto* column = new QVBoxLayout(area);
  column->setContentsMargins(1, 0, 1, 1);
  PinBoard = new TMarlevioPinBoard(area);
  PinBoard->setObjectName(QStringLiteral("PinBoard"));
  column->addWidget(PinBoard);
  btnPinBoardMenu = new TVistaQuadButton(VTitleBarPinBoard);
  btnPinBoardMenu->SetCaption(QString());
  btnPinBoardMenu->SetPicIdle(Symbol(QStringLiteral("MB16_PIN_NEW")));
  btnPinBoardMenu->setToolTip(QStringLiteral("Pinnwand-Menü"));
  btnPinBoardMenu->setFixedSize(20, 20);
  // The hook only acts on later resizes, so the button is placed once by hand right after it.
  new TTitleResizeHook(VTitleBarPinBoard, [this] { VTitleBarPinBoardResize(); });
  VTitleBarPinBoardResize();

  GuardedConnect(btnPinBoardMenu, &TVistaQuadButton::OnClick, this, [this] { btnPinBoardMenuClick(); });
  PinBoard->ItemDblClick = [this] { PinBoardItemDblClick(); };
  PinBoard->AfterCreateItems = [this] { PinBoardAfterCreateItems(); };
  // StoreDraggedPin throws again when the file cannot be written, so the Guard belongs around it
  // here, at the edge of the drag event.
  PinBoard->OnDragChange = [this] { Guard([this] { StoreDraggedPin(); }); };
  PinBoard->ItemMouseUp = [this](Qt::MouseButton b) { PinBoardItemMouseUp(b); };
  PinBoard->OnBoardMouseUp = [this](Qt::MouseButton b, const QPoint& at) { PinBoardMouseUp(b, at); };
}

// Keeps the 20 pixel wide button 5 pixels from the right edge and centred vertically. In a bar 300
// wide and 30 high it stands at x 275, y 5.
void TFormMarlevio::VTitleBarPinBoardResize()
{
  btnPinBoardMenu->move(VTitleBarPinBoard->width() - 25, (VTitleBarPinBoard->height() - btnPinBoardMenu->height()) / 2);
}

// Reading and showing share one Guard: if the file cannot be read, ShowPinLines is skipped and the
// legend below counts the notes the board still has.
void TFormMarlevio::InitPinBoard()
{
  Guard([this] {
    TLineFileSeen seen;
    const QStringList lines = LoadPinBoardFileSeen(PinBoardFileName, seen);
    ShowPinLines(lines, seen);
  });
  UpdatePinBoardLegend();
}

// Makes the given lines the new baseline. FPinLinesStored holds the lines as last read from the
// file, which StoreDraggedPin needs because the board's own lines are already changed by a drag.
void TFormMarlevio::ShowPinLines(const QStringList& lines, const TLineFileSeen& seen)
{
  FPinSeen = seen;
  FPinLinesStored = lines;
  // An unchanged board is left alone, so its cards are not set again for nothing.
  if (PinBoard->PinItems() != lines)
    PinBoard->SetPinItems(lines);
  UpdatePinBoardLegend();
}

// Adds the board's present width and text line height to a copy of the change, lets the file step
// apply it, then shows the lines the file has now. If the file step throws, board and baseline
// stay as they were and the exception goes to the caller, which keeps the note dialog open.
TPinChangeResult TFormMarlevio::ChangePinBoard(const TPinChange& change)
{
  TPinChange made = change;
  made.BoardWidth = PinBoard->width();
  made.LineHeight = TPinItem::TextLineHeight();
  const TPinChangeResult r = ChangePinBoardFile(PinBoardFileName, made);
  ShowPinLines(r.Lines, r.Seen);
  return r;
}

void TFormMarlevio::StoreDraggedPin()
{
  // The board has the card's new place in its line already; the file gets the move of
  // the note as it was read, whatever another program did to the other notes meanwhile.
  const int index = PinBoard->PinItemIndex;
  // This does not go through ChangePinBoard, because that could replace the board's cards at once,
  // in the middle of the drag event.
  TPinChange move;
  move.Kind = TPinChange::TKind::Move;
  move.Index = index;
  // The line from the last read, not the board's, since the board's line already carries the new
  // place. value gives an empty string for an index outside the list instead of failing.
  move.Shown = FPinLinesStored.value(index);
  move.Place = PinPlace(PinNoteFromLine(PinBoard->PinItems().value(index).trimmed()));
  // The board shows the file once the drag's own events are done with the card.
  const auto showFileLater = [this] {
    // Queued, so it runs only after control is back in the event loop, and not at all if the form
    // is gone by then. It compares with FPinLinesStored at that moment, so a change stored in
    // between is what gets shown.
    QMetaObject::invokeMethod(
        this,
        [this] {
          if (PinBoard->PinItems() != FPinLinesStored)
            PinBoard->SetPinItems(FPinLinesStored);
          UpdatePinBoardLegend();
        },
        Qt::QueuedConnection);
  };
  TPinChangeResult r;
  // When this throws, FPinLinesStored still holds the lines from before the drag, and those are
  // what the queued step puts back.
  try {
    r = ChangePinBoardFile(PinBoardFileName, move);
  } catch (...) {
    showFileLater(); // the card goes back to where the file has it
    throw;
  }
  // The baseline is renewed before showFileLater can be called, since the queued step reads it.
  FPinSeen = r.Seen;
  FPinLinesStored = r.Lines;
  if (r.Lines != PinBoard->PinItems())
    showFileLater();
}

void TFormMarlevio::UpdatePinBoardLegend()
{
  VTitleBarPinBoard->SetLegende(PinBoardLegend(int(PinBoard->PinItems().size())));
}

void TFormMarlevio::PinBoardAfterCreateItems()
{
  UpdatePinBoardLegend();
}

namespace {

// Must run before each showing of the menu, as the selection may have changed. Neue Notiz is not
// touched here; a full board is answered in popPinBoardNewClick.
void EnablePinEntries(TVistaPopupMenu* menu, const TMarlevioPinBoard* board)
{
  const bool selected = board->PinItemIndex >= 0;
  menu->FPopButton[1]->SetEnabled(selected);
  menu->FPopButton[2]->SetEnabled(selected);
  menu->FPopButton[3]->SetEnabled(!board->PinItems().isEmpty());
}

// A note the file did not take (the board filled up at another workplace while it was
// typed) is refused as a failed write is: the box says why and the dialog keeps the text.
void RefuseUntakenNote(const TPinChangeResult& r)
{
  // A change that was made but carries a notice passes here; RunPinNoteDialog shows that notice
  // once the dialog is closed.
  if (!r.Changed && !r.Notice.isEmpty())
    throw Exception(r.Notice);
}

} // namespace

void TFormMarlevio::btnPinBoardMenuClick()
{
  EnablePinEntries(VPopMenuPinBoard, PinBoard);
  const QPoint button = btnPinBoardMenu->mapTo(PanelPinBoard, QPoint(0, 0));
  // Lines up the right edges of menu and button: a button at x 275 and 20 wide with a menu 180
  // wide puts the menu at 115. The coordinates are those of PanelPinBoard, the menu's parent.
  VPopMenuPinBoard->move(button.x() + btnPinBoardMenu->width() - VPopMenuPinBoard->width(), button.y() + 16);
  VPopMenuPinBoard->show();
  VPopMenuPinBoard->raise();
}

// Takes a point in the board's coordinates. The entries are set first, then the place is limited
// with the sizes of board and menu so that the menu fits.
void TFormMarlevio::UpdatePinBoardMenu(const QPoint& boardPos)
{
  EnablePinEntries(VPopMenuPinBoard, PinBoard);
  const QPoint place = ClampPinMenu(boardPos, PinBoard->width(), PinBoard->height(), VPopMenuPinBoard->width(),
                                    VPopMenuPinBoard->height());
  // The board lies under the title bar in the same pane: its 38 pixels are in place.
  VPopMenuPinBoard->move(PinBoard->mapTo(PanelPinBoard, QPoint(0, 0)).x() + place.x(), place.y());
  VPopMenuPinBoard->show();
  VPopMenuPinBoard->raise();
}

void TFormMarlevio::PinBoardMouseUp(Qt::MouseButton Button, const QPoint& pos)
{
  if (Button == Qt::RightButton)
    UpdatePinBoardMenu(pos);
}

// The callback brings only the button, so the place is taken from the cursor and mapped into the
// viewport.
void TFormMarlevio::PinBoardItemMouseUp(Qt::MouseButton Button)
{
  // The button comes from the release itself, not from a key-state query afterwards.
  if (Button == Qt::RightButton && PinBoard->PinItemIndex >= 0)
    UpdatePinBoardMenu(PinBoard->viewport()->mapFromGlobal(QCursor::pos()));
}

void TFormMarlevio::PinBoardItemDblClick()
{
  popPinBoardEditClick();
}

void TFormMarlevio::popPinBoardNewClick()
{
  VPopMenuPinBoard->hide();
  // The board shows 25 notes; a longer file keeps its lines, but no new note is taken.
  if (PinBoard->PinItems().size() >= PinsMaxCount) {
    ShowMessageBox(QString::fromUtf8(PinBoardFullText), MB::ICONINFORMATION, MB::OK);
    return;
  }
  TFormPinBoardEdit form(this);
  form.PinBoardMode = 1;
  // The note is on the disk before the dialog closes; one that cannot be written stays
  // in the dialog.
  form.NewPlace = NewPinPlace(PinBoard->PinItems(), PinBoard->width(), TPinItem::TextLineHeight());
  // The change goes in with its defaults, since a new note has no earlier line or index to name;
  // RunPinNoteDialog fills in the text.
  RunPinNoteDialog(form, TPinChange());
}

void TFormMarlevio::popPinBoardEditClick()
{
  VPopMenuPinBoard->hide();
  const int index = PinBoard->PinItemIndex;
  // The index is -1 without a selection, and at() below needs one inside the list, so both ends
  // are checked.
  if (index < 0 || index >= PinBoard->PinItems().size())
    return;
  TFormPinBoardEdit form(this);
  form.PinBoardMode = 2;
  form.PinBoardString = PinBoard->PinItems().at(index);
  TPinChange edit;
  edit.Kind = TPinChange::TKind::Edit;
  // The old line travels with the index, so the file step gets the note as the user saw it and not
  // just a position.
  edit.Shown = form.PinBoardString;
  edit.Index = index;
  RunPinNoteDialog(form, edit);
}

// Shared by new and edited notes. The dialog calls OnStore while it is still open; ChangePinBoard
// or RefuseUntakenNote may throw out of it, and then the dialog stays. The lambda captures locals
// by reference, which holds because RunModal returns before they go.
void TFormMarlevio::RunPinNoteDialog(TFormPinBoardEdit& form, TPinChange change)
{
  bool stored = false;
  QString notice;
  form.OnStore = [&] {
    change.Line = form.PinBoardString;
    const TPinChangeResult r = ChangePinBoard(change);
    RefuseUntakenNote(r);
    notice = r.Notice;
    stored = r.Changed;
  };
  if (Services().Dialogs->RunModal(form) != MR::OK)
    return;
  // Shown after the dialog has closed, so the two do not lie on top of each other.
  if (!notice.isEmpty())
    ShowMessageBox(notice, MB::ICONINFORMATION, MB::OK);
  // The fit notice speaks of a saved text, so it needs a file that really changed.
  if (stored)
    ShowSaveFitNotice(form.TextFit, TFitPlace::Note);
}

void TFormMarlevio::popPinBoardDeleteClick()
{
  VPopMenuPinBoard->hide();
  const int index = PinBoard->PinItemIndex;
  if (index < 0 || index >= PinBoard->PinItems().size())
    return;
  // The change is filled before the question is asked, so the answer applies to the note that was
  // asked about, even if the board's selection changes meanwhile.
  TPinChange remove;
  remove.Kind = TPinChange::TKind::Remove;
  remove.Shown = PinBoard->PinItems().at(index);
  remove.Index = index;
  PlayWarningSound();
  // The index counts from 0, the question from 1: index 0 asks about note 1.
  if (ShowMessageBox(DeleteNoteQuestion(index + 1), MB::ICONQUESTION, MB::YESNO) != ID::YES)
    return;
  ChangePinBoard(remove);
}

void TFormMarlevio::popPinBoardClearClick()
{
  VPopMenuPinBoard->hide();
  PlayWarningSound();
  if (ShowMessageBox(QString::fromUtf8(ClearNotesQuestion1), MB::ICONQUESTION, MB::YESNO) != ID::YES)
    return;
  PlayWarningSound();
  if (ShowMessageBox(QString::fromUtf8(ClearNotesQuestion2), MB::ICONQUESTION, MB::YESNO) != ID::YES)
    return;
  TPinChange clear;
  clear.Kind = TPinChange::TKind::Clear;
  // Read after both questions, so the file step gets the notes the board showed when the user
  // agreed.
  clear.ShownLines = PinBoard->PinItems();
  ChangePinBoard(clear);
}

// --- Tasks ----------------------------------------------------------------------------------

namespace {

// Copies texts and selection marks in the order shown, so printing works on its own rows and holds
// no pointers into the list.
TPrintRowList TaskPrintRows(const TMarlevioTaskLW& list)
{
  TPrintRowList rows;
  for (int i = 0; i < list.RowCount(); ++i) {
    const QTreeWidgetItem* item = list.Row(i);
    rows.Rows.append({item->text(0), list.SubItems(item), item->isSelected()});
  }
  return rows;
}

} // namespace

void TFormMarlevio::BuildTaskPane(QWidget* area)
{
  auto* column = new QVBoxLayout(area);
  column->setContentsMargins(1, 0, 1, 1);
  column->setSpacing(0);
  PanelSearchTasks = new QWidget(area);
  PanelSearchTasks->setObjectName(QStringLiteral("PanelSearchTasks"));
  auto* bar = new QHBoxLayout(PanelSearchTasks);
  bar->setContentsMargins(6, 4, 6, 4);
  bar->setSpacing(4);
  auto label = [&](const QString& text) {
    auto* l = new QLabel(text, PanelSearchTasks);
    l->setFont(TahomaFont(8));
    return l;
  };
  bar->addWidget(label(QStringLiteral("Suche:")));
  EditSearchTasks = new QLineEdit(PanelSearchTasks);
  EditSearchTasks->setObjectName(QStringLiteral("EditSearchTasks"));
  EditSearchTasks->setMaxLength(30);
  EditSearchTasks->setFixedWidth(160);
  bar->addWidget(EditSearchTasks);
  bar->addSpacing(12);
  bar->addWidget(label(QStringLiteral("Filter:")));
  ComboFilterTasks = new QComboBox(PanelSearchTasks);
  // The order and texts matter: FillTaskList takes index 0 as no filter and passes the text of any
  // other entry on as the priority.
  ComboFilterTasks->addItems({QStringLiteral("Keine"), QStringLiteral("Normal"), QStringLiteral("Dringend")});
  bar->addWidget(ComboFilterTasks);
  bar->addSpacing(12);
  VCheckTasksCloseHide = new TVistaCheckBox(PanelSearchTasks);
  VCheckTasksCloseHide->SetCaption(QString());
  VCheckTasksCloseHide->SetColor(0xFFFFFF);
  bar->addWidget(VCheckTasksCloseHide);
  LabelTasksCloseHide = label(QStringLiteral("Abgeschlossene Aufgaben ausblenden"));
  bar->addWidget(LabelTasksCloseHide);
  bar->addStretch(1);
  column->addWidget(PanelSearchTasks);
  ListViewTasks = new TMarlevioTaskLW(area);
  ListViewTasks->setObjectName(QStringLiteral("ListViewTasks"));
  column->addWidget(ListViewTasks, 1);

  GuardedConnect(EditSearchTasks, &QLineEdit::textChanged, this, [this] { EditSearchTasksChange(); });
  // activated is sent for a choice by the user, not when code sets the index.
  GuardedConnect(ComboFilterTasks, &QComboBox::activated, this, [this] { ComboFilterTasksClick(); });
  GuardedConnect(VCheckTasksCloseHide, &TVistaCheckBox::OnClick, this, [this] { ComboFilterTasksClick(); });
  GuardedConnect(ListViewTasks, &QTreeWidget::itemDoubleClicked, this, [this] { ListViewTasksDblClick(); });
  // The viewport is watched instead of the list, because its width also changes when a vertical
  // scroll bar comes or goes.
  new TTitleResizeHook(ListViewTasks->viewport(), [this] { PanelTasksResize(); });
  new TKeyHook(ListViewTasks, [this](int key) { return ListViewTasksKeyDown(key); });
}

void TFormMarlevio::InitAufgaben()
{
  VCheckTasksCloseHide->SetChecked(false);
  FillTaskList();
}

bool TFormMarlevio::FillTaskList()
{
  const int filter = ComboFilterTasks->currentIndex();
  // An index of -1, a combo box without a choice, also counts as no filter.
  const QString priority = filter <= 0 ? QString() : ComboFilterTasks->currentText();
  QList<QStringList> rows;
  // The rows are read into a local list first, so a failed read returns false and leaves the old
  // rows on the screen.
  if (!Guard([&] { rows = TaskListRows(priority, VCheckTasksCloseHide->Checked()); }))
    return false;
  ListViewTasks->SetRows(rows);
  return true;
}

// Gives column 1 the width the other columns leave, less 21 pixels. With a viewport of 600 and 250
// for the others it gets 329. A result of 60 or less is ignored and the column keeps its width, as
// it does when nothing would change.
void TFormMarlevio::PanelTasksResize()
{
  int others = 0;
  for (int i = 0; i < ListViewTasks->ColumnCount(); ++i)
    if (i != 1)
      others += ListViewTasks->columnWidth(i);
  const int width = ListViewTasks->viewport()->width() - others - 21;
  if (width > 60 && ListViewTasks->columnWidth(1) != width)
    ListViewTasks->setColumnWidth(1, width);
}

void TFormMarlevio::mTasksAddClick()
{
  // A full file is said before the dialog, so nobody types a task that cannot be kept.
  if (NewTaskID().isEmpty()) {
    ShowMessageBox(QString::fromUtf8(TaskListFullText), MB::ICONINFORMATION, MB::OK);
    return;
  }
  TFormTasksEdit form(this);
  form.TasksEditMode = 1;
  if (Services().Dialogs->RunModal(form) != MR::OK)
    return;
  // The dialog leaves the stored task in the shared CurrentTask, from which the new row is made.
  // Clearing the selection first makes it the one selected row, which the edit command requires.
  QTreeWidgetItem* item = ListViewTasks->AppendRow(CurrentTask);
  ListViewTasks->clearSelection();
  item->setSelected(true);
  ListViewTasks->setCurrentItem(item);
  ListViewTasks->scrollToItem(item);
}

void TFormMarlevio::mTasksEditClick()
{
  const QList<int> rows = ListViewTasks->SelectedRows();
  if (rows.size() != 1)
    return;
  const int i = rows.first();
  const QString id = ListViewTasks->Row(i)->text(0);
  // The task is loaded from the file by its ID, not taken from the row, so the dialog starts with
  // what is stored now.
  if (!LoadTask(id)) {
    // Removed meanwhile: nothing is saved over the task loaded before; the list shows
    // the file again.
    FillTaskList();
    return;
  }
  TFormTasksEdit form(this);
  form.TasksEditMode = 2;
  if (Services().Dialogs->RunModal(form) != MR::OK)
    return;
  // Looked up again, because a pointer taken before the dialog would dangle if the list had been
  // filled anew; a row that is gone ends the step.
  QTreeWidgetItem* item = ListViewTasks->Row(i);
  if (!item)
    return;
  ListViewTasks->SetRow(item, CurrentTask);
  ListViewTasks->clearSelection();
  item->setSelected(true);
}

void TFormMarlevio::mTasksPrintClick()
{
  const TPrintRowList rows = TaskPrintRows(*ListViewTasks);
  RunTaskPrint(this, rows);
}

void TFormMarlevio::mTasksDeleteClick()
{
  const QList<int> rows = ListViewTasks->SelectedRows();
  if (rows.isEmpty())
    return;
  PlayWarningSound();
  if (ShowMessageBox(QString::fromUtf8(DeleteTasksQuestion), MB::ICONQUESTION, MB::YESNO) != ID::YES)
    return;
  // Row numbers are turned into items before anything is deleted, since each deletion shifts the
  // rows below: with rows 1 and 3 chosen, removing 1 makes 3 the new 2.
  QList<QTreeWidgetItem*> items;
  for (int r : rows)
    items.append(ListViewTasks->Row(r));
  // Each row goes as its task leaves the file.
  for (QTreeWidgetItem* item : items) {
    // The file comes first: if this throws, the row stays, and so do the rows not yet reached.
    DeleteTask(item->text(0));
    delete item;
  }
}

// The search selects the rows whose descriptions match and hides nothing; an empty search text
// takes the selection away.
void TFormMarlevio::EditSearchTasksChange()
{
  const QString text = EditSearchTasks->text();
  if (text.isEmpty() || ListViewTasks->RowCount() == 0) {
    ListViewTasks->clearSelection();
    return;
  }
  ListViewTasks->SelectRows(TaskSearchHits(ListViewTasks->Descriptions(), text));
}

void TFormMarlevio::ComboFilterTasksClick()
{
  FillTaskList();
}

void TFormMarlevio::ListViewTasksDblClick()
{
  if (MainCommandEnabled(TMainCommand::TasksEdit, CurrentState()))
    mTasksEditClick();
}

// Called by the TKeyHook on the list. A key whose command does not apply returns false and goes on
// to the list as usual.
bool TFormMarlevio::ListViewTasksKeyDown(int Key)
{
  if ((Key == Qt::Key_Return || Key == Qt::Key_Enter) && MainCommandEnabled(TMainCommand::TasksEdit, CurrentState())) {
    mTasksEditClick();
    return true;
  }
  if (Key == Qt::Key_Delete && MainCommandEnabled(TMainCommand::TasksDelete, CurrentState())) {
    mTasksDeleteClick();
    return true;
  }
  return false;
}
