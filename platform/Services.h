#pragma once

// The services the programs take from the desktop, each behind a small interface with
// one real implementation (platform/) and one fake (tests/support/). Code reaches them
// only through Services(); a test installs its fakes for its scope (TFakeServices).

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>

class QDialog;
class QPagedPaintDevice;
class QWidget;
struct TScanDevice;
struct TScanOptions;
struct TScanResult;

// Message box flags and results keep the numbers of the original message box API, because
// the routines that use them (ShowMessageBox) are specified by those numbers.
namespace MB {
constexpr int OK = 0x00;
constexpr int OKCANCEL = 0x01;
constexpr int YESNOCANCEL = 0x03;
constexpr int YESNO = 0x04;
constexpr int ICONSTOP = 0x10;        // 16: "Fehlermeldung"
constexpr int ICONQUESTION = 0x20;    // 32: "Bestätigung"
constexpr int ICONEXCLAMATION = 0x30; // 48: "Hinweis"
constexpr int ICONINFORMATION = 0x40; // 64: "Information"
} // namespace MB

namespace ID {
constexpr int OK = 1;
constexpr int CANCEL = 2;
constexpr int YES = 6;
constexpr int NO = 7;
} // namespace ID

// Modal results of forms.
namespace MR {
constexpr int None = 0;
constexpr int OK = 1;
constexpr int Cancel = 2;
constexpr int Yes = 6;
constexpr int No = 7;
} // namespace MR

enum class TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };

class IMessages {
public:
  virtual ~IMessages() = default;
  // A message box with the given caption and MB:: flags (icon + buttons); returns an ID:: value.
  virtual int MessageBox(const QString& text, const QString& caption, int flags) = 0;
  // The platform's message dialog: the caption follows the type as a message box's follows
  // its icon ("Hinweis", "Fehlermeldung", "Information", "Bestätigung"); buttons are
  // MB::OK, MB::OKCANCEL, MB::YESNO ...
  virtual int MessageDlg(const QString& text, TMsgDlgType type, int buttons) = 0;
  virtual void Beep() = 0;
};

class ISound {
public:
  virtual ~ISound() = default;
  // Plays a WAV resource by its name ("WAVE_01"); returns at once; a later call replaces it.
  virtual void Play(const QString& resourceName, bool loop = false) = 0;
  virtual void Stop() = 0;
  // Whether a sound can be heard at all: false without the player or an audio output,
  // where Play does nothing without a word.
  virtual bool HasOutput() { return true; }
};

class IDialogs {
public:
  virtual ~IDialogs() = default;
  // Shows a form modally and returns its modal result (MR::).
  virtual int RunModal(QDialog& form) = 0;
};

class IFileDialogs {
public:
  virtual ~IFileDialogs() = default;
  // Each returns the chosen path, or empty text when the user cancelled.
  virtual QString GetOpenFileName(QWidget* parent, const QString& caption, const QString& dir,
                                  const QString& filter) = 0;
  virtual QString GetSaveFileName(QWidget* parent, const QString& caption, const QString& dir,
                                  const QString& filter) = 0;
  virtual QString GetExistingDirectory(QWidget* parent, const QString& caption,
                                       const QString& dir) = 0;
};

class IPrinters {
public:
  virtual ~IPrinters() = default;
  virtual QStringList PrinterNames() = 0;
  // What the desktop's print dialogs call the printer of that queue name ("Büro PDF" for
  // "Buero_PDF"); empty when it has no description of its own.
  virtual QString PrinterDescription(const QString& name) = 0;
  virtual int DefaultPrinterIndex() = 0;
  // The print target of an installed printer, kept for the program run together with
  // what its properties dialog set; its next job carries jobTitle. nullptr when no
  // printer has that name. The caller begins, pages and ends the job on it.
  virtual QPagedPaintDevice* PrintTarget(const QString& name, const QString& jobTitle) = 0;
  // The printer's properties dialog (paper, orientation ...) for the print target of
  // name; false when cancelled or when no printer has that name.
  virtual bool EditPrinterProperties(QWidget* parent, const QString& name) = 0;
};

