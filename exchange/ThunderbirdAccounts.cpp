/*
 * Finds the mail accounts set up in a user's Thunderbird and returns them as rows of name, login,
 * servers and address. Control runs in one chain: profiles.ini names the profile folder, prefs.js
 * in that folder is parsed into a flat map of preference names and values, and the accounts are
 * put together by following the ids held in that map. The parsing steps work on bytes and maps
 * passed in and keep no state between calls; only the last function opens files. A missing entry
 * reads as empty text, so gaps shorten the result instead of raising an error.
 */
#include "ThunderbirdAccounts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

namespace {

constexpr qint64 MaxPrefsSize = 16 * 1024 * 1024;

struct TIniSection {
  QString Name;
  QMap<QString, QString> Values;
};

// Sections keep their file order, and two of the same name stay separate. Keys before the first
// header are dropped; a key repeated within a section takes its last value.
QList<TIniSection> ReadIni(const QByteArray& bytes)
{
  QList<TIniSection> sections;
  for (QByteArray line : bytes.split('\n')) {
    line = line.trimmed();
    if (line.isEmpty() || line.startsWith(';') || line.startsWith('#'))
      continue;
    if (line.startsWith('[') && line.endsWith(']')) {
      sections.append({QString::fromUtf8(line.mid(1, line.size() - 2)), {}});
      continue;
    }
    const qsizetype eq = line.indexOf('=');
    if (eq > 0 && !sections.isEmpty())
      sections.last().Values.insert(QString::fromUtf8(line.left(eq).trimmed()),
                                    QString::fromUtf8(line.mid(eq + 1).trimmed()));
  }
  return sections;
}

// A missing IsRelative counts as "1", so the path is joined to dir; only "0" returns it untouched.
// No Path gives empty text, which the caller skips.
QString ProfilePath(const QMap<QString, QString>& v, const QString& dir)
{
  const QString path = v.value(QStringLiteral("Path"));
  if (path.isEmpty())
    return {};
  return v.value(QStringLiteral("IsRelative"), QStringLiteral("1")) == QLatin1String("0")
             ? path
             : QDir(dir).filePath(path);
}

// A JavaScript string literal from pos (at its quote); pos ends after it.
bool ReadString(const QByteArray& s, qsizetype& pos, QString& out)
{
  const char quote = s.at(pos);
  // Raw bytes are gathered and decoded once at the end, because a UTF-8 character may span several
  // of them.
  QByteArray bytes;
  for (++pos; pos < s.size(); ++pos) {
    const char c = s.at(pos);
    if (c == quote) {
      ++pos;
      out = QString::fromUtf8(bytes);
      return true;
    }
    if (c == '\\' && pos + 1 < s.size()) {
      const char e = s.at(++pos);
      switch (e) {
      case 'n': bytes += '\n'; break;
      case 't': bytes += '\t'; break;
      case 'r': bytes += '\r'; break;
      case 'u':
        if (pos + 4 < s.size()) {
          bool ok = false;
          const uint code = s.mid(pos + 1, 4).toUInt(&ok, 16);
          if (ok) {
            bytes += QString(QChar(char16_t(code))).toUtf8();
            pos += 4;
          }
        }
        break;
      default: bytes += e; break;
      }
      continue;
    }
    bytes += c;
  }
  return false;
}

void SkipBlanks(const QByteArray& s, qsizetype& pos)
{
  while (pos < s.size() && (s.at(pos) == ' ' || s.at(pos) == '\t' || s.at(pos) == '\r' || s.at(pos) == '\n'))
    ++pos;
}

} // namespace

QString DefaultProfileFolder(const QByteArray& profilesIni, const QString& thunderbirdDir)
{
  const QList<TIniSection> sections = ReadIni(profilesIni);
  // In an Install section Default holds a path, whereas in a Profile section it is a flag. The
  // Install entry wins whatever the order in the file.
  for (const TIniSection& s : sections)
    if (s.Name.startsWith(QLatin1String("Install")) && !s.Values.value(QStringLiteral("Default")).isEmpty())
      return ProfilePath({{QStringLiteral("Path"), s.Values.value(QStringLiteral("Default"))},
                          {QStringLiteral("IsRelative"), QStringLiteral("1")}},
                         thunderbirdDir);
  // Without a profile flagged "1", the first one that has a path is used; with none at all the
  // result is empty.
  QString first;
  for (const TIniSection& s : sections) {
    if (!s.Name.startsWith(QLatin1String("Profile")))
      continue;
    const QString path = ProfilePath(s.Values, thunderbirdDir);
    if (path.isEmpty())
      continue;
    if (s.Values.value(QStringLiteral("Default")) == QLatin1String("1"))
      return path;
    if (first.isEmpty())
      first = path;
  }
  return first;
}

