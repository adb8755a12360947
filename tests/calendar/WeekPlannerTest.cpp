#include "WeekPlanner.h"

#include "FakeServices.h"
#include "Guard.h"
#include "RecordTypes.h"
#include "TestMain.h"
#include "VarUnit.h"
#include "VistaDraw.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QPainter>
#include <QRegion>
#include <QScrollBar>
#include <QTest>
#include <QToolTip>

#include <gtest/gtest.h>

#include <functional>

namespace {

// The week of Good Friday 2016: Monday 21 March to Sunday 27 March; the clock stands on
// Wednesday at 10:30.
const QDate Mon(2016, 3, 21);
const QDate Tue(2016, 3, 22);
const QDate Wed(2016, 3, 23);
const QDate Thu(2016, 3, 24);
const QDate Fri(2016, 3, 25); // Karfreitag
const QDate Sat(2016, 3, 26);
const QDateTime Clock(Wed, QTime(10, 30));

TTermData PlannerTerm(const char* id, const QDate& date, const char* time, int period, bool stamp = false,
               bool remind = false, const char* note = "")
{
  TTermData r;
  r.Termin_ID = QString::fromLatin1(id);
  r.Termin_Date = date.toString(QStringLiteral("dd.MM.yyyy"));
  r.Termin_Time = QString::fromLatin1(time);
  r.Period = period;
  r.Contact = QStringLiteral("Meier, Hans, Berlin");
  r.Description = QString::fromUtf8(note);
  r.Stamp = stamp;
  r.Remind = remind;
  r.Remind_Date = r.Termin_Date;
  r.Remind_Time = QStringLiteral("08:00");
  return r;
}

// The appointment file of the fixture, written byte for byte as the record layer stores it.
void WriteTermFile(const QList<TTermData>& records)
{
  QFile f(TermFileName);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  for (const TTermData& r : records) {
    QByteArray bytes(TTermData::Size, '\0');
    EncodeRecord(r, bytes.data());
    ASSERT_EQ(f.write(bytes), TTermData::Size);
  }
}

QList<TTermData> FixtureWeek()
{
  return {
      PlannerTerm("000001", Mon, "09:00", 60),                         // past
      PlannerTerm("000002", Wed, "10:00", 60, false, true, "Angebot"), // running, with a reminder
      PlannerTerm("000003", Wed, "10:30", 60),                         // running, overlaps 000002
      PlannerTerm("000004", Fri, "14:00", 90),                         // coming
      PlannerTerm("000005", Tue, "08:00", 30, true),                   // done
      PlannerTerm("000006", Sat, "11:00", 60),                         // the weekend
      PlannerTerm("000007", Mon.addDays(7), "09:00", 60),              // next week
      PlannerTerm("000008", Thu, "12:00", 0),                          // damaged duration
  };
}

void Send(QWidget* w, QEvent::Type type, const QPoint& global, Qt::MouseButton button,
          Qt::MouseButtons buttons)
{
  QMouseEvent e(type, QPointF(w->mapFromGlobal(global)), QPointF(global), button, buttons, Qt::NoModifier);
  QApplication::sendEvent(w, &e);
}

class WeekPlannerTest : public testing::Test {
protected:
  void SetUp() override
  {
    Fake.Clock.Set(Clock);
    const QString data = TestHome() + QStringLiteral("/Daten-planner");
    QDir().mkpath(data);
    SetDataFolder(data);
    WriteTermFile(FixtureWeek());
    Planner = std::make_unique<TWeekPlanner>();
    Planner->resize(800, 640);
    Planner->show();
    QApplication::processEvents();
    Planner->SetViewMode(TPlanViewMode::vmCompleteWeek);
    FillWeekPlanner(*Planner);
  }

  TTerminItem* Box(const char* id) const { return Planner->FindTermin(QString::fromLatin1(id)); }
  TPlanPage* Page() const { return Planner->PlanPage(); }
  QPoint PageGlobal(int x, int y) const { return Page()->mapToGlobal(QPoint(x, y)); }
  int Step() const { return Planner->Grid().Step; }
  int ColLeft(const QDate& d) const { return DayLeftEdge(Planner->ViewMode(), d, Planner->DaysColWidth()); }

  TFakeServices Fake;
  std::unique_ptr<TWeekPlanner> Planner;
};

TEST_F(WeekPlannerTest, LoadsTheBoxesOfTheShownWeekIntoTheirColumnsAndLanes)
{
  EXPECT_EQ(Planner->GetTermineCount(), 7); // next week's appointment is not loaded
  EXPECT_EQ(Planner->PlanStatus()->PlanInfo(), QStringLiteral("Es liegen 7 Termine vor"));
  EXPECT_EQ(Planner->FindTermin(QStringLiteral("000007")), nullptr);

  const int col = Planner->DaysColWidth();
  const int lane = (col - 3) / 2;
  struct {
    const char* id;
    QDate day;
    int lane, leftInDay, width, top;
  } rows[] = {
      {"000001", Mon, 0, 0, col - 3, YOfTime(9, 0, 80)},
      {"000002", Wed, 0, 0, lane - 1, YOfTime(10, 0, 80)},
      {"000003", Wed, 1, lane, lane, YOfTime(10, 30, 80)},
      {"000006", Sat, 0, 0, col - 3, YOfTime(11, 0, 80)},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.id);
    TTerminItem* box = Box(r.id);
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->IsShown());
    EXPECT_EQ(box->TabLevel, r.lane);
    EXPECT_EQ(box->x(), ColLeft(r.day) + r.leftInDay);
    EXPECT_EQ(box->width(), r.width);
    EXPECT_EQ(box->y(), r.top);
  }
  EXPECT_EQ(Box("000001")->height(), 80);
  EXPECT_EQ(Box("000008")->height(), PlanMetrics::BoxMinHeight);

  // The work week leaves Saturday out, in the file and on the page.
  Planner->SetViewMode(TPlanViewMode::vmWorkWeek);
  FillWeekPlanner(*Planner);
  EXPECT_EQ(Planner->GetTermineCount(), 6);
  EXPECT_EQ(Planner->FindTermin(QStringLiteral("000006")), nullptr);
  EXPECT_EQ(Box("000004")->x(), 4 * Planner->DaysColWidth() + 41);
}

