/*
 * Tests sending mail over SMTP against a real server process on this machine, and the helpers that
 * turn a library code into a German reason and check a host name. A sending test fills a Draft,
 * makes it a message with BuildForSmtp and hands it to SendSmtpMail with an endpoint that leads to
 * a TSmtpTestServer. It then compares the returned result with what the server stored, and in some
 * tests with the log lines caught by TSmtpLogCapture. Each case starts its own server, so message
 * counts begin at 0 and the first mail has index 0.
 */
#include "SmtpTransport.h"

#include "GermanLocale.h"
#include "SmtpTestServer.h"

#include <QFile>
#include <QJsonArray>
#include <QStringList>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QUrl>
#include <QtGlobal>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

namespace {

// The mail most tests start from: umlauts, a euro sign and German quotes in the headers make their
// encoding matter. A test that needs other recipients or another body overwrites those fields
// afterwards.
TMailDraft Draft(const QStringList& attachments)
{
  TMailDraft d;
  d.From = QStringLiteral("anna@example.org");
  d.FromName = QStringLiteral("Änne Groß €");
  d.Subject = QStringLiteral("Übersicht für März: 5 € „netto“");
  // A line with a single dot ends the message in SMTP, so the sender has to double it and the
  // receiver takes the extra dot away. If that went wrong, "Ende" would be lost.
  d.Body = {QStringLiteral("Grüße aus Köln"), QStringLiteral("."), QStringLiteral("Ende")};
  // Names before the #, addresses after it. Bernd's address comes twice on purpose, under two
  // names.
  d.Recipients = {QStringLiteral("Bernd#bernd@example.org"), QStringLiteral("Carla#carla@example.org"),
                  QStringLiteral("Bernd 2#bernd@example.org")};
  d.CopyToSender = true;
  d.Attachments = attachments;
  return d;
}

// Holds every byte value once, so zero bytes, line ends and values above 127 all have to survive
// the attachment's encoding.
QByteArray AllBytes()
{
  QByteArray b;
  for (int i = 0; i < 256; ++i)
    b += char(i);
  return b;
}

TBuiltMail BuildForSmtp(const TMailDraft& d)
{
  return BuildMailMessage(d, QDateTime::currentDateTime(), NewMailBoundary(), NewMessageId(d.From));
}

// What the transport writes to the log meanwhile.
class TSmtpLogCapture {
public:
  // Starts with an empty list and puts itself in place of the current message handler, which the
  // destructor brings back. The lines are shared by all objects of this class, so two captures
  // must not overlap: the second would clear what the first has gathered.
  TSmtpLogCapture()
  {
    Lines().clear();
    FOld = qInstallMessageHandler(&TSmtpLogCapture::Take);
  }
  ~TSmtpLogCapture() { qInstallMessageHandler(FOld); }
  TSmtpLogCapture(const TSmtpLogCapture&) = delete;
  TSmtpLogCapture& operator=(const TSmtpLogCapture&) = delete;
  QString Text() const { return Lines().join(QLatin1Char('\n')); }

private:
  // Static because a Qt message handler is a plain function pointer and cannot carry an object;
  // Take reaches the list only this way.
  static QStringList& Lines()
  {
    static QStringList lines;
    return lines;
  }
  // Messages are kept here and not passed on to the former handler, so they do not appear in the
  // test's output meanwhile.
  static void Take(QtMsgType, const QMessageLogContext&, const QString& message) { Lines() << message; }
  QtMessageHandler FOld = nullptr;
};

} // namespace

