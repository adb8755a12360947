/*
 * Shows the mail accounts found in a Thunderbird profile and hands the chosen one back through
 * public fields. Each program-made show reloads the list and starts a timer that keeps the OK
 * button in step with the selection. Accepting a row copies it into OExImportData and
 * OExImportPort before the dialog ends, so the caller reads them after an OK result.
 */
#include "OExImportUnit.h"

#include "DialogButtonBar.h"
#include "EMailUnit.h"
#include "Guard.h"
#include "MailRules.h"
#include "Services.h"
#include "VistaDraw.h"
#include "VistaGradPanel.h"
#include "VistaListView.h"
#include "VistaQuadButton.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {


} // namespace

TFormOExImport::TFormOExImport(QWidget* parent) : QDialog(parent), HomeFolder(QDir::homePath())
{
  setObjectName(QStringLiteral("FormOExImport"));
  setWindowTitle(QStringLiteral("Übernahme aus Thunderbird"));
  SetMailDialogFrame(*this);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(8, 8, 8, 8);
  VListViewOExData = new TVistaListView(this);
  VListViewOExData->setObjectName(QStringLiteral("VListViewOExData"));
  VListViewOExData->SetColumns({QStringLiteral("Konto"), QStringLiteral("Benutzername"), QStringLiteral("POP-Server"),
                                QStringLiteral("SMTP-Server"), QStringLiteral("E-Mail")},
                               {120, 120, 120, 120, 180});
  VListViewOExData->setMinimumSize(674, 193);
  VListViewOExData->setSelectionBehavior(QAbstractItemView::SelectRows);
  VListViewOExData->setEditTriggers(QAbstractItemView::NoEditTriggers);
  column->addWidget(VListViewOExData, 1);
  auto* row = new QHBoxLayout;
  LabelOExCount = new QLabel(QStringLiteral("Keine eMail-Konten vorhanden"), this);
  LabelOExCount->setObjectName(QStringLiteral("LabelOExCount"));
  row->addWidget(LabelOExCount, 1);
  btnOK = new TVistaQuadButton(this);
  btnOK->SetCaption(QStringLiteral("Übernehmen"));
  btnOK->setFixedSize(82, 24);
  btnCancel = new TVistaQuadButton(this);
  btnCancel->SetCaption(QStringLiteral("Abbrechen"));
  btnCancel->SetCancel(true);
  btnCancel->setFixedSize(82, 24);
  row->addWidget(btnOK);
  row->addWidget(btnCancel);
  column->addLayout(row);
  resize(690, 242);

  // Only the interval is set here; FormShow starts the timer and done() stops it, so it ticks only
  // while the dialog is in use.
  Timer1.setInterval(300);
  GuardedConnect(&Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
  GuardedConnect(btnOK, &TVistaQuadButton::OnClick, this, [this] { btnOKClick(); });
  GuardedConnect(btnCancel, &TVistaQuadButton::OnClick, this, [this] { btnCancelClick(); });
  GuardedConnect(VListViewOExData, &QTreeWidget::itemDoubleClicked, this, [this] { btnOKClick(); });
}

void TFormOExImport::showEvent(QShowEvent* e)
{
  QDialog::showEvent(e);
  // Spontaneous show events come from the window system, for instance when a minimised window is
  // restored. Reloading then would throw away the user's selection.
  if (!e->spontaneous())
    Guard([this] { FormShow(); });
}

void TFormOExImport::done(int result)
{
  // QDialog's own reject() ends in done() as well, so closing the window stops the timer just as
  // the two buttons do.
  Timer1.stop();
  QDialog::done(result);
}

void TFormOExImport::FormShow()
{
  ListMailAccounts();
  // Called once by hand so that the OK button is right at once and not only after the first 300
  // ms.
  Timer1Timer();
  Timer1.start();
}

void TFormOExImport::ListMailAccounts()
{
  VListViewOExData->setUpdatesEnabled(false);
  VListViewOExData->clear();
  // FRows and the list are filled in the same order, one item per entry. btnOKClick uses the
  // item's position as index into FRows, so the list must not be sorted or filtered on its own.
  FRows = ListThunderbirdAccounts(HomeFolder);
  for (const TMailAccountRow& r : FRows)
    new QTreeWidgetItem(VListViewOExData, {r.Konto, r.UserName, r.PopServer, r.SmtpServer, r.EMail});
  VListViewOExData->setUpdatesEnabled(true);
  LabelOExCount->setText(MailAccountCountText(int(FRows.size())));
}

void TFormOExImport::Timer1Timer()
{
  const bool selected = !VListViewOExData->selectedItems().isEmpty();
  // The state is set only when it differs, so the ticks do not touch the button about three times
  // a second for nothing.
  if (btnOK->Enabled() != selected)
    btnOK->SetEnabled(selected);
}

void TFormOExImport::btnOKClick()
{
  const QList<QTreeWidgetItem*> sel = VListViewOExData->selectedItems();
  // A double click on a row also leads here without passing the button, so the enabled state of
  // the button cannot stand in for this test.
  if (sel.isEmpty())
    return;
  const int row = VListViewOExData->indexOfTopLevelItem(sel.first());
  // indexOfTopLevelItem gives -1 for an item that is not at the top level; the range test keeps
  // FRows.at from being called with an index it does not have.
  if (row < 0 || row >= FRows.size())
    return;
  const TMailAccountRow& r = FRows.at(row);
  OExImportData = {r.EMail, r.Konto, r.PopServer, r.SmtpServer, r.UserName};
  OExImportPort = r.SmtpPort;
  done(MR::OK);
}

void TFormOExImport::btnCancelClick() { done(MR::Cancel); }
