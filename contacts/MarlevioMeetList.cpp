#include "MarlevioMeetList.h"

#include "RowHeightDelegate.h"
#include "VistaDraw.h"

#include <QPainter>

namespace {

constexpr QRgb SeparatorSelected = qRgb(75, 94, 124);   // 8150603
constexpr QRgb SeparatorNormal = qRgb(170, 185, 198);   // 13023658
constexpr QRgb StripeRow = 0xF0F0F0;

QString WrappedNote(QString note)
{
  note.remove(QLatin1Char('\r'));
  note.replace(QLatin1Char('\n'), QLatin1Char(' '));
  return note;
}

} // namespace

TMarlevioMeetList::TMarlevioMeetList(QWidget* parent) : TVistaListView(parent)
{
  setItemDelegate(new TRowHeightDelegate(RowHeight, this));
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  SetStyle(TStyle::sBLUE);
  SetMeetColumns();
}

void TMarlevioMeetList::SetDrawMods(bool value)
{
  FDrawMods = value;
  viewport()->update();
}

void TMarlevioMeetList::SetMeetColumns()
{
  SetColumns({QStringLiteral("Datum"), QStringLiteral("Uhrzeit"), QStringLiteral("Typ"), QString(),
              QStringLiteral("Benutzer"), QStringLiteral("Vermerk")},
             {70, 50, 80, 20, 120, 283});
}

namespace {

QStringList MeetCells(const TMeetData& m)
{
  return {m.Date, m.Time, m.Typ, m.Way, m.User, m.Note};
}

void FillItem(QTreeWidgetItem* item, const QStringList& cells)
{
  for (int c = 0; c < 6; ++c)
    item->setText(c, cells.value(c));
}

} // namespace

void TMarlevioMeetList::SetRows(const QList<QStringList>& rows)
{
  clear();
  QList<QTreeWidgetItem*> items;
  items.reserve(rows.size());
  for (const QStringList& row : rows) {
    auto* item = new QTreeWidgetItem;
    FillItem(item, row);
    items.append(item);
  }
  addTopLevelItems(items);
}

QTreeWidgetItem* TMarlevioMeetList::AppendRow(const TMeetData& entry)
{
  auto* item = new QTreeWidgetItem;
  FillItem(item, MeetCells(entry));
  addTopLevelItem(item);
  return item;
}

void TMarlevioMeetList::SetRow(QTreeWidgetItem* item, const TMeetData& entry)
{
  FillItem(item, MeetCells(entry));
}

TMeetData TMarlevioMeetList::RowMeet(const QTreeWidgetItem* item)
{
  TMeetData m;
  if (!item)
    return m;
  m.Date = item->text(0).left(10);
  m.Time = item->text(1).left(5);
  m.Typ = item->text(2).left(30);
  m.Way = item->text(3).left(10);
  m.User = item->text(4).left(60);
  m.Note = item->text(5).left(100);
  return m;
}

QList<int> TMarlevioMeetList::SelectedRows() const
{
  QList<int> rows;
  for (int i = 0; i < topLevelItemCount(); ++i)
    if (topLevelItem(i)->isSelected())
      rows.append(i);
  return rows;
}

QImage TMarlevioMeetList::WayIcon(const QString& way)
{
  if (way == QLatin1String("Eingang"))
    return KeyedResImage(QStringLiteral("CVML_IN"));
  if (way == QLatin1String("Ausgang"))
    return KeyedResImage(QStringLiteral("CVML_OUT"));
  return {};
}

void TMarlevioMeetList::PaintMeetRow(QPainter& p, const QRect& rect, const QTreeWidgetItem* item, int rowIndex,
                                     bool selected) const
{
  if (!item)
    return;
  if (selected) {
    const auto [top, bottom] = RowColors(true);
    FillGradientV(p, rect, TColorToQColor(top), TColorToQColor(bottom));
  } else {
    p.fillRect(rect, QColor(FDrawMods && rowIndex % 2 == 1 ? StripeRow : 0xFFFFFF));
  }
  p.save();
  p.setPen(QColor(selected ? SeparatorSelected : SeparatorNormal));
  p.drawLine(rect.left(), rect.bottom() - 2, rect.right(), rect.bottom() - 2);
  p.setFont(font());
  p.setPen(Qt::black);
  int left = rect.left() - header()->offset();
  for (int i = 0; i < columnCount(); ++i) {
    const int w = columnWidth(i);
    const QRect text(QPoint(left + 6, rect.top() + 1), QPoint(left + w - 1, rect.bottom()));
    p.setClipRect(QRect(left, rect.top(), w, rect.height() - 3));
    if (i == 3) {
      const QImage icon = WayIcon(item->text(3));
      if (!icon.isNull())
        p.drawImage(QPoint(left + 6, rect.top() + 2), icon);
    } else if (i == 5) {
      p.drawText(text, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, WrappedNote(item->text(5)));
    } else {
      p.drawText(text, int(ColumnAlignment(i)) | Qt::AlignTop | Qt::TextSingleLine, item->text(i));
    }
    left += w;
  }
  p.restore();
}

void TMarlevioMeetList::drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
  const bool selected = selectionModel() && selectionModel()->isSelected(index);
  PaintMeetRow(*painter, QRect(0, option.rect.top(), viewport()->width(), option.rect.height()), itemFromIndex(index),
               index.row(), selected);
}
