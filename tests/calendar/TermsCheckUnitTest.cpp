/*
 * Checks the notice that offers a clean-up once enough past appointments have piled up, from
 * counting them in the appointment file to the global TermsCheck that switches the notice off.
 * Some tests go through RunTermsCheck with scripted answers for the dialogs, others build a
 * TFormTermsCheck and press its buttons directly. Clock, dialogs and message boxes are faked,
 * while the appointment file is a real one that WriteFile rewrites. TermsCheck outlives a test, so
 * the fixture switches it on before and after each one.
 */
#include "TermsCheckUnit.h"

#include "Services.h"
#include "TermsCleanerFixture.h"
#include "VarUnit.h"
#include "VistaCheckBox.h"
#include "VistaGradPanel.h"
#include "VistaQuadButton.h"

#include <QApplication>
#include <QLabel>

#include <gtest/gtest.h>

#include <vector>

using namespace TermsCleanerFixture;

namespace {

class TermsCheckNotice : public ::testing::Test {
protected:
  void SetUp() override
  {
    // Past is judged against this clock; under a later date the three records meant as not over
    // would count too.
    fake.Clock.Set(Now());
    TermsCheck = true;
    WriteFile(0);
  }
  void TearDown() override { TermsCheck = true; }

  // `past` appointments over at noon of 10 June 2024 (one of them ended a minute ago),
  // and three that are not: one ending exactly now, one running, one tomorrow.
  static void WriteFile(int past)
  {
    // The folder has to exist first, because opening a QFile for writing creates no directories.
    QDir().mkpath(DataFolder());
    SetDataFolder(DataFolder());
    // TRow holds bare pointers, so the ID texts live in this vector until the records are built.
    std::vector<QByteArray> ids;
    for (int i = 0; i < past + 3; ++i)
      ids.push_back(QString::number(i + 1).rightJustified(6, QLatin1Char('0')).toLatin1());
    QByteArray bytes;
    // The first record ends at 11:59. With past = 100 it is the one that lifts the 99 from May to
    // the limit.
    for (int i = 0; i < past; ++i)
      bytes += Record({ids[i].constData(), i == 0 ? "10.06.2024" : "08.05.2024", i == 0 ? "11:00" : "09:00",
                       59, 0});
    // With past = 99, counting any of these last three as over would reach 100 and bring up the
    // notice.
    bytes += Record({ids[past].constData(), "10.06.2024", "11:00", 60, 1});
    bytes += Record({ids[past + 1].constData(), "10.06.2024", "11:30", 60, 0});
    bytes += Record({ids[past + 2].constData(), "11.06.2024", "08:00", 30, 0});
    WriteBytes(bytes);
  }

  TFakeServices fake;
};

TEST_F(TermsCheckNotice, ShownFromOneHundredPastAppointmentsWhileSwitchedOn)
{
  // 99 and 100 sit on both sides of the limit; 150 with the setting off shows that the setting
  // outweighs the count.
  struct Case {
    int past;
    bool termsCheck;
    bool shown;
  } cases[] = {
      {0, true, false}, {99, true, false}, {100, true, true}, {101, true, true}, {150, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.past) + (c.termsCheck ? " on" : " off"));
    WriteFile(c.past);
    TermsCheck = c.termsCheck;
    fake.Dialogs.Shown.clear();
    QString info;
    // Plays the person at the dialog. The reference cast throws if another dialog arrives, and the
    // label's text is copied out while the dialog is at hand.
    fake.Dialogs.Push([&](QDialog& dialog) {
      auto& notice = dynamic_cast<TFormTermsCheck&>(dialog);
      notice.FormShow();
      info = notice.LabelLastCountInfo->text();
      return MR::Cancel;
    });
    EXPECT_FALSE(RunTermsCheck(nullptr));
    EXPECT_EQ(fake.Dialogs.Shown, c.shown ? QStringList{"FormTermsCheck"} : QStringList{});
    if (c.shown) {
      EXPECT_EQ(info, QString("Es wurden %1 vergangene Termine gefunden!").arg(c.past));
    }
    // Where no notice appeared the script is still queued and would answer a dialog of the next
    // case.
    fake.Dialogs.Scripts.clear();
    EXPECT_EQ(IsTermsCheckDue(c.termsCheck, c.past), c.shown);
  }
  EXPECT_TRUE(fake.Messages.Boxes.empty());
}

TEST_F(TermsCheckNotice, LooksAsGiven)
{
  // Never shown here, so texts and flags must be in place after construction alone.
  TFormTermsCheck notice;
  EXPECT_EQ(notice.windowTitle(), "Marlevio Organizer");
  EXPECT_FALSE(notice.windowFlags() & Qt::WindowCloseButtonHint);
  EXPECT_FALSE(notice.windowFlags() & Qt::WindowSystemMenuHint);
  EXPECT_EQ(notice.PanelTitle->Caption(), " Hinweis zu Ihren Terminen");
  EXPECT_EQ(notice.LabelInfo->text(),
            "Um die Performance des Programms zu verbessern, wird das Bereinigen dieser Termine empfohlen.");
  EXPECT_EQ(notice.CheckShowTermsCheck->Caption(), "Diesen Hinweis nicht mehr zeigen");
  EXPECT_FALSE(notice.CheckShowTermsCheck->Checked());
  EXPECT_EQ(notice.btnClean->Caption(), "Bereinigen");
  EXPECT_EQ(notice.btnClose->Caption(), "Schließen");
  EXPECT_TRUE(notice.btnClose->Cancel());
}

