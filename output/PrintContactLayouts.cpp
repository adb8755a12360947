/*
 * Draws three printed layouts onto TPrintPages: a contact's data sheet, the table of its meetings
 * and the table of tasks. The sheet runs from top to bottom with a y that moves down for longer
 * content. Both tables go through PrintTable, which is given a header and a row function: the
 * header sets y to the top of the first row, and a row draws itself at y and moves y to its lower
 * edge. The drawing relies on the font left behind, so rows expect size 38 regular and must leave
 * it that way.
 */
#include "PrintContactLayouts.h"

#include "FuncUnit.h"
#include "GermanFormats.h"
#include "PrintIcons.h"
#include "PrintPages.h"

#include <QStringList>

#include <algorithm>
#include <exception>


// The first column becomes the row's own text, the others its further columns, and the last field
// starts as false. A row without columns gives an empty text, since value(0) does not fail on an
// empty list.
TPrintRowList TPrintRowList::FromColumns(const QList<QStringList>& rows)
{
  TPrintRowList list;
  for (const QStringList& columns : rows)
    list.Rows.append({columns.value(0), columns.mid(1), false});
  return list;
}

QString PrintNameLine(const TContactData& contact) { return ContactShownName(contact); }

void DrawContactPhoto(const QString& idNr, TPrintCanvas& canvas, int x, int y)
{
  QImage photo;
  LoadPhoto(idNr, photo); // the placeholder when the contact has none
  canvas.StretchImage(QRect(x, y, 410, 410), photo);
}

// --- Layout 4 ---

void PrintContactSheet(TPrintPages& pages, const TContactData& contact, const QString& selfDefCaption,
                       const std::array<QString, 5>& selfDefNames)
{
  QImage photo;
  std::exception_ptr unread;
  try {
    LoadPhoto(contact.IDNr, photo);
  } catch (const std::exception&) {
    // The sheet is printed all the same, with the placeholder where the photo stands;
    // the reason is said once the page stands.
    unread = std::current_exception();
    photo = PlaceholderPhoto();
  }
  // The rethrow must stay behind this call, which finishes the pages: the sheet is complete before
  // the caller hears of the unreadable photo.
  PrintContactSheet(pages, contact, selfDefCaption, selfDefNames, photo);
  if (unread)
    std::rethrow_exception(unread);
}