TEST_F(WeekPlannerTest, BoxColoursFollowTheStateAndTheBellMarksAReminder)
{
  struct {
    const char* id;
    TBoxState state;
  } rows[] = {{"000001", TBoxState::Past},
              {"000002", TBoxState::Running},
              {"000004", TBoxState::Coming},
              {"000005", TBoxState::Done}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.id);
    const QImage img = Box(r.id)->grab().toImage();
    const TBoxColors c = BoxColors(r.state);
    const int x = img.width() - 6;
    EXPECT_EQ(img.pixelColor(x, 1), GradientColor(QColor::fromRgb(c.BodyTop), QColor::fromRgb(c.BodyBottom), 1, img.height()));
    // The strip at the left is white only for a done appointment.
    EXPECT_EQ(img.pixelColor(1, img.height() / 2) == QColor(Qt::white), r.state == TBoxState::Done);
  }

  auto hasBell = [](TTerminItem* box) {
    const QImage img = box->ItemBitmap();
    for (int y = 2; y < 14; ++y)
      for (int x = 8; x < 20; ++x) {
        const QColor c = img.pixelColor(x, y);
        if (c.red() > 180 && c.green() > 140 && c.blue() < 110)
          return true; // the bell's gold, never a body or text colour
      }
    return false;
  };
  EXPECT_TRUE(hasBell(Box("000002")));
  EXPECT_FALSE(hasBell(Box("000003")));
}

// The rounded outline leaves the page's grid showing in the box's four corner pixels,
// for flat boxes (whose frame reaches the corners) as for tall ones; the pixels beside the
// corners belong to the box.
TEST_F(WeekPlannerTest, BoxCornersShowThePageForEverySize)
{
  const QDateTime now(Wed, QTime(12, 0));
  for (const QSize size : {QSize(4, 4), QSize(6, 3), QSize(40, 3), QSize(76, 19), QSize(151, 300)})
    for (const bool stamp : {false, true}) {
      SCOPED_TRACE(QStringLiteral("%1 x %2, done %3").arg(size.width()).arg(size.height()).arg(stamp).toStdString());
      TTerminData d;
      d.Termin_ID = "000001";
      d.Termin_Date = Wed;
      d.Termin_Time = QTime(11, 30);
      d.Period = 90;
      d.Description = "Besprechung";
      d.Stamp = stamp;
      const QImage img = RenderTerminItem(d, size, false, now);
      const int r = size.width() - 1;
      const int b = size.height() - 1;
      for (const QPoint corner : {QPoint(0, 0), QPoint(r, 0), QPoint(0, b), QPoint(r, b)})
        EXPECT_EQ(qAlpha(img.pixel(corner)), 0) << corner.x() << "," << corner.y();
      for (const QPoint beside : {QPoint(1, 0), QPoint(0, 1), QPoint(r - 1, b), QPoint(r, b - 1)})
        EXPECT_EQ(qAlpha(img.pixel(beside)), 255) << beside.x() << "," << beside.y();
    }
}

// The frame is set with plain fills where Qt's stroke of the rounded outline was slow; the
// pixels must be the ones that stroke sets, for boxes small and flat, the narrow lanes of a
// crowded day and all-day boxes as tall as the page.
TEST_F(WeekPlannerTest, BoxFrameIsTheRoundedOutlineQtDraws)
{
  const QColor line = QColor::fromRgb(BoxColors(TBoxState::Coming).Line);
  auto frame = [&](const QSize& size, bool reference) {
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    if (!reference) {
      DrawBoxFrame(p, size, line);
      return img;
    }
    const int W = size.width();
    const int H = size.height();
    if (W > 2 && H > 2) {
      p.setPen(line);
      p.setBrush(Qt::NoBrush);
      QRegion inside(1, 0, W - 2, H);
      inside += QRect(0, 1, W, H - 2);
      if (W * H > 9)
        p.setClipRegion(inside);
      p.drawRoundedRect(QRect(0, 0, W - 2, H - 2), 2.5, 2.5);
    }
    return img;
  };
  QList<QSize> sizes;
  for (int w = 1; w <= 24; ++w)
    for (int h = 1; h <= 24; ++h)
      sizes.append(QSize(w, h));
  for (const QSize size : {QSize(76, 19), QSize(151, 300), QSize(11, 1920), QSize(80, 1921), QSize(300, 7),
                           QSize(3, 1920), QSize(4, 301), QSize(5, 77), QSize(6, 1921), QSize(6, 7)})
    sizes.append(size);
  for (const QSize size : sizes) {
    SCOPED_TRACE(QStringLiteral("%1 x %2").arg(size.width()).arg(size.height()).toStdString());
    EXPECT_EQ(frame(size, false), frame(size, true));
  }
}

