#include "SmtpTransport.h"

#include "LateLibrary.h"

#include <QRegularExpression>
#include <QtGlobal>
#include <QUrl>

#include <curl/curl.h>

#include <cctype>
#include <cerrno>

#include <memory>

namespace {

// libcurl is opened when the first mail goes out, not at program start (it pulls in the
// TLS, Kerberos, LDAP and SSH libraries).
struct TCurlLibCalls : TLateCalls {
  MARLEVIO_LATE_CALL(curl_global_init);
  MARLEVIO_LATE_CALL(curl_easy_init);
  MARLEVIO_LATE_CALL(curl_easy_cleanup);
  MARLEVIO_LATE_CALL(curl_easy_setopt);
  MARLEVIO_LATE_CALL(curl_easy_perform);
  MARLEVIO_LATE_CALL(curl_easy_getinfo);
  MARLEVIO_LATE_CALL(curl_easy_strerror);
  MARLEVIO_LATE_CALL(curl_slist_append);
  MARLEVIO_LATE_CALL(curl_slist_free_all);
};

const TCurlLibCalls& CurlLib()
{
  static const TCurlLibCalls calls = [] {
    static TLateLibrary library({QStringLiteral("libcurl.so.4")});
    TCurlLibCalls c;
    c.Complete = MARLEVIO_LATE_BIND(library, c, curl_global_init)
               && MARLEVIO_LATE_BIND(library, c, curl_easy_init)
               && MARLEVIO_LATE_BIND(library, c, curl_easy_cleanup)
               && MARLEVIO_LATE_BIND(library, c, curl_easy_setopt)
               && MARLEVIO_LATE_BIND(library, c, curl_easy_perform)
               && MARLEVIO_LATE_BIND(library, c, curl_easy_getinfo)
               && MARLEVIO_LATE_BIND(library, c, curl_easy_strerror)
               && MARLEVIO_LATE_BIND(library, c, curl_slist_append)
               && MARLEVIO_LATE_BIND(library, c, curl_slist_free_all);
    c.Error = library.Error();
    return c;
  }();
  return calls;
}

struct TSendState {
  TMailReader* Reader = nullptr;
  const TSmtpProgress* Progress = nullptr;
  std::int64_t Total = 0;
};

size_t ReadMail(char* buffer, size_t size, size_t count, void* user)
{
  auto* state = static_cast<TSendState*>(user);
  const std::int64_t n = state->Reader->Read(buffer, std::int64_t(size * count));
  // Aborting here ends the transfer before the final ".", so the server keeps nothing.
  if (n < 0)
    return CURL_READFUNC_ABORT;
  return size_t(n);
}

int ReportProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
  auto* state = static_cast<TSendState*>(user);
  if (*state->Progress)
    (*state->Progress)(state->Reader->Done(), state->Total);
  return 0;
}

// The commands of the envelope whose refusal has a reason of its own.
enum class TSmtpCommand { Other, Mail, Rcpt, Data };

// What the debug hook learns from the conversation.
struct TConversation {
  QString LastReply;   // the server's last reply line
  QString LastRefusal; // its last 4xx or 5xx reply line (a QUIT's "221" may follow it)
  TSmtpCommand LastCommand = TSmtpCommand::Other;
  TSmtpCommand RefusedCommand = TSmtpCommand::Other; // the command the last refusal answered
  int Rcpt = -1;     // the RCPT TO whose reply is awaited, by its place in the envelope
  int RcptSent = 0;
  QList<QByteArray> Recipients;
  QList<TSmtpRefusal> Refused;
};

