/*
 * Turns contact records and the editor's inputs into what the contact windows show, store and
 * check. A scan of the contacts file yields records; ContactRow flattens a record into a row, and
 * ContactListColumns turns the row into cells. Sorting and row styling find their values in those
 * cells by position, so the order of the cells binds these functions together. The name, mail,
 * street and save functions stand apart from that path and take a record or single fields. Nothing
 * here keeps state of its own between calls; the map texts read a setting held elsewhere.
 */
#include "ContactRules.h"

#include "FuncUnit.h"
#include "Win1252.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>
#include <numeric>
#include <utility>

namespace {

// Tabs and line breaks count as blank too, because trimmed() drops all white space at both ends. A
// null string is blank as well.
bool Blank(const QString& s) { return s.trimmed().isEmpty(); }

const QString Comma = QStringLiteral(", ");

// Row colours, as the program stores them ($00BBGGRR).
constexpr TColor RowWhite = 0xFFFFFF;
constexpr TColor RowOdd = 15790320;          // 240, 240, 240
// Blue sits in the highest byte and red in the lowest: 9427455 is 0x8FD9FF, which gives red FF
// (255), green D9 (217) and blue 8F (143), the order used in these remarks.
constexpr TColor SelFocusTop = 9427455;      // 255, 217, 143
constexpr TColor SelFocusBottom = 7389695;   // 255, 193, 112
constexpr TColor SelTop = 12182256;          // 240, 226, 185
constexpr TColor SelBottom = 9689331;        // 243, 216, 147
constexpr TColor MarkSelTop = 13167246;      // 142, 234, 200
constexpr TColor MarkSelBottom = 11657823;   // 95, 226, 177
constexpr TColor MarkFlat = 15201741;        // 205, 245, 231
constexpr TColor TextActive = 0x000000;
constexpr TColor TextInactive = 10395294;    // 158, 158, 158

} // namespace

QString ContactStreetLine(const QString& street)
{
  return JoinShownParts(TextLines(street), Comma);
}

TContactRow ContactRow(const TContactData& c)
{
  TContactRow r;
  r.IDNr = c.IDNr;
  r.Name = ContactDisplayText(c);
  r.Firma = c.Firma;
  r.LastName = c.LastName;
  r.FirstName = c.FirstName;
  r.Place = JoinShownParts({c.PLZ, c.Place}, QStringLiteral(" "));
  r.Street = ContactStreetLine(c.Street);
  // The list knows the first number only; when that one is empty the cell stays empty, even if a
  // later number is filled in.
  r.Phone = c.TelNumbers[0];
  r.Category = c.Category;
  r.Priority = c.Priority;
  r.Activ = c.Activ;
  return r;
}

// The position of each cell is relied on elsewhere: ContactRowStyle takes the last cell as the
// activity mark and the one before it as the priority, and captions and widths are matched by
// index. A new column therefore goes before the priority and needs an entry in
// ContactColumnCaptions and ContactColumnWidths at the same place.
QStringList ContactListColumns(const TContactRow& r)
{
  return {r.IDNr,  r.Name,  r.Firma,    r.LastName, r.FirstName,
          r.Place, r.Street, r.Phone, r.Category, r.Priority,
          r.Activ ? QStringLiteral("x") : QString()};
}

// The comparison heeds letter case, so "privat" does not find rows stored as "Privat". Keep the
// condition equal to the one in ContactRows, or a list filtered in memory would differ from one
// read from the file.
QList<TContactRow> FilterContactRows(const QList<TContactRow>& rows, const QString& category)
{
  if (category.isEmpty())
    return rows;
  QList<TContactRow> kept;
  for (const TContactRow& r : rows)
    if (r.Category == category)
      kept.append(r);
  return kept;
}

QList<TContactRow> ContactRows(const QString& category)
{
  QList<TContactRow> rows;
  // The category is tested on the record, before a row is built, so contacts that drop out cost no
  // text joining. The lambda holds `rows` by reference and is valid only during this call.
  ScanContactListFields([&](const TContactData& c) {
    if (category.isEmpty() || c.Category == category)
      rows.append(ContactRow(c));
  });
  return rows;
}