// A box keeps its text laid out between paints; drawn from there it must be the picture
// drawText gives, for the summary and for notes that wrap, break, run out of the box or
// are cut at its right edge, and laid out again only when its text or size changes.
TEST_F(WeekPlannerTest, PreparedBoxTextPaintsAsDrawTextAndFollowsItsData)
{
  const QDateTime now(Wed, QTime(12, 0));
  auto paint = [&](const TTerminData& d, const QSize& size, TBoxTextLayout* prepared) {
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    PaintTerminItem(p, size, d, false, now, prepared);
    p.end();
    return img;
  };
  struct {
    const char* note;
    bool remind;
  } notes[] = {{"", false},
               {"", true},
               {"Besprechung", false},
               {"Angebot für die Müllers besprechen und die Unterlagen mitbringen", true},
               {"Zeile eins\r\nZeile zwei\r\n\r\nZeile vier", false},
               {"Tab\tgetrennt & Anführung „so“", false},
               {"Einwortlangesdingohnejedemöglichkeitumzubrechen", false}};
  for (const auto& n : notes)
    for (const QSize size : {QSize(30, 20), QSize(76, 19), QSize(76, 76), QSize(151, 300), QSize(12, 8)}) {
      SCOPED_TRACE(QStringLiteral("%1, %2 x %3").arg(QString::fromUtf8(n.note)).arg(size.width()).arg(size.height()).toStdString());
      TTerminData d;
      d.Termin_Date = Wed;
      d.Termin_Time = QTime(11, 30);
      d.Period = 90;
      d.Description = QString::fromUtf8(n.note);
      d.Remind = n.remind;
      TBoxTextLayout prepared;
      EXPECT_EQ(paint(d, size, &prepared), paint(d, size, nullptr));
      const int layouts = prepared.Layouts();
      EXPECT_EQ(paint(d, size, &prepared), paint(d, size, nullptr));
      EXPECT_EQ(prepared.Layouts(), layouts); // the second paint reused the layout
    }

  // Each change of what the text is built from, or of the box's size, lays it out again.
  TTerminData d;
  d.Termin_Date = Wed;
  d.Termin_Time = QTime(11, 30);
  d.Period = 90;
  TBoxTextLayout prepared;
  QSize size(76, 76);
  int layouts = 0;
  const std::function<void(TTerminData&)> changes[] = {
      [](TTerminData& t) { t.Termin_Time = QTime(9, 0); },
      [](TTerminData& t) { t.Period = 30; },
      [](TTerminData& t) { t.Stamp = true; },
      [](TTerminData& t) { t.Termin_Date = Thu; },
      [](TTerminData& t) { t.Description = QStringLiteral("Neue Notiz"); },
      [&size](TTerminData&) { size = QSize(40, 60); },
      [](TTerminData& t) { t.Remind = true; }};
  paint(d, size, &prepared);
  for (const auto& change : changes) {
    layouts = prepared.Layouts();
    change(d);
    EXPECT_EQ(paint(d, size, &prepared), paint(d, size, nullptr));
    EXPECT_EQ(prepared.Layouts(), layouts + 1);
  }
}

TEST_F(WeekPlannerTest, TimeMarkerFollowsTheClockWithinTheCurrentWeekOnly)
{
  TTimeMarker* marker = Planner->TimeMarker();
  EXPECT_TRUE(marker->isVisible());
  EXPECT_EQ(marker->geometry(), QRect(1, YOfTime(10, 30, 80) - 1, 28, 3));

  Fake.Clock.Set(QDateTime(Wed, QTime(16, 45)));
  Planner->Tick();
  EXPECT_EQ(marker->y(), YOfTime(16, 45, 80) - 1);

  // Another day of the same week in the day view still shows it; another week does not.
  Planner->SetViewMode(TPlanViewMode::vmDay);
  Planner->SetPlanDate(Fri);
  EXPECT_TRUE(marker->isVisible());
  Planner->SetPlanDate(Mon.addDays(7));
  EXPECT_FALSE(marker->isVisible());
}

// The names under a day's date: whole where they fit, on the free second line broken
// between words, shortened with dots only where even that does not fit. Rooms are
// measured in the bar's own font, so the cases hold with any font the machine has.
TEST(DaysBarNames, WholeWhereTheyFitBrokenBetweenWordsShortenedOnlyWhereTheyCannot)
{
  const QFontMetrics fm(DaysBarNameFont());
  auto w = [&](const char* text) { return fm.horizontalAdvance(QString::fromUtf8(text)); };
  const struct {
    const char* Case;
    const char* Holiday;
    const char* Special;
    int Room;
    QStringList Lines; // empty entry: shortened with dots (checked below)
    bool Shortened;
  } rows[] = {
      {"fits exactly", "Karfreitag", "", w("Karfreitag"), {"Karfreitag"}, false},
      // Once shortened with 22 pixels kept back for the dots, though it fitted.
      {"fits within the old reserve", "1. Weihnachtsfeiertag", "", w("1. Weihnachtsfeiertag") + 10,
       {"1. Weihnachtsfeiertag"}, false},
      {"two lines between words", "1. Weihnachtsfeiertag", "", w("Weihnachtsfeiertag"), {"1.", "Weihnachtsfeiertag"},
       false},
      {"two lines, the rest shortened", "Tag der Deutschen Einheit", "", w("Tag der") + 2, {"Tag der", ""}, true},
      {"one word too wide", "Weihnachtsfeiertag", "", w("Weihnachts"), {""}, true},
      {"a special day alone", "", "Heiligabend", w("Heiligabend"), {"Heiligabend"}, false},
      {"holiday and special day, a line each", "Reformationstag", "Halloween", w("Reformationstag"),
       {"Reformationstag", "Halloween"}, false},
      {"holiday and special day, the holiday shortened", "Reformationstag", "Halloween", w("Halloween"),
       {"", "Halloween"}, true},
      {"nothing", "", "", 100, {}, false},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.Case);
    const QString holiday = QString::fromUtf8(r.Holiday);
    const QString special = QString::fromUtf8(r.Special);
    const TDayNameLines got = LayoutDayNames(fm, r.Room, holiday, special);
    EXPECT_EQ(got.Shortened, r.Shortened);
    ASSERT_EQ(got.Lines.size(), r.Lines.size());
    for (int i = 0; i < got.Lines.size(); ++i) {
      SCOPED_TRACE(i);
      const QString& text = got.Lines[i].Text;
      EXPECT_EQ(got.Lines[i].Y, i == 0 ? 20 : 33);
      EXPECT_LE(fm.horizontalAdvance(text), r.Room) << text.toStdString();
      if (r.Lines[i].isEmpty()) {
        EXPECT_TRUE(text.endsWith(QStringLiteral("..."))) << text.toStdString();
        EXPECT_GT(text.size(), 3);
      } else {
        EXPECT_EQ(text, r.Lines[i]);
      }
    }
  }
}

