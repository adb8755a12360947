#include "Guard.h"

#include "Errors.h"
#include "Services.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <exception>

namespace {

QString GuardApplicationTitle()
{
  const QString display = QGuiApplication::applicationDisplayName();
  return display.isEmpty() ? QCoreApplication::applicationName() : display;
}

} // namespace

void ShowDefaultError(const QString& text)
{
  // The error box is the last resort; nothing it does may escape into Qt's frames.
  try {
    if (IMessages* messages = Services().Messages)
      messages->MessageBox(text, GuardApplicationTitle(), MB::OK | MB::ICONSTOP);
  } catch (...) {
  }
}

bool Guard(const std::function<void()>& fn)
{
  try {
    fn();
    return true;
  } catch (const Exception& e) {
    ShowDefaultError(e.Message());
  } catch (const std::bad_alloc&) {
    ShowDefaultError(QStringLiteral("Zu wenig Arbeitsspeicher"));
  } catch (const std::exception& e) {
    ShowDefaultError(QString::fromLocal8Bit(e.what()));
  } catch (...) {
    ShowDefaultError(QStringLiteral("Unbekannter Fehler"));
  }
  return false;
}
