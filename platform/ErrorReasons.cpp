/*
 * Turns the failure of a file or system call into a German sentence. FileErrorText looks at the
 * device's text first: a text known from Qt or from strerror leads to an error number, which
 * SystemErrorText looks up in its table. When no text matches, KindOfFailure words the device's
 * error code instead. WriteAllReason writes a block of bytes and reports through FileErrorText and
 * SystemErrorText, so a failed write comes back with a reason that is not empty.
 */
#include "ErrorReasons.h"

#include <QFileDevice>

#include <cerrno>
#include <cstring>

namespace {

// Text is UTF-8 and is read back with fromUtf8; any other encoding would spoil the umlauts.
struct TSystemReason {
  int Err;
  const char* Text;
};

// The reasons users meet around files, folders, disks and the network; the wording follows
// what the same failures read like elsewhere on a German desktop.
constexpr TSystemReason SystemReasons[] = {
    {EPERM, "Zugriff verweigert."},
    {ENOENT, "Das System kann die angegebene Datei nicht finden."},
    {EINTR, "Der Vorgang wurde unterbrochen."},
    {EIO, "Das Gerät hat einen Ein-/Ausgabefehler gemeldet."},
    {ENXIO, "Das Gerät ist nicht bereit."},
    {EBADF, "Die Dateikennung ist ungültig."},
    {EAGAIN, "Die Ressource ist vorübergehend nicht verfügbar."},
    {ENOMEM, "Nicht genügend Arbeitsspeicher verfügbar."},
    {EACCES, "Zugriff verweigert."},
    {EFAULT, "Ungültige Speicheradresse."},
    {EBUSY, "Das Gerät oder die Ressource ist belegt."},
    {EEXIST, "Die Datei ist bereits vorhanden."},
    {EXDEV, "Die Datei kann nicht auf ein anderes Laufwerk verschoben werden."},
    {ENODEV, "Das Gerät wurde nicht gefunden."},
    {ENOTDIR, "Das System kann den angegebenen Pfad nicht finden."},
    {EISDIR, "Die Datei ist ein Ordner."},
    {EINVAL, "Der Parameter ist ungültig."},
    {ENFILE, "Das System kann keine weitere Datei öffnen."},
    {EMFILE, "Das Programm kann keine weitere Datei öffnen."},
    {ETXTBSY, "Die Datei wird gerade von einem laufenden Programm verwendet."},
    {EFBIG, "Die Datei ist zu groß."},
    {ENOSPC, "Auf dem Datenträger ist nicht genügend Speicherplatz verfügbar."},
    {ESPIPE, "In dieser Datei kann nicht positioniert werden."},
    {EROFS, "Das Medium ist schreibgeschützt."},
    {EMLINK, "Zu viele Verknüpfungen."},
    {EPIPE, "Die Gegenseite hat die Verbindung geschlossen."},
    {EDEADLK, "Eine gegenseitige Sperre wurde vermieden."},
    {ENAMETOOLONG, "Der Dateiname ist zu lang."},
    {ENOLCK, "Keine Dateisperre verfügbar."},
    {ENOSYS, "Der Vorgang wird nicht unterstützt."},
    {ENOTEMPTY, "Der Ordner ist nicht leer."},
    {ELOOP, "Zu viele symbolische Verknüpfungen hintereinander."},
    {EOVERFLOW, "Der Wert ist für die Datei zu groß."},
    {ENOTSUP, "Der Vorgang wird nicht unterstützt."},
    {ENETDOWN, "Das Netzwerk ist nicht verfügbar."},
    {ENETUNREACH, "Das Netzwerk ist nicht erreichbar."},
    {ECONNABORTED, "Die Verbindung wurde abgebrochen."},
    {ECONNRESET, "Die Verbindung wurde von der Gegenseite zurückgesetzt."},
    {ENOTCONN, "Keine Verbindung."},
    {ETIMEDOUT, "Zeitüberschreitung beim Zugriff."},
    {ECONNREFUSED, "Die Verbindung wurde abgelehnt."},
    {EHOSTDOWN, "Der Rechner ist nicht verfügbar."},
    {EHOSTUNREACH, "Der Rechner ist nicht erreichbar."},
    {ESTALE, "Die Datei auf dem Netzlaufwerk ist nicht mehr gültig."},
    {EDQUOT, "Auf dem Datenträger ist nicht genügend Speicherplatz verfügbar (Kontingent überschritten)."},
    {ECANCELED, "Der Vorgang wurde abgebrochen."},
};

// Qt's own texts that name no system error.
struct TQtReason {
  // Compared as a whole and with case, so it must be Qt's text to the letter.
  const char* English;
  int Err; // 0: the kind of failure decides
};
// "Unknown error" names no cause, so its 0 passes the choice to the device's error code: together
// with WriteError the user reads "Beim Schreiben der Datei ist ein Fehler aufgetreten."
constexpr TQtReason QtReasons[] = {
    {"file to open is a directory", EISDIR},
    {"Unknown error", 0},
};

// FileErrorText casts a plain int to this enum, so a value without a case is possible; it leaves
// the switch and gets the general sentence, as NoError and UnspecifiedError do.
QString KindOfFailure(QFileDevice::FileError error)
{
  switch (error) {
  case QFileDevice::ReadError: return QStringLiteral("Beim Lesen der Datei ist ein Fehler aufgetreten.");
  case QFileDevice::WriteError: return QStringLiteral("Beim Schreiben der Datei ist ein Fehler aufgetreten.");
  case QFileDevice::FatalError: return QStringLiteral("Beim Zugriff auf die Datei ist ein schwerer Fehler aufgetreten.");
  case QFileDevice::ResourceError: return QStringLiteral("Nicht genügend Speicherplatz oder Systemressourcen verfügbar.");
  case QFileDevice::OpenError: return QStringLiteral("Die Datei kann nicht geöffnet werden.");
  case QFileDevice::AbortError: return QStringLiteral("Der Vorgang wurde abgebrochen.");
  case QFileDevice::TimeOutError: return QStringLiteral("Zeitüberschreitung beim Zugriff.");
  case QFileDevice::RemoveError: return QStringLiteral("Die Datei kann nicht gelöscht werden.");
  case QFileDevice::RenameError: return QStringLiteral("Die Datei kann nicht umbenannt werden.");
  case QFileDevice::PositionError: return QStringLiteral("In der Datei kann nicht positioniert werden.");
  case QFileDevice::ResizeError: return QStringLiteral("Die Größe der Datei kann nicht geändert werden.");
  case QFileDevice::PermissionsError: return QStringLiteral("Die Zugriffsrechte der Datei können nicht geändert werden.");
  case QFileDevice::CopyError: return QStringLiteral("Die Datei kann nicht kopiert werden.");
  case QFileDevice::NoError:
  case QFileDevice::UnspecifiedError: break;
  }
  return QStringLiteral("Unbekannter Fehler.");
}

} // namespace

