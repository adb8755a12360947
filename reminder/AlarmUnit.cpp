/*
 * Shows an appointment's reminder as a small card that rises from the screen's lower edge while an
 * alarm tone loops. The constructor draws the card once into FCard and wires the button and timer;
 * Start then places it, begins the sound and, if animated, the slide. SlideStep and paintEvent
 * together decide when the card may take the keyboard: it must be both in place and painted once.
 * A click, or a key after that, accepts the dialog, and the destructor ends the sound.
 */
#include "AlarmUnit.h"

#include "GermanFormats.h"
#include "ImageButton.h"
#include "KVT_Utils.h"
#include "VistaDraw.h"
#include "Guard.h"
#include "Services.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QStringList>
#include <QWindow>

#include <algorithm>

// Asks for a looping sound, so the tone goes on until StopSound is called, by the card's button or
// its destructor.
void PlayAlarmSound(bool soundOn)
{
  if (soundOn && Services().Sound)
    Services().Sound->Play(QStringLiteral("WAVE_ALARM"), true);
}

void StopSound()
{
  if (Services().Sound)
    Services().Sound->Stop();
}

void PlayChimewellWarning()
{
  if (Services().Sound)
    Services().Sound->Play(QStringLiteral("WAVE_WARNING"));
}

namespace {

QString EndTime(const QString& start, int period)
{
  QTime t;
  if (!TryStrToTime(start, t))
    return QStringLiteral("--:--");
  return t.addSecs(qint64(period) * 60).toString(QStringLiteral("hh:mm")); // wraps past midnight
}

// Text in a box, top and left aligned, clipped at the box; the first line's baseline as
// DetailBaseline gives it.
void DrawDetail(QPainter& p, const QRect& box, const QString& text, int flags)
{
  // The shift is 0 unless accented capitals rise above the font's ascent. With an ascent of 11 and
  // accents 13 high, the text moves down 2 pixels while the clip stays at the box, so the dots of
  // an "Ä" in the first line are not cut off.
  const int shift = TFormAlarm::DetailBaseline(p.font(), box.top()) - box.top() - p.fontMetrics().ascent();
  p.save();
  p.setClipRect(box);
  p.drawText(box.adjusted(0, shift, 0, shift), Qt::AlignLeft | Qt::AlignTop | flags, text);
  p.restore();
}

} // namespace

// A start of "23:30" with a period of 45 gives "23:30-00:15 Uhr"; a start that cannot be parsed
// keeps its own text and gets "--:--" as its end.
QString AlarmTimeSpan(const TTermData& term)
{
  return term.Termin_Time + QLatin1Char('-') + EndTime(term.Termin_Time, term.Period) + QStringLiteral(" Uhr");
}

// Empty parts are skipped, so the body never begins or ends with a blank line: contact "Raum 5"
// and note "Akte\r\nmitbringen" give three lines, an empty note just "Raum 5".
TAlarmNotice AlarmNotice(const TTermData& term)
{
  QString note = term.Description;
  note.remove(QLatin1Char('\r'));
  QStringList body;
  for (const QString& part : {term.Contact.trimmed(), note.trimmed()})
    if (!part.isEmpty())
      body << part;
  return {QStringLiteral("Termin ") + term.Termin_Date + QLatin1Char(' ') + AlarmTimeSpan(term),
          body.join(QLatin1Char('\n'))};
}

int TFormAlarm::DetailBaseline(const QFont& font, int top)
{
  const QFontMetrics fm(font);
  // boundingRect measures from the baseline, with negative values above it, so the negated top is
  // the height of the tallest accented capital.
  const int accents = -fm.boundingRect(QStringLiteral("ÄÖÜÂÉÅ")).top();
  return top + std::max(fm.ascent(), accents);
}

QImage TFormAlarm::DrawCard(const TTermData& term)
{
  QImage img = LoadResImage(QStringLiteral("JPG_ALARM")).convertToFormat(QImage::Format_RGB32);
  // A picture that is absent or of another size is replaced by a plain one, as the fixed positions
  // below and the widget's fixed size rely on these dimensions. Debug builds stop at the
  // assertion.
  if (img.size() != QSize(CardWidth, CardHeight)) {
    Q_ASSERT(!"JPG_ALARM missing");
    img = QImage(CardWidth, CardHeight, QImage::Format_RGB32);
    img.fill(QColor(0xFF, 0xF6, 0xDC));
  }
  QPainter p(&img);
  const QFont regular = TahomaFont(8);
  const QFont bold = TahomaFont(8, true);
  p.setPen(Qt::black);
  DrawTransparent(p, QPoint(60, 61), LoadResImage(QStringLiteral("CWBMP_TERM")));
  p.setFont(regular);
  DrawDetail(p, QRect(80, 60, 210, 15), term.Termin_Date, Qt::TextSingleLine);
  DrawTransparent(p, QPoint(60, 76), LoadResImage(QStringLiteral("CWBMP_TIME")));
  p.setFont(bold);
  DrawDetail(p, QRect(80, 75, 210, 15), AlarmTimeSpan(term), Qt::TextSingleLine);
  p.setFont(regular);
  DrawTransparent(p, QPoint(60, 96), LoadResImage(QStringLiteral("CWBMP_CONT")));
  DrawDetail(p, QRect(80, 95, 210, 20), term.Contact, Qt::TextSingleLine);
  DrawTransparent(p, QPoint(60, 116), LoadResImage(QStringLiteral("CWBMP_NOTA")));
  QString note = term.Description;
  note.remove(QLatin1Char('\r'));
  DrawDetail(p, QRect(80, 115, 210, 80), note, Qt::TextWordWrap);
  return img;
}

