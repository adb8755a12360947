/*
 * Builds the editor for one existing appointment and carries its edit or deletion through to the
 * file. FormShow loads CurrentTerm into the fields and starts the timer that keeps the enabled
 * states current. Saving checks the fields, asks about the reminder, then merges and writes; a
 * refusal along the way leaves the dialog open with its input. A finished action sets FOutcome
 * before closing with OK, so the opener can tell a change, a deletion and a vanished record apart.
 */
#include "TermEditUnit.h"

#include "Errors.h"
#include "FuncUnit.h"
#include "Guard.h"
#include "KVTMaskEdit.h"
#include "KVT_Utils.h"
#include "Services.h"
#include "TermFieldChecks.h"
#include "TermSeries.h"
#include "VarUnit.h"
#include "VistaCheckBox.h"
#include "VistaGroupBox.h"
#include "VistaQuadButton.h"

#include <QComboBox>
#include "KVTDateEdit.h"
#include "Win1252.h"
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTimer>
#include <QVBoxLayout>


namespace {

void ErrorBeepBox(const QString& text)
{
  if (Services().Messages)
    Services().Messages->Beep();
  ShowMessageBox(text, MB::ICONSTOP, MB::OK);
}

} // namespace

TFormTermEdit::TFormTermEdit(QWidget* parent) : TTermEditBase(parent)
{
  setObjectName(QStringLiteral("FormTermEdit"));
  setWindowTitle(QStringLiteral("Termin bearbeiten"));
  SetHelpContext(this, 1003);

  PanelTermin = new TVistaGroupBox(this);
  PanelTermin->SetCaption(QStringLiteral("Termin"));
  auto* grid = new QGridLayout(PanelTermin);
  grid->setContentsMargins(10, 22, 10, 10);
  int row = 0;
  AddTermTimeRows(grid, FFields, row);
  AddTermNoteRows(grid, FFields, row);
  CheckStamp = new TVistaCheckBox(PanelTermin);
  CheckStamp->SetCaption(QStringLiteral("Erledigungsvermerk"));
  grid->addWidget(CheckStamp, row++, 0, 1, 6);

  PanelRemind = NewTermRemindPanel(this, FFields);
  // Copies the pointers out of FFields, so the fields on both panels must exist by now.
  ExposeTermFields(*this, FFields);

  CreateTermButtons(this, btnOK, btnCancel, btnHelp);
  btnDelete = new TVistaQuadButton(this);
  btnDelete->SetCaption(QStringLiteral("Entfernen"));
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(btnHelp);
  buttons->addWidget(btnDelete);
  buttons->addStretch();
  buttons->addWidget(btnOK);
  buttons->addWidget(btnCancel);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(PanelTermin);
  layout->addWidget(PanelRemind);
  layout->addLayout(buttons);

  // Creates Timer1 and connects the buttons made above; the timer stays idle until FormShow starts
  // it.
  WireTermDialog(*this, FFields);
  GuardedConnect(btnDelete, &TVistaQuadButton::OnClick, this, [this] { btnDeleteClick(); });
}

void TFormTermEdit::FormShow()
{
  // Before ShowTermRecord, because filling the list clears the combo box's text and would wipe the
  // record's contact.
  FillTermContactChoice(ComboContact);
  FOutcome = TTermEditOutcome::None;
  ShowTermRecord(CurrentTerm);
  CheckStamp->setEnabled(true);
  btnDelete->setVisible(true);
  // Called once directly, so the states are right before the first tick 300 ms later.
  Timer1Timer();
  Timer1->start();
}

void TFormTermEdit::Timer1Timer()
{
  EnableTermFields(FFields, btnOK);
}

void TFormTermEdit::RecordGone()
{
  // The opener refreshes on OK, which is what the user needs to see the file as it is.
  FOutcome = TTermEditOutcome::Gone;
  ShowMessageBox(QString::fromUtf8(TermGoneText), MB::ICONEXCLAMATION, MB::OK);
  done(MR::OK);
}

void TFormTermEdit::btnOKClick()
{
  const QString error = TermFieldsError(FFields);
  if (!error.isEmpty()) {
    ErrorBeepBox(error);
    return;
  }
  // The done mark is added separately because TermFromFields clears it.
  TTermData edited = TermFromFields(FFields, TermID);
  edited.Stamp = CheckStamp->Checked();
  if (!AskTermRemind(TermEditRemindQuestion(TermID, FShown, edited)))
    return;
  TWin1252Fit fit;
  FitRecordTexts(edited, fit);
  // The fields the user left alone take what the file holds now: an alarm acknowledged
  // while the dialog was open stays acknowledged.
  TTermData r;
  // With ShowLapInfo off the function is empty, and SaveMergedTermEdit then skips the overlap
  // test.
  const TTermEditAsk ask = ShowLapInfo ? TTermEditAsk(AskTermConflict) : TTermEditAsk();
  switch (SaveMergedTermEdit(TermID, FShown, edited, ask, ReplaceTerm, r)) {
  case TTermEditSave::Declined: return;
  case TTermEditSave::Gone: RecordGone(); return;
  case TTermEditSave::Written: break;
  }
  // The merged record as written, which can differ from edited where the user left a field alone.
  CurrentTerm = r;
  FOutcome = TTermEditOutcome::Changed;
  ShowSaveFitNotice(fit, TFitPlace::Appointment);
  done(MR::OK);
}

void TFormTermEdit::btnDeleteClick()
{
  PlayWarningSound();
  if (ShowMessageBox(QStringLiteral("Soll dieser Termin wirklich entfernt werden?"), MB::ICONQUESTION,
                     MB::YESNO) != ID::YES)
    return;
  // A false result is treated as a record that is already gone, and the opener still refreshes.
  if (!DeleteTerm(TermID)) {
    RecordGone();
    return;
  }
  FOutcome = TTermEditOutcome::Deleted;
  done(MR::OK);
}

void TFormTermEdit::btnHelpClick()
{
  ShowHelpTopic(1003);
}
