#include "DocuFileEditUnit.h"

#include "DocuDialogFrame.h"
#include "DocuRules.h"
#include "Guard.h"
#include "KVT_Utils.h"
#include "VistaGradPanel.h"
#include "VistaQuadButton.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

TFormDocuFileEdit::TFormDocuFileEdit(QWidget* parent) : QDialog(parent)
{
  setObjectName(QStringLiteral("FormDocuFileEdit"));
  SetHelpContext(this, 1028);
  const TDocuDialogFrame f = BuildDocuDialog(*this, 273, 140, QStringLiteral("MB16_FOLDER_RENAME"),
                                             QStringLiteral("OK"), 74, QStringLiteral("Abbrechen"), 76);
  DocuFileTitle = f.Title;
  btnHelp = f.Help;
  btnOK = f.Default;
  btnCancel = f.Cancel;
  LabelDocuFile = new QLabel(QStringLiteral("Geben Sie bitte einen Dateinamen ein."), f.Body);
  EditDocuFile = new QLineEdit(f.Body);
  EditDocuFile->setMaxLength(255);
  EditDocuFile->setFixedWidth(200);
  EditDocuFileExt = new QLineEdit(f.Body);
  EditDocuFileExt->setReadOnly(true);
  EditDocuFileExt->setFocusPolicy(Qt::NoFocus);
  EditDocuFileExt->setFixedWidth(40);
  QPalette pal = EditDocuFileExt->palette();
  pal.setColor(QPalette::Base, QColor(221, 238, 255));
  EditDocuFileExt->setPalette(pal);
  auto* row = new QHBoxLayout;
  row->setSpacing(1);
  row->addWidget(EditDocuFile);
  row->addWidget(EditDocuFileExt);
  row->addStretch();
  f.BodyLayout->addWidget(LabelDocuFile);
  f.BodyLayout->addLayout(row);
  f.BodyLayout->addStretch();
  InstallKeyFilter(EditDocuFile, TKeyFilter::FolderName);

  GuardedConnect(btnOK, &TVistaQuadButton::OnClick, this, [this] { btnOKClick(); });
  GuardedConnect(btnCancel, &TVistaQuadButton::OnClick, this, [this] { btnCancelClick(); });
  GuardedConnect(btnHelp, &TVistaQuadButton::OnClick, this, [this] { btnHelpClick(); });
  Timer1.setInterval(300);
  connect(&Timer1, &QTimer::timeout, this, [this] { Guard([this] { Timer1Timer(); }); });
}

void TFormDocuFileEdit::showEvent(QShowEvent* e)
{
  QDialog::showEvent(e);
  // Only the first show starts the input afresh: a restore after minimising shows the
  // window again and must keep what was typed.
  if (FShownOnce)
    return;
  FShownOnce = true;
  Guard([this] { FormShow(); });
}

void TFormDocuFileEdit::FormShow()
{
  if (DocuFileEditMode == 1) {
    DocuFileTitle->SetCaption(QStringLiteral("Neue Datei hinzufügen"));
    DocuFileEditStr.clear();
  } else {
    DocuFileTitle->SetCaption(QStringLiteral("Datei umbenennen"));
  }
  EditDocuFile->setFocus();
  const TNameSplit split = SplitFileName(DocuFileEditStr);
  EditDocuFileExt->setText(split.Extension);
  EditDocuFile->setText(split.Name);
  DocuFileEditOK = false;
  Timer1Timer();
  Timer1.start();
}

void TFormDocuFileEdit::Timer1Timer()
{
  const bool enabled = FileNameAcceptable(EditDocuFile->text(), EditDocuFileExt->text());
  if (btnOK->Enabled() != enabled)
    btnOK->SetEnabled(enabled);
}

void TFormDocuFileEdit::btnOKClick()
{
  if (!FileNameAcceptable(EditDocuFile->text(), EditDocuFileExt->text()))
    return;
  DocuFileEditStr = EditDocuFile->text() + EditDocuFileExt->text();
  DocuFileEditOK = true;
  accept();
}

void TFormDocuFileEdit::btnCancelClick()
{
  reject();
}

void TFormDocuFileEdit::btnHelpClick()
{
  ShowHelpTopic(1028);
}

void TFormDocuFileEdit::done(int result)
{
  Timer1.stop();
  QDialog::done(result);
}
