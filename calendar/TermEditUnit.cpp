#include "TermEditUnit.h"

#include "Errors.h"
#include "FuncUnit.h"
#include "GermanFormats.h"
#include "Guard.h"
#include "KVTMaskEdit.h"
#include "KVT_Utils.h"
#include "Services.h"
#include "TermSeries.h"
#include "VarUnit.h"
#include "VistaCheckBox.h"
#include "VistaGroupBox.h"
#include "VistaQuadButton.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace {

QDateEdit* NewDateEdit(QWidget* parent)
{
  auto* edit = new QDateEdit(parent);
  edit->setCalendarPopup(true);
  edit->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
  return edit;
}

TKVTMaskEdit* NewTimeEdit(QWidget* parent)
{
  auto* edit = new TKVTMaskEdit(parent);
  edit->SetEditMask(QStringLiteral("!90:00;1;_"));
  edit->setMaxLength(5);
  edit->SetShowError(false);
  return edit;
}

bool ParseTime(const QString& text, QTime& time)
{
  return TryStrToTime(text.trimmed(), time) && time.isValid();
}

int MinuteOfDay(const QTime& time)
{
  return int(std::lround(time.msecsSinceStartOfDay() / 60000.0));
}

void ErrorBeepBox(const QString& text)
{
  if (Services().Messages)
    Services().Messages->Beep();
  ShowMessageBox(text, MB::ICONSTOP, MB::OK);
}

} // namespace