// Keeps the server's last reply line, so a refusal can say what the server said (curl's
// own error text names only the reply code), and the reply to each RCPT TO, so a refused
// recipient can be named. Of what goes out only the start of a line is looked at, and
// only for "RCPT TO:": the other lines carry the login.
int WatchConversation(CURL*, curl_infotype type, char* data, size_t size, void* user)
{
  auto* talk = static_cast<TConversation*>(user);
  if (type == CURLINFO_HEADER_OUT) {
    const auto starts = [&](const char* command) {
      const size_t n = qstrlen(command);
      return size >= n && qstrnicmp(data, command, uint(n)) == 0;
    };
    if (starts("RCPT TO:")) {
      talk->Rcpt = talk->RcptSent++;
      talk->LastCommand = TSmtpCommand::Rcpt;
    } else if (starts("MAIL FROM:")) {
      talk->LastCommand = TSmtpCommand::Mail;
    } else if (starts("DATA")) {
      talk->LastCommand = TSmtpCommand::Data;
    } else {
      talk->LastCommand = TSmtpCommand::Other;
    }
    return 0;
  }
  if (type != CURLINFO_HEADER_IN)
    return 0;
  const QString line = QString::fromUtf8(data, qsizetype(size)).trimmed();
  if (line.isEmpty())
    return 0;
  talk->LastReply = line.left(300);
  if (line.startsWith(QLatin1Char('4')) || line.startsWith(QLatin1Char('5'))) {
    talk->LastRefusal = talk->LastReply;
    talk->RefusedCommand = talk->LastCommand;
  }
  // The last line of a reply has a blank after its code; "250-" lines go on.
  const bool last = line.size() < 4 || line.at(3) != QLatin1Char('-');
  if (talk->Rcpt >= 0 && last) {
    if (!line.startsWith(QLatin1Char('2')) && talk->Rcpt < talk->Recipients.size())
      talk->Refused << TSmtpRefusal{talk->Rcpt, talk->Recipients.at(talk->Rcpt), talk->LastReply};
    talk->Rcpt = -1;
  }
  return 0;
}

// What the library tells of a failure besides its own text, which follows the system's
// language and is never looked at for the reason.
struct TCurlFailure {
  CURLcode Code = CURLE_OK;
  long OsErrno = 0;      // the socket's errno at the failure (CURLINFO_OS_ERRNO)
  long VerifyResult = 0; // the TLS library's verdict on the certificate (CURLINFO_SSL_VERIFYRESULT)
  TSmtpCommand Refused = TSmtpCommand::Other;
};

// OpenSSL's verdicts (x509_vfy.h) as the library hands them on. The library checks the
// host name itself, before it takes the chain's verdict: a refusal there leaves the value
// it starts with (1, "not verified"), or 0 where the chain was taken first.
constexpr long SmtpCertExpired = 10;       // X509_V_ERR_CERT_HAS_EXPIRED
constexpr long SmtpCertHostMismatch = 62;  // X509_V_ERR_HOSTNAME_MISMATCH
constexpr long SmtpCertNotVerified = 1;    // the library's own start value