void PrintContactSheet(TPrintPages& pages, const TContactData& c, const QString& selfDefCaption,
                       const std::array<QString, 5>& selfDefNames, const QImage& photo)
{
  TPrintCanvas& p = pages.Canvas();
  // Sets the font back to 42 regular, so the lines under a heading need no SetFont of their own.
  const auto heading = [&](int x, int y, const QString& text) {
    p.SetFont(48, true);
    p.TextOut(x, y, text);
    p.SetFont(42);
  };
  p.SetFont(70);
  p.TextOut(200, 100, QStringLiteral("Kontaktdaten"));
  p.SetFont(48, false, true);
  p.TextOut(200, 180, PrintNameLine(c));
  p.SetFont(42);
  p.TextOut(200, 280, QStringLiteral("ID-Nr.: ") + c.IDNr);
  p.TextOut(600, 280, c.Activ ? QStringLiteral("Aktiv: JA") : QStringLiteral("Aktiv: NEIN"));
  p.TextOut(900, 280, QStringLiteral("Kategorie: ") + c.Category);
  p.TextOut(1500, 280, QStringLiteral("Priorität: ") + c.Priority);

  heading(200, 380, QStringLiteral("Stammdaten"));
  // Each further line of a street of several lines stands under the first one's value,
  // and everything below it moves down by that many lines; a street of one line leaves
  // the sheet as it always was.
  const QStringList street = TextLines(c.Street);
  // A street of three lines gives down = 100: its further lines stand at 750 and 800, and the town
  // moves from 750 to 850.
  const int down = 50 * int(street.size() - 1);
  const struct {
    int Y;
    QString Text;
  } master[] = {
      {450, QStringLiteral("Firma: ") + c.Firma},
      {500, QStringLiteral("Anrede: ") + c.Salut},
      {550, QStringLiteral("Briefanrede: ") + c.Salutation},
      {600, QStringLiteral("Vorname: ") + c.FirstName},
      {650, QStringLiteral("Name: ") + c.LastName},
      {700, QStringLiteral("Straße: ") + street.first()},
      {750 + down, QStringLiteral("PLZ/Ort: ") + c.PLZ + QLatin1Char(' ') + c.Place},
      {800 + down, QStringLiteral("Bundesland: ") + c.State},
      {850 + down, QStringLiteral("Land: ") + c.Country},
      {900 + down, QStringLiteral("Geb. Datum: ") + c.BirthDate},
      {950 + down, QStringLiteral("Geburtsname: ") + c.BirthName},
      {1000 + down, QStringLiteral("Familienstand: ") + c.MariStat},
      {1050 + down, QStringLiteral("Nationalität: ") + c.National},
      {1100 + down, QStringLiteral("Konfession: ") + c.Confession},
      {1150 + down, QStringLiteral("Beruf: ") + c.Job},
  };
  for (const auto& line : master)
    p.TextOut(200, line.Y, line.Text);
  const int streetValue = 200 + p.TextWidth(QStringLiteral("Straße: "));
  for (qsizetype i = 1; i < street.size(); ++i)
    p.TextOut(streetValue, 700 + 50 * int(i), street[i]);
  p.TextOut(600, 500, QStringLiteral("Titel: ") + c.Title);

  heading(1500, 380, QStringLiteral("Foto"));
  p.StretchImage(QRect(1500, 450, 410, 410), photo);

  heading(200, 1250 + down, QStringLiteral("Kommunikation"));
  int y = 1320 + down;
  for (int i = 0; i < 5; ++i) {
    if (c.TelNumbers[i].isEmpty())
      continue;
    p.TextOut(200, y, c.TelNames[i] + QStringLiteral(": ") + c.TelNumbers[i]);
    y += 50;
  }
  y += 20;
  p.TextOut(200, y, QStringLiteral("E-Mail: ") + c.EMail);
  y += 50;
  p.TextOut(200, y, QStringLiteral("Webseite: ") + c.Website);
  y += 100;

  heading(1200, 1250 + down, QStringLiteral("Bankverbindung"));
  p.TextOut(1200, 1320 + down, QStringLiteral("Kontoinhaber: ") + c.BankHolder);
  p.TextOut(1200, 1390 + down, QStringLiteral("Kreditinstitut: ") + c.BankName);
  p.TextOut(1200, 1440 + down, QStringLiteral("Bankleitzahl: ") + c.BankCode);
  p.TextOut(1200, 1510 + down, QStringLiteral("IBAN: ") + c.BankIBAN);
  p.TextOut(1200, 1560 + down, QStringLiteral("BIC: ") + c.BankBIC);

  // Starts below the longer of the two columns. With a street of one line and no numbers the left
  // one ends at 1490, so the bank details decide with 1660; with five numbers it ends at 1740 and
  // wins.
  y = std::max(y, 1660 + down);
  heading(200, y, selfDefCaption);
  y += 70;
  for (int i = 0; i < 5; ++i) {
    // The name decides: a field without one is left out even when it holds a value.
    if (selfDefNames[i].isEmpty())
      continue;
    p.TextOut(200, y, selfDefNames[i] + QLatin1Char(' ') + c.SelfDef[i]);
    y += 50;
  }
  y += 50;
  heading(200, y, QStringLiteral("Notizen"));
  y += 70;
  const int bottom = p.WrappedTextBlock(200, y, 2260, c.Description);
  p.TextOut(200, bottom + 100, QStringLiteral("Ersteintrag: ") + c.Create);
  p.TextOut(200, bottom + 150, QStringLiteral("Aktualisierung: ") + c.Update);
  pages.FinishPages();
}

// --- Tables (layouts 5 and 6) ---

