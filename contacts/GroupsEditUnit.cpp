/*
 * A dialog for creating or changing one group, with a field for its name and a choice of pictures.
 * GroupsDiaName carries the data both ways as "picture#name": ShowInput splits it into the
 * controls, and TakeInput builds it again from them. An empty GroupsDiaName means a new group.
 */
#include "GroupsEditUnit.h"

#include "DialogLook.h"
#include "GroupRules.h"
#include "KVT_Utils.h"
#include "MarlevioGroupsPics.h"
#include "VistaGradPanel.h"
#include "VistaQuadButton.h"

#include <QLabel>
#include <QLineEdit>

TFormGroupsEdit::TFormGroupsEdit(QWidget* parent) : TNameDialog(parent)
{
  setObjectName(QStringLiteral("FormGroupsEdit"));
  SetHelpContext(this, 1037);
  setWindowTitle(QStringLiteral("Gruppen"));
  setFixedSize(305, 193);
  SetDialogLook(*this);
  GroupsDiaTitle = NewDialogTitle(*this, QStringLiteral("Neue Gruppe erstellen..."), QStringLiteral("MB16_GROUP_NEW"));

  Label1 = new QLabel(QStringLiteral("Name:"), this);
  Label1->setGeometry(12, 30, 200, 14);
  EditGroupName = new QLineEdit(this);
  EditGroupName->setObjectName(QStringLiteral("EditGroupName"));
  // Limits typing and also what setText puts into the field.
  EditGroupName->setMaxLength(60);
  EditGroupName->setGeometry(12, 45, 281, 21);
  Label2 = new QLabel(QStringLiteral("Symbol:"), this);
  Label2->setGeometry(12, 68, 200, 14);
  GroupSymbols = new TMarlevioGroupPics(this);
  GroupSymbols->move(12, 81);

  TVistaGradPanel* bar = NewDialogButtonPanel(*this);
  btnHelp = NewDialogButton(*bar, QStringLiteral("Hilfe"), 8, 75);
  btnOK = NewDialogButton(*bar, QStringLiteral("OK"), 141, 75);
  btnOK->SetDefault(true);
  btnCancel = NewDialogButton(*bar, QStringLiteral("Abbrechen"), 222, 75);
  btnCancel->SetCancel(true);

  WireNameDialog();
}

void TFormGroupsEdit::ShowInput()
{
  if (!GroupsDiaName.isEmpty()) {
    GroupsDiaTitle->SetCaption(QStringLiteral("Gruppe ändern..."));
    const qsizetype hash = GroupsDiaName.indexOf(QLatin1Char('#'));
    bool ok = false;
    // "10#Beruf" selects picture 10 and shows "Beruf"; a text without a number before the "#"
    // selects picture 0.
    const int picture = GroupsDiaName.left(hash < 0 ? GroupsDiaName.size() : hash).toInt(&ok);
    GroupSymbols->SetPicIndex(ok ? picture : 0);
    EditGroupName->setText(GroupName(GroupsDiaName));
  } else {
    GroupsDiaTitle->SetCaption(QStringLiteral("Neue Gruppe erstellen..."));
    EditGroupName->clear();
    GroupSymbols->SetPicIndex(0);
  }
  EditGroupName->setFocus();
}

bool TFormGroupsEdit::InputAcceptable() const
{
  // Judged as the file will hold it: an accent alone would leave no name.
  return IsValidGroupName(FitToWin1252(EditGroupName->text()));
}

void TFormGroupsEdit::TakeInput()
{
  // Cleared first, so that changes noted for an earlier input are not reported for this one.
  TextFit = {};
  GroupsDiaName =
      QString::number(GroupSymbols->PicIndex()) + QLatin1Char('#') + FitToWin1252(EditGroupName->text(), &TextFit);
}
