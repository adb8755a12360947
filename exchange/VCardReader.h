#pragma once

// Our own reader of vCard files (versions 2.1, 3.0 and 4.0): folded lines, quoted-printable
// values with their soft line breaks, CHARSET parameters (else UTF-8 when the bytes are
// valid UTF-8, otherwise Windows-1252), backslash escapes, property groups and TYPE lists
// in every spelling. PHOTO and the properties the import does not use are skipped.
// Of several properties for one field the most preferred one gives it (PREF=1..100, 2.1's
// bare PREF, 3.0's TYPE=pref), and among equals the first in the card; the others are
// named as not taken over.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// The kinds of phone numbers a card tells apart, as the contact's phone rows name them;
// a pager has no row of its own.
enum class TVCardPhoneKind { Home, HomeFax, Work, WorkFax, Mobile, Pager };

struct TVCardPhone {
  TVCardPhoneKind Kind = TVCardPhoneKind::Home;
  QString Number;
  bool operator==(const TVCardPhone&) const = default;
};

// What one card gives the import list, in the list's column order, and what the list
// does not show.
struct TVCardContact {
  QString Firma;      // ORG's first component
  QString Anrede;     // N prefix
  QString Name;       // N family name (FN's last word when there is no N)
  QString Vorname;    // N given and additional names (FN without its last word when there is no N)
  QString Plz;        // the HOME ADR, else any other
  QString Ort;
  QString Strasse;    // the street, then the extended part (", " between)
  QString Bundesland;
  QString Land;
  QString EMail;      // EMAIL
  QString Webseite;   // URL
  QString Telefon;    // home voice TEL (else one that is neither home nor work)
  QString Fax;        // home fax TEL (else one that is neither home nor work)
  QString Beruf;      // TITLE
  QString Geboren;    // BDAY with a year as "dd.mm.yyyy", else empty
  QString Sprache;    // LANG
  // Every other number: first the most preferred of each further kind (work, work fax,
  // mobile), then the rest in card order; the import gives them the contact's free rows.
  QList<TVCardPhone> OtherPhones;
  QString Note;       // the NOTEs, a line each
  // What the card holds and the contact has no field for, in card order, as the import's
  // summary names it: "Geburtstag „12.04.“ (ohne Jahr)", "E-Mail „anna@zweite.example“".
  QStringList NotTaken;
  bool operator==(const TVCardContact&) const = default;
};

// Every card of the file, in file order; text outside BEGIN/END is ignored. Never throws.
// A card without its END (the file cut off, or the next BEGIN first) is left out and
// counted in *unfinished when given.
QList<TVCardContact> ReadVCards(const QByteArray& bytes, int* unfinished = nullptr);
