/*
 * Runs a backup or a restore from a two-tab dialog. Showing the window loads the settings into the
 * fields, and a timer then keeps the OK button in step with them. OK asks for confirmation, sets
 * FRunning and calls the copy routine, which reports back through Step so that the progress window
 * moves. While FRunning is set the dialog can neither be closed nor started again. The settings
 * are written after a successful backup and whenever the dialog closes.
 */
#include "BackupUnit.h"
#include "ExchangeText.h"

#include "DialogLook.h"
#include "Errors.h"
#include "GermanFormats.h"
#include "Guard.h"
#include "IniFile.h"
#include "KVT_Utils.h"
#include "ProgressUnit.h"
#include "Services.h"
#include "VarUnit.h"
#include "VistaCheckBox.h"
#include "VistaGradPanel.h"
#include "VistaGroupBox.h"
#include "VistaProgress.h"
#include "VistaQTabsControl.h"
#include "VistaQuadButton.h"
#include "VistaTitleBar.h"

#include <QApplication>
#include <QCloseEvent>
#include <QShowEvent>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

// Read anew each time the window is shown. The window copies its fields into the path and the name
// only when a backup is started.
QString BackupPath;
QString BackupName = QStringLiteral("Marlevio_Backup");
QString LastBackup = QStringLiteral("unbekannt");

namespace {

constexpr TColor EditBack = 0xFFEEDD;  // $00FFEEDD
constexpr TColor LabelText = 0x7C5E4B; // $007C5E4B
constexpr TColor FocusFrame = 0x0072E2;
constexpr TColor DisabledFrame = 0x9E887A;

// The low byte is red and the high byte blue, the reverse of the usual notation: 0xFFEEDD gives
// red 221, green 238, blue 255.
QColor Rgb(TColor c) { return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)); }

// Colour 0 means that the label keeps the colour of the dialog's style, so black cannot be
// requested through it.
QLabel* NewLabel(QWidget* parent, const QString& text, int x, int y, TColor color = 0)
{
  auto* label = new QLabel(text, parent);
  label->move(x, y);
  label->adjustSize();
  if (color)
    label->setStyleSheet(QStringLiteral("color: %1").arg(Rgb(color).name()));
  return label;
}

// Read-only, so a path gets in through the folder dialog or from code, not by typing. Click focus
// lets the Tab key pass over the field.
QLineEdit* NewPathEdit(QWidget* parent, int x, int y, int w)
{
  auto* edit = new QLineEdit(parent);
  edit->setGeometry(x, y, w, 21);
  edit->setReadOnly(true);
  edit->setMaxLength(255);
  edit->setFocusPolicy(Qt::ClickFocus);
  edit->setStyleSheet(QStringLiteral("QLineEdit { background: %1; }").arg(Rgb(EditBack).name()));
  return edit;
}

TVistaQuadButton* NewFolderButton(QWidget* parent, int x, int y)
{
  auto* b = new TVistaQuadButton(parent);
  b->setGeometry(x, y, 22, 22);
  // A picture button: the control's default caption must not show beside the folder.
  b->SetCaption(QString());
  b->SetPicIdle(LoadResourceImage(QStringLiteral(":/res/MB16_FOLDER_NEW")));
  b->SetHint(QStringLiteral("Verzeichnis wählen"));
  b->SetShowHint(true);
  return b;
}

} // namespace

