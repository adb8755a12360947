/*
 * Moves the mail options between the ini file and TMailSettings, and decides where the SMTP
 * password is kept. Reading and writing both walk MailSettingsTable, so key, field and default are
 * stated together once. The password functions try the keyring first and fall back to the own-data
 * record; they change that record only in memory, and saving it is left to the caller.
 */
#include "MailSettings.h"

#include "DataFolderLock.h"
#include "IniFile.h"
#include "RecordTypes.h"
#include "Services.h"
#include "VarUnit.h"
#include "Win1252.h"

namespace {

const QString Section = QStringLiteral("EMAIL");

} // namespace

const std::vector<TMailSettingKey>& MailSettingsTable()
{
  // Built on the first call and kept until the program ends, so the returned reference stays
  // valid. A new option needs a row here to be both loaded and saved.
  static const std::vector<TMailSettingKey> table = {
      {"Check", &TMailSettings::Check, false},  {"Reply", &TMailSettings::Reply, true},
      {"Receipt", &TMailSettings::Receipt, false}, {"Proto", &TMailSettings::Proto, true},
      {"Protex", &TMailSettings::Protex, true}, {"SSL", &TMailSettings::SSL, false},
      {"Submission", &TMailSettings::Submission, false},
  };
  return table;
}

TMailSettings ReadMailSettings(const TIniFile& ini)
{
  TMailSettings s;
  for (const TMailSettingKey& k : MailSettingsTable())
    s.*k.Field = ini.ReadBool(Section, QLatin1String(k.Key), k.Default);
  return s;
}

void WriteMailSettings(TIniFile& ini, const TMailSettings& settings)
{
  for (const TMailSettingKey& k : MailSettingsTable())
    ini.WriteBool(Section, QLatin1String(k.Key), settings.*k.Field);
}

TMailSettings LoadMailSettingsFile()
{
  TDataFolderLock lock(IniFileName);
  const TIniFile ini(IniFileName);
  return ReadMailSettings(ini);
}

void SaveMailSettingsFile(const TMailSettings& settings)
{
  // The lock is taken before the ini object is made and released after it is gone, so opening,
  // changing and writing the file fall under one write lock.
  TDataFolderLock lock(IniFileName, TDataFolderLock::TAccess::Write);
  TIniFile ini(IniFileName);
  WriteMailSettings(ini, settings);
  ini.UpdateFile();
}

int SmtpPort(const TMailSettings& settings)
{
  // SSL is tested first and wins: with both SSL and Submission set the port is 465, not 587.
  if (settings.SSL)
    return 465;
  return settings.Submission ? 587 : 25;
}

namespace {

// The keyring counts as having the password only when it says so and gives it back.
bool KeyringHolds(IKeyring& keyring, const TOwnData& data, const QString& password)
{
  // The order matters: Find is asked only after Store has reported success, and its answer must
  // equal the password exactly.
  return keyring.Store(data.Host, data.User, password) && keyring.Find(data.Host, data.User) == password;
}

} // namespace

QString TakeMailPassword(TOwnData& data, IKeyring* keyring, bool& changed)
{
  changed = false;
  const bool ring = keyring && keyring->Available();
  if (!data.Password.isEmpty()) {
    // A copy is needed because the record's field may be cleared below while the password must
    // still be returned.
    const QString found = data.Password;
    if (ring && KeyringHolds(*keyring, data, found)) {
      data.Password.clear();
      changed = true;
    }
    return found;
  }
  return ring ? keyring->Find(data.Host, data.User) : QString();
}

TMailPasswordKept KeepMailPassword(TOwnData& data, IKeyring* keyring, bool keep, const QString& password)
{
  const bool ring = keyring && keyring->Available();
  // An empty password counts as forgetting even when keep is set. The keyring entry is found by
  // the record's Host and User, so both must still name the account whose password is to go.
  if (!keep || password.isEmpty()) {
    data.Password.clear();
    if (ring)
      keyring->Clear(data.Host, data.User);
    return TMailPasswordKept::Forgotten;
  }
  if (ring && KeyringHolds(*keyring, data, password)) {
    data.Password.clear();
    return TMailPasswordKept::InKeyring;
  }
  if (!FitsWin1252(password))
    return TMailPasswordKept::Refused;
  data.Password = password.left(60);
  return TMailPasswordKept::InRecord;
}
