/*
 * Watches the key presses of the whole application and passes F10 without Alt or Ctrl to the
 * dialog-key dispatcher as if Alt were held. EnsureF10HotKey installs the single filter, and
 * IsPlainF10 decides which presses qualify.
 */
#include "VistaHotKeys.h"

#include "VistaDialogKeys.h"

#include <Guard.h>

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>

namespace {

class TF10Filter final : public QObject {
public:
  using QObject::QObject;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override
  {
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
      return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (!IsPlainF10(*key))
      return false;
    auto* widget = static_cast<QWidget*>(watched);
    // Act once per key, at its first receiver, as the dialog-key dispatcher does.
    QWidget* focus = QApplication::focusWidget();
    if (focus && focus != widget)
      return false;
    // Stays false if the guarded call fails before assigning it, and the key then takes its normal
    // way.
    bool handled = false;
    Guard([&] {
      handled = DialogKeys::Dispatch(widget, Qt::Key_F10, key->modifiers() | Qt::AltModifier);
    });
    return handled;
  }
};

} // namespace

// Shift is not excluded, so Shift+F10 counts as well.
bool IsPlainF10(const QKeyEvent& event)
{
  return event.key() == Qt::Key_F10 &&
         !(event.modifiers() & (Qt::AltModifier | Qt::ControlModifier));
}

void EnsureF10HotKey()
{
  static QPointer<TF10Filter> filter;
  static bool made = false;
  // Without an application object nothing is marked as made, so a later call can still install the
  // filter.
  if (made || !qApp)
    return;
  made = true;
  filter = new TF10Filter(qApp);
  qApp->installEventFilter(filter);
}