// What went wrong, in German, by the library's code and the facts beside it; a code not
// named here gets a general reason (the library's own words go to the log).
QString GermanReason(const TCurlFailure& f)
{
  const bool reset = f.OsErrno == ECONNRESET;
  switch (f.Code) {
  case CURLE_COULDNT_RESOLVE_HOST: return QStringLiteral("Der SMTP-Server wurde nicht gefunden.");
  case CURLE_COULDNT_RESOLVE_PROXY: return QStringLiteral("Der Proxy-Server wurde nicht gefunden.");
  case CURLE_COULDNT_CONNECT:
    return QStringLiteral("Der SMTP-Server ist nicht erreichbar oder hat die Verbindung abgelehnt.");
  case CURLE_OPERATION_TIMEDOUT: return QStringLiteral("Der SMTP-Server antwortet nicht.");
  case CURLE_URL_MALFORMAT: return QStringLiteral("Der Name des SMTP-Servers ist ungültig.");
  case CURLE_UNSUPPORTED_PROTOCOL:
  case CURLE_NOT_BUILT_IN:
    return QStringLiteral("Die Netzwerkbibliothek dieses Rechners kann keine E-Mails versenden.");
  case CURLE_FAILED_INIT:
  case CURLE_OUT_OF_MEMORY: return QStringLiteral("Die Netzwerkbibliothek konnte nicht gestartet werden.");
  case CURLE_WEIRD_SERVER_REPLY:
    // A message refused after its text (taken for spam, too large) comes with this code
    // too, not as a send error.
    if (f.Refused == TSmtpCommand::Data)
      return QStringLiteral("Der Server hat die Nachricht nicht angenommen.");
    return QStringLiteral("Der Server antwortet nicht wie ein SMTP-Server. Bitte prüfen Sie den Servernamen und "
                          "die Einstellung der Verschlüsselung.");
  case CURLE_PEER_FAILED_VERIFICATION:
    if (f.VerifyResult == 0 || f.VerifyResult == SmtpCertNotVerified || f.VerifyResult == SmtpCertHostMismatch)
      return QStringLiteral("Das Zertifikat des Servers gehört nicht zu diesem Servernamen.");
    if (f.VerifyResult == SmtpCertExpired)
      return QStringLiteral("Das Zertifikat des Servers ist abgelaufen.");
    return QStringLiteral("Das Zertifikat des Servers ist nicht vertrauenswürdig.");
  case CURLE_SSL_ISSUER_ERROR:
  case CURLE_SSL_INVALIDCERTSTATUS:
  case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    return QStringLiteral("Das Zertifikat des Servers ist nicht vertrauenswürdig.");
  case CURLE_SSL_CACERT_BADFILE:
  case CURLE_SSL_CRL_BADFILE:
    return QStringLiteral("Die vertrauenswürdigen Zertifikate dieses Rechners können nicht gelesen werden.");
  case CURLE_SSL_CONNECT_ERROR:
    return reset ? QStringLiteral("Der Server hat die Verbindung zurückgesetzt, bevor sie verschlüsselt war.")
                 : QStringLiteral("Die verschlüsselte Verbindung zum Server kam nicht zustande.");
  case CURLE_SSL_CIPHER:
  case CURLE_SSL_ENGINE_NOTFOUND:
  case CURLE_SSL_ENGINE_SETFAILED:
  case CURLE_SSL_ENGINE_INITFAILED:
  case CURLE_SSL_CERTPROBLEM:
  case CURLE_SSL_SHUTDOWN_FAILED:
    return QStringLiteral("Die verschlüsselte Verbindung zum Server kam nicht zustande.");
  case CURLE_USE_SSL_FAILED:
    return QStringLiteral("Der Server bietet keine verschlüsselte Verbindung (STARTTLS) an. Das Passwort "
                          "wird nicht unverschlüsselt gesendet.");
  case CURLE_LOGIN_DENIED:
    return QStringLiteral("Der Server hat die Anmeldung abgelehnt: Benutzer oder Passwort ist falsch.");
  case CURLE_AUTH_ERROR: return QStringLiteral("Die Anmeldung beim Server ist fehlgeschlagen.");
  case CURLE_REMOTE_ACCESS_DENIED: return QStringLiteral("Der Server hat den Zugang verweigert.");
  case CURLE_ABORTED_BY_CALLBACK:
  case CURLE_READ_ERROR: return QStringLiteral("Ein Dateianhang konnte nicht gelesen werden.");
  case CURLE_GOT_NOTHING: return QStringLiteral("Der Server hat die Verbindung ohne Antwort beendet.");
  case CURLE_UPLOAD_FAILED: return QStringLiteral("Der Server hat die Nachricht nicht angenommen.");
  case CURLE_SEND_ERROR:
    // The SMTP refusals of the envelope come as send errors too; SendSmtpMail names the
    // addresses. Which command was refused the conversation tells.
    if (!reset) {
      switch (f.Refused) {
      case TSmtpCommand::Rcpt: return QStringLiteral("Der Server hat einen Empfänger abgelehnt.");
      case TSmtpCommand::Mail: return QStringLiteral("Der Server hat den Absender abgelehnt.");
      case TSmtpCommand::Data: return QStringLiteral("Der Server hat die Nachricht nicht angenommen.");
      case TSmtpCommand::Other: break;
      }
    }
    [[fallthrough]];
  case CURLE_RECV_ERROR:
    return reset ? QStringLiteral("Der Server hat die Verbindung zurückgesetzt.")
                 : QStringLiteral("Die Verbindung zum Server wurde unterbrochen.");
  default: return QStringLiteral("Beim Übertragen der Nachricht an den Server ist ein Fehler aufgetreten.");
  }
}

// The server's last refusal (4xx, 5xx): its own words, which may say why (a message taken
// for spam, a full mailbox).
bool SmtpIsRefusal(const QString& reply)
{
  static const QRegularExpression refusal(QStringLiteral("^[45][0-9][0-9]"));
  return refusal.match(reply).hasMatch();
}

// What the user reads: the German reason, then the server's refusal in its own words. The
// library's text follows the system's language and its wording, English mostly: it goes
// to the log (SmtpFailureLog). The password never appears, whatever a server echoes.
QString Reason(const TCurlFailure& failure, const QString& serverReply, const QString& password)
{
  QString text = GermanReason(failure);
  if (SmtpIsRefusal(serverReply))
    text += QStringLiteral("\nAntwort des Servers: ") + serverReply;
  if (!password.isEmpty())
    text.replace(password, QStringLiteral("***"));
  return text;
}

