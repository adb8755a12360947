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
  EXPECT_TRUE(!d.Check && d.Reply && !d.Receipt && d.Proto && d.Protex && !d.SSL);
  TMailSettings s;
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
    data.Password = "alt";
    EXPECT_EQ(TakeMailPassword(data, &fake.Keyring, changed), "alt");
    EXPECT_FALSE(changed);
    EXPECT_EQ(data.Password, "alt");
    EXPECT_TRUE(KeepMailPassword(data, &fake.Keyring, true, "neu"));
    EXPECT_EQ(data.Password, "neu");
    EXPECT_FALSE(KeepMailPassword(data, &fake.Keyring, false, "neu"));
    EXPECT_TRUE(data.Password.isEmpty());
  }
}
