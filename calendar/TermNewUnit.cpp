#include "TermNewUnit.h"

#include "Errors.h"
#include "FuncUnit.h"
#include "GermanFormats.h"
#include "Guard.h"
#include "KVTMaskEdit.h"
#include "KVT_Utils.h"
#include "Services.h"
#include "VarUnit.h"
#include "VistaCheckBox.h"
#include "VistaGroupBox.h"
#include "VistaQuadButton.h"
#include "WPHolidays.h"

#include <QApplication>
#include <QComboBox>
#include <QCursor>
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

constexpr const char* TimeMask = "!90:00;1;_";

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
  edit->SetEditMask(QString::fromLatin1(TimeMask));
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

} // namespace

TFormTermNew::TFormTermNew(QWidget* parent) : QDialog(parent)
{
  setObjectName(QStringLiteral("FormTermNew"));
  setWindowTitle(QStringLiteral("Neuer Termin"));

  PanelTermin = new TVistaGroupBox(this);
  PanelTermin->setObjectName(QStringLiteral("PanelTermin"));
  PanelTermin->SetCaption(QStringLiteral("Termin"));
  auto* termGrid = new QGridLayout(PanelTermin);
  termGrid->setContentsMargins(10, 22, 10, 10);
  EditTermDate = NewDateEdit(PanelTermin);
  EditStartTime = NewTimeEdit(PanelTermin);
  EditEndTime = NewTimeEdit(PanelTermin);
  LabelPeriodTime = new QLabel(QStringLiteral("00:00"), PanelTermin);
  VCheckTermRepeat = new TVistaCheckBox(PanelTermin);
  VCheckTermRepeat->SetCaption(QStringLiteral("Wiederholung"));
  ComboTermRepeatDays = new QComboBox(PanelTermin);
  ComboTermRepeatDays->addItems(TermRepeatNames());
  LabelTermRepeatDate = new QLabel(QStringLiteral("bis zum"), PanelTermin);
  EditTermRepeatDate = NewDateEdit(PanelTermin);
  ComboContact = new QComboBox(PanelTermin);
  ComboContact->setEditable(true);
  ComboContact->setMaxVisibleItems(10);
  ComboContact->setInsertPolicy(QComboBox::NoInsert);
  MemoNotiz = new QPlainTextEdit(PanelTermin);
  MemoNotiz->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  LabelNotizCount = new QLabel(QStringLiteral("(Noch 255 Zeichen)"), PanelTermin);
  LabelNotizCount->setStyleSheet(QStringLiteral("color: grey"));

  int row = 0;
  termGrid->addWidget(new QLabel(QStringLiteral("Datum:"), PanelTermin), row, 0);
  termGrid->addWidget(EditTermDate, row++, 1);
  termGrid->addWidget(new QLabel(QStringLiteral("Beginn:"), PanelTermin), row, 0);
  termGrid->addWidget(EditStartTime, row, 1);
  termGrid->addWidget(new QLabel(QStringLiteral("Ende:"), PanelTermin), row, 2);
  termGrid->addWidget(EditEndTime, row, 3);
  termGrid->addWidget(new QLabel(QStringLiteral("Dauer:"), PanelTermin), row, 4);
  termGrid->addWidget(LabelPeriodTime, row++, 5);
  termGrid->addWidget(VCheckTermRepeat, row, 0);
  termGrid->addWidget(ComboTermRepeatDays, row, 1);
  termGrid->addWidget(LabelTermRepeatDate, row, 2);
  termGrid->addWidget(EditTermRepeatDate, row++, 3);
  termGrid->addWidget(new QLabel(QStringLiteral("Kontakt:"), PanelTermin), row, 0);
  termGrid->addWidget(ComboContact, row++, 1, 1, 5);
  termGrid->addWidget(new QLabel(QStringLiteral("Beschreibung:"), PanelTermin), row, 0);
  termGrid->addWidget(LabelNotizCount, row++, 1, 1, 5);
  termGrid->addWidget(MemoNotiz, row++, 0, 1, 6);

  PanelRemind = new TVistaGroupBox(this);
  PanelRemind->setObjectName(QStringLiteral("PanelRemind"));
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

  // The series is computed in memory and written in one append, so the panel shows only
  // for the moment of the write.
  PanelProgress = new QWidget(this);
  PanelProgress->setObjectName(QStringLiteral("PanelProgress"));
  auto* progressRow = new QVBoxLayout(PanelProgress);
  progressRow->addWidget(new QLabel(QStringLiteral("Termine werden gespeichert..."), PanelProgress));
  progressRow->addWidget(
      new QLabel(QStringLiteral("Bitte warten Sie, bis der Vorgang abgeschlossen ist."), PanelProgress));
  PanelProgress->hide();

  btnOK = new TVistaQuadButton(this);
  btnOK->SetCaption(QStringLiteral("Speichern"));
  btnOK->SetDefault(true);
  btnCancel = new TVistaQuadButton(this);
  btnCancel->SetCaption(QStringLiteral("Abbrechen"));
  btnCancel->SetCancel(true);
  btnHelp = new TVistaQuadButton(this);
  btnHelp->SetCaption(QStringLiteral("Hilfe"));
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

  Timer1 = new QTimer(this);
  Timer1->setInterval(300);

  GuardedConnect(EditStartTime, &QLineEdit::textChanged, this, [this] { UpdatePeriodLabel(); });
  GuardedConnect(EditEndTime, &QLineEdit::textChanged, this, [this] { UpdatePeriodLabel(); });
  GuardedConnect(MemoNotiz, &QPlainTextEdit::textChanged, this, [this] { MemoNotizChange(); });
  GuardedConnect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
  GuardedConnect(btnOK, &TVistaQuadButton::OnClick, this, [this] { btnOKClick(); });
  GuardedConnect(btnCancel, &TVistaQuadButton::OnClick, this, [this] { done(MR::Cancel); });
  GuardedConnect(btnHelp, &TVistaQuadButton::OnClick, this, [this] { btnHelpClick(); });
}

