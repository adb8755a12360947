// A desktop notification service that has hung: it owns org.freedesktop.Notifications on
// the session bus of DBUS_SESSION_BUS_ADDRESS, takes every call and never answers one.
// Prints "ready" once it owns the name, then one line "Notify" per call it took.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QList>
#include <QStringList>
#include <QVariantMap>

#include <cstdio>

class THungNotifications : public QObject, protected QDBusContext {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public slots:
  uint Notify(const QString&, uint, const QString&, const QString&, const QString&, const QStringList&,
              const QVariantMap&, int)
  {
    // The call stays open for as long as the service lives.
    setDelayedReply(true);
    FHeld.append(message());
    std::printf("Notify\n");
    std::fflush(stdout);
    return 0;
  }

private:
  QList<QDBusMessage> FHeld;
};

int main(int argc, char** argv)
{
  QCoreApplication app(argc, argv);
  QDBusConnection bus = QDBusConnection::sessionBus();
  THungNotifications service;
  if (!bus.isConnected() ||
      !bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &service, QDBusConnection::ExportAllSlots) ||
      !bus.registerService(QStringLiteral("org.freedesktop.Notifications"))) {
    std::fprintf(stderr, "the notification service could not be registered on the session bus\n");
    return 1;
  }
  std::printf("ready\n");
  std::fflush(stdout);
  return app.exec();
}

#include "HungNotifications.moc"
