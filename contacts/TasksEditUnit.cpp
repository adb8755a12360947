/*
 * Creates a task or edits CurrentTask, depending on TasksEditMode: 2 edits, any other value
 * creates. FormShow fills the fields for the mode, so TasksEditMode and CurrentTask must be set
 * before the dialog is shown. While it is visible, a timer keeps the date fields and the save
 * button in step with the input. Saving checks the dates, builds a fresh record, stores it and
 * then puts it into CurrentTask, where the caller finds the result.
 */
#include "TasksEditUnit.h"

#include "DialogLook.h"
#include "FuncUnit.h"
#include "GermanFormats.h"
#include "Guard.h"
#include "KVT_Utils.h"
#include "Services.h"
#include "TaskRules.h"
#include "VarUnit.h"
#include "VistaCheckBox.h"
#include "VistaGradPanel.h"
#include "VistaQuadButton.h"

#include <QComboBox>
#include "KVTDateEdit.h"
#include "Win1252.h"
#include <QLabel>
#include <QPlainTextEdit>
#include <QShowEvent>

TFormTasksEdit::TFormTasksEdit(QWidget* parent) : QDialog(parent)
{
  setObjectName(QStringLiteral("FormTasksEdit"));
  setWindowTitle(QStringLiteral("Neue Aufgabe..."));
  setFixedSize(337, 260);
  SetDialogLook(*this);

  Label11 = new QLabel(QStringLiteral("Aufgabenstellung:"), this);
  Label11->setGeometry(8, 8, 150, 14);
  LabelDescriptionCount = new QLabel(RemainingCharsText(MaxDescription, 0), this);
  LabelDescriptionCount->setGeometry(160, 8, 169, 14);
  LabelDescriptionCount->setAlignment(Qt::AlignRight);
  LabelDescriptionCount->setStyleSheet(QStringLiteral("color: grey;"));
  MemoDescription = new QPlainTextEdit(this);
  MemoDescription->setObjectName(QStringLiteral("MemoDescription"));
  MemoDescription->setGeometry(8, 24, 321, 80);
  MemoDescription->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // Tab moves on to the next field instead of entering a tab character in the description.
  MemoDescription->setTabChangesFocus(true);

  Label5 = new QLabel(QStringLiteral("Priorität:"), this);
  Label5->setGeometry(8, 112, 150, 14);
  ComboPriority = new QComboBox(this);
  ComboPriority->addItems(TaskPriorities());
  ComboPriority->setGeometry(8, 128, 150, 22);
  Label1 = new QLabel(QStringLiteral("Fertig gestellt:"), this);
  Label1->setGeometry(179, 112, 150, 14);
  ComboComplete = new QComboBox(this);
  ComboComplete->addItems(TaskCompletions());
  ComboComplete->setGeometry(179, 128, 150, 22);

  CheckTaskDate = new TVistaCheckBox(this);
  CheckTaskDate->SetCaption(QStringLiteral("Fertigstellung bis"));
  CheckTaskDate->move(8, 162);
  EditTaskDate = new TKVTDateEdit(this);
  EditTaskDate->setGeometry(8, 180, 150, 22);
  CheckCloseDate = new TVistaCheckBox(this);
  CheckCloseDate->SetCaption(QStringLiteral("Abgeschlossen am"));
  CheckCloseDate->move(179, 162);
  EditCloseDate = new TKVTDateEdit(this);
  EditCloseDate->setGeometry(179, 180, 150, 22);

  TVistaGradPanel* bar = NewDialogButtonPanel(*this);
  btnHelp = NewDialogButton(*bar, QStringLiteral("Hilfe"), 8, 75);
  btnOK = NewDialogButton(*bar, QStringLiteral("Speichern"), 173, 75);
  btnOK->SetDefault(true);
  btnCancel = NewDialogButton(*bar, QStringLiteral("Abbrechen"), 254, 75);
  btnCancel->SetCancel(true);

  // Polling catches changes to the description within 300 ms; the check boxes call the same method
  // directly, so their date fields react at once.
  Timer1.setInterval(300);
  GuardedConnect(&Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
  GuardedConnect(MemoDescription, &QPlainTextEdit::textChanged, this, [this] { MemoDescriptionChange(); });
  GuardedConnect(CheckTaskDate, &TVistaCheckBox::OnClick, this, [this] { Timer1Timer(); });
  GuardedConnect(CheckCloseDate, &TVistaCheckBox::OnClick, this, [this] { Timer1Timer(); });
  GuardedConnect(btnOK, &TVistaQuadButton::OnClick, this, [this] { btnOKClick(); });
  GuardedConnect(btnCancel, &TVistaQuadButton::OnClick, this, [this] { btnCancelClick(); });
  GuardedConnect(btnHelp, &TVistaQuadButton::OnClick, this, [this] { btnHelpClick(); });
}

void TFormTasksEdit::showEvent(QShowEvent* e)
{
  QDialog::showEvent(e);
  // Only a show by the program fills the fields. One from the window system, as after minimising,
  // must not discard the user's input.
  if (!e->spontaneous())
    Guard([this] { FormShow(); });
}

void TFormTasksEdit::hideEvent(QHideEvent* e)
{
  // FormShow starts the timer again, so it runs only while the dialog is visible.
  Timer1.stop();
  QDialog::hideEvent(e);
}

void TFormTasksEdit::FormShow()
{
  SetHelpContext(this, TasksEditMode == 2 ? 1019 : 1018);
  const QDate today = ClockToday();
  // Cleared for both modes, so that texts of a task edited earlier cannot end up in a new one.
  FStoredPriority.clear();
  FStoredComplete.clear();
  if (TasksEditMode == 2) {
    setWindowTitle(QStringLiteral("Aufgabe bearbeiten..."));
    const TTaskData& t = CurrentTask;
    TasksID = t.TaskID;
    MemoDescription->setPlainText(t.Description);
    // findText answers -1 for a text that is not in the list, and the box then shows no choice.
    // The stored text is kept in FStoredPriority and FStoredComplete for btnOKClick to fall back
    // on.
    ComboPriority->setCurrentIndex(int(ComboPriority->findText(t.Priority)));
    ComboComplete->setCurrentIndex(int(ComboComplete->findText(t.Complete)));
    FStoredPriority = t.Priority;
    FStoredComplete = t.Complete;
    QDate due, closed;
    // A stored date that does not read shows today; the box still says that a date is set.
    CheckTaskDate->SetChecked(!t.TaskDate.isEmpty());
    EditTaskDate->setDate(TryStrToDate(t.TaskDate, due) ? due : today);
    CheckCloseDate->SetChecked(!t.CloseDate.isEmpty());
    EditCloseDate->setDate(TryStrToDate(t.CloseDate, closed) ? closed : today);
  } else {
    setWindowTitle(QStringLiteral("Neue Aufgabe..."));
    // Only provisional, as btnOKClick asks for a number again before it saves.
    TasksID = NewTaskID();
    MemoDescription->clear();
    ComboPriority->setCurrentIndex(0);
    ComboComplete->setCurrentIndex(0);
    EditTaskDate->setDate(today);
    EditCloseDate->setDate(today);
    CheckTaskDate->SetChecked(false);
    CheckCloseDate->SetChecked(false);
  }
  // Brings the counter, the date fields and the save button up to date before the first timer
  // tick.
  MemoDescriptionChange();
  Timer1Timer();
  Timer1.start();
}

// Holds the description to MaxDescription characters and updates the counter. With a limit of 255,
// pasting text up to 260 characters cuts it to the first 255, wherever the paste took place.
void TFormTasksEdit::MemoDescriptionChange()
{
  const QString text = MemoDescription->toPlainText();
  if (text.size() > MaxDescription) {
    // Setting the text raises textChanged, so this method runs again inside the call, now within
    // the limit, and sets the counter. That is why the outer call returns without doing so.
    MemoDescription->setPlainText(text.left(MaxDescription));
    // setPlainText leaves the cursor at the start; typing should go on at the end.
    MemoDescription->moveCursor(QTextCursor::End);
    return;
  }
  LabelDescriptionCount->setText(RemainingCharsText(MaxDescription, int(text.size())));
}

void TFormTasksEdit::Timer1Timer()
{
  EditTaskDate->setEnabled(CheckTaskDate->Checked());
  EditCloseDate->setEnabled(CheckCloseDate->Checked());
  btnOK->SetEnabled(!MemoDescription->toPlainText().isEmpty());
}

void TFormTasksEdit::btnOKClick()
{
  // Tested again because the button's state can lag behind the text by one timer interval.
  if (MemoDescription->toPlainText().isEmpty())
    return;
  // A date matters only when its box is ticked. On an error the dialog stays open with the input
  // intact.
  if (CheckTaskDate->Checked() && !EditTaskDate->date().isValid()) {
    Services().Messages->Beep();
    ShowMessageBox(QString::fromUtf8(TaskDateInvalidText), MB::ICONSTOP, MB::OK);
    return;
  }
  if (CheckCloseDate->Checked() && !EditCloseDate->date().isValid()) {
    Services().Messages->Beep();
    ShowMessageBox(QString::fromUtf8(CloseDateInvalidText), MB::ICONSTOP, MB::OK);
    return;
  }
  if (TasksEditMode != 2) {
    // Taken again now: another window or program may have used the free number meanwhile.
    TasksID = NewTaskID();
    // An empty number means none is free. Returning here leaves the dialog open, so the text typed
    // is not lost.
    if (TasksID.isEmpty()) {
      ShowMessageBox(QString::fromUtf8(NoFreeTaskIDText), MB::ICONSTOP, MB::OK);
      return;
    }
  }
  TTaskData t;
  t.TaskID = TasksID;
  t.Description = MemoDescription->toPlainText().left(MaxDescription);
  // With no choice in the box the stored text is kept, so editing another field does not wipe a
  // priority or completion missing from the lists. The cuts to 25 and 5 characters apply to either
  // source.
  t.Priority = (ComboPriority->currentIndex() >= 0 ? ComboPriority->currentText() : FStoredPriority).left(25);
  t.Complete = (ComboComplete->currentIndex() >= 0 ? ComboComplete->currentText() : FStoredComplete).left(5);
  // An unticked box is stored as an empty text, which the task rules read as no due date or, for
  // the closing date, as still open.
  t.TaskDate = CheckTaskDate->Checked() ? DateToStr(EditTaskDate->date()) : QString();
  t.CloseDate = CheckCloseDate->Checked() ? DateToStr(EditCloseDate->date()) : QString();
  TWin1252Fit fit;
  FitRecordTexts(t, fit);
  // Comes before the change to CurrentTask and before done: if saving throws, the caller's task
  // stays as it was and the dialog remains open.
  SaveTaskRecord(t, t.TaskID);
  CurrentTask = t;
  // Shown only after the save, so the notice speaks of a record already stored.
  ShowSaveFitNotice(fit, TFitPlace::Task);
  done(MR::OK);
}

// Leaves CurrentTask untouched, since the fields are written to it only in btnOKClick.
void TFormTasksEdit::btnCancelClick()
{
  done(MR::Cancel);
}

void TFormTasksEdit::btnHelpClick()
{
  // The same choice of topic as in FormShow; the two have to be changed together.
  ShowHelpTopic(TasksEditMode == 2 ? 1019 : 1018);
}
