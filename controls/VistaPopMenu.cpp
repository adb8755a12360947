/*
 * Shows a drop-down list of two-line entries and closes it when the user picks one or turns
 * elsewhere. SetItems and SetImages store their data and call RebuildButtons, which parses the
 * lines, fits the menu to the widest text and sets up a TVistaPopButton per line. While visible,
 * the menu filters the events of the whole application, and showEvent and hideEvent switch that
 * filter on and off. ChooseEntry passes a choice to SetItemIndex, which fires OnChange, and then
 * hides the menu.
 */
#include "VistaPopMenu.h"

#include "VistaDraw.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

#include <algorithm>

namespace {
constexpr TColor MenuBack = 0xFEDBBF;
constexpr TColor SymbolColumn = 0xF8EEE7;
constexpr TColor TextArea = 0xF6F6F6;
constexpr TColor InnerLine = 0xE3B28D;
constexpr TColor MenuFrame = 0x7C5E4B;
constexpr TColor MenuCaption = 0x7C5E4B;
constexpr int PopEntryHeight = 38;
} // namespace

// The first character is a flag and is cut off whatever it is: "-Save#Writes the file" gives an
// underlined entry with the caption "Save" and the legend "Writes the file". Only the first #
// divides, and without withLegend it stays in the caption. An empty line gives an empty caption.
TPopMenuLine ParsePopMenuLine(const QString& line, bool withLegend)
{
  TPopMenuLine r;
  r.UnderLine = line.startsWith(QLatin1Char('-'));
  const QString rest = line.mid(1);
  const int hash = withLegend ? rest.indexOf(QLatin1Char('#')) : -1;
  if (hash < 0) {
    r.Caption = rest;
  } else {
    r.Caption = rest.left(hash);
    r.Legende = rest.mid(hash + 1);
  }
  return r;
}

// --- TVistaPopEntryBase ----------------------------------------------------------------

TVistaPopEntryBase::TVistaPopEntryBase(QWidget* parent, int height)
    : TVistaCommandButton(parent), FHeight(height)
{
  setFont(ButtonFont());
  resize(FButtonWidth, FHeight);
}

void TVistaPopEntryBase::SetCaption(const QString& value)
{
  FCaption = value;
  update();
}

void TVistaPopEntryBase::SetSymbol(const QImage& value)
{
  FSymbol = value;
  update();
}

void TVistaPopEntryBase::SetUnderLine(bool value)
{
  if (FUnderLine == value)
    return;
  FUnderLine = value;
  update();
}

void TVistaPopEntryBase::SetButtonWidth(int value)
{
  if (FButtonWidth == value)
    return;
  FButtonWidth = value;
  resize(FButtonWidth, FHeight);
  update();
}

void TVistaPopEntryBase::PaintBackground(QPainter& p, int split, int sepLeft)
{
  const int w = width();
  const int h = height();
  const TButtonLook look = Look();
  // A highlighted entry is painted in two parts that meet at split and goes without its separator.
  if (look != TButtonLook::Plain) {
    PaintButtonLook(p, look, QRect(1, 0, w - 2, split), QRect(1, split, w - 2, h - split),
                    rect());
  } else if (FUnderLine) {
    p.fillRect(QRect(sepLeft, h - 1, w - sepLeft, 1), TColorToQColor(InnerLine));
  }
}

// --- TVistaPopButton -------------------------------------------------------------------

TVistaPopButton::TVistaPopButton(QWidget* parent) : TVistaPopEntryBase(parent, PopEntryHeight) {}

void TVistaPopButton::SetLegende(const QString& value)
{
  FLegende = value;
  update();
}

void TVistaPopButton::paintEvent(QPaintEvent*)
{
  QPainter p(this);
  // 19 is half the entry's height of 38. The separator starts at 28, which is x = 30 in the menu,
  // just right of the line beside the symbol column.
  PaintBackground(p, 19, 28);
  DrawButtonSymbol(p, QRect(6, 2, 16, 16), FSymbol, Disabled());
  const QColor color = TextColor();
  if (!FCaption.isEmpty()) {
    const THotKeyText hk = StripHotKeyMark(FCaption);
    DrawHotKeyText(p, ButtonFont(true), 32, 3, hk.Text, hk.Mark, color);
  }
  if (!FLegende.isEmpty())
    DrawHotKeyText(p, ButtonFont(), 32, 20, FLegende, -1, color);
}

