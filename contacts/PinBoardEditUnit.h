#pragma once

// The note dialog of the pin board: the note's text and pin. PinBoardString carries the
// note's line in (to edit) and out; the place of an edited note stays as it was. The
// dialog itself writes no file and does not touch the board: the caller's OnStore writes
// the note before the dialog closes. OK needs a text (the rule's timer and the buttons:
// NameDialog.h).

#include "NameDialog.h"
#include "PinRules.h"
#include "Win1252.h"

class QPlainTextEdit;
class TMarlevioPinBox;
class TVistaGradPanel;

class TFormPinBoardEdit : public TNameDialog {
  Q_OBJECT

public:
  explicit TFormPinBoardEdit(QWidget* parent = nullptr);

  int PinBoardMode = 1; // 1 new note, 2 edit a note
  QString PinBoardString;
  // Where a new note goes (NewPinPlace of the board).
  QPoint NewPlace{PinNewLeft, PinNewTop};
  // After OK: what fitting the typed note into the file changed (the caller's notice).
  TWin1252Fit TextFit;

  TVistaGradPanel* VCapTitle = nullptr;
  QPlainTextEdit* MemoPin = nullptr;
  TMarlevioPinBox* MarlevioPinBox1 = nullptr;
  static constexpr int MaxNoteLength = 200;

protected:
  void ShowInput() override;
  bool InputAcceptable() const override;
  void TakeInput() override;

private:
  QString FPin, FLeft, FTop, FText;
};
