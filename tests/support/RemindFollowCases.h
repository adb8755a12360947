#pragma once

// The reminder of an appointment dialog, one table for the organizer's "Neuer Termin" and
// "Termin bearbeiten" and Chimewell's editor: how the reminder follows the appointment's
// date and start until the user sets it, and which reminders "Speichern" asks about.
// Each dialog opens on 17.12.2026 22:50 (an hour) with its reminder at that moment and
// off, as "Neuer Termin" proposes it when it is opened at 22:51, the clock's time.

#include "FakeServices.h"
#include "FuncUnit.h"
#include "KVTDateEdit.h"
#include "KVTMaskEdit.h"
#include "RecordTypes.h"
#include "VarUnit.h"
#include "VistaCheckBox.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QTest>
#include <QTime>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

namespace RemindFollow {

inline const QDate Opened(2026, 12, 17);
inline const QDateTime Now(Opened, QTime(22, 51));

// The stored record the edit dialogs open: as "Neuer Termin" proposes it.
inline TTermData OpenedTerm(const QString& id)
{
  TTermData t;
  t.Termin_ID = id;
  t.Termin_Date = QStringLiteral("17.12.2026");
  t.Termin_Time = QStringLiteral("22:50");
  t.Period = 60;
  t.Contact = QStringLiteral("Frau Berger");
  t.Remind_Date = t.Termin_Date;
  t.Remind_Time = t.Termin_Time;
  return t;
}

struct TFields {
  TKVTDateEdit* Date;
  TKVTMaskEdit* Start;
  TKVTMaskEdit* End;
  TVistaCheckBox* Remind;
  TKVTDateEdit* RemindDate;
  TKVTMaskEdit* RemindTime;
};

template <class TForm>
TFields FieldsOf(TForm& f)
{
  return {f.EditTermDate, f.EditStartTime, f.EditEndTime, f.CheckRemind, f.EditRemindDate, f.EditRemindTime};
}

using TStep = std::function<void(const TFields&)>;

// What the user does, each as a user does it: the date typed over the field's text.
inline void Tick(const TFields& f) { f.Remind->SetChecked(true); }
inline TStep TypeDate(const char* text)
{
  return [text](const TFields& f) {
    f.Date->selectAll();
    QTest::keyClicks(f.Date, QString::fromLatin1(text));
  };
}
inline TStep PickDate(const QDate& day)
{
  return [day](const TFields& f) { f.Date->setDate(day); };
}
inline TStep SetTimes(const char* start, const char* end)
{
  return [start, end](const TFields& f) {
    f.End->setText(QString::fromLatin1(end));
    f.Start->setText(QString::fromLatin1(start));
  };
}
inline TStep SetRemindTime(const char* time)
{
  return [time](const TFields& f) { f.RemindTime->setText(QString::fromLatin1(time)); };
}
inline TStep SetRemindDate(const QDate& day)
{
  return [day](const TFields& f) { f.RemindDate->setDate(day); };
}

struct TFollowCase {
  const char* Name;
  std::vector<TStep> Steps;
  QDate RemindDate;
  const char* RemindTime;
};

inline const std::vector<TFollowCase>& FollowCases()
{
  static const std::vector<TFollowCase> cases = {
      {"ticked first, then date and start", {Tick, TypeDate("21.12.2026"), SetTimes("10:00", "11:30")},
       {2026, 12, 21}, "10:00"},
      {"date and start first, then ticked", {PickDate({2026, 12, 21}), SetTimes("10:00", "11:30"), Tick},
       {2026, 12, 21}, "10:00"},
      {"the start alone", {SetTimes("08:15", "09:00")}, Opened, "08:15"},
      {"the date alone, typed", {TypeDate("24.12.2026")}, {2026, 12, 24}, "22:50"},
      {"a half-typed start waits, then follows", {SetTimes("1", "23:30"), SetTimes("21:00", "23:30")}, Opened,
       "21:00"},
      {"the user's reminder time stays", {Tick, SetRemindTime("09:00"), PickDate({2026, 12, 21}), SetTimes("10:00", "11:00")},
       Opened, "09:00"},
      {"the user's reminder day stays", {Tick, SetRemindDate({2026, 12, 20}), PickDate({2026, 12, 21}), SetTimes("10:00", "11:00")},
       {2026, 12, 20}, "22:50"},
  };
  return cases;
}

// Runs every case on a dialog that open() shows afresh.
template <class TForm>
void ExpectReminderFollows(const std::function<TForm&()>& open)
{
  for (const TFollowCase& c : FollowCases()) {
    SCOPED_TRACE(c.Name);
    const TFields f = FieldsOf(open());
    for (const TStep& step : c.Steps)
      step(f);
    EXPECT_EQ(f.RemindDate->date(), c.RemindDate);
    EXPECT_EQ(f.RemindTime->text(), QString::fromLatin1(c.RemindTime));
  }
}

struct TAskCase {
  const char* Name;
  std::vector<TStep> Steps;
  const char* Question;
  const char* RemindDate; // as stored after "Ja"
  const char* RemindTime;
};

inline const std::vector<TAskCase>& AskCases()
{
  static const std::vector<TAskCase> cases = {
      {"at the proposed start, a minute ago", {Tick},
       "Die Erinnerung am 17.12.2026 um 22:50 Uhr liegt in der Vergangenheit; Chimewell meldet sie sofort.",
       "17.12.2026", "22:50"},
      {"on a past day", {Tick, PickDate({2026, 12, 16})},
       "Die Erinnerung am 16.12.2026 um 22:50 Uhr liegt in der Vergangenheit; Chimewell meldet sie nicht mehr.",
       "16.12.2026", "22:50"},
      {"after the start", {Tick, PickDate({2026, 12, 21}), SetTimes("10:00", "11:00"), SetRemindTime("11:00")},
       "Die Erinnerung am 21.12.2026 um 11:00 Uhr liegt nach dem Beginn des Termins am 21.12.2026 um 10:00 Uhr.",
       "21.12.2026", "11:00"},
      {"in the past and after the start", {Tick, SetTimes("20:00", "21:00"), SetRemindTime("21:00")},
       "Die Erinnerung am 17.12.2026 um 21:00 Uhr liegt in der Vergangenheit; Chimewell meldet sie sofort.\n"
       "Sie liegt nach dem Beginn des Termins am 17.12.2026 um 20:00 Uhr.",
       "17.12.2026", "21:00"},
  };
  return cases;
}

inline QByteArray TermFileBytes()
{
  QFile file(TermFileName);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// How a dialog is driven: shown afresh, saved, and the record it writes read back.
template <class TForm>
struct TAskDialog {
  std::function<TForm&()> Open;
  std::function<void(TForm&)> Save;
  std::function<std::optional<TTermData>()> Saved;
};

// Every case once answered "Nein" (nothing written, the dialog stays open with its
// fields) and once "Ja" (saved with that reminder); a reminder ahead of the clock and
// not after the start is saved without a question.
template <class TForm>
void ExpectReminderAsked(TFakeServices& fake, const TAskDialog<TForm>& dialog)
{
  for (const TAskCase& c : AskCases()) {
    for (const int answer : {ID::NO, ID::YES}) {
      SCOPED_TRACE(std::string(c.Name) + (answer == ID::YES ? ", Ja" : ", Nein"));
      TForm& form = dialog.Open();
      const TFields f = FieldsOf(form);
      for (const TStep& step : c.Steps)
        step(f);
      const QByteArray before = TermFileBytes();
      fake.Messages.Boxes.clear();
      fake.Messages.Answers = {answer};
      dialog.Save(form);
      ASSERT_EQ(fake.Messages.Boxes.size(), 1u);
      EXPECT_EQ(fake.Messages.Last().Text,
                QString::fromUtf8(c.Question) +
                    QStringLiteral("\n\nSoll der Termin trotzdem mit dieser Erinnerung gespeichert werden?"));
      if (answer == ID::NO) {
        EXPECT_EQ(form.result(), 0) << "the dialog stays open";
        EXPECT_EQ(TermFileBytes(), before);
        EXPECT_TRUE(f.Remind->Checked());
        continue;
      }
      EXPECT_EQ(form.result(), MR::OK);
      const std::optional<TTermData> saved = dialog.Saved();
      ASSERT_TRUE(saved);
      EXPECT_TRUE(saved->Remind);
      EXPECT_EQ(saved->Remind_Date, QString::fromLatin1(c.RemindDate));
      EXPECT_EQ(saved->Remind_Time, QString::fromLatin1(c.RemindTime));
    }
  }
  SCOPED_TRACE("ahead of the clock, at the start");
  TForm& form = dialog.Open();
  const TFields f = FieldsOf(form);
  Tick(f);
  PickDate({2026, 12, 18})(f);
  fake.Messages.Boxes.clear();
  dialog.Save(form);
  EXPECT_TRUE(fake.Messages.Boxes.empty());
  EXPECT_EQ(form.result(), MR::OK);
}

} // namespace RemindFollow
