/*
 * Builds a small modal dialog that carries one flag in and out. ShowAttention puts the caller's
 * flag into the form, the show event copies it into the check box, and done() reads the box back
 * before the dialog closes. The flag has to be in the form before it is shown, because FormShow is
 * the only place that fills the box.
 */
#include "AttentionUnit.h"

#include "AlarmUnit.h"
#include "Guard.h"
#include "KVT_Utils.h"
#include "Services.h"
#include "VistaCheckBox.h"
#include "VistaDefs.h"
#include "VistaDraw.h"
#include "VistaQuadButton.h"

#include <QLabel>
#include <QShowEvent>

const QString TFormAttention::AttentionText =
    QStringLiteral("Wenn das Hauptprogramm \"Marlevio\" aktiv ist, können keine Termine über \"Chimewell\" "
                   "entfernt oder gespeichert werden!");
const QString TFormAttention::AdviceText =
    QStringLiteral("Nutzen Sie bitte die entsprechenden Funktionen im Hauptprogramm.");

TFormAttention::TFormAttention(QWidget* parent) : QDialog(parent)
{
  setObjectName(QStringLiteral("TFormAttention"));
  setWindowTitle(QStringLiteral("Hinweis"));
  // The notice belongs to the editor, whose page explains it.
  SetHelpContext(this, 3);
  setFixedSize(364, 130);
  setFont(TahomaFont(8));
  QPalette pal = palette();
  pal.setColor(QPalette::Window, TColorToQColor(VistaColors::DialogBack));
  setPalette(pal);
  setAutoFillBackground(true);

  auto* first = new QLabel(AttentionText, this);
  first->setWordWrap(true);
  first->setGeometry(16, 12, 332, 32);
  auto* second = new QLabel(AdviceText, this);
  second->setWordWrap(true);
  second->setGeometry(16, 50, 332, 32);
  CheckBoxAttention = new TVistaCheckBox(this);
  CheckBoxAttention->SetCaption(QStringLiteral("Diesen Hinweis nicht mehr zeigen"));
  CheckBoxAttention->SetCheckSymbol(TVistaCheckBox::TCheckSymbol::sCross);
  CheckBoxAttention->move(16, 96);
  btnOK = new TVistaQuadButton(this);
  btnOK->SetCaption(QStringLiteral("OK"));
  // The single button answers both Enter and Escape, so either key ends in accept().
  btnOK->SetDefault(true);
  btnOK->SetCancel(true);
  btnOK->setGeometry(268, 92, 80, 24);
  GuardedConnect(btnOK, &TVistaQuadButton::OnClick, this, [this] { accept(); });
}

void TFormAttention::showEvent(QShowEvent* e)
{
  QDialog::showEvent(e);
  // A spontaneous show comes from the window system, for instance when a minimized window is
  // restored. Running FormShow then would sound the warning again and put the check box back to
  // the stored value, losing a tick just made.
  if (!e->spontaneous())
    Guard([this] { FormShow(); });
}

void TFormAttention::FormShow()
{
  PlayChimewellWarning();
  CheckBoxAttention->SetChecked(HideAttention);
}

void TFormAttention::done(int result)
{
  // Every way out (OK, Enter, Escape, the window's close) ends here.
  HideAttention = CheckBoxAttention->Checked();
  QDialog::done(result);
}

void ShowAttention(bool& hideAttention, QWidget* parent)
{
  TFormAttention form(parent);
  form.HideAttention = hideAttention;
  // The dialog's result goes unused: only the flag counts, and done() has renewed it by the time
  // RunModal returns.
  Services().Dialogs->RunModal(form);
  hideAttention = form.HideAttention;
}
