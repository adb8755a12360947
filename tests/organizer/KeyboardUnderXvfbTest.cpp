// Dates, times and the keyboard in the dialogs of both programs, typed as a user types
// them: real key and mouse events sent through XTest by xdotool, on a real X server. What
// counts is what lands in the data files: the typed date, or nothing at all.
#include "AdminUnit.h"
#include "ChimewellTermEditUnit.h"
#include "ChimewellUnit.h"
#include "ContactUnit.h"
#include "DocuFileEditUnit.h"
#include "DocuRootEditUnit.h"
#include "DocuRootSearchUnit.h"
#include "FakeServices.h"
#include "FuncUnit.h"
#include "GermanFormats.h"
#include "KVTDateEdit.h"
#include "KVTMaskEdit.h"
#include "GroupsEditUnit.h"
#include "MainWindowOnX.h"
#include "PassUnit.h"
#include "PinBoardEditUnit.h"
#include "PrintTermsUnit.h"
#include "SetPassUnit.h"
#include "TasksEditUnit.h"
#include "TermEditUnit.h"
#include "TermNewUnit.h"
#include "TermSearchUnit.h"
#include "TermsConfigUnit.h"
#include "TestMain.h"
#include "UnderXvfb.h"
#include "VarUnit.h"
#include "VistaCheckBox.h"
#include "VistaGradPanel.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

const QString DateMessage = QStringLiteral("Es wurde kein gültiges Datum eingegeben!");
const QString TimeMessage = QStringLiteral("Es wurde keine gültige Uhrzeit eingegeben!");

// How the field is entered before the date is typed over it.
enum class TEntry {
  DayPart, // a click on its day, which selects the day
  CtrlA,   // a click, then Ctrl+A
  Tab,     // Tab from the field before it, which selects the whole text
};

const char* EntryName(TEntry e)
{
  switch (e) {
  case TEntry::DayPart: return "day part clicked";
  case TEntry::CtrlA: return "Ctrl+A";
  case TEntry::Tab: return "Tab into the field";
  }
  return "";
}

struct TTypedCase {
  const char* Typed;
  QDate Saved; // invalid: nothing is written, the message comes
};

// The dates of the fault reports: the day part, Ctrl+A and the whole field each took
// something else than what was typed; a date in the next year took only year first.
const TTypedCase DateCases[] = {
    {"18.12.2026", QDate(2026, 12, 18)},
    {"18.12.26", QDate(2026, 12, 18)},
    {"1.2.2027", QDate(2027, 2, 1)},
    {"28.01.2027", QDate(2027, 1, 28)},
    {"31.02.2026", QDate()},
};
const TEntry Entries[] = {TEntry::DayPart, TEntry::CtrlA, TEntry::Tab};

// The field before this one in the tab order that can take the focus.
QWidget* PreviousStop(QWidget* field)
{
  for (QWidget* w = field->previousInFocusChain(); w && w != field; w = w->previousInFocusChain())
    if (w->window() == field->window() && w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus))
      return w;
  return nullptr;
}

// Runs xdotool on the dialog's X window (given the X focus first: without a window manager
// nothing else gives it).
void Xdo(QWidget* dialog, const QStringList& commands)
{
  const QStringList args =
      QStringList{QStringLiteral("windowfocus"), QStringLiteral("--sync"), QString::number(dialog->winId())} + commands;
  ASSERT_EQ(QProcess::execute(QStringLiteral("xdotool"), args), 0) << args.join(u' ').toStdString();
}

QStringList ClickInto(QWidget* dialog, QWidget* field, int x)
{
  const QPoint at = field->mapTo(dialog, QPoint(x, field->height() / 2));
  return {QStringLiteral("mousemove"), QStringLiteral("--window"), QString::number(dialog->winId()),
          QString::number(at.x()), QString::number(at.y()), QStringLiteral("click"), QStringLiteral("1")};
}

// Shown for real and active, with the frame's first focus given.
bool ShowOnX(QWidget* dialog)
{
  dialog->show();
  dialog->activateWindow();
  if (!QTest::qWaitForWindowActive(dialog, StateDeadlineMs))
    return false;
  QTest::qWait(30);
  return true;
}

