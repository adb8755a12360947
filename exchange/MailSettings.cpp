#include "MailSettings.h"

#include "DataFolderLock.h"
#include "IniFile.h"
#include "RecordTypes.h"
#include "DesktopServices.h"
#include "VarUnit.h"

namespace {

const QString Section = QStringLiteral("EMAIL");

} // namespace

const std::vector<TMailSettingKey>& MailSettingsTable()
{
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
  TDataFolderLock lock(IniFileName, TDataFolderLock::TAccess::Write);
  TIniFile ini(IniFileName);
  WriteMailSettings(ini, settings);
  ini.UpdateFile();
}

int SmtpPort(const TMailSettings& settings)
{
  if (settings.SSL)
    return 465;
  return settings.Submission ? 587 : 25;
}

QString TakeMailPassword(TOwnData& data, IKeyring* keyring, bool& changed)
{
  changed = false;
  const bool ring = keyring && keyring->Available();
  if (!data.Password.isEmpty()) {
    const QString found = data.Password;
    if (ring)
      keyring->Store(data.Host, data.User, found);
    data.Password.clear();
    changed = true;
    return found;
  }
  return ring ? keyring->Find(data.Host, data.User) : QString();
}

void KeepMailPassword(TOwnData& data, IKeyring* keyring, bool keep, const QString& password)
{
  data.Password.clear();
  if (!keyring || !keyring->Available())
    return;
  if (keep && !password.isEmpty())
    keyring->Store(data.Host, data.User, password);
  else
    keyring->Clear(data.Host, data.User);
}
