/*
 * Keeps one password per host and user in the desktop's secret store, through library calls that
 * are bound at run time. Store, Find and Clear each pass through Available first, which probes the
 * session bus once and keeps the verdict in FState for the life of the object. Only after a
 * positive verdict may the bound function pointers be used for passwords, because that path has
 * checked that all of them were found. Failures come back as false or empty text, without the
 * library's error message.
 */
#include "SecretKeyring.h"
#include "LateLibrary.h"

#include <QByteArray>

// glib names a struct member "signals", which Qt defines as a keyword macro.
#undef signals
#include <gio/gio.h>
#include <libsecret/secret.h>
#define signals Q_SIGNALS

namespace {

// libsecret (with gio and libgcrypt behind it) is opened at the first keyring access, not at
// program start; glib's and gio's calls are taken from the same library tree.
struct TSecretLibCalls : TLateCalls {
  MARLEVIO_LATE_CALL(secret_password_store_sync);
  MARLEVIO_LATE_CALL(secret_password_lookup_sync);
  MARLEVIO_LATE_CALL(secret_password_free);
  MARLEVIO_LATE_CALL(secret_password_clear_sync);
  MARLEVIO_LATE_CALL(g_bus_get_sync);
  MARLEVIO_LATE_CALL(g_dbus_connection_call_sync);
  MARLEVIO_LATE_CALL(g_object_unref);
  MARLEVIO_LATE_CALL(g_variant_new);
  MARLEVIO_LATE_CALL(g_variant_get);
  MARLEVIO_LATE_CALL(g_variant_iter_loop);
  MARLEVIO_LATE_CALL(g_variant_iter_free);
  MARLEVIO_LATE_CALL(g_variant_unref);
  MARLEVIO_LATE_CALL(g_clear_error);
  MARLEVIO_LATE_CALL(g_strcmp0);
};

// The static initializer runs once per process, so a failed binding is not tried again and its
// warning appears once.
const TSecretLibCalls& SecretLib()
{
  static const TSecretLibCalls calls = [] {
    // Static because the function pointers copied out of this lambda stay in use after it ends.
    static TLateLibrary library({QStringLiteral("libsecret-1.so.0")});
    TSecretLibCalls c;
    // The chain stops at the first name that cannot be bound and leaves the later ones untried, so
    // Complete must be checked before any pointer is called.
    c.Complete = MARLEVIO_LATE_BIND(library, c, secret_password_store_sync)
               && MARLEVIO_LATE_BIND(library, c, secret_password_lookup_sync)
               && MARLEVIO_LATE_BIND(library, c, secret_password_free)
               && MARLEVIO_LATE_BIND(library, c, secret_password_clear_sync)
               && MARLEVIO_LATE_BIND(library, c, g_bus_get_sync)
               && MARLEVIO_LATE_BIND(library, c, g_dbus_connection_call_sync)
               && MARLEVIO_LATE_BIND(library, c, g_object_unref)
               && MARLEVIO_LATE_BIND(library, c, g_variant_new)
               && MARLEVIO_LATE_BIND(library, c, g_variant_get)
               && MARLEVIO_LATE_BIND(library, c, g_variant_iter_loop)
               && MARLEVIO_LATE_BIND(library, c, g_variant_iter_free)
               && MARLEVIO_LATE_BIND(library, c, g_variant_unref)
               && MARLEVIO_LATE_BIND(library, c, g_clear_error)
               && MARLEVIO_LATE_BIND(library, c, g_strcmp0);
    if (!c.Complete)
      qWarning("%s", qUtf8Printable(QStringLiteral("Der Schlüsselbund des Desktops ist nicht erreichbar: ") +
                                    library.Error()));
    return c;
  }();
  return calls;
}

const SecretSchema* SmtpSchema()
{
  // The schema name and both attributes take part in matching; changing any of them would leave
  // passwords already stored unfindable. The null name ends the attribute list.
  static const SecretSchema schema = {
      "org.marlevio.Organizer.SmtpPassword",
      SECRET_SCHEMA_NONE,
      {{"host", SECRET_SCHEMA_ATTRIBUTE_STRING}, {"user", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SecretSchemaAttributeType(0)}},
      0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
  return &schema;
}

// The name argument also selects how the reply is read: with a name a single boolean is expected,
// without one a list of service names.
bool BusAnswers(GDBusConnection* bus, const char* method, const char* name)
{
  GError* error = nullptr;
  GVariant* reply = SecretLib().g_dbus_connection_call_sync(
      bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", method,
      name ? SecretLib().g_variant_new("(s)", name) : nullptr, nullptr, G_DBUS_CALL_FLAGS_NONE,
      TSecretKeyring::ProbeTimeoutMs, nullptr, &error);
  if (!reply) {
    SecretLib().g_clear_error(&error);
    return false;
  }
  bool found = false;
  if (name) {
    // The "(b)" format writes a gboolean, which is as wide as an int, so a C++ bool must not be
    // passed here.
    gboolean owned = FALSE;
    SecretLib().g_variant_get(reply, "(b)", &owned);
    found = owned;
  } else {
    GVariantIter* names = nullptr;
    SecretLib().g_variant_get(reply, "(as)", &names);
    const gchar* n = nullptr;
    // "&s" lends a pointer into the reply, so n is not freed and the reply must outlive the loop.
    while (SecretLib().g_variant_iter_loop(names, "&s", &n))
      if (SecretLib().g_strcmp0(n, "org.freedesktop.secrets") == 0)
        found = true;
    SecretLib().g_variant_iter_free(names);
  }
  SecretLib().g_variant_unref(reply);
  return found;
}

} // namespace

bool TSecretKeyring::Available()
{
  if (FState >= 0)
    return FState == 1;
  // Set before the checks so that each early return below leaves the verdict "missing"; a keyring
  // that appears later is not noticed by this object.
  FState = 0;
  // Without a session bus address glib would try to launch a bus, which can wait on X.
  if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
    return false;
  if (!SecretLib().Complete)
    return false;
  GError* error = nullptr;
  GDBusConnection* bus = SecretLib().g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (!bus) {
    SecretLib().g_clear_error(&error);
    return false;
  }
  // A service that is running settles it; otherwise one the bus could start on demand also counts.
  const bool there = BusAnswers(bus, "NameHasOwner", "org.freedesktop.secrets") ||
                     BusAnswers(bus, "ListActivatableNames", nullptr);
  SecretLib().g_object_unref(bus);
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
  // The attribute pairs end with nullptr. Storing again for the same host and user replaces the
  // earlier password.
  const gboolean ok = SecretLib().secret_password_store_sync(SmtpSchema(), SECRET_COLLECTION_DEFAULT, label.constData(),
                                                 p.constData(), nullptr, &error, "host", h.constData(), "user",
                                                 u.constData(), nullptr);
  SecretLib().g_clear_error(&error);
  return ok;
}

QString TSecretKeyring::Find(const QString& host, const QString& user)
{
  if (!Available())
    return {};
  const QByteArray h = host.toUtf8(), u = user.toUtf8();
  GError* error = nullptr;
  gchar* secret = SecretLib().secret_password_lookup_sync(SmtpSchema(), nullptr, &error, "host", h.constData(), "user",
                                              u.constData(), nullptr);
  // A failed lookup and a missing entry both end as empty text.
  SecretLib().g_clear_error(&error);
  if (!secret)
    return {};
  const QString result = QString::fromUtf8(secret);
  SecretLib().secret_password_free(secret);
  return result;
}

bool TSecretKeyring::Clear(const QString& host, const QString& user)
{
  if (!Available())
    return false;
  const QByteArray h = host.toUtf8(), u = user.toUtf8();
  GError* error = nullptr;
  SecretLib().secret_password_clear_sync(SmtpSchema(), nullptr, &error, "host", h.constData(), "user", u.constData(), nullptr);
  // Success is read from the error, not from the call's result, which is also false when nothing
  // matched: clearing an absent entry returns true. It must be read before g_clear_error resets
  // the pointer.
  const bool ok = error == nullptr;
  SecretLib().g_clear_error(&error);
  return ok;
}
