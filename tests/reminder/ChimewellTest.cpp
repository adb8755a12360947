#include "TermWatchFixture.h"
#include "FolderHolder.h"
#include "TestMain.h"

#include "AlarmUnit.h"
#include "Errors.h"
#include "AttentionUnit.h"
#include "ChimewellTermEditUnit.h"
#include "ChimewellUnit.h"
#include "ImageButton.h"
#include "InfoUnit.h"
#include "KVTHintWindow.h"
#include "IniFile.h"
#include "MarlevioListbox.h"
#include "ReminderSettings.h"
#include "SingleInstance.h"
#include "VistaCheckBox.h"
#include "VistaDraw.h"
#include "VistaGroupBox.h"
#include "VistaQuadButton.h"
#include "VistaTitleBar.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QDeadlineTimer>
#include <QProcess>
#include <QThread>
#include <QMouseEvent>
#include <QHelpEvent>
#include <QSystemTrayIcon>

#include <algorithm>

namespace {

void ClickAt(QWidget* w, const QPoint& at)
{
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), w->mapToGlobal(QPointF(at)), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(w, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), w->mapToGlobal(QPointF(at)), Qt::LeftButton,
                      Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(w, &release);
}

void PressKey(QWidget* w, int key)
{
  QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier);
  QApplication::sendEvent(w, &e);
}

} // namespace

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
  // An entry of another Chimewell (a build tree, an older installation) names this one after.
  EXPECT_TRUE(AutostartNames("/opt/Mar levio/Chimewell"));
  EXPECT_TRUE(ApplyAutostart(true, "/usr/bin/Chimewell").isEmpty());
  EXPECT_TRUE(AutostartNames("/usr/bin/Chimewell"));
  EXPECT_FALSE(AutostartNames("/opt/Mar levio/Chimewell"));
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
    ClickAt(alarm.StopButton(), QPoint(8, 8));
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
  EXPECT_EQ(captions, (QStringList{"Chimewell öffnen", "Automatisch bei der Anmeldung starten",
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

// The desktop's notice beside the alarm tells what the card tells: the date and time span,
// the contact and the note, and only the lines that have a text.
TEST_F(TTermWatchFixture, TheDesktopNoticeGivesTimeContactAndNote)
{
  IniFileName = Folder + "Chimewell.ini";
  const struct {
    const char* Name;
    const char* Contact;
    const char* Note;
    const char* Body;
  } cases[] = {
      {"contact and note", "Frau Özdemir", "Vertrag\r\nmitbringen", "Frau Özdemir\nVertrag\nmitbringen"},
      {"note only", "", "Zahnarzt", "Zahnarzt"},
      {"contact only", "Herr Brandt", "", "Herr Brandt"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TTermData t = Term("000001", "15.12.2026", "23:30", "15.12.2026", "09:00");
    t.Period = 60;
    t.Contact = QString::fromUtf8(c.Contact);
    t.Description = QString::fromUtf8(c.Note);
    Put(t);
    TFormChimewell form;
    QStringList notices;
    form.OnNotify = [&](const QString& title, const QString& text) { notices << title << text; };
    Fake.Dialogs.PushResult(MR::OK);
    form.Watch().Tick();
    ASSERT_EQ(Fake.Dialogs.Shown.size(), 1);
    Fake.Dialogs.Shown.clear();
    QCoreApplication::processEvents();
    EXPECT_EQ(notices, (QStringList{"Termin 15.12.2026 23:30-00:30 Uhr", QString::fromUtf8(c.Body)}));
    form.Settings() = TAlarmSettings{};
  }
}

// The Delete key on a row of the list: the question first, the row's record removed on
// Yes, nothing at all while the organizer runs.
TEST_F(TTermWatchFixture, DeleteKeyInTheListRemovesTheRowAfterTheQuestion)
{
  IniFileName = Folder + "Chimewell.ini";
  struct TCase {
    const char* Name;
    bool Organizer;
    int Answer;
    bool Asked, Removed;
  } cases[] = {
      {"yes", false, ID::YES, true, true},
      {"no", false, ID::NO, true, false},
      {"organizer runs", true, ID::YES, false, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Put(Term("000001", "15.12.2026", "10:00", "15.12.2026", "11:00"));
    Put(Term("000002", "15.12.2026", "12:00", "15.12.2026", "13:00"));
    TFormChimewell form;
    ASSERT_EQ(form.List()->count(), 2);
    form.List()->setCurrentRow(1);
    std::unique_ptr<TWindowTitleLock> organizer;
    if (c.Organizer)
      organizer = std::make_unique<TWindowTitleLock>(QStringLiteral("Marlevio Organizer"));
    Fake.Messages.Boxes.clear();
    Fake.Sound.Plays.clear();
    Fake.Messages.Answers = {c.Answer};
    PressKey(form.List(), Qt::Key_Delete);
    EXPECT_EQ(Fake.Messages.Boxes.size(), c.Asked ? 1u : 0u);
    if (c.Asked) {
      EXPECT_EQ(Fake.Messages.Last().Text, "Soll dieser Termin wirklich entfernt werden?");
      EXPECT_EQ(Fake.Sound.Plays.front().Name, "WAVE_WARNING");
    }
    EXPECT_EQ(ReadTerms().size(), c.Removed ? 1 : 2);
    EXPECT_EQ(form.List()->count(), c.Removed ? 1 : 2);
    EXPECT_EQ(form.TitleBar()->Legende(), c.Removed ? "Es liegt heute 1 unerledigter Termin vor"
                                                    : "Es liegen heute 2 unerledigte Termine vor");
    EXPECT_TRUE(form.Polling());
    Fake.Messages.Answers.clear();
    form.Settings() = TAlarmSettings{};
  }
}

// Enter on a row opens the reminder's editor on that row's record with the poll stopped;
// a save rebuilds the list. A row whose record is gone opens nothing and refreshes.
TEST_F(TTermWatchFixture, EnterOnARowEditsItsRecordAndTheListFollows)
{
  IniFileName = Folder + "Chimewell.ini";
  Put(Term("000001", "15.12.2026", "10:00", "15.12.2026", "11:00"));
  Put(Term("000002", "15.12.2026", "12:00", "15.12.2026", "13:00"));
  TFormChimewell form;
  form.List()->setCurrentRow(0);
  bool polling = true;
  QString editedId;
  Fake.Dialogs.Push([&](QDialog& d) {
    auto& ed = static_cast<Chimewell::TFormTermEdit&>(d);
    polling = form.Polling();
    ed.FormShow();
    editedId = ed.TermID;
    ed.CheckStamp->SetChecked(true); // done: drops out of today's list
    ed.btnSaveClick();
    return ed.result();
  });
  PressKey(form.List(), Qt::Key_Return);
  EXPECT_EQ(Fake.Dialogs.Shown, QStringList{"TFormTermEdit"});
  EXPECT_FALSE(polling);
  EXPECT_EQ(editedId, "000001");
  EXPECT_TRUE(Stored("000001").Stamp);
  EXPECT_EQ(form.List()->count(), 1);
  EXPECT_TRUE(form.Polling());

  // The other program removed the last row's record: no editor, the list catches up.
  form.List()->setCurrentRow(0);
  ASSERT_TRUE(DeleteTerm("000002"));
  PressKey(form.List(), Qt::Key_Return);
  EXPECT_EQ(Fake.Dialogs.Shown.size(), 1);
  EXPECT_EQ(form.List()->count(), 0);
  EXPECT_EQ(form.TitleBar()->Legende(), "Es liegen heute keine Termine vor");
  EXPECT_TRUE(Fake.Messages.Boxes.empty());
  form.Settings() = TAlarmSettings{};
}

// The test platform has no notification area: the window shows like a normal program,
// "Schließen" puts it down to the task bar, and alarms still pop up.
TEST_F(TTermWatchFixture, WithoutATrayTheWindowShowsAndAlarmsStillPopUp)
{
  ASSERT_FALSE(QSystemTrayIcon::isSystemTrayAvailable());
  IniFileName = Folder + "Chimewell.ini";
  Put(Term("000001", "15.12.2026", "10:00", "15.12.2026", "09:30"));
  At(QTime(9, 29, 59));
  TFormChimewell form;
  EXPECT_TRUE(form.isVisible());
  EXPECT_FALSE(form.Tray()->isVisible());
  PressKey(&form, Qt::Key_Escape);
  EXPECT_TRUE(form.isMinimized() || form.windowState().testFlag(Qt::WindowMinimized));
  form.Watch().Tick();
  EXPECT_TRUE(Fake.Dialogs.Shown.isEmpty());
  At(QTime(9, 30));
  Fake.Dialogs.PushResult(MR::OK);
  form.Watch().Tick();
  EXPECT_EQ(Fake.Dialogs.Shown, QStringList{"TFormAlarm"});
  EXPECT_FALSE(Stored("000001").Remind);
  form.Settings() = TAlarmSettings{};
}

// The notice's answer is kept in the settings file, so a later start does not show it.
TEST_F(TTermWatchFixture, NoticeSwitchedOffStaysOffAfterARestart)
{
  IniFileName = Folder + "Chimewell.ini";
  Put(Term("000001", "15.12.2026", "10:00", "15.12.2026", "11:00"));
  TWindowTitleLock organizer(QStringLiteral("Marlevio Organizer"));
  auto editorThen = [&](bool tickNotice) {
    Fake.Dialogs.Push([](QDialog& d) {
      static_cast<Chimewell::TFormTermEdit&>(d).FormShow();
      return int(MR::Cancel);
    });
    if (tickNotice)
      Fake.Dialogs.Push([](QDialog& d) {
        auto& notice = static_cast<TFormAttention&>(d);
        notice.CheckBoxAttention->SetChecked(true);
        notice.done(MR::OK);
        return int(MR::OK);
      });
  };
  {
    TFormChimewell form;
    form.List()->setCurrentRow(0);
    editorThen(true);
    form.EditSelected();
    EXPECT_EQ(Fake.Dialogs.Shown, (QStringList{"TFormTermEdit", "TFormAttention"}));
    form.ApplyAlarmSettings();
  }
  EXPECT_TRUE(LoadAlarmSettings(IniFileName).HideAttention);
  Fake.Dialogs.Shown.clear();
  TFormChimewell again;
  again.List()->setCurrentRow(0);
  editorThen(false);
  again.EditSelected();
  EXPECT_EQ(Fake.Dialogs.Shown, QStringList{"TFormTermEdit"});
  again.Settings() = TAlarmSettings{};
}

// "Einstellungen": the dialog starts from the flags; "Speichern" takes its boxes over,
// "Abbrechen" leaves the flags alone. Monitoring off shows in the tray's tip and symbol.
TEST_F(TTermWatchFixture, SettingsDialogTakesItsBoxesOnlyOnSave)
{
  IniFileName = Folder + "Chimewell.ini";
  TFormChimewell form;
  TVistaQuadButton* settings = nullptr;
  for (TVistaQuadButton* b : form.findChildren<TVistaQuadButton*>())
    if (b->Caption() == "Einstellungen")
      settings = b;
  ASSERT_NE(settings, nullptr);
  for (const int result : {MR::Cancel, MR::OK}) {
    SCOPED_TRACE(result == MR::OK ? "Speichern" : "Abbrechen");
    bool startedFromFlags = false;
    Fake.Dialogs.Push([&](QDialog& d) {
      auto& dlg = static_cast<TFormConfig&>(d);
      startedFromFlags = dlg.CheckActivate->Checked() && dlg.CheckAlarmton->Checked() &&
                         dlg.CheckAnimate->Checked() && !dlg.CheckAutostart->Checked();
      dlg.CheckActivate->SetChecked(false);
      dlg.CheckAlarmton->SetChecked(false);
      dlg.CheckAutostart->SetChecked(true);
      return result;
    });
    settings->PerformClick();
    EXPECT_TRUE(startedFromFlags);
    const bool saved = result == MR::OK;
    EXPECT_EQ(form.Settings().MonitorActive, !saved);
    EXPECT_EQ(form.Settings().AlarmSoundOn, !saved);
    EXPECT_TRUE(form.Settings().AlarmAnimated);
    EXPECT_EQ(form.AutostartOn, saved);
    EXPECT_EQ(AutostartExists(), saved) << "written at \"Speichern\", not at the end";
    EXPECT_EQ(form.Tray()->toolTip(), saved ? "Chimewell ist deaktiviert" : "Chimewell ist aktiviert");
    const QImage shown = form.Tray()->icon().pixmap(32, 32).toImage().convertToFormat(QImage::Format_ARGB32);
    // Through a pixmap as the tray gets it: the round trip over premultiplied alpha moves
    // half-transparent pixels by one step.
    const QImage entry =
        LoadResPixmap(saved ? "CWICO_INACTIVE" : "CWICO_ACTIVE").toImage().convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(shown, entry);
  }
  form.AutostartOn = false;
  form.Settings() = TAlarmSettings{};
}

// The autostart entry follows "Speichern" and the tray menu's toggle at once: a program
// that is killed or never quits keeps the wish. A folder that cannot take the entry is
// told, and the flag then says what is there. The entry as written:
// <build>/screenshots/chimewell-autostart.desktop.
TEST_F(TTermWatchFixture, TheAutostartEntryIsWrittenWhenTheSettingIsSaved)
{
  IniFileName = Folder + "Chimewell.ini";
  TFormChimewell form;
  auto save = [&](bool autostart) {
    Fake.Dialogs.Push([autostart](QDialog& d) {
      static_cast<TFormConfig&>(d).CheckAutostart->SetChecked(autostart);
      return int(MR::OK);
    });
    for (TVistaQuadButton* b : form.findChildren<TVistaQuadButton*>())
      if (b->Caption() == "Einstellungen")
        b->PerformClick();
  };
  save(true);
  ASSERT_TRUE(AutostartExists());
  QFile entry(AutostartFileName());
  ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
  const QByteArray text = entry.readAll();
  entry.close();
  // The entry as "Speichern" left it, for a person to look at.
  QDir().mkpath(TestBinaryDir() + "/screenshots");
  QFile copy(TestBinaryDir() + "/screenshots/chimewell-autostart.desktop");
  EXPECT_TRUE(copy.open(QIODevice::WriteOnly | QIODevice::Truncate) && copy.write(text) == text.size());
  copy.close();
  EXPECT_TRUE(text.startsWith("[Desktop Entry]\n")) << text.constData();
  EXPECT_TRUE(text.contains("\nExec=" + DesktopExecQuote(QCoreApplication::applicationFilePath()).toUtf8() + "\n"))
      << text.constData();
  save(false);
  EXPECT_FALSE(AutostartExists());
  QAction* toggle = nullptr;
  for (QAction* a : form.TrayMenu()->actions())
    if (a->text() == "Automatisch bei der Anmeldung starten")
      toggle = a;
  ASSERT_NE(toggle, nullptr);
  form.RefreshMenuChecks(); // as the menu does before it opens
  toggle->trigger();
  EXPECT_TRUE(form.AutostartOn);
  EXPECT_TRUE(AutostartExists()) << "the tray menu's toggle too";
  form.RefreshMenuChecks();
  toggle->trigger();
  EXPECT_FALSE(AutostartExists());
  EXPECT_TRUE(Fake.Messages.Boxes.empty()) << Fake.Messages.Texts().join('\n').toStdString();

  const QString folder = QFileInfo(AutostartFileName()).absolutePath();
  QDir(folder).removeRecursively();
  QFile blocker(folder);
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  save(true);
  ASSERT_EQ(Fake.Messages.Boxes.size(), 1u);
  EXPECT_TRUE(Fake.Messages.Last().Text.startsWith("Der Autostart-Eintrag konnte nicht geschrieben werden.\n\n"));
  EXPECT_FALSE(form.AutostartOn) << "the flag says what is there";
  QFile::remove(folder);
  form.Settings() = TAlarmSettings{};
}

// Every caption of the settings dialog lies inside its group box, with the box's own margin
// on the right as on the left; the picture is saved for a look.
TEST(ChimewellSettingsDialog, EveryCaptionStaysInsideItsGroupBox)
{
  TFakeServices fake;
  fake.Sound.Output = false; // the notice line shows too
  TFormConfig dialog;
  dialog.show();
  const QString shots = TestBinaryDir() + "/screenshots/";
  QDir().mkpath(shots);
  EXPECT_TRUE(dialog.grab().save(shots + "chimewell-settings.png"));
  for (TVistaGroupBox* box : dialog.findChildren<TVistaGroupBox*>()) {
    SCOPED_TRACE(box->objectName().toStdString());
    EXPECT_LE(box->geometry().right(), dialog.width() - 1);
    for (QWidget* child : box->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
      if (!child->isVisibleTo(&dialog))
        continue;
      QRect used = child->geometry();
      // A label's text may be wider than the label: the text is what must fit.
      if (auto* label = qobject_cast<QLabel*>(child))
        used.setWidth(std::max(used.width(), label->fontMetrics().horizontalAdvance(label->text())));
      SCOPED_TRACE(child->metaObject()->className());
      EXPECT_LE(used.right(), box->width() - 1 - used.left()) << "its right margin is smaller than its left";
    }
  }
}

// Without an audio output the alarm sound cannot play: the settings say so in one line,
// and only then.
TEST(ChimewellSettingsDialog, SaysSoWhenNoSoundCanPlay)
{
  TFakeServices fake;
  for (const bool output : {false, true}) {
    SCOPED_TRACE(output ? "with an audio output" : "without one");
    fake.Sound.Output = output;
    TFormConfig dialog;
    dialog.show();
    ASSERT_NE(dialog.LabelNoSound, nullptr);
    EXPECT_EQ(dialog.LabelNoSound->isVisible(), !output);
    EXPECT_TRUE(dialog.LabelNoSound->text().contains("Audioausgabe"));
    // One line, whole inside its group box.
    const QRect line = dialog.LabelNoSound->geometry();
    EXPECT_LE(dialog.LabelNoSound->fontMetrics().horizontalAdvance(dialog.LabelNoSound->text()), line.width());
    EXPECT_TRUE(dialog.LabelNoSound->parentWidget()->rect().contains(line));
  }
}

namespace {

QAction* MenuAction(TFormChimewell& form, const QString& caption)
{
  for (QAction* a : form.TrayMenu()->actions())
    if (a->text() == caption)
      return a;
  return nullptr;
}

} // namespace

// A failure inside the poll (every read of the file fails) shows its box once, after the
// tick returned, and the poll is armed again after every tick; when the file reads again
// the next alarm rings.
TEST_F(TTermWatchFixture, ThePollGoesOnAfterAFailureAndTellsItOnce)
{
  IniFileName = Folder + "Chimewell.ini";
  Put(Term("000001", "15.12.2026", "11:00", "15.12.2026", "10:00"));
  At(QTime(9, 59, 50));
  TFormChimewell form;
  bool failing = true;
  form.Watch().ReadTermFile = [&](const QDate&) {
    if (failing)
      throw EReadError();
    return ReadTerms();
  };
  for (int s = 0; s < 5; ++s) {
    form.Watch().Invalidate();
    Fake.Clock.Advance(std::chrono::seconds(1));
    EXPECT_EQ(form.PollTick(), TTermWatch::TTickResult::Failed);
    EXPECT_TRUE(form.Polling());
    QCoreApplication::processEvents();
  }
  ASSERT_EQ(Fake.Messages.Boxes.size(), 1u);
  EXPECT_EQ(Fake.Messages.Last().Text, "Stream-Lesefehler");
  failing = false;
  Fake.Dialogs.PushResult(MR::OK);
  At(QTime(10, 0));
  EXPECT_EQ(form.PollTick(), TTermWatch::TTickResult::Alarm);
  EXPECT_EQ(Fake.Dialogs.Shown, QStringList{"TFormAlarm"});
  EXPECT_TRUE(form.Polling());
  EXPECT_FALSE(Stored("000001").Remind);
  QCoreApplication::processEvents();
  EXPECT_EQ(Fake.Messages.Boxes.size(), 1u);
  form.Settings() = TAlarmSettings{};
}

// The close event, the quit signal and the session's log-off all end the program; the
// settings are applied once, and a failing write shows its box once.
TEST_F(TTermWatchFixture, SettingsAreWrittenOnceAtTheEnd)
{
  IniFileName = Folder + "Chimewell.ini";
  for (const bool fails : {false, true}) {
    SCOPED_TRACE(fails ? "failing writer" : "writer");
    Fake.Messages.Boxes.clear();
    TFormChimewell form;
    int writes = 0;
    form.WriteSettings = [&](const QString& file, const TAlarmSettings& s) {
      ++writes;
      if (fails)
        throw EFCreateError(file, QStringLiteral("Auf dem Datenträger ist nicht genügend Speicherplatz verfügbar."));
      SaveAlarmSettings(file, s);
    };
    form.Settings().AlarmSoundOn = false;
    form.close();
    QMetaObject::invokeMethod(qApp, "aboutToQuit", Qt::DirectConnection);
    form.SessionEnding();
    EXPECT_EQ(writes, 1);
    EXPECT_EQ(Fake.Messages.Boxes.size(), fails ? 1u : 0u);
    if (!fails) {
      EXPECT_FALSE(LoadAlarmSettings(IniFileName).AlarmSoundOn);
    }
    // A log-off that was cancelled, a setting changed, the end again: written again.
    form.Settings().AlarmAnimated = !form.Settings().AlarmAnimated;
    form.SessionEnding();
    EXPECT_EQ(writes, 2);
    form.WriteSettings = SaveAlarmSettings;
    form.Settings() = TAlarmSettings{};
  }
}

// With a notification area: the window starts hidden behind its icon; a click on the
// icon shows it and takes the icon away; minimizing and losing the focus to another
// program hide it again and bring the icon back; a dialog of its own keeps it shown.
TEST_F(TTermWatchFixture, TheWindowAndTheTrayIconTakeTurns)
{
  IniFileName = Folder + "Chimewell.ini";
  TFormChimewell form;
  form.TrayAvailable = [] { return true; };
  form.HideToTray();
  EXPECT_FALSE(form.isVisible());
  EXPECT_TRUE(form.TrayIconShown());

  auto shown = [&] {
    form.ShowMain();
    QCoreApplication::processEvents();
    EXPECT_TRUE(form.isVisible());
    EXPECT_FALSE(form.TrayIconShown());
  };
  shown();
  form.showMinimized();
  QCoreApplication::processEvents();
  EXPECT_FALSE(form.isVisible()) << "minimized into the tray";
  EXPECT_TRUE(form.TrayIconShown());

  shown();
  QApplication::setActiveWindow(&form);
  TFormConfig dialog(&form);
  dialog.show();
  QApplication::setActiveWindow(&dialog);
  QCoreApplication::processEvents();
  EXPECT_TRUE(form.isVisible()) << "its own dialog took the focus";
  dialog.hide();
  QApplication::setActiveWindow(&form);
  QCoreApplication::processEvents();
  EXPECT_TRUE(form.isVisible());

  QApplication::setActiveWindow(nullptr); // another program took the focus
  QCoreApplication::processEvents();
  EXPECT_FALSE(form.isVisible());
  EXPECT_TRUE(form.TrayIconShown());

  // "Schließen" hides it as well.
  shown();
  PressKey(&form, Qt::Key_Escape);
  EXPECT_FALSE(form.isVisible());
  EXPECT_TRUE(form.TrayIconShown());
  form.Settings() = TAlarmSettings{};
}

// Autostart before the panel: no notification area at start, so the window shows; when
// one appears, Chimewell moves into it as if it had been there; when it goes away again
// the window comes back, so the program can still be reached and ended.
TEST_F(TTermWatchFixture, ANotificationAreaThatAppearsLaterIsMovedInto)
{
  IniFileName = Folder + "Chimewell.ini";
  bool tray = false;
  TFormChimewell form;
  form.TrayAvailable = [&] { return tray; };
  EXPECT_TRUE(form.isVisible());
  EXPECT_FALSE(form.TrayIconShown());
  form.PollTick();
  EXPECT_TRUE(form.isVisible());
  tray = true;
  form.PollTick();
  EXPECT_FALSE(form.isVisible());
  EXPECT_TRUE(form.TrayIconShown());
  EXPECT_TRUE(form.Polling());
  tray = false;
  form.PollTick();
  EXPECT_TRUE(form.isVisible());
  EXPECT_FALSE(form.TrayIconShown());
  form.Settings() = TAlarmSettings{};
}

// The window comes up whole on every screen: centred on the free area (below a panel,
// on a second screen), and on a screen too low for it with a shorter list.
TEST(ChimewellWindow, OpensFullyOnTheScreen)
{
  struct TCase {
    const char* Name;
    QRect Available;
  } cases[] = {
      {"1024 x 768, panel at the bottom", QRect(0, 0, 1024, 738)},
      {"1024 x 768, panel at the top", QRect(0, 28, 1024, 740)},
      {"1920 x 1080 right of another screen", QRect(1920, 0, 1920, 1040)},
      {"800 x 600", QRect(0, 0, 800, 600)},
      {"640 x 400", QRect(0, 0, 640, 400)},
  };
  const QMargins frame(4, 30, 4, 4);
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const QRect place = TFormChimewell::WindowPlace(QSize(569, 444), c.Available, frame);
    const QRect outer = place.marginsAdded(frame);
    EXPECT_TRUE(c.Available.contains(outer)) << outer.x() << "," << outer.y() << " " << outer.width() << "x"
                                             << outer.height();
    EXPECT_EQ(place.width(), 569);
    EXPECT_EQ(place.height(), std::min(444, c.Available.height() - 34));
    if (place.height() == 444) {
      EXPECT_LE(std::abs(outer.center().y() - c.Available.center().y()), 1);
    }
  }
}

TEST_F(TTermWatchFixture, AShortWindowStillShowsItsButtons)
{
  IniFileName = Folder + "Chimewell.ini";
  TFormChimewell form;
  form.setFixedHeight(TFormChimewell::MinimumHeight);
  form.LayoutControls();
  EXPECT_EQ(form.List()->geometry().bottom() + 1 + 6 + 35, TFormChimewell::MinimumHeight);
  for (TVistaQuadButton* b : form.findChildren<TVistaQuadButton*>()) {
    const QRect r(b->mapTo(&form, QPoint(0, 0)), b->size());
    EXPECT_TRUE(form.rect().contains(r)) << b->Caption().toStdString();
  }
  form.Settings() = TAlarmSettings{};
}

// The tray menu's help opens Chimewell's own start page and says so when it is missing;
// "Information" shows Chimewell's about box; the hints are the library's hint window;
// no caption speaks of Windows.
TEST_F(TTermWatchFixture, HelpAboutBoxHintsAndLinuxWords)
{
  IniFileName = Folder + "Chimewell.ini";
  TFormChimewell form;
  QAction* help = MenuAction(form, "Hilfe zu Chimewell");
  ASSERT_NE(help, nullptr);
  help->trigger();
  EXPECT_EQ(Fake.Help.Contexts, std::vector<int>{0});
  EXPECT_TRUE(Fake.Messages.Boxes.empty());
  Fake.Help.Result = false;
  help->trigger();
  ASSERT_EQ(Fake.Messages.Boxes.size(), 1u);
  EXPECT_EQ(Fake.Messages.Last().Text, "Die Hilfedatei wurde nicht gefunden!");

  QString caption;
  QSize size;
  QString name;
  Fake.Dialogs.Push([&](QDialog& d) {
    auto& box = static_cast<TFormInfo&>(d);
    caption = box.windowTitle();
    size = box.size();
    name = box.LabelName->text();
    EXPECT_EQ(box.Program(), TInfoProgram::Chimewell);
    EXPECT_EQ(box.LabelName->font().pixelSize(), 19);
    EXPECT_FALSE(box.ImageIcon->pixmap().isNull());
    return int(MR::OK);
  });
  MenuAction(form, "Information")->trigger();
  EXPECT_EQ(Fake.Dialogs.Shown, QStringList{"FormInfo"});
  EXPECT_EQ(caption, "Chimewell-Info");
  EXPECT_EQ(size, QSize(345, 174));
  EXPECT_EQ(name, "Chimewell");

  TFormAlarm alarm(Term("000001", "15.12.2026", "10:00", "15.12.2026", "09:00"), false, false);
  alarm.show();
  QHelpEvent hint(QEvent::ToolTip, QPoint(4, 4), alarm.StopButton()->mapToGlobal(QPoint(4, 4)));
  QApplication::sendEvent(alarm.StopButton(), &hint);
  ASSERT_NE(CurrentHintWindow(), nullptr);
  EXPECT_TRUE(CurrentHintWindow()->isVisible());
  EXPECT_EQ(CurrentHintWindow()->Caption(), "Alarmton aus");

  TFormConfig dialog;
  QStringList texts;
  for (QAction* a : form.TrayMenu()->actions())
    texts << a->text();
  for (TVistaCheckBox* box : dialog.findChildren<TVistaCheckBox*>())
    texts << box->Caption();
  EXPECT_TRUE(texts.contains("Automatisch bei der Anmeldung starten"));
  EXPECT_EQ(dialog.CheckAutostart->Caption(), "Automatisch bei der Anmeldung starten");
  for (const QString& t : texts)
    EXPECT_FALSE(t.contains("Windows")) << t.toStdString();
  form.Settings() = TAlarmSettings{};
}

// The acknowledgement of an alarm cannot be written (the disk refuses): one box, the next
// alarm rings in its minute, the poll runs on; the flags are written once the disk
// takes writes again.
TEST_F(TTermWatchFixture, AFailedAcknowledgementShowsOneBoxAndTheNextAlarmRings)
{
  IniFileName = Folder + "Chimewell.ini";
  Put(Term("000001", "15.12.2026", "08:00", "15.12.2026", "08:00", false)); // the first 504 bytes
  Put(Term("000002", "15.12.2026", "11:00", "15.12.2026", "10:00"));
  Put(Term("000003", "15.12.2026", "12:00", "15.12.2026", "10:01"));
  At(QTime(9, 59, 59));
  TFormChimewell form;
  QStringList rang;
  Fake.Dialogs.Push([&](QDialog&) {
    rang << Fake.Clock.Now().time().toString();
    return int(MR::OK);
  });
  Fake.Dialogs.Push([&](QDialog&) {
    rang << Fake.Clock.Now().time().toString();
    return int(MR::OK);
  });
  {
    const TFileSizeLimit full(TTermData::Size);
    for (int s = 0; s <= 62; ++s) {
      Fake.Clock.Advance(std::chrono::seconds(1));
      form.PollTick();
      EXPECT_TRUE(form.Polling());
      QCoreApplication::processEvents();
    }
  }
  EXPECT_EQ(rang, (QStringList{"10:00:00", "10:01:00"}));
  ASSERT_EQ(Fake.Messages.Boxes.size(), 1u);
  EXPECT_TRUE(Fake.Messages.Last().Text.startsWith("Datei ")) << Fake.Messages.Last().Text.toStdString();
  EXPECT_TRUE(Stored("000002").Remind);
  Fake.Clock.Advance(std::chrono::seconds(1));
  form.PollTick();
  EXPECT_FALSE(Stored("000002").Remind);
  EXPECT_FALSE(Stored("000003").Remind);
  EXPECT_EQ(Fake.Dialogs.Shown.size(), 2);
  form.Settings() = TAlarmSettings{};
}

// A change over several files that cannot be finished now: the window says so above the
// list (reading goes on), and the tick that finishes the change takes the notice away.
TEST_F(TTermWatchFixture, AnUnfinishedChangeIsShownAboveTheListUntilATickFinishesIt)
{
  IniFileName = Folder + "Chimewell.ini";
  Put(Term("000001", "15.12.2026", "10:00", "15.12.2026", "09:00"));
  // Neither the temporary nor its file: the rename cannot be told done until the file is there.
  QFile journal(Folder + "Marlevio.jnl");
  ASSERT_TRUE(journal.open(QIODevice::WriteOnly));
  journal.write("Marlevio-Journal 2\nArt Wiederherstellung\nR Marlevio.tas.~mlvaaaaaaaa.tmp\nEnde\n");
  journal.close();
  TFormChimewell form;
  const auto* label = form.findChild<QLabel*>("LabelWaitingChange");
  ASSERT_NE(label, nullptr);
  EXPECT_TRUE(form.WaitingNotice().contains("das Wiederherstellen von Daten")) << form.WaitingNotice().toStdString();
  EXPECT_TRUE(label->isVisibleTo(&form));
  EXPECT_GE(form.List()->geometry().top(), label->geometry().bottom());
  EXPECT_GE(label->height(), label->heightForWidth(label->width())) << "every line of the notice shows";
  EXPECT_EQ(form.List()->count(), 1);

  QFile tasks(Folder + "Marlevio.tas");
  ASSERT_TRUE(tasks.open(QIODevice::WriteOnly));
  tasks.close();
  form.PollTick();
  EXPECT_TRUE(form.WaitingNotice().isEmpty());
  EXPECT_FALSE(label->isVisibleTo(&form));
  EXPECT_EQ(form.List()->geometry().top(), 61);
  EXPECT_FALSE(QFileInfo::exists(Folder + "Marlevio.jnl"));
}

// A file that cannot be read is no empty day: the box once, the reason above the list and
// a legend that says so, until a tick reads the file again and rings what is due. Picture:
// <build>/screenshots/chimewell-read-failure.png.
TEST_F(TTermWatchFixture, AnUnreadableFileIsShownAboveTheListUntilItReads)
{
  IniFileName = Folder + "Chimewell.ini";
  Put(Term("000001", "15.12.2026", "10:00", "15.12.2026", "09:30"));
  At(QTime(9, 45));
  const QString aside = TermFileName + ".aside";
  ASSERT_TRUE(QFile::rename(TermFileName, aside));
  ASSERT_TRUE(QDir().mkdir(TermFileName));
  TFormChimewell form;
  const auto* label = form.findChild<QLabel*>("LabelReadFailure");
  ASSERT_NE(label, nullptr);
  const QString message = EFOpenError(TermFileName, "Die Datei ist ein Ordner.").Message();
  for (int s = 0; s < 3; ++s) {
    Fake.Clock.Advance(std::chrono::seconds(1));
    EXPECT_EQ(form.PollTick(), TTermWatch::TTickResult::Failed);
    QCoreApplication::processEvents();
  }
  ASSERT_EQ(Fake.Messages.Boxes.size(), 1u);
  EXPECT_EQ(Fake.Messages.Last().Text, message);
  EXPECT_EQ(form.ReadFailureNotice(), message);
  EXPECT_TRUE(label->isVisibleTo(&form));
  EXPECT_GE(label->height(), label->heightForWidth(label->width())) << "every line of the notice shows";
  EXPECT_GE(form.List()->geometry().top(), label->geometry().bottom());
  EXPECT_EQ(form.TitleBar()->Legende(), TFormChimewell::UnreadableLegend);
  const QString shots = TestBinaryDir() + "/screenshots/";
  QDir().mkpath(shots);
  EXPECT_TRUE(form.grab().save(shots + "chimewell-read-failure.png"));

  ASSERT_TRUE(QDir().rmdir(TermFileName));
  ASSERT_TRUE(QFile::rename(aside, TermFileName));
  Fake.Dialogs.PushResult(MR::OK);
  EXPECT_EQ(form.PollTick(), TTermWatch::TTickResult::Alarm);
  EXPECT_TRUE(form.ReadFailureNotice().isEmpty());
  EXPECT_FALSE(label->isVisibleTo(&form));
  EXPECT_EQ(form.List()->geometry().top(), 61);
  Fake.Clock.Advance(std::chrono::seconds(1));
  EXPECT_EQ(form.PollTick(), TTermWatch::TTickResult::Rebuilt);
  EXPECT_EQ(form.TitleBar()->Legende(), "Es liegen heute keine Termine vor"); // acknowledged
  QCoreApplication::processEvents();
  EXPECT_EQ(Fake.Messages.Boxes.size(), 1u);
  form.Settings() = TAlarmSettings{};
}

// Another program holding the data folder (a colleague's backup or restore) is no empty
// day: the list read last stays, the window says the appointments cannot be read just now
// (after a moment's hold, or at once when nothing was read yet), and what falls due rings
// at the first tick that reads again.
TEST_F(TTermWatchFixture, AHeldFolderKeepsTheListAndSaysSo)
{
  IniFileName = Folder + "Chimewell.ini";
  Put(Term("000001", "15.12.2026", "10:00", "15.12.2026", "09:30"));
  Put(Term("000002", "15.12.2026", "11:00", "15.12.2026", "10:30"));
  struct TRow {
    const char* Name;
    bool HeldAtStart;
    int ListedWhileHeld;
  };
  for (const TRow& row : {TRow{"held since the start", true, 0}, TRow{"held while running", false, 2}}) {
    SCOPED_TRACE(row.Name);
    At(QTime(9, 0));
    QProcess holder;
    if (row.HeldAtStart) {
      ASSERT_TRUE(StartFolderHolder(holder, TermFileName));
    }
    TFormChimewell form;
    if (!row.HeldAtStart) {
      EXPECT_EQ(form.TitleBar()->Legende(), "Es liegen heute 2 unerledigte Termine vor");
      ASSERT_TRUE(StartFolderHolder(holder, TermFileName));
      // A moment's hold changes nothing in the window.
      Fake.Clock.Advance(std::chrono::milliseconds(500));
      EXPECT_EQ(form.PollTick(), TTermWatch::TTickResult::Skipped);
      EXPECT_EQ(form.TitleBar()->Legende(), "Es liegen heute 2 unerledigte Termine vor");
      Fake.Clock.Advance(std::chrono::seconds(2));
      EXPECT_EQ(form.PollTick(), TTermWatch::TTickResult::Skipped);
    }
    EXPECT_EQ(form.TitleBar()->Legende(), TFormChimewell::HeldLegend);
    EXPECT_EQ(form.ReadFailureNotice(), TFormChimewell::HeldNotice());
    EXPECT_EQ(form.List()->count(), row.ListedWhileHeld);
    holder.kill();
    holder.waitForFinished();
    // The colleague's run is over once its lock is gone.
    QDeadlineTimer free(StateDeadlineMs);
    while (!TDataFolderLock::TryLockNow(TermFileName) && !free.hasExpired())
      QThread::msleep(10);
    At(QTime(9, 31));
    Fake.Dialogs.PushResult(MR::OK);
    EXPECT_EQ(form.PollTick(), TTermWatch::TTickResult::Alarm);
    EXPECT_TRUE(form.ReadFailureNotice().isEmpty());
    Fake.Clock.Advance(std::chrono::seconds(1));
    form.PollTick();
    EXPECT_EQ(form.TitleBar()->Legende(), "Es liegt heute 1 unerledigter Termin vor");
    EXPECT_TRUE(Fake.Messages.Boxes.empty());
    form.Settings() = TAlarmSettings{};
    // The acknowledged reminder on again for the next row.
    Put(Term("000001", "15.12.2026", "10:00", "15.12.2026", "09:30"));
  }
}
