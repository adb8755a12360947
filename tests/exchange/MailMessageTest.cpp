/*
 * Checks how a draft becomes the bytes of an e-mail and which drafts are refused. Draft() supplies
 * a plain draft, a test changes the fields it is about, and Build() turns it into a TBuiltMail
 * with a fixed date, boundary and message id, so that the output can be compared literally. Head()
 * looks at the header block in the first piece, while Whole() pulls the message through a
 * TMailReader, which needs an attachment's file only when it gets there. CheckMailDraft and the
 * encoders are also called directly.
 */
#include "MailMessage.h"
#include "SharedMimeInfo.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

TMailDraft Draft()
{
  TMailDraft d;
  d.From = QStringLiteral("anna@example.org");
  d.FromName = QStringLiteral("Anna Berg");
  d.Subject = QStringLiteral("Termin");
  d.Body = {QStringLiteral("Hallo")};
  d.Recipients = {QStringLiteral("Bernd#bernd@example.org")};
  return d;
}

// Cuts the first piece at the blank line that ends the headers. The + 2 keeps the CRLF of the last
// header line, so that a search for a header with its line end works there too.
QByteArray Head(const TBuiltMail& m)
{
  const QByteArray all = m.Pieces.first().Bytes;
  return all.left(all.indexOf("\r\n\r\n") + 2);
}

TBuiltMail Build(const TMailDraft& d)
{
  return BuildMailMessage(d, QDateTime(QDate(2026, 3, 1), QTime(9, 5, 7), QTimeZone(3600)), "BOUNDARY",
                          "id1@example.org");
}

// Ends on 0 (done) and on -1 (error) alike, so a failed read shows up only as a message that is
// too short. The small buffer makes the reader carry its position from call to call in longer
// messages.
QByteArray Whole(const TBuiltMail& m)
{
  TMailReader reader(m);
  QByteArray all;
  char buf[1000];
  for (std::int64_t n; (n = reader.Read(buf, sizeof buf)) > 0;)
    all.append(buf, qsizetype(n));
  return all;
}

} // namespace

