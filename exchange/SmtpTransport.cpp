#include "SmtpTransport.h"

#include "LateLibrary.h"

#include <QUrl>

#include <curl/curl.h>

#include <cctype>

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

QString Reason(CURLcode code, const char* detail)
{
  QString text;
  switch (code) {
  case CURLE_COULDNT_RESOLVE_HOST:
    text = QStringLiteral("Der SMTP-Server wurde nicht gefunden.");
    break;
  case CURLE_COULDNT_CONNECT:
    text = QStringLiteral("Der SMTP-Server ist nicht erreichbar.");
    break;
  case CURLE_OPERATION_TIMEDOUT:
    text = QStringLiteral("Der SMTP-Server antwortet nicht.");
    break;
  case CURLE_PEER_FAILED_VERIFICATION:
    text = QStringLiteral("Das Zertifikat des Servers ist nicht vertrauenswürdig oder gehört nicht zu "
                          "diesem Servernamen.");
    break;
  case CURLE_SSL_CONNECT_ERROR:
    text = QStringLiteral("Die verschlüsselte Verbindung zum Server kam nicht zustande.");
    break;
  case CURLE_USE_SSL_FAILED:
    text = QStringLiteral("Der Server bietet keine verschlüsselte Verbindung (STARTTLS) an. Das Passwort "
                          "wird nicht unverschlüsselt gesendet.");
    break;
  case CURLE_LOGIN_DENIED:
    text = QStringLiteral("Die Anmeldung am Server wurde abgelehnt (Benutzer oder Passwort falsch).");
    break;
  case CURLE_ABORTED_BY_CALLBACK:
  case CURLE_READ_ERROR:
    text = QStringLiteral("Ein Dateianhang konnte nicht gelesen werden.");
    break;
  case CURLE_SEND_ERROR:
  case CURLE_RECV_ERROR:
    text = QStringLiteral("Die Verbindung zum Server wurde unterbrochen.");
    break;
  default:
    text = QStringLiteral("Der Server hat die Nachricht nicht angenommen.");
    break;
  }
  const QString own = QString::fromUtf8(detail && *detail ? detail : CurlLib().curl_easy_strerror(code)).trimmed();
  return own.isEmpty() ? text : text + QLatin1Char('\n') + own;
}

struct TCurlDeleter {
  void operator()(CURL* c) const { CurlLib().curl_easy_cleanup(c); }
};
struct TSlistDeleter {
  void operator()(curl_slist* l) const { CurlLib().curl_slist_free_all(l); }
};

} // namespace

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
  if (!lib.Complete)
    return {false, QStringLiteral("Die Netzwerkbibliothek konnte nicht gestartet werden.\n") + lib.Error};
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
  lib.curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
  lib.curl_easy_setopt(c, CURLOPT_READFUNCTION, ReadMail);
  lib.curl_easy_setopt(c, CURLOPT_READDATA, &state);
  lib.curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
  lib.curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, ReportProgress);
  lib.curl_easy_setopt(c, CURLOPT_XFERINFODATA, &state);
  lib.curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorText);
  lib.curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, 30L);
  // A server that stops taking data for a minute counts as gone.
  lib.curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
  lib.curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, 60L);
  lib.curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  lib.curl_easy_setopt(c, CURLOPT_UPLOAD_BUFFERSIZE, 256L * 1024L);

  const CURLcode code = lib.curl_easy_perform(c);
  if (code == CURLE_OK)
    return {true, QString()};
  if (!reader.Error().isEmpty())
    return {false, reader.Error()};
  return {false, Reason(code, errorText)};
}
