/*
 * Lets the user choose one of three appointment printouts and, for the third, a period from one
 * date and time to another. Each time the dialog is shown it returns to its defaults and starts a
 * timer that keeps the period fields enabled only while the third option is checked. OK turns the
 * choice into PrintTermsMode, plus PrintTermsFrom and PrintTermsTo for the period, and closes; the
 * dialog itself draws nothing. Leaving through done() stops the timer.
 */
#include "PrintTermsUnit.h"

#include "Guard.h"
#include "KVT_Utils.h"
#include "PrintDialogLook.h"
#include "Services.h"
#include "VarUnit.h"
#include "VistaCheckBox.h"
#include "VistaGradPanel.h"
#include "VistaQuadButton.h"

#include "KVTDateEdit.h"
#include <QLabel>
#include <QTimeEdit>
#include <QTimer>

const char* const PrintTermsPeriodError = "Der Beginn der Terminliste muss vor dem Ende liegen!";

// The end must be strictly later than the start. Times count only when both dates are equal: 18:00
// to 06:00 the next day is valid, while 06:00 to 06:00 on one day is not.
bool IsPrintPeriodValid(const QDate& fromDate, const QTime& fromTime, const QDate& toDate, const QTime& toTime)
{
  if (toDate < fromDate)
    return false;
  return !(toDate == fromDate && toTime <= fromTime);
}

namespace {

QLabel* NewLabel(QWidget* form, const QString& caption, int left, int top)
{
  auto* label = new QLabel(caption, form);
  label->adjustSize();
  // Centres the text on the 21-pixel height of the edits beside it: a label 15 high at top 139
  // lands at 142. The height is known only after adjustSize.
  label->move(left, top + (21 - label->height()) / 2);
  return label;
}

} // namespace

TFormPrintTerms::TFormPrintTerms(QWidget* parent) : QDialog(parent)
{
  setObjectName(QStringLiteral("FormPrintTerms"));
  SetHelpContext(this, HelpContext);
  setWindowTitle(QStringLiteral("Drucken"));
  setFixedSize(273, 236);
  SetDialogLook(*this);

  PrintOptionTitle = NewPrintDialogTitle(*this, QStringLiteral("Termine drucken"));
  VCheckPrintOption1 = NewPrintOption(*this, QStringLiteral("Aktuelle Termine (Tagesübersicht)"), 48);
  VCheckPrintOption2 = NewPrintOption(*this, QStringLiteral("Terminplaner (Wochenübersicht)"), 80);
  VCheckPrintOption3 = NewPrintOption(*this, QStringLiteral("Terminliste (Zeitraum einstellen)"), 112);

  const auto dateEdit = [this](int top) {
    auto* edit = new TKVTDateEdit(this);
    edit->setGeometry(80, top, 90, 21);
    return edit;
  };
  const auto timeEdit = [this](int top) {
    auto* edit = new QTimeEdit(this);
    edit->setDisplayFormat(QStringLiteral("HH:mm"));
    edit->setGeometry(176, top, 56, 21);
    return edit;
  };
  LabelTLFromDate = NewLabel(this, QStringLiteral("vom"), 52, 139);
  EditTLFromDate = dateEdit(139);
  EditTLFromTime = timeEdit(139);
  LabelTLFromTime = NewLabel(this, QStringLiteral("Uhr"), 236, 139);
  LabelTLToDate = NewLabel(this, QStringLiteral("bis"), 52, 163);
  EditTLToDate = dateEdit(163);
  EditTLToTime = timeEdit(163);
  LabelTLToTime = NewLabel(this, QStringLiteral("Uhr"), 236, 163);

  PanelButtons = NewDialogButtonPanel(*this);
  btnHelp = NewDialogButton(*PanelButtons, QStringLiteral("Hilfe"), 8, 75);
  btnOK = NewDialogButton(*PanelButtons, QStringLiteral("OK"), 109, 75);
  btnCancel = NewDialogButton(*PanelButtons, QStringLiteral("Abbrechen"), 190, 75);
  btnOK->SetDefault(true);
  btnCancel->SetCancel(true);

  Timer1 = new QTimer(this);
  Timer1->setInterval(300);
  GuardedConnect(Timer1, &QTimer::timeout, this, &TFormPrintTerms::Timer1Timer);
  GuardedConnect(btnOK, &TVistaQuadButton::OnClick, this, &TFormPrintTerms::btnOKClick);
  GuardedConnect(btnCancel, &TVistaQuadButton::OnClick, this, &TFormPrintTerms::btnCancelClick);
  GuardedConnect(btnHelp, &TVistaQuadButton::OnClick, this, &TFormPrintTerms::btnHelpClick);
  Timer1->stop();
}

