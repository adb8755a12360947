/*
 * Checks the small text rules around sending a mail: taking a "name#address" item apart, building
 * such items from contacts, wording the counts, and deciding whether the send button may be used.
 * CanSendMail and MailSendHint are tested as a pair, since the hint has to be empty exactly when
 * sending is allowed. These are plain functions, so the tests need no window and no mail server.
 */
#include "MailRules.h"

#include <gtest/gtest.h>

TEST(MailRules, RecipientItemSplitsAtTheFirstHash)
{
  const struct {
    QString Item, Name, Address;
  } rows[] = {
      {"Anna Berg#anna@example.org", "Anna Berg", "anna@example.org"},
      {"#nur@example.org", "", "nur@example.org"},
      {"ohne-raute@example.org", "", "ohne-raute@example.org"},
      {"Team #1#team@example.org", "Team ", "1#team@example.org"},
      {"Name#", "Name", ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Item.toStdString());
    const TRecipient r = SplitRecipientItem(row.Item);
    EXPECT_EQ(r.Name, row.Name);
    EXPECT_EQ(r.Address, row.Address);
  }
}

TEST(MailRules, RecipientCountTexts)
{
  EXPECT_EQ(RecipientCountText(0), QStringLiteral("Kein Empfänger vorhanden"));
  EXPECT_EQ(RecipientCountText(1), QStringLiteral("1 Empfänger vorhanden"));
  EXPECT_EQ(RecipientCountText(12), QStringLiteral("12 Empfänger vorhanden"));
}

#include "RecordTypes.h"

namespace {

TContactData Contact(const QString& firma, const QString& first, const QString& last, const QString& mail)
{
  TContactData c;
  c.Firma = firma;
  c.FirstName = first;
  c.LastName = last;
  c.EMail = mail;
  return c;
}

} // namespace

TEST(MailRules, CanSendMailNeedsEveryFieldAndARecipient)
{
  // The values go in by position, so they depend on the order of the members in TMailSendFields.
  const TMailSendFields full{"Betreff", "a@x.de", "Anna", "smtp.x.de", "anna", "pw", 1};
  EXPECT_TRUE(CanSendMail(full));
  EXPECT_EQ(MailSendHint(full), "");
  // The red hint beside the grey button names the missing field and where it is.
  const struct {
    const char* Why;
    // A pointer to a member lets one loop empty a different field for each row.
    QString TMailSendFields::*Field;
    const char* Hint;
  } rows[] = {{"subject", &TMailSendFields::Subject, "„Nachricht“: bitte einen Betreff eingeben."},
              {"sender", &TMailSendFields::From, "„eMail-Konto“: bitte die E-Mail-Adresse eingeben."},
              {"name", &TMailSendFields::FromName, "„eMail-Konto“: bitte den Namen eingeben."},
              {"host", &TMailSendFields::Host, "„eMail-Konto“: bitte den SMTP-Server eingeben."},
              {"user", &TMailSendFields::User, "„eMail-Konto“: bitte den Benutzer eingeben."},
              {"password", &TMailSendFields::Password, "„eMail-Konto“: bitte das Passwort eingeben."}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Why);
    // Starting from the full set again leaves just one field missing, so the hint can only be
    // about that one.
    TMailSendFields f = full;
    f.*row.Field = QString();
    EXPECT_FALSE(CanSendMail(f));
    EXPECT_EQ(MailSendHint(f), QString::fromUtf8(row.Hint));
    f.*row.Field = QStringLiteral("  ");
    EXPECT_TRUE(CanSendMail(f)) << "blanks count as filled";
    EXPECT_EQ(MailSendHint(f), "");
  }
  TMailSendFields none = full;
  none.Recipients = 0;
  EXPECT_FALSE(CanSendMail(none));
  EXPECT_EQ(MailSendHint(none), QString::fromUtf8("„Empfänger“: bitte mindestens einen Empfänger hinzufügen."));
}

TEST(MailRules, PickerItemsOfContacts)
{
  // A firm comes before the person's names and is trimmed, the names are not: " Anna " and " Berg
  // " joined by a blank give three blanks in the middle. The joining blank stays when the last
  // name is missing ("Carla "), but goes when both are.
  const struct {
    const char* Why;
    TContactData C;
    QString Picker;
  } rows[] = {
      {"person, names as stored", Contact("", " Anna ", " Berg ", "a@x.de"), " Anna   Berg #a@x.de"},
      {"firm", Contact(" Muster GmbH ", "Anna", "Berg", "m@x.de"), "Muster GmbH#m@x.de"},
      {"first name only", Contact("", "Carla", "", "c@x.de"), "Carla #c@x.de"},
      {"no names", Contact("", "", "", "n@x.de"), "#n@x.de"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Why);
    EXPECT_EQ(PickerRecipientItem(row.C), row.Picker);
  }
  // The list tests for empty without trimming; an address of blanks is turned down later, by
  // CheckMailDraft.
  EXPECT_EQ(MailContactItems({Contact("", "", "", "   "), Contact("", "A", "", "")}), QStringList{"#   "})
      << "blanks-only addresses are offered, empty ones not";
}

TEST(MailRules, CountTexts)
{
  const struct {
    int N;
    QString Contacts, Accounts;
  } rows[] = {
      {0, "Keine eMail-Kontakte gefunden", "Keine eMail-Konten gefunden"},
      {1, "1 eMail-Kontakt gefunden", "Es wurde 1 eMail-Konto gefunden"},
      {3, "3 eMail-Kontakte gefunden", "Es wurden 3 eMail-Konten gefunden"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.N);
    EXPECT_EQ(MailContactCountText(row.N), row.Contacts);
    EXPECT_EQ(MailAccountCountText(row.N), row.Accounts);
  }
}
