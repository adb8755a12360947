/*
 * Builds the dialog for a new appointment and carries its input through checks, questions and the
 * write. Each time the dialog is opened the fields are filled anew and a timer starts that keeps
 * dependent controls enabled or disabled. OK locks the inputs and calls RecordsToSave, which
 * returns either the finished records or an empty list; an empty list is never written. Events are
 * still processed while a series is computed, so the abort button can be clicked and
 * SeriesProgress can pass its flag on.
 */
#include "TermNewUnit.h"

#include "Errors.h"
#include "FuncUnit.h"
#include "GermanFormats.h"
#include "Guard.h"
#include "KVTMaskEdit.h"
#include "KVT_Utils.h"
#include "Services.h"
#include "TermProposals.h"
#include "VarUnit.h"
#include "VistaCheckBox.h"
#include "VistaGroupBox.h"
#include "VistaProgress.h"
#include "VistaQuadButton.h"
#include "WPHolidays.h"

#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include "KVTDateEdit.h"
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

#include <initializer_list>

TFormTermNew::TFormTermNew(QWidget* parent) : QDialog(parent)
{
  setObjectName(QStringLiteral("FormTermNew"));
  setWindowTitle(QStringLiteral("Neuer Termin"));
  SetHelpContext(this, 1002);

  PanelTermin = new TVistaGroupBox(this);
  PanelTermin->setObjectName(QStringLiteral("PanelTermin"));
  PanelTermin->SetCaption(QStringLiteral("Termin"));
  auto* termGrid = new QGridLayout(PanelTermin);
  termGrid->setContentsMargins(10, 22, 10, 10);
  int row = 0;
  AddTermTimeRows(termGrid, FFields, row);
  VCheckTermRepeat = new TVistaCheckBox(PanelTermin);
  VCheckTermRepeat->SetCaption(QStringLiteral("Wiederholung"));
  ComboTermRepeatDays = new QComboBox(PanelTermin);
  ComboTermRepeatDays->addItems(TermRepeatNames());
  LabelTermRepeatDate = new QLabel(QStringLiteral("bis zum"), PanelTermin);
  EditTermRepeatDate = new TKVTDateEdit(PanelTermin);

  termGrid->addWidget(VCheckTermRepeat, row, 0);
  termGrid->addWidget(ComboTermRepeatDays, row, 1);
  termGrid->addWidget(LabelTermRepeatDate, row, 2);
  // The four repetition controls share one grid row; the increment comes with the last of them, so
  // the note rows start below.
  termGrid->addWidget(EditTermRepeatDate, row++, 3);
  AddTermNoteRows(termGrid, FFields, row);

  PanelRemind = NewTermRemindPanel(this, FFields);
  ExposeTermFields(*this, FFields);

  // Shown while a series is computed and written. The series is written in one append
  // after it is complete, so "Abbrechen" before that point leaves the file as it was.
  PanelProgress = new QWidget(this);
  PanelProgress->setObjectName(QStringLiteral("PanelProgress"));
  auto* progressGrid = new QGridLayout(PanelProgress);
  VCapProgress = new QLabel(QStringLiteral("Termine werden gespeichert..."), PanelProgress);
  VProgress1 = new TVistaProgress(PanelProgress);
  VProgress1->setObjectName(QStringLiteral("VProgress1"));
  LabelProgress = new QLabel(QStringLiteral("Bitte warten Sie, bis der Vorgang abgeschlossen ist."), PanelProgress);
  btnAbort = new TVistaQuadButton(PanelProgress);
  btnAbort->setObjectName(QStringLiteral("btnAbort"));
  btnAbort->SetCaption(QStringLiteral("Abbrechen"));
  btnAbort->setFixedSize(89, 24);
  progressGrid->addWidget(VCapProgress, 0, 0, 1, 2);
  progressGrid->addWidget(VProgress1, 1, 0);
  progressGrid->addWidget(btnAbort, 1, 1);
  progressGrid->addWidget(LabelProgress, 2, 0, 1, 2);
  // Hidden until there is something to wait for: RecordsToSave shows it for a series, btnOKClick
  // for a write.
  PanelProgress->hide();
  GuardedConnect(btnAbort, &TVistaQuadButton::OnClick, this, [this] { btnAbortClick(); });

  CreateTermButtons(this, btnOK, btnCancel, btnHelp);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(btnHelp);
  buttons->addStretch();
  buttons->addWidget(btnOK);
  buttons->addWidget(btnCancel);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(PanelTermin);
  layout->addWidget(PanelRemind);
  layout->addWidget(PanelProgress);
  layout->addLayout(buttons);

  WireTermDialog(*this, FFields);
  FRemindFollow = new TTermRemindFollow(this, FFields);
}