TTermData SampleTerm()
{
  TTermData t;
  t.Termin_ID = QStringLiteral("000001");
  t.Termin_Date = QStringLiteral("16.12.2026");
  t.Termin_Time = QStringLiteral("10:00");
  t.Period = 60;
  t.Remind_Date = t.Termin_Date;
  t.Remind_Time = QStringLiteral("09:45");
  return t;
}

class KeyboardUnderX : public TOrganizerWalk {
protected:
  void SetUp() override
  {
    ASSERT_NO_FATAL_FAILURE(TOrganizerWalk::SetUp());
    fake.Clock.Set(QDate(2026, 12, 16), QTime(9, 3));
    ShowLapInfo = false;
  }

  // Each typed date with each way into the field, on a data folder of its own.
  template <class TBody>
  void ForEachTypedDate(TBody body)
  {
    for (const TTypedCase& c : DateCases)
      for (const TEntry entry : Entries) {
        SCOPED_TRACE(std::string(c.Typed) + ", " + EntryName(entry));
        FreshDataFolder();
        body(c, entry);
      }
  }

  // "Neuer Termin" as a double click on Wednesday 10:00 opens it.
  static bool ShowNewTerm(TFormTermNew& dlg)
  {
    dlg.NewTermDate = QDate(2026, 12, 16);
    dlg.NewTermTime = QTime(10, 0);
    return ShowOnX(&dlg);
  }

  // Enters the field, types the text and presses Return; waits until the dialog has
  // closed or a message was shown.
  void TypeAndReturn(QWidget* dialog, QWidget* field, TEntry entry, const QString& typed)
  {
    QStringList commands;
    switch (entry) {
    case TEntry::DayPart: commands = ClickInto(dialog, field, 8); break;
    case TEntry::CtrlA: commands = ClickInto(dialog, field, field->width() / 2) << QStringLiteral("key") << QStringLiteral("ctrl+a"); break;
    case TEntry::Tab: {
      QWidget* before = PreviousStop(field);
      ASSERT_TRUE(before);
      before->setFocus(Qt::OtherFocusReason);
      commands = {QStringLiteral("key"), QStringLiteral("Tab")};
      break;
    }
    }
    // "type" takes every word after it as text, so Return goes in a call of its own.
    commands << QStringLiteral("type") << QStringLiteral("--delay") << QStringLiteral("5") << typed;
    const size_t boxes = fake.Messages.Boxes.size();
    Xdo(dialog, commands);
    Xdo(dialog, {QStringLiteral("key"), QStringLiteral("Return")});
    if (!QTest::qWaitFor([&] { return !dialog->isVisible() || fake.Messages.Boxes.size() > boxes; }, StateDeadlineMs))
      ADD_FAILURE() << "Return neither saved nor said why; the field shows "
                    << (qobject_cast<QLineEdit*>(field) ? qobject_cast<QLineEdit*>(field)->displayText().toStdString() : "")
                    << ", the focus is on " << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "nothing");
    QTest::qWait(20);
  }

  // The dialog stays open with the message, or it closed: the one or the other as wanted.
  void ExpectOutcome(QWidget* dialog, const QDate& saved, const QString& message)
  {
    if (saved.isValid()) {
      EXPECT_FALSE(dialog->isVisible());
      EXPECT_TRUE(fake.Messages.Boxes.empty()) << fake.Messages.Last().Text.toStdString();
    } else {
      EXPECT_TRUE(dialog->isVisible());
      ASSERT_FALSE(fake.Messages.Boxes.empty());
      EXPECT_EQ(fake.Messages.Last().Text, message);
    }
    fake.Messages.Boxes.clear();
  }
};

TEST_F(KeyboardUnderX, TypedDateOfANewAppointmentIsTheDateSaved)
{
  ForEachTypedDate([&](const TTypedCase& c, TEntry entry) {
    TFormTermNew dlg;
    ASSERT_TRUE(ShowNewTerm(dlg));
    TypeAndReturn(&dlg, dlg.EditTermDate, entry, QString::fromLatin1(c.Typed));
    ExpectOutcome(&dlg, c.Saved, DateMessage);
    const QList<TTermData> terms = ReadTerms();
    if (c.Saved.isValid()) {
      ASSERT_EQ(terms.size(), 1);
      EXPECT_EQ(terms[0].Termin_Date, DateToStr(c.Saved));
      EXPECT_EQ(terms[0].Termin_Time, "10:00");
    } else {
      EXPECT_TRUE(terms.isEmpty());
    }
  });
}

