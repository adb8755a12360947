#pragma once

// What the small dialogs that ask for one name or note do alike (a group's name and
// picture, a document file's new name, a documents folder's name, a note of the pin
// board); each builds its own look and fields. OK follows the dialog's name rule with
// every change of a field's text, so Enter right after the last key acts on it, and checks
// it again when pressed; the 300 ms timer follows what no text change tells (the clipboard);
// OK closes with MR::OK once the name is stored where the caller reads it, Cancel with
// MR::Cancel, Help opens the window's help number (the one F1 opens). Only the first
// showing fills the fields: a restore after minimising shows the window again and must
// keep what was typed. The timer runs from then until the dialog closes; it also keeps
// the hint that says why OK is grey, where the dialog has one. What the fields held right
// after that first filling is what "typed input" is measured against (TypedInput.h): the
// end of the desktop session asks about a dialog whose fields differ, and "Ja" there is OK.

#include "TypedInput.h"

#include <QDialog>
#include <QStringList>
#include <QTimer>

#include <functional>

class QLabel;
class TVistaQuadButton;

class TNameDialog : public QDialog, public ITypedInput {
  Q_OBJECT

public:
  TVistaQuadButton* btnOK = nullptr;
  TVistaQuadButton* btnCancel = nullptr;
  TVistaQuadButton* btnHelp = nullptr;
  // Says why OK is grey, when the dialog has made one (MakeHintLabel).
  QLabel* LabelHint = nullptr;
  QTimer Timer1;
  // Set by a caller that writes what OK accepted before the dialog closes (a list file):
  // it runs after TakeInput; when it throws, the error box says why and the dialog stays
  // open with what was typed, to be saved again.
  std::function<void()> OnStore;

  // Fills the fields from what the caller set, then starts the rule's timer.
  void FormShow();
  void Timer1Timer();
  void btnOKClick();
  void btnCancelClick();
  void btnHelpClick();

  bool HoldsTypedInput() const override;
  bool StoreTypedInput() override;

protected:
  explicit TNameDialog(QWidget* parent);
  // Connects the three buttons, the timer and the text changes of the dialog's fields;
  // the dialog's constructor calls it once they exist.
  void WireNameDialog();

  // The red, wrapped hint under the field, placed by the dialog.
  QLabel* MakeHintLabel(QWidget* parent);

  virtual void ShowInput() = 0;
  virtual bool InputAcceptable() const = 0;
  // What the hint says while the input is refused (empty: nothing to say).
  virtual QString InputHint() const { return {}; }
  // Stores the accepted input where the caller reads it.
  virtual void TakeInput() = 0;

  void showEvent(QShowEvent* e) override;
  void done(int result) override;

private:
  bool FShownOnce = false;
  bool FFilled = false;
  QStringList FShownValues;
};
