/*
 * Turns pin-board notes into lines of the form Pin#Left#Top#Text and back, works out where their
 * cards go, and applies changes to the lines of the board file. ChangePinBoardFile hands the lines
 * read from the file to ApplyPinChange, which looks a note up by its shown content, as the file
 * may differ from what the board shows. Lines go back for writing when the result is marked
 * Changed. PinPlaceFree tests one place, and NewPinPlace steps on until that test passes or its
 * tries run out.
 */
#include "PinRules.h"

#include "ScrambledLines.h"

#include <QRect>

#include <algorithm>
#include <cstdlib>
#include <functional>

// The first three "#" separate, later ones belong to the text: "2#40#60#Milch #3" gives pin 2,
// left 40, top 60 and the text "Milch #3". A short line such as "2#40" leaves top and text empty.
TPinNote PinNoteFromLine(const QString& line)
{
  TPinNote note;
  QString* fields[] = {&note.Pin, &note.Left, &note.Top};
  qsizetype start = 0;
  for (QString* field : fields) {
    const qsizetype hash = line.indexOf(QLatin1Char('#'), start);
    if (hash < 0) {
      *field = line.mid(start);
      return note;
    }
    *field = line.mid(start, hash - start);
    start = hash + 1;
  }
  note.Text = line.mid(start);
  return note;
}

QString PinNoteLine(const TPinNote& note)
{
  // Nothing is escaped, so pin, left and top must not contain "#".
  return note.Pin + QLatin1Char('#') + note.Left + QLatin1Char('#') + note.Top + QLatin1Char('#') + note.Text;
}

int PinNumber(const TPinNote& note)
{
  bool ok = false;
  const int n = note.Pin.trimmed().toInt(&ok);
  // 0 stands for a pin that does not read or lies outside 1 to 4.
  return ok && n >= 1 && n <= 4 ? n : 0;
}

QPoint PinPlace(const TPinNote& note)
{
  // Each coordinate falls back to 10 by itself, so a readable left survives an unreadable top.
  auto number = [](const QString& text) {
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    return ok ? n : 10;
  };
  return {number(note.Left), number(note.Top)};
}

QString MovedPinLine(const QString& line, QPoint place)
{
  TPinNote note = PinNoteFromLine(line.trimmed());
  note.Left = QString::number(place.x());
  note.Top = QString::number(place.y());
  return PinNoteLine(note);
}

int PinHeadHeight(int lineHeight)
{
  return PinCardTextTop + lineHeight + 2;
}

// Compares the new card with the heads of the other notes, not with their full cards: covering the
// lower part of a note is allowed, covering its pin or first line is not.
bool PinPlaceFree(const QStringList& lines, QPoint place, int lineHeight, int cardWidth)
{
  // The shortest card there is: one line of text, 8 pixels below it.
  const QRect card(place, QSize(cardWidth, PinCardTextTop + lineHeight + 8));
  return std::none_of(lines.begin(), lines.end(), [&](const QString& line) {
    return card.intersects(QRect(PinPlace(PinNoteFromLine(line)), QSize(cardWidth, PinHeadHeight(lineHeight))));
  });
}

QPoint NewPinPlace(const QStringList& lines, int boardWidth, int lineHeight, int cardWidth)
{
  // A step of the pin alone hid the text of the note underneath: the first line starts
  // below the pin.
  const int step = PinHeadHeight(lineHeight);
  // On a board too narrow for a card the limit stays at PinNewLeft, so the start place itself is
  // never beyond it.
  const int right = qMax(PinNewLeft, boardWidth - cardWidth - 4);
  QPoint place(PinNewLeft, PinNewTop);
  // The number of tries is bounded: with 3 notes there are at most 7 steps, and the place reached
  // then is taken even if it is not free. Going past the right limit resets the left side while
  // the top keeps growing.
  for (int i = 0; i <= 2 * lines.size() && !PinPlaceFree(lines, place, lineHeight, cardWidth); ++i) {
    place += QPoint(step, step);
    if (place.x() > right)
      place.setX(PinNewLeft);
  }
  return place;
}

