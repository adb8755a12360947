#pragma once

// The date field of every dialog: "dd.mm.yyyy" with a calendar to drop down.
//
// A date is typed as a whole, as the user reads it ("18.12.2026", "18.12.26", "1.2.2027",
// "18122026"), never digit by digit into fixed places: the first key typed while some or
// all of the text is selected starts the date afresh, whatever part was selected. Digits
// without a separator typed over one selected part change that part only ("2027" over the
// year), as the picker of the desktop does. The text is read when the user is done with
// it (the field is left, a dialog button acts); a text that is no date stays as typed,
// and the dialog's buttons refuse to act on it with a German message. Up and Down step
// the part at the cursor, Page Up and Page Down the month, Alt+Down and F4 open the
// calendar.

#include "VistaControl.h"
#include "VistaInputCheck.h"

#include <QDate>
#include <QLineEdit>
#include <QPointer>

class QCalendarWidget;

class TKVTDateEdit : public TGuarded<QLineEdit>, public ICheckedInput {
  Q_OBJECT

public:
  // Which part of "dd.mm.yyyy" a position or a selection lies in.
  enum class TPart { None, Day, Month, Year };

  explicit TKVTDateEdit(QWidget* parent = nullptr);
  ~TKVTDateEdit() override;

  // The date the text reads as now (invalid while it reads as none).
  QDate date() const;
  // Shows the date as "dd.mm.yyyy"; an invalid one is ignored.
  void setDate(const QDate& value);

  // The date a typed text stands for, the field's date before the typing (base) filling
  // in what the text leaves out; part is the part that was selected when typing began.
  static QDate ParseTyped(const QString& text, const QDate& base, TPart part);
  // The part of "dd.mm.yyyy" at a position of text (by its separators).
  static TPart PartAt(const QString& text, int position);

  // Reads the text: a date is shown in its form, true; otherwise the text stays.
  bool Commit();
  // ICheckedInput: "Es wurde kein gültiges Datum eingegeben!" for a text that is no date.
  bool AcceptInput() override;

  void ShowCalendar();
  bool CalendarShown() const;
  QCalendarWidget* Calendar() const;

  // Room for "dd.mm.yyyy" and the drop-down mark.
  QSize sizeHint() const override;

signals:
  // A new date was taken (typed and read, stepped, picked, or set).
  void dateChanged(const QDate& date);

protected:
  void keyPressEvent(QKeyEvent* e) override;
  void focusInEvent(QFocusEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;

private:
  void Take(const QDate& value);
  void SelectPart(TPart part);
  void Step(TPart part, int steps);
  TPart SelectedPart() const;

  QDate FDate;
  // Set while the user types a date: the part selected when the typing began.
  bool FTyping = false;
  TPart FTypedPart = TPart::None;
  QPointer<QWidget> FPopup;
  QPointer<QCalendarWidget> FCalendar;
};