// Eleven captions for the eleven cells of ContactListColumns. The display name at index 1 has an
// empty caption; "Name" at index 3 heads the last name.
QStringList ContactColumnCaptions()
{
  return {QStringLiteral("ID-Nr."),  QString(),
          QStringLiteral("Firma"),   QStringLiteral("Name"),
          QStringLiteral("Vorname"), QStringLiteral("Wohnort"),
          QStringLiteral("Straße"),  QStringLiteral("Telefon"),
          QStringLiteral("Kategorie"), QStringLiteral("Priorität"),
          QStringLiteral("Aktiv")};
}

// One width per cell, in the order of the captions; together they come to 1390.
QList<int> ContactColumnWidths()
{
  return {50, 280, 140, 120, 100, 200, 200, 100, 90, 70, 40};
}

QString ContactDisplayText(const TContactData& c)
{
  return ContactDisplayName(c);
}

QString ContactEditCaption(const TContactData& c)
{
  return QStringLiteral("Kontaktdaten bearbeiten (") + ContactShownName(c) + QLatin1Char(')');
}

QString ContactPreviewLegend(const TContactData& c)
{
  return QStringLiteral("Kontakt: ") + ContactShownName(c);
}

// Blank() only decides which field is used; the text returned is not trimmed. With a blank
// company, "Berg" and "Anna" give "Berg, Anna".
QString ContactDetailsLegend(const TContactData& c)
{
  if (!Blank(c.Firma))
    return c.Firma;
  if (!Blank(c.LastName) && !Blank(c.FirstName))
    return c.LastName + Comma + c.FirstName;
  // A contact known by the first name alone is titled by it, not left without a title.
  return Blank(c.LastName) && !Blank(c.FirstName) ? c.FirstName : c.LastName;
}

// The ID is written even when it is empty; the parts after it are the ones that may be skipped.
QString ContactStatusText(const TContactData& c)
{
  const QString blank = QStringLiteral(" ");
  // Each part brings the separator that follows it; it is written only before a next part
  // that holds something.
  const std::pair<QString, QString> parts[] = {
      {c.Firma, Comma},    {c.Salut, blank},     {c.Title, blank}, {c.LastName, Comma},
      {c.FirstName, Comma}, {JoinShownParts({c.PLZ, c.Place}, blank), Comma},
      {ContactStreetLine(c.Street), QString()}};
  QString text = QStringLiteral(" Kontakt: ") + c.IDNr + QStringLiteral(" - ");
  QString separator;
  for (const auto& [value, next] : parts) {
    if (Blank(value))
      continue;
    // The separator comes from the last part written, not from the one just before in the table.
    // Salutation "Frau", no title, last name "Berg" and first name "Anna" give "Frau Berg, Anna":
    // the blank after "Frau" survives the skipped title. The first part written gets no separator,
    // as it is still empty then.
    text += separator + value;
    separator = next;
  }
  return text;
}

// ID and name are enough to build the question, so the caller needs no contact record at hand.
QString ContactDeleteQuestion1(const QString& id, const QString& displayName)
{
  return QStringLiteral("Sollen diese Kontaktdaten wirklich entfernt werden?\r\n\r\nID-Nr. ") + id +
         QStringLiteral(" - ") + displayName +
         QStringLiteral("\r\n\r\nAlle auf diesen Kontakt bezogene Daten werden ebenfalls entfernt!");
}

QString ContactDeleteQuestion2(const QString& id, const QString& displayName)
{
  return QStringLiteral("Sind Sie sicher, dass diese Kontaktdaten entfernt werden sollen?\r\n\r\nID-Nr. ") + id +
         QStringLiteral(" - ") + displayName;
}

// A company that is not blank displaces both personal names; the place is added in either case.
// Company "Muster" and place "Bonn" give "Muster, Bonn#" before the address.
QString EditorMailRecipient(const QString& firma, const QString& lastName, const QString& firstName,
                            const QString& place, const QString& email)
{
  QString name = firma.trimmed();
  if (!name.isEmpty()) {
    name += Comma;
  } else {
    if (!Blank(lastName))
      name = lastName + Comma;
    if (!Blank(firstName))
      name += firstName + Comma;
  }
  if (!Blank(place))
    name += place + QLatin1Char('#');
  // Reached with an empty name only when company, both names and place are all blank.
  if (name.isEmpty())
    name = QStringLiteral("Unbekannt");
  // A place has already brought its "#"; the test keeps a second one from being added.
  if (!name.endsWith(QLatin1Char('#')))
    name += QLatin1Char('#');
  return name + email;
}

