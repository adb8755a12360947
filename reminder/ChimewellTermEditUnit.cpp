/*
 * Lets the user change or delete one stored appointment and reports how that ended. CurrentTerm,
 * filled by the caller, goes into the fields when the dialog shows; btnSaveClick checks the
 * fields, builds a record from them, merges it with the file's present state and writes it. A 300
 * ms timer keeps the buttons in step with the organizer and the time fields, and both click
 * handlers ask about the organizer again themselves. Finish sets the outcome and closes with OK;
 * Cancel goes past it, so the outcome stays None.
 */
#include "ChimewellTermEditUnit.h"

#include "AlarmUnit.h"
#include "AttentionUnit.h"
#include "FuncUnit.h"
#include "Guard.h"
#include "KVTMaskEdit.h"
#include "KVT_Utils.h"
#include "Services.h"
#include "TermFieldChecks.h"
#include "TermWatchUnit.h"
#include "VarUnit.h"
#include "VistaCheckBox.h"
#include "VistaDraw.h"
#include "VistaGradPanel.h"
#include "VistaGroupBox.h"
#include "VistaQuadButton.h"

#include <QComboBox>
#include "KVTDateEdit.h"
#include "Win1252.h"
#include <QLabel>
#include <QPlainTextEdit>
#include <QTimer>