// The failure as the log keeps it for whoever looks into it: the server, the library's
// code and text, the server's last refusal; the password masked.
QString SmtpFailureLog(const QByteArray& host, const TCurlFailure& failure, const char* detail,
                       const QString& serverReply, const QString& password)
{
  const QString own =
      QString::fromUtf8(detail && *detail ? detail : CurlLib().curl_easy_strerror(failure.Code)).trimmed();
  QString text = QStringLiteral("Fehler beim Versenden an %1: libcurl %2: %3")
                     .arg(QString::fromUtf8(host), QString::number(int(failure.Code)), own);
  if (SmtpIsRefusal(serverReply) && !own.contains(serverReply))
    text += QStringLiteral("; Server: ") + serverReply;
  if (!password.isEmpty())
    text.replace(password, QStringLiteral("***"));
  return text;
}

struct TCurlDeleter {
  void operator()(CURL* c) const { CurlLib().curl_easy_cleanup(c); }
};
struct TSlistDeleter {
  void operator()(curl_slist* l) const { CurlLib().curl_slist_free_all(l); }
};

} // namespace

QString SmtpCodeReason(int curlCode)
{
  // A number beyond the library's codes is none of them (and no value of its enumeration).
  return GermanReason(TCurlFailure{curlCode >= 0 && curlCode < CURL_LAST ? CURLcode(curlCode) : CURL_LAST});
}

QByteArray SmtpHostName(const QString& host)
{
  // Only a plain host name reaches the URL: no user part, path, port or blank can be
  // slipped in through the field.
  const QByteArray ace = QUrl::toAce(host.trimmed());
  if (ace.isEmpty() || ace.size() > 253)
    return {};
  for (const char ch : ace)
    if (!(std::isalnum(static_cast<unsigned char>(ch)) || ch == '.' || ch == '-'))
      return {};
  return ace;
}

