#pragma once

// The mail accounts of the user's Thunderbird profile, read only: the default profile
// from ~/.thunderbird/profiles.ini, its prefs.js, one row per account of
// mail.accountmanager.accounts that has an identity with a full name.

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

struct TMailAccountRow {
  QString Konto;      // the identity's fullName
  QString UserName;   // the incoming server's userName
  QString PopServer;  // the incoming server's hostname
  QString SmtpServer; // the identity's SMTP server, else the default one
  QString EMail;      // the identity's useremail
  int SmtpPort = 0;   // 0 when the profile names none
  bool operator==(const TMailAccountRow&) const = default;
};

// The default profile's folder: the install section's Default, else the profile marked
// Default=1, else the only or first profile. Empty when there is none.
QString DefaultProfileFolder(const QByteArray& profilesIni, const QString& thunderbirdDir);
// user_pref("name", value); lines: strings (with their escapes), numbers, true/false.
QMap<QString, QString> ReadPrefsJs(const QByteArray& prefs);
QList<TMailAccountRow> AccountsFromPrefs(const QMap<QString, QString>& prefs);
// All of it for a home folder; no profile gives the empty list.
QList<TMailAccountRow> ListThunderbirdAccounts(const QString& home);
