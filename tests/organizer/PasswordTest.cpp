/*
 * Checks how the start password is set, asked for at the start, kept and removed. StartPassword
 * holds it in memory and the contact file holds it on disk in a header; ReadPasswordHeader
 * refreshes the first from the second, so tests overwrite StartPassword before reading to prove
 * what was stored. Dialogs run from scripts queued in fake.Dialogs, and a script has to be pushed
 * before the call that opens its dialog.
 */
#include "FakeServices.h"
#include "FuncUnit.h"
#include "FolderHolder.h"
#include "PassUnit.h"
#include "SetPassUnit.h"
#include "TestMain.h"
#include "VarUnit.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

namespace {

class PasswordTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    // The folder has to exist and be set before CreateMissingDataFiles, which puts its files
    // there.
    const QString data = TestHome() + "/Documents/Marlevio/Daten/";
    QDir().mkpath(data);
    SetDataFolder(data);
    // StartPassword is a global and outlives a single test, so a password left by one would reach
    // the next.
    StartPassword.clear();
    CreateMissingDataFiles();
  }

  static QByteArray ContactFile()
  {
    // A file that cannot be opened reads as empty, so it shows up as a wrong size in the checks.
    QFile f(ContactFileName);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }

  // Scripts one password dialog: what is typed into both edits, then OK or Cancel.
  void ScriptSetPass(const QString& code, const QString& check, int result = MR::OK)
  {
    // Captured by value, because the script runs only when the dialog opens, after this method has
    // returned and its parameters are gone.
    fake.Dialogs.Push([=](QDialog& d) {
      auto& form = dynamic_cast<TFormSetPass&>(d);
      form.FormShow();
      form.EditCode->setText(code);
      form.EditCodeCheck->setText(check);
      // setText does not emit textEdited, which Qt sends only for a user's edits, so the signal is
      // sent by hand.
      emit form.EditCode->textEdited(code);
      if (result != MR::OK)
        return result;
      form.btnOKClick();
      // An OK refused for a mismatch leaves the result at MR::None; the script then ends the
      // dialog as cancelled.
      return form.result() == MR::OK ? MR::OK : MR::Cancel;
    });
  }

  void ScriptPass(const QString& typed, int result = MR::OK)
  {
    fake.Dialogs.Push([=](QDialog& d) {
      auto& form = dynamic_cast<TFormPass&>(d);
      form.FormShow();
      form.EditCode->setText(typed);
      if (result == MR::OK)
        form.btnOKClick();
      // The button pressed is returned even when the password is wrong, so a refusal does not come
      // from this script.
      return result;
    });
  }

  TFakeServices fake;
};

} // namespace

TEST_F(PasswordTest, MismatchBeepsExplainsAndKeepsTheDialogOpen)
{
  TFormSetPass form;
  form.FormShow();
  form.EditCode->setText("geheim1");
  form.EditCodeCheck->setText("geheim2");
  // The form is driven directly, without a queued script, so its result can be read while it is
  // still open.
  form.btnOKClick();
  EXPECT_EQ(form.result(), MR::None) << "still open";
  EXPECT_EQ(fake.Messages.Beeps, 1);
  ASSERT_EQ(fake.Messages.Boxes.size(), 1u);
  EXPECT_EQ(fake.Messages.Last().Type, TMsgDlgType::mtError);
  EXPECT_TRUE(fake.Messages.Last().Text.startsWith("Das Passwort und die Wiederholung sind nicht identisch!\n"));
  EXPECT_EQ(form.EditCodeCheck->text(), "geheim2") << "entries stay as typed";
}

TEST_F(PasswordTest, EditsTakeAtMostTwentyCharacters)
{
  TFormSetPass form;
  EXPECT_EQ(form.EditCode->maxLength(), 20);
  EXPECT_EQ(form.EditCodeCheck->maxLength(), 20);
  EXPECT_EQ(form.EditCode->echoMode(), QLineEdit::Password);
}