// Differs from EditorMailRecipient in that the first name comes first, without a comma, and the
// place is left out: "Anna" and "Berg" give "Anna Berg#" before the address.
QString CommandMailRecipient(const TContactData& c)
{
  if (c.EMail.isEmpty())
    return {};
  QString name = c.Firma.trimmed();
  if (name.isEmpty()) {
    const QString first = c.FirstName.trimmed(), last = c.LastName.trimmed();
    if (!first.isEmpty())
      name = first + QLatin1Char(' ');
    name += last;
  }
  return name + QLatin1Char('#') + c.EMail;
}

// Zero and negative counts share the text for an empty list; one needs its own because German
// changes the noun.
QString ContactCountText(int count)
{
  if (count <= 0)
    return QStringLiteral("Keine Kontakte vorhanden");
  if (count == 1)
    return QStringLiteral("1 Kontakt vorhanden");
  return QString::number(count) + QStringLiteral(" Kontakte vorhanden");
}

QString MeetCountText(int count)
{
  if (count <= 0)
    return QStringLiteral("Kein Eintrag vorhanden");
  if (count == 1)
    return QStringLiteral("1 Eintrag vorhanden");
  return QString::number(count) + QStringLiteral(" Einträge vorhanden");
}

// Works on a copy, so the caller's text stays unchanged. In this range small and capital letters
// lie 32 apart: "a" is 97 and "A" is 65. "Müller" becomes "MüLLER", which is fit for comparing but
// not for showing.
QString UpperAZOnly(const QString& text)
{
  QString result = text;
  for (QChar& c : result)
    if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
      c = QChar(c.unicode() - 32);
  return result;
}

// The caption at `start` itself is tested first. To move on to the next hit, a caller passes the
// index after the last one; if that runs past the end, the search begins at the front.
std::optional<int> FindCaptionPrefix(const QStringList& captions, const QString& text, int start)
{
  const int n = int(captions.size());
  if (text.isEmpty() || n == 0)
    return std::nullopt;
  const QString wanted = UpperAZOnly(FittedSearchText(text));
  const int from = (start < 0 || start >= n) ? 0 : start;
  for (int k = 0; k < n; ++k) {
    // The remainder wraps the index round: with five captions and a start of 3 the order is 3, 4,
    // 0, 1, 2, so each caption is tested exactly once.
    const int i = (from + k) % n;
    if (UpperAZOnly(captions[i]).startsWith(wanted))
      return i;
  }
  return std::nullopt;
}

// Unlike FindCaptionPrefix this accepts a hit inside a cell and always begins at the first one.
// Both sides are folded the same way, otherwise "berg" would miss "Berg".
std::optional<int> FindCellText(const QStringList& cells, const QString& text)
{
  if (text.isEmpty())
    return std::nullopt;
  const QString wanted = UpperAZOnly(FittedSearchText(text));
  for (int i = 0; i < cells.size(); ++i)
    if (UpperAZOnly(cells[i]).contains(wanted))
      return i;
  return std::nullopt;
}

// A row with fewer cells than the column asks for yields an empty key instead of an access past
// its end.
QString ContactSortKey(const QStringList& columns, int column)
{
  return column >= 0 && column < columns.size() ? columns[column] : QString();
}