TEST_F(KeyboardUnderX, TypedSeriesEndIsTheLastDay)
{
  ForEachTypedDate([&](const TTypedCase& c, TEntry entry) {
    TFormTermNew dlg;
    ASSERT_TRUE(ShowNewTerm(dlg));
    dlg.VCheckTermRepeat->SetChecked(true);
    dlg.ComboTermRepeatDays->setCurrentIndex(0); // "täglich"
    dlg.Timer1Timer();
    TypeAndReturn(&dlg, dlg.EditTermRepeatDate, entry, QString::fromLatin1(c.Typed));
    ExpectOutcome(&dlg, c.Saved, DateMessage);
    const QList<TTermData> terms = ReadTerms();
    if (c.Saved.isValid()) {
      // Every day from the 16th to the typed end, the end included.
      ASSERT_EQ(terms.size(), QDate(2026, 12, 16).daysTo(c.Saved) + 1);
      EXPECT_EQ(terms.last().Termin_Date, DateToStr(c.Saved));
    } else {
      EXPECT_TRUE(terms.isEmpty());
    }
  });
}

TEST_F(KeyboardUnderX, TypedTimeOfANewAppointmentIsTheTimeSaved)
{
  const struct {
    const char* Typed;
    const char* Saved; // empty: nothing written
  } cases[] = {{"9:05", "09:05"}, {"09:05", "09:05"}, {"9.05", "09:05"}, {"25:00", ""}, {"9:75", ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Typed);
    FreshDataFolder();
    TFormTermNew dlg;
    ASSERT_TRUE(ShowNewTerm(dlg));
    TypeAndReturn(&dlg, dlg.EditStartTime, TEntry::Tab, QString::fromLatin1(c.Typed));
    const bool saved = *c.Saved != 0;
    ExpectOutcome(&dlg, saved ? QDate(2026, 12, 16) : QDate(), TimeMessage);
    const QList<TTermData> terms = ReadTerms();
    if (saved) {
      ASSERT_EQ(terms.size(), 1);
      EXPECT_EQ(terms[0].Termin_Time, QString::fromLatin1(c.Saved));
      EXPECT_EQ(terms[0].Period, QTime::fromString(QString::fromLatin1(c.Saved), "HH:mm").secsTo(QTime(11, 0)) / 60);
    } else {
      EXPECT_TRUE(terms.isEmpty());
      EXPECT_EQ(QApplication::focusWidget(), dlg.EditStartTime); // where the user corrects it
    }
  }
}

TEST_F(KeyboardUnderX, TypedDueDateOfATaskIsTheDateSaved)
{
  ForEachTypedDate([&](const TTypedCase& c, TEntry entry) {
    TFormTasksEdit dlg;
    dlg.TasksEditMode = 1;
    ASSERT_TRUE(ShowOnX(&dlg));
    dlg.MemoDescription->setPlainText(QStringLiteral("Angebot schreiben"));
    dlg.CheckTaskDate->SetChecked(true);
    dlg.Timer1Timer();
    TypeAndReturn(&dlg, dlg.EditTaskDate, entry, QString::fromLatin1(c.Typed));
    ExpectOutcome(&dlg, c.Saved, DateMessage);
    const QList<TTaskData> tasks = ReadTasks();
    if (c.Saved.isValid()) {
      ASSERT_EQ(tasks.size(), 1);
      EXPECT_EQ(tasks[0].TaskDate, DateToStr(c.Saved));
    } else {
      EXPECT_TRUE(tasks.isEmpty());
    }
  });
}

