/*
 * Reads what the user types into a date and keeps that date and the shown text in step. Typing
 * changes only the text at first; FDate keeps the last accepted date and fills in what the text
 * leaves out. Commit reads the text through date() and ParseTyped and, when it is a date, hands it
 * to Take, which reformats the text, ends the typing state and reports a change. Key steps,
 * setDate and calendar picks end in Take as well, so after construction FDate changes nowhere
 * else.
 */
#include "KVTDateEdit.h"

#include "GermanFormats.h"
#include "KVT_Utils.h"
#include "Services.h"

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QFocusEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// One set serves the key filter, the parser and PartAt, so a separator that can be typed is also
// understood when read.
const QString DateSeparators = QStringLiteral(".,/-");

bool IsDateSeparator(QChar c)
{
  return DateSeparators.contains(c);
}

QDate TodayOrNow()
{
  return Services().Clock ? ClockToday() : QDate::currentDate();
}

void BeepOnce()
{
  if (IMessages* messages = Services().Messages)
    messages->Beep();
}

// The drop-down mark at the field's right end, drawn rather than taken from the style, so
// the field looks the same under every desktop theme.
QIcon DropDownMark()
{
  QPixmap pixmap(12, 12);
  // A new pixmap has undefined content, so it must be cleared before drawing.
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath arrow;
  arrow.moveTo(2, 4);
  arrow.lineTo(10, 4);
  arrow.lineTo(6, 9);
  arrow.closeSubpath();
  p.fillPath(arrow, QColor(0x4B, 0x5E, 0x7C));
  return QIcon(pixmap);
}

// Day, month and year as the user typed them, each missing one taken from base.
QDate FromParts(int day, int month, const QString& year, const QDate& base)
{
  // The parts go through TryStrToDate, as text with separators does, so a two-digit year means the
  // same in both. With base year 2026, day 18 and month 12 become "18.12.2026".
  QDate d;
  const QString text = QStringLiteral("%1.%2.%3").arg(day).arg(month).arg(year.isEmpty() ? QString::number(base.year()).rightJustified(4, u'0') : year);
  return TryStrToDate(text, d) ? d : QDate();
}

} // namespace

TKVTDateEdit::TKVTDateEdit(QWidget* parent) : TGuarded<QLineEdit>(parent)
{
  setMaxLength(10);
  // FDate is valid from the start, and setDate, Commit and Step let no invalid date reach Take.
  FDate = TodayOrNow();
  setText(DateToStr(FDate));
  QAction* drop = addAction(DropDownMark(), QLineEdit::TrailingPosition);
  drop->setToolTip(QStringLiteral("Kalender"));
  GuardedConnect(drop, &QAction::triggered, this, [this] { ShowCalendar(); });
}

TKVTDateEdit::~TKVTDateEdit() = default;

QDate TKVTDateEdit::ParseTyped(const QString& typed, const QDate& baseDate, TPart part)
{
  const QDate base = baseDate.isValid() ? baseDate : TodayOrNow();
  QString s = typed.trimmed();
  if (s.isEmpty())
    return {};
  bool separated = false;
  // Each separator becomes a dot; any other non-digit, even a blank inside the text, makes it no
  // date.
  for (QChar& c : s) {
    if (IsDateSeparator(c)) {
      c = u'.';
      separated = true;
    } else if (!c.isDigit()) {
      return {};
    }
  }
  if (separated) {
    // "18.12" and "18.12." are that day of the year the field shows.
    if (s.endsWith(u'.') && s.count(u'.') == 2)
      s.chop(1);
    const QStringList parts = s.split(u'.');
    if (parts.size() == 2)
      return FromParts(parts[0].toInt(), parts[1].toInt(), QString(), base);
    if (parts.size() != 3 || parts.contains(QString()))
      return {};
    QDate d;
    return TryStrToDate(s, d) ? d : QDate();
  }
  const qsizetype n = s.size();
  // Over one selected part, digits alone are that part.
  if (part == TPart::Month && n <= 2) {
    const int month = s.toInt();
    if (month < 1 || month > 12)
      return {};
    // The day is cut to the length of the new month: "2" over the month of 31.01.2026 gives
    // 28.02.2026.
    const int day = std::min(base.day(), QDate(base.year(), month, 1).daysInMonth());
    return QDate(base.year(), month, day);
  }
  if (part == TPart::Year && (n == 2 || n == 4)) {
    // The year is tried with day 1, since the base day may not exist in it: "2027" over the year
    // of 29.02.2028 reads 01.02.2027 first and ends as 28.02.2027.
    const QDate first = FromParts(1, base.month(), s, base);
    if (!first.isValid())
      return {};
    return QDate(first.year(), base.month(), std::min(base.day(), first.daysInMonth()));
  }
  // Otherwise the day, then day and month, then the whole date without separators.
  switch (n) {
  // With base 05.03.2026, "18" gives 18.03.2026, "1812" gives 18.12.2026, and "181226" passes "26"
  // on as the year. Other lengths are no date.
  case 1:
  case 2: return FromParts(s.toInt(), base.month(), QString(), base);
  case 4: return FromParts(s.left(2).toInt(), s.mid(2, 2).toInt(), QString(), base);
  case 6:
  case 8: return FromParts(s.left(2).toInt(), s.mid(2, 2).toInt(), s.mid(4), base);
  default: return {};
  }
}