// The rows are not moved. The result holds row indexes in their sorted order: for the keys "b",
// "a", "b" it is 1, 0, 2, and entry 0 says which row comes first.
QList<int> ContactSortOrder(const QList<QStringList>& rows, int column, int columnCount)
{
  QList<int> order(rows.size());
  std::iota(order.begin(), order.end(), 0);
  // Without a valid column the untouched sequence 0, 1, 2 and so on is returned, which leaves the
  // rows as they stand.
  if (column < 0 || column > columnCount - 1)
    return order;
  QCollator collator{QLocale(QLocale::German, QLocale::Germany)};
  collator.setCaseSensitivity(Qt::CaseSensitive);
  // Keys compared once each through their sort keys, not pairwise through the collator.
  std::vector<QCollatorSortKey> keys;
  // Reserved and then appended, because a QCollatorSortKey cannot be default-constructed and the
  // vector so cannot be sized in advance. keys[i] must belong to rows[i], since the comparison
  // below looks keys up by row index.
  keys.reserve(size_t(rows.size()));
  for (const QStringList& row : rows)
    keys.push_back(collator.sortKey(ContactSortKey(row, column)));
  // A stable sort is what keeps rows with equal keys in their former order; std::sort would be
  // free to mix them.
  std::stable_sort(order.begin(), order.end(),
                   [&](int a, int b) { return keys[size_t(a)].compare(keys[size_t(b)]) < 0; });
  return order;
}

// A mark outranks selection, and selection outranks the striping. The focus changes the colours
// only of a selected row without a mark. Text colour and icons do not depend on any of these; they
// follow from the last two cells.
TContactRowStyle ContactRowStyle(const QStringList& cells, int rowIndex, bool selected, bool focused,
                                 const QString& markString, bool drawMods)
{
  TContactRowStyle s;
  // A cell must equal the mark text as a whole; a part of a cell is not enough. The test for empty
  // text matters because an empty cell, such as the activity cell of an inactive contact, would
  // otherwise mark the row.
  s.Marked = !markString.isEmpty() && cells.contains(markString);
  if (s.Marked) {
    if (selected) {
      s.Top = MarkSelTop;
      s.Bottom = MarkSelBottom;
    } else {
      s.Top = s.Bottom = MarkFlat;
    }
  } else if (selected) {
    s.Top = focused ? SelFocusTop : SelTop;
    s.Bottom = focused ? SelFocusBottom : SelBottom;
  } else {
    // Row indexes count from 0, so with striping on the second, fourth and sixth rows are grey.
    s.Top = s.Bottom = (drawMods && rowIndex % 2 == 1) ? RowOdd : RowWhite;
  }
  // Both cells are taken from the end and guarded by size, so a row with no cells counts as
  // inactive and does not fail.
  const QString active = cells.isEmpty() ? QString() : cells.last();
  const QString priority = cells.size() >= 2 ? cells[cells.size() - 2] : QString();
  s.Text = active.isEmpty() ? TextInactive : TextActive;
  s.OkIcon = !active.isEmpty();
  // An inactive contact gets Pic0 whatever its priority. For an active one any priority other than
  // exactly "Normal", an empty one included, leads to Pic2.
  if (active.isEmpty())
    s.NameIcon = TRowIcon::Pic0;
  else
    s.NameIcon = priority == QLatin1String("Normal") ? TRowIcon::Pic1 : TRowIcon::Pic2;
  return s;
}

bool IsNewContactID(const QString& id)
{
  return IsValidContactID(id);
}

// Reports one reason at a time, the ID before the names. ContactSaveEnabled rests on this result,
// so a further condition added here greys the button as well.
QString ContactSaveHint(bool newContact, const QString& id, const QString& firma, const QString& lastName)
{
  // A stored contact is held to the length alone, so an ID with letters that is already on file
  // can still be saved.
  if (newContact ? !IsNewContactID(id) : id.size() != 6)
    return QStringLiteral("Die ID-Nr. braucht sechs Ziffern.");
  if (Blank(firma) && Blank(lastName))
    return QStringLiteral("Bitte eine Firma oder einen Nachnamen eingeben.");
  return {};
}

// One rule for the button and its hint: the button is grey exactly while a hint says why.
bool ContactSaveEnabled(bool newContact, const QString& id, const QString& firma, const QString& lastName)
{
  return ContactSaveHint(newContact, id, firma, lastName).isEmpty();
}

QString DuplicateIDText(const QString& id)
{
  return QStringLiteral("Die ID-Nr. \"") + id + QStringLiteral("\" ist bereits vergeben!");
}

