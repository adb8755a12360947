/*
 * Lists the contacts whose birthday falls into the chosen period and leaves the picked contact's
 * number in BirthdayIDNr. The first show or activation starts a scan, and so does each choice in
 * the combo box. A scan collects the dated contacts, has BirthdayEntries filter and sort them, and
 * fills the list. It handles events while it runs, so the window can be closed or even deleted in
 * the middle; FScanning and the alive pointer exist for that.
 */
#include "BirthdayUnit.h"

#include "BirthdayRules.h"
#include "ContactDialogParts.h"
#include "ContactScan.h"
#include "DialogButtonBar.h"
#include "FuncUnit.h"
#include "Guard.h"
#include "KVT_Utils.h"
#include "MarlevioBirthdayList.h"
#include "Services.h"
#include "VarUnit.h"
#include "VistaCheckBox.h"
#include "VistaDraw.h"
#include "VistaGradPanel.h"
#include "VistaProgress.h"
#include "VistaQuadButton.h"
#include "VistaTitleBar.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QShowEvent>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr TColor ProgressBack = 0xFFFFFF;

} // namespace

TFormBirthday::TFormBirthday(QWidget* parent) : QDialog(parent)
{
  setObjectName(QStringLiteral("FormBirthday"));
  SetHelpContext(this, 1045);
  setWindowTitle(QStringLiteral("Geburtstage"));
  QVBoxLayout* column = SetUpContactDialog(this, VTitleBirthday, QStringLiteral("Geburtstage"),
                                           QStringLiteral("Wer hat wann Geburtstag?"));

  auto* body = new QWidget(this);
  auto* grid = new QVBoxLayout(body);
  grid->setContentsMargins(10, 8, 10, 8);
  grid->setSpacing(6);
  auto* choice = new QHBoxLayout;
  auto* label = new QLabel(QStringLiteral("Geburtstage:"), body);
  ComboBirthday = new QComboBox(body);
  ComboBirthday->setObjectName(QStringLiteral("ComboBirthday"));
  ComboBirthday->addItems(BirthdayChoiceTexts());
  ComboBirthday->setMinimumWidth(160);
  choice->addWidget(label);
  choice->addWidget(ComboBirthday);
  choice->addStretch(1);
  grid->addLayout(choice);

  CVBirthdayList = new TMarlevioBirthdayList(body);
  CVBirthdayList->setObjectName(QStringLiteral("CVBirthdayList"));
  CVBirthdayList->installEventFilter(this);
  grid->addWidget(CVBirthdayList, 1);

  // The progress panel lies over the list while a scan runs.
  PanelProgress = new QWidget(CVBirthdayList);
  PanelProgress->setAutoFillBackground(true);
  QPalette ppal = PanelProgress->palette();
  ppal.setColor(QPalette::Window, TColorToQColor(ProgressBack));
  PanelProgress->setPalette(ppal);
  auto* progress = new QVBoxLayout(PanelProgress);
  auto* heading = new QLabel(QStringLiteral("Geburtstage werden gesucht..."), PanelProgress);
  heading->setFont(TahomaFont(8, true));
  VProgress1 = new TVistaProgress(PanelProgress);
  VProgress1->setFixedHeight(16);
  progress->addWidget(heading);
  progress->addWidget(VProgress1);
  progress->addWidget(new QLabel(QStringLiteral("Bitte warten Sie, bis der Vorgang abgeschlossen ist."), PanelProgress));
  // The panel belongs to no layout, so it needs a fixed place inside the list.
  PanelProgress->setGeometry(20, 20, 300, 90);
  PanelProgress->hide();

  CheckBoxBirthInfo = new TVistaCheckBox(body);
  CheckBoxBirthInfo->SetCaption(QStringLiteral("Beim Programmstart automatisch an aktuelle Geburtstage erinnern"));
  CheckBoxBirthInfo->SetAutosize(true);
  grid->addWidget(CheckBoxBirthInfo);

  column->addWidget(body, 1);
  column->addWidget(NewCloseButtonBar(this, btnHelp, btnClose));
  resize(420, 460);

  // FormCreate
  BirthdayIDNr.clear();
  CheckBoxBirthInfo->SetChecked(RemindBirthday);

  // activated is emitted for the user's choice only, so the setCurrentIndex in FormActivate does
  // not start a scan of its own. Choosing the same entry again does scan again.
  GuardedConnect(ComboBirthday, &QComboBox::activated, this, [this] { ComboBirthdayChange(); });
  GuardedConnect(CVBirthdayList, &QListWidget::itemDoubleClicked, this, [this] { CVBirthdayListDblClick(); });
  GuardedConnect(btnHelp, &TVistaQuadButton::OnClick, this, [this] { btnHelpClick(); });
  GuardedConnect(btnClose, &TVistaQuadButton::OnClick, this, [this] { done(MR::Cancel); });
}

void TFormBirthday::showEvent(QShowEvent* e)
{
  QDialog::showEvent(e);
  // Offscreen and in tests the window may never become the active one: the first show
  // counts as the first activation.
  if (!e->spontaneous())
    Guard([this] { FormActivate(); });
}

