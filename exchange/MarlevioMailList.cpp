#include "MarlevioMailList.h"

#include "MailRules.h"
#include "VistaDefs.h"
#include "VistaDraw.h"

#include <QPainter>
#include <QStyledItemDelegate>

namespace {

constexpr TColor RowOdd = 0xF0F0F0;          // $00F0F0F0
constexpr TColor NameText = 0x7C5E4B;         // $007C5E4B
constexpr TColor AddressText = 0x006A00;      // $00006A00
constexpr TColor AddressSelected = 0x004600;  // $00004600
constexpr TColor LineColor = 0xC6B9AA;        // $00C6B9AA
constexpr TColor LineSelected = 0x7C5E4B;     // $007C5E4B

class TMailItemDelegate : public QStyledItemDelegate {
public:
  explicit TMailItemDelegate(TMarlevioMailList* list) : QStyledItemDelegate(list), FList(list) {}

  QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override
  {
    return {100, FList->ItemHeight()};
  }

  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
  {
    const bool selected = option.state & QStyle::State_Selected;
    TMarlevioMailList::DrawMailItem(*p, option.rect, index.data().toString(), index.row(), selected,
                                    FList->Focused(), FList->DrawMods());
  }

private:
  TMarlevioMailList* FList;
};

// Folds a-z only, as the list box's search does.
QString FoldAscii(const QString& s)
{
  QString r = s;
  for (QChar& c : r)
    if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
      c = QChar(c.unicode() - 32);
  return r;
}

} // namespace

TMarlevioMailList::TMarlevioMailList(QWidget* parent) : TGuarded<QListWidget>(parent)
{
  setItemDelegate(new TMailItemDelegate(this));
  setUniformItemSizes(true);
  setFrameShape(QFrame::StyledPanel);
  setFrameShadow(QFrame::Sunken);
  setFont(TahomaFont(8));
  QPalette pal = palette();
  pal.setColor(QPalette::Base, Qt::white);
  setPalette(pal);
}

void TMarlevioMailList::SetDrawMods(bool value)
{
  if (FDrawMods != value) {
    FDrawMods = value;
    viewport()->update();
  }
}

void TMarlevioMailList::SetFocusedFlag(bool value)
{
  if (FFocused != value) {
    FFocused = value;
    viewport()->update();
  }
}

void TMarlevioMailList::SetItemHeight(int value)
{
  if (FItemHeight != value) {
    FItemHeight = value;
    doItemsLayout();
    viewport()->update();
  }
}

QStringList TMarlevioMailList::Items() const
{
  QStringList items;
  for (int i = 0; i < count(); ++i)
    items << item(i)->text();
  return items;
}

void TMarlevioMailList::SetItems(const QStringList& items)
{
  setUpdatesEnabled(false);
  clear();
  addItems(items);
  setUpdatesEnabled(true);
}

int TMarlevioMailList::IndexOfText(const QString& text) const
{
  const QString key = FoldAscii(text);
  for (int i = 0; i < count(); ++i)
    if (FoldAscii(item(i)->text()) == key)
      return i;
  return -1;
}

QList<int> TMarlevioMailList::SelectedRows() const
{
  QList<int> rows;
  for (int i = 0; i < count(); ++i)
    if (item(i)->isSelected())
      rows << i;
  return rows;
}

void TMarlevioMailList::DrawMailItem(QPainter& p, const QRect& rect, const QString& item, int index,
                                     bool selected, bool focused, bool drawMods)
{
  const TRecipient r = SplitRecipientItem(item);
  p.save();
  if (selected) {
    const auto [top, bottom] = SelectionGradient(focused);
    FillGradientV(p, rect, TColorToQColor(top), TColorToQColor(bottom));
  } else {
    p.fillRect(rect, TColorToQColor(drawMods && index % 2 == 1 ? RowOdd : 0xFFFFFF));
  }
  // The person icon is keyed on its top-left pixel; the mail icon is drawn as it is.
  p.drawImage(QPoint(rect.left() + 4, rect.top() + 2), KeyedResImage(QStringLiteral("CVMLIST_NAME")));
  p.drawImage(QPoint(rect.left() + 4, rect.top() + 19), ResImage(QStringLiteral("CVMLIST_MAIL")));
  const QFont font = TahomaFont(8);
  const QFontMetrics metrics(font);
  p.setFont(font);
  p.setPen(selected ? QColor(Qt::black) : TColorToQColor(NameText));
  // A long name or address ends in "..." before the row's edge.
  DrawTextLine(p, rect.left() + 24, rect.top() + 2, r.Name, rect.right() - 4);
  p.setPen(TColorToQColor(selected ? AddressSelected : AddressText));
  DrawTextLine(p, rect.left() + 24, rect.top() + 18, r.Address, rect.right() - 4);
  p.setPen(TColorToQColor(selected ? LineSelected : LineColor));
  if (index > 0)
    p.drawLine(rect.left(), rect.top() - 1, rect.right(), rect.top() - 1);
  p.drawLine(rect.left(), rect.bottom(), rect.right(), rect.bottom());
  p.restore();
}

void TMarlevioMailList::focusInEvent(QFocusEvent* e)
{
  SetFocusedFlag(true);
  QListWidget::focusInEvent(e);
}

void TMarlevioMailList::focusOutEvent(QFocusEvent* e)
{
  SetFocusedFlag(false);
  QListWidget::focusOutEvent(e);
}