TFormBackup::TFormBackup(QWidget* parent) : QDialog(parent)
{
  setObjectName(QStringLiteral("FormBackup"));
  SetHelpContext(this, 1032);
  setWindowTitle(QStringLiteral("Datensicherung"));
  // With these flags the title bar has no close button, yet a close request can still arrive from
  // the window system; closeEvent deals with it.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setFixedSize(394, 328);
  SetDialogLook(*this);

  BackupTitle = new TVistaTitleBar(this);
  BackupTitle->setGeometry(0, 0, 394, 38);
  BackupTitle->SetCaption(QStringLiteral("Datensicherung"));
  BackupTitle->SetLegende(QStringLiteral("Daten sichern und wieder herstellen"));
  BackupTitle->SetSymbol(LoadResourceImage(QStringLiteral(":/res/MB32_BACKUP")));

  VTabsBackup = new TVistaQTabsControl(this);
  VTabsBackup->setGeometry(0, 38, 394, 31);
  VTabsBackup->SetTabItems({QStringLiteral("Daten sichern"), QStringLiteral("Daten wieder herstellen")});
  VTabsBackup->SetBottomLine(true);

  // Both panels take the same place and only one is visible at a time. They start below the title
  // and the tabs (38 + 31 = 69) and leave 35 pixels for the buttons, which makes them 224 high.
  auto panel = [this] {
    auto* p = new QWidget(this);
    p->setGeometry(0, 69, 394, 328 - 69 - 35);
    return p;
  };
  PanelBackup = panel();
  PanelRestore = panel();
  // The position in this list is the index into the check box arrays, and Choice copies it
  // straight into TBackupChoice::Kinds. The order must therefore match the kinds there.
  const char* captions[] = {"Termine", "Kontakte", "Aufgaben", "Persönliche Daten"};
  const int lefts[] = {24, 93, 167, 247};
  // Builds the same group for either tab; the group and the array are passed by reference, so the
  // members themselves are set. All four kinds start ticked.
  auto boxes = [&](QWidget* p, TVistaGroupBox*& group, const QString& caption, std::array<TVistaCheckBox*, 4>& out) {
    group = new TVistaGroupBox(p);
    group->setGeometry(9, 128, 375, 73);
    group->SetCaption(caption);
    group->SetFrameColor(LabelText);
    group->SetFocusColor(FocusFrame);
    group->SetDisableColor(DisabledFrame);
    for (int i = 0; i < 4; ++i) {
      out[i] = new TVistaCheckBox(group);
      out[i]->SetCaption(S(captions[i]));
      out[i]->SetAutosize(true);
      out[i]->move(lefts[i], 32);
      out[i]->SetChecked(true);
    }
  };

  NewLabel(PanelBackup, S("Verzeichnis für die Datensicherung:"), 16, 17);
  EditBackupPath = NewPathEdit(PanelBackup, 16, 36, 333);
  btnChangeBackupPath = NewFolderButton(PanelBackup, 355, 35);
  NewLabel(PanelBackup, S("Name der Datensicherung:"), 16, 69);
  EditBackupName = new QLineEdit(PanelBackup);
  EditBackupName->setGeometry(16, 88, 200, 21);
  EditBackupName->setMaxLength(255);
  boxes(PanelBackup, VistaGroupBox1, S("Folgende Elemente sichern"), VCheckBack);
  NewLabel(PanelBackup, S("Letzte Datensicherung:"), 16, 200, LabelText);
  LabelLastBackup = NewLabel(PanelBackup, LastBackup, 132, 200, LabelText);
  // NewLabel sized the label for its first text; the fixed width leaves room for the date and time
  // set later.
  LabelLastBackup->setFixedWidth(240);

  NewLabel(PanelRestore, S("Verzeichnis der gesicherten Daten:"), 16, 17);
  EditRestorePath = NewPathEdit(PanelRestore, 16, 36, 333);
  btnChangeRestorePath = NewFolderButton(PanelRestore, 355, 35);
  boxes(PanelRestore, VistaGroupBox3, S("Folgende Elemente wieder herstellen"), VCheckRes);
  PanelRestore->hide();

  VistaGradPanel2 = NewDialogButtonPanel(*this);
  btnHelp = NewDialogButton(*VistaGradPanel2, QStringLiteral("Hilfe"), 16, 63);
  btnOK = NewDialogButton(*VistaGradPanel2, QStringLiteral("OK"), 207, 82);
  btnOK->SetDefault(true);
  btnCancel = NewDialogButton(*VistaGradPanel2, QStringLiteral("Abbrechen"), 295, 82);
  btnCancel->SetCancel(true);

  Timer1 = new QTimer(this);
  Timer1->setInterval(300);

  // FormCreate
  Timer1->stop();
  VTabsBackup->SetTabIndex(0);
  // Called directly because the tab handler is connected only below. It ends in Timer1Timer, which
  // uses btnOK, so the buttons have to exist by now.
  VTabsBackupChange();

  GuardedConnect(VTabsBackup, &TVistaQTabsControl::OnChange, this, [this] { VTabsBackupChange(); });
  GuardedConnect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
  GuardedConnect(btnChangeBackupPath, &TVistaQuadButton::OnClick, this, [this] { btnChangeBackupPathClick(); });
  GuardedConnect(btnChangeRestorePath, &TVistaQuadButton::OnClick, this, [this] { btnChangeRestorePathClick(); });
  // The tooltip gives the whole path when the field is too narrow for it. textChanged also fires
  // for setText, which is how these fields get their paths.
  for (QLineEdit* edit : {EditBackupPath, EditRestorePath})
    GuardedConnect(edit, &QLineEdit::textChanged, this, [edit](const QString& text) {
      if (edit->toolTip() != text)
        edit->setToolTip(text);
    });
  GuardedConnect(btnOK, &TVistaQuadButton::OnClick, this, [this] { btnOKClick(); });
  GuardedConnect(btnCancel, &TVistaQuadButton::OnClick, this, [this] { btnCancelClick(); });
  GuardedConnect(btnHelp, &TVistaQuadButton::OnClick, this, [this] { btnHelpClick(); });
}

