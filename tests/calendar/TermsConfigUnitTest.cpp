/*
 * Drives the calendar settings form through its controls and compares the result with the
 * program's global settings. ApplyTermsConfig writes a set of values to the globals, showing the
 * form loads them into the controls, OK writes them back, and CurrentTermsConfig gathers them for
 * one comparison. The globals outlive each form, so the fixture gives every test the same start
 * and resets them afterwards. Message boxes, beeps and help calls land in the fake services, where
 * the tests count them.
 */
#include "TermsConfigUnit.h"

#include "FakeServices.h"
#include "KVT_Utils.h"
#include "TermListDialogFixture.h"
#include "VarUnit.h"
#include "VistaCheckBox.h"
#include "VistaQTabsControl.h"
#include "VistaQuadButton.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QMouseEvent>
#include <QSpinBox>
#include <QStackedWidget>

#include <gtest/gtest.h>

namespace {

using TermListDialogFixture::SaveScreenshot;

// Two sets that differ in every setting, so a setting taken from the wrong control or
// written to the wrong global shows.
const TTermsConfig SetA{5, true, 2, true, false, true, false, 7, 8};
const TTermsConfig SetB{17, false, 1, false, true, false, true, 0, 24};

// Each test starts from SetA. The reset to a default TTermsConfig keeps its values from leaking
// into other tests of the same process.
class TermsConfigDialog : public ::testing::Test {
protected:
  void SetUp() override { ApplyTermsConfig(SetA); }
  void TearDown() override { ApplyTermsConfig(TTermsConfig{}); }

  // Sets the controls through what the user touches.
  static void ShowOnControls(TFormTermsConfig& f, const TTermsConfig& c)
  {
    f.ComboLandRegion->setCurrentIndex(c.Region);
    // A click toggles the box, so it is sent only when the state differs; an unconditional click
    // would untick a box that already matches.
    auto tick = [](TVistaCheckBox* box, bool on) {
      if (box->Checked() != on)
        box->PerformClick();
    };
    tick(f.CheckSpecialDays, c.SpecialDays);
    (c.HintDesign == 2 ? f.VCheckHDGRAY : f.VCheckHDBLUE)->PerformClick();
    tick(f.VCheckShowTermsList, c.TermsList);
    tick(f.VCheckShowCalPages, c.CalPages);
    tick(f.VCheckAutoFocus, c.AutoFocus);
    tick(f.VCheckShowLapInfo, c.LapInfo);
    f.TimePickerWorkTimeStart->setValue(c.WorkStart);
    f.TimePickerWorkTimeEnd->setValue(c.WorkEnd);
  }

