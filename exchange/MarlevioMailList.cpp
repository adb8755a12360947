/*
 * Draws and searches a list whose items are "name#address" texts. PaintRow passes the list's focus
 * and drawing state to the static DrawMailItem, which splits the text and paints it on two lines;
 * being static, it can also draw an item without a list object. The search and the selection query
 * walk the rows from the top.
 */
#include "MarlevioMailList.h"

#include "MailRules.h"
#include "VistaDefs.h"
#include "VistaDraw.h"

#include <QPainter>

namespace {

constexpr TColor NameText = 0x7C5E4B;         // $007C5E4B
constexpr TColor AddressText = 0x006A00;      // $00006A00
constexpr TColor AddressSelected = 0x004600;  // $00004600
constexpr TColor LineColor = 0xC6B9AA;        // $00C6B9AA
constexpr TColor LineSelected = 0x7C5E4B;     // $007C5E4B

// Folds a-z only, as the list box's search does.
QString FoldAscii(const QString& s)
{
  // The distance between small and capital ASCII letters is 32, so "a" (97) becomes "A" (65),
  // while "ä" lies outside the range and stays.
  QString r = s;
  for (QChar& c : r)
    if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
      c = QChar(c.unicode() - 32);
  return r;
}

} // namespace

TMarlevioMailList::TMarlevioMailList(QWidget* parent) : TVistaDrawnList(DefaultItemHeight, parent)
{
  setFrameShape(QFrame::StyledPanel);
  setFrameShadow(QFrame::Sunken);
  setFont(TahomaFont(8));
  QPalette pal = palette();
  pal.setColor(QPalette::Base, Qt::white);
  setPalette(pal);
}

void TMarlevioMailList::PaintRow(QPainter& p, const QRect& rect, int index, const QString& item, bool selected) const
{
  DrawMailItem(p, rect, item, index, selected, Focused(), DrawMods());
}

int TMarlevioMailList::IndexOfText(const QString& text) const
{
  // The key is folded once before the loop. The whole item including "#" and address must match;
  // with duplicates the topmost row is returned, and -1 means that none matched.
  const QString key = FoldAscii(text);
  for (int i = 0; i < count(); ++i)
    if (FoldAscii(item(i)->text()) == key)
      return i;
  return -1;
}

QList<int> TMarlevioMailList::SelectedRows() const
{
  // Rows come out in ascending order, so a caller that removes them by index has to start from the
  // last one.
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
  // The ground goes first because it would cover the icons and texts, and the row lines follow at
  // the end. Pen and font changes stay inside save and restore, so the next row starts with the
  // painter as it was.
  PaintListRowGround(p, rect, index, selected, focused, drawMods);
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
  PaintListRowLines(p, rect, index, selected ? LineSelected : LineColor);
  p.restore();
}
