#pragma once

// Texts a user types that the data files (Windows-1252) cannot hold as they are: what each
// is stored as and the one notice its save shows. Each kind of letter once: Turkish,
// Polish, a combining accent that composes into a letter the files have (no notice) and
// one that composes into a letter they lack, an emoji.

#include <QString>

namespace TypedText {

struct TCase {
  const char* Name;
  QString Typed;
  QString Stored;
  QString Named;        // what the notice names; empty: the save says nothing
  bool Unknown = false; // a character became "?"
};

// The one notice of a save into the place ("Im Kontakt", "Im Termin", ...).
inline QString Notice(const TCase& c, const char* place)
{
  if (c.Named.isEmpty())
    return {};
  QString text = QString::fromUtf8(place) + QString::fromUtf8(" kann nicht jedes Zeichen gespeichert werden; "
                                                              "gespeichert wurde ") +
                 c.Named + QLatin1Char('.');
  if (c.Unknown)
    text += QString::fromUtf8(" Zeichen ohne ähnlichen Buchstaben (etwa Emojis) stehen als „?“.");
  return text;
}

inline const TCase Cases[] = {
    {"s mit Cedille", QString::fromUtf8("Ayşe"), "Ayse", QString::fromUtf8("„Ayşe“ als „Ayse“")},
    {"i ohne Punkt", QString::fromUtf8("Yıldız"), "Yildiz", QString::fromUtf8("„Yıldız“ als „Yildiz“")},
    {"L mit Strich", QString::fromUtf8("Łukasz"), "Lukasz", QString::fromUtf8("„Łukasz“ als „Lukasz“")},
    {"g mit Breve", QString::fromUtf8("Erdoğan"), "Erdogan", QString::fromUtf8("„Erdoğan“ als „Erdogan“")},
    {"Akzent, der einen Buchstaben der Datei ergibt", QString::fromUtf8("Jose\u0301"), QString::fromUtf8("José"), {}},
    {"Akzente, von denen einer keinen ergibt", QString::fromUtf8("Dvor\u030Ca\u0301k"), QString::fromUtf8("Dvorák"),
     QString::fromUtf8("„Dvořák“ als „Dvorák“")},
    {"Emoji", QString::fromUtf8("Grüße \U0001F600"), QString::fromUtf8("Grüße ?"), QString::fromUtf8("„\U0001F600“ als „?“"),
     true},
};

} // namespace TypedText