  TFakeServices fake;
};

// Running both sets matters: a control that ignores its global could match one set by chance, but
// not two sets that differ in that setting.
TEST_F(TermsConfigDialog, ShowsEveryGlobalInItsControl)
{
  for (const TTermsConfig& c : {SetA, SetB}) {
    SCOPED_TRACE(c.Region);
    ApplyTermsConfig(c);
    TFormTermsConfig form;
    form.FormShow();
    EXPECT_EQ(form.windowTitle(), "Kalender-Einstellungen");
    EXPECT_EQ(form.ComboLandRegion->count(), 18);
    EXPECT_EQ(form.ComboLandRegion->currentIndex(), c.Region);
    EXPECT_EQ(form.CheckSpecialDays->Checked(), c.SpecialDays);
    EXPECT_EQ(form.VCheckHDBLUE->Checked(), c.HintDesign == 1);
    EXPECT_EQ(form.VCheckHDGRAY->Checked(), c.HintDesign == 2);
    EXPECT_EQ(form.VCheckShowTermsList->Checked(), c.TermsList);
    EXPECT_EQ(form.VCheckShowCalPages->Checked(), c.CalPages);
    EXPECT_EQ(form.VCheckAutoFocus->Checked(), c.AutoFocus);
    EXPECT_EQ(form.VCheckShowLapInfo->Checked(), c.LapInfo);
    EXPECT_EQ(form.TimePickerWorkTimeStart->value(), c.WorkStart);
    EXPECT_EQ(form.TimePickerWorkTimeEnd->value(), c.WorkEnd);
    // The hour is shown with two digits: 7 from SetA reads "07" and 0 from SetB reads "00".
    EXPECT_EQ(form.TimePickerWorkTimeStart->text(), QString("%1").arg(c.WorkStart, 2, 10, QChar('0')));
  }
}

TEST_F(TermsConfigDialog, OkStoresEverySettingTheUserChanged)
{
  // Going both ways switches each flag once on and once off, so a box that stores only one of the
  // two directions fails.
  for (const auto& [from, to] : {std::pair{SetA, SetB}, std::pair{SetB, SetA}}) {
    SCOPED_TRACE(to.Region);
    ApplyTermsConfig(from);
    TFormTermsConfig form;
    form.show(); // buttons click only on a shown form
    ShowOnControls(form, to);
    EXPECT_EQ(CurrentTermsConfig(), from) << "nothing is written before OK";
    form.btnOK->PerformClick();
    EXPECT_EQ(form.result(), MR::OK);
    EXPECT_EQ(CurrentTermsConfig(), to);
  }
  EXPECT_TRUE(fake.Messages.Boxes.empty());
}

TEST_F(TermsConfigDialog, CancelChangesNothingAfterChangesOnEveryPage)
{
  TFormTermsConfig form;
  form.show();
  for (int tab = 0; tab < 3; ++tab)
    form.VTabsTermsConfig->SetTabIndex(tab);
  ShowOnControls(form, SetB);
  form.btnCancel->PerformClick();
  EXPECT_EQ(form.result(), MR::Cancel);
  EXPECT_EQ(CurrentTermsConfig(), SetA);
}

// The start must be strictly less than the end: 8 to 8 is refused, 7 to 8 accepted. Hours do not
// wrap round midnight, so 23 to 1 is refused, while 24 is a valid end.
TEST_F(TermsConfigDialog, WorkHoursMustStartBeforeTheyEnd)
{
  struct Case {
    int start, end;
    bool accepted;
  } cases[] = {
      {8, 8, false}, {9, 8, false}, {23, 1, false}, {7, 8, true}, {0, 1, true}, {23, 24, true}, {0, 24, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(QString("%1-%2").arg(c.start).arg(c.end).toStdString());
    ApplyTermsConfig(SetA);
    fake.Messages.Boxes.clear();
    fake.Messages.Beeps = 0;
    TFormTermsConfig form;
    form.FormShow();
    // SetA holds design 2, so this click leaves a second change pending. When the hours are
    // refused, it must not reach its global either, which means checking comes before any writing.
    form.VCheckHDBLUE->PerformClick();
    form.TimePickerWorkTimeStart->setValue(c.start);
    form.TimePickerWorkTimeEnd->setValue(c.end);
    // The handler is called directly because the form was never shown, and a button click would do
    // nothing there.
    form.btnOKClick();
    if (c.accepted) {
      EXPECT_EQ(form.result(), MR::OK);
      EXPECT_EQ(WorkStart, c.start);
      EXPECT_EQ(WorkEnd, c.end);
      EXPECT_TRUE(fake.Messages.Boxes.empty());
    } else {
      EXPECT_EQ(form.result(), 0) << "the dialog stays open";
      EXPECT_EQ(CurrentTermsConfig(), SetA) << "no global changes, the hint design neither";
      EXPECT_EQ(fake.Messages.Beeps, 1);
      ASSERT_EQ(fake.Messages.Boxes.size(), 1u);
      EXPECT_EQ(fake.Messages.Last().Text, "Der Beginn der Arbeitszeit muss vor dem Ende liegen!");
      // The mask keeps just the icon bits of the message box flags, so the choice of buttons does
      // not affect the check.
      EXPECT_EQ(fake.Messages.Last().Flags & 0xF0, MB::ICONSTOP);
    }
  }
}

// The two hours have different ranges, 0 to 23 for the start and 1 to 24 for the end. That is why
// 24 to 0 falls back to 6 and 18, although 0 to 24 is shown as stored. Regions outside 0 to 17
// show as 0.
TEST_F(TermsConfigDialog, StoredValuesOutOfRangeShowAsDefaults)
{
  struct Case {
    int storedStart, storedEnd, storedRegion;
    int shownStart, shownEnd, shownRegion;
  } cases[] = {
      {0, 24, 0, 0, 24, 0},     // the widest window and both ends of the region list
      {23, 1, 17, 23, 1, 17},   // each value in range, even if their order is not
      {-1, 25, 18, 6, 18, 0},
      {24, 0, -3, 6, 18, 0},
      {100, -100, 99, 6, 18, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(QString("%1-%2").arg(c.storedStart).arg(c.storedEnd).toStdString());
    WorkStart = c.storedStart;
    WorkEnd = c.storedEnd;
    HolidayRegion = c.storedRegion;
    TFormTermsConfig form;
    form.FormShow();
    EXPECT_EQ(form.TimePickerWorkTimeStart->value(), c.shownStart);
    EXPECT_EQ(form.TimePickerWorkTimeEnd->value(), c.shownEnd);
    EXPECT_EQ(form.ComboLandRegion->currentIndex(), c.shownRegion);
  }
  // OK on what the fallback shows stores the defaults in place of the broken values.
  WorkStart = -1;
  WorkEnd = 99;
  TFormTermsConfig form;
  form.FormShow();
  form.btnOKClick();
  EXPECT_EQ(form.result(), MR::OK);
  EXPECT_EQ(WorkStart, 6);
  EXPECT_EQ(WorkEnd, 18);
}

TEST_F(TermsConfigDialog, HintDesignFollowsItsBoxesAndPictures)
{
  TFormTermsConfig form;
  form.FormShow();
  ASSERT_TRUE(form.VCheckHDGRAY->Checked());
  form.VCheckHDBLUE->PerformClick();
  EXPECT_TRUE(form.VCheckHDBLUE->Checked());
  EXPECT_FALSE(form.VCheckHDGRAY->Checked()) << "the two boxes are one radio group";

  // The picture acts on the release of the left button. A release reports no button as still held,
  // hence NoButton. sendEvent delivers at once and does not take the event over, so a local object
  // will do and the boxes can be checked right after it.
  QMouseEvent press(QEvent::MouseButtonRelease, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::NoButton,
                    Qt::NoModifier);
  QCoreApplication::sendEvent(form.ImageHDGRAY, &press);
  EXPECT_FALSE(form.VCheckHDBLUE->Checked());
  EXPECT_TRUE(form.VCheckHDGRAY->Checked());
  EXPECT_EQ(form.ImageHDGRAY->cursor().shape(), GetCursor(LoadLinkCursor()).shape());

  // With neither box ticked (a stored design of 7 ticks none) design 1 is stored.
  PlannerHintDesign = 7;
  form.FormShow();
  EXPECT_FALSE(form.VCheckHDBLUE->Checked());
  EXPECT_FALSE(form.VCheckHDGRAY->Checked());
  form.btnOKClick();
  EXPECT_EQ(PlannerHintDesign, 1);
}

TEST_F(TermsConfigDialog, TabsSwitchPagesAndHelpHasItsNumber)
{
  TFormTermsConfig form;
  EXPECT_EQ(form.VTabsTermsConfig->TabItems(),
            (QStringList{"Feiertage", "Design", "Sonstige Einstellungen"}));
  EXPECT_EQ(form.VTabsTermsConfig->TabIndex(), 0);
  EXPECT_EQ(form.PagesTermsConfig->currentIndex(), 0);
  // The form opens on page 0, so starting with 2 makes every step a real change of page.
  for (int tab : {2, 1, 0}) {
    form.VTabsTermsConfig->SetTabIndex(tab);
    EXPECT_EQ(form.PagesTermsConfig->currentIndex(), tab);
  }
  form.show();
  form.btnHelp->PerformClick();
  EXPECT_EQ(fake.Help.Contexts, std::vector<int>{1036});
}

TEST_F(TermsConfigDialog, Screenshots)
{
  TFormTermsConfig form;
  form.show();
  for (int tab = 0; tab < 3; ++tab) {
    form.VTabsTermsConfig->SetTabIndex(tab);
    // Lets pending layout and paint events run first, so that the picture shows the page just
    // chosen.
    QCoreApplication::processEvents();
    SaveScreenshot(form, QString("terms-config-%1").arg(tab + 1));
  }
  // The previews come with the organizer's artwork when it is linked in.
  if (QFile::exists(":/res/JPG_HDBLUE")) {
    EXPECT_EQ(form.ImageHDBLUE->pixmap().size(), QSize(160, 80));
  }
  form.btnCancel->PerformClick();
  EXPECT_FALSE(form.isVisible());
  EXPECT_TRUE(form.ImageHDBLUE->pixmap().isNull()) << "closing frees the previews";
  EXPECT_TRUE(form.ImageHDGRAY->pixmap().isNull());
}

} // namespace
