#include "KVTHintWindow.h"

#include "VistaDraw.h"

#include <QApplication>
#include <QHelpEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScreen>

TKVTHintWindow::TKVTHintWindow(QWidget* parent)
    : TGuarded<QWidget>(parent, Qt::ToolTip | Qt::FramelessWindowHint)
{
  setAttribute(Qt::WA_ShowWithoutActivating);
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAttribute(Qt::WA_NoSystemBackground);
  setFocusPolicy(Qt::NoFocus);
  SetHintStyle(THintStyle::hsSilver);
}

void TKVTHintWindow::SetCaption(const QString& value)
{
  FCaption = value;
  update();
}

void TKVTHintWindow::SetHintStyle(THintStyle value)
{
  FHintStyle = value;
  switch (value) {
  case THintStyle::hsSilver:
  case THintStyle::hsBlack:
  case THintStyle::hsOffice2010:
  case THintStyle::hsSymphony:
    FHintColor1 = 0xFEFEFE;
    FHintColor2 = 0xF0E5E4;
    FHintLineColor = 0x767676;
    FHintFontColor = 0x202020;
    break;
  case THintStyle::hsWindows7:
    FHintColor1 = 0xFEFEFE;
    FHintColor2 = 0xF7ECE4;
    FHintLineColor = 0x767676;
    FHintFontColor = 0x202020;
    break;
  }
  update();
}

QFont TKVTHintWindow::HintFont() const
{
  // The menu font of our look.
  return TahomaFont(9);
}

QRect TKVTHintWindow::TextRectFor(const QFont& font, const QString& text)
{
  const int w = TextWidth(font, text);
  const int right = std::min(w + 8, MaxWidth) - 4;
  const QRect bounds(4, 4, std::max(right - 4, 1), 100000);
  const QRect measured = QFontMetrics(font).boundingRect(
      bounds, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text);
  const int height = text.isEmpty() ? TextHeight(font) : measured.height();
  const int width = text.isEmpty() ? 0 : std::min(measured.width(), right - 4);
  return QRect(4, 4, width, height);
}

QRect TKVTHintWindow::CalcHintRect()
{
  const QRect r = TextRectFor(HintFont(), FCaption);
  resize(r.right() + 1 + 6, r.bottom() + 1 + 4);
  return r;
}

QRect TKVTHintWindow::KeepOnDesktop(QRect rect, const QRect& desktop)
{
  if (rect.top() + rect.height() > desktop.bottom() + 1)
    rect.moveTop(desktop.bottom() + 1 - rect.height());
  if (rect.left() + rect.width() > desktop.right() + 1)
    rect.moveLeft(desktop.right() + 1 - rect.width());
  if (rect.left() < desktop.left())
    rect.moveLeft(desktop.left());
  if (rect.top() < desktop.top())
    rect.moveTop(desktop.top());
  return rect;
}

void TKVTHintWindow::ActivateHint(QRect rect, const QString& hint)
{
  SetCaption(hint);
  CalcHintRect();
  rect.setSize(size());
  QScreen* screen = QGuiApplication::screenAt(rect.topLeft());
  if (!screen)
    screen = QGuiApplication::primaryScreen();
  if (screen)
    rect = KeepOnDesktop(rect, screen->geometry());
  setGeometry(rect);
  show();
  raise();
  update();
}

void TKVTHintWindow::resizeEvent(QResizeEvent* e)
{
  QPainterPath path;
  path.addRoundedRect(QRectF(rect()), 2, 2);
  setMask(QRegion(path.toFillPolygon().toPolygon()));
  TGuarded<QWidget>::resizeEvent(e);
}

void TKVTHintWindow::paintEvent(QPaintEvent*)
{
  QPainter p(this);
  FillGradientV(p, rect(), TColorToQColor(FHintColor1), TColorToQColor(FHintColor2));
  const QFont font = HintFont();
  p.setFont(font);
  p.setPen(TColorToQColor(FHintFontColor));
  // Wrap at the width the size was measured with, so the lines are the same.
  const QRect r = TextRectFor(font, FCaption);
  const int wrap = std::min(TextWidth(font, FCaption), MaxWidth - 8);
  // Not clipped to the measured height: a glyph that reaches below the font's declared
  // descent (Tahoma's g, j, q) stays whole in the margin under the last line.
  p.drawText(QRect(r.left(), r.top(), std::max(wrap, 1), r.height()),
             Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap | Qt::TextDontClip, FCaption);
  p.setPen(TColorToQColor(FHintLineColor));
  p.setBrush(Qt::NoBrush);
  p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 2.5, 2.5);
}

namespace {

// Shows our hint window for the tooltip requests of all widgets and hides it again when
// the pointer leaves the widget, a button or key is pressed, or the hide pause is over.
class THintManager : public QObject {
public:
  QPointer<TKVTHintWindow> Window;
  QPointer<QWidget> Owner;
  QTimer HideTimer;
  int HidePause = 2500;

  THintManager()
  {
    HideTimer.setSingleShot(true);
    QObject::connect(&HideTimer, &QTimer::timeout, this, [this] { Hide(); });
  }
  // The hint window is a top-level window of its own; it goes with the application.
  ~THintManager() override { delete Window.data(); }

  void Hide()
  {
    HideTimer.stop();
    if (Window)
      Window->hide();
    Owner = nullptr;
  }

  bool eventFilter(QObject* receiver, QEvent* event) override
  {
    switch (event->type()) {
    case QEvent::ToolTip: {
      if (!receiver->isWidgetType())
        return false;
      auto* widget = static_cast<QWidget*>(receiver);
      auto* help = static_cast<QHelpEvent*>(event);
      const QString text = widget->toolTip();
      if (text.isEmpty()) {
        Hide();
        return false;
      }
      bool shown = false;
      Guard([&] {
        if (!Window)
          Window = new TKVTHintWindow;
        Owner = widget;
        // Below the pointer, as the platform places hints.
        Window->ActivateHint(QRect(help->globalPos() + QPoint(0, 20), QSize(1, 1)), text);
        HideTimer.start(HidePause);
        shown = true;
      });
      return shown;
    }
    case QEvent::Leave:
      if (receiver == Owner)
        Hide();
      return false;
    case QEvent::MouseButtonPress:
    case QEvent::KeyPress:
    case QEvent::Wheel:
      if (Window && Window->isVisible())
        Hide();
      return false;
    default:
      return false;
    }
  }
};

THintManager* Manager(bool create)
{
  static QPointer<THintManager> manager;
  if (!manager && create && qApp) {
    manager = new THintManager;
    manager->setParent(qApp);
    qApp->installEventFilter(manager);
    // The window must go while the application can still take a widget down: the
    // manager itself goes only after the application's destructor has run.
    qAddPostRoutine([] {
      if (manager)
        delete manager->Window.data();
    });
  }
  return manager;
}

} // namespace

void InstallKVTHintWindow()
{
  Manager(true);
}

void SetHintHidePause(int ms)
{
  if (auto* m = Manager(true))
    m->HidePause = ms;
}

int HintHidePause()
{
  auto* m = Manager(false);
  return m ? m->HidePause : 2500;
}

void CancelHint()
{
  if (auto* m = Manager(false))
    m->Hide();
}

TKVTHintWindow* CurrentHintWindow()
{
  auto* m = Manager(false);
  return m ? m->Window.data() : nullptr;
}