// --- TVistaPopMenuBase -----------------------------------------------------------------

TVistaPopMenuBase::TVistaPopMenuBase(QWidget* parent) : TGuarded<QWidget>(parent)
{
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFont(ButtonFont());
  // Hiding explicitly keeps Qt from showing the menu along with its parent.
  hide();
}

TVistaPopMenuBase::~TVistaPopMenuBase()
{
  // When a visible menu is destroyed, QWidget's destructor can no longer reach this class's
  // hideEvent, so the filter is removed here.
  SetHook(false);
}

void TVistaPopMenuBase::SetCaption(const QString& value)
{
  FCaption = value;
  update();
}

void TVistaPopMenuBase::SetItems(const QStringList& lines)
{
  FItems = lines;
  RebuildButtons();
}

// Stores the value as given and fires OnChange even when the same entry is chosen again.
void TVistaPopMenuBase::SetItemIndex(int value)
{
  FIndex = value;
  if (FOnChange)
    FOnChange(this);
}

// Keeps only the pointer, so the list must stay alive for later rebuilds. Passing the same list
// again rebuilds nothing, even if its pictures have changed.
void TVistaPopMenuBase::SetImages(const TImageList* images)
{
  if (images == FImageList)
    return;
  FImageList = images;
  RebuildButtons();
}

void TVistaPopMenuBase::SetUpEntry(TVistaPopEntryBase* entry, int i, int top,
                                   const TPopMenuLine& line, int width)
{
  entry->move(2, top);
  entry->SetTag(i);
  entry->SetCaption(line.Caption);
  entry->SetUnderLine(line.UnderLine);
  entry->SetButtonWidth(width);
  entry->SetSymbol(ImageOf(FImageList, i));
  entry->SetOnClick([this](QObject* sender) { EntryClicked(sender); });
}

bool TVistaPopMenuBase::ChooseEntry(QObject* sender)
{
  // The OnChange handler may delete the menu; the QPointer then turns null, and false tells the
  // caller not to touch it. Otherwise the menu hides only after the handler has run.
  QPointer<TVistaPopMenuBase> self(this);
  if (auto* b = qobject_cast<TVistaCommandButton*>(sender))
    SetItemIndex(b->Tag());
  if (!self)
    return false;
  hide();
  return true;
}

void TVistaPopMenuBase::SetHook(bool on)
{
  if (on == FHooked || !qApp)
    return;
  FHooked = on;
  if (on)
    qApp->installEventFilter(this);
  else
    qApp->removeEventFilter(this);
}

bool TVistaPopMenuBase::ContainsGlobal(const QPointF& global) const
{
  return rect().contains(mapFromGlobal(global).toPoint());
}

bool TVistaPopMenuBase::eventFilter(QObject* watched, QEvent* event)
{
  switch (event->type()) {
  case QEvent::MouseButtonPress:
  case QEvent::MouseButtonDblClick: {
    auto* me = static_cast<QMouseEvent*>(event);
    if (me->button() != Qt::LeftButton && me->button() != Qt::RightButton)
      break;
    // A press on the menu or one of its entries is theirs to handle (the entry's click).
    auto* w = qobject_cast<QWidget*>(watched);
    // Qt shows a press to the window object first, which is no widget, so own is false even for a
    // click on the menu; the position test then keeps it open.
    const bool own = w && (w == this || isAncestorOf(w));
    if (!own && !ContainsGlobal(me->globalPosition()))
      Guard([&] { hide(); });
    break;
  }
  case QEvent::KeyPress: {
    auto* ke = static_cast<QKeyEvent*>(event);
    // System keys (pressed with Alt, or F10 alone) leave the menu open.
    const bool systemKey = (ke->modifiers() & Qt::AltModifier) || ke->key() == Qt::Key_Alt ||
                           (ke->key() == Qt::Key_F10 && !(ke->modifiers() & Qt::ControlModifier));
    if (!systemKey)
      Guard([&] { hide(); });
    break;
  }
  default:
    break;
  }
  // Nothing is swallowed: the press or key that closed the menu still goes on to its target.
  return false;
}

