/*
 * Checks the exception classes with their German messages, and the two wrappers that keep an
 * exception from leaving a user action. Guard runs a callable, turns whatever it throws into one
 * error box and returns false, or returns true when nothing was thrown. GuardedConnect gives the
 * same protection to a slot, whether that is a lambda or a member function. The fixture's fake
 * services record the boxes, so each test reads there what the user would have seen.
 */
#include "Errors.h"
#include "FakeServices.h"
#include "Guard.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <new>
#include <stdexcept>
#include <system_error>

TEST(Errors, TextsAreTheGermanOnesTheUserReads)
{
  // Got and Want are QStrings built with the table, so a message that depends on constructor
  // arguments is put together once, before the loop compares it.
  const struct {
    QString Got;
    QString Want;
  } rows[] = {
      {EFOpenError("/d/Marlevio.ter", "Zugriff verweigert").Message(),
       "Datei /d/Marlevio.ter kann nicht geöffnet werden. Zugriff verweigert"},
      {EFCreateError("/d/Marlevio.adm", "Kein Speicherplatz").Message(),
       "Datei /d/Marlevio.adm kann nicht erstellt werden. Kein Speicherplatz"},
      // Without a reason there is no dangling blank.
      {EFOpenError("/d/x", "").Message(), "Datei /d/x kann nicht geöffnet werden."},
      {EReadError().Message(), "Stream-Lesefehler"},
      {EWriteError().Message(), "Stream-Schreibfehler"},
      {EReadError("Ungültiger Datensatz").Message(), "Ungültiger Datensatz"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Want.toStdString());
    EXPECT_EQ(row.Got, row.Want);
  }
  // what() carries the same text for code that only sees std::exception.
  EXPECT_STREQ(EReadError().what(), "Stream-Lesefehler");
}

class GuardTest : public ::testing::Test {
protected:
  // The display name is global to the application and is emptied again in TearDown, so that later
  // tests do not inherit it. With it set, the caption check below proves that an error box carries
  // the fixed title and not the program's name.
  void SetUp() override { QGuiApplication::setApplicationDisplayName("Marlevio Organizer"); }
  void TearDown() override { QGuiApplication::setApplicationDisplayName(QString()); }
  TFakeServices Fake;
};

TEST_F(GuardTest, AnExceptionIsShownInTheErrorBoxAndReportedAsFailure)
{
  const struct {
    const char* Name;
    // The throw is wrapped in a function so that it happens inside Guard and not while the table
    // is built.
    std::function<void()> Throw;
    QString Text;
  } rows[] = {
      {"own exception", [] { throw EFOpenError("/d/Marlevio.con", "Gesperrt"); },
       "Datei /d/Marlevio.con kann nicht geöffnet werden. Gesperrt"},
      {"conversion", [] { throw EConvertError("'32.13.2020' ist kein gültiges Datum"); },
       "'32.13.2020' ist kein gültiges Datum"},
      {"bad alloc", [] { throw std::bad_alloc(); }, "Zu wenig Arbeitsspeicher"},
      // The library's exceptions speak English and name code: the user reads German.
      {"std exception", [] { throw std::out_of_range("vector::_M_range_check: __n >= this->size()"); },
       "Ein unerwarteter Fehler ist aufgetreten; der Vorgang wurde abgebrochen."},
      {"file system", [] {
         // filesystem_error is also a std::exception, so Guard has to tell it apart to reach its
         // error code. ENOSPC then gives the system's German reason, while the English "cannot
         // copy" is dropped.
         throw std::filesystem::filesystem_error("cannot copy", std::error_code(ENOSPC, std::generic_category()));
       }, "Auf dem Datenträger ist nicht genügend Speicherplatz verfügbar."},
      {"anything else", [] { throw 42; }, "Unbekannter Fehler"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Name);
    // The fake keeps its boxes from row to row; without clearing, the count of one below would
    // fail from the second row on.
    Fake.Messages.Boxes.clear();
    EXPECT_FALSE(Guard(row.Throw));
    ASSERT_EQ(Fake.Messages.Boxes.size(), 1u);
    EXPECT_EQ(Fake.Messages.Last().Text, row.Text);
    // One title for an error, whichever way it reaches the box.
    EXPECT_EQ(Fake.Messages.Last().Caption, "Fehlermeldung");
    EXPECT_EQ(Fake.Messages.Last().Flags, MB::OK | MB::ICONSTOP);
  }
}

TEST_F(GuardTest, CleanRunShowsNothing)
{
  bool ran = false;
  EXPECT_TRUE(Guard([&] { ran = true; }));
  EXPECT_TRUE(ran);
  EXPECT_TRUE(Fake.Messages.Boxes.empty());
}

TEST_F(GuardTest, GuardedSlotAbandonsOneCommandAndTheNextOneStillRuns)
{
  QObject sender;
  int calls = 0;
  GuardedConnect(&sender, &QObject::objectNameChanged, &sender, [&] {
    // Counting comes before the throw, so the abandoned first call is counted as well and the
    // total of 2 proves that the connection survived it.
    ++calls;
    if (calls == 1)
      throw EWriteError();
  });
  // The signal runs the slot from inside Qt's frames; the exception must not escape them.
  sender.setObjectName("eins");
  // The name must differ from the first one, because Qt emits objectNameChanged only when the name
  // really changes.
  sender.setObjectName("zwei");
  EXPECT_EQ(calls, 2);
  ASSERT_EQ(Fake.Messages.Boxes.size(), 1u);
  EXPECT_EQ(Fake.Messages.Last().Text, "Stream-Schreibfehler");
}

TEST_F(GuardTest, GuardedSlotReceivesTheSignalArguments)
{
  QObject sender;
  QString seen;
  // The lambda above takes no argument and this one takes the new name; GuardedConnect has to
  // accept both shapes for the same signal.
  GuardedConnect(&sender, &QObject::objectNameChanged, &sender,
                 [&](const QString& name) { seen = name; });
  sender.setObjectName("Termine");
  EXPECT_EQ(seen, "Termine");
}

namespace {

struct TForm : QObject {
  QString Seen;
  void NameChanged(const QString& name)
  {
    // The throw comes before Seen is written, so a failed call leaves the old value. After
    // "kaputt" and then "Kontakte" the form holds "Kontakte" and exactly one box was shown.
    if (name == "kaputt")
      throw EReadError();
    Seen = name;
  }
};

} // namespace

TEST_F(GuardTest, GuardedConnectTakesAMemberFunction)
{
  QObject sender;
  TForm form;
  GuardedConnect(&sender, &QObject::objectNameChanged, &form, &TForm::NameChanged);
  sender.setObjectName("kaputt");
  sender.setObjectName("Kontakte");
  EXPECT_EQ(form.Seen, "Kontakte");
  ASSERT_EQ(Fake.Messages.Boxes.size(), 1u);
  EXPECT_EQ(Fake.Messages.Last().Text, "Stream-Lesefehler");
}