// Christmas in the planner: the whole name where the column has room for it, without a
// hint; in a narrow planner the whole name and the date as the hint of the cut day's cell.
TEST_F(WeekPlannerTest, HolidayNamesWholeWhereTheyFitAndAsAHintWhereTheyAreCut)
{
  const QDate christmas(2026, 12, 25); // a Friday, with Heiligabend on the Thursday before
  auto look = [&] {
    TDaysBarLook bar;
    bar.Width = Planner->DaysBar()->width();
    bar.Grid = Planner->Grid();
    bar.Mode = Planner->ViewMode();
    bar.PlanDate = christmas;
    bar.Today = Clock.date();
    bar.Region = Planner->Region();
    return bar;
  };
  auto friday = [&] {
    for (const TDaysBarNames& day : DaysBarNames(look()))
      if (day.Day == christmas)
        return day;
    ADD_FAILURE() << "no Friday in the header row";
    return TDaysBarNames();
  };
  const QFontMetrics fm(DaysBarNameFont());
  const QString name = QStringLiteral("1. Weihnachtsfeiertag");
  for (const TPlanViewMode mode : {TPlanViewMode::vmWorkWeek, TPlanViewMode::vmCompleteWeek, TPlanViewMode::vmDay}) {
    for (const int width : {1400, 800, 500}) {
      SCOPED_TRACE(QStringLiteral("mode %1 at %2").arg(int(mode)).arg(width).toStdString());
      Planner->resize(width, 640);
      Planner->SetViewMode(mode);
      Planner->SetPlanDate(christmas);
      FillWeekPlanner(*Planner);
      const TDaysBarNames day = friday();
      ASSERT_FALSE(day.Names.Lines.isEmpty());
      QStringList shown;
      for (const TDayNameLine& line : day.Names.Lines) {
        EXPECT_LE(fm.horizontalAdvance(line.Text), day.Room) << line.Text.toStdString();
        shown.append(line.Text);
      }
      // The room lies inside the day's column.
      if (mode != TPlanViewMode::vmDay) {
        EXPECT_GE(day.X, ColLeft(christmas) + 3);
        EXPECT_LE(day.X + day.Room, ColLeft(christmas) + Planner->DaysColWidth() - 1);
      }
      const QString hint = Planner->DaysBar()->HintAt(day.HintArea.center());
      if (fm.horizontalAdvance(name) <= day.Room) {
        EXPECT_EQ(shown, QStringList{name});
        EXPECT_FALSE(day.Names.Shortened);
      }
      if (day.Names.Shortened) {
        EXPECT_EQ(hint, QStringLiteral("Freitag, 25. Dezember 2026\n") + name);
        EXPECT_FALSE(day.HintArea.isEmpty());
      } else {
        EXPECT_EQ(shown.join(u' '), name);
        EXPECT_TRUE(day.Hint.isEmpty());
      }
    }
  }
  // In the narrowest week the name cannot stand whole: its cell holds the hint, and the
  // neighbours' cells do not hold Friday's.
  Planner->resize(420, 640);
  Planner->SetViewMode(TPlanViewMode::vmCompleteWeek);
  FillWeekPlanner(*Planner);
  const TDaysBarNames narrow = friday();
  ASSERT_TRUE(narrow.Names.Shortened);
  const int col = Planner->DaysColWidth();
  const int middle = ColLeft(christmas) + col / 2;
  TPlanDaysBar* bar = Planner->DaysBar();
  EXPECT_EQ(bar->HintAt(QPoint(middle, 30)), narrow.Hint);
  EXPECT_NE(bar->HintAt(QPoint(middle - col, 30)), narrow.Hint);
  EXPECT_NE(bar->HintAt(QPoint(middle + col, 30)), narrow.Hint);
  QHelpEvent help(QEvent::ToolTip, QPoint(middle, 30), bar->mapToGlobal(QPoint(middle, 30)));
  QApplication::sendEvent(bar, &help);
  EXPECT_EQ(QToolTip::text(), narrow.Hint);
  QToolTip::hideText();
}

TEST_F(WeekPlannerTest, HeaderRowMarksTodayAndHolidaysAndNamesThem)
{
  const QImage bar = Planner->DaysBar()->Bitmap();
  const int col = Planner->DaysColWidth();
  auto cellColour = [&](int k) { return bar.pixelColor(k * col + 42, 10); };
  auto line10 = [](QRgb from, QRgb to) { return GradientColor(QColor::fromRgb(from), QColor::fromRgb(to), 10, 20); };
  EXPECT_EQ(cellColour(2), line10(0xD5EFD5, 0xAFE1B0)); // Wednesday is today
  EXPECT_EQ(cellColour(4), line10(0xF9EDC4, 0xF3DA88)); // Good Friday
  EXPECT_EQ(cellColour(6), line10(0xF9EDC4, 0xF3DA88)); // Sunday
  EXPECT_EQ(cellColour(1), line10(0xDCEBFB, 0xBFD9EC)); // an ordinary Tuesday

  // Something is written under Friday's date (its holiday name), nothing under Tuesday's.
  auto inked = [&](int k) {
    int n = 0;
    const QColor bg = bar.pixelColor(k * col + 42, 26);
    for (int y = 20; y < 33; ++y)
      for (int x = k * col + 44; x < (k + 1) * col + 38; ++x)
        if (bar.pixelColor(x, y) != bar.pixelColor(k * col + 42, y) && bar.pixelColor(x, y) != bg)
          ++n;
    return n;
  };
  EXPECT_GT(inked(4), 0);
  EXPECT_EQ(inked(1), 0);
  EXPECT_EQ(Planner->PlanTitle()->Caption(),
            QStringLiteral("Montag, 21. März 2016 bis Sonntag, 27. März 2016"));
  Planner->SetViewMode(TPlanViewMode::vmDay);
  EXPECT_EQ(Planner->PlanTitle()->Caption(), QStringLiteral("Tagesansicht"));
}

