#pragma once

// Desktop services that came after the first bundle of Services.h, kept in a header of
// their own: the keyring, the open dialog that takes several files and the one that
// starts on a chosen entry of its filter. Reached through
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

// The open dialog of Services.h starts on the first entry of its filter; this one on the
// entry filterIndex (from 1).
class IFilterOpenDialogs {
public:
  virtual ~IFilterOpenDialogs() = default;
  // The chosen path, or empty text when the user cancelled.
  virtual QString GetOpenFileNameAt(QWidget* parent, const QString& caption, const QString& dir,
                                    const QString& filter, int filterIndex) = 0;
};

struct TDesktopServices {
  IKeyring* Keyring = nullptr;
  IFileListDialogs* FileLists = nullptr;
  IFilterOpenDialogs* FilterOpen = nullptr;
};

TDesktopServices& DesktopServices();

// The place, from 1, of the entry with this description in a filter of description|pattern
// pairs as the callers write them; 1 when there is none.
int FilterEntryIndex(const QString& filter, const QString& description);
// The open dialog started on the filter's entry with that description; without the
// service, the plain open dialog of Services().
QString GetOpenFileNameOn(QWidget* parent, const QString& caption, const QString& dir, const QString& filter,
                          const QString& entry);

class TScopedDesktopServices {
public:
  explicit TScopedDesktopServices(const TDesktopServices& services);
  ~TScopedDesktopServices();
  TScopedDesktopServices(const TScopedDesktopServices&) = delete;
  TScopedDesktopServices& operator=(const TScopedDesktopServices&) = delete;

private:
  TDesktopServices FPrevious;
};
