/*
 * Runs an SMTP server for the mail tests as a Python child process and reads back what it stored.
 * The constructor makes the certificates, forks the script and waits for its READY line, which
 * carries the port; the destructor ends the process. Parent and child share the temporary folder
 * FDir and two pipes. The reading methods open the files under FDir/out anew on each call, so they
 * show the state at that moment. A test has to check Port() against 0 before it uses the server.
 */
#include "SmtpTestServer.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>

#include <csignal>
#include <cstdio>
#include <sys/wait.h>
#include <unistd.h>

namespace {

QString Script(const char* name) { return QStringLiteral(MARLEVIO_SOURCE_DIR "/tests/exchange/") + QLatin1String(name); }

} // namespace

// Runs in FDir, so the bare file names in the openssl arguments land there. A program that cannot
// start, takes over 60 seconds or ends with a code other than 0 gives false, with its command line
// and error output in FFailure.
bool TSmtpTestServer::Run(const QString& program, const QStringList& args)
{
  QProcess p;
  p.setWorkingDirectory(FDir.path());
  p.start(program, args);
  if (!p.waitForFinished(60000) || p.exitCode() != 0) {
    FFailure = program + QLatin1Char(' ') + args.join(QLatin1Char(' ')) + QStringLiteral(": ") +
               QString::fromLocal8Bit(p.readAllStandardError());
    return false;
  }
  return true;
}