void TVistaPopMenuBase::showEvent(QShowEvent* e)
{
  TGuarded<QWidget>::showEvent(e);
  SetHook(true);
}

void TVistaPopMenuBase::hideEvent(QHideEvent* e)
{
  TGuarded<QWidget>::hideEvent(e);
  SetHook(false);
  // A press from before the hiding must not pair with a release after the next showing.
  FSurfacePressed = false;
}

void TVistaPopMenuBase::enterEvent(QEnterEvent* e)
{
  TGuarded<QWidget>::enterEvent(e);
  FEnter = true;
}

void TVistaPopMenuBase::leaveEvent(QEvent* e)
{
  TGuarded<QWidget>::leaveEvent(e);
  FEnter = false;
}

void TVistaPopMenuBase::mousePressEvent(QMouseEvent* e)
{
  if (e->button() == Qt::LeftButton)
    FSurfacePressed = true;
  e->accept();
}

// A click on the bare surface needs the left button pressed and released on it; dragging out
// before the release cancels it. OnClick runs before the menu is hidden.
void TVistaPopMenuBase::mouseReleaseEvent(QMouseEvent* e)
{
  e->accept();
  if (e->button() != Qt::LeftButton || !FSurfacePressed)
    return;
  FSurfacePressed = false;
  if (!rect().contains(e->position().toPoint()))
    return;
  if (FOnClick)
    FOnClick(this);
  hide();
}

// --- TVistaPopMenu ---------------------------------------------------------------------

TVistaPopMenu::TVistaPopMenu(QWidget* parent) : TVistaPopMenuBase(parent)
{
  resize(200, 25);
}

void TVistaPopMenu::RebuildButtons()
{
  ClearEntries(FPopButton);
  if (FCount == 0)
    return;
  const QFont bold = ButtonFont(true);
  const QFont regular = ButtonFont();
  // The entries share one width, so all lines are measured before the first entry is made.
  int w = 40;
  QList<TPopMenuLine> lines;
  for (int i = 0; i < FCount; ++i) {
    lines.append(ParsePopMenuLine(FItems.at(i), true));
    w = std::max(w, TextWidth(bold, StripHotKeyMark(lines.last().Caption).Text));
    w = std::max(w, TextWidth(regular, lines.last().Legende));
  }
  // With a widest text of 100 and three lines, the entries are 140 wide and the menu is 144 by 3 *
  // 38 + 25 = 139, with entries at rows 23, 61 and 99. Their text begins at x = 32, which leaves 8
  // pixels after the widest.
  const int entryWidth = w + 40;
  resize(entryWidth + 4, FCount * PopEntryHeight + 25);
  for (int i = 0; i < FCount; ++i) {
    auto* b = new TVistaPopButton(this);
    SetUpEntry(b, i, 23 + PopEntryHeight * i, lines[i], entryWidth);
    b->SetLegende(lines[i].Legende);
    b->show();
    FPopButton[i] = b;
  }
}

void TVistaPopMenu::paintEvent(QPaintEvent*)
{
  QPainter p(this);
  const int w = width();
  const int h = height();
  p.fillRect(rect(), TColorToQColor(MenuBack));
  p.fillRect(QRect(0, 0, w, 21), TColorToQColor(MenuBack));
  p.fillRect(QRect(0, 22, 28, h - 22), TColorToQColor(SymbolColumn));
  p.fillRect(QRect(28, 22, w - 28, h - 22), TColorToQColor(TextArea));
  p.fillRect(QRect(0, 21, w, 1), TColorToQColor(InnerLine));
  // Has to follow the text area's fill, which also starts at x = 28 and would cover this line.
  p.fillRect(QRect(28, 22, 1, h - 22), TColorToQColor(InnerLine));
  p.setPen(TColorToQColor(MenuFrame));
  p.setBrush(Qt::NoBrush);
  // With a one-pixel pen drawRect reaches one pixel past the given size, hence the 1 taken off.
  p.drawRect(QRect(0, 0, w - 1, h - 1));
  if (!FCaption.isEmpty())
    DrawHotKeyText(p, ButtonFont(true), 8, 4, FCaption, -1, TColorToQColor(MenuCaption));
}
