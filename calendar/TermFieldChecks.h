#pragma once
// The fields the new-appointment and the edit dialog have in common: how they are made,
// laid out and enabled, how they are checked before a save, and the record they give.
// One place, so both dialogs refuse the same input with the same words.

#include "Guard.h"
#include "RecordTypes.h"
#include "Services.h"
#include "VistaQuadButton.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QTimer>

#include <functional>
#include <optional>

class QComboBox;
class TKVTDateEdit;
class QGridLayout;
class QLabel;
class QPlainTextEdit;
class QWidget;
class TKVTMaskEdit;
class TVistaCheckBox;
class TVistaGroupBox;
class TVistaQuadButton;

struct TTermFields {
  TKVTDateEdit* Date = nullptr;
  TKVTMaskEdit* Start = nullptr;
  TKVTMaskEdit* End = nullptr;
  QLabel* Period = nullptr;
  QComboBox* Contact = nullptr;
  QPlainTextEdit* Note = nullptr;
  QLabel* NoteCount = nullptr;
  TVistaCheckBox* Remind = nullptr;
  TKVTDateEdit* RemindDate = nullptr;
  TKVTMaskEdit* RemindTime = nullptr;
  // Says in red why the times keep "Speichern" grey or the duration at 00:00 (none: not shown).
  QLabel* TimesHint = nullptr;
};

// The fields are made where the rows go, in the order the tab key visits them: the date
// and time rows, then (wherever the dialog wants them) the contact and the note; the
// reminder's fields on a panel of their own, made here on parent.
void AddTermTimeRows(QGridLayout* grid, TTermFields& fields, int& row);
void AddTermNoteRows(QGridLayout* grid, TTermFields& fields, int& row);
TVistaGroupBox* NewTermRemindPanel(QWidget* parent, TTermFields& fields);
// "Speichern", "Abbrechen" and "Hilfe".
void CreateTermButtons(QWidget* parent, TVistaQuadButton*& ok, TVistaQuadButton*& cancel,
                       TVistaQuadButton*& help);
// The note takes no more than the record stores: typing and pasting stop at the limit
// (with a beep), so a save never cuts a note without a word. The reminder's editor too.
void LimitTermNote(QPlainTextEdit* note);
// The period label and the note counter follow their fields from now on.
void ConnectTermFields(QWidget* owner, const TTermFields& fields);

// The dialog's own names for the shared fields (both dialogs name them alike).
template <class TForm>
void ExposeTermFields(TForm& form, const TTermFields& f)
{
  form.EditTermDate = f.Date;
  form.EditStartTime = f.Start;
  form.EditEndTime = f.End;
  form.LabelPeriodTime = f.Period;
  form.ComboContact = f.Contact;
  form.MemoNotiz = f.Note;
  form.LabelNotizCount = f.NoteCount;
  form.CheckRemind = f.Remind;
  form.EditRemindDate = f.RemindDate;
  form.EditRemindTime = f.RemindTime;
}

// The enabling timer (300 ms) and the handlers both dialogs have: the fields, the timer,
// "Speichern", "Abbrechen" and "Hilfe".
template <class TForm>
void WireTermDialog(TForm& form, const TTermFields& f)
{
  form.Timer1 = new QTimer(&form);
  form.Timer1->setInterval(300);
  ConnectTermFields(&form, f);
  TForm* self = &form;
  GuardedConnect(form.Timer1, &QTimer::timeout, self, [self] { self->Timer1Timer(); });
  GuardedConnect(form.btnOK, &TVistaQuadButton::OnClick, self, [self] { self->btnOKClick(); });
  GuardedConnect(form.btnCancel, &TVistaQuadButton::OnClick, self, [self] { self->done(MR::Cancel); });
  GuardedConnect(form.btnHelp, &TVistaQuadButton::OnClick, self, [self] { self->btnHelpClick(); });
}

// What the contact choice of the appointment dialogs offers: the display names in the
// order the organizer's contact list shows them, and the row selected there (-1: none).
struct TTermContactChoices {
  QStringList Names;
  int Selected = -1;
};
// The organizer's window answers the choices while it lives (an empty function when it
// goes). Without it, or when it answers nothing, the contacts file is read in its order.
using TTermContactSource = std::function<std::optional<TTermContactChoices>()>;
void SetTermContactSource(TTermContactSource source);

// The contact choice filled; with takeSelected the contact selected in the list is
// chosen. Without a readable contacts file the contact is simply typed.
void FillTermContactChoice(QComboBox* combo, bool takeSelected = false);

