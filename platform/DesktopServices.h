#pragma once

// Desktop services that came after the first bundle of Services.h, kept in a header of
// their own: the keyring, and the open dialog that takes several files. Reached through
// DesktopServices(); the programs install the real ones at start, a test its fakes for
// its scope.

#include <QString>
#include <QStringList>

class QWidget;

// The desktop's keyring, where secrets live instead of in our files: one password per
// host and user. Without a keyring service Available() is false (answered within a
// second) and nothing is stored.
class IKeyring {
public:
  virtual ~IKeyring() = default;
  virtual bool Available() = 0;
  virtual bool Store(const QString& host, const QString& user, const QString& password) = 0;
  // Empty text when nothing is stored.
  virtual QString Find(const QString& host, const QString& user) = 0;
  virtual bool Clear(const QString& host, const QString& user) = 0;
};

class IFileListDialogs {
public:
  virtual ~IFileListDialogs() = default;
  // Existing files only; the empty list when cancelled. filter as the callers write it
  // ("Alle Dateien (*.*)|*.*").
  virtual QStringList GetOpenFileNames(QWidget* parent, const QString& caption, const QString& dir,
                                       const QString& filter) = 0;
};

struct TDesktopServices {
  IKeyring* Keyring = nullptr;
  IFileListDialogs* FileLists = nullptr;
};

TDesktopServices& DesktopServices();

class TScopedDesktopServices {
public:
  explicit TScopedDesktopServices(const TDesktopServices& services);
  ~TScopedDesktopServices();
  TScopedDesktopServices(const TScopedDesktopServices&) = delete;
  TScopedDesktopServices& operator=(const TScopedDesktopServices&) = delete;

private:
  TDesktopServices FPrevious;
};