TFormTermEdit::TFormTermEdit(QWidget* parent) : QDialog(parent)
{
  setObjectName(QStringLiteral("FormTermEdit"));
  setWindowTitle(QStringLiteral("Termin bearbeiten"));

  PanelTermin = new TVistaGroupBox(this);
  PanelTermin->SetCaption(QStringLiteral("Termin"));
  auto* grid = new QGridLayout(PanelTermin);
  grid->setContentsMargins(10, 22, 10, 10);
  EditTermDate = NewDateEdit(PanelTermin);
  EditStartTime = NewTimeEdit(PanelTermin);
  EditEndTime = NewTimeEdit(PanelTermin);
  LabelPeriodTime = new QLabel(QStringLiteral("00:00"), PanelTermin);
  ComboContact = new QComboBox(PanelTermin);
  ComboContact->setEditable(true);
  ComboContact->setMaxVisibleItems(10);
  ComboContact->setInsertPolicy(QComboBox::NoInsert);
  MemoNotiz = new QPlainTextEdit(PanelTermin);
  MemoNotiz->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  LabelNotizCount = new QLabel(QStringLiteral("(Noch 255 Zeichen)"), PanelTermin);
  LabelNotizCount->setStyleSheet(QStringLiteral("color: grey"));
  CheckStamp = new TVistaCheckBox(PanelTermin);
  CheckStamp->SetCaption(QStringLiteral("Erledigungsvermerk"));
  int row = 0;
  grid->addWidget(new QLabel(QStringLiteral("Datum:"), PanelTermin), row, 0);
  grid->addWidget(EditTermDate, row++, 1);
  grid->addWidget(new QLabel(QStringLiteral("Beginn:"), PanelTermin), row, 0);
  grid->addWidget(EditStartTime, row, 1);
  grid->addWidget(new QLabel(QStringLiteral("Ende:"), PanelTermin), row, 2);
  grid->addWidget(EditEndTime, row, 3);
  grid->addWidget(new QLabel(QStringLiteral("Dauer:"), PanelTermin), row, 4);
  grid->addWidget(LabelPeriodTime, row++, 5);
  grid->addWidget(new QLabel(QStringLiteral("Kontakt:"), PanelTermin), row, 0);
  grid->addWidget(ComboContact, row++, 1, 1, 5);
  grid->addWidget(new QLabel(QStringLiteral("Beschreibung:"), PanelTermin), row, 0);
  grid->addWidget(LabelNotizCount, row++, 1, 1, 5);
  grid->addWidget(MemoNotiz, row++, 0, 1, 6);
  grid->addWidget(CheckStamp, row++, 0, 1, 6);

  PanelRemind = new TVistaGroupBox(this);
  PanelRemind->SetCaption(QStringLiteral("Erinnerung"));
  auto* remindRow = new QHBoxLayout(PanelRemind);
  remindRow->setContentsMargins(10, 22, 10, 10);
  CheckRemind = new TVistaCheckBox(PanelRemind);
  CheckRemind->SetCaption(QStringLiteral("Aktiv"));
  EditRemindDate = NewDateEdit(PanelRemind);
  EditRemindTime = NewTimeEdit(PanelRemind);
  remindRow->addWidget(CheckRemind);
  remindRow->addWidget(new QLabel(QStringLiteral("Datum:"), PanelRemind));
  remindRow->addWidget(EditRemindDate);
  remindRow->addWidget(new QLabel(QStringLiteral("Uhrzeit:"), PanelRemind));
  remindRow->addWidget(EditRemindTime);
  remindRow->addStretch();

  btnOK = new TVistaQuadButton(this);
  btnOK->SetCaption(QStringLiteral("Speichern"));
  btnOK->SetDefault(true);
  btnCancel = new TVistaQuadButton(this);
  btnCancel->SetCaption(QStringLiteral("Abbrechen"));
  btnCancel->SetCancel(true);
  btnDelete = new TVistaQuadButton(this);
  btnDelete->SetCaption(QStringLiteral("Entfernen"));
  btnHelp = new TVistaQuadButton(this);
  btnHelp->SetCaption(QStringLiteral("Hilfe"));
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

  Timer1 = new QTimer(this);
  Timer1->setInterval(300);

  GuardedConnect(EditStartTime, &QLineEdit::textChanged, this, [this] { UpdatePeriodLabel(); });
  GuardedConnect(EditEndTime, &QLineEdit::textChanged, this, [this] { UpdatePeriodLabel(); });
  GuardedConnect(MemoNotiz, &QPlainTextEdit::textChanged, this,
                 [this] { LabelNotizCount->setText(TermNoteCountText(MemoNotiz->toPlainText())); });
  GuardedConnect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
  GuardedConnect(btnOK, &TVistaQuadButton::OnClick, this, [this] { btnOKClick(); });
  GuardedConnect(btnCancel, &TVistaQuadButton::OnClick, this, [this] { done(MR::Cancel); });
  GuardedConnect(btnDelete, &TVistaQuadButton::OnClick, this, [this] { btnDeleteClick(); });
  GuardedConnect(btnHelp, &TVistaQuadButton::OnClick, this, [this] { btnHelpClick(); });
}

void TFormTermEdit::showEvent(QShowEvent* e)
{
  QDialog::showEvent(e);
  if (!e->spontaneous())
    Guard([this] { FormShow(); });
}

void TFormTermEdit::closeEvent(QCloseEvent* e)
{
  Timer1->stop();
  QDialog::closeEvent(e);
}

void TFormTermEdit::FormShow()
{
  ComboContact->clear();
  try {
    for (const QStringList& row : ContactListRows(QString()))
      if (row.size() > 1)
        ComboContact->addItem(row[1]);
  } catch (const Exception&) {
    // Without a readable contacts file the contact is simply typed.
  }
  const TTermData& t = CurrentTerm;
  TermID = t.Termin_ID;
  FOutcome = TTermEditOutcome::None;
  ComboContact->setCurrentIndex(-1);
  ComboContact->setEditText(t.Contact);
  QDate date;
  EditTermDate->setDate(TryStrToDate(t.Termin_Date, date) ? date : Services().Clock->Today());
  EditStartTime->setText(t.Termin_Time);
  QTime start;
  EditEndTime->setText(ParseTime(t.Termin_Time, start)
                           ? start.addSecs(qint64(t.Period) * 60).toString(QStringLiteral("hh:mm"))
                           : QString());
  MemoNotiz->setPlainText(QString(t.Description).replace(QLatin1String("\r\n"), QLatin1String("\n")));
  QDate remind;
  EditRemindDate->setDate(TryStrToDate(t.Remind_Date, remind) ? remind : EditTermDate->date());
  EditRemindTime->setText(t.Remind_Time);
  CheckRemind->SetChecked(t.Remind);
  CheckStamp->SetChecked(t.Stamp);
  CheckStamp->setEnabled(true);
  btnDelete->setVisible(true);
  UpdatePeriodLabel();
  LabelNotizCount->setText(TermNoteCountText(MemoNotiz->toPlainText()));
  Timer1Timer();
  Timer1->start();
}

