#pragma once

// The mail tests' own SMTP server: python3-aiosmtpd on 127.0.0.1 (tests/exchange/
// smtp_server.py), with certificates for "localhost" made by a test CA at test time.
// Started by the test, stopped by its PID when the object goes.

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <sys/types.h>

class TSmtpTestServer {
public:
  // StartTlsSink: tests/exchange/smtp_sink.py, a STARTTLS server that keeps only the
  // size of each message (for the benchmark: aiosmtpd's own cost out of the figure).
  // Reset: greets, reads the first command and resets the connection.
  enum class TMode { StartTls, Implicit, Plain, StartTlsSink, Reset };

  // Makes the certificates (once per object) and starts the server; Port() is 0 when it
  // did not come up (Failure() says why).
  // refuse: recipient addresses the server answers with 550 (an unknown mailbox).
  explicit TSmtpTestServer(TMode mode, const QStringList& refuse = {});
  ~TSmtpTestServer();
  TSmtpTestServer(const TSmtpTestServer&) = delete;
  TSmtpTestServer& operator=(const TSmtpTestServer&) = delete;

  int Port() const { return FPort; }
  QString Failure() const { return FFailure; }
  QString CaFile() const { return FDir.filePath(QStringLiteral("ca.pem")); }
  // A CA that signed nothing of this server.
  QString OtherCaFile() const { return FDir.filePath(QStringLiteral("other-ca.pem")); }
  // "host:port:127.0.0.1:<port>", so a client names host and still reaches this server.
  QString ConnectTo(const QString& host, int port) const;

  int MessageCount() const;
  QByteArray Message(int n) const;
  // The envelope of message n: {"from": ..., "to": [...]}.
  QJsonObject Envelope(int n) const;
  // What Python's email package reads of message n (tests/exchange/parse_mail.py).
  QJsonObject Parsed(int n) const;
  QStringList Log() const;

private:
  bool Run(const QString& program, const QStringList& args);
  bool MakeCertificates();

  QTemporaryDir FDir;
  pid_t FPid = 0;
  int FStdin = -1;
  int FPort = 0;
  QString FFailure;
};
