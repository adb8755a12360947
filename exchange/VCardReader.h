#pragma once

// Our own reader of vCard files (versions 2.1, 3.0 and 4.0): folded lines, quoted-printable
// values with their soft line breaks, CHARSET parameters (else UTF-8 when the bytes are
// valid UTF-8, otherwise Windows-1252), backslash escapes, property groups and TYPE lists
// in every spelling. PHOTO and the properties the import does not use are skipped.
// Of several properties for one field the most preferred one gives it (PREF=1..100, 2.1's
// bare PREF, 3.0's TYPE=pref), and among equals the first in the card.

#include <QByteArray>
#include <QList>
#include <QString>

// What one card gives the import list, in the list's column order.
struct TVCardContact {
  QString Firma;      // ORG's first component
  QString Anrede;     // N prefix
  QString Name;       // N family name (FN's last word when there is no N)
  QString Vorname;    // N given name (FN without its last word when there is no N)
  QString Plz;        // the HOME ADR, else any other
  QString Ort;
  QString Strasse;    // the street, then the extended part (", " between)
  QString Bundesland;
  QString Land;
  QString EMail;      // EMAIL
  QString Webseite;   // URL
  QString Telefon;    // home voice TEL (else the first TEL without any type)
  QString Fax;        // home fax TEL
  QString Beruf;      // TITLE
  QString Geboren;    // BDAY with a year as "dd.mm.yyyy", else empty
  QString Sprache;    // LANG
  bool operator==(const TVCardContact&) const = default;
};

// Every card of the file, in file order; text outside BEGIN/END is ignored. Never throws.
// A card without its END (the file cut off, or the next BEGIN first) is left out and
// counted in *unfinished when given.
QList<TVCardContact> ReadVCards(const QByteArray& bytes, int* unfinished = nullptr);
