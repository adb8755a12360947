// Pictures of the tray menu, the alarm card, the main window, the editor and the notice
// for a person to look at, taken on a display with a notification area (run under
// xvfb-run with trayer).
// Usage: chimewell_shots <output folder>
#include "AlarmUnit.h"
#include "RealServices.h"
#include "AttentionUnit.h"
#include "ChimewellTermEditUnit.h"
#include "ChimewellUnit.h"
#include "FuncUnit.h"
#include "GermanFormats.h"
#include "KVTDateEdit.h"
#include "KVTMaskEdit.h"
#include "NumericLocale.h"
#include "VarUnit.h"
#include "VistaCheckBox.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>

namespace {
// Lets timers and repaints run for about the given time, which a plain sleep would hold up. The
// time is cut down to full steps of 10 ms, so a value below 10 does nothing.
void Settle(int ms)
{
  for (int i = 0; i < ms / 10; ++i) {
    QCoreApplication::processEvents();
    QThread::msleep(10);
  }
}
} // namespace

int main(int argc, char** argv)
{
  // Unbuffered, so the progress lines are out at once even if a later step crashes.
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  QApplication app(argc, argv);
  KeepNumbersInCLocale(); // as the program does
  InstallRealServices();
  const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("screenshots");
  QDir().mkpath(out);
  SetGermanFormatSettings();
  // Declared before the form, so the folder is removed only after the form is destroyed.
  QTemporaryDir dir;
  SetDataFolder(dir.path() + "/");
  IniFileName = dir.path() + "/Chimewell.ini";
  QFile f(TermFileName);
  f.open(QIODevice::WriteOnly);
  f.close();
  const QString today = QDate::currentDate().toString("dd.MM.yyyy");
  TTermData t;
  t.Termin_ID = "000001";
  t.Termin_Date = today;
  t.Termin_Time = "14:30";
  t.Period = 45;
  t.Contact = "Müller & Söhne GmbH, Frau Özdemir";
  t.Description = "Angebot für die Jahreswartung besprechen.\r\nUnterlagen vom letzten Termin mitbringen.";
  t.Remind = true;
  t.Remind_Date = today;
  // Midnight has passed whenever this runs, so this reminder is due at once; the second one, at
  // 23:59, stays ahead until the day's last minute.
  t.Remind_Time = "00:00";
  // SaveTerm is given only the number, so the record itself has to be in CurrentTerm first.
  CurrentTerm = t;
  SaveTerm(t.Termin_ID);
  TTermData second = t;
  second.Termin_ID = "000002";
  second.Termin_Time = "16:00";
  second.Period = 90;
  second.Contact = "Ärztehaus Übersee, Dr. Weiß";
  second.Description = "Kontrolltermin";
  second.Remind_Time = "23:59";
  CurrentTerm = second;
  SaveTerm(second.Termin_ID);

  TFormChimewell form;
  QScreen* screen = QGuiApplication::primaryScreen();
  bool shot = false;
  // Set before any events are processed, so that no alarm can open modally and block the run.
  form.OnAlarmShown = [&](TFormAlarm& alarm) {
    alarm.show();
    // The slide is stepped to its end by hand, so both pictures show the card at rest.
    while (alarm.Sliding())
      alarm.SlideStep();
    Settle(500);
    // Window 0 is the whole screen with the card in its place; the grab below draws the card
    // alone.
    screen->grabWindow(0).save(out + "/alarm-window.png");
    alarm.grab().save(out + "/alarm-card.png");
    shot = true;
  };
  std::printf("tray available: %s\n", QSystemTrayIcon::isSystemTrayAvailable() ? "yes" : "no");
  // Has to come before the first Settle, which lets the poll run and could put the alarm into the
  // menu's picture.
  form.Watch().MonitorActive = false; // the alarm waits until the menu is taken
  Settle(800);
  QMenu* menu = form.TrayMenu();
  QRect tray = form.Tray()->geometry();
  // The tray icon's geometry can be invalid, depending on the platform; the menu then opens at a
  // fixed point near the top left.
  QPoint at = tray.isValid() ? tray.bottomLeft() : QPoint(20, 30);
  // Unlike exec, popup returns at once, so the picture can be taken while the menu is open.
  menu->popup(at);
  Settle(500);
  screen->grabWindow(0).save(out + "/tray-menu.png");
  menu->hide();
  Settle(200);
  form.Watch().MonitorActive = true;
  // Waits at least 3 seconds (300 times 10 ms) before giving up. The handler runs inside one of
  // these Settle calls, so its pictures are finished when the loop sees shot.
  for (int i = 0; i < 300 && !shot; ++i)
    Settle(10);
  std::printf("alarm shot: %s\n", shot ? "yes" : "no");

  form.ShowMain();
  Settle(400);
  form.grab().save(out + "/main-window.png");
  // The editor is handed no record, so the second appointment is loaded before it is built.
  LoadTerm("000002");
  {
    Chimewell::TFormTermEdit editor;
    bool hide = true;
    editor.HideAttention = &hide;
    editor.show();
    Settle(400);
    editor.grab().save(out + "/editor.png");
    // Moved four days on and to 10:00, the reminder goes along until the user sets it.
    editor.CheckRemind->SetChecked(true);
    editor.EditTermDate->setDate(editor.EditTermDate->date().addDays(4));
    editor.EditStartTime->setText(QStringLiteral("10:00"));
    Settle(300);
    editor.grab().save(out + "/editor-reminder-follows.png");
  }
  {
    TFormAttention notice;
    notice.show();
    Settle(300);
    notice.grab().save(out + "/notice.png");
  }
  form.Settings() = TAlarmSettings{};
  // The exit code speaks for the alarm alone: 1 means that its handler did not run within the
  // wait.
  return shot ? 0 : 1;
}
