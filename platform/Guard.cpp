#include "Guard.h"

#include "ErrorReasons.h"
#include "Errors.h"
#include "KVT_Utils.h"
#include "Services.h"

#include <QtDebug>

#include <exception>
#include <system_error>

QString ErrorMessage(const std::exception& e)
{
  if (const auto* own = dynamic_cast<const Exception*>(&e))
    return own->Message();
  if (dynamic_cast<const std::bad_alloc*>(&e))
    return QStringLiteral("Zu wenig Arbeitsspeicher");
  // The library's own text stays in the log for whoever looks into the fault.
  qWarning("%s", e.what());
  if (const auto* system = dynamic_cast<const std::system_error*>(&e)) {
    const std::error_category& category = system->code().category();
    if (category == std::generic_category() || category == std::system_category())
      return SystemErrorText(system->code().value());
  }
  return QStringLiteral("Ein unerwarteter Fehler ist aufgetreten; der Vorgang wurde abgebrochen.");
}

void ShowDefaultError(const QString& text)
{
  // The error box is the last resort; nothing it does may escape into Qt's frames.
  try {
    if (IMessages* messages = Services().Messages)
      messages->MessageBox(text, MessageBoxCaption(MB::ICONSTOP), MB::OK | MB::ICONSTOP);
  } catch (...) {
  }
}

bool Guard(const std::function<void()>& fn)
{
  try {
    fn();
    return true;
  } catch (const std::exception& e) {
    ShowDefaultError(ErrorMessage(e));
  } catch (...) {
    ShowDefaultError(QStringLiteral("Unbekannter Fehler"));
  }
  return false;
}