void TFormTermNew::showEvent(QShowEvent* e)
{
  QDialog::showEvent(e);
  // Spontaneous show events come from the window system, for example when a minimised window is
  // restored. Filling the fields then would discard what the user has typed.
  if (!e->spontaneous())
    Guard([this] { FormShow(); });
}

void TFormTermNew::closeEvent(QCloseEvent* e)
{
  Timer1->stop();
  PanelProgress->hide();
  QDialog::closeEvent(e);
}

void TFormTermNew::FormShow()
{
  FillTermContactChoice(ComboContact, true);
  // With no entry selected the contact starts empty, whatever text the edit line held.
  if (ComboContact->currentIndex() < 0)
    ComboContact->setEditText(QString());

  // A first number only; RecordsToSave takes a new one before it builds the records.
  FTermID = NewTermID();
  // The reminder follower stays off while the fields are filled and starts again once appointment
  // and reminder hold the same date and time.
  FRemindFollow->Stop();
  // Without values from the opener the dialog proposes today from 08:00 to 09:00, with a
  // repetition end 14 days later.
  const QDate date = NewTermDate.isValid() ? NewTermDate : ClockToday();
  const QTime time = NewTermTime.isValid() ? NewTermTime : QTime(8, 0);
  EditTermDate->setDate(date);
  EditStartTime->setText(time.toString(QStringLiteral("hh:mm")));
  EditEndTime->setText(ProposedTermEnd(time).toString(QStringLiteral("hh:mm")));
  MemoNotiz->clear();
  EditRemindDate->setDate(date);
  EditRemindTime->setText(time.toString(QStringLiteral("hh:mm")));
  CheckRemind->SetChecked(false);
  VCheckTermRepeat->SetChecked(false);
  ComboTermRepeatDays->setCurrentIndex(int(TTermRepeat::WorkDays));
  EditTermRepeatDate->setDate(date.addDays(14));
  ShowTermLabels(FFields);
  // Proposed at the appointment's start, the reminder stays there while date and start change.
  FRemindFollow->Start();
  // Called once directly, so the controls are in the right state before the timer first fires.
  Timer1Timer();
  Timer1->start();
}

void TFormTermNew::Timer1Timer()
{
  EnableTermFields(FFields, btnOK);
  const bool repeat = VCheckTermRepeat->Checked();
  for (QWidget* w : std::initializer_list<QWidget*>{ComboTermRepeatDays, LabelTermRepeatDate, EditTermRepeatDate})
    if (w->isEnabled() != repeat)
      w->setEnabled(repeat);
}

TTermRepeat TFormTermNew::RepeatKind() const
{
  // The position in the box is used as the enumeration value, so TermRepeatNames must list the
  // names in the order of TTermRepeat. A position that IsValidTermRepeat rejects counts as Daily.
  const int index = ComboTermRepeatDays->currentIndex();
  return IsValidTermRepeat(index) ? TTermRepeat(index) : TTermRepeat::Daily;
}

