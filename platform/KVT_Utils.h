#pragma once

// General routines shared by the organizer and the reminder: special folders, file-size
// texts, message boxes whose caption follows their icon, help, the warning sound, the
// program cursors and the no-printer notice. None keeps state of its own; everything that
// touches the desktop goes through Services().

#include "GermanFormats.h"

#include <QCursor>
#include <QImage>
#include <QPixmap>
#include <QString>
#include <QUrl>

#include <cstdint>

// Shell folder by its number (CSIDL::PERSONAL 5, CSIDL::APPDATA 26) with a trailing "/";
// empty text when the desktop cannot give it.
QString GetSpecialFolderPath(int folder);

// "1023 Byte", "1.50 KB", "1.00 MB", "3.00 GB" (binary units, two decimals, "." as the
// decimal point).
QString FormatFileSize(std::int64_t bytes);

// The extensions that count as pictures: an extension (upper case, with its dot) is one
// when it occurs anywhere in this text, so a partial ".JP" counts too. Only kinds a reader
// here decodes: PCD, PCX, PSD, PSP, EMF and WMF have none for Qt 6 on this desktop, and
// offering them only led to an error box (docs/DECISIONS.md).
inline constexpr char PictureExtensions[] = ".BMP.DIB.GIF.ICO.JPG.JPEG.PNG.TIF.TIFF";
bool IsPictureExtension(const QString& upperExtWithDot);
// The upper-case extension with its dot of a file name ("" when it has none).
QString UpperExtension(const QString& fileName);

// The caption that ShowMessageBox puts over a box with this icon flag (MB::ICON...).
QString MessageBoxCaption(int icon);
// A message box with the caption of its icon; returns the ID:: of the answer.
int ShowMessageBox(const QString& text, int icon, int buttons);

// The save dialogs do not ask about an existing file themselves: the name they give back
// may still get its extension, so the question is asked for the final name. True when that
// file does not exist or the user lets it be replaced (the warning sound, then
// "Die Datei "<name>" existiert bereits! Überschreiben?").
bool MayReplaceFile(const QString& fileName);
QString FileExistsQuestion(const QString& fileName);

// Opens the help page of a context number. When the page is missing the user is told
// "Die Hilfedatei wurde nicht gefunden!" (error box); the result is not needed by callers.
void ShowHelpContext(int context);
void ShowHelpTopic(int context);
// True when the help page of this context number (0 = the start page) exists.
bool HelpPageExists(int context);
// The help number of a window, which F1 opens: set on the window (or any widget), found
// on the widget with the focus or the nearest of its parents; -1 when none has one.
void SetHelpContext(QObject* window, int context);
int HelpContextOf(const QObject* object);
extern const char* const HelpMissingText;

// Opens a web, mail or phone address, or a file, with the desktop's program. When that
// fails (no program for it, or an address or path the shell refuses) the user is told in
// German, with the address or file named; false then.
bool OpenShellUrl(const QUrl& url);
bool OpenShellFile(const QString& path);
QString ShellUrlFailedText(const QUrl& url);
QString ShellFileFailedText(const QString& path);

// The notice shown when the system has no printer.
void NoPrinterWarning();
extern const char* const NoPrinterText;

// Starts the warning sound "WAVE_01" and returns at once.
void PlayWarningSound();

// The program's cursor numbers: the control library's 103/104 and the organizer's 301/302.
namespace CursorNo {
constexpr int ControlLink = 103;
constexpr int ControlHand = 104;
constexpr int Link = 301;
constexpr int Hand = 302;
} // namespace CursorNo

// The application's cursor table: a number stands for one cursor, set anew by each
// registration. An unknown number gives the arrow.
void RegisterCursor(int number, const QCursor& cursor);
QCursor GetCursor(int number);
bool HasCursor(int number);

// Load "QVCUR_LINK" into number 301 / "QVCUR_HAND" into 302 and return the number. The
// resources are SVG drawn at 32 x 32; when one cannot be loaded the number gets the
// desktop's pointing or open hand instead, so a link never shows the arrow.
// Pictures of the program's resources (":/res/NAME", stored without a suffix), loaded
// with their format told from their first bytes: without a format Qt asks every picture
// plug-in (and loads it with its libraries) before it tries the built-in readers.
QByteArray ResourceImageFormat(const QString& path); // "png", "jpg", "bmp", "gif", "svg" or ""
QImage LoadResourceImage(const QString& path);
QPixmap LoadResourcePixmap(const QString& path);

int LoadLinkCursor();
int LoadHandCursor();

// Loads Qt's own German texts (file dialogs, edit menus, standard buttons) into the
// application; false when the translation is not installed (the texts stay English).
bool InstallGermanQtTranslation();

// Asks the desktop to call a number: a tel: address made by QUrl from the digits, "+",
// "*" and "#" of the text (blanks, dashes, slashes and brackets dropped). Nothing when no
// digit is left. The result is not examined, as the callers do not report it.
void DialPhoneNumber(const QString& number);
// The tel: address for a number; invalid when no digit is left.
QUrl PhoneNumberUrl(const QString& number);
