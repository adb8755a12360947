/*
 * Shows one contact-log entry for input and stores it. FormShow fills the controls from
 * CurrentMeet on opening and, for a change, keeps the entry's date and time as the key of the
 * stored record. While the dialog is visible, Timer1 keeps "Speichern" in step with the time
 * field. btnOKClick collects the controls through ControlsToMeet and hands the record to AddMeet
 * or ChangeMeet; a key that is taken leaves the dialog open with its input. The caller sets
 * MeetEditMode, and for mode 2 also CurrentMeet, before showing the dialog.
 */
#include "MeetEditUnit.h"

#include "ContactDialogParts.h"
#include "DialogButtonBar.h"
#include "Errors.h"
#include "FuncUnit.h"
#include "GermanFormats.h"
#include "Guard.h"
#include "KVTMaskEdit.h"
#include "KVT_Utils.h"
#include "Services.h"
#include "TaskRules.h"
#include "VarUnit.h"
#include "VistaCheckBox.h"
#include "VistaDraw.h"
#include "VistaGradPanel.h"
#include "VistaQuadButton.h"
#include "VistaTitleBar.h"

#include <QComboBox>
#include "KVTDateEdit.h"
#include "Win1252.h"
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

// Counted in QString units, so a character outside the basic plane uses two. The typing limit, the
// counter and the stored note share this value.
constexpr int NoteCapacity = 100;

// A field of blanks counts as empty, so it leaves no stray separators in the legend.
bool HasText(const QString& s)
{
  return !s.trimmed().isEmpty();
}

// The title's picture: a page for a new entry, the page with a pen for a change. The
// title bar keys out the colour of the top-left pixel, so the picture lies on magenta.
QImage MeetTitleSymbol(int mode)
{
  const QImage picture = LoadResImage(mode == 2 ? QStringLiteral("MB32_TASK_EDIT") : QStringLiteral("MB32_PAGE"));
  if (picture.isNull())
    return picture;
  // RGB32 has no alpha: wherever the picture is transparent the magenta shows through, and that is
  // what gets keyed out.
  QImage keyed(picture.size(), QImage::Format_RGB32);
  keyed.fill(QColor(255, 0, 255));
  QPainter p(&keyed);
  p.drawImage(0, 0, picture);
  // The painter has to let go of the image before it is handed on.
  p.end();
  return keyed;
}

} // namespace

QString MeetTitleLegend(const TContactData& c)
{
  // A firm replaces the person's name altogether. Without one, "Herr" and "Dr." give "Herr", two
  // spaces, "Dr." and one space in front of the names.
  if (HasText(c.Firma))
    return c.Firma;
  QString legend;
  if (HasText(c.Salutation))
    legend += c.Salutation + QStringLiteral("  ");
  if (HasText(c.Title))
    legend += c.Title + QLatin1Char(' ');
  return legend + JoinShownParts({c.LastName, c.FirstName}, QStringLiteral(", "));
}

QString MeetKeyTakenText(const QString& date, const QString& time)
{
  // Both values go in with one arg call, so a percent sign inside the date is not taken for the
  // second place marker.
  return QStringLiteral("Für den %1 um %2 Uhr gibt es schon einen Eintrag in der Dokumentation. Bitte wählen Sie "
                        "eine andere Uhrzeit.")
      .arg(date, time);
}