TEST(SmtpTransport, DeliversByStartTlsAndByImplicitTls)
{
  QTemporaryDir dir;
  const QString pdf = dir.filePath(QStringLiteral("Übersicht März.pdf"));
  QFile f(pdf);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write(AllBytes()) == 256);
  f.close();
  // Text files as the user has them: UTF-8, and the old code page the organizer writes.
  const QString utf8 = dir.filePath(QStringLiteral("Notiz.txt"));
  const QString legacy = dir.filePath(QStringLiteral("Alt.txt"));
  // The second text is split after \xDF because a hex escape takes in all hex digits that follow:
  // the "e" would become part of the number. The bytes FC, DF and 80 are ü, ß and € in
  // windows-1252, and FC DF is not valid UTF-8, so the two files can be told apart by their
  // content.
  for (const auto& [name, bytes] : {std::pair{utf8, QByteArray("Grüße aus Köln, 5 €\n")},
                                    std::pair{legacy, QByteArray("Gr\xFC\xDF" "e, 5 \x80\r\n")}}) {
    QFile t(name);
    ASSERT_TRUE(t.open(QIODevice::WriteOnly) && t.write(bytes) == bytes.size());
  }
  // The endpoint below is given no TLS mode, only a port: 465 goes with a server that expects TLS
  // from the first byte, 587 and 25 with one that is asked by STARTTLS.
  const struct {
    TSmtpTestServer::TMode Mode;
    int Port;
  } rows[] = {{TSmtpTestServer::TMode::StartTls, 587}, {TSmtpTestServer::TMode::StartTls, 25},
              {TSmtpTestServer::TMode::Implicit, 465}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Port);
    TSmtpTestServer server(row.Mode);
    ASSERT_NE(server.Port(), 0) << server.Failure().toStdString();
    // CaFile makes the test CA known to the client. The last field leads the connection for
    // localhost and the row's port to the port the server really listens on.
    const TSmtpEndpoint endpoint{QStringLiteral("localhost"), row.Port, server.CaFile(),
                                 server.ConnectTo(QStringLiteral("localhost"), row.Port)};
    std::int64_t lastDone = 0;
    const TSmtpResult r = SendSmtpMail(endpoint, {QStringLiteral("anna"), QStringLiteral("geheim")}, BuildForSmtp(Draft({pdf, utf8, legacy})),
                                       [&](std::int64_t done, std::int64_t) { lastDone = done; });
    ASSERT_TRUE(r.Ok) << r.Error.toStdString();
    // Shows that the progress callback was called and had bytes to report; the total, its second
    // argument, is not looked at.
    EXPECT_GT(lastDone, 0);
    ASSERT_EQ(server.MessageCount(), 1);
    const QJsonObject env = server.Envelope(0);
    // The envelope is what the server was told by the SMTP commands, apart from the headers in the
    // message. Three recipients plus the sender's copy make four entries, in the draft's order
    // with the sender last, and Bernd's double address is not merged.
    EXPECT_EQ(env.value("from").toString(), "anna@example.org");
    EXPECT_EQ(env.value("to").toArray().toVariantList(),
              (QVariantList{"bernd@example.org", "carla@example.org", "bernd@example.org", "anna@example.org"}));
    const QJsonObject m = server.Parsed(0);
    EXPECT_EQ(m.value("subject").toString(), QStringLiteral("Übersicht für März: 5 € „netto“"));
    EXPECT_EQ(m.value("from_name").toString(), QStringLiteral("Änne Groß €"));
    EXPECT_EQ(m.value("from_addr").toString(), "anna@example.org");
    EXPECT_TRUE(m.value("date_ok").toBool());
    // Every recipient blind: To is the empty group, naming nobody.
    EXPECT_EQ(m.value("to").toString(), "undisclosed-recipients:;");
    EXPECT_EQ(m.value("to_groups").toArray().toVariantList(), QVariantList{"undisclosed-recipients"});
    EXPECT_EQ(m.value("to_addresses").toInt(), 0);
    EXPECT_FALSE(m.value("cc").toBool() || m.value("bcc").toBool());
    EXPECT_EQ(m.value("defects").toInt(), 0);
    // The dot line came through once and alone, and the three body lines each end with a line
    // break.
    EXPECT_EQ(m.value("body").toString(), QStringLiteral("Grüße aus Köln\n.\nEnde\n"));
    const QJsonArray att = m.value("attachments").toArray();
    ASSERT_EQ(att.size(), 3);
    EXPECT_EQ(att.at(0)["name"].toString(), QStringLiteral("Übersicht März.pdf"));
    EXPECT_EQ(att.at(0)["type"].toString(), "application/pdf");
    // A binary file carries no charset; only the two text files are labelled with one.
    EXPECT_EQ(att.at(0)["charset"].toString(), "");
    EXPECT_EQ(att.at(0)["hex"].toString().toLatin1(), AllBytes().toHex());
    EXPECT_EQ(att.at(1)["type"].toString(), "text/plain");
    EXPECT_EQ(att.at(1)["charset"].toString(), "utf-8");
    // Line ends stay as the file has them: \n here, \r\n in the windows-1252 file below.
    EXPECT_EQ(att.at(1)["text"].toString(), QStringLiteral("Grüße aus Köln, 5 €\n"));
    EXPECT_EQ(att.at(2)["charset"].toString(), "windows-1252");
    EXPECT_EQ(att.at(2)["text"].toString(), QStringLiteral("Grüße, 5 €\r\n"));
  }
}

