#pragma once

// Hands a built message to an SMTP server through libcurl. Port 465 speaks TLS from the
// first byte; every other port (25, 587) must offer STARTTLS, because the login always
// follows and a password never travels in the clear. The server's certificate and name
// are checked against the trusted certificates; TLS 1.2 or later.

#include "MailMessage.h"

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

struct TSmtpResult {
  bool Ok = false;
  QString Error; // German, then the library's and the server's own text in brackets; never the password
};

// Called while the message goes out: bytes handed over so far and the expected total.
using TSmtpProgress = std::function<void(std::int64_t done, std::int64_t total)>;

// The host as it may stand in the URL (international names in their ASCII form); empty
// text for anything that is not a host name.
QByteArray SmtpHostName(const QString& host);

TSmtpResult SendSmtpMail(const TSmtpEndpoint& endpoint, const TSmtpLogin& login, const TBuiltMail& mail,
                         const TSmtpProgress& progress);
