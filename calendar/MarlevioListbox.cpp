/*
 * Paints appointments as compact rows of two lines in two columns: date and time span on the left,
 * contact and note on the right. PaintRow takes an item's text, lets PaintItemGround lay the
 * ground and parse it, and then adds symbols, texts and lines on top. StripRect is handed over as
 * a function, so the shared painting code can ask for this list's own strip width.
 */
#include "MarlevioListbox.h"

#include "Services.h"
#include "TermIcons.h"
#include "VistaDraw.h"

#include <QPainter>

namespace {

constexpr TColor ListboxTextColor = 8150603;      // #4B5E7C
constexpr TColor SeparatorColor = 15394529; // #E1E6EA
constexpr TColor ListboxLineColor = 13023658;      // #AAB9C6
constexpr TColor ListboxSelectedLineColor = 8150603;

// Each text position is its symbol's position moved 16 pixels right and 1 up: (124, 21) becomes
// (140, 20).
constexpr QPoint TermIconPos(8, 3);
constexpr QPoint TimeIconPos(8, 21);
constexpr QPoint ContIconPos(124, 3);
constexpr QPoint NotaIconPos(124, 21);
constexpr QPoint DatePos(24, 2);
constexpr QPoint SpanPos(24, 20);
constexpr QPoint ContactPos(140, 2);
constexpr QPoint NotePos(140, 20);
constexpr int SeparatorLeft = 6;
constexpr int SeparatorY = 18;

// The listbox item carries five fields after the ID: date, start, duration, contact, note.
constexpr int ListboxFields = 5;

} // namespace

TMarlevioListbox::TMarlevioListbox(QWidget* parent) : TTermListBase(RowHeight, parent) {}

QRect TMarlevioListbox::StripRect(const QRect& row, TTermState state)
{
  // Even the wide strip covers only x 0 to 7, so it ends just before the left symbols at x 8.
  return QRect(row.left(), row.top(), state == TTermState::tsRunning ? 8 : 6, row.height());
}

void TMarlevioListbox::PaintRow(QPainter& p, const QRect& r, int index, const QString& text,
                                bool selected) const
{
  // Has to come first, since the ground would cover anything drawn before it.
  const TTermItem item = PaintItemGround(p, r, index, text, selected, ListboxFields, &StripRect);

  const QPoint origin = r.topLeft();
  DrawTermIcon(p, origin + TermIconPos, "CVLISTBOX_TERM");
  DrawTermIcon(p, origin + TimeIconPos, "CVLISTBOX_TIME");
  DrawTermIcon(p, origin + ContIconPos, "CVLISTBOX_CONT");
  DrawTermIcon(p, origin + NotaIconPos, "CVLISTBOX_NOTA");

  const QColor textColor = selected ? QColor(Qt::black) : TColorToQColor(ListboxTextColor);
  // The date and times stop before the contact's symbol; contact and note before the
  // row's edge.
  const int leftColumnEnd = r.left() + ContIconPos.x() - 3;
  DrawTermText(p, origin + DatePos, item.Field(0), TahomaFont(8), textColor, leftColumnEnd);
  DrawTermText(p, origin + SpanPos, item.SpanText(), TahomaFont(8, true), textColor, leftColumnEnd);
  DrawTermText(p, origin + ContactPos, item.Field(3), TahomaFont(8), textColor, r.right() - 4);
  DrawTermText(p, origin + NotePos, item.Field(4), TahomaFont(8), textColor, r.right() - 4);

  // The thin line between the row's two text lines is left out on a selected row.
  if (!selected) {
    p.setPen(QPen(TColorToQColor(SeparatorColor), 1));
    p.drawLine(r.left() + SeparatorLeft, r.top() + SeparatorY, r.right(), r.top() + SeparatorY);
  }
  PaintListRowLines(p, r, index, selected ? ListboxSelectedLineColor : ListboxLineColor);
}
