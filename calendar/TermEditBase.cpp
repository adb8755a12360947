/*
 * Fills the shared fields of an edit dialog from a record and remembers what those fields give
 * back. A showing the program asks for runs the derived dialog's FormShow, which is expected to
 * call ShowTermRecord. The reminder's follower is stopped while the fields are set and started
 * once they are complete.
 */
#include "TermEditBase.h"

#include "GermanFormats.h"
#include "Guard.h"
#include "KVTDateEdit.h"
#include "KVTMaskEdit.h"
#include "Services.h"
#include "TermView.h"
#include "VistaCheckBox.h"

#include <QComboBox>
#include <QPlainTextEdit>
#include <QShowEvent>
#include <QTimer>

TTermEditBase::TTermEditBase(QWidget* parent) : QDialog(parent) {}

void TTermEditBase::showEvent(QShowEvent* e)
{
  QDialog::showEvent(e);
  if (!e->spontaneous())
    Guard([this] { FormShow(); });
}

void TTermEditBase::closeEvent(QCloseEvent* e)
{
  Timer1->stop();
  QDialog::closeEvent(e);
}

void TTermEditBase::ShowTermRecord(const TTermData& t)
{
  // Made here rather than in the constructor: the follower copies FFields and connects to its
  // widgets, which the derived dialog creates later.
  if (!FRemindFollow)
    FRemindFollow = new TTermRemindFollow(this, FFields);
  FRemindFollow->Stop();
  TermID = t.Termin_ID;
  ComboContact->setEditText(t.Contact);
  QDate date;
  EditTermDate->setDate(TryStrToDate(t.Termin_Date, date) ? date : ClockToday());
  EditStartTime->setText(t.Termin_Time);
  QTime start;
  // A stored duration outside what the program writes has no end to show: the field stays
  // empty for the user to fill, rather than showing a time wrapped around the clock.
  const bool periodOk = IsStoredTermPeriod(t.Period);
  // Only the duration is stored, so the end is computed: 09:30 with a Period of 45 shows 10:15.
  EditEndTime->setText(periodOk && ParseTermTime(t.Termin_Time, start)
                           ? start.addSecs(qint64(t.Period) * 60).toString(QStringLiteral("hh:mm"))
                           : QString());
  MemoNotiz->setPlainText(QString(t.Description).replace(QLatin1String("\r\n"), QLatin1String("\n")));
  QDate remind;
  EditRemindDate->setDate(TryStrToDate(t.Remind_Date, remind) ? remind : EditTermDate->date());
  EditRemindTime->setText(t.Remind_Time);
  CheckRemind->SetChecked(t.Remind);
  CheckStamp->SetChecked(t.Stamp);
  ShowTermLabels(FFields);
  // Taken from the fields, not from t, so that fallbacks such as today's date do not count as the
  // user's changes.
  FShown = TermFromFields(FFields, TermID);
  FShown.Stamp = CheckStamp->Checked();
  FRemindFollow->Start();
}
