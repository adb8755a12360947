/*
 * Makes the appointment fields, keeps their labels and enabled states current, and turns them into
 * a record that is checked, merged and saved. The builders fill a TTermFields, a plain set of
 * widget pointers that the other routines and signal handlers take or copy. TermFromFields reads
 * the fields into a record, and comparing two such records, one from the filling and one from the
 * save, shows what the user changed. SaveMergedTermEdit applies just those changes to the file's
 * current record under the folder lock. TTermRemindFollow moves the reminder along with the
 * appointment in the meantime.
 */
#include "TermFieldChecks.h"

#include "DataFolderLock.h"
#include "DialogLook.h"
#include "Errors.h"
#include "FuncUnit.h"
#include "GermanFormats.h"
#include "Guard.h"
#include "KVTMaskEdit.h"
#include "KVT_Utils.h"
#include "TermProposals.h"
#include "TermSeries.h"
#include "VarUnit.h"
#include "VistaCheckBox.h"
#include "VistaGroupBox.h"
#include "VistaQuadButton.h"

#include <QComboBox>
#include "KVTDateEdit.h"
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPalette>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <utility>

namespace {

TKVTDateEdit* NewDateEdit(QWidget* parent)
{
  auto* edit = new TKVTDateEdit(parent);
  return edit;
}

TKVTMaskEdit* NewTimeEdit(QWidget* parent)
{
  auto* edit = new TKVTMaskEdit(parent);
  edit->SetEditMask(QStringLiteral("!90:00;1;_"));
  edit->setMaxLength(5);
  edit->SetShowError(false);
  return edit;
}

// Rounds to the nearest minute, so 09:29:30 counts as 570, the same as 09:30.
int MinuteOfDay(const QTime& time)
{
  return int(std::lround(time.msecsSinceStartOfDay() / 60000.0));
}

void SetEnabled(QWidget* w, bool enabled)
{
  // Only a real change, so a timer that runs every 300 ms repaints nothing.
  if (w->isEnabled() != enabled)
    w->setEnabled(enabled);
}

} // namespace

// The grid must already be installed on its panel, which becomes the parent of the widgets. Uses
// two rows of six columns and leaves row at the next free one; the hint takes columns 2 to 5
// beside the date.
void AddTermTimeRows(QGridLayout* grid, TTermFields& f, int& row)
{
  QWidget* panel = grid->parentWidget();
  f.Date = NewDateEdit(panel);
  f.Start = NewTimeEdit(panel);
  f.End = NewTimeEdit(panel);
  f.Period = new QLabel(QStringLiteral("00:00"), panel);
  f.TimesHint = NewTermTimesHint(panel);
  grid->addWidget(new QLabel(QStringLiteral("Datum:"), panel), row, 0);
  grid->addWidget(f.Date, row, 1);
  grid->addWidget(f.TimesHint, row++, 2, 1, 4);
  grid->addWidget(new QLabel(QStringLiteral("Beginn:"), panel), row, 0);
  grid->addWidget(f.Start, row, 1);
  grid->addWidget(new QLabel(QStringLiteral("Ende:"), panel), row, 2);
  grid->addWidget(f.End, row, 3);
  grid->addWidget(new QLabel(QStringLiteral("Dauer:"), panel), row, 4);
  grid->addWidget(f.Period, row++, 5);
}

// Takes three rows from row on and advances it past them, in the six columns of the time rows.
void AddTermNoteRows(QGridLayout* grid, TTermFields& f, int& row)
{
  QWidget* panel = grid->parentWidget();
  f.Contact = new QComboBox(panel);
  f.Contact->setEditable(true);
  f.Contact->setMaxVisibleItems(10);
  // A typed contact stays text in the field and does not become an entry of the list.
  f.Contact->setInsertPolicy(QComboBox::NoInsert);
  f.Note = new QPlainTextEdit(panel);
  f.Note->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  LimitTermNote(f.Note);
  f.NoteCount = new QLabel(QStringLiteral("(Noch 255 Zeichen)"), panel);
  f.NoteCount->setStyleSheet(QStringLiteral("color: grey"));
  grid->addWidget(new QLabel(QStringLiteral("Kontakt:"), panel), row, 0);
  grid->addWidget(f.Contact, row++, 1, 1, 5);
  grid->addWidget(new QLabel(QStringLiteral("Beschreibung:"), panel), row, 0);
  grid->addWidget(f.NoteCount, row++, 1, 1, 5);
  grid->addWidget(f.Note, row++, 0, 1, 6);
}