namespace {

// titles pairs the x of a head with its text. The column lines run 10 units below the box, down to
// where the callers let the rows begin. columns must be in ascending order, as the search below
// takes the first line to the right of a title.
void DrawTableHead(TPrintCanvas& p, int y, const QList<int>& columns, const QList<std::pair<int, QString>>& titles)
{
  p.SetPen(PrintColors::Grey);
  p.Fill(200, y, 2280, y + 50, PrintColors::HeadFill);
  p.Frame(200, y, 2280, y + 50);
  for (int x : columns)
    p.Line(x, y, x, y + 60);
  // The heads share one size, the largest at which each ends before the next column line
  // (or the table's right edge) with a little air.
  int size = 38;
  // All titles are measured before one is drawn, as a long one shrinks the others too. "Datum" at
  // 220 stands before the line at 400 and so has 400 - 220 - 10 = 170 units.
  for (const auto& [x, title] : titles) {
    int right = 2280;
    for (int c : columns)
      if (c > x) {
        right = c;
        break;
      }
    size = std::min(size, p.SetFontToFit(title, right - x - 10, 38, true));
  }
  p.SetFont(size, true);
  for (const auto& [x, title] : titles)
    p.TextOut(x, y + 5, title);
  p.SetFont(38);
}

void DrawRowLines(TPrintCanvas& p, int y, int h, const QList<int>& columns)
{
  p.SetPen(PrintColors::LightGrey);
  p.Line(200, y + h, 2280, y + h);
  p.SetPen(PrintColors::Grey);
  for (int x : columns)
    p.Line(x, y, x, y + h);
}

const QList<int> MeetColumns = {200, 400, 560, 820, 1280, 2280};
const QList<int> TaskColumns = {200, 1540, 1740, 2000, 2280};

// The rows of a table in list order, a new page (closing line, header) before a row that
// starts below 3110; at ten pages the rest is left out with the notice.
template <typename Header, typename Row>
void PrintTable(TPrintPages& pages, const IPrintRowSource& rows, bool printSelect,
                const TPageLimitNotice& onLimit, Header header, Row row)
{
  int y = 0;
  header(pages.Canvas(), y);
  for (int i = 0; i < rows.RowCount(); ++i) {
    if (printSelect && !rows.RowSelected(i))
      continue;
    // Tests only where the row starts: one at 3110 still goes on this page, one at 3111 does not.
    // A row's height is known only once it is drawn, so a tall one reaches further down.
    if (y > 3110) {
      pages.Canvas().SetPen(PrintColors::Grey);
      pages.Canvas().Line(200, y, 2280, y);
      if (!pages.AddPrintPage()) {
        if (onLimit)
          onLimit();
        pages.FinishPages();
        return;
      }
      header(pages.Canvas(), y);
    }
    row(pages.Canvas(), i, y);
  }
  // Also reached when no row was printed; the line then closes the bare header.
  pages.Canvas().SetPen(PrintColors::Grey);
  pages.Canvas().Line(200, y, 2280, y);
  pages.FinishPages();
}

} // namespace

// --- Layout 5 ---

void DrawMeetHeader(TPrintCanvas& p, const TContactData& contact, int& y)
{
  p.SetFont(70);
  p.TextOut(200, 100, QStringLiteral("Dokumentation"));
  p.SetFont(48, false, true);
  p.TextOut(200, 180, QStringLiteral("ID ") + contact.IDNr + QStringLiteral(" - ") + PrintNameLine(contact));
  p.SetFont(38);
  // A value handed in is replaced: the head stands at 280 on its page, and the rows begin at 340.
  y = 280;
  DrawTableHead(p, y, MeetColumns,
                {{220, QStringLiteral("Datum")}, {420, QStringLiteral("Uhrzeit")}, {580, QStringLiteral("Typ")},
                 {840, QStringLiteral("Benutzer")}, {1300, QStringLiteral("Vermerk")}});
  y += 60;
}

void DrawMeetRow(TPrintCanvas& p, const IPrintRowSource& rows, int index, int& y)
{
  // The date and the time end before their column's line: "16.12.2026" at the row's full
  // size is wider than the 200 units of the date column, so both get the largest size
  // that fits, with the heads' air before the line.
  const auto fitted = [&](int x, int right, const QString& text) {
    p.SetFontToFit(text, right - x - 10, 38);
    p.TextOut(x, y, text);
    p.SetFont(38);
  };
  fitted(220, MeetColumns[1], rows.RowCaption(index));
  fitted(420, MeetColumns[2], rows.RowSubItem(index, 0));
  // The type takes its column up to the way's symbol (or the line without one), a little
  // smaller before it is cut: "telefonisch" is whole.
  const QString way = rows.RowSubItem(index, 2);
  const bool wayIcon = way == QStringLiteral("Eingang") || way == QStringLiteral("Ausgang");
  // With a symbol the text must end at 764, 6 units before it, which leaves 184; without one it
  // may run to 810, which leaves 230.
  const int typeWidth = (wayIcon ? 770 - 6 : MeetColumns[3] - 10) - 580;
  const QString type = rows.RowSubItem(index, 1);
  // The width is measured in the font now set, so the loop relies on fitted having restored 38. It
  // tries sizes down to 30; a type too wide even then is left to Shorten.
  for (int size = 38; size > 30 && p.TextWidth(type) > typeWidth;)
    p.SetFont(--size);
  p.TextOut(580, y, p.Shorten(type, typeWidth));
  p.SetFont(38);
  if (way == QStringLiteral("Eingang"))
    p.DrawIcon(770, y + 5, PrintIconName::MeetIn);
  else if (way == QStringLiteral("Ausgang"))
    p.DrawIcon(770, y + 5, PrintIconName::MeetOut);
  p.TextOut(840, y, p.Shorten(rows.RowSubItem(index, 3), 420));
  const int bottom = p.WrappedTextBlock(1300, y, 2260, SingleLineText(rows.RowSubItem(index, 4)));
  const int h = bottom - y + 10;
  DrawRowLines(p, y, h, MeetColumns);
  y += h;
}