void TFormBirthday::changeEvent(QEvent* e)
{
  QDialog::changeEvent(e);
  // ActivationChange also arrives when the window loses the focus, hence the second test.
  if (e->type() == QEvent::ActivationChange && isActiveWindow())
    Guard([this] { FormActivate(); });
}

bool TFormBirthday::eventFilter(QObject* watched, QEvent* e)
{
  if (watched == CVBirthdayList && e->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(e)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      Guard([this] { CVBirthdayListDblClick(); });
      // The key is used up here, so neither the list nor the dialog handles Enter as well.
      return true;
    }
  }
  return QDialog::eventFilter(watched, e);
}

void TFormBirthday::done(int result)
{
  // FormClose runs before the dialog ends, so the reminder setting is taken over on each way of
  // closing, with or without a picked contact.
  Guard([this] { FormClose(); });
  QDialog::done(result);
}

void TFormBirthday::FormActivate()
{
  // Activations come back after every message box and window on top of this one: the
  // list is scanned at the first one only.
  if (FActivated)
    return;
  // Set before the scan, because the events handled during it can bring another activation.
  FActivated = true;
  ComboBirthday->setCurrentIndex(0);
  ScanBirthdays();
}

void TFormBirthday::ComboBirthdayChange()
{
  ScanBirthdays();
}

void TFormBirthday::ScanBirthdays()
{
  if (FScanning)
    return;
  FScanning = true;
  ++FScanCount;
  VProgress1->SetMin(0);
  VProgress1->SetMax(100);
  VProgress1->SetPosition(0);
  // Locked because events are handled during the scan. Escape still closes the window, which the
  // check in the callback notices.
  ComboBirthday->setEnabled(false);
  btnClose->SetEnabled(false);
  PanelProgress->show();
  PanelProgress->raise();
  QApplication::setOverrideCursor(Qt::WaitCursor);
  CVBirthdayList->clear();
  CVBirthdayList->setUpdatesEnabled(false);
  const QDate today = ClockToday();
  CVBirthdayList->SetToday(today);
  // With nothing selected the index is -1 and becomes 0, Today. The 5 is the index of NextMonth
  // and has to grow with the list.
  const auto choice = static_cast<TBirthdayChoice>(qBound(0, ComboBirthday->currentIndex(), 5));
  // The bar moves per record, and the window answers meanwhile: closing it ends the scan,
  // and a window gone meanwhile is not touched again. A scan of a window never shown
  // (the benchmark's) runs through.
  const QPointer<TFormBirthday> alive(this);
  const bool shown = isVisible();
  bool ended = false;
  Guard([&] {
    QList<TContactData> dated;
    QElapsedTimer sinceEvents;
    sinceEvents.start();
    ScanContacts([&](const TContactData& c, qsizetype index, qsizetype count) {
      // Only an empty date is dropped here; BirthdayEntries leaves out the unreadable ones.
      if (!c.BirthDate.isEmpty())
        dated.append(c);
      VProgress1->SetMax(int(std::max<qsizetype>(count, 1)));
      VProgress1->SetPosition(int(std::min(index + 1, count)));
      // True at index 63, 127, 191 and so on, that is after each 64 records, or sooner once 10 ms
      // have passed, so slow records do not freeze the window.
      if ((index & 63) == 63 || sinceEvents.elapsed() >= 10) {
        QCoreApplication::processEvents();
        sinceEvents.restart();
        // alive is tested first: after processEvents the window may be gone, and isVisible would
        // then read a deleted object.
        if (!alive || (shown && !isVisible())) {
          ended = true;
          return false;
        }
      }
      return true;
    });
    // Has to come before the list is filled, as the list is deleted together with the window.
    if (ended)
      return;
    for (const TBirthdayEntry& e : BirthdayEntries(dated, BirthdayPeriod(choice, today)))
      CVBirthdayList->AddEntry(e);
  });
  if (!alive) {
    // The override cursor belongs to the application, not to the window, so it must be restored
    // even when the window no longer exists.
    QApplication::restoreOverrideCursor();
    return;
  }
  // A scan cut short by closing passes here too, so updates, controls and FScanning are back in
  // order if the window is shown again.
  CVBirthdayList->setUpdatesEnabled(true);
  PanelProgress->hide();
  QApplication::restoreOverrideCursor();
  ComboBirthday->setEnabled(true);
  btnClose->SetEnabled(true);
  FScanning = false;
}

void TFormBirthday::CVBirthdayListDblClick()
{
  QListWidgetItem* item = CVBirthdayList->currentItem();
  // The current item need not be selected; without a selection nothing counts as picked.
  if (!item || !item->isSelected())
    return;
  BirthdayIDNr = CVBirthdayList->Entry(CVBirthdayList->row(item)).IDNr;
  // A contact without a number cannot be handed back, so the window stays open.
  if (!BirthdayIDNr.isEmpty())
    done(MR::OK);
}

void TFormBirthday::btnHelpClick()
{
  ShowHelpTopic(1045);
}

void TFormBirthday::FormClose()
{
  PanelProgress->hide();
  RemindBirthday = CheckBoxBirthInfo->Checked();
}