QString SystemErrorText(int err)
{
  // The first entry with the number wins, so a second entry for the same value would never be
  // reached.
  for (const TSystemReason& r : SystemReasons)
    if (r.Err == err)
      return QString::fromUtf8(r.Text);
  // Zero means that no error was recorded, so there is no number worth showing.
  if (err == 0)
    return QStringLiteral("Unbekannter Fehler.");
  // A number the table lacks stays visible in the text: ECHILD, 10 on Linux, gives "Unbekannter
  // Fehler (Systemfehler 10)."
  return QStringLiteral("Unbekannter Fehler (Systemfehler %1).").arg(err);
}

QString FileErrorText(const QFileDevice& device)
{
  return FileErrorText(device.errorString(), device.error());
}

// Works back from the text to the number. In an English locale "No such file or directory" equals
// strerror(ENOENT), so the result is "Das System kann die angegebene Datei nicht finden."
// fileError counts only when the text leads to no number.
QString FileErrorText(const QString& errorString, int fileError)
{
  // The header only declares QFileDevice, and a nested enum of an incomplete class cannot be named
  // there; hence the int.
  const auto kind = static_cast<QFileDevice::FileError>(fileError);
  for (const TQtReason& r : QtReasons)
    if (errorString == QLatin1String(r.English))
      return r.Err ? SystemErrorText(r.Err) : KindOfFailure(kind);
  // Qt words a failed system call with the system's own text (strerror, in the locale
  // of the process), so the same text names the error number.
  for (int err = 1; err < 134; ++err)
    if (errorString == QString::fromLocal8Bit(std::strerror(err)))
      return SystemErrorText(err);
  return KindOfFailure(kind);
}

QString WriteAllReason(QFileDevice& device, const QByteArray& bytes)
{
  // Counts the bytes the device has taken so far. Empty input never enters the loop and counts as
  // success.
  qint64 written = 0;
  while (written < bytes.size()) {
    // Goes on behind the part already taken: if 6 of 10 bytes went out, the next call offers the
    // last 4, starting at offset 6.
    const qint64 n = device.write(bytes.constData() + written, bytes.size() - written);
    if (n < 0)
      return FileErrorText(device);
    // A write that takes nothing and names nothing: only a full medium does that.
    if (n == 0)
      return device.error() != QFileDevice::NoError ? FileErrorText(device) : SystemErrorText(ENOSPC);
    // n is above zero here, so each round shortens the rest and the loop ends.
    written += n;
  }
  return {};
}