TEST(MailMessage, RecipientsTravelInTheEnvelopeOnlyUnderAnEmptyGroup)
{
  const struct {
    const char* Why;
    QStringList Items;
    bool Copy;
    QList<QByteArray> Envelope;
  } rows[] = {
      {"list order, duplicates kept", {"A#a@x.de", "B#b@x.de", "C#a@x.de"}, false, {"a@x.de", "b@x.de", "a@x.de"}},
      {"own copy last", {"A#a@x.de"}, true, {"a@x.de", "anna@example.org"}},
      {"an item without #", {"ohne@x.de"}, false, {"ohne@x.de"}},
      {"blanks around the address", {"A# a@x.de "}, false, {"a@x.de"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Why);
    TMailDraft d = Draft();
    d.Recipients = row.Items;
    d.CopyToSender = row.Copy;
    const TBuiltMail m = Build(d);
    EXPECT_EQ(m.EnvelopeTo, row.Envelope);
    EXPECT_EQ(m.EnvelopeFrom, "anna@example.org");
    const QByteArray head = Head(m);
    EXPECT_EQ(head.count("\nTo: "), 1) << head.constData();
    EXPECT_TRUE(head.contains("\nTo: undisclosed-recipients:;\r\n"));
    const QByteArray lower = head.toLower();
    EXPECT_FALSE(lower.contains("\ncc:") || lower.contains("\nbcc:")) << head.constData();
    // The sender's address is skipped because it rightly stands in the From line, also when the
    // copy puts it into the envelope.
    for (const QByteArray& address : row.Envelope)
      if (address != m.EnvelopeFrom) {
        EXPECT_FALSE(head.contains(address)) << "no recipient's address in the head";
      }
  }
}

TEST(MailMessage, HeadersDateReceiptAndMultipart)
{
  TMailDraft d = Draft();
  QByteArray head = Head(Build(d));
  EXPECT_TRUE(head.startsWith("Date: Sun, 1 Mar 2026 09:05:07 +0100\r\n")) << head.constData();
  EXPECT_TRUE(head.contains("From: \"Anna Berg\" <anna@example.org>\r\n"));
  EXPECT_TRUE(head.contains("Message-ID: <id1@example.org>\r\n"));
  EXPECT_TRUE(head.contains("Content-Type: multipart/mixed; boundary=\"BOUNDARY\"")) << "also without attachment";
  EXPECT_FALSE(head.contains("Disposition-Notification-To"));
  d.Receipt = true;
  EXPECT_TRUE(Head(Build(d)).contains("Disposition-Notification-To: \"Anna Berg\" <anna@example.org>\r\n"));

  // A negative offset with a half hour: -5 * 3600 - 1800 = -19800 s. With the sign set aside,
  // 19800 / 3600 gives 5 hours and a rest of 30 minutes, so -0530; rounding the signed value down
  // would give -06.
  EXPECT_EQ(MailDateText(QDateTime(QDate(2026, 12, 15), QTime(23, 0), QTimeZone(-5 * 3600 - 1800))),
            "Tue, 15 Dec 2026 23:00:00 -0530");
}

TEST(MailMessage, ControlCharactersNeverReachAHeader)
{
  TMailDraft d = Draft();
  // The line break would end the From line and make the rest a Bcc header of its own.
  // CheckMailDraft is not called here, so the builder itself has to keep the break out.
  d.FromName = QStringLiteral("Anna\r\nBcc: opfer@example.org");
  d.Subject = QStringLiteral("Preis 5 €\t");
  const QByteArray head = Head(Build(d));
  EXPECT_FALSE(head.contains("\nBcc")) << head.constData();
  EXPECT_EQ(head.count("\r\n"), head.count('\n'));
  for (const char c : head)
    EXPECT_TRUE(c == '\r' || c == '\n' || (c >= 32 && c < 127)) << int(c);
}

TEST(MailMessage, RefusedDraftsName)
{
  // The rows also settle which message a fault gets: a TAB inside the address counts as a
  // forbidden character, a blank inside as a wrong form. A recipient without a name, "#max@", is
  // named by the address instead. Blanks around an address are ignored, but an address of blanks
  // alone counts as missing.
  const struct {
    const char* Why;
    QString From, Subject, Item;
    QString Refusal; // empty: accepted
  } rows[] = {
      {"accepted", "a@x.de", "Hallo", "B#b@x.de", ""},
      {"sender with <", "a@x.de>", "Hallo", "B#b@x.de",
       "Die E-Mail-Adresse des Absenders enthält unzulässige Zeichen (Steuerzeichen, \"<\" oder \">\")!"},
      {"sender with LF", "a@x.de\nRCPT TO:<c@x.de>", "Hallo", "B#b@x.de",
       "Die E-Mail-Adresse des Absenders enthält unzulässige Zeichen (Steuerzeichen, \"<\" oder \">\")!"},
      {"subject with CR", "a@x.de", "Hallo\rBcc: c@x.de", "B#b@x.de", "Der Betreff darf keinen Zeilenumbruch enthalten!"},
      {"recipient with >", "a@x.de", "Hallo", "Bernd#b@x.de>",
       "Die E-Mail-Adresse des Empfängers \"Bernd\" enthält unzulässige Zeichen (Steuerzeichen, \"<\" oder \">\")!"},
      {"recipient with TAB", "a@x.de", "Hallo", "Bernd#b@x\t.de",
       "Die E-Mail-Adresse des Empfängers \"Bernd\" enthält unzulässige Zeichen (Steuerzeichen, \"<\" oder \">\")!"},
      {"blanks-only address", "a@x.de", "Hallo", "Bernd#   ", "Der Empfänger \"Bernd\" hat keine E-Mail-Adresse!"},
      {"recipient without @", "a@x.de", "Hallo", "Max Mustermann#max.example",
       "Die E-Mail-Adresse \"max.example\" des Empfängers \"Max Mustermann\" ist ungültig (erwartet wird die Form "
       "name@beispiel.de)!"},
      {"recipient without domain", "a@x.de", "Hallo", "#max@",
       "Die E-Mail-Adresse \"max@\" des Empfängers \"max@\" ist ungültig (erwartet wird die Form name@beispiel.de)!"},
      {"recipient with a blank inside", "a@x.de", "Hallo", "Max#max @x.de",
       "Die E-Mail-Adresse \"max @x.de\" des Empfängers \"Max\" ist ungültig (erwartet wird die Form "
       "name@beispiel.de)!"},
      {"domain with two dots", "a@x.de", "Hallo", "Max#max@x..de",
       "Die E-Mail-Adresse \"max@x..de\" des Empfängers \"Max\" ist ungültig (erwartet wird die Form "
       "name@beispiel.de)!"},
      {"blanks around an address are no fault", "a@x.de", "Hallo", "Max#  max@x.de ", ""},
      {"a host without dot is a domain", "a@x.de", "Hallo", "Max#root@localhost", ""},
      {"sender without @", "anna", "Hallo", "B#b@x.de",
       "Die E-Mail-Adresse des Absenders \"anna\" ist ungültig (erwartet wird die Form name@beispiel.de)!"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Why);
    TMailDraft d = Draft();
    d.From = row.From;
    d.Subject = row.Subject;
    d.Recipients = {row.Item};
    const auto refusal = CheckMailDraft(d);
    EXPECT_EQ(refusal.value_or(QString()), row.Refusal);
  }
}

TEST(MailMessage, BodyLinesAreQuotedPrintableUtf8)
{
  // A line with just a dot would end the message in SMTP, hence =2E. A blank at the line's end
  // could get lost on the way, hence =20, and = is itself the escape sign, hence =3D. Other
  // characters go through UTF-8: ü is C3 BC and becomes =C3=BC.
  const struct {
    QString Line;
    QByteArray Encoded;
  } rows[] = {
      {".", "=2E\r\n"},
      {"Grüße „gut“ 5 €", "Gr=C3=BC=C3=9Fe =E2=80=9Egut=E2=80=9C 5 =E2=82=AC\r\n"},
      {"a=b ", "a=3Db=20\r\n"},
      {"", "\r\n"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Line.toStdString());
    EXPECT_EQ(EncodeQuotedPrintable({row.Line}), row.Encoded);
  }
  // A quoted-printable line may have 76 characters, so 200 need soft line breaks. Splitting at LF
  // leaves the CR in the line, which makes the limit 77.
  const QByteArray longLine = EncodeQuotedPrintable({QString(200, QLatin1Char('x'))});
  for (const QByteArray& l : longLine.split('\n'))
    EXPECT_LE(l.size(), 77);
}

TEST(MailMessage, AttachmentsAreReadWhenTheirTurnComes)
{
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("Übersicht März.pdf"));
  QByteArray bytes;
  for (int i = 0; i < 256 * 10; ++i)
    bytes += char(i % 256);
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size());
  f.close();
  TMailDraft d = Draft();
  d.Attachments = {path};
  const TBuiltMail m = Build(d);
  const QByteArray all = Whole(m);
  EXPECT_TRUE(all.contains("filename*=UTF-8''%C3%9Cbersicht%20M%C3%A4rz.pdf")) << all.left(2000).constData();
  EXPECT_TRUE(all.contains(EncodeBase64Lines(bytes)));
  EXPECT_TRUE(all.endsWith("--BOUNDARY--\r\n"));
  // The size is known before a reader runs and must match to the byte, line ends of the base64
  // text included.
  EXPECT_EQ(m.TotalSize, all.size());

  // A file that is gone by the time it is read stops the reading with its name.
  ASSERT_TRUE(QFile::remove(path));
  // The mail was built while the file existed; a fresh reader starts at the first piece and fails
  // at the attachment.
  TMailReader reader(m);
  char buf[4096];
  std::int64_t n = 0;
  while ((n = reader.Read(buf, sizeof buf)) > 0) {
  }
  EXPECT_EQ(n, -1);
  EXPECT_TRUE(reader.Error().contains(QStringLiteral("Übersicht März.pdf")));
}

