/*
 * Decides which appointments are over, still coming or kept, and removes the others from the file,
 * with a dialog to choose the way. Both time tests rest on one comparison of an appointment's end
 * with now, and KeptByCleanUp turns them or the done mark into the filter that CleanUpTerms hands
 * to RewriteTerms. The dialog either runs such a whole-file clean-up after a confirmation or opens
 * the selection list, and it ends with OK only when one of them went through.
 */
#include "TermsCleanerUnit.h"

#include "DialogLook.h"
#include "FuncUnit.h"
#include "GermanFormats.h"
#include "Guard.h"
#include "KVT_Utils.h"
#include "Services.h"
#include "TermItemUnit.h"
#include "TermsCleanerListUnit.h"
#include "VistaCheckBox.h"
#include "VistaGradPanel.h"
#include "VistaQuadButton.h"
#include "VistaTitleBar.h"

#include <QApplication>

namespace {

constexpr int CleanerFormWidth = 400;
constexpr int CleanerFormHeight = 216;
constexpr int CleanerHelpContext = 1006;

// Where an appointment ends against now: < 0 before, 0 exactly now, > 0 after. The end
// is start + duration on the appointment's own day, so a day before today is always
// before and a day after today always after, even when the span passes midnight.
int CompareEndWithNow(const TTermData& term, const QDateTime& now)
{
  const QDate day = StrToDate(term.Termin_Date);
  const QDate today = now.date();
  if (day != today)
    return day < today ? -1 : 1;
  const QTime start = StrToTime(term.Termin_Time);
  // Minutes since midnight, turned into milliseconds; seconds of the start are ignored. A start at
  // 23:30 with Period 60 gives 1470 minutes or 88200000 ms, more than a day holds, so it counts as
  // after now for the rest of that day.
  const qint64 endMs = (qint64(start.hour()) * 60 + start.minute() + term.Period) * 60000;
  const qint64 nowMs = now.time().msecsSinceStartOfDay();
  return endMs < nowMs ? -1 : (endMs > nowMs ? 1 : 0);
}

TVistaCheckBox* NewRadio(QWidget& form, const QString& caption, int top)
{
  auto* box = new TVistaCheckBox(&form);
  box->SetCaption(caption);
  box->SetRadioCheck(true);
  box->SetOwner(&form);
  box->move(24, top);
  return box;
}

} // namespace

// A record that does not read as an appointment is neither over nor gone: the clean-up
// keeps it, so the user can still find it in the search and mend or remove it there.
bool IsTermOver(const TTermData& term, const QDateTime& now)
{
  // The damage test must come first: it keeps unreadable dates and times away from the conversions
  // in CompareEndWithNow.
  return !IsDamagedTerm(term) && CompareEndWithNow(term, now) < 0;
}

bool IsTermStillComing(const TTermData& term, const QDateTime& now)
{
  // Not the exact opposite of IsTermOver: for an end exactly at now both answer false.
  return IsDamagedTerm(term) || CompareEndWithNow(term, now) > 0;
}

bool KeptByCleanUp(TCleanMode mode, const TTermData& term, const QDateTime& now)
{
  // Comes before the mode, so a damaged record also survives cmDone, whatever its Stamp holds.
  if (IsDamagedTerm(term))
    return true;
  switch (mode) {
  case TCleanMode::cmPast:
    // With now at 10:00:00.000, an appointment from 09:00 with Period 60 compares as 0, is not
    // still coming and is removed.
    return IsTermStillComing(term, now);
  case TCleanMode::cmDone:
    return !term.Stamp;
  }
  // Reached only by a value outside the enumeration. Debug builds stop here; otherwise the record
  // is kept, so nothing is lost by mistake.
  Q_ASSERT(false);
  return true;
}

int CleanUpTerms(TCleanMode mode, const QDateTime& now)
{
  // The filter answers true for a record that stays. All records are compared with the same now.
  return RewriteTerms([&](TTermData& record) { return KeptByCleanUp(mode, record, now); });
}

int CleanUpTerms(TCleanMode mode)
{
  return CleanUpTerms(mode, ClockNow());
}