// Each failure says in German what happened, and a server's refusal in its own words; the
// library's text, English mostly, goes to the log only. Nothing reaches the mailbox.
TEST(SmtpTransport, RefusalsDeliverNothingAndSayWhyInGerman)
{
  using M = TSmtpTestServer::TMode;
  const struct {
    const char* Why;
    std::optional<M> Mode; // none: no server at all
    bool OtherCa;
    QString Host;
    QString Password;
    QString German;  // the whole text, up to the server's reply
    QString Server;  // what the server's reply line starts with; empty: none shown
    QString Logged;  // part of the library's text in the log
  } rows[] = {
      {"untrusted certificate", M::StartTls, true, "localhost", "geheim",
       "Das Zertifikat des Servers ist nicht vertrauenswürdig.", "", "certificate"},
      {"wrong host name", M::Implicit, false, "mail.example.org", "geheim",
       "Das Zertifikat des Servers gehört nicht zu diesem Servernamen.", "", "mail.example.org"},
      {"AUTH without STARTTLS", M::Plain, false, "localhost", "geheim",
       "Der Server bietet keine verschlüsselte Verbindung (STARTTLS) an. Das Passwort wird nicht unverschlüsselt "
       "gesendet.",
       "", "STARTTLS"},
      {"wrong password", M::StartTls, false, "localhost", "kw-9173",
       "Der Server hat die Anmeldung abgelehnt: Benutzer oder Passwort ist falsch.", "535", "Server: 535"},
      {"reset connection", M::Reset, false, "localhost", "geheim", "Der Server hat die Verbindung zurückgesetzt.", "",
       "Connection reset by peer"},
      {"a host name no resolver knows", std::nullopt, false, "smtp.marlevio.invalid", "geheim",
       "Der SMTP-Server wurde nicht gefunden.", "", "smtp.marlevio.invalid"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Why);
    std::optional<TSmtpTestServer> server;
    // Only the implicit server gets 465. In the row without a server Mode is empty, which compares
    // unequal to Implicit, so it takes 25.
    const int port = row.Mode == M::Implicit ? 465 : 25;
    TSmtpEndpoint endpoint{row.Host, port, QString(), QString()};
    // With no server the endpoint keeps an empty CaFile and ConnectTo, so the name really goes to
    // the resolver; names under .invalid are reserved and never exist. In the wrong-name row
    // ConnectTo takes mail.example.org to the local server, whose certificate names only localhost
    // and 127.0.0.1.
    if (row.Mode) {
      server.emplace(*row.Mode);
      ASSERT_NE(server->Port(), 0) << server->Failure().toStdString();
      endpoint.CaFile = row.OtherCa ? server->OtherCaFile() : server->CaFile();
      endpoint.ConnectTo = server->ConnectTo(row.Host, port);
    }
    // Created after the server is up, so the text holds only what is logged from the sending on.
    const TSmtpLogCapture log;
    const TSmtpResult r = SendSmtpMail(endpoint, {QStringLiteral("anna"), row.Password}, BuildForSmtp(Draft({})), {});
    EXPECT_FALSE(r.Ok);
    // Without a server reply the text must match in full, which also proves that none of the
    // library's words were added. With one, only the start is compared, up to the reply code.
    if (row.Server.isEmpty()) {
      EXPECT_EQ(r.Error, row.German);
    } else {
      EXPECT_TRUE(r.Error.startsWith(row.German + QStringLiteral("\nAntwort des Servers: ") + row.Server))
          << r.Error.toStdString();
    }
    EXPECT_TRUE(log.Text().contains(QStringLiteral("Fehler beim Versenden an ") + row.Host)) << log.Text().toStdString();
    EXPECT_TRUE(log.Text().contains(row.Logged)) << log.Text().toStdString();
    // Checked in every row, for the message shown to the user as well as for the log. The refused
    // password is an odd one, so a hit could not be a word of the messages.
    EXPECT_FALSE(r.Error.contains(row.Password) || log.Text().contains(row.Password)) << "the password is never shown";
    // Why is a char pointer, so it is made a string to compare the text and not the address. The
    // flag must be true in that one row and false in all others, the certificate failures
    // included.
    EXPECT_EQ(r.LoginRefused, std::string(row.Why) == "wrong password") << "the dialog keeps such a password out";
    if (server) {
      EXPECT_EQ(server->MessageCount(), 0);
      // A failed result is not enough here: the server's log shows that the client never even
      // began to log in over the open connection.
      if (row.Mode == M::Plain) {
        EXPECT_FALSE(server->Log().join('\n').contains("AUTH")) << server->Log().join('\n').toStdString();
      }
    }
  }
}