bool TSmtpTestServer::MakeCertificates()
{
  const QString o = QStringLiteral("openssl");
  const QStringList ec = {QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                          QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes")};
  QFile ext(FDir.filePath(QStringLiteral("ext.cnf")));
  if (!ext.open(QIODevice::WriteOnly) ||
      ext.write("subjectAltName=DNS:localhost,IP:127.0.0.1\nbasicConstraints=CA:FALSE\n"
                "extendedKeyUsage=serverAuth\n") < 0)
    return false;
  // Closing writes the buffered text to disk; openssl reads this file by name in the last step.
  ext.close();
  // The order matters: the last command signs server.csr with ca.key, so both must exist by then.
  // The first failing command stops the chain and leaves its text in FFailure. The second CA signs
  // nothing and serves the tests for an untrusted certificate.
  return Run(o, QStringList{QStringLiteral("req"), QStringLiteral("-x509")} + ec +
                    QStringList{"-keyout", "ca.key", "-out", "ca.pem", "-days", "2", "-subj", "/CN=Marlevio Test CA"}) &&
         Run(o, QStringList{QStringLiteral("req"), QStringLiteral("-x509")} + ec +
                    QStringList{"-keyout", "other-ca.key", "-out", "other-ca.pem", "-days", "2", "-subj",
                                "/CN=Another Test CA"}) &&
         Run(o, QStringList{QStringLiteral("req")} + ec +
                    QStringList{"-keyout", "server.key", "-out", "server.csr", "-subj", "/CN=localhost"}) &&
         Run(o, {"x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key", "-CAcreateserial",
                 "-out", "server.pem", "-days", "2", "-extfile", "ext.cnf"});
}

TSmtpTestServer::TSmtpTestServer(TMode mode, const QStringList& refuse)
{
  if (!MakeCertificates())
    return;
  // The sink speaks STARTTLS too, so it shares the mode name and differs by its script. It is
  // started without --refuse, so a refuse list has no effect there.
  const bool sink = mode == TMode::StartTlsSink;
  const char* modeName = mode == TMode::StartTls || sink ? "starttls"
                         : mode == TMode::Implicit       ? "implicit"
                         : mode == TMode::Reset          ? "reset"
                                                         : "plain";
  // All arguments are built before the fork, which leaves the child nothing but descriptor calls
  // and execl.
  const QByteArray script = QFile::encodeName(Script(sink ? "smtp_sink.py" : "smtp_server.py"));
  const QByteArray out = QFile::encodeName(FDir.filePath(QStringLiteral("out")));
  const QByteArray cert = QFile::encodeName(FDir.filePath(QStringLiteral("server.pem")));
  const QByteArray key = QFile::encodeName(FDir.filePath(QStringLiteral("server.key")));
  const QByteArray refused = refuse.join(QLatin1Char(',')).toUtf8();
  int toChild[2], fromChild[2];
  if (pipe(toChild) != 0 || pipe(fromChild) != 0) {
    FFailure = QStringLiteral("pipe");
    return;
  }
  FPid = fork();
  if (FPid == 0) {
    dup2(toChild[0], 0);
    dup2(fromChild[1], 1);
    // Without this the child would hold the writing end of its own stdin and never see it end when
    // the parent closes FStdin.
    close(toChild[1]);
    close(fromChild[0]);
    if (sink)
      execl("/usr/bin/python3", "python3", script.constData(), "--mode", modeName, "--cert", cert.constData(),
            "--key", key.constData(), "--out", out.constData(), static_cast<char*>(nullptr));
    else
      execl("/usr/bin/python3", "python3", script.constData(), "--mode", modeName, "--cert", cert.constData(),
            "--key", key.constData(), "--out", out.constData(), "--refuse", refused.constData(),
            static_cast<char*>(nullptr));
    // Reached only if execl fails. _exit skips the test program's exit handlers and its copied
    // output buffers, which belong to the parent.
    _exit(127);
  }
  close(toChild[0]);
  // The parent must give up its copy of the writing end: only then does fgets see the end of the
  // pipe, instead of waiting forever, when the child dies before its READY line.
  close(fromChild[1]);
  FStdin = toChild[1];
  FILE* f = fdopen(fromChild[0], "r");
  char line[128] = {};
  if (f && fgets(line, sizeof line, f) && sscanf(line, "READY %d", &FPort) == 1) {
  } else {
    FPort = 0;
    FFailure = QString::fromLatin1(script) + QStringLiteral(" did not start");
  }
  if (f)
    fclose(f);
}

TSmtpTestServer::~TSmtpTestServer()
{
  if (FStdin >= 0)
    close(FStdin);
  // Guards more than the case of no child: after a failed fork FPid is -1, and kill with -1 would
  // signal every process the user may signal.
  if (FPid > 0) {
    kill(FPid, SIGTERM);
    int status = 0;
    // Collects the ended child, so that no zombie stays behind for each server a test run starts.
    waitpid(FPid, &status, 0);
  }
}

QString TSmtpTestServer::ConnectTo(const QString& host, int port) const
{
  return QStringLiteral("%1:%2:127.0.0.1:%3").arg(host).arg(port).arg(FPort);
}

int TSmtpTestServer::MessageCount() const
{
  return int(QDir(FDir.filePath(QStringLiteral("out"))).entryList({QStringLiteral("*.eml")}).size());
}

QByteArray TSmtpTestServer::Message(int n) const
{
  QFile f(FDir.filePath(QStringLiteral("out/msg-%1.eml").arg(n)));
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QJsonObject TSmtpTestServer::Envelope(int n) const
{
  QFile f(FDir.filePath(QStringLiteral("out/msg-%1.json").arg(n)));
  return f.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(f.readAll()).object() : QJsonObject();
}

// If the script fails or prints no JSON, the result is an empty object, so a test sees missing
// values and not an error text.
QJsonObject TSmtpTestServer::Parsed(int n) const
{
  QProcess p;
  p.start(QStringLiteral("/usr/bin/python3"),
          {Script("parse_mail.py"), FDir.filePath(QStringLiteral("out/msg-%1.eml").arg(n))});
  p.waitForFinished(60000);
  return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

QStringList TSmtpTestServer::Log() const
{
  QFile f(FDir.filePath(QStringLiteral("out/log.txt")));
  if (!f.open(QIODevice::ReadOnly))
    return {};
  return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}