// Keeps a card off the left, top and right edges; downwards there is no limit. With board width
// 300 and card width 150, a left of 200 becomes 146. If the card is wider than the board, left is
// 0.
QPoint ClampPinCard(QPoint place, int boardWidth, int cardWidth)
{
  int left = qMax(0, place.x());
  const int top = qMax(0, place.y());
  const int right = boardWidth - cardWidth - 4;
  if (left > right)
    left = qMax(0, right);
  return {left, top};
}

// Board 300 by 200, menu 100 by 60, place (250, 170): left is limited to 200, and top becomes 208
// and is then limited to 178.
QPoint ClampPinMenu(QPoint place, int boardWidth, int boardHeight, int menuWidth, int menuHeight)
{
  int left = place.x();
  int top = place.y() + 38;
  if (left < 0)
    left = 0;
  if (left > boardWidth - menuWidth)
    left = boardWidth - menuWidth;
  if (top < 0)
    top = 0;
  if (top > boardHeight - menuHeight + 38)
    top = boardHeight - menuHeight + 38;
  return {left, top};
}

QString PinBoardLegend(int lines)
{
  if (lines <= 0)
    return QStringLiteral("Keine Notizen vorhanden");
  if (lines == 1)
    return QStringLiteral("1 Notiz");
  return QString::number(lines) + QStringLiteral(" Notizen");
}

QString DeleteNoteQuestion(int number)
{
  return QStringLiteral("Soll die Notiz %1 entfernt werden?").arg(number);
}

QStringList ReadPinLines(QIODevice& device)
{
  return ReadScrambledLines(device);
}

void WritePinLines(QIODevice& device, const QStringList& lines)
{
  WriteScrambledLines(device, lines);
}

QStringList LoadPinBoardFile(const QString& fileName, bool* existed)
{
  const std::optional<QStringList> lines = LoadScrambledLinesFile(fileName);
  // The empty list returned below looks the same with and without a value; existed tells the two
  // apart and may be null.
  if (existed)
    *existed = lines.has_value();
  return lines.value_or(QStringList());
}

void SavePinBoardFile(const QString& fileName, const QStringList& lines)
{
  SaveScrambledLinesFile(fileName, lines);
}

namespace {

// The place is left out, so a note that was merely moved still counts as the same.
bool SamePinNote(const TPinNote& a, const TPinNote& b)
{
  return a.Pin == b.Pin && a.Text == b.Text;
}

// The note shown as `shown` at `index`, in the file's lines now: that line (the nearest
// to its index), else the nearest note with its pin and text at another place; -1 when
// neither is there (removed or changed meanwhile).
int FindShownPinNote(const QStringList& lines, const QString& shown, int index)
{
  const QString want = shown.trimmed();
  // Without this, an empty shown text would match a blank line of the file.
  if (want.isEmpty())
    return -1;
  // Of equal lines at 1 and 5, index 4 picks 5, being 1 away and not 3. At equal distance the
  // earlier line stays.
  const auto nearest = [&](const std::function<bool(const QString&)>& fits) {
    int best = -1;
    for (int i = 0; i < int(lines.size()); ++i)
      if (fits(lines.at(i).trimmed()) && (best < 0 || std::abs(i - index) < std::abs(best - index)))
        best = i;
    return best;
  };
  // The exact line goes first, so a twin with the same pin and text at another place is not taken
  // by mistake.
  if (const int i = nearest([&](const QString& line) { return line == want; }); i >= 0)
    return i;
  const TPinNote note = PinNoteFromLine(want);
  return nearest([&](const QString& line) { return SamePinNote(PinNoteFromLine(line), note); });
}

// A note for the end of the board: at its own place while that leaves every head in
// sight, else where a new note would go now.
QString PlacedPinLine(const QStringList& lines, const QString& line, const TPinChange& change)
{
  const QPoint place = PinPlace(PinNoteFromLine(line.trimmed()));
  if (PinPlaceFree(lines, place, change.LineHeight))
    return line;
  return MovedPinLine(line, NewPinPlace(lines, change.BoardWidth, change.LineHeight));
}

} // namespace