// Codes a send meets seldom, each with its German reason; one the table does not know
// gets a general one, never the library's words.
TEST(SmtpTransport, EveryCodeHasAGermanReason)
{
  // The codes are libcurl's result numbers, written out so that this test does not need its
  // header. The last two rows stand for codes without an entry of their own and share the general
  // reason.
  const struct {
    int Code;
    const char* Reason;
  } rows[] = {
      {6, "Der SMTP-Server wurde nicht gefunden."},        // CURLE_COULDNT_RESOLVE_HOST
      {7, "Der SMTP-Server ist nicht erreichbar oder hat die Verbindung abgelehnt."}, // CURLE_COULDNT_CONNECT
      {8, "Der Server antwortet nicht wie ein SMTP-Server. Bitte prüfen Sie den Servernamen und die Einstellung "
          "der Verschlüsselung."},                           // CURLE_WEIRD_SERVER_REPLY
      {28, "Der SMTP-Server antwortet nicht."},              // CURLE_OPERATION_TIMEDOUT
      {64, "Der Server bietet keine verschlüsselte Verbindung (STARTTLS) an. Das Passwort wird nicht "
           "unverschlüsselt gesendet."},                     // CURLE_USE_SSL_FAILED
      {77, "Die vertrauenswürdigen Zertifikate dieses Rechners können nicht gelesen werden."}, // CURLE_SSL_CACERT_BADFILE
      {1, "Die Netzwerkbibliothek dieses Rechners kann keine E-Mails versenden."}, // CURLE_UNSUPPORTED_PROTOCOL
      {50, "Beim Übertragen der Nachricht an den Server ist ein Fehler aufgetreten."}, // no longer used
      {9999, "Beim Übertragen der Nachricht an den Server ist ein Fehler aufgetreten."},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Code);
    EXPECT_EQ(SmtpCodeReason(row.Code), QString::fromUtf8(row.Reason));
  }
}

// On a German desktop the library's text of a reset is German too ("Die Verbindung wurde
// vom Kommunikationspartner zurückgesetzt"): the reason is told by the code all the same.
TEST(SmtpTransport, AResetIsToldByTheLibrarysCodeWhateverLanguageItsTextIsIn)
{
  // LANGUAGE would choose the messages' language before the locale does.
  const char* language = std::getenv("LANGUAGE");
  // Copied into a string at once, because the pointer from getenv need not stay valid after
  // unsetenv. An empty optional means the variable was not set, and then it stays unset
  // afterwards.
  const std::optional<std::string> oldLanguage = language ? std::optional<std::string>(language) : std::nullopt;
  ::unsetenv("LANGUAGE");
  // Runs however the test ends, also when an assertion or the skip below returns early. The inner
  // block is left first, so the German locale is gone before LANGUAGE comes back.
  const auto restore = qScopeGuard([&] {
    if (oldLanguage)
      ::setenv("LANGUAGE", oldLanguage->c_str(), 1);
  });
  {
    const TGermanLocale german;
    // Asks the system itself for its German text, so the test does not depend on the exact wording
    // of the installed translation.
    const QString systemText = QString::fromLocal8Bit(std::strerror(ECONNRESET));
    // A text that still contains "reset" is the English one: without the translations the test
    // would prove nothing, so it is skipped.
    if (systemText.contains(QStringLiteral("reset")))
      GTEST_SKIP() << "the system's German messages are not installed (libc-l10n)";
    TSmtpTestServer server(TSmtpTestServer::TMode::Reset);
    ASSERT_NE(server.Port(), 0) << server.Failure().toStdString();
    const TSmtpEndpoint endpoint{QStringLiteral("localhost"), 25, server.CaFile(),
                                 server.ConnectTo(QStringLiteral("localhost"), 25)};
    const TSmtpLogCapture log;
    const TSmtpResult r =
        SendSmtpMail(endpoint, {QStringLiteral("anna"), QStringLiteral("geheim")}, BuildForSmtp(Draft({})), {});
    EXPECT_FALSE(r.Ok);
    // The user's text is the same as for an English library text, although the log line below
    // carries the German system message.
    EXPECT_EQ(r.Error, QStringLiteral("Der Server hat die Verbindung zurückgesetzt."));
    EXPECT_TRUE(log.Text().contains(systemText)) << "the technical text stays as the library gave it";
  }
}

