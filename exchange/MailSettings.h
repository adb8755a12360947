#pragma once

// What the e-mail dialog keeps between openings: the check boxes of section EMAIL of
// "Marlevio.ini" (a table of key, default) and the sender account in the own-data record.
// The SMTP password lives in the desktop keyring, by host and user; the own-data record
// holds it only while no keyring takes it.

#include <QString>

#include <vector>

class IKeyring;
class TIniFile;
struct TOwnData;

struct TMailSettings {
  bool Check = false;  // "Passwort speichern"
  bool Reply = true;   // copy to the sender
  bool Receipt = false;
  bool Proto = true;
  bool Protex = true;
  bool SSL = false;    // TLS from the first byte, port 465
  bool Submission = false; // port 587 with STARTTLS
  bool operator==(const TMailSettings&) const = default;
};

struct TMailSettingKey {
  const char* Key;
  bool TMailSettings::*Field;
  bool Default;
};
const std::vector<TMailSettingKey>& MailSettingsTable();

TMailSettings ReadMailSettings(const TIniFile& ini);
void WriteMailSettings(TIniFile& ini, const TMailSettings& settings);
// IniFileName under the data folder's lock; a missing file or key gives the defaults.
TMailSettings LoadMailSettingsFile();
void SaveMailSettingsFile(const TMailSettings& settings);

// The port a send goes to: 465 with SSL, 587 for submission, else 25.
int SmtpPort(const TMailSettings& settings);

// The account's password when the dialog opens. One still found in the own-data record
// (an old or restored file, or one the keyring refused) moves to the keyring, and only
// once the keyring has given it back is the record's field emptied; changed tells the
// caller to write the record. Without a keyring, or when it refuses, the record keeps it.
QString TakeMailPassword(TOwnData& data, IKeyring* keyring, bool& changed);
// Where KeepMailPassword left the password.
enum class TMailPasswordKept { Forgotten, InKeyring, InRecord, Refused };
// Keeps or forgets the password as "Passwort speichern" says: in the keyring when it
// takes it, else in the record's field. Forgetting empties both. A password the record
// cannot hold as it is (a letter outside the code page) is not fitted, which would make it
// another password: Refused, and the record keeps what it held (MailPasswordRefusedText).
TMailPasswordKept KeepMailPassword(TOwnData& data, IKeyring* keyring, bool keep, const QString& password);
// The box of a refused password; it never names the password.
inline constexpr char MailPasswordRefusedText[] =
    "Das Passwort enthält Zeichen, die ohne Schlüsselbund des Desktops nicht in der Datei gespeichert werden "
    "können. Es wurde nicht gespeichert; beim nächsten Öffnen muss es wieder eingegeben werden.";

// The account page's note while the password is not (or cannot be) in the keyring.
inline constexpr char NoKeyringNote[] =
    "Kein Schlüsselbund des Desktops erreichbar: mit „Passwort speichern“ steht das Passwort in der Datei "
    "Marlevio.adm.";
inline constexpr char KeyringRefusedNote[] =
    "Der Schlüsselbund hat das Passwort nicht angenommen: es bleibt in der Datei Marlevio.adm gespeichert.";
