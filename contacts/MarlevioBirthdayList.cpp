/*
 * Keeps each birthday as a whole record inside its list item and paints it in two lines. AddEntry
 * puts the name into the item's text and the record into Qt::UserRole; Entry reads the record back
 * for painting and sorting. PaintRow adds the list's own state, including the day set with
 * SetToday, and leaves the drawing to the static PaintEntry, which needs no list.
 */
#include "MarlevioBirthdayList.h"

#include "VistaDraw.h"

#include <QPainter>

#include <algorithm>

namespace {

// A TColor holds blue in the high byte and red in the low one: 8150603 is 0x7C5E4B, so red is 0x4B
// = 75, green 0x5E = 94 and blue 0x7C = 124.
constexpr TColor EntryText = 8150603;      // 75, 94, 124
constexpr TColor DividerColor = 15394529;  // 225, 230, 234
constexpr TColor BorderColor = 13023658;   // 170, 185, 198
constexpr TColor BorderSelected = 8150603; // 75, 94, 124

} // namespace

TMarlevioBirthdayList::TMarlevioBirthdayList(QWidget* parent) : TVistaDrawnList(RowHeight, parent)
{
  setFrameShape(QFrame::StyledPanel);
  setFrameShadow(QFrame::Sunken);
  setFont(TahomaFont(8));
  setSelectionMode(QAbstractItemView::SingleSelection);
  QPalette pal = palette();
  pal.setColor(QPalette::Base, Qt::white);
  setPalette(pal);
}

void TMarlevioBirthdayList::PaintRow(QPainter& p, const QRect& rect, int index, const QString&, bool selected) const
{
  PaintEntry(p, rect, Entry(index), index, selected, Focused(), DrawMods(), FToday);
}

void TMarlevioBirthdayList::AddEntry(const TBirthdayEntry& entry)
{
  auto* item = new QListWidgetItem(entry.Name, this);
  item->setData(Qt::UserRole, QVariant::fromValue(entry));
}

TBirthdayEntry TMarlevioBirthdayList::Entry(int index) const
{
  const QListWidgetItem* it = item(index);
  // QListWidget::item gives null for an index outside the list, which becomes a default entry
  // here.
  return it ? it->data(Qt::UserRole).value<TBirthdayEntry>() : TBirthdayEntry();
}

QList<TBirthdayEntry> TMarlevioBirthdayList::Entries() const
{
  QList<TBirthdayEntry> entries;
  for (int i = 0; i < count(); ++i)
    entries << Entry(i);
  return entries;
}

void TMarlevioBirthdayList::SortBirthdayList()
{
  QList<TBirthdayEntry> entries = Entries();
  // The stable sort leaves entries with the same Next in the order they had before.
  std::stable_sort(entries.begin(), entries.end(),
                   [](const TBirthdayEntry& a, const TBirthdayEntry& b) { return a.Next < b.Next; });
  setUpdatesEnabled(false);
  // This deletes the items and the selection with them, so the entries had to be copied out first,
  // and item pointers from before the sort are no longer valid.
  clear();
  for (const TBirthdayEntry& e : entries)
    AddEntry(e);
  setUpdatesEnabled(true);
}

void TMarlevioBirthdayList::PaintEntry(QPainter& p, const QRect& rect, const TBirthdayEntry& entry, int index,
                                       bool selected, bool focused, bool drawMods, const QDate& today)
{
  p.save();
  PaintListRowGround(p, rect, index, selected, focused, drawMods);
  const QColor text = selected ? QColor(Qt::black) : TColorToQColor(EntryText);
  p.setPen(text);
  const QFont bold = TahomaFont(8, true), regular = TahomaFont(8);
  const QFontMetrics boldMetrics(bold), metrics(regular);
  // Texts too long for the row end in "..." inside it; the date line makes room for the
  // phone number at the right.
  p.setFont(bold);
  DrawTextLine(p, rect.left() + 4, rect.top() + 2, entry.Name, rect.right() - 4);
  p.setFont(regular);
  int dateRight = rect.right() - 4;
  if (!entry.Phone.trimmed().isEmpty()) {
    const int w = metrics.horizontalAdvance(entry.Phone);
    // The phone number ends four pixels before the right edge. In a row from 0 to 199 with a
    // number 60 wide, x is 199 + 1 - 4 - 60 = 136; an icon 10 wide then starts at 122, and the
    // date line must end by 118.
    const int x = rect.right() + 1 - 4 - w;
    p.drawText(x, rect.top() + 20 + metrics.ascent(), entry.Phone);
    const QImage& icon = KeyedResImage(QStringLiteral("BIRTH_PHONE"));
    p.drawImage(QPoint(x - 4 - icon.width(), rect.top() + 22), icon);
    dateRight = x - 4 - icon.width() - 4;
  }
  DrawTextLine(p, rect.left() + 4, rect.top() + 20, BirthdayDateLine(entry, today), dateRight);
  if (!selected) {
    p.setPen(TColorToQColor(DividerColor));
    p.drawLine(rect.left(), rect.top() + 18, rect.right(), rect.top() + 18);
  }
  PaintListRowLines(p, rect, index, selected ? BorderSelected : BorderColor);
  p.restore();
}
