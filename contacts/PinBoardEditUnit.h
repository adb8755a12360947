#pragma once

// The note dialog of the pin board: the note's text and pin. PinBoardString carries the
// note's line in (to edit) and out; the place of an edited note stays as it was. The
// dialog writes no file and does not touch the board.

#include <QDialog>
#include <QTimer>

class QPlainTextEdit;
class TMarlevioPinBox;
class TVistaGradPanel;
class TVistaQuadButton;

class TFormPinBoardEdit : public QDialog {
  Q_OBJECT

public:
  explicit TFormPinBoardEdit(QWidget* parent = nullptr);

  int PinBoardMode = 1; // 1 new note, 2 edit a note
  QString PinBoardString;

  TVistaGradPanel* VCapTitle = nullptr;
  QPlainTextEdit* MemoPin = nullptr;
  TMarlevioPinBox* MarlevioPinBox1 = nullptr;
  TVistaQuadButton* btnHelp = nullptr;
  TVistaQuadButton* btnOK = nullptr;
  TVistaQuadButton* btnCancel = nullptr;
  QTimer Timer1;
  static constexpr int MaxNoteLength = 200;

  void FormShow();
  void Timer1Timer();
  void btnOKClick();
  void btnCancelClick();
  void btnHelpClick();

protected:
  void showEvent(QShowEvent* e) override;
  void hideEvent(QHideEvent* e) override;

private:
  QString FPin, FLeft, FTop, FText;
};
