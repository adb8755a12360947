#include "KVTMaskEdit.h"

#include "GermanFormats.h"
#include "KVT_Utils.h"
#include "Services.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QTimer>

#include <algorithm>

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

bool TKVTMaskEdit::IsTimeMask() const
{
  const QString mask = FEditMask.section(u';', 0, 0).remove(u'!');
  return mask.size() == 5 && mask.at(2) == u':' && mask.count(u':') == 1 &&
         std::all_of(mask.begin(), mask.end(), [](QChar c) { return c == u':' || c == u'0' || c == u'9'; });
}

bool TKVTMaskEdit::IsBlank() const
{
  for (const QChar c : text())
    if (c.isLetterOrNumber())
      return false;
  return true;
}

QString TKVTMaskEdit::TimeText() const
{
  // Both minute places filled; the hours may have one digit. "14:3" is no time: the user
  // may have meant 14:30 as well as 14:03.
  const QString shown = displayText();
  if (shown.size() != 5 || shown.mid(3, 2).contains(u' '))
    return {};
  QTime time;
  if (!TryStrToTime(QString(shown).remove(u' '), time) || !time.isValid())
    return {};
  return time.toString(QStringLiteral("HH:mm"));
}

bool TKVTMaskEdit::AcceptInput()
{
  if (!IsTimeMask() || IsBlank())
    return true;
  const QString time = TimeText();
  if (!time.isEmpty()) {
    if (text() != time)
      setText(time);
    return true;
  }
  ShowMessageBox(QStringLiteral("Es wurde keine gültige Uhrzeit eingegeben!"), MB::ICONSTOP, MB::OK);
  setFocus(Qt::OtherFocusReason);
  selectAll();
  return false;
}

void TKVTMaskEdit::keyPressEvent(QKeyEvent* e)
{
  // One digit of hours, then the separator: the digit moves into place ("9:" -> "09:").
  const QString typed = e->text();
  const bool separator = typed == QStringLiteral(":") || typed == QStringLiteral(".") || typed == QStringLiteral(",");
  if (IsTimeMask() && separator && !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
    const int pos = hasSelectedText() ? selectionStart() : cursorPosition();
    if (pos <= 2) {
      // Positions count in the shown text, whose blanks text() leaves out.
      const QString shown = displayText();
      const QString hours = shown.left(pos).remove(u' ');
      if (hours.size() == 1)
        setText(u'0' + hours + u':' + shown.mid(3));
      if (!hours.isEmpty()) {
        setModified(true);
        setCursorPosition(3);
      }
      e->accept();
      return;
    }
  }
  TGuarded<QLineEdit>::keyPressEvent(e);
}

void TKVTMaskEdit::focusOutEvent(QFocusEvent* e)
{
  TGuarded<QLineEdit>::focusOutEvent(e);
  if (inputMask().isEmpty() || !isModified())
    return;
  if (IsTimeMask()) {
    const QString time = TimeText();
    if (!time.isEmpty() && text() != time) {
      setText(time);
      setModified(true);
    }
  }
  // Without the error box the text stays as typed: the buttons of the dialog name it.
  if (!FShowError || TextFitsMask())
    return;
  ValidateError();
  // Back into the field (after Qt has finished moving the focus), so the user can type
  // the time again.
  QTimer::singleShot(0, this, [this] {
    setFocus(Qt::OtherFocusReason);
    setCursorPosition(0);
  });
}
