#include "DocuRootEditUnit.h"

#include "DocuDialogFrame.h"
#include "DocuRules.h"
#include "Guard.h"
#include "KVT_Utils.h"
#include "VistaGradPanel.h"
#include "VistaQuadButton.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

TFormDocuRootEdit::TFormDocuRootEdit(QWidget* parent) : QDialog(parent)
{
  setObjectName(QStringLiteral("FormDocuRootEdit"));
  const TDocuDialogFrame f = BuildDocuDialog(*this, 273, 140, QStringLiteral("MB16_FOLDER_NEW"),
                                             QStringLiteral("OK"), 74, QStringLiteral("Abbrechen"), 76);
  DocuRootTitle = f.Title;
  btnHelp = f.Help;
  btnOK = f.Default;
  btnCancel = f.Cancel;
  LabelDocuRoot = new QLabel(QStringLiteral("Geben Sie bitte einen Verzeichnisnamen ein."), f.Body);
  ComboDocuRoot = new QComboBox(f.Body);
  ComboDocuRoot->setEditable(true);
  ComboDocuRoot->setInsertPolicy(QComboBox::NoInsert);
  ComboDocuRoot->setMaxVisibleItems(10);
  ComboDocuRoot->setFixedWidth(241);
  f.BodyLayout->addWidget(LabelDocuRoot);
  f.BodyLayout->addWidget(ComboDocuRoot);
  f.BodyLayout->addStretch();
  InstallKeyFilter(ComboDocuRoot, TKeyFilter::FolderName);

  GuardedConnect(btnOK, &TVistaQuadButton::OnClick, this, [this] { btnOKClick(); });
  GuardedConnect(btnCancel, &TVistaQuadButton::OnClick, this, [this] { btnCancelClick(); });
  GuardedConnect(btnHelp, &TVistaQuadButton::OnClick, this, [this] { btnHelpClick(); });
  Timer1.setInterval(300);
  connect(&Timer1, &QTimer::timeout, this, [this] { Guard([this] { Timer1Timer(); }); });
}

void TFormDocuRootEdit::showEvent(QShowEvent* e)
{
  QDialog::showEvent(e);
  // Only the first show starts the input afresh: a restore after minimising shows the
  // window again and must keep what was typed.
  if (FShownOnce)
    return;
  FShownOnce = true;
  Guard([this] { FormShow(); });
}

void TFormDocuRootEdit::FormShow()
{
  ComboDocuRoot->clear();
  ComboDocuRoot->addItems(ContactEntries);
  SetHelpContext(this, DocuRootEditMode == 2 ? 1024 : 1023);
  if (DocuRootEditMode == 1) {
    DocuRootTitle->SetCaption(QStringLiteral("Neuen Ordner hinzufügen"));
    DocuRootEditStr.clear();
  } else {
    DocuRootTitle->SetCaption(QStringLiteral("Ordner umbenennen"));
  }
  ComboDocuRoot->setFocus();
  ComboDocuRoot->setEditText(DocuRootEditStr);
  DocuRootEditOK = false;
  Timer1Timer();
  Timer1.start();
}

void TFormDocuRootEdit::Timer1Timer()
{
  const bool enabled = FolderNameAcceptable(ComboDocuRoot->currentText());
  if (btnOK->Enabled() != enabled)
    btnOK->SetEnabled(enabled);
}

void TFormDocuRootEdit::btnOKClick()
{
  // The timer may not have caught up with the last keystroke: check again.
  if (!FolderNameAcceptable(ComboDocuRoot->currentText()))
    return;
  DocuRootEditStr = ComboDocuRoot->currentText();
  DocuRootEditOK = true;
  accept();
}

void TFormDocuRootEdit::btnCancelClick()
{
  reject();
}

void TFormDocuRootEdit::btnHelpClick()
{
  ShowHelpTopic(DocuRootEditMode == 2 ? 1024 : 1023);
}

void TFormDocuRootEdit::done(int result)
{
  Timer1.stop();
  QDialog::done(result);
}
