#pragma once

// The pin board without widgets: the note line "<pin>#<left>#<top>#<text>", the pin-board
// file, where a dragged card and the board's menu may go, and the legend.

#include "ScrambledLines.h"

#include <QPoint>
#include <QString>
#include <QStringList>

class QIODevice;

constexpr int PinsMaxCount = 25;
constexpr int PinCardWidth = 140;
constexpr int PinNewLeft = 10;
constexpr int PinNewTop = 10;
// Where a card's text starts below its top: the pin and the number lie above it.
constexpr int PinCardTextTop = 24;

struct TPinNote {
  QString Pin, Left, Top, Text;
};
// The first three fields end at the first three "#"; the text is everything after the
// third, so a "#" in a note survives. A line with fewer fields leaves the rest empty.
TPinNote PinNoteFromLine(const QString& line);
QString PinNoteLine(const TPinNote& note);

// The pin number 1 ... 4, or 0 (no pin drawn) for anything else.
int PinNumber(const TPinNote& note);
// Left and top as whole numbers; what does not read as one is 10.
QPoint PinPlace(const TPinNote& note);
// The line of a note moved to a new place (pin and text as they were).
QString MovedPinLine(const QString& line, QPoint place);

// Where a card released at `place` stays: never left of or above 0, never further right
// than the board's width - card width - 4 (downwards the board scrolls).
QPoint ClampPinCard(QPoint place, int boardWidth, int cardWidth = PinCardWidth);
// What of a card a note laid over it leaves in sight: the pin, the number and the first
// line of the text (lineHeight: the line of the cards' text font), with two pixels of air.
int PinHeadHeight(int lineHeight);
// Where a new note goes: the first place of a cascade from (10, 10) down and to the right,
// one head height a step, where even the shortest card (one line) covers no note's head,
// so every note keeps its pin and first line in sight; along the cascade a place that
// leaves the board's width goes back to the left edge, lower.
QPoint NewPinPlace(const QStringList& lines, int boardWidth, int lineHeight, int cardWidth = PinCardWidth);
// Whether a new card at place covers no note's head (as NewPinPlace asks).
bool PinPlaceFree(const QStringList& lines, QPoint place, int lineHeight, int cardWidth = PinCardWidth);
// Where the board's menu opens for a release at `place` of the board (38 = the title bar
// above the board): kept inside the board.
QPoint ClampPinMenu(QPoint place, int boardWidth, int boardHeight, int menuWidth, int menuHeight);

// "Keine Notizen vorhanden", "1 Notiz", "<n> Notizen".
QString PinBoardLegend(int lines);
QString DeleteNoteQuestion(int number);
inline constexpr char ClearNotesQuestion1[] = "Sollen alle Notizen entfernt werden?";
inline constexpr char ClearNotesQuestion2[] = "Sind Sie sicher, dass die Pinnwand geleert werden soll?";
inline constexpr char PinBoardFullText[] =
    "Die Pinnwand ist voll: sie zeigt höchstens 25 Notizen. Entfernen Sie zuerst eine Notiz.";

QStringList ReadPinLines(QIODevice& device);
void WritePinLines(QIODevice& device, const QStringList& lines);
// An empty list for a missing file (nothing is written then).
QStringList LoadPinBoardFile(const QString& fileName, bool* existed = nullptr);
// Atomic under the data folder's lock; a failure leaves the old file.
void SavePinBoardFile(const QString& fileName, const QStringList& lines);

// One change of the board as this program's user made it, applied to the file as it is
// when the change is written: another program on the same data folder may have changed
// the file since this program read it. A note has no key of its own; it is the note this
// program showed: its line at its index, else the same line elsewhere, else a note with
// the same pin and text at another place (moved meanwhile).
struct TPinChange {
  enum class TKind { Add, Edit, Move, Remove, Clear };
  TKind Kind = TKind::Add;
  QString Shown;          // Edit, Move, Remove: the note's line as shown
  int Index = -1;         // its index on the board
  QString Line;           // Add: the new note; Edit: the note as edited
  QPoint Place;           // Move: where the card was dropped
  QStringList ShownLines; // Clear: the notes shown, the ones that go
  // Add: a place another program's note took meanwhile is chosen again (NewPinPlace).
  int BoardWidth = 300;
  int LineHeight = 13;
};
struct TPinChangeResult {
  QStringList Lines;    // the file's lines with the change
  bool Changed = false; // whether they differ from the file
  QString Notice;       // what the user is told (German), empty when all went as asked
  TLineFileSeen Seen;   // the file as written or read in the step (ChangePinBoardFile)
};
// Add: appended (refused with PinBoardFullText on a full board). Edit: pin and text of
// the note changed where it stands now; a note gone or changed meanwhile keeps the
// other's version and the edit becomes a note of its own, with a notice, unless the file
// already holds it. Move: the note moved; gone or changed meanwhile, nothing. Remove: the
// note removed; gone or changed meanwhile, nothing. Clear: the notes shown removed; one
// added meanwhile by another program stays, since nobody here saw it.
TPinChangeResult ApplyPinChange(const QStringList& fileLines, const TPinChange& change);
// One step under the folder's lock: the file read, the change applied, the file written
// (atomically) only when the change changed it. Throws the record layer's errors.
TPinChangeResult ChangePinBoardFile(const QString& fileName, const TPinChange& change);
// The file and its stamp, read in one step under the folder's lock.
QStringList LoadPinBoardFileSeen(const QString& fileName, TLineFileSeen& seen);
inline constexpr char PinNoteChangedElsewhereText[] =
    "Die Notiz wurde inzwischen an einem anderen Arbeitsplatz geändert oder entfernt. "
    "Ihre Fassung steht jetzt als eigene Notiz auf der Pinnwand.";
