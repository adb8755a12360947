#pragma once

// The writing aids of the letter wizard and its text editor, one list for both: the
// salutations and greetings, the special characters, the date and time entries made from
// the clock at each use; and the body as a text file (Windows-1252, CR LF). No widgets.

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

// "Mit freundlichen Grüßen", "Mit freundlichem Gruß", ... "Hochachtungsvoll".
QStringList LetterGreetings();
// "Hallo", "Liebe", ... "Sehr geehrte Damen und Herren".
QStringList LetterSalutations();

struct TSpecialCharacter {
  QString Caption; // "• Aufzählungszeichen"
  QString Insert;  // what goes into the text: the character; the bullet as "  • "
};
QList<TSpecialCharacter> LetterSpecialCharacters();

// The eight date and time entries for now: "15.12.2026", "15. Dezember 2026",
// "Dienstag, 15. Dezember 2026", "21:05 Uhr", "21:05:09 Uhr", "15.12.2026, 21:05 Uhr",
// "Dienstag, 15.12.2026, 21:05 Uhr", "Dienstag, 15. Dezember 2026, 21:05 Uhr".
// In the editor a separator line follows entries 3 and 5.
QStringList LetterDateTimeEntries(const QDateTime& now);

// "Textdatei (*.txt)|*.txt": the save dialog's rule gives every other name ".txt".
extern const char* const LetterTextFilter;
// The text as the file holds it: Windows-1252, CR LF line ends.
QByteArray LetterTextBytes(const QString& text);
// A text file read back: UTF-8 when it is valid UTF-8, otherwise Windows-1252 (as
// DecodeTextFile reads); CR LF or LF; the text with "\n".
QString LetterTextFromBytes(const QByteArray& bytes);
// Writes the text through a temporary file that replaces fileName only when complete;
// reads a text file. False with a German reason in *errorText.
bool SaveLetterText(const QString& fileName, const QString& text, QString* errorText);
bool LoadLetterText(const QString& fileName, QString& text, QString* errorText);
