/*
 * Supplies the fixed word lists, the clock entries and the text file conversion behind the writing
 * of a letter. The list functions build a fresh list at each call and keep no state. For files,
 * saving turns the text into bytes with LetterTextBytes and hands them to SafeSaveFile, and
 * loading runs the bytes through LetterTextFromBytes. Both report failure by returning false, with
 * the reason in an optional string.
 */
#include "LetterTexts.h"

#include "ErrorReasons.h"
#include "GermanFormats.h"
#include "SafeSave.h"
#include "Win1252.h"

#include <QFile>

QStringList LetterGreetings()
{
  // "Mit freundlichem Gruß" is the right spelling of the second entry.
  return {QStringLiteral("Mit freundlichen Grüßen"),
          QStringLiteral("Mit freundlichem Gruß"),
          QStringLiteral("Mit den besten Grüßen"),
          QStringLiteral("Freundliche Grüße"),
          QStringLiteral("Liebe Grüße"),
          QStringLiteral("Mit besten Empfehlungen"),
          QStringLiteral("Es grüßt Sie herzlichst"),
          QStringLiteral("Eine angenehme Woche wünscht Ihnen"),
          QStringLiteral("Ein angenehmes Wochenende wünscht Ihnen"),
          QStringLiteral("Hochachtungsvoll")};
}

QStringList LetterSalutations()
{
  return {QStringLiteral("Hallo"),
          QStringLiteral("Liebe"),
          QStringLiteral("Lieber"),
          QStringLiteral("Liebe Frau"),
          QStringLiteral("Lieber Herr"),
          QStringLiteral("Sehr geehrte Frau"),
          QStringLiteral("Sehr geehrter Herr"),
          QStringLiteral("Sehr geehrte Damen und Herren"),
          QStringLiteral("Meine Damen und Herren")};
}

QList<TSpecialCharacter> LetterSpecialCharacters()
{
  const char* const captions[] = {"• Aufzählungszeichen", "„ Unteres Anführungszeichen", "” Oberes Anführungszeichen",
                                  "² Zwei hochgestellt",  "³ Drei hochgestellt",          "€ Eurozeichen",
                                  "@ At-Zeichen",         "© Copyright",                  "® Registrierte Marke",
                                  "— Langer Gedankenstrich"};
  QList<TSpecialCharacter> list;
  for (const char* caption : captions) {
    const QString text = QString::fromUtf8(caption);
    // One QString unit is enough for the symbol, since each caption begins with a character that
    // takes a single UTF-16 unit: "€ Eurozeichen" gives "€".
    list.append({text, text.left(1)});
  }
  // A bullet starts an indented list line.
  list[0].Insert = QStringLiteral("  • ");
  return list;
}

QStringList LetterDateTimeEntries(const QDateTime& now)
{
  // Kept apart because four of the entries end with it, so they all show the same minute.
  const QString shortTime = FormatDateTime(QStringLiteral("HH:mm"), now) + QStringLiteral(" Uhr");
  return {FormatDateTime(QStringLiteral("dd.MM.yyyy"), now),
          FormatDateTime(QStringLiteral("dd. MMMM yyyy"), now),
          FormatDateTime(QStringLiteral("dddd, dd. MMMM yyyy"), now),
          shortTime,
          FormatDateTime(QStringLiteral("HH:mm:ss"), now) + QStringLiteral(" Uhr"),
          FormatDateTime(QStringLiteral("dd.MM.yyyy, "), now) + shortTime,
          FormatDateTime(QStringLiteral("dddd, dd.MM.yyyy, "), now) + shortTime,
          FormatDateTime(QStringLiteral("dddd, dd. MMMM yyyy, "), now) + shortTime};
}

const char* const LetterTextFilter = "Textdatei (*.txt)|*.txt";

QByteArray LetterTextBytes(const QString& text)
{
  QString crlf = text;
  // CR LF is first reduced to LF, so the next replacement cannot double a CR: "a\r\nb\nc" becomes
  // "a\nb\nc" and then "a\r\nb\r\nc".
  crlf.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  crlf.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
  return ToWin1252(crlf);
}

QString LetterTextFromBytes(const QByteArray& bytes)
{
  QString text = DecodeTextFile(bytes);
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return text;
}

bool SaveLetterText(const QString& fileName, const QString& text, QString* errorText)
{
  // SafeSaveFile answers with a reason, and an empty one means success.
  const QString reason = SafeSaveFile(fileName, LetterTextBytes(text));
  if (reason.isEmpty())
    return true;
  // errorText may be null when the caller wants only the result.
  if (errorText)
    *errorText = QStringLiteral("Die Textdatei \"%1\" konnte nicht gespeichert werden.\n%2").arg(fileName, reason);
  return false;
}

bool LoadLetterText(const QString& fileName, QString& text, QString* errorText)
{
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly)) {
    if (errorText)
      *errorText = QStringLiteral("Die Textdatei \"%1\" konnte nicht geöffnet werden.\n%2").arg(fileName, FileErrorText(file));
    return false;
  }
  // text is assigned only after the file has opened, so a failed open leaves the caller's text as
  // it was.
  text = LetterTextFromBytes(file.readAll());
  return true;
}