// `kept` is the birth date already on record, as text. Only the literal with %1 goes through
// arg(); the lines before it are joined on unchanged.
QString BadBirthDateText(const QString& kept)
{
  return QStringLiteral("Es wurde kein gültiges Geburtsdatum eingegeben!\n\r"
                        "Um die Eingabe zu korrigieren, wählen Sie bitte Abbrechen.\n"
                        "Ist das Geburtsdatum unbekannt, lassen Sie das Eingabefeld bitte leer.\n") +
         (kept.isEmpty() ? QStringLiteral("Mit OK wird der Kontakt ohne Geburtsdatum gespeichert.")
                         : QStringLiteral("Mit OK wird der Kontakt mit dem bisherigen Geburtsdatum %1 gespeichert.")
                               .arg(kept));
}

QString MapsCaption()
{
  return MapServiceName;
}

QString MapsHint()
{
  // German couples a name of several words to its noun by hyphens: "Google-Maps".
  QString name = MapServiceName.trimmed();
  // The name was trimmed first because a blank at either end would turn into a hyphen too.
  name.replace(QLatin1Char(' '), QLatin1Char('-'));
  return QStringLiteral("Standortsuche über ") + name;
}

QString ShownStreet(const QString& stored)
{
  return TextLines(stored).join(QLatin1Char('\n'));
}

// Opening and saving a contact must not alter its street. A stored "A", LF, "B" is shown with LF;
// if it comes back the same, the stored text is returned with its LF, while any edit rewrites all
// breaks as CR LF. The test works only as long as the editor fills its field through ShownStreet.
QString StoredStreet(const QString& shown, const QString& stored)
{
  return shown == ShownStreet(stored) ? stored : TextLines(shown).join(QStringLiteral("\r\n"));
}

// The second cut keeps the limit once the colon is added: 29 characters grow to 30 with it, while
// 30 characters without a colon come out as typed.
QString SelfDefStoredName(const QString& typed)
{
  QString name = typed.left(30);
  if (!name.endsWith(QLatin1Char(':')))
    name += QLatin1Char(':');
  return name.left(30);
}

// "Keine" is a category like the others: filtering by it keeps the contacts stored with that word,
// whereas an empty filter text keeps all.
QStringList ContactCategories()
{
  return {QStringLiteral("Keine"), QStringLiteral("Privat"), QStringLiteral("Geschäftlich"),
          QStringLiteral("Allgemein")};
}

// ContactRowStyle compares with the literal "Normal"; a changed spelling here would give active
// contacts with that priority the other icon.
QStringList ContactPriorities()
{
  return {QStringLiteral("Normal"), QStringLiteral("Wichtig")};
}

QStringList ContactStates()
{
  return {QStringLiteral("Baden-Württemberg"), QStringLiteral("Bayern"), QStringLiteral("Berlin"),
          QStringLiteral("Brandenburg"), QStringLiteral("Bremen"), QStringLiteral("Hamburg"),
          QStringLiteral("Hessen"), QStringLiteral("Mecklenburg-Vorpommern"), QStringLiteral("Niedersachsen"),
          QStringLiteral("Nordrhein-Westfalen"), QStringLiteral("Rheinland-Pfalz"), QStringLiteral("Saarland"),
          QStringLiteral("Sachsen"), QStringLiteral("Sachsen-Anhalt"), QStringLiteral("Schleswig-Holstein"),
          QStringLiteral("Thüringen")};
}

QStringList ContactTelNames()
{
  return {QStringLiteral("Telefon persönlich"), QStringLiteral("Telefax persönlich"),
          QStringLiteral("Telefon geschäftl."), QStringLiteral("Telefax geschäftl."),
          QStringLiteral("Mobiltelefon")};
}

// Folds umlauts too, unlike UpperAZOnly: "GESCHÄFTLICH" finds "Geschäftlich" at index 2 of the
// categories. Blanks around the value are not removed and prevent a match.
int FixedListIndex(const QStringList& list, const QString& value)
{
  for (int i = 0; i < list.size(); ++i)
    if (list[i].compare(value, Qt::CaseInsensitive) == 0)
      return i;
  return -1;
}