// A server that refuses some recipients (550) gets the message for the others, and the
// result names the refused ones by their place; refusing all of them sends nothing.
TEST(SmtpTransport, RefusedRecipientsAreNamedAndTheOthersGetTheMessage)
{
  const QString bernd = QStringLiteral("bernd@example.org"), carla = QStringLiteral("carla@example.org"),
                anna = QStringLiteral("anna@example.org");
  const struct {
    const char* Why;
    QStringList Recipients;
    QStringList Refuse;
    // Places count from 0 through the recipients, with the sender's copy after them: Bernd 0,
    // Carla 1, the sender 2. Refusing Carla gives {1}, refusing the sender's copy gives {2}.
    QList<int> RefusedAt;
    QVariantList Delivered; // empty: nothing sent
    // Compared only in the row where nothing is delivered.
    QString Error;
  } rows[] = {
      {"the sender's copy refused", {"Bernd#" + bernd, "Carla#" + carla}, {anna}, {2}, {bernd, carla}, ""},
      {"one of three refused", {"Bernd#" + bernd, "Carla#" + carla}, {carla}, {1}, {bernd, anna}, ""},
      {"every one refused", {"Bernd#" + bernd, "Carla#" + carla}, {bernd, carla, anna}, {0, 1, 2}, {},
       "Der Server hat alle Empfänger abgelehnt: bernd@example.org, carla@example.org, anna@example.org.\n"
       "Antwort des Servers: 550"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Why);
    TSmtpTestServer server(TSmtpTestServer::TMode::StartTls, row.Refuse);
    ASSERT_NE(server.Port(), 0) << server.Failure().toStdString();
    TMailDraft d = Draft({});
    // CopyToSender stays true from Draft, which adds anna as the third recipient in every row.
    d.Recipients = row.Recipients;
    const TSmtpResult r = SendSmtpMail({QStringLiteral("localhost"), 587, server.CaFile(),
                                        server.ConnectTo(QStringLiteral("localhost"), 587)},
                                       {QStringLiteral("anna"), QStringLiteral("geheim")}, BuildForSmtp(d), {});
    QList<int> at;
    // Each refusal brings the server's own reply, and that reply has to name the same address as
    // the refusal does; this ties place, address and text together.
    for (const TSmtpRefusal& refusal : r.Refused) {
      at << refusal.Index;
      EXPECT_TRUE(refusal.Reply.startsWith(QStringLiteral("550 5.1.1 <") + QString::fromUtf8(refusal.Address)))
          << refusal.Reply.toStdString();
    }
    EXPECT_EQ(at, row.RefusedAt);
    // A partial refusal still counts as success, so a caller has to look at Refused as well as Ok.
    // Only when nobody is left does the sending fail.
    EXPECT_EQ(r.Ok, !row.Delivered.isEmpty()) << r.Error.toStdString();
    EXPECT_FALSE(r.LoginRefused);
    if (row.Delivered.isEmpty()) {
      EXPECT_EQ(server.MessageCount(), 0);
      EXPECT_TRUE(r.Error.startsWith(row.Error)) << r.Error.toStdString();
    } else {
      ASSERT_EQ(server.MessageCount(), 1);
      // The envelope lists only the accepted recipients, still in their order.
      EXPECT_EQ(server.Envelope(0).value("to").toArray().toVariantList(), row.Delivered);
    }
  }
  // One recipient alone, refused: named in the reason.
  TSmtpTestServer server(TSmtpTestServer::TMode::StartTls, {bernd});
  ASSERT_NE(server.Port(), 0) << server.Failure().toStdString();
  TMailDraft d = Draft({});
  d.Recipients = {"Bernd#" + bernd};
  // Without this the sender's copy would be accepted and the mail would go out; now Bernd is the
  // only recipient, and the reason uses the singular text.
  d.CopyToSender = false;
  const TSmtpResult r = SendSmtpMail({QStringLiteral("localhost"), 25, server.CaFile(),
                                      server.ConnectTo(QStringLiteral("localhost"), 25)},
                                     {QStringLiteral("anna"), QStringLiteral("geheim")}, BuildForSmtp(d), {});
  EXPECT_FALSE(r.Ok);
  EXPECT_TRUE(r.Error.startsWith("Der Server hat den Empfänger bernd@example.org abgelehnt.\nAntwort des Servers: 550"))
      << r.Error.toStdString();
  EXPECT_EQ(server.MessageCount(), 0);
}