TEST_F(PasswordTest, SetPasswordIsAskedAtTheNextStart)
{
  ScriptSetPass("geheim", "geheim");
  EXPECT_TRUE(RunSetPassDialog(nullptr));
  // No contact has been saved, so the file is the header alone.
  EXPECT_EQ(ContactFile().size(), PasswordHeaderSize);

  // The next start reads the header afresh.
  StartPassword.clear();
  ReadPasswordHeader();
  ASSERT_FALSE(StartPassword.isEmpty());

  // Only the exact text starts the program. The last row types the right password and cancels, so
  // the button alone decides it.
  struct {
    const char* name;
    QString typed;
    int result;
    bool starts;
  } rows[] = {
      {"right", "geheim", MR::OK, true},
      {"wrong case", "Geheim", MR::OK, false},
      {"trailing blank", "geheim ", MR::OK, false},
      {"cancelled", "geheim", MR::Cancel, false},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    ScriptPass(r.typed, r.result);
    // Plays grows from row to row, so the count is taken anew to see one more sound for each
    // prompt.
    const size_t plays = fake.Sound.Plays.size();
    EXPECT_EQ(AskStartPassword(), r.starts);
    ASSERT_EQ(fake.Sound.Plays.size(), plays + 1) << "the prompt plays the warning sound";
    EXPECT_EQ(fake.Sound.Plays.back().Name, "WAVE_01");
  }
}

TEST_F(PasswordTest, NoPasswordStartsWithoutDialog)
{
  EXPECT_TRUE(AskStartPassword());
  EXPECT_TRUE(fake.Dialogs.Shown.isEmpty());
}

TEST_F(PasswordTest, CancelChangesNothingAndEmptyEntryRemovesThePassword)
{
  ASSERT_TRUE(ChangeStartPassword("geheim"));
  const QByteArray withPassword = ContactFile();

  // Both edits agree, so only the Cancel keeps "anders" from being stored.
  ScriptSetPass("anders", "anders", MR::Cancel);
  EXPECT_FALSE(RunSetPassDialog(nullptr));
  EXPECT_EQ(ContactFile(), withPassword);
  EXPECT_TRUE(VerifyStartPassword("geheim"));

  // OK without touching the stand-in keeps the stored password.
  fake.Dialogs.Push([](QDialog& d) {
    auto& form = dynamic_cast<TFormSetPass&>(d);
    form.FormShow();
    EXPECT_FALSE(form.EditCode->text().isEmpty());
    form.btnOKClick();
    return form.result();
  });
  // False although OK was pressed: the return value tells whether the password was changed, not
  // which button closed the dialog.
  EXPECT_FALSE(RunSetPassDialog(nullptr));
  EXPECT_EQ(ContactFile(), withPassword);

  // Only the first edit emptied: the repetition does not matter.
  ScriptSetPass("", "geheim");
  EXPECT_TRUE(RunSetPassDialog(nullptr));
  EXPECT_TRUE(StartPassword.isEmpty());
  // A junk value is put in first, so the empty string checked next can only come from the file.
  StartPassword = "x";
  ReadPasswordHeader();
  EXPECT_TRUE(StartPassword.isEmpty());
  // Removing the password zeroes the header but leaves its bytes in place; the file does not
  // shrink.
  EXPECT_EQ(ContactFile(), QByteArray(PasswordHeaderSize, '\0'));
}

TEST_F(PasswordTest, ChangeThatCannotBeWrittenKeepsTheOldPasswordAndSaysSo)
{
  ASSERT_TRUE(ChangeStartPassword("alt"));
  const QByteArray before = ContactFile();
  const QString stored = StartPassword;

  // Another process holds the data folder, as the reminder does while it reads.
  QProcess holder;
  ASSERT_TRUE(StartFolderHolder(holder, DataDir + "Marlevio.lck"));

  ScriptSetPass("neu", "neu");
  EXPECT_FALSE(RunSetPassDialog(nullptr));
  holder.kill();
  // Waiting until the killed process is gone keeps it from still holding the folder during the
  // checks below.
  holder.waitForFinished();

  EXPECT_EQ(StartPassword, stored) << "the old password stays in force";
  EXPECT_EQ(ContactFile(), before);
  ASSERT_FALSE(fake.Messages.Boxes.empty());
  EXPECT_TRUE(fake.Messages.Last().Text.startsWith(PassNotSavedText));
  EXPECT_TRUE(VerifyStartPassword("alt"));
  EXPECT_FALSE(VerifyStartPassword("neu"));
}
