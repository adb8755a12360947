/*
 * Runs the common course of a small input dialog, while the derived class supplies the fields and
 * the hooks. The first show fills the fields and takes a snapshot of them; from then on each text
 * change and each timer tick settles anew whether OK is enabled and what the hint says. OK takes
 * the input, lets the caller store it and closes.
 */
#include "NameDialog.h"

#include "Guard.h"
#include "KVT_Utils.h"
#include "Services.h"
#include "VistaQuadButton.h"

#include <QColor>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPlainTextEdit>

TNameDialog::TNameDialog(QWidget* parent) : QDialog(parent)
{
  Timer1.setInterval(300);
}

void TNameDialog::WireNameDialog()
{
  GuardedConnect(&Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
  GuardedConnect(btnOK, &TVistaQuadButton::OnClick, this, [this] { btnOKClick(); });
  GuardedConnect(btnCancel, &TVistaQuadButton::OnClick, this, [this] { btnCancelClick(); });
  GuardedConnect(btnHelp, &TVistaQuadButton::OnClick, this, [this] { btnHelpClick(); });
  for (QLineEdit* edit : findChildren<QLineEdit*>())
    GuardedConnect(edit, &QLineEdit::textChanged, this, [this] { Timer1Timer(); });
  for (QPlainTextEdit* memo : findChildren<QPlainTextEdit*>())
    GuardedConnect(memo, &QPlainTextEdit::textChanged, this, [this] { Timer1Timer(); });
}

void TNameDialog::showEvent(QShowEvent* e)
{
  QDialog::showEvent(e);
  if (FShownOnce)
    return;
  FShownOnce = true;
  Guard([this] { FormShow(); });
}

void TNameDialog::FormShow()
{
  ShowInput();
  // The snapshot follows ShowInput, so text the dialog filled in itself does not count as typed.
  FShownValues = FieldValues(*this);
  FFilled = true;
  Timer1Timer();
  Timer1.start();
}

void TNameDialog::Timer1Timer()
{
  btnOK->SetEnabled(InputAcceptable());
  if (LabelHint) {
    const QString hint = InputHint();
    if (LabelHint->text() != hint)
      LabelHint->setText(hint);
  }
}

QLabel* TNameDialog::MakeHintLabel(QWidget* parent)
{
  LabelHint = new QLabel(parent);
  LabelHint->setObjectName(QStringLiteral("LabelHint"));
  QPalette p = LabelHint->palette();
  p.setColor(QPalette::WindowText, QColor(192, 0, 0));
  LabelHint->setPalette(p);
  LabelHint->setWordWrap(true);
  return LabelHint;
}

void TNameDialog::btnOKClick()
{
  if (!InputAcceptable())
    return;
  TakeInput();
  // TakeInput has already run here, so pressing OK again after a failed store calls it a second
  // time.
  if (OnStore && !Guard([this] { OnStore(); }))
    return;
  done(MR::OK);
}

bool TNameDialog::HoldsTypedInput() const
{
  return FFilled && FieldValues(*this) != FShownValues;
}

bool TNameDialog::StoreTypedInput()
{
  btnOKClick();
  // btnOKClick returns nothing, so success is read from its effects: refused input or a failed
  // store leaves the window visible.
  return !isVisible() && result() == MR::OK;
}

void TNameDialog::btnCancelClick()
{
  done(MR::Cancel);
}

void TNameDialog::btnHelpClick()
{
  ShowHelpTopic(HelpContextOf(this));
}

void TNameDialog::done(int result)
{
  // Escape gets here too, through QDialog::reject.
  Timer1.stop();
  QDialog::done(result);
}