TPinChangeResult ApplyPinChange(const QStringList& fileLines, const TPinChange& change)
{
  TPinChangeResult r;
  r.Lines = fileLines;
  // Returns false on a full board and leaves the notice for it in r; the Edit case relies on that
  // result.
  const auto append = [&](const QString& line) {
    if (r.Lines.size() >= PinsMaxCount) {
      r.Notice = QString::fromUtf8(PinBoardFullText);
      return false;
    }
    r.Lines.append(PlacedPinLine(r.Lines, line, change));
    r.Changed = true;
    return true;
  };
  const auto replace = [&](int i, const QString& line) {
    // An unchanged line does not set Changed, so the file is not written for it.
    if (r.Lines.at(i) == line)
      return;
    r.Lines[i] = line;
    r.Changed = true;
  };
  switch (change.Kind) {
  case TPinChange::TKind::Add: append(change.Line); break;
  case TPinChange::TKind::Edit: {
    const TPinNote edited = PinNoteFromLine(change.Line.trimmed());
    if (const int i = FindShownPinNote(r.Lines, change.Shown, change.Index); i >= 0) {
      // Pin and text come from the edit, the place from the file's line, so a move made meanwhile
      // is kept.
      TPinNote now = PinNoteFromLine(r.Lines.at(i).trimmed());
      now.Pin = edited.Pin;
      now.Text = edited.Text;
      replace(i, PinNoteLine(now));
      break;
    }
    // The same edit made there already, or the other's version kept beside this one.
    const bool there = std::any_of(r.Lines.begin(), r.Lines.end(), [&](const QString& line) {
      return SamePinNote(PinNoteFromLine(line.trimmed()), edited);
    });
    // On a full board append has set its own notice, and this one must not replace it.
    if (!there && append(change.Line))
      r.Notice = QString::fromUtf8(PinNoteChangedElsewhereText);
    break;
  }
  case TPinChange::TKind::Move:
    if (const int i = FindShownPinNote(r.Lines, change.Shown, change.Index); i >= 0)
      replace(i, MovedPinLine(r.Lines.at(i), change.Place));
    break;
  case TPinChange::TKind::Remove:
    if (const int i = FindShownPinNote(r.Lines, change.Shown, change.Index); i >= 0) {
      r.Lines.removeAt(i);
      r.Changed = true;
    }
    break;
  case TPinChange::TKind::Clear:
    // Removals shift the later lines forward; the search for the nearest match makes up for that.
    // Each shown line takes away at most one line, and added notes that match none of the shown
    // ones stay.
    for (int k = 0; k < int(change.ShownLines.size()); ++k)
      if (const int i = FindShownPinNote(r.Lines, change.ShownLines.at(k), k); i >= 0) {
        r.Lines.removeAt(i);
        r.Changed = true;
      }
    // Blank lines carry no card, nobody could remove them one by one.
    if (r.Lines.removeIf([](const QString& line) { return line.trimmed().isEmpty(); }) > 0)
      r.Changed = true;
    break;
  }
  return r;
}

QStringList LoadPinBoardFileSeen(const QString& fileName, TLineFileSeen& seen)
{
  return LoadScrambledLinesFileSeen(fileName, seen).value_or(QStringList());
}

TPinChangeResult ChangePinBoardFile(const QString& fileName, const TPinChange& change)
{
  TPinChangeResult r;
  const TLineFileSeen seen = ChangeScrambledLinesFile(fileName, [&](const std::optional<QStringList>& lines) {
    r = ApplyPinChange(lines.value_or(QStringList()), change);
    // No value means nothing to write.
    return r.Changed ? std::optional<QStringList>(r.Lines) : std::nullopt;
  });
  // Set after the call, because the callback assigns the whole of r and would overwrite it.
  r.Seen = seen;
  return r;
}