TVistaGroupBox* NewTermRemindPanel(QWidget* parent, TTermFields& f)
{
  auto* panel = new TVistaGroupBox(parent);
  panel->setObjectName(QStringLiteral("PanelRemind"));
  panel->SetCaption(QStringLiteral("Erinnerung"));
  // One row of fields: the room a taller dialog offers goes to the note instead.
  panel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
  auto* row = new QHBoxLayout(panel);
  row->setContentsMargins(10, 22, 10, 10);
  f.Remind = new TVistaCheckBox(panel);
  f.Remind->SetCaption(QStringLiteral("Aktiv"));
  f.RemindDate = NewDateEdit(panel);
  f.RemindTime = NewTimeEdit(panel);
  row->addWidget(f.Remind);
  row->addWidget(new QLabel(QStringLiteral("Datum:"), panel));
  row->addWidget(f.RemindDate);
  row->addWidget(new QLabel(QStringLiteral("Uhrzeit:"), panel));
  row->addWidget(f.RemindTime);
  row->addStretch();
  return panel;
}

void CreateTermButtons(QWidget* parent, TVistaQuadButton*& ok, TVistaQuadButton*& cancel,
                       TVistaQuadButton*& help)
{
  ok = new TVistaQuadButton(parent);
  ok->SetCaption(QStringLiteral("Speichern"));
  ok->SetDefault(true);
  cancel = new TVistaQuadButton(parent);
  cancel->SetCaption(QStringLiteral("Abbrechen"));
  cancel->SetCancel(true);
  help = new TVistaQuadButton(parent);
  help->SetCaption(QStringLiteral("Hilfe"));
}