namespace Chimewell {

namespace {

// The label gets its size from its text at once, since no layout does it later; a caller that
// changes the text has to adjust the size again.
QLabel* Caption(const QString& text, QWidget* parent, int x, int y)
{
  auto* label = new QLabel(text, parent);
  label->move(x, y);
  label->adjustSize();
  return label;
}

TKVTDateEdit* NewDateEdit(QWidget* parent, const QRect& place)
{
  auto* edit = new TKVTDateEdit(parent);
  edit->setGeometry(place);
  return edit;
}

TKVTMaskEdit* NewTimeEdit(QWidget* parent, const QRect& place)
{
  auto* edit = new TKVTMaskEdit(parent);
  edit->SetEditMask(QStringLiteral("!90:00;1;_"));
  // Five characters hold a full time with its colon, such as "09:00".
  edit->setMaxLength(5);
  edit->SetShowError(false);
  edit->setGeometry(place);
  return edit;
}

TVistaQuadButton* NewButton(const QString& caption, QWidget* parent, const QRect& place)
{
  auto* button = new TVistaQuadButton(parent);
  button->SetCaption(caption);
  button->setGeometry(place);
  return button;
}

void ErrorBox(const QString& text)
{
  Services().Messages->Beep();
  Services().Messages->MessageDlg(text, TMsgDlgType::mtError, MB::OK);
}

} // namespace

TFormTermEdit::TFormTermEdit(QWidget* parent) : TTermEditBase(parent)
{
  setObjectName(QStringLiteral("TFormTermEdit"));
  setWindowTitle(QStringLiteral("Termin"));
  SetHelpContext(this, 3);
  setFixedSize(409, 383);
  setFont(TahomaFont(8));
  QPalette pal = palette();
  pal.setColor(QPalette::Window, TColorToQColor(VistaColors::DialogBack));
  setPalette(pal);
  setAutoFillBackground(true);

  PanelTermin = new TVistaGroupBox(this);
  PanelTermin->SetCaption(QStringLiteral("Termin"));
  PanelTermin->setGeometry(8, 6, 393, 236);
  Caption(QStringLiteral("Datum:"), PanelTermin, 14, 26);
  EditTermDate = NewDateEdit(PanelTermin, QRect(92, 22, 104, 21));
  Caption(QStringLiteral("Beginn:"), PanelTermin, 14, 54);
  EditStartTime = NewTimeEdit(PanelTermin, QRect(92, 50, 44, 21));
  Caption(QStringLiteral("Uhr"), PanelTermin, 140, 54);
  Caption(QStringLiteral("Ende:"), PanelTermin, 172, 54);
  EditEndTime = NewTimeEdit(PanelTermin, QRect(206, 50, 44, 21));
  Caption(QStringLiteral("Uhr"), PanelTermin, 254, 54);
  Caption(QStringLiteral("Dauer:"), PanelTermin, 290, 54);
  LabelPeriodTime = Caption(QStringLiteral("00:00"), PanelTermin, 330, 54);
  Caption(QStringLiteral("Kontakt:"), PanelTermin, 14, 82);
  ComboContact = new QComboBox(PanelTermin);
  ComboContact->setEditable(true);
  // Text typed into the box stays the field's value only; Enter does not add it to the list of
  // contacts.
  ComboContact->setInsertPolicy(QComboBox::NoInsert);
  ComboContact->setGeometry(92, 78, 287, 21);
  Caption(QStringLiteral("Beschreibung:"), PanelTermin, 14, 108);
  LabelNotizCount = new QLabel(QStringLiteral("(Noch 255 Zeichen)"), PanelTermin);
  LabelNotizCount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  LabelNotizCount->setGeometry(200, 106, 179, 16);
  LabelNotizCount->setStyleSheet(QStringLiteral("color: grey"));
  MemoNotiz = new QPlainTextEdit(PanelTermin);
  MemoNotiz->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  MemoNotiz->setGeometry(14, 126, 365, 98);

  PanelRemind = new TVistaGroupBox(this);
  PanelRemind->SetCaption(QStringLiteral("Erinnerung"));
  PanelRemind->setGeometry(8, 248, 393, 58);
  CheckRemind = new TVistaCheckBox(PanelRemind);
  CheckRemind->SetCaption(QStringLiteral("Aktiv"));
  CheckRemind->move(14, 26);
  Caption(QStringLiteral("Datum:"), PanelRemind, 92, 27);
  EditRemindDate = NewDateEdit(PanelRemind, QRect(136, 23, 104, 21));
  Caption(QStringLiteral("Uhrzeit:"), PanelRemind, 256, 27);
  EditRemindTime = NewTimeEdit(PanelRemind, QRect(302, 23, 44, 21));
  EditRemindTime->setText(QStringLiteral("09:00"));
  Caption(QStringLiteral("Uhr"), PanelRemind, 350, 27);

  CheckStamp = new TVistaCheckBox(this);
  CheckStamp->SetCaption(QStringLiteral("Erledigungsvermerk"));
  CheckStamp->move(22, 318);
  // The shared field functions reach the controls through this struct alone, so it has to be
  // filled before the signals below are connected: their handlers pass it on. CheckStamp is not in
  // it and is handled separately when showing and saving.
  FFields = {.Date = EditTermDate,
             .Start = EditStartTime,
             .End = EditEndTime,
             .Period = LabelPeriodTime,
             .Contact = ComboContact,
             .Note = MemoNotiz,
             .NoteCount = LabelNotizCount,
             .Remind = CheckRemind,
             .RemindDate = EditRemindDate,
             .RemindTime = EditRemindTime,
             .TimesHint = NewTermTimesHint(PanelTermin)};
  // Beside the date, above the times it speaks of: two lines fit before the panel's edge.
  FFields.TimesHint->setWordWrap(true);
  // The hint starts 10 pixels right of the date field (92 + 104 = 196) and ends at 16 + 32 = 48,
  // just above the time fields at 50.
  FFields.TimesHint->setGeometry(206, 16, 180, 32);

  PanelButtons = new TVistaGradPanel(this);
  PanelButtons->SetCaption(QString());
  PanelButtons->SetGradStyle(TGradStyle::gsBLUE);
  PanelButtons->SetGradOrientation(TGradOrientation::goTopToBottom);
  PanelButtons->SetTopLine(true);
  // The bar closes the dialog at the bottom: 348 + 35 = 383, the fixed height. A change of one
  // needs the other.
  PanelButtons->setGeometry(0, 348, 409, 35);
  btnDelete = NewButton(QStringLiteral("Entfernen"), PanelButtons, QRect(10, 6, 89, 24));
  btnSave = NewButton(QStringLiteral("Speichern"), PanelButtons, QRect(214, 6, 89, 24));
  btnSave->SetDefault(true);
  btnCancel = NewButton(QStringLiteral("Abbrechen"), PanelButtons, QRect(310, 6, 89, 24));
  btnCancel->SetCancel(true);

  Timer1 = new QTimer(this);
  Timer1->setInterval(300);

  GuardedConnect(EditStartTime, &QLineEdit::textChanged, this, [this] { UpdatePeriodLabel(); });
  GuardedConnect(EditEndTime, &QLineEdit::textChanged, this, [this] { UpdatePeriodLabel(); });
  LimitTermNote(MemoNotiz);
  GuardedConnect(MemoNotiz, &QPlainTextEdit::textChanged, this, [this] { ShowTermNoteCount(FFields); });
  GuardedConnect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
  GuardedConnect(btnSave, &TVistaQuadButton::OnClick, this, [this] { btnSaveClick(); });
  GuardedConnect(btnDelete, &TVistaQuadButton::OnClick, this, [this] { btnDeleteClick(); });
  GuardedConnect(btnCancel, &TVistaQuadButton::OnClick, this, [this] { done(MR::Cancel); });
}

// Expects CurrentTerm to hold the appointment already. The outcome is reset first, so a dialog
// shown again does not report its earlier ending.
void TFormTermEdit::FormShow()
{
  FOutcome = TOutcome::None;
  ShowTermRecord(CurrentTerm);
  CheckStamp->SetEnabled(true);
  UpdatePeriodLabel();
  // One tick by hand sets the buttons right at once; the timer's first own tick comes only 300 ms
  // later.
  Timer1Timer();
  Timer1->start();
  // Without a flag from the caller there is no notice, and the pointer is tested before it is
  // read. The notice is modal and comes last, so the fields are filled and the timer is running
  // behind it. The answer goes straight into the caller's flag.
  if (IsMainProgramActive() && HideAttention && !*HideAttention)
    ShowAttention(*HideAttention, this);
}

int TFormTermEdit::GetPeriodMinutes() const
{
  return TermPeriodMinutes(FFields);
}

void TFormTermEdit::UpdatePeriodLabel()
{
  ShowTermPeriod(FFields);
  // Placed by coordinates, the label takes the width of its text.
  LabelPeriodTime->adjustSize();
}

void TFormTermEdit::Timer1Timer()
{
  EnableTermRemind(FFields);
  const bool free = !IsMainProgramActive();
  // isVisible() would be false as long as the dialog itself is not on screen, and a button that
  // has to go would then be left to appear with it. isVisibleTo asks about the button's own state
  // within the dialog.
  if (btnDelete->isVisibleTo(this) != free)
    btnDelete->setVisible(free);
  if (btnSave->isVisibleTo(this) != free)
    btnSave->setVisible(free);
  // Saving needs both conditions: with the organizer closed but a time missing, the button stays
  // in view but disabled.
  const bool times = TermTimesGiven(FFields);
  if (btnSave->Enabled() != (free && times))
    btnSave->SetEnabled(free && times);
}

// Saved, Deleted and Gone all close with OK, since in each case the caller's list may be out of
// date; Outcome() tells them apart.
void TFormTermEdit::Finish(TOutcome outcome)
{
  FOutcome = outcome;
  Timer1->stop();
  done(MR::OK);
}

// Each check that fails returns before anything is written and leaves the dialog open with the
// user's entries. Only Written and Gone reach Finish.
void TFormTermEdit::btnSaveClick()
{
  // The organizer may have started since the last state tick: it alone writes then.
  if (IsMainProgramActive()) {
    // Hides the buttons now instead of at the next tick.
    Timer1Timer();
    return;
  }
  const QString error = TermFieldsError(FFields);
  if (!error.isEmpty()) {
    ErrorBox(error);
    return;
  }
  TTermData edited = TermFromFields(FFields, TermID);
  // TermFromFields sees only FFields, so the stamp has to be added here, before the record is
  // compared and merged.
  edited.Stamp = CheckStamp->Checked();
  const QString remindQuestion = TermEditRemindQuestion(TermID, FShown, edited);
  // An empty text means there is nothing to ask. Any answer but Yes goes back to the editor.
  if (!remindQuestion.isEmpty()) {
    PlayChimewellWarning();
    if (Services().Messages->MessageDlg(remindQuestion, TMsgDlgType::mtConfirmation, MB::YESNO) != ID::YES)
      return;
  }
  // Collects what the fitting of the texts had to change; the user is told only after the record
  // is written.
  TWin1252Fit fit;
  FitRecordTexts(edited, fit);
  // Fields the user left alone keep what the file holds now (the organizer may have
  // changed the appointment since the editor opened); the overlap is always tested.
  const auto ask = [](const QString& other) {
    PlayChimewellWarning();
    return Services().Messages->MessageDlg(TermConflictQuestion(other), TMsgDlgType::mtConfirmation, MB::YESNO) ==
           ID::YES;
  };
  // In place: the record keeps its position in the file. The routine found it under the
  // same lock, so a record deleted meanwhile is not brought back by appending it.
  const auto write = [](const QString& id, const TTermData& record) {
    SaveTermRecord(record, id);
    return true;
  };
  TTermData merged;
  // FShown is the state the edits are measured against. If the user changed only the note while
  // the start moved from 10:00 to 11:00 in the file, merged holds the new note and 11:00.
  const TTermEditSave saved = SaveMergedTermEdit(TermID, FShown, edited, ask, write, merged);
  if (saved == TTermEditSave::Declined)
    return;
  const bool written = saved == TTermEditSave::Written;
  if (written) {
    // The buffer takes the merged record, not the edited one, so it matches what was written. For
    // a record that is gone it stays as it was.
    CurrentTerm = merged;
    ShowSaveFitNotice(fit, TFitPlace::Appointment);
  }
  // A record gone meanwhile: nothing written, the caller's list is refreshed.
  Finish(written ? TOutcome::Saved : TOutcome::Gone);
}

void TFormTermEdit::btnDeleteClick()
{
  // The buttons may be up to one timer interval behind, so the click asks again before it puts the
  // question.
  if (IsMainProgramActive()) {
    Timer1Timer();
    return;
  }
  PlayChimewellWarning();
  if (Services().Messages->MessageDlg(QStringLiteral("Soll dieser Termin wirklich entfernt werden?"),
                                      TMsgDlgType::mtConfirmation, MB::YESNO) != ID::YES)
    return;
  // The editor's ID, never the buffer: a record gone meanwhile leaves the file alone.
  Finish(DeleteTerm(TermID) ? TOutcome::Deleted : TOutcome::Gone);
}

} // namespace Chimewell
