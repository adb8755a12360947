#pragma once

// Fakes of the desktop services (DesktopServices.h). A test that needs them creates one
// TFakeDesktopServices beside its TFakeServices; for its lifetime these are what
// DesktopServices() returns.

#include "DesktopServices.h"

#include <QString>
#include <QStringList>

#include <deque>
#include <map>
#include <utility>
#include <vector>

// Secrets kept in memory by host and user; Unavailable plays a desktop without keyring,
// Refuses one whose keyring is there but takes nothing (locked, the prompt dismissed).
class TFakeKeyring final : public IKeyring {
public:
  bool Unavailable = false;
  bool Refuses = false;
  std::map<std::pair<QString, QString>, QString> Secrets;

  bool Available() override { return !Unavailable; }
  bool Store(const QString& host, const QString& user, const QString& password) override;
  QString Find(const QString& host, const QString& user) override;
  bool Clear(const QString& host, const QString& user) override;
};

class TFakeFileLists final : public IFileListDialogs {
public:
  struct TCall {
    QString Caption;
    QString Dir;
    QString Filter;
  };
  std::vector<TCall> Calls;
  std::deque<QStringList> Answers; // front first; an empty list = cancelled

  QStringList GetOpenFileNames(QWidget*, const QString& caption, const QString& dir,
                               const QString& filter) override;
};

class TFakeFilterOpen final : public IFilterOpenDialogs {
public:
  struct TCall {
    QString Caption;
    QString Dir;
    QString Filter;
    int FilterIndex = 1; // the entry the dialog started on, from 1
  };
  std::vector<TCall> Calls;
  std::deque<QString> Answers; // front first; empty text = cancelled

  QString GetOpenFileNameAt(QWidget*, const QString& caption, const QString& dir, const QString& filter,
                            int filterIndex) override;
};

class TFakeDesktopServices {
public:
  TFakeKeyring Keyring;
  TFakeFileLists FileLists;
  TFakeFilterOpen FilterOpen;

private:
  TScopedDesktopServices FScope{{&Keyring, &FileLists, &FilterOpen}};
};