TKVTDateEdit::TPart TKVTDateEdit::PartAt(const QString& text, int position)
{
  // Only separators before the position count: in "18.12.2026" position 2 is still the day, 3 the
  // month and 6 the year.
  int separators = 0;
  for (int i = 0; i < std::min<int>(position, text.size()); ++i)
    if (IsDateSeparator(text.at(i)))
      ++separators;
  return separators == 0 ? TPart::Day : separators == 1 ? TPart::Month : TPart::Year;
}

QDate TKVTDateEdit::date() const
{
  return ParseTyped(text(), FDate, FTyping ? FTypedPart : TPart::None);
}

void TKVTDateEdit::setDate(const QDate& value)
{
  if (value.isValid())
    Take(value);
}

void TKVTDateEdit::Take(const QDate& value)
{
  // The typing state ends here, so the next key over a selection starts a new date.
  FTyping = false;
  FTypedPart = TPart::None;
  const QString shown = DateToStr(value);
  if (text() != shown)
    setText(shown);
  // Needed even when setText was skipped, because the text may carry the modified flag from
  // typing.
  setModified(false);
  const bool changed = value != FDate;
  // FDate is stored before the signal, so a slot already sees the new date; setting the same date
  // again emits nothing.
  FDate = value;
  if (changed)
    emit dateChanged(value);
}

bool TKVTDateEdit::Commit()
{
  const QDate d = date();
  if (!d.isValid())
    return false;
  Take(d);
  return true;
}

bool TKVTDateEdit::AcceptInput()
{
  if (Commit())
    return true;
  ShowMessageBox(QStringLiteral("Es wurde kein gültiges Datum eingegeben!"), MB::ICONSTOP, MB::OK);
  setFocus(Qt::OtherFocusReason);
  selectAll();
  return false;
}

TKVTDateEdit::TPart TKVTDateEdit::SelectedPart() const
{
  if (!hasSelectedText())
    return TPart::None;
  const QString selected = selectedText();
  // A selection of the whole text or across a separator belongs to no single part.
  if (selected.size() >= text().size() || std::any_of(selected.begin(), selected.end(), IsDateSeparator))
    return TPart::None;
  return PartAt(text(), selectionStart());
}

void TKVTDateEdit::SelectPart(TPart part)
{
  // The shown form is always "dd.mm.yyyy".
  switch (part) {
  case TPart::Day: setSelection(0, 2); break;
  case TPart::Month: setSelection(3, 2); break;
  case TPart::Year: setSelection(6, 4); break;
  case TPart::None: selectAll(); break;
  }
}

void TKVTDateEdit::Step(TPart part, int steps)
{
  // Steps start from FDate, so typed text must be committed first. A month step from 31.01.2026
  // gives 28.02.2026, and a step back then gives 28.01.2026.
  QDate d = FDate;
  switch (part) {
  case TPart::Month: d = d.addMonths(steps); break;
  case TPart::Year: d = d.addYears(steps); break;
  default: d = d.addDays(steps); break;
  }
  if (d.isValid())
    Take(d);
  // Take may have replaced the text and dropped the selection, so the part is selected again for
  // the next step.
  SelectPart(part == TPart::None ? TPart::Day : part);
}