// A server's filter refuses a message after its text: the library reports that as a reply
// it did not expect, yet the user must read that the message was not taken, not that the
// server is none.
TEST(SmtpTransport, AMessageRefusedAfterItsTextIsSaidSo)
{
  TSmtpTestServer server(TSmtpTestServer::TMode::StartTls);
  ASSERT_NE(server.Port(), 0) << server.Failure().toStdString();
  TMailDraft d = Draft({});
  // This server has no refuse list, so the recipients pass and the 554 answers the message itself.
  d.Body = {QStringLiteral("Bitte nach dem Text ablehnen")};
  const TSmtpResult r = SendSmtpMail({QStringLiteral("localhost"), 587, server.CaFile(),
                                      server.ConnectTo(QStringLiteral("localhost"), 587)},
                                     {QStringLiteral("anna"), QStringLiteral("geheim")}, BuildForSmtp(d), {});
  EXPECT_FALSE(r.Ok);
  // The full text is compared: the German reason first, then the server's reply with its code, on
  // a line of its own.
  EXPECT_EQ(r.Error, QStringLiteral("Der Server hat die Nachricht nicht angenommen.\n"
                                    "Antwort des Servers: 554 5.7.1 Message rejected as spam"));
  EXPECT_EQ(server.MessageCount(), 0);
}

// The message is built while the file still exists and sent after it was removed, so the failure
// comes up during the sending and not in BuildMailMessage. The error must name the file, and the
// server must not keep the part that came before the attachment.
TEST(SmtpTransport, AnAttachmentGoneBeforeSendingLeavesNothingOnTheServer)
{
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("weg.bin"));
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write(AllBytes()) == 256);
  f.close();
  const TBuiltMail mail = BuildForSmtp(Draft({file}));
  ASSERT_TRUE(QFile::remove(file));
  TSmtpTestServer server(TSmtpTestServer::TMode::StartTls);
  ASSERT_NE(server.Port(), 0) << server.Failure().toStdString();
  const TSmtpResult r = SendSmtpMail({QStringLiteral("localhost"), 25, server.CaFile(),
                                      server.ConnectTo(QStringLiteral("localhost"), 25)},
                                     {QStringLiteral("anna"), QStringLiteral("geheim")}, mail, {});
  EXPECT_FALSE(r.Ok);
  EXPECT_TRUE(r.Error.contains(QStringLiteral("weg.bin"))) << r.Error.toStdString();
  EXPECT_EQ(server.MessageCount(), 0);
}

// An empty result means the name is refused. Blanks around a name are cut off, a blank inside it
// is not accepted, and a name with umlauts comes back in its ASCII form, which starts with "xn--".
TEST(SmtpTransport, HostNamesCannotCarryUrlParts)
{
  EXPECT_EQ(SmtpHostName(QStringLiteral(" mail.example.org ")), "mail.example.org");
  EXPECT_EQ(SmtpHostName(QStringLiteral("mäil.example.org")), QUrl::toAce(QStringLiteral("mäil.example.org")));
  EXPECT_TRUE(SmtpHostName(QStringLiteral("mäil.example.org")).startsWith("xn--"));
  // Each of these would add something to the host in a URL or break the line: a user, a path, a
  // port, a blank, a line end. The empty name is refused as well.
  for (const char* bad : {"user@host", "host/path", "host:25", "a b", "", "host\r\nQUIT"})
    EXPECT_TRUE(SmtpHostName(QString::fromUtf8(bad)).isEmpty()) << bad;
}
