#include "PinRules.h"

#include "ScrambledLines.h"

#include <QList>

#include <algorithm>
#include <cstdlib>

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
  return note.Pin + QLatin1Char('#') + note.Left + QLatin1Char('#') + note.Top + QLatin1Char('#') + note.Text;
}

int PinNumber(const TPinNote& note)
{
  bool ok = false;
  const int n = note.Pin.trimmed().toInt(&ok);
  return ok && n >= 1 && n <= 4 ? n : 0;
}

QPoint PinPlace(const TPinNote& note)
{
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

QPoint NewPinPlace(const QStringList& lines, int boardWidth, int cardWidth)
{
  // A step shows the pin and the first line of the note below.
  constexpr int step = 24;
  QList<QPoint> taken;
  for (const QString& line : lines)
    taken << PinPlace(PinNoteFromLine(line));
  const auto free = [&](QPoint p) {
    return std::none_of(taken.begin(), taken.end(), [&](QPoint t) {
      return std::abs(t.x() - p.x()) < step && std::abs(t.y() - p.y()) < step;
    });
  };
  const int right = qMax(PinNewLeft, boardWidth - cardWidth - 4);
  QPoint place(PinNewLeft, PinNewTop);
  for (int i = 0; i <= lines.size() && !free(place); ++i) {
    place += QPoint(step, step);
    if (place.x() > right)
      place.setX(PinNewLeft);
  }
  return place;
}

QPoint ClampPinCard(QPoint place, int boardWidth, int cardWidth)
{
  int left = qMax(0, place.x());
  const int top = qMax(0, place.y());
  const int right = boardWidth - cardWidth - 4;
  if (left > right)
    left = qMax(0, right);
  return {left, top};
}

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
  if (existed)
    *existed = lines.has_value();
  return lines.value_or(QStringList());
}

void SavePinBoardFile(const QString& fileName, const QStringList& lines)
{
  SaveScrambledLinesFile(fileName, lines);
}