class IClock {
public:
  virtual ~IClock() = default;
  virtual QDateTime Now() = 0;
  QDate Today() { return Now().date(); }
};

// Shell folder numbers as the callers know them.
namespace CSIDL {
constexpr int PERSONAL = 5; // the user's documents
constexpr int APPDATA = 26; // the user's application data (settings)
} // namespace CSIDL

class ISpecialFolders {
public:
  virtual ~ISpecialFolders() = default;
  // The folder's full path with a trailing "/"; empty text when it cannot be given.
  virtual QString Path(int csidl) = 0;
};

class IShell {
public:
  virtual ~IShell() = default;
  // Opens a web, mail or phone address with the desktop's program. Only http, https,
  // mailto and tel are passed on; anything else is refused (false).
  virtual bool OpenUrl(const QUrl& url) = 0;
  // Opens an existing local file with its default program.
  virtual bool OpenFile(const QString& path) = 0;
};

class IHelp {
public:
  virtual ~IHelp() = default;
  // Opens the help page of a context number; false when it does not exist.
  virtual bool ShowTopic(int context) = 0;
};

// How far the desktop says the network reaches.
enum class TNetworkReach { None, Local, Internet };

class INetwork {
public:
  virtual ~INetwork() = default;
  virtual TNetworkReach Reach() = 0;
  bool IsOnline() { return Reach() == TNetworkReach::Internet; }
};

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

// The open dialog that takes several files.
class IFileListDialogs {
public:
  virtual ~IFileListDialogs() = default;
  // Existing files only; the empty list when cancelled. filter as the callers write it
  // ("Alle Dateien (*.*)|*.*").
  virtual QStringList GetOpenFileNames(QWidget* parent, const QString& caption, const QString& dir,
                                       const QString& filter) = 0;
};

// The open dialog of IFileDialogs starts on the first entry of its filter; this one on the
// entry filterIndex (from 1).
class IFilterOpenDialogs {
public:
  virtual ~IFilterOpenDialogs() = default;
  // The chosen path, or empty text when the user cancelled.
  virtual QString GetOpenFileNameAt(QWidget* parent, const QString& caption, const QString& dir,
                                    const QString& filter, int filterIndex) = 0;
};

// A save dialog that also reports which entry of the filter the user chose (from 1), for
// callers whose file type follows the entry rather than the typed name. Like the plain
// save dialog it asks nothing about an existing file: the caller asks for the final name.
class IFilterSaveDialogs {
public:
  virtual ~IFilterSaveDialogs() = default;
  // The chosen path, or empty text when the user cancelled.
  virtual QString GetSaveFileNameWithFilter(QWidget* parent, const QString& caption, const QString& dir,
                                            const QString& filter, int& filterIndex) = 0;
};

// The scanner as the scan dialogs see it: a list of devices, a choice dialog, the
// device's own options (mode, resolution; the area is always the whole bed) and one page
// read into a picture. Its types and the routines around it are in Scanner.h; the real
// one speaks SANE (SaneScanner.cpp).
class IScanner {
public:
  virtual ~IScanner() = default;
  // The devices attached now (searched again on every call).
  virtual QList<TScanDevice> Devices() = 0;
  // The choice of one of devices; the index chosen, -1 when cancelled or the list is empty.
  virtual int SelectDevice(QWidget* parent, const QList<TScanDevice>& devices, int current) = 0;
  // The options dialog of a device, filled from what the device offers; false when
  // the user cancelled or the device cannot be opened.
  virtual bool EditOptions(QWidget* parent, const TScanDevice& device, TScanOptions& options) = 0;
  // Reads one page (the first the device delivers; the scan is cancelled after it).
  // keepGoing runs between chunks of the transfer, so the caller can process its
  // window's events; when it answers false the scan is cancelled.
  virtual TScanResult Scan(const TScanDevice& device, const TScanOptions& options,
                           const std::function<bool()>& keepGoing) = 0;
};

