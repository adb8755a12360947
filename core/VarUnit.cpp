/*
 * Defines the process-wide variables and works out the folder and file names among them.
 * InitFolderNames checks the user's folders, derives the program's own paths from them and hands
 * the data folder to SetDataFolder, which can also be called alone to move only the data files.
 * Both just compute text here: neither creates a folder or opens a file.
 */
#include "VarUnit.h"

#include "Errors.h"
#include "Services.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

QString ExeDir;
QString AppDir;
QString DataDir;
QString DocDir;

QString HelpFileName;
QString IniFileName;
QString ContactFileName;
QString PhotoFileName;
QString TermFileName;
QString MeetFileName;
QString TaskFileName;
QString OwnDataFileName;
QString GroupsFileName;
QString PinBoardFileName;
QString ExportDBPath;

TContactData CurrentContact;
TPhotoData CurrentPhoto;
TMeetData CurrentMeet;
TTermData CurrentTerm;
TTaskData CurrentTask;
TOwnData OwnData;
QString StartPassword;

QString SelfDefCaption;
std::array<QString, 5> SelfDefNames;
bool DocuTreeActive = false;
bool DocuDragMove = false;
QPoint EMailLinkPos;
QPoint WebLinkPos;
QDateTime PrintTermsFrom;
QDateTime PrintTermsTo;

// --- Settings of Marlevio.ini (LoadSettings / SaveSettings) ---
int LetterStyle = 0;
bool LetterAutoRoll = false;
QString LetterFontName;
QString LetterAddText;
bool LetterBelow = false;
bool LetterFold = false;
bool LetterShowAddText = false;
bool TermsCheck = false;
int PreviewFitMode = 0;
int PrinterIndex = 0;
QString PrinterName;
int HolidayRegion = 0;
bool ShowSpecialDays = false;
int PlannerHintDesign = 0;
bool PlannerAutoFocus = false;
bool ShowTermsList = false;
bool ShowCalPages = false;
bool ShowLapInfo = false;
int WorkStart = 0;
int WorkEnd = 0;
int PlanViewMode = 0;
bool RemindBirthday = false;
// --- end settings ---

namespace {

// An empty folder would become "/", the root, which is one reason AbsoluteFolder rejects empty
// text before it calls this.
QString WithSlash(const QString& folder)
{
  return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

QString AbsoluteFolder(const QString& folder, const QString& what)
{
  if (folder.trimmed().isEmpty() || !QDir::isAbsolutePath(folder))
    throw Exception(QStringLiteral("Der Ordner „%1“ kann nicht ermittelt werden. "
                                   "Die Datenordner des Programms können nicht angelegt werden.")
                        .arg(what));
  // Cleaning drops doubled and trailing slashes and resolves "..", so "/srv/a/../b//" becomes
  // "/srv/b" and then "/srv/b/". The root keeps its slash and gets no second one.
  return WithSlash(QDir::cleanPath(folder));
}

} // namespace

void SetDataFolder(const QString& dataDir)
{
  // Checked before the first assignment, so an exception leaves the old names in place.
  const QString dir = AbsoluteFolder(dataDir, QStringLiteral("Daten"));
  DataDir = dir;
  ContactFileName = dir + QStringLiteral("Marlevio.con");
  PhotoFileName = dir + QStringLiteral("Marlevio.pcs");
  TermFileName = dir + QStringLiteral("Marlevio.ter");
  TaskFileName = dir + QStringLiteral("Marlevio.tas");
  OwnDataFileName = dir + QStringLiteral("Marlevio.adm");
  GroupsFileName = dir + QStringLiteral("Marlevio.gps");
  PinBoardFileName = dir + QStringLiteral("Marlevio.pns");
  // Cleared so that it does not go on naming a file in the former folder.
  MeetFileName.clear();
}

void InitFolderNames()
{
  // Both folders are checked before anything is set, so a failure changes nothing.
  const QString documents =
      AbsoluteFolder(Services().Folders ? Services().Folders->Path(CSIDL::PERSONAL) : QString(),
                     QStringLiteral("Dokumente"));
  // Without a folder service the path is empty, and AbsoluteFolder turns that into the exception.
  const QString appData =
      AbsoluteFolder(Services().Folders ? Services().Folders->Path(CSIDL::APPDATA) : QString(),
                     QStringLiteral("Anwendungsdaten"));

  // Needs the application object to exist already, since Qt takes the program's folder from it.
  ExeDir = WithSlash(QCoreApplication::applicationDirPath());
  HelpFileName = ExeDir + QStringLiteral("Marlevio.chm");
  AppDir = appData + QStringLiteral("Marlevio/");
  IniFileName = AppDir + QStringLiteral("Marlevio.ini");
  DocDir = documents + QStringLiteral("Marlevio/Dokumente/");
  // Cannot fail on the folder check, because documents has already passed it and is absolute.
  SetDataFolder(documents + QStringLiteral("Marlevio/Daten/"));
}
