// The date field: what a typed text stands for, and the keys that type it.
#include "ControlTestHelpers.h"
#include "FakeServices.h"
#include "GermanFormats.h"
#include "KVTDateEdit.h"
#include "VistaInputCheck.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QLineEdit>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

using namespace ControlTest;
using TPart = TKVTDateEdit::TPart;

namespace {

// Members are built in the order declared, so Window exists before it becomes the parent of the
// two fields. It deletes both, and Fake outlives all three.
struct TField {
  TFakeServices Fake;
  std::unique_ptr<QWidget> Window = std::make_unique<QWidget>();
  // A second field to move the focus to, which is how the tests leave the date field.
  QLineEdit* Before = new QLineEdit(Window.get());
  TKVTDateEdit* Edit = new TKVTDateEdit(Window.get());

  TField()
  {
    Window->resize(300, 100);
    Edit->move(10, 40);
    // Each test starts from this date; parts that are not typed are taken from it.
    Edit->setDate(QDate(2026, 12, 16));
    ShowActive(Window.get());
  }
  // Sends one key press and release per character straight to the field. A digit becomes its own
  // key, so '3' gives Qt::Key_0 + 3; everything else is sent as the period key, so texts passed
  // here should hold digits and dots only.
  void Type(const QString& text)
  {
    for (const QChar c : text)
      Key(Edit, c.isDigit() ? Qt::Key_0 + c.digitValue() : int(Qt::Key_Period), Qt::NoModifier, QString(c));
  }
};

} // namespace

// Parts left out come from the base date, and the part argument says what a lone number means:
// "01" as month gives 16.01.2026, while "18" with no part is the day. Digits without separators
// are split by length: eight or six make a full date, four a day and month, and "123" is no date.
// Two-digit years land in the 2000s, so 27 is 2027.
TEST(KVTDateEdit, TypedTextStandsForADate)
{
  const QDate base(2026, 12, 16);
  const struct {
    const char* Text;
    TPart Part;
    QDate Date;
  } cases[] = {
      {"18.12.2026", TPart::None, QDate(2026, 12, 18)},
      {"18.12.26", TPart::Day, QDate(2026, 12, 18)},
      {"1.2.2027", TPart::Month, QDate(2027, 2, 1)},
      {"1/2/27", TPart::None, QDate(2027, 2, 1)},
      {"18.12", TPart::None, QDate(2026, 12, 18)},
      {"18.1.", TPart::None, QDate(2026, 1, 18)},
      {"18", TPart::None, QDate(2026, 12, 18)},
      {"18", TPart::Day, QDate(2026, 12, 18)},
      {"01", TPart::Month, QDate(2026, 1, 16)},
      {"2027", TPart::Year, QDate(2027, 12, 16)},
      {"27", TPart::Year, QDate(2027, 12, 16)},
      {"18122026", TPart::None, QDate(2026, 12, 18)},
      {"181226", TPart::None, QDate(2026, 12, 18)},
      {"1812", TPart::None, QDate(2026, 12, 18)},
      // No date: the field keeps the text and the buttons name it.
      {"31.02.2026", TPart::None, QDate()},
      {"31.02.2026", TPart::Day, QDate()},
      {"32", TPart::Day, QDate()},
      {"13", TPart::Month, QDate()},
      {"18.12.202", TPart::None, QDate()},
      {"18..2026", TPart::None, QDate()},
      {"18.12.2026.1", TPart::None, QDate()},
      {"123", TPart::None, QDate()},
      {"1a", TPart::None, QDate()},
      {"", TPart::None, QDate()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.Text) + " part " + std::to_string(int(c.Part)));
    EXPECT_EQ(TKVTDateEdit::ParseTyped(QString::fromLatin1(c.Text), base, c.Part), c.Date);
  }
  // A month without the day shown keeps the day as far as the month has it.
  EXPECT_EQ(TKVTDateEdit::ParseTyped("02", QDate(2026, 1, 31), TPart::Month), QDate(2026, 2, 28));
  // The year behaves like the month: 29 February does not exist in 2027, so the day drops to 28.
  // Only a day taken from the base is cut this way; a typed 31.02.2026 stays invalid.
  EXPECT_EQ(TKVTDateEdit::ParseTyped("2027", QDate(2028, 2, 29), TPart::Year), QDate(2027, 2, 28));
}

