#include "AlarmUnit.h"

#include "GermanFormats.h"
#include "Guard.h"
#include "Services.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRegion>

namespace {

QString EndTime(const QString& start, int period)
{
  QTime t;
  if (!TryStrToTime(start, t))
    return QStringLiteral("--:--");
  return t.addSecs(qint64(period) * 60).toString(QStringLiteral("hh:mm")); // wraps past midnight
}

void Symbol(QPainter& p, int x, int y, const QColor& colour)
{
  p.save();
  p.setPen(Qt::NoPen);
  p.setBrush(colour);
  p.drawRoundedRect(QRect(x, y, 12, 12), 3, 3);
  p.restore();
}

} // namespace

QImage TFormAlarm::DrawCard(const TTermData& term)
{
  // The card is drawn, not loaded: a warm gradient with a bell, the details over it.
  QImage img(CardWidth, CardHeight, QImage::Format_ARGB32_Premultiplied);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient g(0, 0, 0, CardHeight);
  g.setColorAt(0, QColor(0xFF, 0xF6, 0xDC));
  g.setColorAt(1, QColor(0xF7, 0xD9, 0x8B));
  p.fillRect(img.rect(), g);
  p.setPen(QPen(QColor(0x4B, 0x5E, 0x7C), 1));
  p.setBrush(Qt::NoBrush);
  p.drawRoundedRect(QRectF(0.5, 0.5, CardWidth - 1, CardHeight - 1), 7, 7);
  // Bell
  p.setBrush(QColor(0xE0, 0x8A, 0x1E));
  p.setPen(Qt::NoPen);
  QPainterPath bell;
  bell.moveTo(20, 48);
  bell.cubicTo(20, 20, 44, 20, 44, 48);
  bell.lineTo(48, 52);
  bell.lineTo(16, 52);
  bell.closeSubpath();
  p.drawPath(bell);
  p.drawEllipse(QPointF(32, 55), 4, 4);
  QFont title(QStringLiteral("Tahoma"));
  title.setPixelSize(17);
  title.setBold(true);
  p.setFont(title);
  p.setPen(QColor(0x13, 0x2C, 0x51));
  p.drawText(QRect(60, 16, 240, 30), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Terminerinnerung"));

  QFont f(QStringLiteral("Tahoma"));
  f.setPointSize(8);
  p.setFont(f);
  p.setPen(Qt::black);
  Symbol(p, 60, 61, QColor(0x3B, 0x7D, 0xD8));
  p.drawText(QRect(80, 60, 210, 15), Qt::AlignLeft | Qt::AlignTop, term.Termin_Date);
  Symbol(p, 60, 76, QColor(0x2E, 0x9D, 0x4A));
  QFont bold = f;
  bold.setBold(true);
  p.setFont(bold);
  p.drawText(QRect(80, 75, 210, 15), Qt::AlignLeft | Qt::AlignTop,
             term.Termin_Time + QLatin1Char('-') + EndTime(term.Termin_Time, term.Period) + QStringLiteral(" Uhr"));
  p.setFont(f);
  Symbol(p, 60, 96, QColor(0xC0, 0x5A, 0x2B));
  p.setClipRect(QRect(80, 95, 210, 20));
  p.drawText(QRect(80, 95, 210, 20), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, term.Contact);
  p.setClipping(false);
  Symbol(p, 60, 116, QColor(0x7A, 0x5A, 0xA8));
  QString note = term.Description;
  note.remove(QLatin1Char('\r'));
  p.setClipRect(QRect(80, 115, 210, 80));
  p.drawText(QRect(80, 115, 210, 80), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, note);
  return img;
}

TFormAlarm::TFormAlarm(const TTermData& term, bool soundOn, bool animated, QWidget* parent)
    : QDialog(parent, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool),
      FTerm(term), FSoundOn(soundOn), FAnimated(animated)
{
  setObjectName(QStringLiteral("TFormAlarm"));
  setWindowTitle(QStringLiteral("Terminerinnerung"));
  setFixedSize(CardWidth, CardHeight);
  QPainterPath rounded;
  rounded.addRoundedRect(QRectF(0, 0, CardWidth, CardHeight), 7.5, 7.5);
  setMask(QRegion(rounded.toFillPolygon().toPolygon()));
  FCard = DrawCard(term);
  FStop = new QPushButton(QStringLiteral("\u266A"), this);
  FStop->setGeometry(20, 170, 16, 16);
  FStop->setToolTip(QStringLiteral("Alarmton aus"));
  FStop->setCursor(Qt::PointingHandCursor);
  FStop->setFlat(true);
  FStop->setFocusPolicy(Qt::NoFocus);
  GuardedConnect(FStop, &QPushButton::clicked, this, [this] {
    if (Services().Sound)
      Services().Sound->Stop();
    FStop->setEnabled(false);
  });
  FTimer.setInterval(5);
  GuardedConnect(&FTimer, &QTimer::timeout, this, [this] { SlideStep(); });
}

TFormAlarm::~TFormAlarm()
{
  if (Services().Sound)
    Services().Sound->Stop();
}

void TFormAlarm::Start(const QRect& screen, const QRect& available)
{
  FRestingTop = available.bottom() + 1 - CardHeight;
  const int left = available.right() + 1 - CardWidth - 2;
  move(left, FAnimated ? screen.bottom() + 1 : FRestingTop);
  FStop->setEnabled(true);
  if (FSoundOn && Services().Sound)
    Services().Sound->Play(QStringLiteral("WAVE_ALARM"), true);
  if (FAnimated)
    FTimer.start();
}

void TFormAlarm::SlideStep()
{
  if (y() > FRestingTop)
    move(x(), y() - Step);
  if (y() <= FRestingTop)
    FTimer.stop();
}

void TFormAlarm::paintEvent(QPaintEvent*)
{
  Guard([&] {
    QPainter p(this);
    p.drawImage(0, 0, FCard);
  });
}

void TFormAlarm::mousePressEvent(QMouseEvent*)
{
  Guard([&] { accept(); });
}

void TFormAlarm::keyPressEvent(QKeyEvent* e)
{
  Guard([&] {
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Escape)
      accept();
  });
}
