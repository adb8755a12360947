// Marlevio Organizer: one instance per user, the main window and the progress window.
#include "EndSignals.h"
#include "Guard.h"
#include "HelpViewer.h"
#include "KVT_Utils.h"
#include "PrintHelpUnit.h"
#include "RealServices.h"
#include "Services.h"
#include "MarlevioUnit.h"
#include "NumericLocale.h"
#include "ProgressUnit.h"
#include "SingleInstance.h"
#include "TypedInput.h"

#include <QApplication>
#include <QEvent>

#include <cstdlib>
#include <unistd.h>

namespace {

// A quit the program did not ask for itself (the session manager's end of a logout):
// Qt then closes every window, and the main window would ask its question to nobody.
class TOrganizerQuitFilter : public QObject {
public:
  explicit TOrganizerQuitFilter(TFormMarlevio& form) : QObject(&form), FForm(form) {}

protected:
  bool eventFilter(QObject* watched, QEvent* e) override
  {
    if (e->type() == QEvent::Quit && watched == QCoreApplication::instance())
      Guard([this] { FForm.EndWithoutQuestion(false); });
    return false;
  }

private:
  TFormMarlevio& FForm;
};

} // namespace

int main(int argc, char** argv)
{
  // Run as root, the map window's browser engine cannot start its sandbox. Its shared GL
  // context is made when the map first opens, so a run without the map loads no GL driver.
  if (::getuid() == 0)
    ::setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);
  QApplication app(argc, argv);
  // The application took the whole C locale from LANG; numbers in files stay "0.7".
  KeepNumbersInCLocale();
  InstallRealServices();
  SetHelpPrintRoute(PrintHelpPage);
  // Qt's own dialogs (file and folder choosers, their buttons) speak German like the rest.
  InstallGermanQtTranslation();
  // The application title, which error boxes carry. It is not set as the display name,
  // which the desktop would append to every window title.
  QApplication::setApplicationName(QString::fromUtf8(ApplicationTitleText));
  // The desktop entry the window belongs to (its icon and name in the task bar).
  QGuiApplication::setDesktopFileName(QStringLiteral("org.marlevio.organizer"));

  TSingleInstance instance(QStringLiteral("Marlevio"));
  if (!TakeInstanceGuard(instance))
    return 0;

  int result = 0;
  bool restart = false;
  {
    // The tabs not shown first are built after the first window has been painted.
    TFormMarlevio form(nullptr, TFormMarlevio::TTabBuild::AfterFirstPaint);
    FormMarlevio = &form;
    TFormProgress progress;
    FormProgress = &progress;
    // A logout, a shutdown or Ctrl+C in a terminal ends the run through the normal close,
    // so what every end writes reaches the disk; so does the session's own end.
    OnEndSignals(&form, [&form] { Guard([&form] { form.EndWithoutQuestion(); }); });
    app.installEventFilter(new TOrganizerQuitFilter(form));
    StayOutOfSavedSessions(app);
    // The session's manager lets the program ask before a logout goes on: a dialog holding
    // typed input is asked about (store, drop, or stay logged in). A manager that allows no
    // question, or a signal, ends the run as before: the dialogs close as with "Abbrechen".
    AskAboutTypedInputAtSessionEnd(&form, [&form] { form.SaveSettingsNow(); });
    // A start that cannot go on (a main folder, the password header or the data files,
    // a wrong password) has told the user why; the program then ends without a window.
    if (form.Start())
      result = app.exec();
    restart = form.RestartWanted();
    FormProgress = nullptr;
  }
  // After a restore the program starts again on the restored files, as it was started.
  // The window (and its title lock) is gone; the instance lock goes now, so the new
  // instance finds neither.
  if (restart) {
    instance.Release();
    if (!StartProgramAgain())
      Services().Messages->MessageDlg(QString::fromUtf8(RestartFailedText), TMsgDlgType::mtError, MB::OK);
  }
  return result;
}