QStringList PastTermItems(const QList<TTermData>& terms, const QDateTime& now)
{
  QStringList items;
  // The same test as in the loading loop of the list dialog, but without progress or event
  // handling.
  for (const TTermData& term : terms)
    if (IsTermOver(term, now))
      items.append(MakeTermsListboxItem(term));
  return items;
}

TFormTermsCleaner::TFormTermsCleaner(QWidget* parent) : QDialog(parent)
{
  setObjectName(QStringLiteral("FormTermsCleaner"));
  setWindowTitle(QStringLiteral("Termine bereinigen"));
  SetHelpContext(this, CleanerHelpContext);
  setFixedSize(CleanerFormWidth, CleanerFormHeight);
  SetDialogLook(*this);

  TitleBar = new TVistaTitleBar(this);
  TitleBar->setGeometry(0, 0, CleanerFormWidth, 48);
  TitleBar->SetCaption(QStringLiteral("Terminkalender von alten Einträgen befreien"));
  TitleBar->SetLegende(QStringLiteral("Wählen Sie bitte die Termine, welche entfernt werden sollen."));
  TitleBar->SetButtomLine(true);

  VCheckCleaner1 = NewRadio(*this, QStringLiteral("Alle vergangenen Termine entfernen"), 72);
  VCheckCleaner2 = NewRadio(*this, QStringLiteral("Nur Termine mit Erledigungsvermerk entfernen"), 100);
  VCheckCleaner3 = NewRadio(*this, QStringLiteral("Zu entfernende Termine auswählen"), 128);
  VCheckCleaner1->SetChecked(true);

  PanelButtons = NewDialogButtonPanel(*this, CleanerBarHeight, true);
  btnHelp = NewDialogButton(*PanelButtons, QStringLiteral("Hilfe"), 8, 82);
  btnOK = NewDialogButton(*PanelButtons, QStringLiteral("OK"), CleanerFormWidth - 180, 82);
  btnOK->SetDefault(true);
  btnCancel = NewDialogButton(*PanelButtons, QStringLiteral("Abbrechen"), CleanerFormWidth - 92, 82);
  btnCancel->SetCancel(true);

  GuardedConnect(btnOK, &TVistaQuadButton::OnClick, this, [this] { btnOKClick(); });
  GuardedConnect(btnCancel, &TVistaQuadButton::OnClick, this, [this] { done(MR::Cancel); });
  GuardedConnect(btnHelp, &TVistaQuadButton::OnClick, this, [this] { btnHelpClick(); });
}

void TFormTermsCleaner::reject()
{
  done(MR::Cancel);
}

bool TFormTermsCleaner::ConfirmCleanUp(const QString& text)
{
  PlayWarningSound();
  return ShowMessageBox(text, MB::ICONQUESTION, MB::OKCANCEL) == ID::OK;
}

void TFormTermsCleaner::btnOKClick()
{
  if (VCheckCleaner1->Checked() || VCheckCleaner2->Checked()) {
    // Read once, so the question asked and the mode carried out cannot differ.
    const bool past = VCheckCleaner1->Checked();
    if (!ConfirmCleanUp(past ? QStringLiteral("Alle vergangenen Termine werden entfernt!")
                             : QStringLiteral("Alle erledigten Termine werden entfernt!")))
      return;
    {
      TWaitCursor wait;
      // FRemoved is set only when the clean-up returns. If it throws, done is not reached and the
      // dialog stays open.
      FRemoved = CleanUpTerms(past ? TCleanMode::cmPast : TCleanMode::cmDone);
    }
    done(MR::OK);
    return;
  }
  if (VCheckCleaner3->Checked()) {
    // The list does its own asking and deleting. If it is cancelled, this dialog stays open for
    // another choice; FRemoved is not changed on this path.
    TFormTermsCleanerList list(this);
    if (Services().Dialogs->RunModal(list) == MR::OK)
      done(MR::OK);
  }
}

void TFormTermsCleaner::btnHelpClick()
{
  ShowHelpTopic(CleanerHelpContext);
}