QMap<QString, QString> ReadPrefsJs(const QByteArray& prefs)
{
  QMap<QString, QString> map;
  static const QByteArray start = "user_pref(";
  qsizetype pos = 0;
  while ((pos = prefs.indexOf(start, pos)) >= 0) {
    // Moving past the match first lets each later continue search onward instead of finding the
    // same entry again.
    pos += start.size();
    SkipBlanks(prefs, pos);
    if (pos >= prefs.size() || prefs.at(pos) != '"')
      continue;
    QString name;
    if (!ReadString(prefs, pos, name))
      break;
    SkipBlanks(prefs, pos);
    if (pos >= prefs.size() || prefs.at(pos) != ',')
      continue;
    ++pos;
    SkipBlanks(prefs, pos);
    if (pos >= prefs.size())
      break;
    QString value;
    if (prefs.at(pos) == '"' || prefs.at(pos) == '\'') {
      if (!ReadString(prefs, pos, value))
        break;
    } else {
      // Numbers and booleans are kept as text up to the bracket, so 587); yields "587".
      const qsizetype end = prefs.indexOf(')', pos);
      if (end < 0)
        break;
      value = QString::fromUtf8(prefs.mid(pos, end - pos)).trimmed();
      pos = end;
    }
    // A name that occurs twice keeps its later value.
    map.insert(name, value);
  }
  return map;
}

QList<TMailAccountRow> AccountsFromPrefs(const QMap<QString, QString>& prefs)
{
  auto pref = [&](const QString& key) { return prefs.value(key); };
  auto first = [](const QString& list) { return list.split(QLatin1Char(',')).value(0).trimmed(); };
  QList<TMailAccountRow> rows;
  const QStringList accounts = pref(QStringLiteral("mail.accountmanager.accounts")).split(QLatin1Char(','));
  const QString defaultSmtp = pref(QStringLiteral("mail.smtp.defaultserver"));
  for (QString account : accounts) {
    account = account.trimmed();
    if (account.isEmpty())
      continue;
    // Only the first identity counts: "id1,id2" gives id1, whose keys then start with
    // "mail.identity.id1.".
    const QString identity = first(pref(QStringLiteral("mail.account.%1.identities").arg(account)));
    if (identity.isEmpty())
      continue;
    const QString id = QStringLiteral("mail.identity.%1.").arg(identity);
    TMailAccountRow row;
    row.Konto = pref(id + QStringLiteral("fullName"));
    if (row.Konto.isEmpty())
      continue;
    const QString server = pref(QStringLiteral("mail.account.%1.server").arg(account));
    row.UserName = pref(QStringLiteral("mail.server.%1.userName").arg(server));
    row.PopServer = pref(QStringLiteral("mail.server.%1.hostname").arg(server));
    QString smtp = pref(id + QStringLiteral("smtpServer"));
    if (smtp.isEmpty())
      smtp = defaultSmtp;
    if (!smtp.isEmpty()) {
      row.SmtpServer = pref(QStringLiteral("mail.smtpserver.%1.hostname").arg(smtp));
      // A port that is absent or not a number becomes 0.
      row.SmtpPort = pref(QStringLiteral("mail.smtpserver.%1.port").arg(smtp)).toInt();
    }
    row.EMail = pref(id + QStringLiteral("useremail"));
    rows << row;
  }
  return rows;
}

// An unreadable file or an unknown profile gives an empty list, just as having no accounts does.
QList<TMailAccountRow> ListThunderbirdAccounts(const QString& home)
{
  const QString dir = QDir(home).filePath(QStringLiteral(".thunderbird"));
  QFile ini(QDir(dir).filePath(QStringLiteral("profiles.ini")));
  if (!ini.open(QIODevice::ReadOnly))
    return {};
  const QString profile = DefaultProfileFolder(ini.read(1024 * 1024), dir);
  if (profile.isEmpty())
    return {};
  QFile prefs(QDir(profile).filePath(QStringLiteral("prefs.js")));
  if (!prefs.open(QIODevice::ReadOnly) || !QFileInfo(prefs).isFile())
    return {};
  return AccountsFromPrefs(ReadPrefsJs(prefs.read(MaxPrefsSize)));
}
