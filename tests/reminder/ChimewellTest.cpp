#include "TermWatchFixture.h"

#include "AlarmUnit.h"
#include "ChimewellUnit.h"
#include "IniFile.h"
#include "ReminderSettings.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QPushButton>

TEST(ReminderSettings, DefaultsWithoutAFileAndOtherKeysKeptOnSave)
{
  const QString file = TestHome() + "/cfg/Chimewell.ini";
  QDir().mkpath(TestHome() + "/cfg");
  const TAlarmSettings d = LoadAlarmSettings(file);
  EXPECT_TRUE(d.MonitorActive && d.AlarmSoundOn && d.AlarmAnimated);
  EXPECT_FALSE(d.HideAttention);
  {
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("; eigene Notiz\n[Chimewell]\nAlarmton=0\nFremd=x\n");
  }
  TAlarmSettings s = LoadAlarmSettings(file);
  EXPECT_FALSE(s.AlarmSoundOn);
  s.HideAttention = true;
  s.MonitorActive = false;
  SaveAlarmSettings(file, s);
  const TIniFile ini(file);
  EXPECT_EQ(ini.ReadString("Chimewell", "Activate", "?"), "0");
  EXPECT_EQ(ini.ReadString("Chimewell", "Attention", "?"), "1");
  EXPECT_EQ(ini.ReadString("Chimewell", "Fremd", "?"), "x");
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_TRUE(f.readAll().startsWith("; eigene Notiz"));
}

TEST(ReminderSettings, ExecPathIsQuotedAsDesktopEntriesRequire)
{
  struct TCase {
    QString Path, Exec;
  };
  const std::vector<TCase> cases{
      {"/opt/Marlevio/Chimewell", "\"/opt/Marlevio/Chimewell\""},
      {"/home/a b/Chimewell", "\"/home/a b/Chimewell\""},
      {"/x/$HOME`id`/C", "\"/x/\\\\$HOME\\\\`id\\\\`/C\""},
      {"/x/100%/C", "\"/x/100%%/C\""},
      {"/x/\"q\"\n/C", "\"/x/\\\\\"q\\\\\"/C\""},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(DesktopExecQuote(c.Path), c.Exec) << c.Path.toStdString();
}

TEST(ReminderSettings, AutostartEntryWrittenRemovedAndAFailureReported)
{
  EXPECT_TRUE(ApplyAutostart(true, "/opt/Mar levio/Chimewell").isEmpty());
  ASSERT_TRUE(AutostartExists());
  QFile f(AutostartFileName());
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_TRUE(f.readAll().contains("\nExec=\"/opt/Mar levio/Chimewell\"\n"));
  f.close();
  EXPECT_TRUE(ApplyAutostart(false, "").isEmpty());
  EXPECT_FALSE(AutostartExists());
  // The autostart folder cannot be made (a file stands in its place): a text, no throw.
  const QString folder = QFileInfo(AutostartFileName()).absolutePath();
  QDir(folder).removeRecursively();
  QFile blocker(folder);
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  EXPECT_FALSE(ApplyAutostart(true, "/opt/Chimewell").isEmpty());
  QFile::remove(folder);
}

TEST(AlarmWindow, SlidesUpInStepsOfThreeToItsRestingPlace)
{
  TFakeServices fake;
  TTermData t;
  t.Termin_Date = "15.12.2026";
  t.Termin_Time = "23:30";
  t.Period = 60;
  for (const bool animated : {true, false}) {
    TFormAlarm alarm(t, true, animated);
    alarm.Start(QRect(0, 0, 1920, 1080), QRect(0, 0, 1920, 1040)); // task bar 40
    EXPECT_EQ(alarm.RestingTop(), 833);
    EXPECT_EQ(alarm.y(), animated ? 1080 : 833);
    int steps = 0;
    while (alarm.Sliding() && steps < 1000) {
      alarm.SlideStep();
      ++steps;
    }
    EXPECT_EQ(alarm.y(), animated ? 831 : 833);
    EXPECT_EQ(fake.Sound.Current, "WAVE_ALARM");
    EXPECT_TRUE(fake.Sound.Plays.back().Loop);
    alarm.StopButton()->click();
    EXPECT_FALSE(fake.Sound.Playing);
    EXPECT_FALSE(alarm.StopButton()->isEnabled());
  }
}

// The program's window on a fixture file: the alarm through the window, the flag in the
// file, the menu checks from the settings, and the settings file written at the end.
TEST_F(TTermWatchFixture, MainWindowRingsAndWritesItsSettingsAtTheEnd)
{
  IniFileName = Folder + "Chimewell.ini";
  Put(Term("000001", "15.12.2026", "10:00", "15.12.2026", "09:00"));
  TFormChimewell form;
  EXPECT_EQ(form.Legend(), "Es liegt heute 1 unerledigter Termin vor");
  QStringList captions;
  for (QAction* a : form.TrayMenu()->actions())
    if (!a->isSeparator())
      captions << a->text();
  EXPECT_EQ(captions, (QStringList{"Chimewell öffnen", "Automatisch mit Windows starten",
                                   "Überwachen der Termine aktivieren", "Alarmton bei Benachrichtigung",
                                   "Alarmfenster mit Einblendeffekt", "Hilfe zu Chimewell", "Information",
                                   "Chimewell beenden"}));
  Fake.Dialogs.PushResult(MR::OK);
  form.Watch().Tick();
  EXPECT_EQ(Fake.Dialogs.Shown, QStringList{"TFormAlarm"});
  EXPECT_FALSE(Stored("000001").Remind);
  form.Watch().Tick();
  EXPECT_EQ(form.Legend(), "Es liegen heute keine Termine vor");
  form.Settings().AlarmAnimated = false;
  form.ApplyAlarmSettings();
  EXPECT_FALSE(LoadAlarmSettings(IniFileName).AlarmAnimated);
  EXPECT_TRUE(Fake.Messages.Boxes.empty());
}
