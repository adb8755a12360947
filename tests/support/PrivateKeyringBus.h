#pragma once

// A private session bus with GNOME Keyring on it, for tests that meet the real desktop
// keyring (libsecret): dbus-daemon and gnome-keyring-daemon started by the test, unlocked
// with a test password, and stopped by their processes when the object goes.

#include <QElapsedTimer>
#include <QProcess>
#include <QString>

// A private session bus for this test process; glib connects to it on first use.
class TPrivateKeyringBus {
public:
  TPrivateKeyringBus()
  {
    FBus.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                              QStringLiteral("--print-address=1")});
    if (!FBus.waitForStarted(10000) || !FBus.waitForReadyRead(10000))
      return;
    Address = QString::fromUtf8(FBus.readLine()).trimmed();
    qputenv("DBUS_SESSION_BUS_ADDRESS", Address.toUtf8());
  }
  ~TPrivateKeyringBus()
  {
    if (FKeyring.state() != QProcess::NotRunning) {
      FKeyring.kill();
      FKeyring.waitForFinished(5000);
    }
    FBus.kill();
    FBus.waitForFinished(5000);
  }
  bool StartKeyring()
  {
    FKeyring.start(QStringLiteral("gnome-keyring-daemon"),
                   {QStringLiteral("--foreground"), QStringLiteral("--unlock"), QStringLiteral("--components=secrets")});
    if (!FKeyring.waitForStarted(10000))
      return false;
    FKeyring.write("test-login");
    FKeyring.closeWriteChannel();
    // Until the daemon owns its name on the bus, a call would start a second, locked
    // daemon through bus activation.
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 15000) {
      QProcess ask;
      ask.start(QStringLiteral("dbus-send"),
                {QStringLiteral("--session"), QStringLiteral("--print-reply"), QStringLiteral("--dest=org.freedesktop.DBus"),
                 QStringLiteral("/org/freedesktop/DBus"), QStringLiteral("org.freedesktop.DBus.NameHasOwner"),
                 QStringLiteral("string:org.freedesktop.secrets")});
      ask.waitForFinished(5000);
      if (ask.readAllStandardOutput().contains("boolean true"))
        return true;
      FKeyring.waitForFinished(100);
    }
    return false;
  }

  QString Address;

private:
  QProcess FBus;
  QProcess FKeyring;
};