void TFormTermNew::showEvent(QShowEvent* e)
{
  QDialog::showEvent(e);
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
  ComboContact->clear();
  try {
    for (const QStringList& row : ContactListRows(QString()))
      if (row.size() > 1)
        ComboContact->addItem(row[1]);
  } catch (const Exception&) {
    // Without a readable contacts file the contact is simply typed.
  }
  ComboContact->setCurrentIndex(-1);
  ComboContact->setEditText(QString());

  FTermID = NewTermID();
  const QDate date = NewTermDate.isValid() ? NewTermDate : Services().Clock->Today();
  const QTime time = NewTermTime.isValid() ? NewTermTime : QTime(8, 0);
  EditTermDate->setDate(date);
  EditStartTime->setText(time.toString(QStringLiteral("hh:mm")));
  EditEndTime->setText(time.addSecs(3600).toString(QStringLiteral("hh:mm")));
  MemoNotiz->clear();
  EditRemindDate->setDate(date);
  EditRemindTime->setText(time.toString(QStringLiteral("hh:mm")));
  CheckRemind->SetChecked(false);
  VCheckTermRepeat->SetChecked(false);
  ComboTermRepeatDays->setCurrentIndex(int(TTermRepeat::WorkDays));
  EditTermRepeatDate->setDate(date.addDays(14));
  UpdatePeriodLabel();
  MemoNotizChange();
  Timer1Timer();
  Timer1->start();
}

int TFormTermNew::PeriodMinutes() const
{
  QTime start, end;
  if (!ParseTime(EditStartTime->text(), start) || !ParseTime(EditEndTime->text(), end))
    return 0;
  const int minutes = MinuteOfDay(end) - MinuteOfDay(start);
  return minutes > 0 ? minutes : 0;
}

void TFormTermNew::UpdatePeriodLabel()
{
  const int minutes = PeriodMinutes();
  LabelPeriodTime->setText(minutes > 0
                               ? QTime(0, 0).addSecs(minutes * 60).toString(QStringLiteral("hh:mm"))
                               : QStringLiteral("00:00"));
}

void TFormTermNew::MemoNotizChange()
{
  LabelNotizCount->setText(TermNoteCountText(MemoNotiz->toPlainText()));
}