TEST_F(KeyboardUnderX, TypedDateInChimewellsEditorIsTheDateSaved)
{
  ForEachTypedDate([&](const TTypedCase& c, TEntry entry) {
    const TTermData t = SampleTerm();
    AppendTerms({t});
    const QByteArray before = FileBytes(TermFileName);
    ASSERT_TRUE(LoadTerm(t.Termin_ID));
    bool hideAttention = true;
    Chimewell::TFormTermEdit dlg;
    dlg.HideAttention = &hideAttention;
    ASSERT_TRUE(ShowOnX(&dlg));
    TypeAndReturn(&dlg, dlg.EditTermDate, entry, QString::fromLatin1(c.Typed));
    ExpectOutcome(&dlg, c.Saved, DateMessage);
    const QList<TTermData> terms = ReadTerms();
    ASSERT_EQ(terms.size(), 1);
    if (c.Saved.isValid())
      EXPECT_EQ(terms[0].Termin_Date, DateToStr(c.Saved));
    else
      EXPECT_EQ(FileBytes(TermFileName), before);
  });
}

// The calendar and the arrow keys stay as they were: Up and Down step the part at the
// cursor, Alt+Down drops the calendar down, Return there takes its day.
TEST_F(KeyboardUnderX, ArrowKeysAndTheCalendarStillWork)
{
  FreshDataFolder();
  TFormTermNew dlg;
  ASSERT_TRUE(ShowNewTerm(dlg));
  TKVTDateEdit* date = dlg.EditTermDate;
  Xdo(&dlg, ClickInto(&dlg, date, 8) << "key" << "Up" << "Up");
  EXPECT_TRUE(QTest::qWaitFor([&] { return date->date() == QDate(2026, 12, 18); }, StateDeadlineMs)) << date->text().toStdString();
  const QPoint month = date->mapTo(&dlg, QPoint(date->fontMetrics().horizontalAdvance("00.0") + 4, date->height() / 2));
  Xdo(&dlg, {"mousemove", "--window", QString::number(dlg.winId()), QString::number(month.x()),
             QString::number(month.y()), "click", "1", "key", "Down"});
  EXPECT_TRUE(QTest::qWaitFor([&] { return date->date() == QDate(2026, 11, 18); }, StateDeadlineMs)) << date->text().toStdString();
  Xdo(&dlg, {"key", "alt+Down"});
  ASSERT_TRUE(QTest::qWaitFor([&] { return date->CalendarShown(); }, StateDeadlineMs));
  QWidget* popup = date->Calendar()->window();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(popup));
  SnapScreen(QStringLiteral("keyboard-date-calendar.png"));
  Xdo(popup, {"key", "Right", "Return"});
  EXPECT_TRUE(QTest::qWaitFor([&] { return !date->CalendarShown(); }, StateDeadlineMs));
  EXPECT_EQ(date->date(), QDate(2026, 11, 19));
  Xdo(&dlg, {"key", "Return"});
  ASSERT_TRUE(QTest::qWaitFor([&] { return !dlg.isVisible(); }, StateDeadlineMs));
  const QList<TTermData> terms = ReadTerms();
  ASSERT_EQ(terms.size(), 1);
  EXPECT_EQ(terms[0].Termin_Date, "19.11.2026");
}

// One dialog of the walk: how it is made ready as its opener makes it, and the field the
// cursor must stand in when it opens (none for a dialog without an input field).
// How the fields of one box follow each other.
enum class TFieldOrder {
  Rows,    // rows from the top, each row from the left
  Columns, // columns from the left, each column from the top (a form of two lists)
};

struct TDialogWalk {
  const char* Name;
  std::function<std::unique_ptr<QDialog>()> Make;
  std::function<QWidget*(QDialog&)> First;
  TFieldOrder Order = TFieldOrder::Rows;
};

template <class TForm>
TDialogWalk Walk(const char* name, std::function<void(TForm&)> prepare, std::function<QWidget*(TForm&)> first,
                 TFieldOrder order = TFieldOrder::Rows)
{
  return {name,
          [prepare] {
            auto form = std::make_unique<TForm>();
            if (prepare)
              prepare(*form);
            return std::unique_ptr<QDialog>(std::move(form));
          },
          [first](QDialog& d) { return first ? first(static_cast<TForm&>(d)) : nullptr; }, order};
}

QString Describe(const QWidget* w)
{
  if (!w)
    return QStringLiteral("(none)");
  const QString name = w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
  const QRect r(w->mapTo(w->window(), QPoint(0, 0)), w->size());
  return QStringLiteral("%1@%2,%3").arg(name).arg(r.x()).arg(r.y());
}