void PrintMeetings(TPrintPages& pages, const TContactData& contact, const IPrintRowSource& rows,
                   bool printSelect, const TPageLimitNotice& onLimit)
{
  PrintTable(
      pages, rows, printSelect, onLimit, [&](TPrintCanvas& p, int& y) { DrawMeetHeader(p, contact, y); },
      [&](TPrintCanvas& p, int i, int& y) { DrawMeetRow(p, rows, i, y); });
}

// --- Layout 6 ---

QString TaskStateIcon(const QString& priority, const QString& dueDate, const QString& closeDate,
                      const QDate& today)
{
  // Priority is asked first: tasks other than "Dringend" show only open or closed, and their due
  // date is ignored. For urgent ones a closing date outranks the due date.
  const bool closed = !closeDate.isEmpty();
  if (priority != QStringLiteral("Dringend"))
    return closed ? PrintIconName::TaskCm2 : PrintIconName::TaskCm1;
  if (dueDate.isEmpty() || closed)
    return closed ? PrintIconName::TaskAt3 : PrintIconName::TaskAt1;
  QDate due;
  // A due date that cannot be read gives an empty name, and DrawTaskRow then draws no symbol.
  if (!TryStrToDate(dueDate, due))
    return {};
  // The due day itself counts as reached: a date of today gives TaskAt2, one of tomorrow still
  // TaskAt1.
  return today >= due ? PrintIconName::TaskAt2 : PrintIconName::TaskAt1;
}

void DrawTaskHeader(TPrintCanvas& p, int& y)
{
  p.SetFont(70);
  p.TextOut(200, 100, QStringLiteral("Aufgaben"));
  p.SetFont(38);
  y = 200;
  DrawTableHead(p, y, TaskColumns,
                {{220, QStringLiteral("Aufgabenstellung")}, {1560, QStringLiteral("Priorität")},
                 {1760, QStringLiteral("Fertigstellung")}, {2020, QStringLiteral("Abgeschlossen")}});
  y += 60;
}

void DrawTaskRow(TPrintCanvas& p, const IPrintRowSource& rows, int index, const QDate& today, int& y)
{
  const QString joined = rows.RowSubItem(index, 1);
  // The column holds priority and completion joined by '#': "Dringend#50 %" is split into
  // "Dringend" and "50 %". Without a '#' the whole text is the completion, and the task counts as
  // not urgent.
  const int hash = int(joined.indexOf(QLatin1Char('#')));
  const QString priority = hash < 0 ? QString() : joined.left(hash);
  const QString completion = hash < 0 ? joined : joined.mid(hash + 1);
  const QString due = rows.RowSubItem(index, 2);
  const QString closedOn = rows.RowSubItem(index, 3);
  const bool closed = !closedOn.isEmpty();

  const QString icon = TaskStateIcon(priority, due, closedOn, today);
  if (!icon.isEmpty())
    p.DrawIcon(220, y + 5, icon);

  const int lineHeight = p.TextHeight(QStringLiteral("X"));
  const auto colour = [&](QRgb rgb) { p.SetFont(38, false, false, rgb); };
  // A closed task is grey from its priority to the end of its row.
  if (closed)
    colour(0x9E9E9E);
  else
    colour(priority == QStringLiteral("Dringend") ? 0xC00000 : 0x15428B); // $000000C0, $008B4215
  p.TextOut(1560, y, priority);
  if (!closed)
    colour(0x007500); // $00007500
  p.TextOut(1560, y + lineHeight, completion);
  if (!closed)
    colour(PrintColors::Black);
  p.TextOut(1760, y, due);
  p.TextOut(2020, y, closedOn);
  // Drawn last though it stands leftmost: it is black for an open task and keeps the grey of a
  // closed one.
  const int bottom = p.WrappedTextBlock(280, y, 1520, SingleLineText(rows.RowSubItem(index, 0)));
  colour(PrintColors::Black);
  // Priority and completion stand on two lines, so a short task still needs that height: with
  // lines of 45 units at least 100.
  const int h = std::max(bottom - y + 10, 2 * lineHeight + 10);
  DrawRowLines(p, y, h, TaskColumns);
  y += h;
}

void PrintTasks(TPrintPages& pages, const IPrintRowSource& rows, bool printSelect, const QDate& today,
                const TPageLimitNotice& onLimit)
{
  // One value of today serves the whole list, so a print running over midnight judges its tasks by
  // the same day.
  PrintTable(
      pages, rows, printSelect, onLimit, [&](TPrintCanvas& p, int& y) { DrawTaskHeader(p, y); },
      [&](TPrintCanvas& p, int i, int& y) { DrawTaskRow(p, rows, i, today, y); });
}
