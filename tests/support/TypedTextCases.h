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
  QString Notice; // empty: the save says nothing
};

inline QString Notice(const char* named)
{
  return QString::fromUtf8("Die Datei kann nicht jedes Zeichen aufnehmen; gespeichert wurde ") +
         QString::fromUtf8(named) + QLatin1Char('.');
}

inline const TCase Cases[] = {
    {"s mit Cedille", QString::fromUtf8("Ayşe"), "Ayse", Notice("„Ayşe“ als „Ayse“")},
    {"i ohne Punkt", QString::fromUtf8("Yıldız"), "Yildiz", Notice("„Yıldız“ als „Yildiz“")},
    {"L mit Strich", QString::fromUtf8("Łukasz"), "Lukasz", Notice("„Łukasz“ als „Lukasz“")},
    {"g mit Breve", QString::fromUtf8("Erdoğan"), "Erdogan", Notice("„Erdoğan“ als „Erdogan“")},
    {"Akzent, der einen Buchstaben der Datei ergibt", QString::fromUtf8("Jose\u0301"), QString::fromUtf8("José"), {}},
    {"Akzente, von denen einer keinen ergibt", QString::fromUtf8("Dvor\u030Ca\u0301k"), QString::fromUtf8("Dvorák"),
     Notice("„Dvořák“ als „Dvorák“")},
    {"Emoji", QString::fromUtf8("Grüße \U0001F600"), QString::fromUtf8("Grüße ?"),
     Notice("„\U0001F600“ als „?“") +
         QString::fromUtf8(" Zeichen ohne ähnlichen Buchstaben (etwa Emojis) stehen als „?“.")},
};

} // namespace TypedText