// The stops the Tab key can reach now, as Qt counts them.
int TabStops(QWidget* dialog)
{
  int n = 0;
  for (QWidget* w = dialog->nextInFocusChain(); w && w != dialog; w = w->nextInFocusChain())
    if (w->window() == dialog && w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) &&
        !w->focusProxy())
      ++n;
  return n;
}

} // namespace

// Every dialog opens with the cursor in its first input field, and Tab goes once round
// all of its controls, through the note fields (which take no tab character), fields of
// one box in the order they stand: rows from the top, each row from the left, or, in a
// form of two columns, down each column.
TEST_F(KeyboardUnderX, EveryDialogOpensInItsFirstFieldAndTabGoesRoundInReadingOrder)
{
  bool hideAttention = true;
  const TDialogWalk dialogs[] = {
      Walk<TFormTermNew>("Neuer Termin", [](TFormTermNew& f) { f.NewTermDate = QDate(2026, 12, 16); f.NewTermTime = QTime(10, 0); },
                         [](TFormTermNew& f) { return f.EditTermDate; }),
      Walk<TFormTermEdit>("Termin bearbeiten", [](TFormTermEdit&) {}, [](TFormTermEdit& f) { return f.EditTermDate; }),
      Walk<TFormTermSearch>("Termine suchen", {}, [](TFormTermSearch& f) { return f.EditSearchName; }),
      Walk<TFormTermsConfig>("Kalender-Einstellungen", {}, [](TFormTermsConfig& f) { return f.ComboLandRegion; }),
      Walk<TFormTasksEdit>("Neue Aufgabe", {}, [](TFormTasksEdit& f) { return f.MemoDescription; }),
      // The free number is filled in: the form starts at the company itself.
      Walk<TFormContact>("Neuer Kontakt", {}, [](TFormContact& f) { return f.EditFirma; }),
      // The address down its column, then the bank down its own.
      Walk<TFormAdmin>("Eigene Daten", {}, [](TFormAdmin& f) { return f.EditFirma; }, TFieldOrder::Columns),
      Walk<TFormPinBoardEdit>("Neue Notiz", {}, [](TFormPinBoardEdit& f) { return f.MemoPin; }),
      Walk<TFormGroupsEdit>("Neue Gruppe", {}, [](TFormGroupsEdit& f) { return f.EditGroupName; }),
      Walk<TFormPrintTerms>("Termine drucken", {}, {}),
      Walk<TFormDocuRootEdit>("Neuer Ordner", {}, [](TFormDocuRootEdit& f) { return f.ComboDocuRoot; }),
      Walk<TFormDocuFileEdit>("Datei umbenennen", [](TFormDocuFileEdit& f) { f.DocuFileEditStr = "Brief.txt"; },
                              [](TFormDocuFileEdit& f) { return f.EditDocuFile; }),
      Walk<TFormDocuRootSearch>("Ordnersuche", {}, [](TFormDocuRootSearch& f) { return f.ComboSearchRoot; }),
      Walk<TFormSetPass>("Passwortschutz", {}, [](TFormSetPass& f) { return f.EditCode; }),
      Walk<TFormPass>("Passwort", {}, [](TFormPass& f) { return f.EditCode; }),
      Walk<Chimewell::TFormTermEdit>("Chimewell: Termin", [&](Chimewell::TFormTermEdit& f) { f.HideAttention = &hideAttention; },
                                     [](Chimewell::TFormTermEdit& f) { return f.EditTermDate; }),
      Walk<TFormConfig>("Chimewell: Einstellungen", {}, {}),
  };
  for (const TDialogWalk& d : dialogs) {
    SCOPED_TRACE(d.Name);
    FreshDataFolder();
    AppendTerms({SampleTerm()});
    ASSERT_TRUE(LoadTerm(QStringLiteral("000001")));
    std::unique_ptr<QDialog> dlg = d.Make();
    ASSERT_TRUE(ShowOnX(dlg.get()));
    QWidget* first = d.First(*dlg);
    QWidget* start = QApplication::focusWidget();
    if (first) {
      EXPECT_EQ(start, first) << Describe(start).toStdString();
    }
    if (!start) {
      // Nothing to type into: the walk starts where Tab first lands.
      Xdo(dlg.get(), {"key", "Tab"});
      ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() != nullptr; }, StateDeadlineMs));
      start = QApplication::focusWidget();
    }
    const int stops = TabStops(dlg.get());
    ASSERT_GT(stops, 1);
    QList<QWidget*> walk{start};
    const auto connection = QObject::connect(qApp, &QApplication::focusChanged, [&](QWidget*, QWidget* now) {
      if (now && now->window() == dlg.get())
        walk.append(now);
    });
    QStringList keys{"key", "--delay", "15"};
    for (int i = 0; i < stops; ++i)
      keys << "Tab";
    Xdo(dlg.get(), keys);
    const bool walked = QTest::qWaitFor([&] { return walk.size() > stops; }, StateDeadlineMs);
    QObject::disconnect(connection);
    QStringList seen;
    for (QWidget* w : walk)
      seen << Describe(w);
    const std::string trail = seen.join(QStringLiteral(" > ")).toStdString();
    ASSERT_TRUE(walked) << "the focus stopped after " << walk.size() - 1 << " of " << stops << " tabs: " << trail;
    ASSERT_EQ(walk.size(), stops + 1) << trail;
    EXPECT_EQ(walk.last(), start) << "once round: " << trail;
    EXPECT_EQ(QSet<QWidget*>(walk.begin(), walk.end() - 1).size(), stops) << "each stop once: " << trail;
    for (qsizetype i = 0; i + 2 < walk.size(); ++i) {
      const QWidget* a = walk[i];
      const QWidget* b = walk[i + 1];
      if (a->parentWidget() != b->parentWidget())
        continue;
      const QRect ra = a->geometry(), rb = b->geometry();
      const bool sameRow = rb.top() < ra.bottom() - 2 && ra.top() < rb.bottom() - 2;
      const bool sameColumn = rb.left() < ra.right() - 2 && ra.left() < rb.right() - 2;
      const bool inOrder = d.Order == TFieldOrder::Rows ? (sameRow ? rb.left() > ra.left() : rb.top() > ra.top())
                                                        : (sameColumn ? rb.top() > ra.top() : rb.left() > ra.left());
      EXPECT_TRUE(inOrder) << Describe(a).toStdString() << " before " << Describe(b).toStdString() << ": " << trail;
    }
    for (QPlainTextEdit* note : dlg->findChildren<QPlainTextEdit*>())
      EXPECT_FALSE(note->toPlainText().contains(u'\t')) << Describe(note).toStdString();
    dlg->reject();
  }
}

