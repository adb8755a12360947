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