TFormMeetEdit::TFormMeetEdit(QWidget* parent) : QDialog(parent)
{
  setObjectName(QStringLiteral("FormMeetEdit"));
  SetHelpContext(this, 1016);
  setWindowTitle(QStringLiteral("Dokumentation hinzufügen"));
  QVBoxLayout* column = SetUpContactDialog(this, VTitleMeet, QStringLiteral("Neue Dokumentation..."), QString());

  auto* body = new QWidget(this);
  auto* grid = new QGridLayout(body);
  grid->setContentsMargins(12, 10, 12, 10);
  grid->setVerticalSpacing(6);
  grid->addWidget(new QLabel(QStringLiteral("Datum:"), body), 0, 0);
  EditMeetDate = new TKVTDateEdit(body);
  grid->addWidget(EditMeetDate, 0, 1);
  grid->addWidget(new QLabel(QStringLiteral("Uhrzeit:"), body), 0, 2);
  auto* timeRow = new QHBoxLayout;
  EditMeetTime = new TKVTMaskEdit(body);
  EditMeetTime->setObjectName(QStringLiteral("EditMeetTime"));
  EditMeetTime->SetEditMask(QStringLiteral("!90:00;1;_"));
  // Five characters are a full "09:30"; Timer1Timer and btnOKClick test for exactly this length.
  EditMeetTime->setMaxLength(5);
  EditMeetTime->SetShowError(false);
  EditMeetTime->setFixedWidth(50);
  timeRow->addWidget(EditMeetTime);
  timeRow->addWidget(new QLabel(QStringLiteral("Uhr"), body));
  timeRow->addStretch(1);
  grid->addLayout(timeRow, 0, 3);

  grid->addWidget(new QLabel(QStringLiteral("Typ:"), body), 1, 0);
  ComboMeetTyp = new QComboBox(body);
  ComboMeetTyp->setEditable(true);
  ComboMeetTyp->addItems({QStringLiteral("mündlich"), QStringLiteral("schriftlich"), QStringLiteral("persönlich"),
                          QStringLiteral("telefonisch"), QStringLiteral("per E-Mail"), QStringLiteral("per Fax"),
                          QStringLiteral("per SMS")});
  // lineEdit() is null until the box is editable, so setEditable has to come first.
  ComboMeetTyp->lineEdit()->setMaxLength(60);
  grid->addWidget(ComboMeetTyp, 1, 1, 1, 3);

  auto* ways = new QHBoxLayout;
  // Takes the member by reference, so one call creates the box and fills the field; the order of
  // the calls is the order on screen.
  auto radio = [&](TVistaCheckBox*& box, const QString& caption) {
    box = new TVistaCheckBox(body);
    box->SetCaption(caption);
    box->SetRadioCheck(true);
    box->SetOwner(this);
    ways->addWidget(box);
  };
  // These captions are also the stored values: FormShow compares Way with them and ControlsToMeet
  // writes them back. With a changed caption, entries already stored would match no box.
  radio(rbMeetToIn, QStringLiteral("Eingang"));
  radio(rbMeetToOut, QStringLiteral("Ausgang"));
  radio(rbMeetToNone, QStringLiteral("Unbekannt"));
  ways->addStretch(1);
  grid->addLayout(ways, 2, 1, 1, 3);

  grid->addWidget(new QLabel(QStringLiteral("Benutzer:"), body), 3, 0);
  ComboMeetUser = new QComboBox(body);
  ComboMeetUser->setEditable(true);
  ComboMeetUser->addItem(QStringLiteral("Benutzer"));
  ComboMeetUser->lineEdit()->setMaxLength(60);
  grid->addWidget(ComboMeetUser, 3, 1, 1, 3);

  grid->addWidget(new QLabel(QStringLiteral("Vermerk:"), body), 4, 0, Qt::AlignTop);
  MemoMeetNotiz = new QPlainTextEdit(body);
  MemoMeetNotiz->setObjectName(QStringLiteral("MemoMeetNotiz"));
  MemoMeetNotiz->setTabChangesFocus(true);
  MemoMeetNotiz->setFixedHeight(70);
  grid->addWidget(MemoMeetNotiz, 4, 1, 1, 3);
  LabelMeetNotizCount = new QLabel(RemainingCharsText(NoteCapacity, 0), body);
  LabelMeetNotizCount->setAlignment(Qt::AlignRight);
  LabelMeetNotizCount->setStyleSheet(QStringLiteral("color: grey;"));
  grid->addWidget(LabelMeetNotizCount, 5, 1, 1, 3);
  column->addWidget(body, 1);

  TVistaGradPanel* bar = NewDialogButtonBar(this);
  column->addWidget(bar);
  btnHelp = AddBarButton(bar, QStringLiteral("Hilfe"));
  AddBarStretch(bar);
  btnOK = AddBarButton(bar, QStringLiteral("Speichern"));
  btnOK->SetDefault(true);
  btnCancel = AddBarButton(bar, QStringLiteral("Abbrechen"));
  btnCancel->SetCancel(true);
  resize(420, 330);

  // Only the interval is set here; FormShow starts the timer once the controls are filled.
  Timer1.setInterval(300);
  GuardedConnect(&Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
  GuardedConnect(MemoMeetNotiz, &QPlainTextEdit::textChanged, this, [this] { MemoMeetNotizChange(); });
  GuardedConnect(btnOK, &TVistaQuadButton::OnClick, this, [this] { btnOKClick(); });
  GuardedConnect(btnCancel, &TVistaQuadButton::OnClick, this, [this] { btnCancelClick(); });
  GuardedConnect(btnHelp, &TVistaQuadButton::OnClick, this, [this] { btnHelpClick(); });
}

// A spontaneous show comes from the window system, for instance after minimizing. Loading again
// then would throw away what the user has typed.
void TFormMeetEdit::showEvent(QShowEvent* e)
{
  QDialog::showEvent(e);
  if (!e->spontaneous())
    Guard([this] { FormShow(); });
}

void TFormMeetEdit::hideEvent(QHideEvent* e)
{
  Timer1.stop();
  QDialog::hideEvent(e);
}

void TFormMeetEdit::FormShow()
{
  // The ID stays in the field after this, so a dialog shown again for another contact needs it set
  // or cleared first.
  if (MeetContactID.isEmpty())
    MeetContactID = CurrentContact.IDNr;
  VTitleMeet->SetLegende(MeetTitleLegend(CurrentContact));
  VTitleMeet->SetSymbol(MeetTitleSymbol(MeetEditMode));
  FStoredWay.clear();
  if (MeetEditMode == 2) {
    setWindowTitle(QStringLiteral("Dokumentation bearbeiten"));
    VTitleMeet->SetCaption(QStringLiteral("Dokumentation ändern..."));
    // The key is kept as the caller passed it, before the record is read again, because ChangeMeet
    // looks the entry up by it. If FindMeet finds nothing, the caller's copy is shown and
    // btnOKClick learns that the entry is gone.
    FOldDate = CurrentMeet.Date;
    FOldTime = CurrentMeet.Time;
    if (const std::optional<TMeetData> stored = FindMeet(MeetContactID, FOldDate, FOldTime))
      CurrentMeet = *stored;
  } else {
    setWindowTitle(QStringLiteral("Dokumentation hinzufügen"));
    VTitleMeet->SetCaption(QStringLiteral("Neue Dokumentation..."));
    // One reading of the clock serves both fields, so date and time belong together even around
    // midnight.
    const QDateTime now = ClockNow();
    CurrentMeet = TMeetData();
    CurrentMeet.Date = DateToStr(now.date());
    CurrentMeet.Time = now.time().toString(QStringLiteral("HH:mm"));
    CurrentMeet.Way = QStringLiteral("Unbekannt");
    CurrentMeet.User = QStringLiteral("Benutzer");
  }
  const TMeetData& m = CurrentMeet;
  EditMeetTime->setText(m.Time);
  ComboMeetTyp->setEditText(m.Typ);
  // A stored direction that equals none of the captions leaves all three boxes unchecked;
  // FStoredWay then carries it through to saving.
  rbMeetToIn->SetChecked(m.Way == rbMeetToIn->Caption());
  rbMeetToOut->SetChecked(m.Way == rbMeetToOut->Caption());
  rbMeetToNone->SetChecked(m.Way == rbMeetToNone->Caption());
  FStoredWay = m.Way;
  ComboMeetUser->setEditText(m.User);
  // With signals on, MemoMeetNotizChange would cut an overlong stored note while it is being
  // loaded. Since it does not run, the counter is set by hand below.
  MemoMeetNotiz->blockSignals(true);
  MemoMeetNotiz->setPlainText(m.Note);
  MemoMeetNotiz->blockSignals(false);
  // The counter counts what the entry already holds, as it does for every key.
  LabelMeetNotizCount->setText(RemainingCharsText(NoteCapacity, int(MemoMeetNotiz->toPlainText().size())));
  // A stored date that does not read reaches the error box, and the entry is not open
  // for a change: "Speichern" would write the picker's date over it.
  QDate date;
  if (MeetEditMode == 2 && !TryStrToDate(m.Date, date)) {
    // The reject is queued before StrToDate raises its error, and runs once the event loop is
    // back. The error also leaves this method before Timer1 starts, so no tick enables the button
    // again.
    QMetaObject::invokeMethod(this, [this] { reject(); }, Qt::QueuedConnection);
    btnOK->SetEnabled(false);
    StrToDate(m.Date);
  }
  EditMeetDate->setDate(StrToDate(m.Date));
  // Called once directly, so the button is right at once and not after the first 300 ms.
  Timer1Timer();
  Timer1.start();
}

void TFormMeetEdit::MemoMeetNotizChange()
{
  // The note holds 100 characters; what is typed beyond them is not taken.
  const QString text = MemoMeetNotiz->toPlainText();
  // setPlainText emits textChanged again: with 103 characters pasted, the nested call sees 100 and
  // sets the counter, hence the return here. It also puts the cursor at the start, so that is
  // moved back to the end.
  if (text.size() > NoteCapacity) {
    MemoMeetNotiz->setPlainText(text.left(NoteCapacity));
    MemoMeetNotiz->moveCursor(QTextCursor::End);
    return;
  }
  LabelMeetNotizCount->setText(RemainingCharsText(NoteCapacity, int(text.size())));
}

void TFormMeetEdit::Timer1Timer()
{
  const QString shown = EditMeetTime->displayText();
  btnOK->SetEnabled(shown.size() == 5 && !shown.contains(QLatin1Char(' ')));
}

// Cuts the texts to the lengths a record takes. The contact's ID and the old key are not part of
// the result; btnOKClick passes them separately.
TMeetData TFormMeetEdit::ControlsToMeet() const
{
  TMeetData m;
  m.Date = DateToStr(EditMeetDate->date());
  m.Time = EditMeetTime->displayText().left(5);
  m.Typ = ComboMeetTyp->currentText().left(30);
  if (rbMeetToIn->Checked())
    m.Way = rbMeetToIn->Caption();
  else if (rbMeetToOut->Checked())
    m.Way = rbMeetToOut->Caption();
  else if (rbMeetToNone->Checked())
    m.Way = rbMeetToNone->Caption();
  else
    m.Way = FStoredWay.left(10); // a stored direction that no box names stays
  m.User = ComboMeetUser->currentText().left(60);
  // An overlong stored note that was loaded and not touched is cut here for the first time.
  m.Note = MemoMeetNotiz->toPlainText().left(NoteCapacity);
  return m;
}

void TFormMeetEdit::btnOKClick()
{
  // Tested again because the timer looks just every 300 ms: a click between two ticks can meet an
  // enabled button and an incomplete time.
  const QString shown = EditMeetTime->displayText();
  if (shown.size() != 5 || shown.contains(QLatin1Char(' ')))
    return;
  TMeetData entry = ControlsToMeet();
  TWin1252Fit fit;
  FitRecordTexts(entry, fit);
  // Cleared for each attempt, so a result from an earlier save does not stay.
  MeetGone = false;
  if (MeetEditMode == 2) {
    // The old key finds the record, while entry may carry a new date or time. Gone still closes
    // with MR::OK, so the caller has to look at MeetGone.
    switch (ChangeMeet(MeetContactID, FOldDate, FOldTime, entry)) {
    case TMeetChange::KeyTaken:
      Services().Messages->Beep();
      ShowMessageBox(MeetKeyTakenText(entry.Date, entry.Time), MB::ICONSTOP, MB::OK);
      return;
    case TMeetChange::Gone: MeetGone = true; break;
    case TMeetChange::Changed: break;
    }
  } else if (!AddMeet(MeetContactID, entry)) {
    Services().Messages->Beep();
    ShowMessageBox(MeetKeyTakenText(entry.Date, entry.Time), MB::ICONSTOP, MB::OK);
    return;
  }
  CurrentMeet = entry;
  // When the entry was gone nothing was written, so there is nothing to report about fitted texts.
  if (!MeetGone)
    ShowSaveFitNotice(fit, TFitPlace::LogEntry);
  done(MR::OK);
}

void TFormMeetEdit::btnCancelClick()
{
  done(MR::Cancel);
}

void TFormMeetEdit::btnHelpClick()
{
  // The same number as the help context set in the constructor; the two have to stay in step.
  ShowHelpTopic(1016);
}