TEST_F(WeekPlannerTest, KeysAndWheelScrollThePlanBox)
{
  TPlanBox* box = Planner->PlanBox();
  box->setFocus();
  EXPECT_EQ(box->ScrollStep(), 20);
  const int range = box->ScrollRange();
  ASSERT_GT(range, box->height());

  struct {
    Qt::Key key;
    int from, to;
  } rows[] = {
      {Qt::Key_Home, 500, 0},
      {Qt::Key_End, 0, range},
      {Qt::Key_Down, 100, 120},
      {Qt::Key_Up, 100, 80},
      {Qt::Key_Up, 10, 0},
      {Qt::Key_PageDown, 0, box->height()},
      {Qt::Key_PageDown, range - 5, range},
      {Qt::Key_PageUp, 30, 0},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(testing::Message() << r.key << " from " << r.from);
    box->SetScrollPos(r.from);
    QTest::keyClick(box, r.key);
    EXPECT_EQ(box->ScrollPos(), r.to);
  }

  auto wheel = [&](int delta) {
    const QPoint local(100, 100);
    QWheelEvent e(QPointF(local), QPointF(box->viewport()->mapToGlobal(local)), QPoint(),
                  QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(box->viewport(), &e);
  };
  box->SetScrollPos(10);
  wheel(120);
  EXPECT_EQ(box->ScrollPos(), 0); // not above the step: to the top
  box->SetScrollPos(300);
  wheel(120);
  EXPECT_EQ(box->ScrollPos(), 280);
  wheel(-120);
  wheel(-120);
  EXPECT_EQ(box->ScrollPos(), 320);
}

TEST_F(WeekPlannerTest, PanningTheGridAndScrollingToTheCurrentTime)
{
  TPlanBox* box = Planner->PlanBox();
  box->SetScrollPos(400);
  const QPoint start = PageGlobal(ColLeft(Tue) + 10, 800);
  Send(Page(), QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
  Send(Page(), QEvent::MouseMove, start + QPoint(0, -50), Qt::NoButton, Qt::LeftButton);
  EXPECT_EQ(box->ScrollPos(), 450); // the grid follows the mouse up
  Send(Page(), QEvent::MouseButtonRelease, start + QPoint(0, -50), Qt::LeftButton, Qt::NoButton);
  Send(Page(), QEvent::MouseMove, start + QPoint(0, -150), Qt::NoButton, Qt::NoButton);
  EXPECT_EQ(box->ScrollPos(), 450); // released: no more panning

  // The current time (10:30) comes into sight only when it is out of sight, under its
  // whole hour at the top (the hour's label whole).
  box->SetScrollPos(YOfTime(10, 0, 80));
  Planner->ActualTimeScroll();
  EXPECT_EQ(box->ScrollPos(), YOfTime(10, 0, 80));
  box->SetScrollPos(YOfTime(12, 0, 80));
  Planner->ActualTimeScroll();
  EXPECT_EQ(box->ScrollPos(), ScrollPosOfTime(QTime(10, 0), 80));
  box->SetScrollPos(0);
  Planner->SetPlanDate(Mon.addDays(7)); // another week: nothing
  box->SetScrollPos(0);
  Planner->ActualTimeScroll();
  EXPECT_EQ(box->ScrollPos(), 0);
}

TEST_F(WeekPlannerTest, CaptionShowsWhetherThePlanBoxHasTheFocus)
{
  QWidget other;
  other.setFocusPolicy(Qt::StrongFocus);
  other.show();
  Planner->activateWindow();
  Planner->PlanBox()->setFocus();
  QApplication::processEvents();
  EXPECT_TRUE(Planner->PlanTitle()->Focused());
  Planner->PlanBox()->clearFocus();
  QApplication::processEvents();
  EXPECT_FALSE(Planner->PlanTitle()->Focused());
}

TEST_F(WeekPlannerTest, SwitchingTheViewKeepsTheTimeAtTheTop)
{
  Planner->ScrollToTime(QTime(8, 17));
  EXPECT_EQ(Planner->TimeFromScroll(), QTime(8, 17));
  for (TPlanViewMode mode : {TPlanViewMode::vmDay, TPlanViewMode::vmWorkWeek, TPlanViewMode::vmCompleteWeek}) {
    Planner->SetViewMode(mode);
    EXPECT_EQ(Planner->TimeFromScroll(), QTime(8, 17));
  }
  Planner->SetTimeHourStep(60);
  EXPECT_EQ(Planner->TimeFromScroll(), QTime(8, 17));
  EXPECT_EQ(Planner->PlanBox()->ScrollStep(), 15);
}

TEST_F(WeekPlannerTest, DoubleClickOnAFreePlaceProposesItsDayAndTime)
{
  int fired = 0;
  Planner->OnDataFromDblClick = [&](QObject* sender) {
    ++fired;
    EXPECT_EQ(sender, Page());
  };
  const QPoint thursday(ColLeft(Thu) + 5, YOfTime(22, 50, 80) + 1);
  Send(Page(), QEvent::MouseButtonDblClick, PageGlobal(thursday.x(), thursday.y()), Qt::LeftButton, Qt::LeftButton);
  ASSERT_EQ(fired, 1);
  const TTerminData& d = Planner->TerminData();
  EXPECT_TRUE(d.Termin_ID.isEmpty());
  EXPECT_EQ(d.Termin_Date, Thu);
  EXPECT_EQ(d.Termin_Time, QTime(22, 50));
  EXPECT_EQ(d.Period, 60);
  EXPECT_EQ(d.Remind_Date, Thu);
  EXPECT_EQ(d.Remind_Time, QTime(22, 50));
  EXPECT_FALSE(d.Remind);
  EXPECT_EQ(Planner->PlanDate(), Thu); // a later day view shows Thursday

  // The last hour proposes too, ending with the day; the time column proposes nothing.
  Send(Page(), QEvent::MouseButtonDblClick, PageGlobal(ColLeft(Fri) + 5, YOfTime(23, 10, 80) + 1), Qt::LeftButton, Qt::LeftButton);
  EXPECT_EQ(fired, 2);
  EXPECT_EQ(Planner->TerminData().Termin_Time, QTime(23, 10));
  EXPECT_EQ(Planner->TerminData().Period, 49);
  Send(Page(), QEvent::MouseButtonDblClick, PageGlobal(20, YOfTime(9, 0, 80)), Qt::LeftButton, Qt::LeftButton);
  EXPECT_EQ(fired, 2);
  EXPECT_EQ(Planner->PlanDate(), Fri);
}

TEST_F(WeekPlannerTest, DoubleClickOnABoxReportsItAndStartsNoDrag)
{
  QStringList clicked;
  int beforeDrag = 0, afterDrag = 0;
  Planner->OnTerminDblClick = [&](TTerminItem* t) { clicked << t->TerminData().Termin_ID; };
  Planner->OnTerminBeforeDrag = [&](TTerminItem*) { ++beforeDrag; };
  Planner->OnTerminAfterDrag = [&](TTerminItem*) { ++afterDrag; };
  TTerminItem* box = Box("000004");
  const QPoint at = box->mapToGlobal(QPoint(10, 10));
  // Qt's order: press, release, double click (instead of the second press), release.
  Send(box, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
  Send(box, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
  Send(box, QEvent::MouseButtonDblClick, at, Qt::LeftButton, Qt::LeftButton);
  Send(box, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
  EXPECT_EQ(clicked, QStringList{QStringLiteral("000004")});
  EXPECT_EQ(beforeDrag, 1);
  EXPECT_EQ(afterDrag, 0);
  EXPECT_FALSE(box->Dragging());
}

TEST_F(WeekPlannerTest, AReloadFromInsideABoxHandlerDoesNotFreeTheBoxUnderIt)
{
  Planner->OnTerminDblClick = [&](TTerminItem*) { FillWeekPlanner(*Planner); };
  QPointer<TTerminItem> box = Box("000004");
  const QPoint at = box->mapToGlobal(QPoint(10, 10));
  Send(box, QEvent::MouseButtonDblClick, at, Qt::LeftButton, Qt::LeftButton);
  ASSERT_FALSE(box.isNull()); // still alive for the rest of its own event
  Send(box, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(box.isNull());
  EXPECT_EQ(Planner->GetTermineCount(), 7);
  EXPECT_TRUE(Box("000004")->IsShown());
}

TEST_F(WeekPlannerTest, DraggingABoxMovesItsDayTimeAndReminder)
{
  QList<TTerminData> reported;
  Planner->OnTerminAfterDrag = [&](TTerminItem* t) { reported << t->TerminData(); };
  TTerminItem* box = Box("000002"); // Wednesday 10:00, reminder Wednesday 08:00
  const QPoint grab(10, 10);
  Send(box, QEvent::MouseButtonPress, box->mapToGlobal(grab), Qt::LeftButton, Qt::LeftButton);
  EXPECT_TRUE(box->Dragging());
  // To Friday 15:30, in two moves.
  Send(box, QEvent::MouseMove, PageGlobal(ColLeft(Thu) + 20, YOfTime(12, 0, 80) + grab.y()), Qt::NoButton, Qt::LeftButton);
  const QPoint target = PageGlobal(ColLeft(Fri) + 20, YOfTime(15, 30, 80) + grab.y());
  Send(box, QEvent::MouseMove, target, Qt::NoButton, Qt::LeftButton);
  Send(box, QEvent::MouseButtonRelease, PageGlobal(ColLeft(Fri) + 20, YOfTime(15, 30, 80) + grab.y()),
       Qt::LeftButton, Qt::NoButton);

  ASSERT_EQ(reported.size(), 1);
  const TTerminData& d = reported[0];
  EXPECT_EQ(d.Termin_ID, QStringLiteral("000002"));
  EXPECT_EQ(d.Termin_Date, Fri);
  EXPECT_EQ(d.Termin_Time, QTime(15, 30));
  EXPECT_EQ(d.Period, 60);
  EXPECT_EQ(d.Remind_Date, Fri);
  EXPECT_EQ(d.Remind_Time, QTime(13, 30));
  // The box sits at its new place; Wednesday's other box has the day to itself again.
  EXPECT_EQ(box->y(), YOfTime(15, 30, 80));
  EXPECT_EQ(box->x(), ColLeft(Fri));
  EXPECT_EQ(Box("000003")->width(), Planner->DaysColWidth() - 3);
  EXPECT_TRUE(box->Hint().contains(QStringLiteral("Datum: 25.03.2016")));
}

TEST_F(WeekPlannerTest, ClickWithoutMovingAndDropAtTheRightEdgeReportNoDrag)
{
  int before = 0, after = 0, clicks = 0;
  Planner->OnTerminBeforeDrag = [&](TTerminItem*) { ++before; };
  Planner->OnTerminAfterDrag = [&](TTerminItem*) { ++after; };
  Planner->OnTerminClick = [&](QObject*) { ++clicks; };
  TTerminItem* box = Box("000001");
  const QRect home = box->geometry();
  const QPoint at = box->mapToGlobal(QPoint(5, 5));
  Send(box, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
  Send(box, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
  EXPECT_EQ(before, 1);
  EXPECT_EQ(after, 0);
  EXPECT_EQ(clicks, 1);

  // Released in the last pixels of the page: back home, no event.
  const int edge = Planner->Grid().PageWidth - 1;
  Send(box, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
  Send(box, QEvent::MouseMove, PageGlobal(edge, YOfTime(14, 0, 80)), Qt::NoButton, Qt::LeftButton);
  Send(box, QEvent::MouseButtonRelease, PageGlobal(edge, YOfTime(14, 0, 80)), Qt::LeftButton, Qt::NoButton);
  EXPECT_EQ(after, 0);
  EXPECT_EQ(box->geometry(), home);
  EXPECT_EQ(box->TerminData().Termin_Time, QTime(9, 0));

  // The right button never drags.
  Send(box, QEvent::MouseButtonPress, at, Qt::RightButton, Qt::RightButton);
  EXPECT_FALSE(box->Dragging());
}

TEST_F(WeekPlannerTest, ResizingChangesTheDurationWithinItsLimits)
{
  QList<int> periods;
  Planner->OnTerminAfterResize = [&](TTerminItem* t) { periods << t->TerminData().Period; };
  TTerminItem* box = Box("000001"); // Monday 09:00, 60 minutes, 80 pixels
  auto* grip = box->findChild<TResizeGrip*>();
  ASSERT_NE(grip, nullptr);
  auto drag = [&](int dy) {
    const QPoint at = grip->mapToGlobal(QPoint(5, 2));
    Send(grip, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    Send(grip, QEvent::MouseMove, at + QPoint(0, dy), Qt::NoButton, Qt::LeftButton);
    Send(grip, QEvent::MouseButtonRelease, at + QPoint(0, dy), Qt::LeftButton, Qt::NoButton);
  };

  drag(40); // 30 minutes further down
  EXPECT_EQ(periods, QList<int>{90});
  EXPECT_EQ(box->height(), 120);

  drag(1); // the same end after rounding: refused, and back to the stored length
  EXPECT_EQ(periods, QList<int>{90});
  EXPECT_EQ(box->height(), 120);

  drag(-2000); // stops at 5 pixels, which is 5 minutes after rounding
  EXPECT_EQ(periods, (QList<int>{90, 5}));
  EXPECT_GE(box->height(), PlanMetrics::BoxMinHeight - 4);

  drag(3000); // stops at 1000 pixels
  EXPECT_EQ(periods.last(), 750);
}

TEST_F(WeekPlannerTest, ContextMenuReportsItsBoxOnlyWhenThereIsOne)
{
  QList<QObject*> edits, deletes, adds;
  Planner->OnPopupMenuTerminEdit = [&](QObject* s) { edits << s; };
  Planner->OnPopupMenuTerminAdd = [&](QObject* s) { adds << s; };
  TTerminPopupMenu* menu = Planner->TerminPopupMenu();
  ASSERT_EQ(menu->actions().size(), 4);
  EXPECT_EQ(menu->actions()[0]->text(), QStringLiteral("Neuer Termin..."));
  EXPECT_EQ(menu->actions()[1]->text(), QStringLiteral("Termin bearbeiten..."));
  EXPECT_TRUE(menu->actions()[2]->isSeparator());
  EXPECT_EQ(menu->actions()[3]->text(), QStringLiteral("Termin löschen"));

  menu->PopupComponent = nullptr;
  menu->FTerminMenuItem_Edit->trigger();
  EXPECT_TRUE(edits.isEmpty());

  TTerminItem* box = Box("000003");
  QContextMenuEvent e(QContextMenuEvent::Mouse, QPoint(5, 5), box->mapToGlobal(QPoint(5, 5)));
  QApplication::sendEvent(box, &e);
  EXPECT_EQ(menu->PopupComponent, box);
  menu->hide();
  menu->FTerminMenuItem_Edit->trigger();
  menu->FTerminMenuItem_Delete->trigger(); // no handler: nothing happens
  menu->FTerminMenuItem_Add->trigger();
  EXPECT_EQ(edits, QList<QObject*>{box});
  EXPECT_EQ(adds, QList<QObject*>{menu->FTerminMenuItem_Add});
}

TEST_F(WeekPlannerTest, HintShowsTheDetailsAndHidesOnTheNinthTick)
{
  TTerminItem* box = Box("000002");
  const QPoint local(12, 12);
  QEnterEvent enter{QPointF(local), QPointF(local), QPointF(box->mapToGlobal(local))};
  QApplication::sendEvent(box, &enter);
  TTerminHint* hint = Planner->TerminHint();
  ASSERT_TRUE(hint->Shown());
  EXPECT_EQ(hint->HintText(), (QStringList{QStringLiteral("Datum: 23.03.2016"), QStringLiteral("Uhrzeit: 10:00-11:00 Uhr"),
                                           QStringLiteral("Dauer: 01:00"), QStringLiteral("Kontakt: Meier, Hans, Berlin"),
                                           QStringLiteral("Notiz: Angebot"), QStringLiteral("Status: unerledigt")}));
  EXPECT_TRUE(QRect(QPoint(0, 0), Planner->size()).contains(hint->geometry()));
  for (int i = 0; i < 8; ++i)
    hint->Tick();
  EXPECT_TRUE(hint->Shown());
  hint->Tick();
  EXPECT_FALSE(hint->Shown());
}

// The hint's last line stands whole above the frame, with room below it as above the
// first line, also when a long note wraps onto further lines.
TEST_F(WeekPlannerTest, HintShowsItsLastLineWhole)
{
  TTerminHint* hint = Planner->TerminHint();
  hint->SetHintDesign(TPlanHintDesign::hdGray); // black text: darker than frame and ground
  const QStringList texts[] = {
      {QStringLiteral("Datum: 23.03.2016"), QStringLiteral("Status: unerledigt gygjq")},
      {QStringLiteral("Datum: 23.03.2016"),
       QStringLiteral("Notiz: ") + QString(QStringLiteral("eine lange Notiz über mehrere Zeilen ")).repeated(6) +
           QStringLiteral("gygjq")},
  };
  for (const QStringList& text : texts) {
    SCOPED_TRACE(text.join(" | ").toStdString());
    hint->SetHintText(text);
    const QImage img = hint->grab().toImage();
    int lowest = -1;
    for (int y = img.height() - 1; y >= 0 && lowest < 0; --y)
      for (int x = 0; x < img.width() && lowest < 0; ++x)
        if (qGray(img.pixel(x, y)) < 80)
          lowest = y;
    ASSERT_GE(lowest, 0);
    // The frame runs along the row height - 2; the text ends clear of it.
    EXPECT_LE(lowest, img.height() - 4) << "height " << img.height();
  }
}

TEST_F(WeekPlannerTest, WorkingHoursAreSetAsAPairAndShadedOutside)
{
  EXPECT_FALSE(Planner->SetWorkHours(18, 18));
  EXPECT_FALSE(Planner->SetWorkHours(-1, 10));
  EXPECT_FALSE(Planner->SetWorkHours(20, 25));
  Planner->SetWorkHourStart(18); // not below the end of 18: ignored
  EXPECT_EQ(Planner->WorkHourStart(), 6);
  // The pair reaches a range that the single setters could not in this order.
  EXPECT_TRUE(Planner->SetWorkHours(19, 24));
  EXPECT_EQ(Planner->WorkHourStart(), 19);
  EXPECT_EQ(Planner->WorkHourEnd(), 24);
  Planner->RepaintPlanner(false);
  const QImage page = Page()->Picture();
  const int x = ColLeft(Mon) + 20;
  EXPECT_EQ(page.pixelColor(x, YOfTime(18, 30, 80) + 5), QColor::fromRgb(0xE9EEEE));
  EXPECT_EQ(page.pixelColor(x, YOfTime(23, 30, 80) + 5), QColor(Qt::white)); // no shading below 24
  EXPECT_EQ(page.pixelColor(ColLeft(Sat) + 20, YOfTime(21, 0, 80) + 5), QColor::fromRgb(0xE9EEEE));
}

TEST_F(WeekPlannerTest, TooNarrowAPlannerClearsItsPageAndComesBack)
{
  Planner->resize(70, 400);
  QApplication::processEvents();
  EXPECT_FALSE(Planner->Grid().Valid);
  EXPECT_EQ(Planner->DaysColWidth(), 0);
  EXPECT_TRUE(Page()->Picture().isNull());
  EXPECT_FALSE(Box("000001")->IsShown());
  FillWeekPlanner(*Planner); // loading into a cleared page places nothing and fails nothing
  EXPECT_EQ(Planner->GetTermineCount(), 7);

  Planner->resize(800, 640);
  QApplication::processEvents();
  EXPECT_TRUE(Planner->Grid().Valid);
  EXPECT_TRUE(Box("000001")->IsShown());
}

TEST_F(WeekPlannerTest, RegionAndHourStepIgnoreValuesOutsideTheirRange)
{
  for (int region : {-1, 18}) {
    Planner->SetRegion(region);
    EXPECT_EQ(Planner->Region(), 0);
  }
  Planner->SetRegion(17);
  EXPECT_EQ(Planner->Region(), 17);
  Planner->SetTimeHourStep(59);
  EXPECT_EQ(Planner->TimeHourStep(), 60);
  EXPECT_EQ(Box("000001")->y(), YOfTime(9, 0, 60));
}

TEST_F(WeekPlannerTest, AFileThatCannotBeReadLeavesThePlannerAsItWas)
{
  ASSERT_TRUE(QFile::remove(TermFileName));
  EXPECT_FALSE(Guard([&] { FillWeekPlanner(*Planner); }));
  EXPECT_EQ(Planner->GetTermineCount(), 7);
  EXPECT_TRUE(Box("000001")->IsShown());
}

TEST_F(WeekPlannerTest, ARecordThatDoesNotReadIsLeftOutAndTheOthersShow)
{
  QList<TTermData> damaged = FixtureWeek();
  const QString left = damaged[3].Termin_ID;
  damaged[3].Termin_Date = QStringLiteral("31.02.2016");
  damaged[4].Period = 2147483647;
  WriteTermFile(damaged);
  EXPECT_TRUE(Guard([&] { FillWeekPlanner(*Planner); }));
  EXPECT_EQ(Planner->FindTermin(left), nullptr);
  EXPECT_EQ(Planner->FindTermin(damaged[4].Termin_ID), nullptr);
  EXPECT_EQ(Planner->GetTermineCount(), 5);
  EXPECT_TRUE(Box("000001")->IsShown());
}

// A new planner opens on the current time's whole hour: the hour's label is not cut at the
// top, and the current time's marker is in view; late in the day the scroll range ends it.
TEST_F(WeekPlannerTest, OpensOnTheWholeHourOfTheCurrentTime)
{
  for (const QTime now : {QTime(10, 30), QTime(7, 59), QTime(0, 5), QTime(23, 40)}) {
    SCOPED_TRACE(now.toString().toStdString());
    Fake.Clock.Set(QDateTime(Wed, now));
    TWeekPlanner planner;
    planner.resize(800, 640);
    planner.show();
    QApplication::processEvents();
    TPlanBox* box = planner.PlanBox();
    const int step = planner.Grid().Step;
    EXPECT_EQ(box->ScrollPos(), std::min(ScrollPosOfTime(QTime(now.hour(), 0), step), box->ScrollRange()));
    const int marker = planner.TimeMarker()->geometry().center().y() - box->ScrollPos();
    EXPECT_GE(marker, 0);
    EXPECT_LT(marker, box->viewport()->height());
  }
}

TEST_F(WeekPlannerTest, GalleryOfTheThreeViews)
{
  const QString dir = TestBinaryDir() + QStringLiteral("/gallery");
  QDir().mkpath(dir);
  Planner->ScrollToTime(QTime(7, 30));
  struct {
    TPlanViewMode mode;
    const char* name;
  } views[] = {{TPlanViewMode::vmDay, "day"},
               {TPlanViewMode::vmWorkWeek, "workweek"},
               {TPlanViewMode::vmCompleteWeek, "week"}};
  for (const auto& v : views) {
    Planner->SetViewMode(v.mode);
    FillWeekPlanner(*Planner);
    const QImage img = Planner->grab().toImage();
    EXPECT_FALSE(img.isNull());
    EXPECT_TRUE(img.save(dir + QStringLiteral("/WeekPlanner-%1.png").arg(QLatin1String(v.name))));
  }
}

} // namespace