TFormBackup::~TFormBackup() = default;

void TFormBackup::showEvent(QShowEvent* e)
{
  QDialog::showEvent(e);
  // A spontaneous show comes from the window system, for example after minimizing. Loading again
  // then would overwrite what the user has entered.
  if (!e->spontaneous())
    Guard([this] { FormShow(); });
}

void TFormBackup::FormShow()
{
  LoadBackupSettings();
  EditBackupPath->setText(BackupPath);
  EditBackupName->setText(BackupName);
  LabelLastBackup->setText(LastBackup);
  const QString folder = BackupFolder(BackupPath, BackupName);
  // The restore tab proposes the folder of the stored backup, but only if path and name are not
  // blank and the folder exists; otherwise the field stays empty and OK is disabled there.
  if (!BackupPath.trimmed().isEmpty() && !BackupName.trimmed().isEmpty() && QFileInfo(folder).isDir())
    EditRestorePath->setText(QDir::cleanPath(folder));
  else
    EditRestorePath->clear();
  if (FormProgress) {
    FormProgress->PanelProgress->SetCaption(QStringLiteral("Datensicherung..."));
    FormProgress->hide();
  }
  Timer1->start();
  // Sets OK at once instead of leaving it in its old state until the first tick.
  Timer1Timer();
}

// Cancel calls this directly, while reject and closeEvent get here through QDialog, so stopping
// the timer and saving is done in one place.
void TFormBackup::done(int result)
{
  // A run is one step: the window stays until it has ended.
  if (FRunning)
    return;
  Guard([this] { FormClose(); });
  QDialog::done(result);
}

void TFormBackup::reject()
{
  if (!FRunning)
    QDialog::reject();
}

void TFormBackup::closeEvent(QCloseEvent* e)
{
  if (FRunning) {
    // An accepted close event would hide the window in the middle of the run.
    e->ignore();
    return;
  }
  QDialog::closeEvent(e);
}

// Saves the global values, not the fields. A folder picked without starting a backup is therefore
// forgotten when the window is cancelled.
void TFormBackup::FormClose()
{
  Timer1->stop();
  if (FormProgress && FormProgress->isVisible())
    FormProgress->hide();
  SaveBackupSettings();
}

void TFormBackup::VTabsBackupChange()
{
  // Any index other than 1 counts as the backup tab; Timer1Timer and btnOKClick test for 1 in the
  // same way.
  const bool backup = VTabsBackup->TabIndex() != 1;
  PanelBackup->setVisible(backup);
  PanelRestore->setVisible(!backup);
  Timer1Timer();
}

TBackupChoice TFormBackup::Choice(const std::array<TVistaCheckBox*, 4>& boxes) const
{
  TBackupChoice c;
  for (int i = 0; i < 4; ++i)
    c.Kinds[i] = boxes[i]->Checked();
  return c;
}

