#include "KVTMaskEdit.h"

#include "Services.h"

#include <QFocusEvent>
#include <QTimer>

TKVTMaskEdit::TKVTMaskEdit(QWidget* parent) : TGuarded<QLineEdit>(parent) {}

QString TKVTMaskEdit::ToQtInputMask(const QString& delphiMask)
{
  // Sections: mask ; keep-literals ; blank character.
  const QStringList parts = delphiMask.split(u';');
  const QString mask = parts.value(0);
  QString qt;
  bool escaped = false;
  for (const QChar ch : mask) {
    if (escaped) {
      qt += u'\\';
      qt += ch;
      escaped = false;
      continue;
    }
    switch (ch.unicode()) {
    case '\\': escaped = true; break;
    case '!': break;
    case '0': qt += u'9'; break; // required digit
    case '9': qt += u'0'; break; // optional digit
    case '#': qt += u'#'; break; // digit or sign, optional
    case 'L': qt += u'A'; break; // required letter
    case 'l': qt += u'a'; break;
    case 'A': qt += u'N'; break; // required letter or digit
    case 'a': qt += u'n'; break;
    case 'C': qt += u'X'; break; // required character
    case 'c': qt += u'x'; break;
    case '>': qt += u'>'; break;
    case '<': qt += u'<'; break;
    default:
      // A literal; Qt would read some letters as mask characters, so escape them.
      if (QStringLiteral("AaNnXx9D0dHhBb#<>!").contains(ch))
        qt += u'\\';
      qt += ch;
    }
  }
  // Empty places are shown as blanks ("  :  "), whatever blank character the form names.
  return qt + QStringLiteral("; ");
}

void TKVTMaskEdit::SetEditMask(const QString& mask)
{
  FEditMask = mask;
  setInputMask(mask.isEmpty() ? QString() : ToQtInputMask(mask));
}

bool TKVTMaskEdit::TextFitsMask() const
{
  if (inputMask().isEmpty())
    return true;
  if (hasAcceptableInput())
    return true;
  // The literals alone: the user has emptied the field, which is allowed.
  for (const QChar c : text())
    if (c.isLetterOrNumber())
      return false;
  return true;
}

void TKVTMaskEdit::ValidateEdit()
{
  if (!inputMask().isEmpty() && isModified() && !TextFitsMask())
    ValidateError();
}

void TKVTMaskEdit::ValidateError()
{
  clear();
  setModified(false);
  emit OnValidateError();
  if (FShowError) {
    if (IMessages* messages = Services().Messages) {
      messages->Beep();
      messages->MessageDlg(QStringLiteral("Falsche Eingabe!"), TMsgDlgType::mtError, MB::OK);
    }
  }
}

void TKVTMaskEdit::focusOutEvent(QFocusEvent* e)
{
  TGuarded<QLineEdit>::focusOutEvent(e);
  if (inputMask().isEmpty() || !isModified() || TextFitsMask())
    return;
  ValidateError();
  // Back into the field (after Qt has finished moving the focus), so the user can type
  // the time again.
  QTimer::singleShot(0, this, [this] {
    setFocus(Qt::OtherFocusReason);
    setCursorPosition(0);
  });
}
