#include "MarlevioBirthdayList.h"

#include "VistaDraw.h"

#include <QPainter>
#include <QStyledItemDelegate>

#include <algorithm>

namespace {

constexpr TColor EntryOdd = 15790320;      // 240, 240, 240
constexpr TColor EntryText = 8150603;      // 75, 94, 124
constexpr TColor DividerColor = 15394529;  // 225, 230, 234
constexpr TColor BorderColor = 13023658;   // 170, 185, 198
constexpr TColor BorderSelected = 8150603; // 75, 94, 124

class TBirthdayDelegate : public QStyledItemDelegate {
public:
  explicit TBirthdayDelegate(TMarlevioBirthdayList* list) : QStyledItemDelegate(list), FList(list) {}

  QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override
  {
    return {100, TMarlevioBirthdayList::ItemHeight};
  }

  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
  {
    const bool selected = option.state & QStyle::State_Selected;
    TMarlevioBirthdayList::PaintEntry(*p, option.rect, FList->Entry(index.row()), index.row(), selected,
                                      FList->Focused(), FList->DrawMods(), FList->Today());
  }

private:
  TMarlevioBirthdayList* FList;
};

} // namespace

TMarlevioBirthdayList::TMarlevioBirthdayList(QWidget* parent) : TGuarded<QListWidget>(parent)
{
  setItemDelegate(new TBirthdayDelegate(this));
  setUniformItemSizes(true);
  setFrameShape(QFrame::StyledPanel);
  setFrameShadow(QFrame::Sunken);
  setFont(TahomaFont(8));
  setSelectionMode(QAbstractItemView::SingleSelection);
  QPalette pal = palette();
  pal.setColor(QPalette::Base, Qt::white);
  setPalette(pal);
}

void TMarlevioBirthdayList::SetDrawMods(bool value)
{
  if (FDrawMods != value) {
    FDrawMods = value;
    viewport()->update();
  }
}

void TMarlevioBirthdayList::SetFocusedState(bool value)
{
  if (FFocused != value) {
    FFocused = value;
    viewport()->update();
  }
}

void TMarlevioBirthdayList::focusInEvent(QFocusEvent* e)
{
  SetFocusedState(true);
  QListWidget::focusInEvent(e);
}

void TMarlevioBirthdayList::focusOutEvent(QFocusEvent* e)
{
  SetFocusedState(false);
  QListWidget::focusOutEvent(e);
}

void TMarlevioBirthdayList::AddEntry(const TBirthdayEntry& entry)
{
  auto* item = new QListWidgetItem(entry.Name, this);
  item->setData(Qt::UserRole, QVariant::fromValue(entry));
}

TBirthdayEntry TMarlevioBirthdayList::Entry(int index) const
{
  const QListWidgetItem* it = item(index);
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
  std::stable_sort(entries.begin(), entries.end(),
                   [](const TBirthdayEntry& a, const TBirthdayEntry& b) { return a.Next < b.Next; });
  setUpdatesEnabled(false);
  clear();
  for (const TBirthdayEntry& e : entries)
    AddEntry(e);
  setUpdatesEnabled(true);
}

void TMarlevioBirthdayList::PaintEntry(QPainter& p, const QRect& rect, const TBirthdayEntry& entry, int index,
                                       bool selected, bool focused, bool drawMods, const QDate& today)
{
  p.save();
  if (selected) {
    const auto [top, bottom] = SelectionGradient(focused);
    FillGradientV(p, rect, TColorToQColor(top), TColorToQColor(bottom));
  } else {
    p.fillRect(rect, TColorToQColor(drawMods && index % 2 == 1 ? EntryOdd : 0xFFFFFF));
  }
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
  p.setPen(TColorToQColor(selected ? BorderSelected : BorderColor));
  if (index > 0)
    p.drawLine(rect.left(), rect.top() - 1, rect.right(), rect.top() - 1);
  p.drawLine(rect.left(), rect.bottom(), rect.right(), rect.bottom());
  p.restore();
}
