/*
 * Paints the bar and lets a click or a key choose one of its tabs. RebuildTabs makes a
 * TVistaMenuTab per line; a click arrives through TabClick, a key through the application-wide
 * TTabKeyFilter and TabKey, and both end in SetTabIndex, which marks the tab and fires OnChange.
 * The three SetShow switches share one timer, whose ticks compare the clock with the last time and
 * date seen and request a repaint. paintEvent builds the live text afresh, while FLiveTextRect
 * remembers the area to clear.
 */
#include "VistaMenu.h"

#include "VistaDraw.h"

#include <GermanFormats.h>
#include <Guard.h>
#include <Services.h>

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPaintEvent>

#include <algorithm>

namespace {

constexpr TColor MenuBarBack = 0xFEDBBF;
constexpr TColor BoxTop = 0xF6E8DC;
constexpr TColor BoxGradStart = 0xF1DECD;
constexpr TColor BoxGradEnd = 0xF6E8DC;
constexpr TColor MenuLine = 0x7C5E4B;
constexpr TColor TabText = 0x7C5E4B;
constexpr TColor ActiveTabText = 0x000000;
constexpr int MenuHeight = 122;
constexpr int MenuTabHeight = 24;
constexpr int TabTop = 3;
constexpr int FirstTabLeft = 14;
constexpr int TabGap = 10;
constexpr int TabEdge = 7;

struct TTabPictures {
  QPixmap Left, Center, Right;    // the selected tab
  QPixmap Left2, Center2, Right2; // a tab under the pointer
  QPixmap Norm;                   // every other tab
};

const TTabPictures& TabPictures()
{
  // Loaded at the first call, since a QPixmap may not be created before the application object
  // exists, and shared by all tabs.
  static const TTabPictures pictures{
      LoadResPixmap(QStringLiteral("VSMENTAB_LEFT")),
      LoadResPixmap(QStringLiteral("VSMENTAB_CENTER")),
      LoadResPixmap(QStringLiteral("VSMENTAB_RIGHT")),
      LoadResPixmap(QStringLiteral("VSMENTAB2_LEFT")),
      LoadResPixmap(QStringLiteral("VSMENTAB2_CENTER")),
      LoadResPixmap(QStringLiteral("VSMENTAB2_RIGHT")),
      LoadResPixmap(QStringLiteral("VSMENTAB_NORM")),
  };
  return pictures;
}

} // namespace

// --- TVistaMenuTab ---------------------------------------------------------------------

TVistaMenuTab::TVistaMenuTab(QWidget* parent) : TVistaControl(parent)
{
  SetTabStop(false);
  resize(100, MenuTabHeight);
}

void TVistaMenuTab::SetCaption(const QString& value)
{
  FCaption = value;
  resize(TabSize());
  update();
}

void TVistaMenuTab::SetActive(bool value)
{
  if (FActive == value)
    return;
  FActive = value;
  update();
}

// The pitch follows the bold width, the tab's own size the regular one. With a caption 60 wide in
// regular type and 66 in bold, a tab at x = 14 is 84 wide and ends at 98, and the next starts at
// 14 + 66 + 14 + 10 = 104.
int TVistaMenuTab::GetTabWidth() const
{
  return TextWidth(ButtonFont(true), FCaption) + 14;
}

QSize TVistaMenuTab::TabSize() const
{
  return QSize(TextWidth(ButtonFont(), FCaption) + 24, MenuTabHeight);
}

void TVistaMenuTab::Click()
{
  if (!FActive && FOnClick)
    FOnClick(this);
}

void TVistaMenuTab::paintEvent(QPaintEvent*)
{
  QPainter p(this);
  const int w = width();
  const int h = height();
  const TTabPictures& pic = TabPictures();
  if (FActive || MouseInside()) {
    const QPixmap& l = FActive ? pic.Left : pic.Left2;
    const QPixmap& c = FActive ? pic.Center : pic.Center2;
    const QPixmap& r = FActive ? pic.Right : pic.Right2;
    p.drawPixmap(QRect(0, 0, TabEdge, h), l);
    // The centre is stretched to the right edge, and the right piece then covers its last 7
    // pixels, so that piece has to come last.
    p.drawPixmap(QRect(TabEdge, 0, w - TabEdge, h), c);
    p.drawPixmap(QRect(w - TabEdge, 0, TabEdge, h), r);
  } else {
    p.drawPixmap(QRect(0, 0, w, h), pic.Norm);
  }
  if (FCaption.isEmpty())
    return;
  const QFont font = ButtonFont();
  p.setFont(font);
  p.setPen(TColorToQColor(FActive ? ActiveTabText : TabText));
  const int left = w / 2 - TextWidth(font, FCaption) / 2;
  const int top = h / 2 - TextHeight(font, FCaption) / 2;
  p.drawText(left, top + QFontMetrics(font).ascent(), FCaption);
}

// --- TVistaMenu ------------------------------------------------------------------------

