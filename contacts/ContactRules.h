#pragma once

// The rules of the contacts tab without widgets: the rows of the contact list, the names
// a contact is shown by in each place, search, sort and filter over the rows, the count
// texts, the look of a row and the checks of the contact editor. The list view, the
// editor and the main window call these; tests run them on tables.

#include "RecordTypes.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

// Colours as the platform's numbers ($00BBGGRR), the same type as the control library's.
using TColor = std::uint32_t;

// --- Rows of the contact list ---

// One row of the list: the caption and the ten sub-items, in the list's column order.
struct TContactRow {
  QString IDNr;
  QString Name;      // the display name
  QString Firma;
  QString LastName;
  QString FirstName;
  QString Place;     // PLZ + " " + Place
  QString Street;    // on one line (ContactStreetLine)
  QString Phone;     // the first phone number
  QString Category;
  QString Priority;
  bool Activ = false;
  bool operator==(const TContactRow&) const = default;
};

// A street on one line, as the list's column and the status line show it: a street of
// several lines (an import's "Hauptstraße 2" / "Hinterhof") with ", " between its lines.
QString ContactStreetLine(const QString& street);
TContactRow ContactRow(const TContactData& contact);
// The row as the list's cells: caption first, then the ten sub-items ("x" when active).
QStringList ContactListColumns(const TContactRow& row);
// The rows of every contact whose category equals `category` exactly (all for an empty
// one), in file order. Reads the file in one short locked step.
QList<TContactRow> ContactRows(const QString& category);
// The same filter over rows already read.
QList<TContactRow> FilterContactRows(const QList<TContactRow>& rows, const QString& category);

// The columns of the list: captions and designed widths.
QStringList ContactColumnCaptions();
QList<int> ContactColumnWidths();

// --- The names a contact is shown by ---

// The list's name column, which the appointment dialogs take as an appointment's contact
// and find its appointments by: the display name (ContactDisplayName), whose separators
// stand only between parts that hold something.
QString ContactDisplayText(const TContactData& contact);
// "Kontaktdaten bearbeiten (" + shown name + ")" (ContactShownName: no empty parts).
QString ContactEditCaption(const TContactData& contact);
// "Kontakt: " + shown name.
QString ContactPreviewLegend(const TContactData& contact);
// The details pane's legend: the company as stored when not blank; else last name, ", "
// and first name when both are not blank; else the one of them that is not blank, as
// stored (the last name when both are).
QString ContactDetailsLegend(const TContactData& contact);
// The status line: " Kontakt: " + ID + " - " + company, salutation, title and last
// name, first name, "PLZ Place", street, each part only when it holds something.
QString ContactStatusText(const TContactData& contact);
// The question lines of a delete name the contact as "ID-Nr. <id> - <shown name>".
QString ContactDeleteQuestion1(const QString& id, const QString& displayName);
QString ContactDeleteQuestion2(const QString& id, const QString& displayName);
// The editor's mail recipient: the display name's parts ending in "#", "Unbekannt" when
// there are none, then the address.
QString EditorMailRecipient(const QString& firma, const QString& lastName, const QString& firstName,
                            const QString& place, const QString& email);
// The tool bar's mail recipient: trimmed company, or "first last" trimmed, "#", address;
// empty without an address.
QString CommandMailRecipient(const TContactData& contact);

// --- Counts ---

// "Keine Kontakte vorhanden", "1 Kontakt vorhanden", "<n> Kontakte vorhanden".
QString ContactCountText(int count);
// "Kein Eintrag vorhanden", "1 Eintrag vorhanden", "<n> Einträge vorhanden".
QString MeetCountText(int count);

// --- Search and sort ---

// Upper-cases a to z only; umlauts and every other letter stay as they are.
QString UpperAZOnly(const QString& text);
// The first index from `start` on (wrapping past the end to the front) whose caption
// begins with `text`, a to z folded; nullopt for an empty text or no hit.
std::optional<int> FindCaptionPrefix(const QStringList& captions, const QString& text, int start = 0);
// The first index whose cell contains `text` anywhere, a to z folded; nullopt for an
// empty text or no hit.
std::optional<int> FindCellText(const QStringList& cells, const QString& text);
// The sort key of a row for a column: the caption for 0, else sub-item column - 1.
QString ContactSortKey(const QStringList& columns, int column);
// The order of rows sorted by a column, compared by the German collation; rows with
// equal keys keep their order. Column -1 or beyond the last: the order as it is.
QList<int> ContactSortOrder(const QList<QStringList>& rows, int column, int columnCount);

// --- Look of a row ---

enum class TRowIcon { None, Pic0, Pic1, Pic2 };

struct TContactRowStyle {
  TColor Top = 0xFFFFFF;    // background gradient (equal for a flat fill)
  TColor Bottom = 0xFFFFFF;
  TColor Text = 0x000000;
  TRowIcon NameIcon = TRowIcon::Pic0;
  bool OkIcon = false; // the check mark of the activity column
  bool Marked = false;
  bool operator==(const TContactRowStyle&) const = default;
};

// cells: caption and sub-items of the row. The priority is the second to last cell, the
// activity mark the last.
TContactRowStyle ContactRowStyle(const QStringList& cells, int rowIndex, bool selected, bool focused,
                                 const QString& markString, bool drawMods);

// --- The contact editor's checks ---

// A new contact's ID: exactly six digits.
bool IsNewContactID(const QString& id);
// "Speichern" is enabled: a new contact needs six digits, a stored one six characters;
// the company or the last name holds more than blanks.
bool ContactSaveEnabled(bool newContact, const QString& id, const QString& firma, const QString& lastName);
// Why "Speichern" is grey, for the red hint beside it; empty while it is enabled.
QString ContactSaveHint(bool newContact, const QString& id, const QString& firma, const QString& lastName);
// "Die ID-Nr. "<id>" ist bereits vergeben!"
QString DuplicateIDText(const QString& id);
// The bad birth date question; it says what "OK" saves: the birth date the contact had
// (kept), or none.
QString BadBirthDateText(const QString& kept);

// The street as the editor shows it: one line feed between its lines, whichever line
// breaks the record holds (an import's CR LF or LF).
QString ShownStreet(const QString& stored);
// What the editor stores of the street it shows: the stored street byte for byte while
// shown is what the editor showed of it, else shown with CR LF between its lines, as the
// program's texts keep them.
QString StoredStreet(const QString& shown, const QString& stored);

// --- Map service ---

// The caption of the map window and the name in the tool button's hint come from the
// map service setting ("Google Maps" for the service set up by default).
QString MapsCaption();
QString MapsHint();

// --- User-defined fields ---

// A caption as the rename dialog stores it: cut to 30 characters, ":" appended when it
// does not end in one, cut to 30 again (so an emptied caption becomes ":").
QString SelfDefStoredName(const QString& typed);

// --- Presets of the editor's lists ---

QStringList ContactCategories(); // "Keine", "Privat", "Geschäftlich", "Allgemein"
QStringList ContactPriorities(); // "Normal", "Wichtig"
QStringList ContactCountries();  // 211 German country names, alphabetical
QStringList ContactStates();     // the 16 German states, alphabetical
QStringList ContactTelNames();   // the five phone captions of a new contact
// The entry of a fixed list equal to value (letter case ignored), -1 for none.
int FixedListIndex(const QStringList& list, const QString& value);
