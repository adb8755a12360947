#pragma once

// Hands a built message to an SMTP server through libcurl. Port 465 speaks TLS from the
// first byte; every other port (25, 587) must offer STARTTLS, because the login always
// follows and a password never travels in the clear. The server's certificate and name
// are checked against the trusted certificates; TLS 1.2 or later.

#include "MailMessage.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <functional>

struct TSmtpEndpoint {
  QString Host;
  int Port = 25;
  // A file of trusted certificates; empty: the system's.
  QString CaFile;
  // "host:port:connect-host:connect-port": where the connection really goes while the
  // certificate is still checked against Host (tests point it at their own server).
  QString ConnectTo;
};

struct TSmtpLogin {
  QString User;
  QString Password;
};

// A recipient the server refused: its place in the envelope's list and the server's reply.
struct TSmtpRefusal {
  int Index = -1;
  QByteArray Address;
  QString Reply; // "550 5.1.1 ..."
};

// A server that refuses some recipients gets the message for the others: Ok then, with
// the refused ones in Refused. Only when it refuses every one is nothing sent (not Ok,
// Refused naming all of them).
struct TSmtpResult {
  bool Ok = false;
  // German: what happened, then the server's refusal in its own words; never the password.
  // The library's own text goes to the log.
  QString Error;
  bool LoginRefused = false; // the server refused user and password (535)
  QList<TSmtpRefusal> Refused = {};
};

// Called while the message goes out: bytes handed over so far and the expected total.
using TSmtpProgress = std::function<void(std::int64_t done, std::int64_t total)>;

// The host as it may stand in the URL (international names in their ASCII form); empty
// text for anything that is not a host name.
QByteArray SmtpHostName(const QString& host);

// What the user reads for one of the library's result codes (CURLcode) without the facts a
// send adds (a reset, the certificate's verdict, the refused command); a code it does not
// name gets a general German reason.
QString SmtpCodeReason(int curlCode);

TSmtpResult SendSmtpMail(const TSmtpEndpoint& endpoint, const TSmtpLogin& login, const TBuiltMail& mail,
                         const TSmtpProgress& progress);
