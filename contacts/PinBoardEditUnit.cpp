/*
 * Lets the user write or change one pin-board note and gives it back as a line in PinBoardString.
 * ShowInput takes an existing line apart, or starts an empty note at NewPlace, and fills the memo
 * and the pin picker. The note's place is not shown; it waits in FLeft and FTop until TakeInput
 * joins it with the new pin and text. The caller sets the mode, and the line or the place, before
 * the dialog is shown.
 */
#include "PinBoardEditUnit.h"

#include "ContactDialogParts.h"
#include "DialogLook.h"
#include "FuncUnit.h"
#include "Guard.h"
#include "KVT_Utils.h"
#include "MarlevioPinBox.h"
#include "PinRules.h"
#include "Services.h"
#include "VistaDraw.h"
#include "VistaGradPanel.h"
#include "VistaQuadButton.h"

#include <QPlainTextEdit>

TFormPinBoardEdit::TFormPinBoardEdit(QWidget* parent) : TNameDialog(parent)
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
  btnHelp = GlyphButton(bar, LoadResImage(QStringLiteral("BTN_HELP")), QStringLiteral("Hilfe"), 24, 24);
  btnHelp->move(8, 6);
  btnOK = NewDialogButton(*bar, QStringLiteral("Speichern"), 61, 75);
  btnOK->SetDefault(true);
  btnCancel = NewDialogButton(*bar, QStringLiteral("Abbrechen"), 142, 75);
  btnCancel->SetCancel(true);

  GuardedConnect(MemoPin, &QPlainTextEdit::textChanged, this, [this] {
    // The memo holds at most 200 characters, as typed.
    const QString text = MemoPin->toPlainText();
    // setPlainText emits textChanged again; the nested call finds 200 characters and stops. The
    // cursor would otherwise jump to the start.
    if (text.size() > MaxNoteLength) {
      MemoPin->setPlainText(text.left(MaxNoteLength));
      MemoPin->moveCursor(QTextCursor::End);
    }
  });
  WireNameDialog();
}

void TFormPinBoardEdit::ShowInput()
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
    // A pin that does not read as a number selects pin 1.
    MarlevioPinBox1->SetItemIndex(ok ? pin : 1);
    // The textChanged handler is active here, so a longer stored note is cut to 200 characters on
    // loading.
    MemoPin->setPlainText(FText);
  } else {
    VCapTitle->SetCaption(QStringLiteral(" Neue Notiz erstellen..."));
    FPin = QStringLiteral("1");
    FLeft = QString::number(NewPlace.x());
    FTop = QString::number(NewPlace.y());
    FText.clear();
    MemoPin->clear();
    MarlevioPinBox1->SetItemIndex(1);
  }
  MemoPin->setFocus();
}

bool TFormPinBoardEdit::InputAcceptable() const
{
  // Blanks count as text; just an empty memo is refused.
  return !MemoPin->toPlainText().isEmpty();
}

void TFormPinBoardEdit::TakeInput()
{
  // The pin picker allows only 1 ... 4; a stored pin outside keeps its number.
  const int pin = MarlevioPinBox1->ItemIndex();
  // Emptied first, so the caller's notice tells of this save alone.
  TextFit = {};
  // A note is one line of the board, hence the single-line form. The text comes last in that line,
  // so a "#" typed by the user does no harm.
  TPinNote note{QString::number(pin), FLeft, FTop, FitToWin1252(SingleLineText(MemoPin->toPlainText()), &TextFit)};
  PinBoardString = PinNoteLine(note);
}
