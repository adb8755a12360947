#include "SecretKeyring.h"

#include <QByteArray>

// glib names a struct member "signals", which Qt defines as a keyword macro.
#undef signals
#include <gio/gio.h>
#include <libsecret/secret.h>
#define signals Q_SIGNALS

namespace {

const SecretSchema* SmtpSchema()
{
  static const SecretSchema schema = {
      "org.marlevio.Organizer.SmtpPassword",
      SECRET_SCHEMA_NONE,
      {{"host", SECRET_SCHEMA_ATTRIBUTE_STRING}, {"user", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SecretSchemaAttributeType(0)}},
      0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
  return &schema;
}

bool BusAnswers(GDBusConnection* bus, const char* method, const char* name)
{
  GError* error = nullptr;
  GVariant* reply = g_dbus_connection_call_sync(
      bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", method,
      name ? g_variant_new("(s)", name) : nullptr, nullptr, G_DBUS_CALL_FLAGS_NONE,
      TSecretKeyring::ProbeTimeoutMs, nullptr, &error);
  if (!reply) {
    g_clear_error(&error);
    return false;
  }
  bool found = false;
  if (name) {
    gboolean owned = FALSE;
    g_variant_get(reply, "(b)", &owned);
    found = owned;
  } else {
    GVariantIter* names = nullptr;
    g_variant_get(reply, "(as)", &names);
    const gchar* n = nullptr;
    while (g_variant_iter_loop(names, "&s", &n))
      if (g_strcmp0(n, "org.freedesktop.secrets") == 0)
        found = true;
    g_variant_iter_free(names);
  }
  g_variant_unref(reply);
  return found;
}

} // namespace

bool TSecretKeyring::Available()
{
  if (FState >= 0)
    return FState == 1;
  FState = 0;
  // Without a session bus address glib would try to launch a bus, which can wait on X.
  if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
    return false;
  GError* error = nullptr;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (!bus) {
    g_clear_error(&error);
    return false;
  }
  const bool there = BusAnswers(bus, "NameHasOwner", "org.freedesktop.secrets") ||
                     BusAnswers(bus, "ListActivatableNames", nullptr);
  g_object_unref(bus);
  FState = there ? 1 : 0;
  return there;
}

bool TSecretKeyring::Store(const QString& host, const QString& user, const QString& password)
{
  if (!Available())
    return false;
  const QByteArray h = host.toUtf8(), u = user.toUtf8(), p = password.toUtf8();
  const QByteArray label = "Marlevio Organizer: SMTP " + u + "@" + h;
  GError* error = nullptr;
  const gboolean ok = secret_password_store_sync(SmtpSchema(), SECRET_COLLECTION_DEFAULT, label.constData(),
                                                 p.constData(), nullptr, &error, "host", h.constData(), "user",
                                                 u.constData(), nullptr);
  g_clear_error(&error);
  return ok;
}

QString TSecretKeyring::Find(const QString& host, const QString& user)
{
  if (!Available())
    return {};
  const QByteArray h = host.toUtf8(), u = user.toUtf8();
  GError* error = nullptr;
  gchar* secret = secret_password_lookup_sync(SmtpSchema(), nullptr, &error, "host", h.constData(), "user",
                                              u.constData(), nullptr);
  g_clear_error(&error);
  if (!secret)
    return {};
  const QString result = QString::fromUtf8(secret);
  secret_password_free(secret);
  return result;
}

bool TSecretKeyring::Clear(const QString& host, const QString& user)
{
  if (!Available())
    return false;
  const QByteArray h = host.toUtf8(), u = user.toUtf8();
  GError* error = nullptr;
  secret_password_clear_sync(SmtpSchema(), nullptr, &error, "host", h.constData(), "user", u.constData(), nullptr);
  const bool ok = error == nullptr;
  g_clear_error(&error);
  return ok;
}
