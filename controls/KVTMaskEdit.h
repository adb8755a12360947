#pragma once

// The time field of the appointment dialogs. A text that does not fit the mask is not
// answered with an error box the user must get past: the field is emptied and, only with
// ShowError, the beep and "Falsche Eingabe!" follow. The focus stays in the field.

#include "VistaControl.h"

#include <QLineEdit>

class TKVTMaskEdit : public TGuarded<QLineEdit> {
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

signals:
  // Fired after a wrong text was cleared (for forms that want to react).
  void OnValidateError();

protected:
  void focusOutEvent(QFocusEvent* e) override;
  void ValidateError();

private:
  bool FShowError = true;
  QString FEditMask;
};
