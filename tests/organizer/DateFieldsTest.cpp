// Every date field of the organizer's dialogs against one table of typed dates: the birth
// date of the contact editor as a day in the past, the others around today.
#include "ContactRules.h"
#include "ContactUnit.h"
#include "FakeServices.h"
#include "FreshDataFolder.h"
#include "FuncUnit.h"
#include "KVTDateEdit.h"
#include "MeetEditUnit.h"
#include "Services.h"
#include "TasksEditUnit.h"
#include "TermEditUnit.h"
#include "TermNewUnit.h"
#include "TestMain.h"
#include "DateFieldTyping.h"
#include "VarUnit.h"

#include <QLabel>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

class DateFields : public ::testing::Test {
protected:
  void SetUp() override
  {
    FreshDataFolder();
    Fake.Clock.Set(TwoDigitYear::Today(), QTime(10, 0));
    CurrentContact = TContactData();
  }

  TFakeServices Fake;
};

// Opens a new dialog of the given kind into w and hands back one of its date fields.
template <class TForm, class TOwner>
std::function<TKVTDateEdit*(std::unique_ptr<QWidget>&)> DateFieldOf(TKVTDateEdit* TOwner::*field)
{
  return [field](std::unique_ptr<QWidget>& w) {
    auto* form = new TForm;
    w.reset(form);
    return form->*field;
  };
}

} // namespace

TEST_F(DateFields, TheBirthDateLiesInThePast)
{
  for (const TwoDigitYear::TCase& c : TwoDigitYear::Cases) {
    SCOPED_TRACE(c.Typed);
    Fake.Messages.Boxes.clear();
    Fake.Messages.Answers = {ID::CANCEL};
    CurrentContact = TContactData();
    TFormContact form;
    form.DataMode = 1;
    int result = 0;
    QString age;
    Fake.Dialogs.Push([&](QDialog&) {
      form.show();
      form.EditLastName->setText("Neumann");
      form.EditFirstName->setText("Hans");
      form.EditBirthDate->setText(QString::fromLatin1(c.Typed));
      age = form.LabelAge->text();
      form.Timer1Timer();
      form.btnOKClick();
      result = form.result();
      form.hide();
      return result;
    });
    Services().Dialogs->RunModal(form);
    if (c.InThePast.isValid()) {
      EXPECT_EQ(result, MR::OK);
      EXPECT_TRUE(Fake.Messages.Boxes.empty());
      EXPECT_EQ(CurrentContact.BirthDate, DateToStr(c.InThePast));
      EXPECT_EQ(age, AgeText(DateToStr(c.InThePast), true));
    } else {
      // Refused with the dialog's date message; "Abbrechen" keeps the dialog and the text.
      EXPECT_EQ(result, 0);
      ASSERT_EQ(Fake.Messages.Boxes.size(), 1u);
      EXPECT_EQ(Fake.Messages.Last().Text, BadBirthDateText(""));
      EXPECT_EQ(form.EditBirthDate->text(), QString::fromLatin1(c.Typed));
      EXPECT_EQ(CurrentContact, TContactData());
    }
  }
}

TEST_F(DateFields, TheOtherDatesLieAroundToday)
{
  struct TField {
    const char* Name;
    std::function<TKVTDateEdit*(std::unique_ptr<QWidget>&)> Open;
  };
  const TField fields[] = {
      {"Neuer Termin: Datum", DateFieldOf<TFormTermNew>(&TFormTermNew::EditTermDate)},
      {"Neuer Termin: Serienende", DateFieldOf<TFormTermNew>(&TFormTermNew::EditTermRepeatDate)},
      {"Termin bearbeiten: Datum", DateFieldOf<TFormTermEdit>(&TFormTermEdit::EditTermDate)},
      {"Aufgabe: Datum", DateFieldOf<TFormTasksEdit>(&TFormTasksEdit::EditTaskDate)},
      {"Aufgabe: Erledigt am", DateFieldOf<TFormTasksEdit>(&TFormTasksEdit::EditCloseDate)},
      {"Kontaktprotokoll: Datum", DateFieldOf<TFormMeetEdit>(&TFormMeetEdit::EditMeetDate)},
  };
  for (const TField& field : fields) {
    std::unique_ptr<QWidget> dialog;
    TKVTDateEdit* edit = field.Open(dialog);
    ASSERT_NE(edit, nullptr) << field.Name;
    dialog->show();
    // The series end and the task's dates take input once their check box is set.
    edit->setEnabled(true);
    for (const TwoDigitYear::TCase& c : TwoDigitYear::Cases) {
      SCOPED_TRACE(std::string(field.Name) + ": " + c.Typed);
      EXPECT_EQ(TwoDigitYear::TypedInto(edit, c.Typed), c.AroundToday);
    }
    dialog->hide();
  }
}
