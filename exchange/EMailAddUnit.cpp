/*
 * Lets the user choose mail recipients, either rows of the contact list or one typed name and
 * address, with the check box deciding which of the two counts. Showing the dialog refills the
 * list and starts a 300 ms timer, which polls the widgets and enables the inputs and OK to match.
 * OK and a double click run the same poll again before they accept, and ending the dialog stops
 * it. ChosenItems reads the widgets directly, so the result has to be fetched before the dialog is
 * shown again.
 */
#include "EMailAddUnit.h"

#include "DialogButtonBar.h"
#include "EMailUnit.h"
#include "FuncUnit.h"
#include "Guard.h"
#include "KVT_Utils.h"
#include "MailRules.h"
#include "MarlevioMailList.h"
#include "Services.h"
#include "VistaCheckBox.h"
#include "VistaDraw.h"
#include "VistaGradPanel.h"
#include "VistaGroupBox.h"
#include "VistaQuadButton.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

// Limit in characters for each of the two typed fields, so a typed entry is at most 60 + 1 + 60 =
// 121 characters long including its separator.
constexpr int MaxTyped = 60;

} // namespace

TFormEMailAdd::TFormEMailAdd(QWidget* parent) : QDialog(parent)
{
  setObjectName(QStringLiteral("FormEMailAdd"));
  QVBoxLayout* column = NewMailWindowColumn(*this, HelpContext);

  PanelHeader = new TVistaGradPanel(this);
  PanelHeader->SetCaption(QStringLiteral("Empfänger hinzufügen"));
  PanelHeader->SetGradStyle(TGradStyle::gsYELLOW);
  PanelHeader->SetPicIdle(ResImage(QStringLiteral("CVMLIST_NAME")));
  PanelHeader->setFixedHeight(40);
  column->addWidget(PanelHeader);

  auto* body = new QWidget(this);
  auto* v = new QVBoxLayout(body);
  v->setContentsMargins(16, 8, 16, 8);
  LabelAdresses = new QLabel(MailContactCountText(0), body);
  LabelAdresses->setObjectName(QStringLiteral("LabelAdresses"));
  v->addWidget(LabelAdresses);
  ListBoxAdresses = new TMarlevioMailList(body);
  ListBoxAdresses->setObjectName(QStringLiteral("ListBoxAdresses"));
  ListBoxAdresses->SetItemHeight(35);
  ListBoxAdresses->setSelectionMode(QAbstractItemView::ExtendedSelection);
  ListBoxAdresses->setMinimumSize(345, 257);
  v->addWidget(ListBoxAdresses, 1);

  VBoxAnyAdress = new TVistaGroupBox(body);
  VBoxAnyAdress->setMinimumHeight(92);
  auto* g = new QGridLayout(VBoxAnyAdress);
  g->setContentsMargins(10, 8, 10, 8);
  CheckAnyAdress = new TVistaCheckBox(VBoxAnyAdress);
  CheckAnyAdress->setObjectName(QStringLiteral("CheckAnyAdress"));
  CheckAnyAdress->SetCaption(QStringLiteral("Anderer Empfänger"));
  g->addWidget(CheckAnyAdress, 0, 0, 1, 2);
  EditAnyToName = new QLineEdit(VBoxAnyAdress);
  EditAnyToName->setMaxLength(MaxTyped);
  EditAnyToAdress = new QLineEdit(VBoxAnyAdress);
  EditAnyToAdress->setMaxLength(MaxTyped);
  g->addWidget(new QLabel(QStringLiteral("Name:"), VBoxAnyAdress), 1, 0);
  g->addWidget(EditAnyToName, 1, 1);
  g->addWidget(new QLabel(QStringLiteral("E-Mail:"), VBoxAnyAdress), 2, 0);
  g->addWidget(EditAnyToAdress, 2, 1);
  v->addWidget(VBoxAnyAdress);
  column->addWidget(body, 1);

  TVistaGradPanel* bar = NewDialogButtonBar(this);
  btnHelp = AddBarButton(bar, QStringLiteral("Hilfe"));
  AddBarStretch(bar);
  btnOK = AddBarButton(bar, QStringLiteral("OK"));
  btnOK->SetDefault(true);
  btnCancel = AddBarButton(bar, QStringLiteral("Abbrechen"));
  btnCancel->SetCancel(true);
  column->addWidget(bar);
  resize(377, 452);

  // FormCreate
  Timer1.setInterval(300);
  // Polling runs only between FormShow and FormClose; a hidden dialog does not tick.
  Timer1.stop();
  GuardedConnect(&Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
  GuardedConnect(btnOK, &TVistaQuadButton::OnClick, this, [this] { btnOKClick(); });
  GuardedConnect(btnCancel, &TVistaQuadButton::OnClick, this, [this] { btnCancelClick(); });
  GuardedConnect(btnHelp, &TVistaQuadButton::OnClick, this, [this] { btnHelpClick(); });
  // The last tick may be up to 300 ms old, so the state is brought up to date before OK is
  // consulted.
  GuardedConnect(ListBoxAdresses, &QListWidget::itemDoubleClicked, this, [this] {
    Timer1Timer();
    if (btnOK->Enabled())
      btnOKClick();
  });
}

void TFormEMailAdd::showEvent(QShowEvent* e)
{
  QDialog::showEvent(e);
  // Spontaneous show events come from the window system, for example when a minimised window is
  // restored; running FormShow then would throw away the user's selection.
  if (!e->spontaneous())
    Guard([this] { FormShow(); });
}

void TFormEMailAdd::done(int result)
{
  // QDialog routes accept, reject, Escape and the close box through done, so stopping the timer
  // here covers every one of them.
  Guard([this] { FormClose(); });
  QDialog::done(result);
}

void TFormEMailAdd::FormShow()
{
  CheckAnyAdress->SetChecked(false);
  ListMailContacts();
  // Runs after the reset and the refill so that it judges the new state, and OK is right at once
  // instead of after the first interval.
  Timer1Timer();
  Timer1.start();
}

void TFormEMailAdd::FormClose() { Timer1.stop(); }

void TFormEMailAdd::ListMailContacts()
{
  // ReadContacts leaves the current-contact buffer alone.
  const QStringList items = MailContactItems(ReadContacts());
  ListBoxAdresses->SetItems(items);
  LabelAdresses->setText(MailContactCountText(int(items.size())));
}

void TFormEMailAdd::Timer1Timer()
{
  const bool any = CheckAnyAdress->Checked();
  ListBoxAdresses->setEnabled(!any);
  EditAnyToName->setEnabled(any);
  EditAnyToAdress->setEnabled(any);
  // A typed recipient needs both fields filled, while the list needs at least one selected row.
  const bool ok = any ? !EditAnyToName->text().isEmpty() && !EditAnyToAdress->text().isEmpty()
                      : !ListBoxAdresses->SelectedRows().isEmpty();
  // Touches the button only on a real change, not on every tick.
  if (btnOK->Enabled() != ok)
    btnOK->SetEnabled(ok);
}

QStringList TFormEMailAdd::ChosenItems() const
{
  if (CheckAnyAdress->Checked())
    return {EditAnyToName->text() + QLatin1Char('#') + EditAnyToAdress->text()};
  QStringList items;
  for (const int row : ListBoxAdresses->SelectedRows())
    items << ListBoxAdresses->item(row)->text();
  return items;
}

void TFormEMailAdd::btnOKClick()
{
  Timer1Timer();
  if (btnOK->Enabled())
    done(MR::OK);
}

void TFormEMailAdd::btnCancelClick() { done(MR::Cancel); }

void TFormEMailAdd::btnHelpClick() { ShowHelpTopic(HelpContext); }