void TKVTDateEdit::keyPressEvent(QKeyEvent* e)
{
  // Arrow keys can carry the keypad modifier, which must not stop them from counting as plain.
  const Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
  const bool plain = mods == Qt::NoModifier;
  const int key = e->key();
  if ((key == Qt::Key_Down && mods == Qt::AltModifier) || (key == Qt::Key_F4 && plain)) {
    ShowCalendar();
    e->accept();
    return;
  }
  if ((key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_PageUp || key == Qt::Key_PageDown) && plain) {
    e->accept();
    TPart part = TPart::Month;
    // The part is found before Commit, which may rewrite the text and move the cursor: in "1.2"
    // the cursor at the end is in the month, in "01.02.2026" it is in the year.
    if (key == Qt::Key_Up || key == Qt::Key_Down) {
      part = hasSelectedText() ? SelectedPart() : PartAt(text(), cursorPosition());
      if (hasSelectedText() && part == TPart::None)
        part = TPart::Day;
    }
    // A step starts from what was typed; a text that is no date cannot be stepped.
    if (!Commit()) {
      BeepOnce();
      return;
    }
    Step(part, key == Qt::Key_Up || key == Qt::Key_PageUp ? 1 : -1);
    return;
  }
  const QString typed = e->text();
  if (!typed.isEmpty() && typed.at(0).isPrint() && !(mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
    const QChar c = typed.at(0);
    if (!c.isDigit() && !IsDateSeparator(c)) {
      BeepOnce();
      e->accept();
      return;
    }
    if (!FTyping && hasSelectedText()) {
      // The first key over a selection begins a new date, whatever part was selected.
      FTypedPart = SelectedPart();
      // SelectedPart is read above, before setText drops the selection. The whole text gives way
      // to the first key; ParseTyped later restores the other parts from FDate.
      FTyping = true;
      setText(QString(c));
      // setText clears the modified flag, but this text comes from the user.
      setModified(true);
      e->accept();
      return;
    }
    FTyping = true;
  } else if (key == Qt::Key_Backspace || key == Qt::Key_Delete) {
    FTyping = true;
  }
  TGuarded<QLineEdit>::keyPressEvent(e);
}

void TKVTDateEdit::focusInEvent(QFocusEvent* e)
{
  TGuarded<QLineEdit>::focusInEvent(e);
  switch (e->reason()) {
  case Qt::ActiveWindowFocusReason:
  case Qt::PopupFocusReason:
    break; // back from another window: the typing goes on
  case Qt::MouseFocusReason:
    // Nothing is selected here, because mouseReleaseEvent selects the part under the click.
    FTyping = false;
    break;
  default:
    FTyping = false;
    selectAll();
    break;
  }
}

void TKVTDateEdit::focusOutEvent(QFocusEvent* e)
{
  TGuarded<QLineEdit>::focusOutEvent(e);
  // A popup or a window switch only interrupts the typing, as in focusInEvent. On a real leave,
  // text that is no date stays without a message.
  if (e->reason() != Qt::PopupFocusReason && e->reason() != Qt::ActiveWindowFocusReason)
    Commit();
}

void TKVTDateEdit::mouseReleaseEvent(QMouseEvent* e)
{
  // The base class goes first, so the cursor and a dragged selection are settled before they are
  // tested.
  TGuarded<QLineEdit>::mouseReleaseEvent(e);
  // A click selects the part it hit, as the desktop's date picker does; typing then
  // replaces that part or, with separators, the whole date.
  if (e->button() == Qt::LeftButton && !hasSelectedText() && !FTyping && text() == DateToStr(FDate))
    SelectPart(PartAt(text(), cursorPosition()));
}

QSize TKVTDateEdit::sizeHint() const
{
  const QSize line = TGuarded<QLineEdit>::sizeHint();
  return {fontMetrics().horizontalAdvance(QStringLiteral("00.00.00000")) + 34, line.height()};
}

QCalendarWidget* TKVTDateEdit::Calendar() const
{
  // Null until ShowCalendar has built the popup.
  return FCalendar;
}

bool TKVTDateEdit::CalendarShown() const
{
  return FPopup && FPopup->isVisible();
}

void TKVTDateEdit::ShowCalendar()
{
  if (!isEnabled())
    return;
  // The calendar opens on the typed date; if the text is no date, it opens on FDate and the text
  // stays until a day is picked.
  Commit();
  if (!FPopup) {
    // Built once and kept for later openings; the field is its parent and deletes it.
    auto* popup = new QFrame(this, Qt::Popup);
    popup->setFrameShape(QFrame::Box);
    auto* layout = new QVBoxLayout(popup);
    layout->setContentsMargins(1, 1, 1, 1);
    FCalendar = new QCalendarWidget(popup);
    FCalendar->setLocale(QLocale(QLocale::German, QLocale::Germany));
    FCalendar->setFirstDayOfWeek(Qt::Monday);
    FCalendar->setVerticalHeaderFormat(QCalendarWidget::ISOWeekNumbers);
    layout->addWidget(FCalendar);
    const auto pick = [this](const QDate& d) {
      // The popup closes before Take, so dateChanged slots run with the calendar gone. If both
      // signals report one pick, the second finds FDate unchanged and emits nothing.
      FPopup->hide();
      Take(d);
      setFocus(Qt::PopupFocusReason);
      selectAll();
    };
    GuardedConnect(FCalendar.data(), &QCalendarWidget::clicked, this, pick);
    GuardedConnect(FCalendar.data(), &QCalendarWidget::activated, this, pick);
    FPopup = popup;
  }
  FCalendar->setSelectedDate(FDate);
  FPopup->adjustSize();
  // Below the field, or above it where the screen ends.
  const QSize size = FPopup->sizeHint();
  // With the field's top at 1000, height 24, a popup 200 high and the screen's bottom at 1079,
  // 1224 is too low, so the popup moves up to 800.
  QPoint at = mapToGlobal(QPoint(0, height()));
  if (const QScreen* s = screen()) {
    const QRect room = s->availableGeometry();
    if (at.y() + size.height() > room.bottom())
      at.setY(mapToGlobal(QPoint(0, 0)).y() - size.height());
    // std::clamp needs an upper bound not below the lower one; the inner max ensures that for a
    // popup wider than the screen.
    at.setX(std::clamp(at.x(), room.left(), std::max(room.left(), room.right() - size.width())));
  }
  FPopup->move(at);
  FPopup->show();
  FCalendar->setFocus(Qt::PopupFocusReason);
}