void TFormTermNew::Timer1Timer()
{
  auto set = [](QWidget* w, bool enabled) {
    if (w->isEnabled() != enabled)
      w->setEnabled(enabled);
  };
  set(EditRemindDate, CheckRemind->Checked());
  set(EditRemindTime, CheckRemind->Checked());
  QTime t;
  set(btnOK, ParseTime(EditStartTime->text(), t) && ParseTime(EditEndTime->text(), t));
  set(ComboTermRepeatDays, VCheckTermRepeat->Checked());
  set(LabelTermRepeatDate, VCheckTermRepeat->Checked());
  set(EditTermRepeatDate, VCheckTermRepeat->Checked());
}

TTermRepeat TFormTermNew::RepeatKind() const
{
  const int index = ComboTermRepeatDays->currentIndex();
  return IsValidTermRepeat(index) ? TTermRepeat(index) : TTermRepeat::Daily;
}

QList<TTermData> TFormTermNew::RecordsToSave()
{
  const QDate date = EditTermDate->date();
  if (!date.isValid()) {
    ShowMessageBox(QStringLiteral("Es wurde kein gültiges Datum eingegeben!"), MB::ICONSTOP, MB::OK);
    return {};
  }
  const int minutes = PeriodMinutes();
  if (minutes == 0) {
    ShowMessageBox(QStringLiteral("Bitte überprüfen Sie die Zeitangaben des Termins!\n\n"
                                  "Beachten Sie auch, dass das Ende nicht vor dem Beginn liegt."),
                   MB::ICONSTOP, MB::OK);
    return {};
  }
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

  TTermData first;
  first.Termin_ID = FTermID;
  first.Termin_Date = DateToStr(date);
  first.Termin_Time = EditStartTime->text().trimmed();
  first.Period = minutes;
  first.Contact = ComboContact->currentText().left(200);
  first.Description = StoredTermNote(MemoNotiz->toPlainText());
  const QDate remindDate = EditRemindDate->date();
  first.Remind_Date = remindDate.isValid() ? DateToStr(remindDate) : first.Termin_Date;
  QTime remindTime;
  first.Remind_Time = ParseTime(EditRemindTime->text(), remindTime) ? EditRemindTime->text().trimmed()
                                                                    : EditEndTime->text().trimmed();
  first.Remind = CheckRemind->Checked();
  first.Stamp = false;

  if (ShowLapInfo) {
    const QString other = CheckTermConflict(first.Termin_ID, first.Termin_Date,
                                            first.Termin_Time, first.Period);
    if (!other.isEmpty() &&
        ShowMessageBox(QStringLiteral("Es wurde eine Terminüberschneidung festgestellt!\n\n") + other +
                           QStringLiteral("\n\nSoll der Termin trotzdem gespeichert werden?"),
                       MB::ICONQUESTION, MB::YESNO) != ID::YES)
      return {};
  }

  if (!repeat)
    return {first};
  QStringList used;
  GetTermIDs(&used);
  return BuildTermSeries(first, RepeatKind(), until, used,
                         [](const QDate& day) { return IsHoliday(day); });
}

void TFormTermNew::EnableInputs(bool enabled)
{
  PanelTermin->setEnabled(enabled);
  PanelRemind->setEnabled(enabled);
  btnOK->setEnabled(enabled);
  btnCancel->setEnabled(enabled);
  if (enabled)
    Timer1->start();
  else
    Timer1->stop();
}

void TFormTermNew::btnOKClick()
{
  bool saved = false;
  EnableInputs(false);
  try {
    const QList<TTermData> records = RecordsToSave();
    if (!records.isEmpty()) {
      PanelProgress->show();
      QApplication::setOverrideCursor(Qt::WaitCursor);
      struct TRestore {
        ~TRestore() { QApplication::restoreOverrideCursor(); }
      } restore;
      AppendTerms(records);
      saved = true;
    }
  } catch (const Exception& e) {
    ShowMessageBox(e.Message(), MB::ICONSTOP, MB::OK);
  }
  PanelProgress->hide();
  EnableInputs(true);
  if (saved)
    done(MR::OK);
}

void TFormTermNew::btnHelpClick()
{
  ShowHelpTopic(1002);
}