// The field checks come first, then the new number, then the questions to the user, and the series
// last, so no series is computed for input that is refused. Each refusal returns an empty list,
// and the dialog stays open.
QList<TTermData> TFormTermNew::RecordsToSave()
{
  const QString error = TermFieldsError(FFields);
  if (!error.isEmpty()) {
    ShowMessageBox(error, MB::ICONSTOP, MB::OK);
    return {};
  }
  const QDate date = EditTermDate->date();
  const bool repeat = VCheckTermRepeat->Checked();
  const QDate until = EditTermRepeatDate->date();
  if (repeat && !IsUntilDateValid(date, until, RepeatKind())) {
    ShowMessageBox(QString::fromUtf8(UntilDateError), MB::ICONSTOP, MB::OK);
    return {};
  }
  // Another program may have taken the number since the dialog opened.
  FTermID = NewTermID();
  if (FTermID.isEmpty()) {
    ShowMessageBox(QStringLiteral("Es ist keine freie Termin-Nummer mehr vorhanden. "
                                  "Es wurde kein Termin gespeichert."),
                   MB::ICONSTOP, MB::OK);
    return {};
  }

  // Every record of a series copies the texts of the first: fitted once, one notice.
  TTermData first = TermFromFields(FFields, FTermID);
  // Cleared for each attempt, because btnOKClick reports from it after the write and must not
  // repeat an earlier attempt's changes.
  FTextFit = {};
  FitRecordTexts(first, FTextFit);

  if (!AskTermRemind(TermRemindQuestion(first, ClockNow())))
    return {};
  // The overlap question concerns the first appointment only and is asked before a series is
  // computed.
  if (ShowLapInfo) {
    const QString other = CheckTermConflict(first.Termin_ID, first.Termin_Date,
                                            first.Termin_Time, first.Period);
    if (!other.isEmpty() && !AskTermConflict(other))
      return {};
  }

  if (!repeat)
    return {first};
  QStringList used;
  GetTermIDs(&used);
  FAborted = false;
  VProgress1->SetMin(0);
  VProgress1->SetPosition(0);
  // Still visible on return; btnOKClick hides it after the write, an abort or a caught error.
  PanelProgress->show();
  return BuildTermSeries(first, RepeatKind(), until, used,
                         [](const QDate& day) { return IsHoliday(day); },
                         [this](qsizetype done, qsizetype total) { return SeriesProgress(done, total); });
}

bool TFormTermNew::SeriesProgress(qsizetype done, qsizetype total)
{
  VProgress1->SetMax(total);
  VProgress1->SetPosition(done);
  // Lets the bar paint and a click on "Abbrechen" arrive; the other inputs are disabled.
  QCoreApplication::processEvents();
  // The click handler runs inside processEvents, so the flag is read afterwards and a click takes
  // effect in the same step.
  return !FAborted;
}

void TFormTermNew::btnAbortClick()
{
  FAborted = true;
}

void TFormTermNew::EnableInputs(bool enabled)
{
  // The progress panel is left out on purpose: its abort button must work while everything else is
  // locked.
  PanelTermin->setEnabled(enabled);
  PanelRemind->setEnabled(enabled);
  btnOK->setEnabled(enabled);
  btnCancel->setEnabled(enabled);
  // The timer's handler passes btnOK and the fields to EnableTermFields, so a tick during a save
  // could undo the lock.
  if (enabled)
    Timer1->start();
  else
    Timer1->stop();
}

void TFormTermNew::btnOKClick()
{
  int saved = 0; // the records written: one appointment or a series
  // Locked before anything else, since message boxes and the series' progress both process events,
  // and a second click on OK would start another save inside this one.
  EnableInputs(false);
  try {
    const QList<TTermData> records = RecordsToSave();
    if (!records.isEmpty() && !FAborted) {
      PanelProgress->show();
      QApplication::setOverrideCursor(Qt::WaitCursor);
      // The destructor puts the cursor back even when AppendTerms throws, and does so before the
      // handler below shows its box.
      struct TRestore {
        ~TRestore() { QApplication::restoreOverrideCursor(); }
      } restore;
      AppendTerms(records);
      // Set only after the append has returned: an exception leaves 0, so the dialog stays open
      // and the input can be corrected or saved again.
      saved = int(records.size());
    }
  } catch (const Exception& e) {
    ShowMessageBox(e.Message(), MB::ICONSTOP, MB::OK);
  }
  PanelProgress->hide();
  EnableInputs(true);
  if (saved > 0) {
    ShowSaveFitNotice(FTextFit, saved > 1 ? TFitPlace::Appointments : TFitPlace::Appointment);
    done(MR::OK);
  }
}

void TFormTermNew::btnHelpClick()
{
  ShowHelpTopic(1002);
}
