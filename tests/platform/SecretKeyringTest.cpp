// The keyring over libsecret against a real GNOME Keyring on a private session bus that
// the test starts (and stops by PID), and against a bus without any keyring.
#include "SecretKeyring.h"

#include <QElapsedTimer>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

// A private session bus for this test process; glib connects to it on first use.
class TPrivateBus {
public:
  TPrivateBus()
  {
    FBus.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                              QStringLiteral("--print-address=1")});
    if (!FBus.waitForStarted(10000) || !FBus.waitForReadyRead(10000))
      return;
    Address = QString::fromUtf8(FBus.readLine()).trimmed();
    qputenv("DBUS_SESSION_BUS_ADDRESS", Address.toUtf8());
  }
  ~TPrivateBus()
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

} // namespace

TEST(SecretKeyring, WithoutABusOrKeyringNothingIsThere)
{
  qunsetenv("DBUS_SESSION_BUS_ADDRESS");
  TSecretKeyring none;
  EXPECT_FALSE(none.Available());
  EXPECT_FALSE(none.Store("smtp.example.org", "anna", "geheim"));
  EXPECT_TRUE(none.Find("smtp.example.org", "anna").isEmpty());
  EXPECT_FALSE(none.Clear("smtp.example.org", "anna"));
}

TEST(SecretKeyring, GnomeKeyringStoresFindsAndClears)
{
  TPrivateBus bus;
  ASSERT_FALSE(bus.Address.isEmpty());
  ASSERT_TRUE(bus.StartKeyring());
  TSecretKeyring ring;
  ASSERT_TRUE(ring.Available());
  EXPECT_TRUE(ring.Store("smtp.example.org", "anna", QStringLiteral("gehéim €")));
  EXPECT_TRUE(ring.Store("smtp.example.org", "bernd", "anders"));
  EXPECT_EQ(ring.Find("smtp.example.org", "anna"), QStringLiteral("gehéim €"));
  EXPECT_TRUE(ring.Find("other.example.org", "anna").isEmpty()) << "by host and user";
  EXPECT_TRUE(ring.Store("smtp.example.org", "anna", "neu"));
  EXPECT_EQ(ring.Find("smtp.example.org", "anna"), "neu") << "a second store replaces";
  EXPECT_TRUE(ring.Clear("smtp.example.org", "anna"));
  EXPECT_TRUE(ring.Find("smtp.example.org", "anna").isEmpty());
  EXPECT_EQ(ring.Find("smtp.example.org", "bernd"), "anders");
}
