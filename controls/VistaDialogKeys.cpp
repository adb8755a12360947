#include "VistaDialogKeys.h"

#include "Guard.h"
#include "VistaDialogFrame.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTextEdit>

#include <algorithm>
#include <vector>

namespace {

class TDialogKeyFilter : public QObject {
public:
  std::vector<IDialogKeyTarget*> Targets;

  bool eventFilter(QObject* receiver, QEvent* event) override
  {
    if (event->type() != QEvent::KeyPress || !receiver->isWidgetType())
      return false;
    auto* widget = static_cast<QWidget*>(receiver);
    // Qt offers an ignored key to each parent in turn; act only once, at the first
    // receiver, which is the focused widget (or the widget a test sent the key to).
    QWidget* focus = QApplication::focusWidget();
    if (focus && focus != widget)
      return false;
    auto* key = static_cast<QKeyEvent*>(event);
    // A held key repeats its press: one command per press, not one per repeat.
    if (key->isAutoRepeat() && DialogKeys::IsDialogKey(key->key(), key->modifiers()))
      return false;
    bool handled = false;
    Guard([&] { handled = DialogKeys::Dispatch(widget, key->key(), key->modifiers()); });
    return handled;
  }
};

TDialogKeyFilter* Filter()
{
  // Owned by the application object, so it is gone (and not made anew) after its end.
  static QPointer<TDialogKeyFilter> filter;
  static bool made = false;
  if (!made && qApp) {
    made = true;
    filter = new TDialogKeyFilter;
    filter->setParent(qApp);
    qApp->installEventFilter(filter);
  }
  return filter;
}

bool IsMultiLineEdit(QWidget* w)
{
  if (auto* edit = qobject_cast<QPlainTextEdit*>(w))
    return !edit->isReadOnly();
  if (auto* edit = qobject_cast<QTextEdit*>(w))
    return !edit->isReadOnly();
  return false;
}

} // namespace

namespace DialogKeys {

void Register(IDialogKeyTarget* target)
{
  // The dialogs' buttons register here, so every dialog opens with the frame's keys.
  DialogFrame::Install();
  if (auto* f = Filter())
    f->Targets.push_back(target);
}

void Unregister(IDialogKeyTarget* target)
{
  if (auto* f = Filter())
    std::erase(f->Targets, target);
}

bool IsDialogKey(int key, Qt::KeyboardModifiers modifiers)
{
  if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape)
    return !(modifiers & (Qt::AltModifier | Qt::ControlModifier));
  if (modifiers.testFlag(Qt::AltModifier) && !modifiers.testFlag(Qt::ControlModifier))
    return (key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_F1 && key <= Qt::Key_F10);
  return false;
}

bool FocusWantsKey(QWidget* focus, int key)
{
  if (!focus)
    return false;
  // An in-place editor of a list commits or cancels its edit with these keys.
  // (Item views keep their editors on the viewport.)
  if (QWidget* viewport = focus->parentWidget())
    if (auto* view = qobject_cast<QAbstractItemView*>(viewport->parentWidget()))
      if (view->viewport() == viewport)
        return true;
  if (auto* combo = qobject_cast<QComboBox*>(focus))
    if (combo->view() && combo->view()->isVisible())
      return true;
  const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
  if (enter && IsMultiLineEdit(focus))
    return true;
  // A widget can claim Enter for itself (an editor that starts a search, say).
  if (enter && focus->property("WantReturns").toBool())
    return true;
  return false;
}

bool Dispatch(QWidget* focus, int key, Qt::KeyboardModifiers modifiers)
{
  auto* f = Filter();
  if (!f || !focus || !IsDialogKey(key, modifiers) || FocusWantsKey(focus, key))
    return false;
  QWidget* window = focus->window();
  // A target may delete others (a click that closes the form): work on guarded copies.
  QList<QPointer<QWidget>> widgets;
  QList<IDialogKeyTarget*> targets;
  auto add = [&](IDialogKeyTarget* t) {
    QWidget* w = t->DialogKeyWidget();
    if (w && w->window() == window && !targets.contains(t)) {
      targets.append(t);
      widgets.append(w);
    }
  };
  for (IDialogKeyTarget* t : f->Targets)
    if (t->DialogKeyWidget() == focus)
      add(t);
  for (IDialogKeyTarget* t : f->Targets)
    add(t);

  TDialogKey dk{key, modifiers, false};
  for (qsizetype i = 0; i < targets.size() && !dk.Handled; ++i) {
    if (!widgets[i])
      continue;
    if (std::find(f->Targets.begin(), f->Targets.end(), targets[i]) == f->Targets.end())
      continue;
    targets[i]->DialogKey(dk);
  }
  return dk.Handled || dk.Acted;
}

} // namespace DialogKeys