TFormAlarm::TFormAlarm(const TTermData& term, bool soundOn, bool animated, QWidget* parent)
    : QDialog(parent, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool | Qt::WindowDoesNotAcceptFocus),
      FTerm(term), FSoundOn(soundOn), FAnimated(animated)
{
  // The card comes while the user types into another program: taking the keyboard then,
  // a stray Return or Escape would acknowledge the alarm unseen and clear its reminder
  // for good. It shows without the focus and accepts it only once it is in place.
  setAttribute(Qt::WA_ShowWithoutActivating);
  setObjectName(QStringLiteral("TFormAlarm"));
  setWindowTitle(QStringLiteral("Terminerinnerung"));
  SetHelpContext(this, 2);
  setFixedSize(CardWidth, CardHeight);
  QPainterPath rounded;
  rounded.addRoundedRect(QRectF(0, 0, CardWidth, CardHeight), 7.5, 7.5);
  setMask(QRegion(rounded.toFillPolygon().toPolygon()));
  FCard = DrawCard(term);
  btnStopSound = new TImageButton(this);
  btnStopSound->SetPicMove(LoadResImage(QStringLiteral("CWBTN_SOUND_MOVE")));
  btnStopSound->SetPicDown(LoadResImage(QStringLiteral("CWBTN_SOUND_DOWN")));
  btnStopSound->SetPicDsbld(LoadResImage(QStringLiteral("CWBTN_SOUND_DSBLD")));
  btnStopSound->SetPicUp(LoadResImage(QStringLiteral("CWBTN_SOUND_UP")));
  btnStopSound->setGeometry(20, 170, 16, 16);
  btnStopSound->setToolTip(QStringLiteral("Alarmton aus"));
  GuardedConnect(btnStopSound, &TImageButton::OnClick, this, [this] {
    StopSound();
    // Start enables the button again; until then a second click has nothing to stop.
    btnStopSound->setEnabled(false);
  });
  FTimer.setInterval(5);
  GuardedConnect(&FTimer, &QTimer::timeout, this, [this] { SlideStep(); });
}

TFormAlarm::~TFormAlarm()
{
  StopSound();
}

void TFormAlarm::Start(const QRect& screen, const QRect& available)
{
  // bottom() and right() are inclusive, hence the + 1: an available area 1040 high from 0 puts the
  // top at 1040 - CardHeight. The slide begins just below the whole screen, not the available
  // area, so the card rises past a panel at the lower edge.
  FRestingTop = available.bottom() + 1 - CardHeight;
  const int left = available.right() + 1 - CardWidth - 2;
  move(left, FAnimated ? screen.bottom() + 1 : FRestingTop);
  btnStopSound->setEnabled(true);
  PlayAlarmSound(FSoundOn);
  if (FAnimated)
    FTimer.start();
}

void TFormAlarm::SlideStep()
{
  if (y() > FRestingTop)
    move(x(), y() - Step);
  // Tested after the move, so the step that arrives also ends the slide. Where the distance is no
  // multiple of Step, the card rests slightly above FRestingTop. If nothing has been painted yet,
  // paintEvent hands over the focus instead.
  if (y() <= FRestingTop) {
    FTimer.stop();
    if (FPainted)
      AcceptFocus();
  }
}

void TFormAlarm::AcceptFocus()
{
  if (FAcceptsFocus)
    return;
  FAcceptsFocus = true;
  // On the window as it is: a new set of widget flags would hide and show it again.
  overrideWindowFlags(windowFlags() & ~Qt::WindowDoesNotAcceptFocus);
  // overrideWindowFlags changes only the widget's own record, so the native window has to be told
  // separately.
  if (QWindow* window = windowHandle())
    window->setFlag(Qt::WindowDoesNotAcceptFocus, false);
}

void TFormAlarm::paintEvent(QPaintEvent*)
{
  Guard([&] {
    QPainter p(this);
    p.drawImage(0, 0, FCard);
    // Painted means mapped: the window manager has decided about the focus of the new
    // window, so the card may take it from now on when the user gives it.
    if (!FPainted) {
      FPainted = true;
      // Put off to the event loop so the window's flags do not change in the middle of painting;
      // with this as context, the call is dropped if the card is destroyed first.
      if (!Sliding())
        QTimer::singleShot(0, this, [this] { AcceptFocus(); });
    }
  });
}

void TFormAlarm::mousePressEvent(QMouseEvent*)
{
  Guard([&] { accept(); });
}

void TFormAlarm::keyPressEvent(QKeyEvent* e)
{
  Guard([&] {
    // Keys count only once AcceptFocus has run, while a mouse click is taken at any time. Nothing
    // is passed on to QDialog, whose own handling would make Escape reject instead of accept.
    if (FAcceptsFocus && (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Escape))
      accept();
  });
}