// The country presets of the contact editor, in German alphabetical order.
QStringList ContactCountries()
{
  // The order is kept by hand, as nothing sorts the list here: umlauts stand with their base
  // letters, so "Österreich" follows "Oman". Some entries contain a comma, such as "Korea, Nord",
  // so the names cannot be joined and split again by commas.
  return {
      QStringLiteral("Afghanistan"), QStringLiteral("Ägypten"), QStringLiteral("Albanien"),
      QStringLiteral("Algerien"), QStringLiteral("Andorra"), QStringLiteral("Angola"),
      QStringLiteral("Antigua und Barbuda"), QStringLiteral("Äquatorialguinea"),
      QStringLiteral("Argentinien"), QStringLiteral("Armenien"), QStringLiteral("Aruba"),
      QStringLiteral("Aserbaidschan"), QStringLiteral("Äthiopien"), QStringLiteral("Australien"),
      QStringLiteral("Bahamas"), QStringLiteral("Bahrain"), QStringLiteral("Bangladesch"),
      QStringLiteral("Barbados"), QStringLiteral("Belarus"), QStringLiteral("Belgien"),
      QStringLiteral("Belize"), QStringLiteral("Benin"), QStringLiteral("Bermuda"), QStringLiteral("Bhutan"),
      QStringLiteral("Bolivien"), QStringLiteral("Bosnien und Herzegowina"), QStringLiteral("Botsuana"),
      QStringLiteral("Brasilien"), QStringLiteral("Brunei"), QStringLiteral("Bulgarien"),
      QStringLiteral("Burkina Faso"), QStringLiteral("Burundi"), QStringLiteral("Chile"),
      QStringLiteral("China"), QStringLiteral("Cookinseln"), QStringLiteral("Costa Rica"),
      QStringLiteral("Curaçao"), QStringLiteral("Dänemark"), QStringLiteral("Deutschland"),
      QStringLiteral("Dominica"), QStringLiteral("Dominikanische Republik"), QStringLiteral("Dschibuti"),
      QStringLiteral("Ecuador"), QStringLiteral("El Salvador"), QStringLiteral("Elfenbeinküste"),
      QStringLiteral("Eritrea"), QStringLiteral("Estland"), QStringLiteral("Eswatini"),
      QStringLiteral("Färöer"), QStringLiteral("Fidschi"), QStringLiteral("Finnland"),
      QStringLiteral("Frankreich"), QStringLiteral("Französisch-Guayana"), QStringLiteral("Gabun"),
      QStringLiteral("Gambia"), QStringLiteral("Georgien"), QStringLiteral("Ghana"),
      QStringLiteral("Gibraltar"), QStringLiteral("Grenada"), QStringLiteral("Griechenland"),
      QStringLiteral("Grönland"), QStringLiteral("Großbritannien"), QStringLiteral("Guadeloupe"),
      QStringLiteral("Guatemala"), QStringLiteral("Guinea"), QStringLiteral("Guinea-Bissau"),
      QStringLiteral("Guyana"), QStringLiteral("Haiti"), QStringLiteral("Honduras"),
      QStringLiteral("Hongkong"), QStringLiteral("Indien"), QStringLiteral("Indonesien"),
      QStringLiteral("Irak"), QStringLiteral("Iran"), QStringLiteral("Irland"), QStringLiteral("Island"),
      QStringLiteral("Israel"), QStringLiteral("Italien"), QStringLiteral("Jamaika"), QStringLiteral("Japan"),
      QStringLiteral("Jemen"), QStringLiteral("Jordanien"), QStringLiteral("Kambodscha"),
      QStringLiteral("Kamerun"), QStringLiteral("Kanada"), QStringLiteral("Kap Verde"),
      QStringLiteral("Kasachstan"), QStringLiteral("Katar"), QStringLiteral("Kenia"),
      QStringLiteral("Kirgisistan"), QStringLiteral("Kiribati"), QStringLiteral("Kolumbien"),
      QStringLiteral("Komoren"), QStringLiteral("Kongo"), QStringLiteral("Kongo, Demokratische Republik"),
      QStringLiteral("Korea, Nord"), QStringLiteral("Korea, Süd"), QStringLiteral("Kosovo"),
      QStringLiteral("Kroatien"), QStringLiteral("Kuba"), QStringLiteral("Kuwait"), QStringLiteral("Laos"),
      QStringLiteral("Lesotho"), QStringLiteral("Lettland"), QStringLiteral("Libanon"),
      QStringLiteral("Liberia"), QStringLiteral("Libyen"), QStringLiteral("Liechtenstein"),
      QStringLiteral("Litauen"), QStringLiteral("Luxemburg"), QStringLiteral("Macau"),
      QStringLiteral("Madagaskar"), QStringLiteral("Malawi"), QStringLiteral("Malaysia"),
      QStringLiteral("Malediven"), QStringLiteral("Mali"), QStringLiteral("Malta"), QStringLiteral("Marokko"),
      QStringLiteral("Marshallinseln"), QStringLiteral("Mauretanien"), QStringLiteral("Mauritius"),
      QStringLiteral("Mexiko"), QStringLiteral("Mikronesien"), QStringLiteral("Moldau"),
      QStringLiteral("Monaco"), QStringLiteral("Mongolei"), QStringLiteral("Montenegro"),
      QStringLiteral("Mosambik"), QStringLiteral("Myanmar"), QStringLiteral("Namibia"),
      QStringLiteral("Nauru"), QStringLiteral("Nepal"), QStringLiteral("Neukaledonien"),
      QStringLiteral("Neuseeland"), QStringLiteral("Nicaragua"), QStringLiteral("Niederlande"),
      QStringLiteral("Niger"), QStringLiteral("Nigeria"), QStringLiteral("Nordmazedonien"),
      QStringLiteral("Norwegen"), QStringLiteral("Oman"), QStringLiteral("Österreich"),
      QStringLiteral("Osttimor"), QStringLiteral("Pakistan"), QStringLiteral("Palästina"),
      QStringLiteral("Palau"), QStringLiteral("Panama"), QStringLiteral("Papua-Neuguinea"),
      QStringLiteral("Paraguay"), QStringLiteral("Peru"), QStringLiteral("Philippinen"),
      QStringLiteral("Polen"), QStringLiteral("Portugal"), QStringLiteral("Puerto Rico"),
      QStringLiteral("Ruanda"), QStringLiteral("Rumänien"), QStringLiteral("Russland"),
      QStringLiteral("Salomonen"), QStringLiteral("Sambia"), QStringLiteral("Samoa"),
      QStringLiteral("San Marino"), QStringLiteral("São Tomé und Príncipe"), QStringLiteral("Saudi-Arabien"),
      QStringLiteral("Schweden"), QStringLiteral("Schweiz"), QStringLiteral("Senegal"),
      QStringLiteral("Serbien"), QStringLiteral("Seychellen"), QStringLiteral("Sierra Leone"),
      QStringLiteral("Simbabwe"), QStringLiteral("Singapur"), QStringLiteral("Slowakei"),
      QStringLiteral("Slowenien"), QStringLiteral("Somalia"), QStringLiteral("Spanien"),
      QStringLiteral("Sri Lanka"), QStringLiteral("St. Kitts und Nevis"), QStringLiteral("St. Lucia"),
      QStringLiteral("St. Vincent und die Grenadinen"), QStringLiteral("Südafrika"), QStringLiteral("Sudan"),
      QStringLiteral("Südsudan"), QStringLiteral("Suriname"), QStringLiteral("Syrien"),
      QStringLiteral("Tadschikistan"), QStringLiteral("Taiwan"), QStringLiteral("Tansania"),
      QStringLiteral("Thailand"), QStringLiteral("Togo"), QStringLiteral("Tonga"),
      QStringLiteral("Trinidad und Tobago"), QStringLiteral("Tschad"), QStringLiteral("Tschechien"),
      QStringLiteral("Tunesien"), QStringLiteral("Türkei"), QStringLiteral("Turkmenistan"),
      QStringLiteral("Tuvalu"), QStringLiteral("Uganda"), QStringLiteral("Ukraine"), QStringLiteral("Ungarn"),
      QStringLiteral("Uruguay"), QStringLiteral("Usbekistan"), QStringLiteral("Vanuatu"),
      QStringLiteral("Vatikanstadt"), QStringLiteral("Venezuela"),
      QStringLiteral("Vereinigte Arabische Emirate"), QStringLiteral("Vereinigte Staaten"),
      QStringLiteral("Vietnam"), QStringLiteral("Westsahara"), QStringLiteral("Zentralafrikanische Republik"),
      QStringLiteral("Zypern"),
  };
}
