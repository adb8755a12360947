#include "PinBoardEditUnit.h"

#include "ContactDialogParts.h"
#include "DialogLook.h"
#include "FuncUnit.h"
#include "Guard.h"
#include "KVT_Utils.h"
#include "MarlevioPinBox.h"
#include "PinRules.h"
#include "Services.h"
#include "VistaGradPanel.h"
#include "VistaQuadButton.h"

#include <QPlainTextEdit>
#include <QShowEvent>

TFormPinBoardEdit::TFormPinBoardEdit(QWidget* parent) : QDialog(parent)
{
  setObjectName(QStringLiteral("FormPinBoardEdit"));
  SetHelpContext(this, 1038);
  setWindowTitle(QStringLiteral("Pinnwand"));
  setFixedSize(225, 164);
  SetDialogLook(*this);
  VCapTitle = NewDialogTitle(*this, QStringLiteral(" Neue Notiz erstellen..."), QString());
  MemoPin = new QPlainTextEdit(this);
  MemoPin->setObjectName(QStringLiteral("MemoPin"));
  MemoPin->setGeometry(8, 34, 174, 88);
  MemoPin->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  MemoPin->setTabChangesFocus(true);
  MarlevioPinBox1 = new TMarlevioPinBox(this);
  MarlevioPinBox1->move(190, 34);
  QPalette pal = MarlevioPinBox1->palette();
  pal.setColor(QPalette::Window, QColor(0xEBE9E2));
  MarlevioPinBox1->setPalette(pal);

  TVistaGradPanel* bar = NewDialogButtonPanel(*this);
  btnHelp = GlyphButton(bar, LetterGlyph(QStringLiteral("?")), QStringLiteral("Hilfe"), 24, 24);
  btnHelp->move(8, 6);
  btnOK = NewDialogButton(*bar, QStringLiteral("Speichern"), 61, 75);
  btnOK->SetDefault(true);
  btnCancel = NewDialogButton(*bar, QStringLiteral("Abbrechen"), 142, 75);
  btnCancel->SetCancel(true);

  Timer1.setInterval(300);
  GuardedConnect(&Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
  GuardedConnect(MemoPin, &QPlainTextEdit::textChanged, this, [this] {
    // The memo holds at most 200 characters, as typed.
    const QString text = MemoPin->toPlainText();
    if (text.size() > MaxNoteLength) {
      MemoPin->setPlainText(text.left(MaxNoteLength));
      MemoPin->moveCursor(QTextCursor::End);
    }
  });
  GuardedConnect(btnOK, &TVistaQuadButton::OnClick, this, [this] { btnOKClick(); });
  GuardedConnect(btnCancel, &TVistaQuadButton::OnClick, this, [this] { btnCancelClick(); });
  GuardedConnect(btnHelp, &TVistaQuadButton::OnClick, this, [this] { btnHelpClick(); });
}

void TFormPinBoardEdit::showEvent(QShowEvent* e)
{
  QDialog::showEvent(e);
  if (!e->spontaneous())
    Guard([this] { FormShow(); });
}

void TFormPinBoardEdit::hideEvent(QHideEvent* e)
{
  Timer1.stop();
  QDialog::hideEvent(e);
}

void TFormPinBoardEdit::FormShow()
{
  if (PinBoardMode == 2) {
    VCapTitle->SetCaption(QStringLiteral(" Notiz bearbeiten"));
    const TPinNote note = PinNoteFromLine(PinBoardString);
    FPin = note.Pin;
    FLeft = note.Left;
    FTop = note.Top;
    FText = note.Text;
    bool ok = false;
    const int pin = FPin.trimmed().toInt(&ok);
    MarlevioPinBox1->SetItemIndex(ok ? pin : 1);
    MemoPin->setPlainText(FText);
  } else {
    VCapTitle->SetCaption(QStringLiteral(" Neue Notiz erstellen..."));
    FPin = QStringLiteral("1");
    FLeft = QString::number(PinNewLeft);
    FTop = QString::number(PinNewTop);
    FText.clear();
    MemoPin->clear();
    MarlevioPinBox1->SetItemIndex(1);
  }
  MemoPin->setFocus();
  Timer1Timer();
  Timer1.start();
}

void TFormPinBoardEdit::Timer1Timer()
{
  btnOK->SetEnabled(!MemoPin->toPlainText().isEmpty());
}

void TFormPinBoardEdit::btnOKClick()
{
  if (MemoPin->toPlainText().isEmpty())
    return;
  // The pin picker allows only 1 ... 4; a stored pin outside keeps its number.
  const int pin = MarlevioPinBox1->ItemIndex();
  TPinNote note{QString::number(pin), FLeft, FTop, SingleLineText(MemoPin->toPlainText())};
  PinBoardString = PinNoteLine(note);
  done(MR::OK);
}

void TFormPinBoardEdit::btnCancelClick()
{
  done(MR::Cancel);
}

void TFormPinBoardEdit::btnHelpClick()
{
  ShowHelpTopic(1038);
}