// The four tabs by keyboard, wherever the focus stands, the way a click goes: a tab built
// after the first paint is built then.
TEST_F(KeyboardUnderX, MainTabsSwitchWithCtrlTabAndCtrlPage)
{
  FreshDataFolder();
  TFormMarlevio form;
  ASSERT_TRUE(StartMainWindowOnX(form, fake, {.Size = {1000, 700}, .WaitActive = true, .SettleMs = 100}));
  ASSERT_EQ(form.MarlevioMenu->TabIndex(), 0);
  const struct {
    const char* Key;
    int Tab;
  } steps[] = {{"ctrl+Tab", 1}, {"ctrl+Tab", 2}, {"ctrl+Next", 3}, {"ctrl+Next", 0},
               {"ctrl+Prior", 3}, {"ctrl+shift+Tab", 2}, {"ctrl+Prior", 1}};
  QWidget* pages[] = {form.PanelWeekPlan, form.PanelContact, form.PanelTasks, form.PanelDocuments};
  for (const auto& s : steps) {
    SCOPED_TRACE(s.Key);
    Xdo(&form, {"key", s.Key});
    EXPECT_TRUE(QTest::qWaitFor([&] { return form.MarlevioMenu->TabIndex() == s.Tab; }, StateDeadlineMs))
        << form.MarlevioMenu->TabIndex();
    ASSERT_TRUE(pages[s.Tab]);
    EXPECT_TRUE(pages[s.Tab]->isVisible());
    EXPECT_EQ(form.VCapHeader->Caption(), u' ' + form.MarlevioMenu->TabItems().at(s.Tab));
  }
  fake.Messages.Boxes.clear();
}
