/*
 * Paints a contact as a text card and shortens folder paths to a pixel width. The card is made in
 * two passes over the same contact: the first collects the lines and measures the widest, the
 * second creates the image and walks a y position down it, skipping empty optional fields. The
 * line helpers serve both passes, so a measured line and its drawn twin have the same text.
 * Besides the image, the card leaves its result in EMailLinkPos and WebLinkPos, so those hold the
 * positions of the contact drawn last.
 */
#include "ContactCardUnit.h"

#include "FuncUnit.h"
#include "VarUnit.h"

#include <QFontMetrics>
#include <QPainter>
#include <QStringList>

namespace {

// The image is created before the used height is known, so it gets this fixed height and the
// caller receives the real one as return value.
constexpr int CardHeight = 1400;
constexpr QRgb HeadingColor = qRgb(77, 131, 203);
constexpr QRgb FooterColor = qRgb(75, 94, 124);

// A blank only between two parts that hold something: a contact without a first name
// read " Hof".
QString NameLine(const TContactData& c)
{
  return JoinShownParts({c.Salut, c.Title, c.FirstName, c.LastName}, QStringLiteral(" "));
}

// Both callers ask for this line only when BirthDate holds something.
QString BirthLine(const TContactData& c)
{
  return QStringLiteral("Geb.: ") + c.BirthDate + QLatin1Char(' ') + AgeText(c.BirthDate, true);
}

// TelNames and TelNumbers run in parallel: i, from 0 to 4, picks a number and its own caption.
QString PhoneLine(const TContactData& c, int i)
{
  return c.TelNames[i] + QStringLiteral(": ") + c.TelNumbers[i];
}

} // namespace

QFont CardFont(bool bold)
{
  QFont font(QStringLiteral("Tahoma"));
  font.setPointSize(8);
  font.setBold(bold);
  return font;
}

int DrawContactCard(QImage& bitmap, const TContactData& c)
{
  const QFont normal = CardFont(false);
  const QFont bold = CardFont(true);
  // Measure against an image of the same resolution as the card, so widths agree.
  QImage probe(1, 1, QImage::Format_RGB32);
  const QFontMetrics fm(normal, &probe);

  // Whatever the second pass draws needs its twin here under the same condition, otherwise a long
  // line can be cut at the right edge. The e-mail and web values count in full although only their
  // captions are painted, which leaves room for the link labels.
  QStringList measured;
  if (!c.Firma.isEmpty())
    measured << c.Firma;
  measured << NameLine(c);
  if (!c.BirthDate.isEmpty())
    measured << BirthLine(c);
  measured << QStringLiteral("Kategorie: ") + c.Category << QStringLiteral("Priorität: ") + c.Priority
           << TextLines(c.Street) << c.PLZ + QLatin1Char(' ') + c.Place;
  if (!c.State.isEmpty())
    measured << c.State;
  measured << c.Country;
  for (int i = 0; i < 5; ++i)
    if (!c.TelNumbers[i].isEmpty())
      measured << PhoneLine(c, i);
  if (!c.EMail.isEmpty())
    measured << QStringLiteral("E-Mail: ") + c.EMail;
  if (!c.Website.isEmpty())
    measured << QStringLiteral("Webseite: ") + c.Website;
  // The dates at the foot and the headings count too: a contact of short lines had its
  // card cut through "Aktualisiert: 17.12.2026".
  measured << QStringLiteral("Ersteintrag: ") + c.Create << QStringLiteral("Aktualisiert: ") + c.Update;
  // The floor of 100 gives even a contact of very short lines a card 112 pixels wide.
  int widest = 100;
  for (const QString& line : measured)
    widest = qMax(widest, fm.horizontalAdvance(line));
  const QFontMetrics boldMetrics(bold, &probe);
  for (const char* head : {"Anschrift:", "Kommunikation:", "Internet:"})
    widest = qMax(widest, boldMetrics.horizontalAdvance(QString::fromLatin1(head)));

  bitmap = QImage(widest + 12, CardHeight, QImage::Format_RGB32);
  bitmap.fill(Qt::white);
  QPainter p(&bitmap);
  p.setPen(Qt::black);
  p.setFont(normal);
  const int lineHeight = fm.height();
  // drawText clips to the rectangle it is given, so a line wider than the measured width would
  // lose its end.
  auto text = [&](int y, const QString& s) {
    p.drawText(QRect(0, y, bitmap.width(), lineHeight), Qt::AlignLeft | Qt::AlignTop, s);
  };
  // Font and pen go back to normal and black at the end, because the text calls that follow set
  // neither.
  auto heading = [&](int y, const QString& s) {
    p.setFont(bold);
    p.setPen(QColor(HeadingColor));
    text(y, s);
    p.setFont(normal);
    p.setPen(Qt::black);
  };

  // With no company, birth date or state and a street of one line, the name stands at 15, category
  // at 35, priority at 50, the heading at 70, street at 90, place at 105 and country at 120.
  int y = 15;
  if (!c.Firma.isEmpty()) {
    text(y, c.Firma);
    y += 15;
  }
  text(y, NameLine(c));
  y += 15;
  if (!c.BirthDate.isEmpty()) {
    text(y, BirthLine(c));
    y += 15;
  }
  y += 5;
  text(y, QStringLiteral("Kategorie: ") + c.Category);
  y += 15;
  text(y, QStringLiteral("Priorität: ") + c.Priority);
  y += 20;
  heading(y, QStringLiteral("Anschrift:"));
  y += 20;
  // A street of several lines (an import's "Hauptstraße 2" / "Hinterhof") shows each of
  // them, and what follows moves down.
  for (const QString& line : TextLines(c.Street)) {
    text(y, line);
    y += 15;
  }
  text(y, c.PLZ + QLatin1Char(' ') + c.Place);
  y += 15;
  if (!c.State.isEmpty()) {
    text(y, c.State);
    y += 15;
  }
  text(y, c.Country);

  // From here w is the top of the next block. A block without content leaves it alone, so the
  // following one moves up into its place.
  int w = y + 20;
  bool anyPhone = false;
  for (int i = 0; i < 5; ++i)
    anyPhone = anyPhone || !c.TelNumbers[i].isEmpty();
  if (anyPhone) {
    heading(w, QStringLiteral("Kommunikation:"));
    int line = w;
    for (int i = 0; i < 5; ++i)
      if (!c.TelNumbers[i].isEmpty()) {
        // line still equals w only before the first number, which therefore gets the larger gap
        // below the heading. With w = 140 two numbers land at 160 and 175, and the next block
        // starts at 195.
        line += (line == w) ? 20 : 15;
        text(line, PhoneLine(c, i));
      }
    w = line + 20;
  }
  if (!c.EMail.isEmpty() || !c.Website.isEmpty()) {
    heading(w, QStringLiteral("Internet:"));
    int line = w + 20;
    if (!c.EMail.isEmpty()) {
      const QString label = QStringLiteral("E-Mail: ");
      text(line, label);
      // The position is in card pixels, directly behind the painted caption and at the top of its
      // line.
      EMailLinkPos = QPoint(fm.horizontalAdvance(label), line);
      line += 15;
    }
    if (!c.Website.isEmpty()) {
      const QString label = QStringLiteral("Webseite: ");
      text(line, label);
      WebLinkPos = QPoint(fm.horizontalAdvance(label), line);
      line += 15;
    }
    w = line + 5;
  }
  p.setPen(QColor(FooterColor));
  text(w, QStringLiteral("Ersteintrag: ") + c.Create);
  text(w + 15, QStringLiteral("Aktualisiert: ") + c.Update);
  // The two date lines take 15 each: with w = 140 they stand at 140 and 155, and 170 is returned.
  return w + 30;
}