namespace {

// Sees the keys of the bar's window before the focused widget does: lists and the
// planner would take Ctrl+Page Up/Down or Ctrl+Tab for themselves or drop them.
class TTabKeyFilter final : public QObject {
public:
  explicit TTabKeyFilter(TVistaMenu* menu) : FMenu(menu) {}

  bool eventFilter(QObject* receiver, QEvent* event) override
  {
    // An application filter sees the events of every object, and Qt hands a key to the window
    // object before the widget; that first receiver is no widget and is passed over.
    if (event->type() != QEvent::KeyPress || !receiver->isWidgetType() || !FMenu->isVisible())
      return false;
    auto* widget = static_cast<QWidget*>(receiver);
    // Once per key, at its first receiver, and only inside the bar's own window (a dialog
    // over it keeps its keys).
    QWidget* focus = QApplication::focusWidget();
    if ((focus && focus != widget) || widget->window() != FMenu->window())
      return false;
    auto* key = static_cast<QKeyEvent*>(event);
    bool taken = false;
    Guard([&] { taken = FMenu->TabKey(key->key(), key->modifiers()); });
    return taken;
  }

private:
  TVistaMenu* FMenu;
};

} // namespace

TVistaMenu::TVistaMenu(QWidget* parent) : TGuarded<QWidget>(parent)
{
  // The filter points back at this bar and is owned by it. Qt drops a destroyed filter from the
  // application by itself, so the destructor need not remove it.
  FTabKeys = std::make_unique<TTabKeyFilter>(this);
  if (qApp)
    qApp->installEventFilter(FTabKeys.get());
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFont(ButtonFont());
  setFixedHeight(MenuHeight);
  resize(200, MenuHeight);
  const QDateTime now = ClockNow();
  FOldTime = now.time();
  FOldDate = now.date();
  FTimer.setInterval(1000);
  GuardedConnect(&FTimer, &QTimer::timeout, this, [this] { TimerTick(); });
}

TVistaMenu::~TVistaMenu() = default;

void TVistaMenu::SetTabItems(const QStringList& lines)
{
  FTabItems = lines;
  RebuildTabs();
}

void TVistaMenu::RebuildTabs()
{
  FreeButtonsLater(FVistaTab);
  // Lines past MaxTabs get no tab but stay in FTabItems: 12 lines give 10 tabs.
  FTabsCount = std::min<int>(FTabItems.size(), MaxTabs);
  FTabIndex = -1;
  int x = FirstTabLeft;
  for (int j = 0; j < FTabsCount; ++j) {
    auto* tab = new TVistaMenuTab(this);
    tab->move(x, TabTop);
    tab->SetTag(j);
    tab->SetCaption(FTabItems.at(j));
    tab->SetOnClick([this](QObject* sender) { TabClick(sender); });
    tab->SetActive(false);
    tab->show();
    FVistaTab[j] = tab;
    x += tab->GetTabWidth() + TabGap;
  }
}

void TVistaMenu::SetTabIndex(int value)
{
  // Stored before the range test, so TabIndex returns even a value that matches no tab. OnChange
  // comes last and finds the tabs already switched.
  FTabIndex = value;
  for (int j = 0; j < FTabsCount; ++j)
    FVistaTab[j]->SetActive(false);
  if (value >= 0 && value < FTabsCount)
    FVistaTab[value]->SetActive(true);
  if (FOnChange)
    FOnChange(this);
}

bool TVistaMenu::TabKey(int key, Qt::KeyboardModifiers modifiers)
{
  // Page Up and Page Down on the number pad carry the keypad flag, which would make the exact
  // comparisons below fail.
  const Qt::KeyboardModifiers mods = modifiers & ~Qt::KeypadModifier;
  int step = 0;
  if (key == Qt::Key_Tab && mods == Qt::ControlModifier)
    step = 1;
  else if ((key == Qt::Key_Backtab || key == Qt::Key_Tab) && mods == (Qt::ControlModifier | Qt::ShiftModifier))
    step = -1;
  else if (key == Qt::Key_PageDown && mods == Qt::ControlModifier)
    step = 1;
  else if (key == Qt::Key_PageUp && mods == Qt::ControlModifier)
    step = -1;
  // Without tabs the key goes on to the focused widget. Adding FTabsCount below keeps the
  // remainder from going negative: with 5 tabs, one step back from 0 gives (0 - 1 + 5) % 5 = 4.
  // When no tab is selected the count starts from 0.
  if (step == 0 || FTabsCount == 0)
    return false;
  // The way a click goes, so whatever a tab's first showing brings comes with it.
  SetTabIndex(((FTabIndex < 0 ? 0 : FTabIndex) + step + FTabsCount) % FTabsCount);
  return true;
}

void TVistaMenu::TabClick(QObject* sender)
{
  // The tag is the tab's slot number, set in RebuildTabs.
  if (auto* tab = qobject_cast<TVistaMenuTab*>(sender))
    SetTabIndex(tab->Tag());
}