bool ParseTermTime(const QString& text, QTime& time);
// Minutes from start to end; 0 when either is no time or the end is not later.
int TermPeriodMinutes(const TTermFields& fields);
// The period label and, when the dialog has one, the times' hint.
void ShowTermPeriod(const TTermFields& fields);
// The hint: the first time field without a time, or an end not after the start; empty
// text when the times make an appointment.
QString TermTimesHint(const TTermFields& fields);
// The red hint label, placed by the dialog.
QLabel* NewTermTimesHint(QWidget* parent);
void ShowTermNoteCount(const TTermFields& fields);
void ShowTermLabels(const TTermFields& fields); // both
// The reminder's fields follow its check box.
void EnableTermRemind(const TTermFields& fields);
// Both the start and the end field hold a time.
bool TermTimesGiven(const TTermFields& fields);
// The reminder's fields, and OK, which needs a start and an end time (by the button's own
// flag, which it draws grey; Qt's flag would only stop its clicks).
void EnableTermFields(const TTermFields& fields, TVistaQuadButton* okButton);

// The reminder's fields follow the appointment's date and start at the distance they had
// when the dialog filled them (a new appointment's reminder: at its start), until the user
// changes one of them; ticking "Aktiv" is no change of them. Made on the dialog once its
// fields exist; the dialog stops it before it fills the fields and starts it after.
class TTermRemindFollow : public QObject {
public:
  TTermRemindFollow(QWidget* owner, const TTermFields& fields);
  // Takes the distance the fields show now; without a reminder moment there, nothing follows.
  void Start();
  void Stop() { FDistance.reset(); }
  bool Following() const { return FDistance.has_value(); }

private:
  void Follow();
  void RemindChanged();

  TTermFields FFields;
  std::optional<qint64> FDistance; // minutes from the start to the reminder
  bool FSetting = false;           // the reminder's fields are being set from here
};

// Puts the question about a reminder (TermRemindQuestion) after the warning sound; true
// when there is none or the answer is "Ja".
bool AskTermRemind(const QString& question);

// The message of the first check the fields fail, or empty text.
QString TermFieldsError(const TTermFields& fields);
// The record of the fields under the ID, done mark cleared; the reminder time falls back
// to the end time when it is no time.
TTermData TermFromFields(const TTermFields& fields, const QString& id);
// What a save of an edit dialog writes: each field the user changed (the edited record
// differs from the shown one, the record the dialog would give for its fields as they
// were filled) as edited, every other as stored, the file's record at save time. Another
// program's change meanwhile (an alarm acknowledged, a done mark set) is thus kept where
// the user did not touch the field. The reminder's flag, day and time go as one: a
// reminder the user set anew rings again, one left alone stays as the file has it.
TTermData MergeTermEdit(const TTermData& shown, const TTermData& edited, const TTermData& stored);
// The reminder's flag, day or time of the edited record differ from the shown one: a save
// writes the reminder as edited.
bool TermRemindEdited(const TTermData& shown, const TTermData& edited);
// The question about the reminder an edit dialog's save would write (the merge with the
// file's record as it is now), when the user set the reminder or it followed the
// appointment; empty otherwise, and when the record is gone (the save says so).
QString TermEditRemindQuestion(const QString& id, const TTermData& shown, const TTermData& edited);
// How a merged save of an edit dialog ended.
enum class TTermEditSave {
  Written,  // the merged record is in the file
  Gone,     // the record was no longer in the file: nothing written
  Declined, // the user answered "Nein" to the overlap question: nothing written
};
// Writes the record under the ID; false when it is not in the file (the caller's lock is held).
using TTermEditWrite = std::function<bool(const QString& id, const TTermData& record)>;
// Puts the overlap question for the appointment described by other; true for "Ja".
using TTermEditAsk = std::function<bool(const QString& other)>;
// The save both edit dialogs make: under one folder lock the record is read, merged with
// the user's edit (MergeTermEdit), tested for an overlap and written. The question is put
// outside the lock about the record that would be written; when another program changes
// the file meanwhile, the merge is made again under the next lock, and an overlap the
// user has not yet answered for that very record (another slot or another appointment)
// is asked about again before anything is written. Without ask the overlap is not tested.
// written receives the record that went to the file.
TTermEditSave SaveMergedTermEdit(const QString& id, const TTermData& shown, const TTermData& edited,
                                 const TTermEditAsk& ask, const TTermEditWrite& write, TTermData& written);
// The question put when the appointment overlaps the one described by other.
QString TermConflictQuestion(const QString& other);
// Puts it, after the warning sound; true for "Ja".
bool AskTermConflict(const QString& other);
