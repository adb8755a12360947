#pragma once
// The dialog that creates an appointment, or a whole series of them, and writes every
// record in one append: a series is either in the file completely or not at all.

#include "RecordTypes.h"
#include "TermFieldChecks.h"
#include "TermSeries.h"
#include "Win1252.h"

#include <QDate>
#include <QDialog>
#include <QTime>

class TVistaProgress;

class TFormTermNew : public QDialog {
  Q_OBJECT

public:
  explicit TFormTermNew(QWidget* parent = nullptr);

  // Set by the opener before the dialog is shown.
  QDate NewTermDate;
  QTime NewTermTime;

  TKVTDateEdit* EditTermDate = nullptr;
  TKVTMaskEdit* EditStartTime = nullptr;
  TKVTMaskEdit* EditEndTime = nullptr;
  QLabel* LabelPeriodTime = nullptr;
  TVistaCheckBox* VCheckTermRepeat = nullptr;
  QComboBox* ComboTermRepeatDays = nullptr;
  QLabel* LabelTermRepeatDate = nullptr;
  TKVTDateEdit* EditTermRepeatDate = nullptr;
  QComboBox* ComboContact = nullptr;
  QPlainTextEdit* MemoNotiz = nullptr;
  QLabel* LabelNotizCount = nullptr;
  TVistaCheckBox* CheckRemind = nullptr;
  TKVTDateEdit* EditRemindDate = nullptr;
  TKVTMaskEdit* EditRemindTime = nullptr;
  TVistaQuadButton* btnOK = nullptr;
  TVistaQuadButton* btnCancel = nullptr;
  TVistaQuadButton* btnHelp = nullptr;
  QWidget* PanelProgress = nullptr;
  QLabel* VCapProgress = nullptr;
  TVistaProgress* VProgress1 = nullptr;
  QLabel* LabelProgress = nullptr;
  TVistaQuadButton* btnAbort = nullptr;
  QTimer* Timer1 = nullptr;

  // The ID the first record gets (taken when the dialog is shown).
  QString TermID() const { return FTermID; }
  // Minutes from start to end; 0 when either is no time or the end is not later.
  int PeriodMinutes() const { return TermPeriodMinutes(FFields); }
  // The records a save would write, after every check; empty (with the box shown) when
  // a check fails or the user declines the overlap.
  QList<TTermData> RecordsToSave();

  void FormShow();     // fills the fields from NewTermDate / NewTermTime
  void Timer1Timer();  // enabling of the dependent controls
  void btnOKClick();   // checks, asks, writes; accepts on success
  void btnHelpClick();
  // Stops the series being computed; nothing of it is written.
  void btnAbortClick();

protected:
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

private:
  void EnableInputs(bool enabled);
  TTermRepeat RepeatKind() const;

  // One step of the series' progress: the bar follows, "Abbrechen" can be clicked.
  bool SeriesProgress(qsizetype done, qsizetype total);

  QString FTermID;
  bool FAborted = false;
  TWin1252Fit FTextFit; // what fitting the typed texts changed, for the notice after the write
  TTermFields FFields;
  TTermRemindFollow* FRemindFollow = nullptr;
  TVistaGroupBox* PanelTermin = nullptr;
  TVistaGroupBox* PanelRemind = nullptr;
};
