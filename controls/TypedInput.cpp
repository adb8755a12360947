#include "TypedInput.h"

#include "Guard.h"
#include "Services.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QSessionManager>
#include <QTextEdit>
#include <QWidget>

QStringList FieldValues(const QWidget& window)
{
  QStringList values;
  // findChildren walks in creation order, which stays the same for the life of a window.
  for (const QWidget* child : window.findChildren<QWidget*>()) {
    const QString name = child->objectName() + QLatin1Char(':');
    if (const auto* line = qobject_cast<const QLineEdit*>(child)) {
      // The line edit inside an editable list or a spin box is read through its owner.
      if (!qobject_cast<const QComboBox*>(child->parentWidget()) && !qobject_cast<const QAbstractSpinBox*>(child->parentWidget()))
        values << name + line->text();
    } else if (const auto* plain = qobject_cast<const QPlainTextEdit*>(child)) {
      if (!plain->isReadOnly())
        values << name + plain->toPlainText();
    } else if (const auto* text = qobject_cast<const QTextEdit*>(child)) {
      if (!text->isReadOnly())
        values << name + text->toHtml();
    } else if (const auto* combo = qobject_cast<const QComboBox*>(child)) {
      values << name + QString::number(combo->currentIndex()) + QLatin1Char('|') + combo->currentText();
    } else if (const auto* date = qobject_cast<const QDateTimeEdit*>(child)) {
      values << name + date->dateTime().toString(Qt::ISODate);
    } else if (const auto* spin = qobject_cast<const QSpinBox*>(child)) {
      // By value: a spin box writes its text only once it is shown.
      values << name + QString::number(spin->value());
    } else if (const auto* real = qobject_cast<const QDoubleSpinBox*>(child)) {
      values << name + QString::number(real->value(), 'g', 17);
    } else if (const auto* button = qobject_cast<const QAbstractButton*>(child)) {
      if (button->isCheckable())
        values << name + (button->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    }
  }
  return values;
}

QList<QWidget*> WindowsWithTypedInput()
{
  QList<QWidget*> windows;
  for (QWidget* window : QApplication::topLevelWidgets()) {
    const auto* input = dynamic_cast<ITypedInput*>(window);
    if (input && window->isVisible() && input->HoldsTypedInput())
      windows << window;
  }
  // The active modal window first: the one the user sees on top.
  if (QWidget* modal = QApplication::activeModalWidget(); modal && windows.removeOne(modal))
    windows.prepend(modal);
  return windows;
}

QString TypedInputQuestion(const QString& title)
{
  return QStringLiteral("Die Sitzung wird beendet. Im Fenster „%1“ stehen Eingaben, die noch nicht "
                        "gespeichert sind.\n\nSollen sie gespeichert werden? „Nein“ verwirft sie, "
                        "„Abbrechen“ bricht das Abmelden ab.")
      .arg(title);
}

TTypedInputAnswer AskAboutTypedInput(const QList<QWidget*>& windows)
{
  for (QWidget* window : windows) {
    auto* input = dynamic_cast<ITypedInput*>(window);
    if (!input || !input->HoldsTypedInput())
      continue;
    const int answer = Services().Messages->MessageDlg(TypedInputQuestion(window->windowTitle()),
                                                       TMsgDlgType::mtConfirmation, MB::YESNOCANCEL);
    if (answer == ID::YES) {
      // A refused or failed store keeps the window open with what was typed and has told
      // why: the session goes on, so nothing is lost after all.
      if (!input->StoreTypedInput() || (window->isVisible() && input->HoldsTypedInput()))
        return TTypedInputAnswer::Stay;
    } else if (answer != ID::NO) {
      return TTypedInputAnswer::Stay;
    }
  }
  return TTypedInputAnswer::Go;
}

void AskAboutTypedInputAtSessionEnd(QObject* context, std::function<void()> saved)
{
  GuardedConnect(qApp, &QGuiApplication::commitDataRequest, context, [saved = std::move(saved)](QSessionManager& manager) {
    // Interaction is asked for only when there is something to ask: the manager lets one
    // program ask at a time, and the others wait for it.
    const QList<QWidget*> typed = WindowsWithTypedInput();
    if (!typed.isEmpty() && manager.allowsInteraction()) {
      // cancel() calls the logout off; release() would tell the manager the program is
      // done and lets the logout go on, so it is only for the way on.
      if (AskAboutTypedInput(typed) == TTypedInputAnswer::Stay)
        manager.cancel();
      else
        manager.release();
    }
    if (saved)
      saved();
  });
}