TSmtpResult SendSmtpMail(const TSmtpEndpoint& endpoint, const TSmtpLogin& login, const TBuiltMail& mail,
                         const TSmtpProgress& progress)
{
  const TCurlLibCalls& lib = CurlLib();
  if (!lib.Complete) {
    // The loader's reason is the system's, in its words: for the log.
    qWarning("%s", qUtf8Printable(QStringLiteral("libcurl kann nicht geladen werden: ") + lib.Error));
    return {false, QStringLiteral("Die Netzwerkbibliothek konnte nicht gestartet werden.")};
  }
  static const bool initialised = lib.curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  if (!initialised)
    return {false, QStringLiteral("Die Netzwerkbibliothek konnte nicht gestartet werden.")};
  std::unique_ptr<CURL, TCurlDeleter> curl(lib.curl_easy_init());
  if (!curl)
    return {false, QStringLiteral("Die Netzwerkbibliothek konnte nicht gestartet werden.")};
  CURL* c = curl.get();

  const QByteArray host = SmtpHostName(endpoint.Host);
  if (host.isEmpty())
    return {false, QStringLiteral("Der Name des SMTP-Servers \"%1\" ist ungültig.").arg(endpoint.Host.trimmed())};
  const bool implicitTls = endpoint.Port == 465;
  const QByteArray url = (implicitTls ? QByteArrayLiteral("smtps://") : QByteArrayLiteral("smtp://")) + host +
                         ':' + QByteArray::number(endpoint.Port);
  const QByteArray user = login.User.toUtf8();
  const QByteArray password = login.Password.toUtf8();
  const QByteArray from = '<' + mail.EnvelopeFrom + '>';
  const QByteArray caFile = endpoint.CaFile.toLocal8Bit();
  std::unique_ptr<curl_slist, TSlistDeleter> rcpt;
  for (const QByteArray& to : mail.EnvelopeTo)
    rcpt.reset(lib.curl_slist_append(rcpt.release(), ('<' + to + '>').constData()));
  std::unique_ptr<curl_slist, TSlistDeleter> connectTo;
  const QByteArray connectToText = endpoint.ConnectTo.toUtf8();
  if (!connectToText.isEmpty())
    connectTo.reset(lib.curl_slist_append(nullptr, connectToText.constData()));

  TMailReader reader(mail);
  TSendState state{&reader, &progress, mail.TotalSize};
  char errorText[CURL_ERROR_SIZE] = {};
  TConversation talk;
  talk.Recipients = mail.EnvelopeTo;

  lib.curl_easy_setopt(c, CURLOPT_URL, url.constData());
  lib.curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
  lib.curl_easy_setopt(c, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
  lib.curl_easy_setopt(c, CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_2));
  lib.curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  lib.curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!caFile.isEmpty())
    lib.curl_easy_setopt(c, CURLOPT_CAINFO, caFile.constData());
  if (connectTo)
    lib.curl_easy_setopt(c, CURLOPT_CONNECT_TO, connectTo.get());
  lib.curl_easy_setopt(c, CURLOPT_USERNAME, user.constData());
  lib.curl_easy_setopt(c, CURLOPT_PASSWORD, password.constData());
  lib.curl_easy_setopt(c, CURLOPT_MAIL_FROM, from.constData());
  lib.curl_easy_setopt(c, CURLOPT_MAIL_RCPT, rcpt.get());
  // A refused recipient does not stop the message for the others (curl 7.69 on; the
  // option's older spelling, which newer headers keep).
  lib.curl_easy_setopt(c, CURLOPT_MAIL_RCPT_ALLLOWFAILS, 1L);
  lib.curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
  lib.curl_easy_setopt(c, CURLOPT_READFUNCTION, ReadMail);
  lib.curl_easy_setopt(c, CURLOPT_READDATA, &state);
  lib.curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
  lib.curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, ReportProgress);
  lib.curl_easy_setopt(c, CURLOPT_XFERINFODATA, &state);
  lib.curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorText);
  // The debug hook sees the server's replies; it needs the verbose mode, whose text then
  // goes to the hook alone, not to the terminal.
  lib.curl_easy_setopt(c, CURLOPT_DEBUGFUNCTION, WatchConversation);
  lib.curl_easy_setopt(c, CURLOPT_DEBUGDATA, &talk);
  lib.curl_easy_setopt(c, CURLOPT_VERBOSE, 1L);
  lib.curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, 30L);
  // A server that stops taking data for a minute counts as gone.
  lib.curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
  lib.curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, 60L);
  lib.curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  lib.curl_easy_setopt(c, CURLOPT_UPLOAD_BUFFERSIZE, 256L * 1024L);

  const CURLcode code = lib.curl_easy_perform(c);
  TSmtpResult result;
  result.Ok = code == CURLE_OK;
  result.Refused = talk.Refused;
  // The refusals are shown with the server's words: the password never appears in them.
  if (!login.Password.isEmpty())
    for (TSmtpRefusal& r : result.Refused)
      r.Reply.replace(login.Password, QStringLiteral("***"));
  if (result.Ok)
    return result;
  if (!reader.Error().isEmpty()) {
    result.Error = reader.Error();
    return result;
  }
  result.LoginRefused = code == CURLE_LOGIN_DENIED;
  TCurlFailure failure{code, 0, 0, talk.RefusedCommand};
  lib.curl_easy_getinfo(c, CURLINFO_OS_ERRNO, &failure.OsErrno);
  lib.curl_easy_getinfo(c, CURLINFO_SSL_VERIFYRESULT, &failure.VerifyResult);
  const QString serverReply = talk.LastRefusal.isEmpty() ? talk.LastReply : talk.LastRefusal;
  result.Error = Reason(failure, serverReply, login.Password);
  qWarning("%s", qUtf8Printable(SmtpFailureLog(host, failure, errorText, serverReply, login.Password)));
  const bool refusal = code == CURLE_SEND_ERROR && failure.OsErrno != ECONNRESET;
  if (refusal && talk.RefusedCommand == TSmtpCommand::Rcpt && !result.Refused.isEmpty()) {
    QStringList addresses;
    for (const TSmtpRefusal& r : result.Refused)
      addresses << QString::fromUtf8(r.Address);
    result.Error.replace(QStringLiteral("Der Server hat einen Empfänger abgelehnt."),
                         addresses.size() == 1
                             ? QStringLiteral("Der Server hat den Empfänger %1 abgelehnt.").arg(addresses.front())
                             : QStringLiteral("Der Server hat alle Empfänger abgelehnt: %1.").arg(addresses.join(QStringLiteral(", "))));
  } else if (refusal && talk.RefusedCommand == TSmtpCommand::Mail) {
    result.Error.replace(QStringLiteral("Der Server hat den Absender abgelehnt."),
                         QStringLiteral("Der Server hat den Absender %1 abgelehnt.").arg(QString::fromUtf8(mail.EnvelopeFrom)));
  }
  return result;
}
