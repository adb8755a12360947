// Chimewell: the tray reminder of Marlevio. One instance per user.
#include "ChimewellUnit.h"
#include "EndSignals.h"
#include "Errors.h"
#include "GermanFormats.h"
#include "Guard.h"
#include "HelpViewer.h"
#include "KVT_Utils.h"
#include "NumericLocale.h"
#include "PrintHelpUnit.h"
#include "RealServices.h"
#include "Services.h"
#include "SingleInstance.h"
#include "VarUnit.h"

#include <QApplication>
#include <QDir>

namespace {

constexpr char FrozenInstanceText[] =
    "Die Terminüberwachung wurde bereits gestartet, reagiert aber nicht. Beenden Sie das hängende "
    "Programm Chimewell in der Systemüberwachung und starten Sie die Terminüberwachung danach neu.";

} // namespace

int main(int argc, char** argv)
{
  QApplication app(argc, argv);
  // The application took the whole C locale from LANG; numbers in files stay "0.7".
  KeepNumbersInCLocale();
  InstallRealServices();
  SetHelpPrintRoute(PrintHelpPage);
  // Qt's own dialogs (file and folder choosers, their buttons) speak German like the rest.
  InstallGermanQtTranslation();
  QApplication::setApplicationName(QStringLiteral("Chimewell"));
  QGuiApplication::setDesktopFileName(QStringLiteral("org.marlevio.chimewell"));
  // The window lives on hidden behind the tray icon; only "Chimewell beenden" ends it.
  QApplication::setQuitOnLastWindowClosed(false);
  StayOutOfSavedSessions(app);

  TSingleInstance instance(QStringLiteral("Chimewell"));
  if (!instance.TryAcquire(500) && instance.HeldElsewhere()) {
    // Without a notification area a hidden window is out of reach otherwise: the running
    // one shows it. Only when it does not hear the ring is the user told that it runs.
    const TRingResult ring = RingRunningInstance(QStringLiteral("Chimewell"));
    if (ring == TRingResult::Heard)
      return 0;
    Services().Messages->MessageDlg(ring == TRingResult::NoAnswer
                                        ? QString::fromUtf8(FrozenInstanceText)
                                        : QStringLiteral("Die Terminüberwachung wurde bereits gestartet!"),
                                    TMsgDlgType::mtInformation, MB::OK);
    return 0;
  }
  // Another user's lock folder: said once, and the run goes on without the lock.
  if (!instance.IsHeld() && !instance.FolderProblem().isEmpty())
    Services().Messages->MessageDlg(instance.FolderProblem(), TMsgDlgType::mtWarning, MB::OK);
  SetGermanFormatSettings();
  bool ok = Guard([] { InitFolderNames(); });
  if (!ok)
    return 1;
  if (!QDir().mkpath(AppDir)) {
    Services().Messages->Beep();
    Services().Messages->MessageDlg(QStringLiteral("Verzeichnis für Programmdaten konnte nicht angelegt werden!"),
                                    TMsgDlgType::mtError, MB::OK);
    return 1;
  }
  IniFileName = AppDir + QStringLiteral("Chimewell.ini");
  std::unique_ptr<TFormChimewell> form;
  Guard([&] { form = std::make_unique<TFormChimewell>(); });
  if (!form)
    return 1;
  TInstanceDoorbell doorbell(QStringLiteral("Chimewell"), [&form] { Guard([&form] { form->ShowMain(); }); });
  doorbell.Listen();
  return app.exec();
}
