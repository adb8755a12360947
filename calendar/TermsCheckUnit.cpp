/*
 * Tells the user how many past appointments have piled up and offers to clean them up.
 * RunTermsCheck controls the sequence: it checks the shared TermsCheck setting, counts the expired
 * appointments, shows the notice when the threshold is reached and starts the clean-up if the user
 * agrees. The notice writes TermsCheck back whenever it closes through done, so ticking its box
 * stops later notices.
 */
#include "TermsCheckUnit.h"

#include "DialogLook.h"
#include "FuncUnit.h"
#include "Guard.h"
#include "KVT_Utils.h"
#include "Services.h"
#include "TermsCleanerUnit.h"
#include "VarUnit.h"
#include "VistaCheckBox.h"
#include "VistaGradPanel.h"
#include "VistaQuadButton.h"

#include <QLabel>
#include <QShowEvent>

namespace {

constexpr int FormWidth = 380;
constexpr int FormHeight = 190;

} // namespace

bool IsTermsCheckDue(bool termsCheck, int count)
{
  // The threshold itself already counts as due.
  return termsCheck && count >= TermsCheckThreshold;
}

TFormTermsCheck::TFormTermsCheck(QWidget* parent)
  : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
  setObjectName(QStringLiteral("FormTermsCheck"));
  setWindowTitle(QStringLiteral("Marlevio Organizer"));
  // The notice is about the clean-up, so F1 explains that.
  SetHelpContext(this, 1006);
  // The controls are placed at fixed coordinates derived from these two constants, so the size
  // must not change.
  setFixedSize(FormWidth, FormHeight);
  SetDialogLook(*this);

  PanelTitle = new TVistaGradPanel(this);
  PanelTitle->setGeometry(0, 0, FormWidth, 26);
  PanelTitle->SetCaption(QStringLiteral(" Hinweis zu Ihren Terminen"));
  PanelTitle->SetFont(MakeFont(QStringLiteral("Tahoma"), 10, true, 0xFFFFFF));
  PanelTitle->SetGradStyle(TGradStyle::gsDARKBLUE);
  PanelTitle->SetGradOrientation(TGradOrientation::goRightToLeft);

  LabelLastCountInfo = new QLabel(this);
  LabelLastCountInfo->setGeometry(12, 38, FormWidth - 24, 18);
  QFont bold = font();
  bold.setBold(true);
  LabelLastCountInfo->setFont(bold);
  LabelInfo = new QLabel(
      QStringLiteral("Um die Performance des Programms zu verbessern, wird das Bereinigen dieser "
                     "Termine empfohlen."),
      this);
  LabelInfo->setGeometry(12, 60, FormWidth - 24, 36);
  LabelInfo->setWordWrap(true);
  LabelInfo->setAlignment(Qt::AlignLeft | Qt::AlignTop);

  CheckShowTermsCheck = new TVistaCheckBox(this);
  CheckShowTermsCheck->SetCaption(QStringLiteral("Diesen Hinweis nicht mehr zeigen"));
  CheckShowTermsCheck->move(12, 112);

  PanelButtons = NewDialogButtonPanel(*this, CleanerBarHeight, true);
  // The buttons end at the same margin: 380 - 92 + 82 = 370, ten pixels from the right edge, with
  // six pixels between the two.
  btnClean = NewDialogButton(*PanelButtons, QStringLiteral("Bereinigen"), FormWidth - 180, 82);
  btnClean->SetDefault(true);
  btnClose = NewDialogButton(*PanelButtons, QStringLiteral("Schließen"), FormWidth - 92, 82);
  btnClose->SetCancel(true);

  GuardedConnect(btnClean, &TVistaQuadButton::OnClick, this, [this] { done(MR::OK); });
  GuardedConnect(btnClose, &TVistaQuadButton::OnClick, this, [this] { done(MR::Cancel); });
}

QString TFormTermsCheck::CountInfoText(int count)
{
  return QStringLiteral("Es wurden ") + QString::number(count) + QStringLiteral(" vergangene Termine gefunden!");
}

void TFormTermsCheck::showEvent(QShowEvent* e)
{
  QDialog::showEvent(e);
  if (!e->spontaneous())
    Guard([this] { FormShow(); });
}

void TFormTermsCheck::FormShow()
{
  // TermsCheckCount has to be set before the dialog is shown, as RunTermsCheck does.
  LabelLastCountInfo->setText(CountInfoText(TermsCheckCount));
}

// Both buttons and reject end here, so the box is saved whichever way the user answers. The
// setting is written before the base class closes the dialog.
void TFormTermsCheck::done(int result)
{
  TermsCheck = !CheckShowTermsCheck->Checked();
  QDialog::done(result);
}

void TFormTermsCheck::reject()
{
  // Esc arrives as reject; going through done with MR::Cancel gives it the same effect as the
  // close button.
  done(MR::Cancel);
}

bool RunTermsCheck(QWidget* parent, const std::function<void()>& cleanUp)
{
  bool changed = false;
  Guard([&] {
    // Tested before counting, so a disabled notice does not cost a pass over the appointments.
    if (!TermsCheck)
      return;
    const int count = CountExpiredTerms();
    if (!IsTermsCheckDue(TermsCheck, count))
      return;
    int result = MR::None;
    {
      // The inner block destroys the notice before the clean-up starts, so the two dialogs do not
      // exist side by side.
      TFormTermsCheck notice(parent);
      notice.TermsCheckCount = count;
      result = Services().Dialogs->RunModal(notice);
      notice.hide();
    }
    if (result != MR::OK)
      return;
    // With a callback the clean-up is the caller's own: the function still returns false, and the
    // caller has to track changes itself.
    if (cleanUp) {
      cleanUp();
      return;
    }
    TFormTermsCleaner cleaner(parent);
    // True only when the cleaner dialog ends with OK; each earlier return leaves changed at false.
    changed = Services().Dialogs->RunModal(cleaner) == MR::OK;
  });
  return changed;
}
