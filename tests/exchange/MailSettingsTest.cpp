/*
 * Checks the mail options in the INI file, the port they lead to, and where the password is kept.
 * TakeMailPassword fetches the password and moves one found in the record to the keyring;
 * KeepMailPassword stores or forgets it. The record is the fallback when the keyring is missing or
 * refuses, and TFakeServices stands in for the real keyring, so both cases can be switched on.
 */
#include "MailSettings.h"

#include "FakeServices.h"
#include "IniFile.h"
#include "RecordTypes.h"

#include <QBuffer>

#include <gtest/gtest.h>

TEST(MailSettings, TableDefaultsAndRoundTrip)
{
  const TIniFile empty;
  EXPECT_EQ(ReadMailSettings(empty), TMailSettings());
  const TMailSettings d;
  // Spelled out because the comparison above would still hold if a default changed in the struct
  // and the reading alike.
  EXPECT_TRUE(!d.Check && d.Reply && !d.Receipt && d.Proto && d.Protex && !d.SSL);
  TMailSettings s;
  // These three are set against their defaults, so a key lost in writing or reading would fall
  // back and be noticed.
  s.Check = true;
  s.Reply = false;
  s.SSL = true;
  TIniFile ini;
  WriteMailSettings(ini, s);
  const QString text = QString::fromUtf8(ini.ToBytes());
  EXPECT_TRUE(text.contains("[EMAIL]") && text.contains("Check=1") && text.contains("Reply=0") && text.contains("SSL=1"))
      << text.toStdString();
  EXPECT_EQ(ReadMailSettings(ini), s);
}

TEST(MailSettings, PortsFollowTheBoxes)
{
  TMailSettings s;
  EXPECT_EQ(SmtpPort(s), 25);
  s.Submission = true;
  EXPECT_EQ(SmtpPort(s), 587);
  // Submission is still on here: SSL wins over it.
  s.SSL = true;
  EXPECT_EQ(SmtpPort(s), 465);
}

TEST(MailSettings, APasswordInTheRecordMovesToTheKeyring)
{
  TFakeServices fake;
  TOwnData data;
  data.Host = "smtp.example.org";
  data.User = "anna";
  data.Password = "alt";
  bool changed = false;
  EXPECT_EQ(TakeMailPassword(data, &fake.Keyring, changed), "alt");
  EXPECT_TRUE(changed);
  EXPECT_TRUE(data.Password.isEmpty());
  EXPECT_EQ(fake.Keyring.Find("smtp.example.org", "anna"), "alt");
  // The record is empty by now, so the answer comes from the keyring. changed still holds true
  // from the first call, and the function has to reset it.
  EXPECT_EQ(TakeMailPassword(data, &fake.Keyring, changed), "alt");
  EXPECT_FALSE(changed);

  KeepMailPassword(data, &fake.Keyring, false, "alt");
  EXPECT_TRUE(fake.Keyring.Secrets.empty());
  KeepMailPassword(data, &fake.Keyring, true, "neu");
  EXPECT_EQ(fake.Keyring.Find("smtp.example.org", "anna"), "neu");
  EXPECT_TRUE(data.Password.isEmpty());

  // Without a keyring, or one that takes nothing, the record keeps what it holds.
  for (const bool unavailable : {true, false}) {
    fake.Keyring.Unavailable = unavailable;
    fake.Keyring.Refuses = !unavailable;
    // Set anew because the end of the previous round, like the calls above, leaves the record
    // empty.
    data.Password = "alt";
    EXPECT_EQ(TakeMailPassword(data, &fake.Keyring, changed), "alt");
    EXPECT_FALSE(changed);
    EXPECT_EQ(data.Password, "alt");
    EXPECT_EQ(KeepMailPassword(data, &fake.Keyring, true, "neu"), TMailPasswordKept::InRecord);
    EXPECT_EQ(data.Password, "neu");
    EXPECT_EQ(KeepMailPassword(data, &fake.Keyring, false, "neu"), TMailPasswordKept::Forgotten);
    EXPECT_TRUE(data.Password.isEmpty());
  }
}

// The record holds one byte per character: a password with a letter outside the code page
// would be stored as another one ("?" or the nearest letter). Without a keyring that takes
// it, it is refused and the record keeps what it held; the keyring takes any text.
TEST(MailSettings, APasswordTheRecordCannotHoldIsRefusedWithoutAKeyring)
{
  // Ł, ź, the dotless i and the emoji are not in Windows-1252, while umlauts and € are. "alt" in
  // the last column means that the old password stayed; after a move to the keyring the record is
  // empty.
  const struct {
    const char* Name;
    bool Unavailable, Refuses;
    const char* Password;
    TMailPasswordKept Kept;
    const char* Record;
  } cases[] = {
      {"kein Schlüsselbund", true, false, "Łódź-2024", TMailPasswordKept::Refused, "alt"},
      {"Schlüsselbund lehnt ab", false, true, "gül\u0131", TMailPasswordKept::Refused, "alt"},
      {"Emoji", true, false, "geheim\xF0\x9F\x94\x91", TMailPasswordKept::Refused, "alt"},
      {"Umlaute passen", true, false, "Grüße-€", TMailPasswordKept::InRecord, "Grüße-€"},
      {"Schlüsselbund nimmt es", false, false, "Łódź-2024", TMailPasswordKept::InKeyring, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TFakeServices fake;
    fake.Keyring.Unavailable = c.Unavailable;
    fake.Keyring.Refuses = c.Refuses;
    TOwnData data;
    data.Host = "smtp.example.org";
    data.User = "anna";
    data.Password = "alt";
    EXPECT_EQ(KeepMailPassword(data, &fake.Keyring, true, QString::fromUtf8(c.Password)), c.Kept);
    EXPECT_EQ(data.Password, QString::fromUtf8(c.Record));
  }
}