void TFormBackup::Timer1Timer()
{
  bool enabled;
  if (VTabsBackup->TabIndex() == 1)
    enabled = Choice(VCheckRes).Count() > 0 && !EditRestorePath->text().isEmpty();
  else
    enabled = Choice(VCheckBack).Count() > 0 && !EditBackupPath->text().isEmpty() &&
              !EditBackupName->text().isEmpty();
  // Step lets timer events through during a run, so without this test a tick would enable OK again
  // while files are being copied.
  enabled = enabled && !FRunning;
  // Touches the button only when its state changes, not on every tick.
  if (btnOK->Enabled() != enabled)
    btnOK->SetEnabled(enabled);
}

void TFormBackup::btnChangeBackupPathClick()
{
  const QString dir = Services().FileDialogs->GetExistingDirectory(this, S("Verzeichnis wählen..."), {});
  // An empty result means that nothing was chosen, and the old path stays. cleanPath turns
  // "/data//copies/" into "/data/copies".
  if (!dir.isEmpty())
    EditBackupPath->setText(QDir::cleanPath(dir));
}

void TFormBackup::btnChangeRestorePathClick()
{
  const QString dir = Services().FileDialogs->GetExistingDirectory(this, S("Verzeichnis wählen..."), {});
  if (!dir.isEmpty())
    EditRestorePath->setText(QDir::cleanPath(dir));
}

// Passed to the copy routines as their progress callback. Handling events here lets the windows
// repaint although the copying blocks the event loop; user input is held back so that no click
// gets in between.
void TFormBackup::Step()
{
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  ++FSteps;
  // Steps beyond the expected number are counted but do not move the bar past its end.
  if (FormProgress && FSteps <= FMaxSteps)
    FormProgress->ProgressScale->SetPosition(FSteps);
}

// Uses the global path and name, so btnOKClick must have copied the fields into them first. A bad
// name becomes a failed result without any copying and takes the same message path as a copy
// error.
bool TFormBackup::BackupDataFiles()
{
  FSteps = 0;
  // The name is typed, not chosen: one that names no folder inside the chosen one would
  // put the copies beside or above it.
  const QString problem = BackupNameProblem(BackupPath, BackupName);
  const TBackupResult r =
      !problem.isEmpty()
          ? TBackupResult{false, problem}
          : ::BackupDataFiles(DataDir, BackupFolder(BackupPath, BackupName), Choice(VCheckBack), [this] { Step(); });
  if (!r.Ok) {
    // Override cursors form a stack. The one set by btnOKClick is taken off for the message and
    // put back afterwards, so that the final restore there still has its partner.
    QApplication::restoreOverrideCursor();
    ShowMessageBox(r.Message, MB::ICONSTOP, MB::OK);
    QApplication::setOverrideCursor(Qt::PointingHandCursor);
    return false;
  }
  // Reached only after success, so a failed run leaves the earlier date standing.
  const QDateTime now = ClockNow();
  LastBackup = DateToStr(now.date()) + QLatin1Char(' ') + now.time().toString(QStringLiteral("HH:mm:ss"));
  LabelLastBackup->setText(LastBackup);
  return true;
}

bool TFormBackup::RestoreDataFiles()
{
  FSteps = 0;
  // Lets the copy routine put a question in the middle of the run; only Yes returns true. The
  // cursor is swapped as for the messages.
  const auto ask = [](const QString& question) {
    QApplication::restoreOverrideCursor();
    const bool yes = ShowMessageBox(question, MB::ICONQUESTION, MB::YESNO) == ID::YES;
    QApplication::setOverrideCursor(Qt::PointingHandCursor);
    return yes;
  };
  // Takes the folder straight from the field: a restore does not change the stored backup path or
  // name. The :: is needed because the member function of the same name would hide the global one.
  const TBackupResult r =
      ::RestoreDataFiles(EditRestorePath->text(), DataDir, Choice(VCheckRes), [this] { Step(); }, ask);
  // No message when the user answered no.
  if (!r.Ok && !r.Message.isEmpty()) {
    QApplication::restoreOverrideCursor();
    ShowMessageBox(r.Message, MB::ICONSTOP, MB::OK);
    QApplication::setOverrideCursor(Qt::PointingHandCursor);
  }
  return r.Ok;
}

