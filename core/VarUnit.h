#pragma once

// The process-wide variables of both programs: folders and file names computed at start,
// the current-record buffers through which dialogs and the record layer exchange records,
// the start-up password and the settings. GUI thread only.

#include "RecordTypes.h"

#include <QDateTime>
#include <QPoint>
#include <QString>

#include <array>

// --- Folders (each ends with "/") and file names (full paths) ---
extern QString ExeDir;
extern QString AppDir;
extern QString DataDir;
extern QString DocDir;

extern QString HelpFileName;
extern QString IniFileName;
extern QString ContactFileName;
extern QString PhotoFileName;
extern QString TermFileName;
extern QString MeetFileName; // the contact-log file last worked on
extern QString TaskFileName;
extern QString OwnDataFileName;
extern QString GroupsFileName;
extern QString PinBoardFileName;
extern QString ExportDBPath;

// Sets AppDir, DataDir, DocDir and every file name from the user's documents and
// application-data folders (Services().Folders) and ExeDir from the program's folder.
// Throws Exception with a German text, changing nothing, when a folder cannot be given
// or is not absolute: an empty folder would silently make every data path relative.
void InitFolderNames();

// Sets DataDir and the data file names under an absolute folder (the reminder, tests).
void SetDataFolder(const QString& dataDir);

// --- Current-record buffers: always the plain form of a record ---
extern TContactData CurrentContact;
extern TPhotoData CurrentPhoto;
extern TMeetData CurrentMeet;
extern TTermData CurrentTerm;
extern TTaskData CurrentTask;
extern TOwnData OwnData;

// The start-up password as the contacts file's header holds it, unscrambled: empty (no
// password), the salted hash form written by SetStartPassword, or the plain text of a
// header written before passwords were hashed. Never shown; see CheckStartPassword.
extern QString StartPassword;

// --- Other variables ---
extern QString SelfDefCaption;
extern std::array<QString, 5> SelfDefNames;
extern bool DocuTreeActive;
extern bool DocuDragMove;
extern QPoint EMailLinkPos;
extern QPoint WebLinkPos;
extern QDateTime PrintTermsFrom;
extern QDateTime PrintTermsTo;

// --- Settings of Marlevio.ini (LoadSettings / SaveSettings) ---
extern int LetterStyle; // 1..3
extern bool LetterAutoRoll;
extern QString LetterFontName;
extern QString LetterAddText;
extern bool LetterBelow;
extern bool LetterFold;
extern bool LetterShowAddText;
extern bool TermsCheck;
extern int PreviewFitMode; // 1..3
extern int PrinterIndex;   // -1: no printer (or the PDF file)
extern QString PrinterName; // the chosen printer by name; "PDF-Datei" for the PDF file
extern int HolidayRegion;  // 0..17
extern bool ShowSpecialDays;
extern int PlannerHintDesign; // 1 blue, 2 gray
extern bool PlannerAutoFocus;
extern bool ShowTermsList;
extern bool ShowCalPages;
extern bool ShowLapInfo;
extern int WorkStart; // hour
extern int WorkEnd;   // hour
extern int PlanViewMode; // 0 day, 1 work week, 2 week
extern bool RemindBirthday;
// --- end settings ---