// Lets the change happen and then removes the part that does not fit. What is cut is the end of
// the inserted text, so text that stood behind the insertion point survives: if 8 characters are
// pasted and 5 fit, the last 3 of those 8 go.
void LimitTermNote(QPlainTextEdit* note)
{
  QTextDocument* doc = note->document();
  // Shared because the handler outlives this function. It keeps the removal below, which changes
  // the document again, from being handled as new input.
  auto busy = std::make_shared<bool>(false);
  GuardedConnect(doc, &QTextDocument::contentsChange, note, [note, doc, busy](int pos, int, int added) {
    if (*busy || added <= 0)
      return;
    const QString text = note->toPlainText();
    // The document counts one position per line break, as the plain text does; a whole
    // new text also counts the document's closing block, which the text lacks.
    pos = std::clamp(pos, 0, int(text.size()));
    added = std::min(added, int(text.size()) - pos);
    const QString inserted = text.mid(pos, added);
    // The note as it was without the insertion; the room left is measured against this.
    const QString rest = text.left(pos) + text.mid(pos + added);
    const qsizetype fits = FittingTermNoteInsert(rest, inserted);
    if (fits >= inserted.size())
      return;
    *busy = true;
    QTextCursor cursor(doc);
    // Joins the removal to the insertion, so one undo takes back both.
    cursor.joinPreviousEditBlock();
    cursor.setPosition(pos + int(fits));
    cursor.setPosition(pos + added, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    cursor.endEditBlock();
    *busy = false;
    if (IMessages* messages = Services().Messages)
      messages->Beep();
  });
}

// The handlers copy f, so the caller's struct need not outlive this call; the widgets it points to
// must live as long as their signals.
void ConnectTermFields(QWidget* owner, const TTermFields& f)
{
  GuardedConnect(f.Start, &QLineEdit::textChanged, owner, [f] { ShowTermPeriod(f); });
  GuardedConnect(f.End, &QLineEdit::textChanged, owner, [f] { ShowTermPeriod(f); });
  GuardedConnect(f.Note, &QPlainTextEdit::textChanged, owner, [f] { ShowTermNoteCount(f); });
}

namespace {
// One holder for the whole program, created at first use and empty until a source is set.
TTermContactSource& ContactSource()
{
  static TTermContactSource source;
  return source;
}
} // namespace

void SetTermContactSource(TTermContactSource source)
{
  ContactSource() = std::move(source);
}

// An answer from the source is final even when its list is empty; the file is read only when there
// is no source or it returns nothing. Unless a selected contact is taken over, the field ends with
// no choice and no text, so a contact to be shown must be set afterwards.
void FillTermContactChoice(QComboBox* combo, bool takeSelected)
{
  combo->clear();
  std::optional<TTermContactChoices> choices;
  if (ContactSource())
    choices = ContactSource()();
  if (choices) {
    combo->addItems(choices->Names);
    // A selected row beyond the names counts as no selection.
    combo->setCurrentIndex(takeSelected && choices->Selected < combo->count() ? choices->Selected : -1);
    return;
  }
  try {
    for (const QStringList& row : ContactListRows(QString()))
      if (row.size() > 1)
        combo->addItem(row[1]);
  } catch (const Exception&) {
    // Without a readable contacts file the contact is simply typed.
  }
  combo->setCurrentIndex(-1);
}

bool ParseTermTime(const QString& text, QTime& time)
{
  return TryStrToTime(text.trimmed(), time) && time.isValid();
}

// Both times belong to the same day: 09:00 to 10:30 gives 90, while 23:30 to 00:15 gives -1395 and
// therefore 0. Zero thus means no usable duration, which TermFieldsError relies on.
int TermPeriodMinutes(const TTermFields& f)
{
  QTime start, end;
  if (!ParseTermTime(f.Start->text(), start) || !ParseTermTime(f.End->text(), end))
    return 0;
  const int minutes = MinuteOfDay(end) - MinuteOfDay(start);
  return minutes > 0 ? minutes : 0;
}

void ShowTermPeriod(const TTermFields& f)
{
  const int minutes = TermPeriodMinutes(f);
  // Adding the minutes to midnight formats them as a clock time: 95 becomes 01:35.
  f.Period->setText(minutes > 0 ? QTime(0, 0).addSecs(minutes * 60).toString(QStringLiteral("hh:mm"))
                                : QStringLiteral("00:00"));
  if (f.TimesHint)
    f.TimesHint->setText(TermTimesHint(f));
}

// Checks the start before the end and names only the first field at fault; the order of the two
// times matters once both can be read.
QString TermTimesHint(const TTermFields& f)
{
  const std::pair<const char*, TKVTMaskEdit*> fields[] = {{"Beginn", f.Start}, {"Ende", f.End}};
  for (const auto& [name, edit] : fields) {
    QTime t;
    if (ParseTermTime(edit->text(), t))
      continue;
    // The mask shows "  :  " for a field without a digit.
    const QString text = edit->text();
    // A digit tells a wrong entry from a field not filled yet, and the two get different words.
    const bool typed = std::any_of(text.begin(), text.end(), [](QChar c) { return c.isDigit(); });
    return QString::fromUtf8(name) + (typed ? QStringLiteral(": keine gültige Uhrzeit")
                                            : QStringLiteral(": bitte eine Uhrzeit eingeben"));
  }
  return TermPeriodMinutes(f) > 0 ? QString() : QStringLiteral("Das Ende liegt nicht nach dem Beginn.");
}

QLabel* NewTermTimesHint(QWidget* parent)
{
  auto* hint = new QLabel(parent);
  hint->setObjectName(QStringLiteral("LabelTimesHint"));
  ColourHintRed(hint);
  // The hint never widens the dialog: it takes the room its place has.
  hint->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  return hint;
}

void ShowTermNoteCount(const TTermFields& f)
{
  f.NoteCount->setText(TermNoteCountText(f.Note->toPlainText()));
}

void ShowTermLabels(const TTermFields& f)
{
  ShowTermPeriod(f);
  ShowTermNoteCount(f);
}

void EnableTermRemind(const TTermFields& f)
{
  SetEnabled(f.RemindDate, f.Remind->Checked());
  SetEnabled(f.RemindTime, f.Remind->Checked());
}

// Weaker than TermFieldsError: an end before the start passes here, so the button is enabled and
// the refusal comes with its message on saving. The value left in t is not used.
bool TermTimesGiven(const TTermFields& f)
{
  QTime t;
  return ParseTermTime(f.Start->text(), t) && ParseTermTime(f.End->text(), t);
}

void EnableTermFields(const TTermFields& f, TVistaQuadButton* okButton)
{
  EnableTermRemind(f);
  okButton->SetEnabled(TermTimesGiven(f));
}

// Listens to both the text and the date of the date fields. One change may therefore call Follow
// twice, which does no harm as the distance stays the same.
TTermRemindFollow::TTermRemindFollow(QWidget* owner, const TTermFields& f) : QObject(owner), FFields(f)
{
  GuardedConnect(f.Date, &QLineEdit::textChanged, this, [this] { Follow(); });
  GuardedConnect(f.Date, &TKVTDateEdit::dateChanged, this, [this] { Follow(); });
  GuardedConnect(f.Start, &QLineEdit::textChanged, this, [this] { Follow(); });
  GuardedConnect(f.RemindDate, &QLineEdit::textChanged, this, [this] { RemindChanged(); });
  GuardedConnect(f.RemindDate, &TKVTDateEdit::dateChanged, this, [this] { RemindChanged(); });
  GuardedConnect(f.RemindTime, &QLineEdit::textChanged, this, [this] { RemindChanged(); });
}

// Call it after the fields are filled. The old distance is dropped first, so an unreadable start
// or reminder time leaves the follower off.
void TTermRemindFollow::Start()
{
  QTime start, remindTime;
  FDistance.reset();
  if (ParseTermTime(FFields.Start->text(), start) && ParseTermTime(FFields.RemindTime->text(), remindTime))
    FDistance = TermRemindDistance(FFields.Date->date(), start, FFields.RemindDate->date(), remindTime);
}

// Sets the reminder from the kept distance: with a reminder 15 minutes ahead, moving the start
// from 09:00 to 10:30 moves it to 10:15. An incomplete entry changes nothing and keeps the
// distance for the next valid one.
void TTermRemindFollow::Follow()
{
  QTime start;
  const QDate date = FFields.Date->date();
  // Half-typed, the appointment has no moment yet: the reminder waits for one.
  if (!FDistance || !date.isValid() || !ParseTermTime(FFields.Start->text(), start))
    return;
  QDate remindDate;
  QTime remindTime;
  TermRemindAt(date, start, *FDistance, remindDate, remindTime);
  // The two setters below trigger RemindChanged, which would take them for the user's input and
  // end the following after one step.
  FSetting = true;
  FFields.RemindDate->setDate(remindDate);
  FFields.RemindTime->setText(remindTime.toString(QStringLiteral("hh:mm")));
  FSetting = false;
}

// A change from outside Follow ends the following until Start is called again.
void TTermRemindFollow::RemindChanged()
{
  if (!FSetting)
    FDistance.reset();
}

bool AskTermRemind(const QString& question)
{
  if (question.isEmpty())
    return true;
  PlayWarningSound();
  return ShowMessageBox(question, MB::ICONQUESTION, MB::YESNO) == ID::YES;
}

// The date is checked first. A duration of 0 covers an unreadable time, an end before the start
// and an end equal to it.
QString TermFieldsError(const TTermFields& f)
{
  if (!f.Date->date().isValid())
    return QStringLiteral("Es wurde kein gültiges Datum eingegeben!");
  if (TermPeriodMinutes(f) == 0)
    return QStringLiteral("Bitte überprüfen Sie die Zeitangaben des Termins!\n\n"
                          "Beachten Sie auch, dass das Ende nicht vor dem Beginn liegt.");
  return {};
}

// Does no checking of its own, so a save calls TermFieldsError first. The edit dialogs also use it
// right after filling, and both records must come through the same conversions to be comparable.
TTermData TermFromFields(const TTermFields& f, const QString& id)
{
  TTermData r;
  r.Termin_ID = id;
  r.Termin_Date = DateToStr(f.Date->date());
  r.Termin_Time = f.Start->text().trimmed();
  // The end is kept only as this duration.
  r.Period = TermPeriodMinutes(f);
  r.Contact = f.Contact->currentText().left(200);
  r.Description = StoredTermNote(f.Note->toPlainText());
  const QDate remindDate = f.RemindDate->date();
  // An unreadable reminder date falls back to the appointment's date.
  r.Remind_Date = remindDate.isValid() ? DateToStr(remindDate) : r.Termin_Date;
  QTime remindTime;
  r.Remind_Time = ParseTermTime(f.RemindTime->text(), remindTime) ? f.RemindTime->text().trimmed()
                                                                  : f.End->text().trimmed();
  r.Remind = f.Remind->Checked();
  // A dialog with a done mark sets it on the result afterwards.
  r.Stamp = false;
  return r;
}

bool TermRemindEdited(const TTermData& shown, const TTermData& edited)
{
  return edited.Remind != shown.Remind || edited.Remind_Date != shown.Remind_Date ||
         edited.Remind_Time != shown.Remind_Time;
}

// Starts from the stored record and overwrites what differs between shown and edited. With 09:00
// shown and left alone, a stored 10:00 stays; if the user entered 11:00, that wins over both.
TTermData MergeTermEdit(const TTermData& shown, const TTermData& edited, const TTermData& stored)
{
  TTermData r = stored;
  r.Termin_ID = edited.Termin_ID;
  const auto take = [](auto& into, const auto& shownValue, const auto& editedValue) {
    if (!(editedValue == shownValue))
      into = editedValue;
  };
  take(r.Termin_Date, shown.Termin_Date, edited.Termin_Date);
  take(r.Termin_Time, shown.Termin_Time, edited.Termin_Time);
  take(r.Period, shown.Period, edited.Period);
  take(r.Contact, shown.Contact, edited.Contact);
  take(r.Description, shown.Description, edited.Description);
  take(r.Stamp, shown.Stamp, edited.Stamp);
  // One difference takes all three over, so a reminder is never mixed from the user's and the
  // file's values.
  if (TermRemindEdited(shown, edited)) {
    r.Remind = edited.Remind;
    r.Remind_Date = edited.Remind_Date;
    r.Remind_Time = edited.Remind_Time;
  }
  return r;
}

// Merges with the file's record as a preview and writes nothing; the save reads and merges again,
// since the file may change while the question is open.
QString TermEditRemindQuestion(const QString& id, const TTermData& shown, const TTermData& edited)
{
  // A reminder left as the file has it is not this save's to question.
  if (!TermRemindEdited(shown, edited))
    return {};
  const std::optional<TTermData> stored = FindTerm(id);
  return stored ? TermRemindQuestion(MergeTermEdit(shown, edited, *stored), ClockNow()) : QString();
}

// Each pass locks, reads, merges and tests afresh. It ends in a write, a missing record or a
// refusal; a "Ja" leads to another pass, because the file was unlocked during the question.
TTermEditSave SaveMergedTermEdit(const QString& id, const TTermData& shown, const TTermData& edited,
                                 const TTermEditAsk& ask, const TTermEditWrite& write, TTermData& written)
{
  // What the user said "Ja" to: an overlap with this description for a record in this slot.
  struct TAnswered {
    QString Date, Time;
    int Period = 0;
    QString Other;
  };
  // Holds only the latest answer, empty on the first pass.
  std::optional<TAnswered> answered;
  for (;;) {
    TAnswered asking;
    {
      // Held to the end of this block, so no other holder of the lock can change the record
      // between the reading, the overlap test and the write.
      TDataFolderLock lock(TermFileName, TDataFolderLock::TAccess::Change);
      const std::optional<TTermData> stored = FindTerm(id);
      if (!stored)
        return TTermEditSave::Gone;
      const TTermData r = MergeTermEdit(shown, edited, *stored);
      const QString other = ask ? CheckTermConflict(id, r.Termin_Date, r.Termin_Time, r.Period) : QString();
      // The answer counts only if slot and overlap are unchanged. After a "Ja" for 09:00 with 60
      // minutes, a pass that finds the same overlap writes; if the merge now gives 10:00 and
      // overlaps something, the user is asked again.
      const bool known = answered && answered->Date == r.Termin_Date && answered->Time == r.Termin_Time &&
                         answered->Period == r.Period && answered->Other == other;
      if (other.isEmpty() || known) {
        // Runs under the lock taken above. On failure written is left untouched.
        if (!write(id, r))
          return TTermEditSave::Gone;
        written = r;
        return TTermEditSave::Written;
      }
      // Copied out of the block, because the question is put after the lock is released.
      asking = {r.Termin_Date, r.Termin_Time, r.Period, other};
    }
    // Never asked under the lock: the other program would wait for the answer.
    if (!ask(asking.Other))
      return TTermEditSave::Declined;
    answered = asking;
  }
}

// The description goes in unchanged, between the finding and the question.
QString TermConflictQuestion(const QString& other)
{
  return QStringLiteral("Es wurde eine Terminüberschneidung festgestellt!\n\n") + other +
         QStringLiteral("\n\nSoll der Termin trotzdem gespeichert werden?");
}

// Has the form of a TTermEditAsk, so a dialog can hand it to SaveMergedTermEdit directly.
bool AskTermConflict(const QString& other)
{
  PlayWarningSound();
  return ShowMessageBox(TermConflictQuestion(other), MB::ICONQUESTION, MB::YESNO) == ID::YES;
}
