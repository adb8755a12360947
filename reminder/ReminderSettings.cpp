/*
 * Keeps the four alarm switches in one ini section, and keeps the desktop's autostart entry in
 * step with the user's wish. For the entry, ApplyAutostart looks first, through AutostartNames or
 * AutostartExists, and calls SetAutostart or RemoveAutostart only when something has to change.
 * Those two report a failure by throwing, which ApplyAutostart turns into a text for its caller.
 * DesktopExecQuote serves both the writing and the comparing, so an entry written here is
 * recognised later.
 */
#include "ReminderSettings.h"

#include "Errors.h"
#include "IniFile.h"
#include "SafeSave.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {
const QString Section = QStringLiteral("Chimewell");
}

TAlarmSettings LoadAlarmSettings(const QString& iniFileName)
{
  const TIniFile ini(iniFileName);
  TAlarmSettings s;
  // The defaults given here repeat the member defaults of TAlarmSettings; change both together, or
  // a missing key and a fresh struct will disagree.
  s.MonitorActive = ini.ReadBool(Section, QStringLiteral("Activate"), true);
  s.AlarmSoundOn = ini.ReadBool(Section, QStringLiteral("Alarmton"), true);
  s.AlarmAnimated = ini.ReadBool(Section, QStringLiteral("Animate"), true);
  s.HideAttention = ini.ReadBool(Section, QStringLiteral("Attention"), false);
  return s;
}

void SaveAlarmSettings(const QString& iniFileName, const TAlarmSettings& settings)
{
  TIniFile ini(iniFileName);
  ini.WriteBool(Section, QStringLiteral("Activate"), settings.MonitorActive);
  ini.WriteBool(Section, QStringLiteral("Alarmton"), settings.AlarmSoundOn);
  ini.WriteBool(Section, QStringLiteral("Animate"), settings.AlarmAnimated);
  ini.WriteBool(Section, QStringLiteral("Attention"), settings.HideAttention);
  ini.UpdateFile();
}

QString AutostartFileName()
{
  QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
  // A relative value counts as unset, since it would make the entry's place depend on the current
  // folder.
  if (config.isEmpty() || !QDir::isAbsolutePath(config))
    config = QDir::homePath() + QStringLiteral("/.config");
  return config + QStringLiteral("/autostart/Chimewell.desktop");
}

// Two layers of escaping, in this order: the loop escapes for the quoted argument, then the
// replace doubles every backslash, including those just added. So a$b becomes "a\\$b", and a
// single backslash in the path ends up as four.
QString DesktopExecQuote(const QString& program)
{
  QString out = QStringLiteral("\"");
  for (const QChar c : program) {
    if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
      out += QLatin1Char('\\');
    if (c == QLatin1Char('%'))
      out += QLatin1Char('%');
    if (c == QLatin1Char('\n') || c == QLatin1Char('\r'))
      continue; // a line break would end the key and start another
    out += c;
  }
  // The desktop file's own escape rule comes on top: a backslash is written twice.
  out.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
  return out + QLatin1Char('"');
}

bool AutostartExists()
{
  return QFileInfo(AutostartFileName()).isFile();
}

bool AutostartNames(const QString& program)
{
  QFile f(AutostartFileName());
  if (!f.open(QIODevice::ReadOnly))
    return false;
  // The whole line must match byte for byte, so an Exec line with further arguments counts as
  // another program.
  const QByteArray exec = QByteArrayLiteral("Exec=") + DesktopExecQuote(program).toUtf8();
  return f.readAll().split('\n').contains(exec);
}

void SetAutostart(const QString& program)
{
  const QString fileName = AutostartFileName();
  if (!QDir().mkpath(QFileInfo(fileName).absolutePath()))
    throw EFCreateError(fileName, QStringLiteral("Der Ordner konnte nicht angelegt werden."));
  const QByteArray text = QStringLiteral("[Desktop Entry]\nType=Application\nName=Chimewell\n"
                                         "Comment=Terminüberwachung\nExec=%1\nTerminal=false\n"
                                         "X-GNOME-Autostart-enabled=true\n")
                              .arg(DesktopExecQuote(program))
                              .toUtf8();
  if (const QString reason = SafeSaveFile(fileName, text); !reason.isEmpty())
    throw EFCreateError(fileName, reason);
}

void RemoveAutostart()
{
  const QString fileName = AutostartFileName();
  // An entry that is already gone counts as success.
  if (QFile::exists(fileName) && !QFile::remove(fileName))
    throw EFCreateError(fileName, QStringLiteral("Der Autostart-Eintrag konnte nicht entfernt werden."));
}

QString ApplyAutostart(bool wanted, const QString& program)
{
  try {
    // An entry that starts another Chimewell (an older installation, a build) is
    // rewritten, so the desktop starts the program whose settings were chosen.
    if (wanted && !AutostartNames(program))
      SetAutostart(program);
    else if (!wanted && AutostartExists())
      RemoveAutostart();
  } catch (const Exception& e) {
    return e.Message();
  }
  return {};
}
