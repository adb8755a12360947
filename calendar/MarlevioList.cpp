/*
 * Paints today's appointments as rows of five lines, each with a symbol, and keeps them in step
 * with the clock. FillTodayTerms loads the items and sorts them by start; PaintRow gets one item's
 * text, has PaintItemGround turn it into a TTermItem and draws the lines from that. The timer runs
 * Tick each second, and its repaint is what lets a row's strip change with the time.
 */
#include "MarlevioList.h"

#include "FuncUnit.h"
#include "Guard.h"
#include "Services.h"
#include "TermIcons.h"
#include "VistaDraw.h"

#include <QPainter>

namespace {

constexpr TColor TextColor = 0x7C5E4B;  // #4B5E7C
constexpr TColor LineColor = 0xC6B8AA;  // #AAB8C6
constexpr TColor SelectedLineColor = 0x7C5E4B;

constexpr int IconX = 8;
constexpr int TextX = 23;
constexpr const char* IconNames[] = {"CVLIST_TERM", "CVLIST_TIME", "CVLIST_CONT", "CVLIST_NOTA",
                                     "CVLIST_MIND"};
// Lines are 13 pixels apart, and each text starts one pixel above its symbol.
constexpr int IconY[] = {3, 16, 29, 42, 55};
constexpr int TextY[] = {2, 15, 28, 41, 54};

// Today's items carry six fields after the ID: date, start, duration, contact, note,
// reminder.
constexpr int ListFields = 6;

} // namespace

TMarlevioList::TMarlevioList(QWidget* parent) : TTermListBase(RowHeight, parent)
{
  FTimer.setInterval(1000);
  GuardedConnect(&FTimer, &QTimer::timeout, this, [this] { Tick(); });
  FTimer.start();
}

void TMarlevioList::Tick()
{
  // The rows are painted on the viewport of the scroll area, so the update has to go there and not
  // to the list widget itself.
  if (FAutoUpdate)
    viewport()->update();
}

QRect TMarlevioList::StripRect(const QRect& row, TTermState state)
{
  return QRect(row.left(), row.top(), state == TTermState::tsRunning ? 7 : 5, row.height());
}

void TMarlevioList::PaintRow(QPainter& p, const QRect& r, int index, const QString& text,
                             bool selected) const
{
  const TTermItem item = PaintItemGround(p, r, index, text, selected, ListFields, &StripRect);

  for (int i = 0; i < 5; ++i)
    DrawTermIcon(p, QPoint(r.left() + IconX, r.top() + IconY[i]), IconNames[i]);

  const QColor textColor = selected ? QColor(Qt::black) : TColorToQColor(TextColor);
  // Start and duration, fields 1 and 2, have no line of their own; SpanText() supplies the time
  // line, the one drawn bold below.
  const QString lines[] = {item.Field(0), item.SpanText(), item.Field(3), item.Field(4),
                           item.Field(5)};
  for (int i = 0; i < 5; ++i)
    DrawTermText(p, QPoint(r.left() + TextX, r.top() + TextY[i]), lines[i],
                 TahomaFont(8, i == 1), textColor, r.right() - 4);

  PaintListRowLines(p, r, index, selected ? SelectedLineColor : LineColor);
}

void FillTodayTerms(TMarlevioList& list)
{
  // Read before the list is touched, so a failure here leaves before SetItems can replace the old
  // rows.
  const QStringList items = TodayTermItems(ClockToday());
  list.SetItems(items);
  list.SortTermsList();
}

QString TermsLegendText(int n)
{
  if (n <= 0)
    return QStringLiteral("Es liegen keine Termine vor");
  if (n == 1)
    return QStringLiteral("Es liegt 1 Termin vor");
  return QStringLiteral("Es liegen %1 Termine vor").arg(n);
}
