#pragma once

// What the e-mail dialog keeps between openings: the check boxes of section EMAIL of
// "Marlevio.ini" (a table of key, default) and the sender account in the own-data record.
// The SMTP password never goes into either file: it lives in the desktop keyring, by
// host and user.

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
// (an old or restored file) moves to the keyring and the record's field is emptied;
// changed tells the caller to write the record. Without a keyring the found one is used
// for this opening only.
QString TakeMailPassword(TOwnData& data, IKeyring* keyring, bool& changed);
// Keeps or forgets the password in the keyring as "Passwort speichern" says; the record's
// field stays empty either way.
void KeepMailPassword(TOwnData& data, IKeyring* keyring, bool keep, const QString& password);