int DrawContactCard(QImage& bitmap)
{
  return DrawContactCard(bitmap, CurrentContact);
}

QString ShortPath(const QString& path, int width)
{
  QImage probe(1, 1, QImage::Format_RGB32);
  const QFontMetrics fm(CardFont(true), &probe);
  if (fm.horizontalAdvance(path) <= width)
    return path;
  QStringList parts = path.split(QLatin1Char('/'));
  // An absolute path splits into an empty first part. Left in, it would use up the first round of
  // the loop and give ".../a/b" for "/a/b", longer than the path that already did not fit.
  const bool absolute = path.startsWith(QLatin1Char('/'));
  if (absolute)
    parts.removeFirst();
  // Drop leading folders one by one; the last name always stays.
  while (parts.size() > 1) {
    parts.removeFirst();
    const QString candidate = QStringLiteral(".../") + parts.join(QLatin1Char('/'));
    // For "/a/bb/c" the candidates are ".../bb/c" and then ".../c". The last one is returned in
    // any case, cut at its right end if it is still too wide.
    if (fm.horizontalAdvance(candidate) <= width || parts.size() == 1)
      return fm.horizontalAdvance(candidate) <= width
                 ? candidate
                 : fm.elidedText(candidate, Qt::ElideRight, qMax(width, 0));
  }
  // Reached only by a path of a single name, which has no folder to drop.
  return fm.elidedText(path, Qt::ElideRight, qMax(width, 0));
}

QString ShortDocumentPath(const QString& path, int width)
{
  const qsizetype at = path.lastIndexOf(QStringLiteral("Dokumente"));
  // "/home/a/Dokumente/Hof/" has 22 characters and at = 8, so 13 are taken: "Dokumente/Hof". A
  // path without "Dokumente" goes on whole.
  const QString part = at < 0 ? path : path.mid(at, path.size() - at - 1);
  return ShortPath(part, width);
}