int TFormTermEdit::PeriodMinutes() const
{
  QTime start, end;
  if (!ParseTime(EditStartTime->text(), start) || !ParseTime(EditEndTime->text(), end))
    return 0;
  const int minutes = MinuteOfDay(end) - MinuteOfDay(start);
  return minutes > 0 ? minutes : 0;
}

void TFormTermEdit::UpdatePeriodLabel()
{
  const int minutes = PeriodMinutes();
  LabelPeriodTime->setText(minutes > 0
                               ? QTime(0, 0).addSecs(minutes * 60).toString(QStringLiteral("hh:mm"))
                               : QStringLiteral("00:00"));
}

void TFormTermEdit::Timer1Timer()
{
  auto set = [](QWidget* w, bool enabled) {
    if (w->isEnabled() != enabled)
      w->setEnabled(enabled);
  };
  set(EditRemindDate, CheckRemind->Checked());
  set(EditRemindTime, CheckRemind->Checked());
  QTime t;
  set(btnOK, ParseTime(EditStartTime->text(), t) && ParseTime(EditEndTime->text(), t));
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
  const QDate date = EditTermDate->date();
  if (!date.isValid()) {
    ErrorBeepBox(QStringLiteral("Es wurde kein gültiges Datum eingegeben!"));
    return;
  }
  const int minutes = PeriodMinutes();
  if (minutes == 0) {
    ErrorBeepBox(QStringLiteral("Bitte überprüfen Sie die Zeitangaben des Termins!\n\n"
                                "Beachten Sie auch, dass das Ende nicht vor dem Beginn liegt."));
    return;
  }
  TTermData r;
  r.Termin_ID = TermID;
  r.Termin_Date = DateToStr(date);
  r.Termin_Time = EditStartTime->text().trimmed();
  r.Period = minutes;
  r.Contact = ComboContact->currentText().left(200);
  r.Description = StoredTermNote(MemoNotiz->toPlainText());
  const QDate remindDate = EditRemindDate->date();
  r.Remind_Date = remindDate.isValid() ? DateToStr(remindDate) : r.Termin_Date;
  QTime remindTime;
  r.Remind_Time = ParseTime(EditRemindTime->text(), remindTime) ? EditRemindTime->text().trimmed()
                                                                : EditEndTime->text().trimmed();
  r.Remind = CheckRemind->Checked();
  r.Stamp = CheckStamp->Checked();

  if (ShowLapInfo) {
    const QString other = CheckTermConflict(TermID, r.Termin_Date, r.Termin_Time, r.Period);
    if (!other.isEmpty()) {
      PlayWarningSound();
      if (ShowMessageBox(QStringLiteral("Es wurde eine Terminüberschneidung festgestellt!\n\n") + other +
                             QStringLiteral("\n\nSoll der Termin trotzdem gespeichert werden?"),
                         MB::ICONQUESTION, MB::YESNO) != ID::YES)
        return;
    }
  }
  if (!ReplaceTerm(TermID, r)) {
    RecordGone();
    return;
  }
  CurrentTerm = r;
  FOutcome = TTermEditOutcome::Changed;
  done(MR::OK);
}

void TFormTermEdit::btnDeleteClick()
{
  PlayWarningSound();
  if (ShowMessageBox(QStringLiteral("Soll dieser Termin wirklich entfernt werden?"), MB::ICONQUESTION,
                     MB::YESNO) != ID::YES)
    return;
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