void TFormBackup::btnOKClick()
{
  if (FRunning)
    return;
  const bool restore = VTabsBackup->TabIndex() == 1;
  const TBackupChoice choice = Choice(restore ? VCheckRes : VCheckBack);
  // The timer may lag up to 300 ms behind the last box being unticked, so OK can still be enabled
  // with nothing chosen.
  if (choice.Count() == 0)
    return;
  const QString question =
      restore ? S("Folgende Daten werden wieder hergestellt:\n\n") + choice.ListText() +
                    S("\n\nWiederherstellung jetzt starten?")
              : S("Folgende Daten werden gesichert:\n\n") + choice.ListText() + S("\n\nDatensicherung jetzt starten?");
  if (ShowMessageBox(question, MB::ICONQUESTION, MB::OKCANCEL) != ID::OK)
    return;

  FRunning = true;
  btnOK->SetEnabled(false);
  btnCancel->SetEnabled(false);
  QApplication::setOverrideCursor(Qt::PointingHandCursor);
  if (!restore) {
    BackupPath = EditBackupPath->text();
    BackupName = EditBackupName->text();
  }
  // Two steps are expected for each kind: three ticked boxes give a maximum of 6.
  FMaxSteps = 2 * choice.Count();
  if (FormProgress) {
    FormProgress->ProgressScale->SetMin(0);
    // The position goes back before the new maximum is set, so a value of 8 left by a run over
    // four kinds does not exceed a new maximum of 2.
    FormProgress->ProgressScale->SetPosition(0);
    FormProgress->ProgressScale->SetMax(FMaxSteps);
    FormProgress->PanelProgress->SetCaption(restore ? S("Daten wieder herstellen...") : S("Ihre Daten wird gesichert..."));
    FormProgress->show();
  }
  // Stays false if the call ends before it can assign a result.
  bool ok = false;
  const bool ran = Guard([&] { ok = restore ? RestoreDataFiles() : BackupDataFiles(); });
  if (FormProgress && FormProgress->isVisible())
    FormProgress->hide();
  QApplication::restoreOverrideCursor();
  // Must be cleared before done() below, which returns at once while a run is marked as active.
  FRunning = false;
  btnCancel->SetEnabled(true);
  Timer1Timer();
  // After a failure or a No the window stays open with its fields, ready for another try.
  if (!ran || !ok)
    return;
  if (!restore) {
    // Stores the new date before the message waits for the user; done() saves once more through
    // FormClose.
    SaveBackupSettings();
    ShowMessageBox(S("Die Datensicherung ist abgeschlossen."), MB::ICONINFORMATION, MB::OK);
    done(MR::OK);
    return;
  }
  ShowMessageBox(S("Das Wiederherstellen der Daten ist abgeschlossen.\nZur Datenübernahme muss das Programm neu "
                   "gestartet werden!"),
                 MB::ICONINFORMATION, MB::OK);
  // The window is closed and its settings are saved before OnRestored, which may end the program.
  done(MR::OK);
  if (OnRestored)
    OnRestored();
}

void TFormBackup::btnCancelClick()
{
  done(MR::Cancel);
}

void TFormBackup::btnHelpClick()
{
  ShowHelpTopic(1032);
}

// Without a stored path the backup tab keeps OK disabled until a folder has been chosen. The other
// two defaults repeat the initial values of the globals.
void TFormBackup::LoadBackupSettings()
{
  const TIniFile ini(IniFileName);
  BackupPath = ini.ReadString(QStringLiteral("BACKUP"), QStringLiteral("Path"), QString());
  BackupName = ini.ReadString(QStringLiteral("BACKUP"), QStringLiteral("Name"), QStringLiteral("Marlevio_Backup"));
  LastBackup = ini.ReadString(QStringLiteral("BACKUP"), QStringLiteral("Last"), QStringLiteral("unbekannt"));
}

// Writes all three values each time; the date is the loaded one unless a backup has succeeded
// since.
void TFormBackup::SaveBackupSettings()
{
  TIniFile ini(IniFileName);
  ini.WriteString(QStringLiteral("BACKUP"), QStringLiteral("Path"), BackupPath);
  ini.WriteString(QStringLiteral("BACKUP"), QStringLiteral("Name"), BackupName);
  ini.WriteString(QStringLiteral("BACKUP"), QStringLiteral("Last"), LastBackup);
  ini.UpdateFile();
}
