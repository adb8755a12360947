/*
 * Tests how mail accounts are read from a Thunderbird profile: ReadPrefsJs turns the text of
 * prefs.js into a map of names and values, AccountsFromPrefs follows the references in it from
 * account to identity and servers, and DefaultProfileFolder picks the profile from profiles.ini.
 * ListThunderbirdAccounts is tested on files in the test's home folder, the others on texts in
 * memory.
 */
#include "ThunderbirdAccounts.h"

#include "TestMain.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// Account 1 is complete, and its second identity id9 has no entries. Account 2 has an empty
// fullName and account 3 no identity, so both drop out. Account 4 stands after a blank in the
// list, has no SMTP server of its own and writes its ü as an escape, which the raw string leaves
// as it is.
const QByteArray Prefs = R"(// Mozilla User Preferences
user_pref("mail.accountmanager.accounts", "account1,account2,account3, account4");
user_pref("mail.account.account1.identities", "id1,id9");
user_pref("mail.account.account1.server", "server1");
user_pref("mail.identity.id1.fullName", "Anna \"A.\" Berg");
user_pref("mail.identity.id1.useremail", "anna@example.org");
user_pref("mail.identity.id1.smtpServer", "smtp1");
user_pref("mail.server.server1.hostname", "imap.example.org");
user_pref("mail.server.server1.userName", "anna");
user_pref("mail.smtpserver.smtp1.hostname", "smtp.example.org");
user_pref("mail.smtpserver.smtp1.port", 587);
user_pref("mail.account.account2.identities", "id2");
user_pref("mail.account.account2.server", "server2");
user_pref("mail.identity.id2.fullName", "");
user_pref("mail.account.account3.server", "server3");
user_pref("mail.account.account4.identities", "id4");
user_pref("mail.account.account4.server", "server4");
user_pref("mail.identity.id4.fullName", "B\u00fcro");
user_pref("mail.identity.id4.useremail", "buero@example.org");
user_pref("mail.server.server4.hostname", "pop.example.org");
user_pref("mail.smtp.defaultserver", "smtp9");
user_pref("mail.smtpserver.smtp9.hostname", "default.example.org");
)";

// Makes the folders above the file first. It returns void because ASSERT_TRUE can only be used in
// such a function.
void Write(const QString& name, const QByteArray& bytes)
{
  QDir().mkpath(QFileInfo(name).path());
  QFile f(name);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size());
}

} // namespace

TEST(ThunderbirdAccounts, OneRowPerAccountWithAnIdentityAndAName)
{
  const QList<TMailAccountRow> rows = AccountsFromPrefs(ReadPrefsJs(Prefs));
  ASSERT_EQ(rows.size(), 2) << "no row without fullName or without identity";
  // The last value is the SMTP port; the second row has 0 because smtp9 gives none.
  EXPECT_EQ(rows.at(0), (TMailAccountRow{"Anna \"A.\" Berg", "anna", "imap.example.org", "smtp.example.org",
                                         "anna@example.org", 587}));
  EXPECT_EQ(rows.at(1), (TMailAccountRow{QStringLiteral("Büro"), "", "pop.example.org", "default.example.org",
                                         "buero@example.org", 0}))
      << "no SMTP server of its own: the default one";
  QMap<QString, QString> noDefault = ReadPrefsJs(Prefs);
  noDefault.remove("mail.smtp.defaultserver");
  // Without a default the account keeps its row, only the SMTP server stays empty.
  EXPECT_TRUE(AccountsFromPrefs(noDefault).at(1).SmtpServer.isEmpty());
}

// The rows show the order of choice: an install section's Default beats a profile marked
// Default=1, that beats the first profile. A path counts as relative to the given folder unless
// IsRelative=0; no profile or a damaged file gives an empty folder.
TEST(ThunderbirdAccounts, DefaultProfileChoice)
{
  const struct {
    const char* Why;
    QByteArray Ini;
    QString Folder;
  } rows[] = {
      {"install section", "[Install4F96D1932A9F858E]\nDefault=x.release\n[Profile0]\nPath=y\nDefault=1\n", "/tb/x.release"},
      {"marked default", "[Profile0]\nPath=a\nIsRelative=1\n[Profile1]\nPath=b\nDefault=1\n", "/tb/b"},
      {"first profile", "[General]\nStartWithLastProfile=1\n[Profile0]\nPath=a\n", "/tb/a"},
      {"absolute path", "[Profile0]\nIsRelative=0\nPath=/home/x/p\n", "/home/x/p"},
      {"no profile", "[General]\nVersion=2\n", ""},
      {"damaged", "\x01\x02[[[=\n", ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Why);
    EXPECT_EQ(DefaultProfileFolder(row.Ini, "/tb"), row.Folder);
  }
}

TEST(ThunderbirdAccounts, ReadsTheHomeFolderAndToleratesItsAbsence)
{
  const QString home = TestHome() + "/tbhome";
  // Clears what an earlier run left, or the first check for an empty list would fail.
  QDir(home).removeRecursively();
  EXPECT_TRUE(ListThunderbirdAccounts(home).isEmpty());
  Write(home + "/.thunderbird/profiles.ini", "[Profile0]\nPath=p.default\nDefault=1\n");
  EXPECT_TRUE(ListThunderbirdAccounts(home).isEmpty()) << "a profile without prefs.js";
  Write(home + "/.thunderbird/p.default/prefs.js", Prefs);
  EXPECT_EQ(ListThunderbirdAccounts(home).size(), 2);
}

// Numbers and true come back as text. After C++ has read the literal, the value of "a" is x\\y\"z,
// and the parser makes x\y"z of it. The cut-off last entry is left out without harm to those
// before it.
TEST(ThunderbirdAccounts, PrefsValuesWithEscapes)
{
  const auto prefs = ReadPrefsJs("user_pref(\"a\", \"x\\\\y\\\"z\");\nuser_pref(\"b\", true);\n"
                                 "user_pref(\"c\",-12);\nuser_pref(\"d\", \"unterminated");
  EXPECT_EQ(prefs.value("a"), "x\\y\"z");
  EXPECT_EQ(prefs.value("b"), "true");
  EXPECT_EQ(prefs.value("c"), "-12");
  EXPECT_FALSE(prefs.contains("d"));
}