// The first typed character replaces the whole text, not just the selected part; otherwise a full
// date typed over the month would end up inside the old one. The selection still decides what a
// lone number means: 2027 over the year keeps 16 December.
TEST(KVTDateEdit, TypingOverAnySelectionStartsTheDateAfresh)
{
  const struct {
    int SelStart, SelLength;
    const char* Typed;
    QDate Date;
  } cases[] = {
      {0, 2, "31.12.2026", QDate(2026, 12, 31)}, // day part selected
      {0, 10, "18.12.2026", QDate(2026, 12, 18)}, // all
      {3, 2, "28.01.2027", QDate(2027, 1, 28)},  // month part selected
      {6, 4, "2027", QDate(2027, 12, 16)},       // digits over the year: the year
      {0, 2, "20", QDate(2026, 12, 20)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Typed);
    TField f;
    f.Edit->setFocus();
    // Offsets count characters in 16.12.2026: the day starts at 0, the month at 3 and the year at
    // 6.
    f.Edit->setSelection(c.SelStart, c.SelLength);
    f.Type(QString::fromLatin1(c.Typed));
    // The date is already read from the typed text while the field has the focus.
    EXPECT_EQ(f.Edit->date(), c.Date) << f.Edit->text().toStdString();
    // Created after the typing, so it counts only the signal sent on leaving the field.
    QSignalSpy changed(f.Edit, &TKVTDateEdit::dateChanged);
    f.Before->setFocus(); // leaving reads the text and shows it in its form
    EXPECT_EQ(f.Edit->text(), DateToStr(c.Date));
    EXPECT_EQ(changed.count(), 1);
  }
}

TEST(KVTDateEdit, NoDateIsNamedAndKept)
{
  TField f;
  f.Edit->setFocus();
  f.Edit->selectAll();
  f.Type("31.02.2026");
  Key(f.Edit, Qt::Key_A, Qt::NoModifier, "a"); // no letters in a date
  EXPECT_EQ(f.Fake.Messages.Beeps, 1);
  f.Before->setFocus();
  EXPECT_EQ(f.Edit->text(), "31.02.2026"); // as typed, never another date
  EXPECT_FALSE(f.Edit->date().isValid());
  // The check shows one message box, puts the focus back into the field and selects its text.
  EXPECT_FALSE(AcceptWindowInputs(f.Window.get()));
  ASSERT_EQ(f.Fake.Messages.Boxes.size(), 1u);
  EXPECT_EQ(f.Fake.Messages.Last().Text, QStringLiteral("Es wurde kein gültiges Datum eingegeben!"));
  EXPECT_TRUE(f.Edit->hasFocus());
  EXPECT_EQ(f.Edit->selectedText(), "31.02.2026"); // typed over at once
  // The text is still no date here, so the check passes only because the field is disabled.
  f.Edit->setEnabled(false); // a field switched off is not asked
  EXPECT_TRUE(AcceptWindowInputs(f.Window.get()));
}

// Up and Down step the part the cursor stands in: 1 is in the day, 4 in the month, 8 in the year.
// Page Up and Page Down step a month wherever the cursor is. A step carries over, so December plus
// one month is January 2027.
TEST(KVTDateEdit, ArrowsStepThePartAtTheCursor)
{
  const struct {
    int Key, Cursor;
    QDate Date;
  } cases[] = {
      {Qt::Key_Up, 1, QDate(2026, 12, 17)},   {Qt::Key_Down, 1, QDate(2026, 12, 15)},
      {Qt::Key_Up, 4, QDate(2027, 1, 16)},    {Qt::Key_Down, 8, QDate(2025, 12, 16)},
      {Qt::Key_PageUp, 1, QDate(2027, 1, 16)}, {Qt::Key_PageDown, 8, QDate(2026, 11, 16)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Key);
    TField f;
    f.Edit->setFocus();
    f.Edit->setCursorPosition(c.Cursor);
    Key(f.Edit, c.Key);
    EXPECT_EQ(f.Edit->date(), c.Date);
  }
}

TEST(KVTDateEdit, CalendarDropsDownAndTakesItsDay)
{
  TField f;
  f.Edit->setFocus();
  // With Alt held, Down opens the calendar instead of stepping the date.
  Key(f.Edit, Qt::Key_Down, Qt::AltModifier);
  ASSERT_TRUE(f.Edit->CalendarShown());
  EXPECT_EQ(f.Edit->Calendar()->selectedDate(), QDate(2026, 12, 16));
  EXPECT_EQ(f.Edit->Calendar()->firstDayOfWeek(), Qt::Monday);
  f.Edit->Calendar()->setSelectedDate(QDate(2026, 12, 24));
  // Selecting a date by code does not emit activated, which Qt sends on a double click or Return,
  // so the test emits it itself.
  emit f.Edit->Calendar()->activated(QDate(2026, 12, 24));
  EXPECT_FALSE(f.Edit->CalendarShown());
  EXPECT_EQ(f.Edit->date(), QDate(2026, 12, 24));
  EXPECT_EQ(f.Edit->text(), "24.12.2026");
}