// The wait for a data folder that another program holds longer than a moment (a
// colleague's backup or restore). The real one shows text with "Abbrechen" in a window
// that blocks input to the others while the program keeps painting; the fake records it.
class IFolderWait {
public:
  virtual ~IFolderWait() = default;
  // Calls tryOnce again every short while until it answers true (then true), or until the
  // user cancels (then false). An exception of tryOnce ends the wait and passes on.
  virtual bool WaitUntilFree(const QString& text, const std::function<bool()>& tryOnce) = 0;
};

struct TServices {
  IMessages* Messages = nullptr;
  ISound* Sound = nullptr;
  IDialogs* Dialogs = nullptr;
  IFileDialogs* FileDialogs = nullptr;
  IPrinters* Printers = nullptr;
  IClock* Clock = nullptr;
  ISpecialFolders* Folders = nullptr;
  IShell* Shell = nullptr;
  IHelp* Help = nullptr;
  INetwork* Network = nullptr;
  IKeyring* Keyring = nullptr;
  IFileListDialogs* FileLists = nullptr;
  IFilterOpenDialogs* FilterOpen = nullptr;
  IFilterSaveDialogs* FilterSave = nullptr;
  // nullptr where no scanner can be reached (before the real services are installed).
  IScanner* Scanner = nullptr;
  // nullptr before the real services are installed: a busy folder is waited for a bounded
  // time without a window (core/FolderWait.h).
  IFolderWait* FolderWait = nullptr;
};

// The bundle in force. Until a program installs the real widget services at start
// (InstallRealServices in RealServices.h) it holds only the clock and the special folders,
// which need no widgets; a test installs its fakes for its scope. A new service joins this
// bundle: one interface here, its real one in RealServices.cpp, its fake in
// tests/support/FakeServices.h.
TServices& Services();

// The widget-free services of this library: the system clock and the special folders.
TServices& BaseServices();

// The clock's answers through one call, so every caller asks the same installed clock.
inline QDateTime ClockNow() { return Services().Clock->Now(); }
inline QDate ClockToday() { return Services().Clock->Today(); }

// The shell's rules, shared by the real shell and its tests: a URL is passed on only for
// http/https (with a host), mailto and tel; a file only when it is an existing regular
// file given by an absolute path without "..".
bool IsOpenableUrl(const QUrl& url);
bool IsOpenableFile(const QString& path);

// The folder of the help pages, with a trailing "/": "<program folder>/help/", unless a
// test has set another one (empty text puts the program's own back).
QString HelpFolder();
void SetHelpFolder(const QString& folder);
// <help folder>/<context>.html, the contents index.html for context 0; empty for a
// negative context.
QString HelpPagePath(int context);

// File-dialog filters as the callers write them, "Textdatei (*.txt)|*.txt|Alle (*.*)|*.*",
// in Qt's form "Textdatei (*.txt);;Alle (*.*)". A description without its patterns in
// brackets gets them appended; a filter without "|" is taken to be in Qt's form already.
QString QtFileFilter(const QString& filter);

// The place, from 1, of the entry with this description in a filter of description|pattern
// pairs as the callers write them; 1 when there is none.
int FilterEntryIndex(const QString& filter, const QString& description);
// The open dialog started on the filter's entry with that description; without
// Services().FilterOpen, the plain open dialog.
QString GetOpenFileNameOn(QWidget* parent, const QString& caption, const QString& dir, const QString& filter,
                          const QString& entry);
// The save dialog every caller opens: the answer of Services().FilterSave (without it, the
// plain save dialog and the first entry) made the file to write by the one rule of
// SaveDialogFileName (SaveDialogs.h); filterIndex is the entry whose format is written.
QString GetSaveFileNameWithFilter(QWidget* parent, const QString& caption, const QString& dir,
                                  const QString& filter, int& filterIndex);

// The caption MessageDlg uses for a type ("Hinweis", "Fehlermeldung", ...); the fakes use it too.
QString MessageDlgCaption(TMsgDlgType type);

// Installs a bundle for the lifetime of this object and puts the previous one back after.
class TScopedServices {
public:
  explicit TScopedServices(const TServices& services);
  ~TScopedServices();
  TScopedServices(const TScopedServices&) = delete;
  TScopedServices& operator=(const TScopedServices&) = delete;

private:
  TServices FPrevious;
};
