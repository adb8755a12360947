#pragma once

// One month of the calendar pages on the appointments tab: title, weekday names, ISO week
// numbers and one clickable cell per day. Holidays of the page's region and Sundays have
// dark red digits, today's cell a frame, and days with appointments a green background
// (set from outside by MarkCalendarPage).

#include "VistaControl.h"
#include "VistaDefs.h"
#include "WPHolidays.h"

#include <QList>
#include <QPoint>

#include <array>

// Where the cells of a month go; a pure function of the month so painting, the cells and
// tests agree.
struct TCalCellPlace {
  int Day = 0;
  QPoint TopLeft;
  bool SundayColumn = false;
};
QList<TCalCellPlace> LayoutDayCells(int year, int month, bool showKW);

// One row of the week-number column: its text top and the ISO week of the row's days.
struct TWeekRow {
  int Top = 0;
  int Week = 0;
};
QList<TWeekRow> WeekNumberRows(int year, int month);

class TMarlevioCalButton : public TVistaControl {
  Q_OBJECT

public:
  static constexpr int CellSize = 16;
  static constexpr TColor DefaultColor = 16314087; // #E7EEF8

  explicit TMarlevioCalButton(QWidget* parent = nullptr);

  QString Caption() const { return FCaption; }
  void SetCaption(const QString& value);
  bool Sunday() const { return FSunday; }
  void SetSunday(bool value);
  bool Today() const { return FToday; }
  void SetToday(bool value, bool repaint = true);
  bool Termin() const { return FTermin; }
  void SetTermin(bool value);
  QString CalDate() const { return FCalDate; }
  void SetCalDate(const QString& value) { FCalDate = value; }
  TColor Color() const { return FColor; }
  void SetColor(TColor value);
  // The pointer is over the cell: bold digits.
  bool Enter() const { return MouseInside(); }
  int Tag() const { return FTag; }
  void SetTag(int value) { FTag = value; }
  QString Hint() const { return toolTip(); }
  void SetHint(const QString& value) { setToolTip(value); }

  QSize sizeHint() const override { return QSize(CellSize, CellSize); }

signals:
  void OnClick();

protected:
  void paintEvent(QPaintEvent* e) override;
  void Click() override;
  bool TakesFocusOnPress() const override { return false; }

private:
  QString FCaption = QStringLiteral("0");
  bool FSunday = false;
  bool FToday = false;
  bool FTermin = false;
  QString FCalDate = QStringLiteral("00.00.0000");
  TColor FColor = DefaultColor;
  int FTag = 0;
};

class TMarlevioCalPage : public TGuarded<QWidget> {
  Q_OBJECT

public:
  static constexpr int PageHeight = 148;
  static constexpr TColor DefaultPageColor = 16314087; // #E7EEF8

  explicit TMarlevioCalPage(QWidget* parent = nullptr);

  QString Caption() const { return FCaption; }
  void SetCaption(const QString& value);
  int ItemIndex() const { return FItemIndex; }
  // Stores the day and raises OnChange, also when the value is unchanged.
  void SetItemIndex(int value);
  int Month() const { return FMonth; }
  // A month outside 1..12 is ignored.
  void SetMonth(int value);
  int Year() const { return FYear; }
  // A year outside 1..9999 is ignored.
  void SetYear(int value);
  bool Frame() const { return FFrame; }
  void SetFrame(bool value);
  bool ShowKW() const { return FShowKW; }
  void SetShowKW(bool value);
  int Region() const { return FRegion; }
  // A region outside 0..17 is ignored.
  void SetRegion(int value);
  TColor PageColor() const { return FPageColor; }
  void SetPageColor(TColor value);

  // The cell of day 1..31; nullptr for any other number.
  TMarlevioCalButton* DayCell(int day) const;

  // The page width: 156 with the week-number column, 136 without.
  static int PageWidth(bool showKW) { return showKW ? 156 : 136; }
  // The title bar: from (2, 2) to the page width less 2, 16 pixels high.
  static QRect TitleRect(bool showKW) { return QRect(2, 2, PageWidth(showKW) - 4, 16); }

  // Lays the cells out for Month and Year and sets their captions, colours, marks and
  // hints; run by the constructor and the setters.
  void BuildDayCells();

  QSize sizeHint() const override { return QSize(PageWidth(FShowKW), PageHeight); }

signals:
  void OnChange();
  void OnItemClick();

protected:
  void paintEvent(QPaintEvent* e) override;

private:
  void DayCellClick(TMarlevioCalButton* cell);

  QString FCaption;
  int FItemIndex = -1;
  int FMonth = 1;
  int FYear = 2000;
  bool FFrame = true;
  bool FShowKW = true;
  int FRegion = 0;
  TColor FPageColor = DefaultPageColor;
  std::array<TMarlevioCalButton*, 31> FCells{};
};

// Marks the days of the page's month that have appointments (done ones too) from the
// appointment file; the marks of every other day are cleared. When the file cannot be read
// the marks stay as they were (the failure reaches the caller's guard).
void MarkCalendarPage(TMarlevioCalPage& page);
