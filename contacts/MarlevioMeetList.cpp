/*
 * Turns contact records into rows of six texts, reads rows back into records and paints them.
 * MeetCells fixes the order of the cells, and SetMeetColumns, RowMeet and PaintMeetRow address the
 * same cells by number, so a change of order must be made in all four. The painter takes its texts
 * from the row item and not from a record.
 */
#include "MarlevioMeetList.h"

#include "VistaDraw.h"

#include <QPainter>

namespace {

QString WrappedNote(QString note)
{
  // The carriage returns go first, so that a pair of return and line feed ends as one blank:
  // "a\r\nb" becomes "a b".
  note.remove(QLatin1Char('\r'));
  note.replace(QLatin1Char('\n'), QLatin1Char(' '));
  return note;
}

QStringList MeetCells(const TMeetData& m)
{
  return {m.Date, m.Time, m.Typ, m.Way, m.User, m.Note};
}

} // namespace

TMarlevioMeetList::TMarlevioMeetList(QWidget* parent) : TMarlevioRowList(RowHeight, 6, parent)
{
  SetStyle(TStyle::sBLUE);
  SetMeetColumns();
}

void TMarlevioMeetList::SetMeetColumns()
{
  SetColumns({QStringLiteral("Datum"), QStringLiteral("Uhrzeit"), QStringLiteral("Typ"), QString(),
              QStringLiteral("Benutzer"), QStringLiteral("Vermerk")},
             {70, 50, 80, 20, 120, 283});
}

QTreeWidgetItem* TMarlevioMeetList::AppendRow(const TMeetData& entry)
{
  return AppendCells(MeetCells(entry));
}

void TMarlevioMeetList::SetRow(QTreeWidgetItem* item, const TMeetData& entry)
{
  SetCells(item, MeetCells(entry));
}

TMeetData TMarlevioMeetList::RowMeet(const QTreeWidgetItem* item)
{
  TMeetData m;
  // A null item gives a default record, so callers may pass the current row without testing it.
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
  p.save();
  PaintRowBack(p, rect, rowIndex, selected);
  p.setFont(font());
  p.setPen(Qt::black);
  ForEachRowCell(rect, [&](int i, const QRect& clip, const QRect& text) {
    p.setClipRect(clip);
    // Column 3 holds the direction as a word, which RowMeet reads back, but only its picture is
    // drawn; another word leaves the cell blank.
    if (i == 3) {
      const QImage icon = WayIcon(item->text(3));
      if (!icon.isNull())
        p.drawImage(QPoint(clip.left() + 6, rect.top() + 2), icon);
    } else if (i == 5) {
      p.drawText(text, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, WrappedNote(item->text(5)));
    } else {
      p.drawText(text, int(ColumnAlignment(i)) | Qt::AlignTop | Qt::TextSingleLine,
                 FitCellText(p.fontMetrics(), item->text(i), text.width()));
    }
  });
  p.restore();
}
