/*
 * Lets the user edit a file's name while its extension stays fixed. ShowInput splits
 * DocuFileEditStr into the two edits, InputAcceptable and InputHint judge both parts through
 * DocuRules, and TakeInput joins them again. The caller sets mode and string before showing the
 * dialog and reads the string back when DocuFileEditOK is true.
 */
#include "DocuFileEditUnit.h"

#include "DocuDialogFrame.h"
#include "DocuRules.h"
#include "KVT_Utils.h"
#include "VistaGradPanel.h"
#include "VistaQuadButton.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

TFormDocuFileEdit::TFormDocuFileEdit(QWidget* parent) : TNameDialog(parent)
{
  setObjectName(QStringLiteral("FormDocuFileEdit"));
  SetHelpContext(this, 1028);
  const TDocuDialogFrame f = BuildDocuNameDialog(*this, QStringLiteral("MB16_FOLDER_RENAME"));
  DocuFileTitle = f.Title;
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
  f.BodyLayout->addWidget(MakeHintLabel(f.Body));
  f.BodyLayout->addStretch();
  InstallKeyFilter(EditDocuFile, TKeyFilter::FolderName);

  // Comes last, when the buttons and the edits that the overrides read exist.
  WireNameDialog();
}

void TFormDocuFileEdit::ShowInput()
{
  if (DocuFileEditMode == 1) {
    DocuFileTitle->SetCaption(QStringLiteral("Neue Datei hinzufügen"));
    // With the string cleared, the split below yields two empty parts, so a new file starts
    // without an extension.
    DocuFileEditStr.clear();
  } else {
    DocuFileTitle->SetCaption(QStringLiteral("Datei umbenennen"));
  }
  EditDocuFile->setFocus();
  // "Brief.pdf" becomes "Brief" and ".pdf". The dot belongs to the extension, so TakeInput can
  // join the parts without adding one.
  const TNameSplit split = SplitFileName(DocuFileEditStr);
  EditDocuFileExt->setText(split.Extension);
  EditDocuFile->setText(split.Name);
  // Stays false until TakeInput runs, so a cancelled dialog does not report the result of an
  // earlier one.
  DocuFileEditOK = false;
}

bool TFormDocuFileEdit::InputAcceptable() const
{
  return FileNameAcceptable(EditDocuFile->text(), EditDocuFileExt->text());
}

void TFormDocuFileEdit::TakeInput()
{
  DocuFileEditStr = EditDocuFile->text() + EditDocuFileExt->text();
  DocuFileEditOK = true;
}

QString TFormDocuFileEdit::InputHint() const
{
  return FileNameHint(EditDocuFile->text(), EditDocuFileExt->text());
}
