#pragma once

// The time field of the dialogs. With ShowError, a text that does not fit the mask is
// emptied when the field is left, with the beep and "Falsche Eingabe!", and the focus
// stays in the field. Without it the text stays as typed and the field may be left; the
// dialog's buttons refuse to act on a time that is none ("Es wurde keine gültige Uhrzeit
// eingegeben!"), so nothing is dropped or saved without a word.
//
// In a time mask the hours may be typed with one digit: the separator typed after it
// ("9:05", also "9.05") moves the digit into place, so the field shows "09:05".

#include "VistaControl.h"
#include "VistaInputCheck.h"

#include <QLineEdit>

class TKVTMaskEdit : public TGuarded<QLineEdit>, public ICheckedInput {
  Q_OBJECT

public:
  explicit TKVTMaskEdit(QWidget* parent = nullptr);

  bool ShowError() const { return FShowError; }
  void SetShowError(bool value) { FShowError = value; }

  // The mask in the notation the forms store ("!90:00;1;_"); set as the equivalent Qt mask.
  QString EditMask() const { return FEditMask; }
  void SetEditMask(const QString& mask);
  // Delphi mask -> Qt input mask: there "0" is a required digit and "9" an optional one,
  // in Qt the other way round; "!" (optional places shown as leading blanks) has no Qt
  // counterpart and is dropped; ";1" (literals kept in the text) is Qt's only way.
  static QString ToQtInputMask(const QString& delphiMask);

  // Whether the text fits the mask (an untouched, all-blank field counts as empty, not wrong).
  bool TextFitsMask() const;
  // Runs the check the field does when it loses the focus with a changed text.
  void ValidateEdit();

  // A mask of hours and minutes ("!90:00").
  bool IsTimeMask() const;
  // ICheckedInput: an empty field or a time (then shown as "hh:mm") passes.
  bool AcceptInput() override;

signals:
  // Fired after a wrong text was cleared (for forms that want to react).
  void OnValidateError();

protected:
  void focusOutEvent(QFocusEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void ValidateError();

private:
  // The text without the mask's blanks when it reads as a time, as "hh:mm"; else empty.
  QString TimeText() const;
  bool IsBlank() const;

  bool FShowError = true;
  QString FEditMask;
};