void TVistaMenu::SetShowDate(bool value)
{
  if (FShowDate == value)
    return;
  FShowDate = value;
  UpdateTimer();
}

void TVistaMenu::SetShowTime(bool value)
{
  if (FShowTime == value)
    return;
  FShowTime = value;
  UpdateTimer();
}

void TVistaMenu::SetShowKW(bool value)
{
  if (FShowKW == value)
    return;
  FShowKW = value;
  UpdateTimer();
}

void TVistaMenu::UpdateTimer()
{
  // One timer serves all three parts and runs while at least one is on. The isActive test matters
  // because start() on a running timer would begin its interval anew.
  if (FShowDate || FShowTime || FShowKW) {
    if (!FTimer.isActive())
      FTimer.start();
  } else {
    FTimer.stop();
  }
}

// The week and time parts bring their own two leading spaces, which remain when no date precedes
// them. weekNumber counts ISO weeks, so the first days of January can fall in week 52 or 53.
QString TVistaMenu::DateTimeText(const QDateTime& now) const
{
  if (!FShowDate && !FShowTime && !FShowKW)
    return QString();
  QString text;
  if (FShowDate)
    text += FormatDateTime(QStringLiteral("dddd, dd. MMMM yyyy"), now.date());
  if (FShowKW)
    text += QStringLiteral("  (%1. KW)").arg(now.date().weekNumber());
  if (FShowTime)
    text += QStringLiteral("  ") + now.time().toString(QStringLiteral("HH:mm:ss")) +
            QStringLiteral(" Uhr");
  return text;
}

QRect TVistaMenu::DateTimeRect(const QString& text) const
{
  if (text.isEmpty())
    return QRect();
  const QFont font = ButtonFont();
  const int w = TextWidth(font, text);
  // On a bar 800 wide, a text of 250 starts at 800 - 250 - 4 = 546 and leaves 4 pixels free at the
  // right.
  return QRect(width() - w - 4, 4, w, QFontMetrics(font).height());
}

QRect TVistaMenu::DateTimeClearRect() const
{
  const int w = width();
  return QRect(QPoint(w - 100, 3), QPoint(w - 4, 23)).united(FLiveTextRect);
}

void TVistaMenu::TimerTick()
{
  const QDateTime now = ClockNow();
  if (now.time() != FOldTime) {
    FOldTime = now.time();
    DrawDateTime();
  }
  if (now.date() != FOldDate) {
    FOldDate = now.date();
    DrawDateTime();
  }
}

void TVistaMenu::DrawDateTime()
{
  // Repaint where the previous text stood as well as where the new one goes: a shorter
  // text (another weekday) must not leave the start of the old one standing.
  const QRect previous = DateTimeClearRect();
  FLiveText = DateTimeText(ClockNow());
  // Has to follow DateTimeClearRect above, which still needs the old rectangle.
  FLiveTextRect = DateTimeRect(FLiveText);
  update(previous.united(FLiveTextRect));
}

void TVistaMenu::paintEvent(QPaintEvent*)
{
  QPainter p(this);
  const int w = width();
  const int h = height();
  p.fillRect(rect(), TColorToQColor(MenuBarBack));
  // The corners are inclusive: rows 26 to 42 take the flat colour, 43 to 111 the gradient, and the
  // frame goes over both.
  p.fillRect(QRect(QPoint(4, 26), QPoint(w - 5, 42)), TColorToQColor(BoxTop));
  FillGradientV(p, QRect(QPoint(4, 43), QPoint(w - 5, 111)), TColorToQColor(BoxGradStart),
                TColorToQColor(BoxGradEnd));
  DrawCutCornerFrame(p, QRect(QPoint(4, 26), QPoint(w - 5, 111)), TColorToQColor(MenuLine));
  if (FTopLine)
    p.fillRect(QRect(0, 0, w, 1), TColorToQColor(MenuLine));
  if (FBottomLine)
    p.fillRect(QRect(0, h - 1, w, 1), TColorToQColor(MenuLine));
  if (!FShowDate && !FShowTime && !FShowKW)
    return;
  const QString text = DateTimeText(ClockNow());
  const QRect r = DateTimeRect(text);
  const QFont font = ButtonFont();
  p.fillRect(r, TColorToQColor(MenuBarBack));
  p.setFont(font);
  p.setPen(TColorToQColor(TabText));
  p.drawText(r.left(), r.top() + QFontMetrics(font).ascent(), text);
}

void TVistaMenu::resizeEvent(QResizeEvent* e)
{
  TGuarded<QWidget>::resizeEvent(e);
  // The text stays right-aligned: after a resize it stands where the full repaint puts it.
  FLiveText = DateTimeText(ClockNow());
  FLiveTextRect = DateTimeRect(FLiveText);
  if (FOnResize)
    FOnResize(this);
}
