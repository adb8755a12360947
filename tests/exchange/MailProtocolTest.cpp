/*
 * Checks the log of sent mails: how a send becomes a tree entry, and how the entries are written
 * to a text file and read back. MakeProtocolEntry puts the time in the top node and the details in
 * its children. WriteMailProtocol turns depth into leading TABs and ReadMailProtocol turns them
 * back, so text that itself begins with white space needs special care.
 */
#include "MailProtocol.h"

#include "Win1252.h"

#include <gtest/gtest.h>

namespace {

TProtocolSend Send()
{
  TProtocolSend s;
  s.When = QDateTime(QDate(2026, 3, 1), QTime(9, 5, 7));
  s.From = QStringLiteral("anna@example.org");
  s.FromName = QStringLiteral("Anna Berg");
  s.Recipients = {QStringLiteral("Bernd Kurz#bernd@example.org")};
  s.Subject = QStringLiteral("Angebot");
  return s;
}

QStringList ChildTexts(const TProtocolNode& n)
{
  QStringList t;
  for (const auto& c : n.Children)
    t << c.Text;
  return t;
}

} // namespace

TEST(MailProtocol, EntryTextsForRecipientsAndAttachments)
{
  const struct {
    QStringList Recipients, Attachments;
    QString RecipientLine, AttachLine;
  } rows[] = {
      {{"Bernd Kurz#b@x.de"}, {}, "Empfänger: Bernd Kurz", "Dateianhänge: 0"},
      {{"Bernd#b@x.de", "Carla#c@x.de"}, {"/tmp/a/Plan.pdf"}, "Empfänger: 2", "Dateianhang: Plan.pdf"},
      {{"b@x.de"}, {"/a/1", "/a/2", "/a/3"}, "Empfänger: ", "Dateianhänge: 3"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.RecipientLine.toStdString());
    TProtocolSend s = Send();
    s.Recipients = row.Recipients;
    s.Attachments = row.Attachments;
    const TProtocolNode e = MakeProtocolEntry(s);
    EXPECT_EQ(e.Text, QStringLiteral("01.03.2026 09:05:07"));
    EXPECT_EQ(ChildTexts(e), (QStringList{"Absender: anna@example.org (Anna Berg)", row.RecipientLine,
                                          row.AttachLine, "Betreff: Angebot"}));
  }
}

TEST(MailProtocol, FileBytesRoundTrip)
{
  TProtocolSend s = Send();
  s.KeepBody = true;
  s.Body = {QStringLiteral("Preis: 5 € „netto“"), QString(), QStringLiteral("\tEingerückt"),
            QStringLiteral("  zwei Blanks")};
  const TMailProtocol p{MakeProtocolEntry(s)};
  const QByteArray bytes = WriteMailProtocol(p);
  EXPECT_TRUE(bytes.startsWith("01.03.2026 09:05:07\r\n\tAbsender: anna@example.org (Anna Berg)\r\n"));
  EXPECT_TRUE(bytes.contains("\t" + ToWin1252(u"Preis: 5 € „netto“") + "\r\n\t\r\n"))
      << "Windows-1252 and an empty body line as a single TAB";
  const TMailProtocol back = ReadMailProtocol(bytes);
  EXPECT_EQ(back, p);
  // Four detail lines and four body lines; the assertion also guards the at() calls below.
  ASSERT_EQ(back.front().Children.size(), 8u);
  // A leading TAB or blank would be read back as depth, so each becomes a no-break space. As back
  // equals p, the exchange is already made in MakeProtocolEntry, not in writing.
  EXPECT_EQ(back.front().Children.at(6).Text, QString(QChar(0xA0)) + QStringLiteral("Eingerückt"));
  EXPECT_EQ(back.front().Children.at(7).Text, QString(2, QChar(0xA0)) + QStringLiteral("zwei Blanks"));
  EXPECT_EQ(WriteMailProtocol(back), bytes);
  EXPECT_EQ(WriteMailProtocol({}), QByteArray());
}

TEST(MailProtocol, DamagedFilesStillLoad)
{
  // A line can lie at most one level below the line before it, and the first line is at level 0.
  // In "A, two blanks b, one blank c" the b wants level 2 and gets 1, c gets 1 as well, so both
  // become children of A.
  const struct {
    const char* Why;
    QByteArray File;
    QByteArray Normalised;
  } rows[] = {
      {"jump of two levels", "A\r\n\t\tdeep\r\nB\r\n", "A\r\n\tdeep\r\nB\r\n"},
      {"first line indented", "\t\tx\r\n", "x\r\n"},
      {"LF only and blanks as depth", "A\n  b\n c\n", "A\r\n\tb\r\n\tc\r\n"},
      {"no line end at the end", "A\r\n\tb", "A\r\n\tb\r\n"},
      {"undefined Windows-1252 bytes", "\x81\x8D\x9D\r\n", "\x81\x8D\x9D\r\n"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Why);
    const TMailProtocol p = ReadMailProtocol(row.File);
    EXPECT_EQ(WriteMailProtocol(p), row.Normalised);
    EXPECT_EQ(ReadMailProtocol(WriteMailProtocol(p)), p);
  }
}

TEST(MailProtocol, DeleteQuestionAndClipboardText)
{
  const TProtocolNode e = MakeProtocolEntry(Send());
  EXPECT_EQ(ProtocolDeleteQuestion(e), QStringLiteral("Sollen der gewählte Protokoll-Eintrag gelöscht werden?\n\n"
                                                      "Datum: 01.03.2026 09:05:07\nDateianhänge: 0"));
  // With only one child there is no attachment line to show; the question then ends after the date
  // and its line break.
  const TProtocolNode shortEntry{QStringLiteral("01.01.2020 10:00:00"), {{QStringLiteral("Absender: x"), {}}}};
  EXPECT_EQ(ProtocolDeleteQuestion(shortEntry),
            QStringLiteral("Sollen der gewählte Protokoll-Eintrag gelöscht werden?\n\nDatum: 01.01.2020 10:00:00\n"));
  EXPECT_EQ(ProtocolEntryText(shortEntry), QStringLiteral("01.01.2020 10:00:00\r\nAbsender: x\r\n"));
}
