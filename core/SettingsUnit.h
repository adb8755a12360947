#pragma once

// The organizer's own sections of "Marlevio.ini". Each section is a table of keys with
// type, default and the check applied when read; LoadSettings and SaveSettings walk the
// same table, so a key cannot be read without being written or the other way round.
//
// The sections EMAIL, BACKUP and EXPORT belong to the dialogs that use them; they, and any
// key this program does not know, are left exactly as they are in the file.

#include <QList>
#include <QString>
#include <QStringList>

#include <limits>
#include <variant>
#include <vector>

class TIniFile;

// What the settings hold of the main window's widgets. The window fills its widgets from
// this after LoadSettings and this from its widgets before SaveSettings, so the settings
// need no widget.
struct TFormSettings {
  // The designed widths of the eleven columns of the contact list.
  static QList<int> DesignedContactColumns() { return {50, 280, 140, 120, 100, 200, 200, 100, 90, 70, 40}; }

  bool Maximized = false;
  // The normal-state bounds. The default is the window's minimum size: a first start must
  // not open a window smaller than the window allows.
  int Left = 2;
  int Top = 8;
  int Width = 1000;
  int Height = 700;
  int SplitterTerms = 200;     // width of today's list
  int SplitterDetails = 200;   // width of the contact details
  int SplitterMeet = 200;      // height of the contact log
  int SplitterGroups = 200;    // width of the contact groups
  int SplitterDocus = 200;     // width of the documents folder tree
  int SplitterFiles = 200;     // width of the drive and folder tree
  int SplitterDocuments = 250; // height of the folder tree and file list
  // Before LoadSettings: the columns' current widths, which are the defaults of their keys.
  QList<int> ContactColumns = DesignedContactColumns();
  bool PreviewOffset = false; // the documents tab's "Keine Vorschau" box
  // The panes folded away by their snap lines: the pin board and the documents preview.
  bool PinBoardFolded = false;
  bool PreviewFolded = false;
  // PRINTER NoticeShown: the no-printer notice has been shown and no printer seen since.
  bool NoPrinterNoticeShown = false;
  // Not stored: LoadSettings found no printer and the notice has not been shown yet. The
  // main window shows it once it is up, so a start without a printer never waits on it
  // before the window and its files exist.
  bool NoPrinterNoticeDue = false;
  // Not stored: LoadSettings found a printer, so this run ends a stretch without one.
  bool PrinterSeen = false;

  bool operator==(const TFormSettings&) const = default;
};

// One key of a section and the variable it fills.
struct TSetting {
  QString Section;
  QString Key;
  std::variant<bool*, int*, QString*> Target;
  std::variant<bool, int, QString> Default;
  // Integers: a value outside Min..Max is replaced by Fallback.
  int Min = std::numeric_limits<int>::min();
  int Max = std::numeric_limits<int>::max();
  int Fallback = 0;
  // Texts: longer ones are cut to this many characters (0: no limit).
  int MaxLength = 0;
  // Written only while the window is in its normal state, so that an exit while maximized
  // keeps the bounds of the last normal-state exit.
  bool NormalBoundsOnly = false;
};

// The table, bound to the settings globals and to form. printerDefault is the default of
// PRINTER Index (the system's current printer, -1 without a printer).
std::vector<TSetting> SettingsTable(TFormSettings& form, int printerDefault);

// Walks the table over an already loaded profile: sets every global and field of form,
// with the check of its key.
void ReadSettings(const TIniFile& ini, TFormSettings& form, int printerDefault);
// Writes every key of the table into ini; other sections and keys are not touched. A
// PRINTER NoticeShown of 1 in ini stays when the form has seen no printer: another run
// may have shown and stored the notice after this one read its settings.
void WriteSettings(TIniFile& ini, const TFormSettings& form);

// PRINTER Index as the choice by name gives it: the place of a stored name among the
// printers, else the stored index (old files without a name, a printer gone).
int StoredPrinterIndex(const QStringList& printers, const QString& name, int index);

// Reads IniFileName. A missing file gives every default. Without a printer PRINTER Index
// defaults to -1 and the form's NoPrinterNoticeDue tells whether the notice is to come. When the file exists but cannot
// be read, every setting still gets its default, then the open failure is thrown.
void LoadSettings(TFormSettings& form);
// Reads IniFileName again (the dialogs may have written their sections meanwhile), puts
// every key of the table into it and writes it atomically. Throws EFOpenError/EReadError
// when the file cannot be read (it is then not replaced) and EFCreateError when it cannot
// be written.
void SaveSettings(const TFormSettings& form);
// The no-printer notice has been shown: marks the form and writes PRINTER NoticeShown at
// once, so a run that ends without saving its settings does not bring the notice again.
// Throws as SaveSettings does; the form is marked all the same.
void RememberNoPrinterNotice(TFormSettings& form);
