#pragma once

// The reminder's own settings ("Chimewell.ini", section Chimewell) and its per-user
// autostart entry. Read once at start, written at the end of the program.

#include <QString>

#include <functional>

struct TAlarmSettings {
  bool MonitorActive = true; // Activate
  bool AlarmSoundOn = true;  // Alarmton
  bool AlarmAnimated = true; // Animate
  bool HideAttention = false; // Attention
  bool operator==(const TAlarmSettings&) const = default;
};

// Defaults for a missing file or missing keys. A file that exists but cannot be read
// throws, so that the end of the program does not replace it by defaults.
TAlarmSettings LoadAlarmSettings(const QString& iniFileName);
// Keeps every other section and key of the file; throws EFCreateError on failure.
void SaveAlarmSettings(const QString& iniFileName, const TAlarmSettings& settings);
// The writer the program's end uses (SaveAlarmSettings; a test counts the writes).
using TAlarmSettingsWriter = std::function<void(const QString& iniFileName, const TAlarmSettings& settings)>;

// ~/.config/autostart/Chimewell.desktop (XDG_CONFIG_HOME honoured).
QString AutostartFileName();
// The Exec line's program, quoted as desktop entries require: in double quotes, with
// '"', '`', '$' and '\' escaped by a backslash, and '%' doubled.
QString DesktopExecQuote(const QString& program);
bool AutostartExists();
// Whether the autostart entry exists and starts exactly this program.
bool AutostartNames(const QString& program);
// Writes the entry atomically; throws EFCreateError with the reason on failure.
void SetAutostart(const QString& program);
// Throws EFCreateError when an existing entry cannot be removed.
void RemoveAutostart();
// Makes the entry match the wish; answers an empty text or the German reason of a
// failure, never throws: the end of the program must not stop here.
QString ApplyAutostart(bool wanted, const QString& program);
