#pragma once

// The pin board without widgets: the note line "<pin>#<left>#<top>#<text>", the pin-board
// file, where a dragged card and the board's menu may go, and the legend.

#include <QPoint>
#include <QString>
#include <QStringList>

class QIODevice;

constexpr int PinsMaxCount = 25;
constexpr int PinCardWidth = 140;
constexpr int PinNewLeft = 10;
constexpr int PinNewTop = 10;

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
// Where a new note goes: the first place of a cascade from (10, 10) down and to the right
// where no note stands, so the note made last is never covered; along the cascade a
// place that leaves the board's width goes back to the left edge, lower.
QPoint NewPinPlace(const QStringList& lines, int boardWidth, int cardWidth = PinCardWidth);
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