TFormPrintTerms::~TFormPrintTerms() = default;

void TFormPrintTerms::showEvent(QShowEvent* e)
{
  QDialog::showEvent(e);
  Guard([&] { FormShow(); });
}

// Accepting, rejecting and closing a QDialog all pass through here, so the timer stops whichever
// way the dialog ends.
void TFormPrintTerms::done(int result)
{
  FormClose();
  QDialog::done(result);
}

void TFormPrintTerms::FormShow()
{
  VCheckPrintOption1->SetChecked(true);
  VCheckPrintOption2->SetChecked(false);
  VCheckPrintOption3->SetChecked(false);
  const QDate today = ClockToday();
  EditTLFromDate->setDate(today);
  EditTLToDate->setDate(today);
  EditTLFromTime->setTime(QTime(6, 0));
  EditTLToTime->setTime(QTime(18, 0));
  // Called once directly, because the first tick comes 300 ms later and the fields would show a
  // stale state until then.
  Timer1Timer();
  Timer1->start();
}

void TFormPrintTerms::FormClose() { Timer1->stop(); }

void TFormPrintTerms::Timer1Timer()
{
  // The option's state is polled, so a change reaches the fields at the next tick. Widgets already
  // in the right state are left alone.
  const bool on = VCheckPrintOption3->Checked();
  for (QWidget* w : std::initializer_list<QWidget*>{EditTLFromDate, EditTLFromTime, EditTLToDate, EditTLToTime,
                                                     LabelTLFromDate, LabelTLFromTime, LabelTLToDate, LabelTLToTime})
    if (w->isEnabled() != on)
      w->setEnabled(on);
}

void TFormPrintTerms::btnOKClick()
{
  // With no option checked, mode 1 applies. Should several be checked, the lowest number wins.
  if (VCheckPrintOption1->Checked() || !(VCheckPrintOption2->Checked() || VCheckPrintOption3->Checked())) {
    PrintTermsMode = 1;
  } else if (VCheckPrintOption2->Checked()) {
    PrintTermsMode = 2;
  } else {
    // Only this mode checks and stores the period; modes 1 and 2 leave PrintTermsFrom and
    // PrintTermsTo as they were.
    if (!IsPrintPeriodValid(EditTLFromDate->date(), EditTLFromTime->time(), EditTLToDate->date(),
                            EditTLToTime->time())) {
      Services().Messages->Beep();
      ShowMessageBox(QString::fromUtf8(PrintTermsPeriodError), MB::ICONSTOP, MB::OK);
      return; // the dialog stays open and nothing is stored
    }
    // Seconds are dropped, so both limits are whole minutes, like the starts CollectPeriodTerms
    // compares with its limits.
    const QTime from = EditTLFromTime->time(), to = EditTLToTime->time();
    PrintTermsFrom = QDateTime(EditTLFromDate->date(), QTime(from.hour(), from.minute()));
    PrintTermsTo = QDateTime(EditTLToDate->date(), QTime(to.hour(), to.minute()));
    PrintTermsMode = 3;
  }
  done(MR::OK);
}

void TFormPrintTerms::btnCancelClick() { done(MR::Cancel); }

void TFormPrintTerms::btnHelpClick() { ShowHelpTopic(HelpContext); }