// Text attachments name their charset, found from the whole file: a mail program shows
// the umlauts of a UTF-8 file and of one the organizer wrote in its old code page. Each
// part's type is the one the MIME database gives the file.
TEST(MailMessage, TextAttachmentsCarryTheirCharset)
{
  SKIP_UNLESS_SHARED_MIME_INFO_ALONE();
  QTemporaryDir dir;
  QByteArray lateUmlaut(200 * 1024, 'a');
  lateUmlaut += "\xE4"; // one Windows-1252 byte far down the file
  // UTF-8 is named only if the whole file is valid UTF-8, which plain ASCII is too. kurz.txt ends
  // after the lead byte C3 without its second byte, and surrogat.txt holds ED A0 80, the form of
  // U+D800, which UTF-8 forbids. The literal of alt.txt is split because \xDFe would be read as
  // one hex number.
  const struct {
    const char* Name;
    QByteArray Bytes;
    QByteArray Header; // the part's Content-Type line
  } rows[] = {
      {"notiz.txt", "Grüße aus Köln\n", "Content-Type: text/plain; charset=UTF-8; name=\"notiz.txt\"\r\n"},
      {"ascii.txt", "plain\n", "Content-Type: text/plain; charset=UTF-8; name=\"ascii.txt\"\r\n"},
      {"alt.txt", "Gr\xFC\xDF" "e\r\n", "Content-Type: text/plain; charset=windows-1252; name=\"alt.txt\"\r\n"},
      {"spaet.txt", lateUmlaut, "Content-Type: text/plain; charset=windows-1252; name=\"spaet.txt\"\r\n"},
      {"kurz.txt", "Gr\xC3", "Content-Type: text/plain; charset=windows-1252; name=\"kurz.txt\"\r\n"},
      {"surrogat.txt", "a\xED\xA0\x80", "Content-Type: text/plain; charset=windows-1252; name=\"surrogat.txt\"\r\n"},
      {"liste.csv", "Name;Ort\nJürgen;Köln\n", "Content-Type: text/csv; charset=UTF-8; name=\"liste.csv\"\r\n"},
      {"bild.png", QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(32, '\0'),
       "Content-Type: image/png; name=\"bild.png\"\r\n"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Name);
    const QString path = dir.filePath(QString::fromLatin1(row.Name));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write(row.Bytes) == row.Bytes.size());
    f.close();
    TMailDraft d = Draft();
    d.Attachments = {path};
    const QByteArray all = Whole(Build(d));
    EXPECT_TRUE(all.contains("\r\n--BOUNDARY\r\n" + row.Header)) << all.left(1500).constData();
  }
  EXPECT_TRUE(TextAttachmentCharset(dir.filePath(QStringLiteral("fehlt.txt"))).isEmpty());
}

TEST(MailMessage, SubjectAsEncodedWords)
{
  EXPECT_EQ(EncodeHeaderWords(QStringLiteral("Hallo")), "Hallo");
  // 40 euro signs are 120 bytes of UTF-8, too many for one encoded word of at most 75 characters,
  // so the text must be split over lines. trimmed() drops the CR and the blank that begins a
  // continuation.
  const QByteArray words = EncodeHeaderWords(QString(40, QChar(0x20AC)));
  for (const QByteArray& line : words.split('\n'))
    EXPECT_LE(line.trimmed().size(), 75);
}