TEST_F(TermsCheckNotice, EveryWayOfClosingTakesTheCheckBoxIntoTheSetting)
{
  enum class How { Clean, Close, Escape };
  // The expected setting is the reverse of the tick however the dialog closes; just the result
  // depends on the button.
  struct Case {
    bool ticked;
    How how;
    int result;
    bool termsCheck;
  } cases[] = {
      {false, How::Clean, MR::OK, true},      {false, How::Close, MR::Cancel, true},
      {true, How::Clean, MR::OK, false},      {true, How::Close, MR::Cancel, false},
      {true, How::Escape, MR::Cancel, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(int(c.how)) + (c.ticked ? " ticked" : ""));
    // An earlier ticked case leaves false behind, and the next would then pass even if its way of
    // closing ignored the box.
    TermsCheck = true;
    TFormTermsCheck notice;
    notice.show();
    if (c.ticked)
      notice.CheckShowTermsCheck->PerformClick();
    switch (c.how) {
    case How::Clean:
      notice.btnClean->PerformClick();
      break;
    case How::Close:
      notice.btnClose->PerformClick();
      break;
    case How::Escape:
      // QDialog answers the Escape key with reject(), so this takes the same path without a key
      // event.
      notice.reject();
      break;
    }
    EXPECT_EQ(notice.result(), c.result);
    EXPECT_EQ(TermsCheck, c.termsCheck);
  }
}

TEST_F(TermsCheckNotice, CleanChoiceRunsTheCleanUpCommand)
{
  WriteFile(120);
  // The main window hands over its clean-up command.
  int commands = 0;
  fake.Dialogs.PushResult(MR::OK);
  // False although cleaning was chosen: with a command handed over, the caller is not asked to
  // refresh.
  EXPECT_FALSE(RunTermsCheck(nullptr, [&] { ++commands; }));
  EXPECT_EQ(commands, 1);
  EXPECT_EQ(fake.Dialogs.Shown, QStringList{"FormTermsCheck"});

  // Without one the cleaner opens here, and its OK asks the caller to refresh.
  struct Case {
    int cleanerResult;
    bool changed;
  } cases[] = {{MR::Cancel, false}, {MR::OK, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cleanerResult);
    fake.Dialogs.Shown.clear();
    // Results are used in the order pushed: the first answers the notice, the second the cleaner.
    fake.Dialogs.PushResult(MR::OK);
    fake.Dialogs.PushResult(c.cleanerResult);
    EXPECT_EQ(RunTermsCheck(nullptr), c.changed);
    EXPECT_EQ(fake.Dialogs.Shown, (QStringList{"FormTermsCheck", "FormTermsCleaner"}));
  }

  // Closed with "Schließen", nothing else happens.
  fake.Dialogs.Shown.clear();
  fake.Dialogs.PushResult(MR::Cancel);
  EXPECT_FALSE(RunTermsCheck(nullptr, [&] { ++commands; }));
  EXPECT_EQ(commands, 1);
  EXPECT_EQ(fake.Dialogs.Shown, QStringList{"FormTermsCheck"});
}

TEST_F(TermsCheckNotice, LockedFolderAtStartUpIsReportedAndGetsNoFurther)
{
  WriteFile(120);
  // 120 past appointments would normally bring up the notice, so an empty Shown below means the
  // lock stopped it.
  TCleanerLockHolder holder;
  if (!holder.Holding())
    GTEST_SKIP() << "no second process could take the lock (flock(1) missing?)";
  // No Guard around the call: RunTermsCheck has to report the error itself and return false.
  EXPECT_FALSE(RunTermsCheck(nullptr));
  EXPECT_TRUE(fake.Dialogs.Shown.isEmpty());
  ASSERT_EQ(fake.Messages.Boxes.size(), 1u);
  EXPECT_TRUE(fake.Messages.Last().Text.contains("kann nicht geöffnet werden"));
  EXPECT_TRUE(TermsCheck);
}

TEST_F(TermsCheckNotice, Screenshot)
{
  TFormTermsCheck notice;
  // The fixture's file has no past appointments, so the 100 in the label can come from this field
  // alone.
  notice.TermsCheckCount = 100;
  notice.show();
  QApplication::processEvents();
  EXPECT_EQ(notice.LabelLastCountInfo->text(), "Es wurden 100 vergangene Termine gefunden!");
  EXPECT_TRUE(notice.grab().save(ScreenshotPath("TermsCheck")));
  notice.hide();
}

} // namespace
