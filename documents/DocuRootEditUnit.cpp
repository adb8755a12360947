/*
 * Asks for a folder name, typed freely or picked from the contact entries. ShowInput fills the
 * list and the edit text according to the mode, InputAcceptable and InputHint apply the folder
 * rules of DocuRules, and TakeInput stores the text. The caller sets mode, entries and, for a
 * rename, the old name before the dialog shows.
 */
#include "DocuRootEditUnit.h"

#include "DocuDialogFrame.h"
#include "DocuRules.h"
#include "KVT_Utils.h"
#include "VistaGradPanel.h"
#include "VistaQuadButton.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

TFormDocuRootEdit::TFormDocuRootEdit(QWidget* parent) : TNameDialog(parent)
{
  setObjectName(QStringLiteral("FormDocuRootEdit"));
  // The number follows the mode when the dialog shows.
  SetHelpContext(this, 1023);
  const TDocuDialogFrame f = BuildDocuNameDialog(*this, QStringLiteral("MB16_FOLDER_NEW"));
  DocuRootTitle = f.Title;
  LabelDocuRoot = new QLabel(QStringLiteral("Geben Sie bitte einen Verzeichnisnamen ein."), f.Body);
  ComboDocuRoot = new QComboBox(f.Body);
  ComboDocuRoot->setEditable(true);
  // Keeps Enter from adding the typed text to the contact entries.
  ComboDocuRoot->setInsertPolicy(QComboBox::NoInsert);
  ComboDocuRoot->setMaxVisibleItems(10);
  ComboDocuRoot->setFixedWidth(241);
  f.BodyLayout->addWidget(LabelDocuRoot);
  f.BodyLayout->addWidget(ComboDocuRoot);
  f.BodyLayout->addWidget(MakeHintLabel(f.Body));
  f.BodyLayout->addStretch();
  InstallKeyFilter(ComboDocuRoot, TKeyFilter::FolderName);

  WireNameDialog();
}

void TFormDocuRootEdit::ShowInput()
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
  // Has to follow addItems: filling an empty combo box makes its first entry current and puts it
  // into the edit. Setting the text afterwards leaves the old name there, or nothing in mode 1.
  ComboDocuRoot->setEditText(DocuRootEditStr);
  DocuRootEditOK = false;
}

bool TFormDocuRootEdit::InputAcceptable() const
{
  return FolderNameAcceptable(ComboDocuRoot->currentText());
}

void TFormDocuRootEdit::TakeInput()
{
  // Taken untrimmed; FolderNameAcceptable trims only a copy, to refuse a name made of spaces.
  DocuRootEditStr = ComboDocuRoot->currentText();
  DocuRootEditOK = true;
}

QString TFormDocuRootEdit::InputHint() const
{
  return FolderNameHint(ComboDocuRoot->currentText());
}
