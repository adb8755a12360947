#pragma once
// What the organizer's appointment editor (TermEditUnit) and Chimewell's
// (ChimewellTermEditUnit) have in common, so that both show a record alike: the fields of
// one appointment, filled from the record at every showing the program asks for (a
// restore after minimising keeps what was typed), and the 300 ms state timer, which stops
// when the dialog is closed. Each dialog keeps its own look, buttons, checks and way of
// writing.

#include "TermFieldChecks.h"

#include <QDialog>
#include <QString>

class TTermEditBase : public QDialog {
  Q_OBJECT

public:
  // The appointment being edited; FormShow takes it from CurrentTerm.
  QString TermID;

  TKVTDateEdit* EditTermDate = nullptr;
  TKVTMaskEdit* EditStartTime = nullptr;
  TKVTMaskEdit* EditEndTime = nullptr;
  QLabel* LabelPeriodTime = nullptr;
  QComboBox* ComboContact = nullptr;
  QPlainTextEdit* MemoNotiz = nullptr;
  QLabel* LabelNotizCount = nullptr;
  TVistaCheckBox* CheckRemind = nullptr;
  TKVTDateEdit* EditRemindDate = nullptr;
  TKVTMaskEdit* EditRemindTime = nullptr;
  TVistaCheckBox* CheckStamp = nullptr;
  QTimer* Timer1 = nullptr;

  virtual void FormShow() = 0;

protected:
  explicit TTermEditBase(QWidget* parent);

  // The record into the fields (its ID into TermID); the period and the note counter
  // follow. A date that does not read shows today, a reminder date that does not read the
  // appointment's date.
  void ShowTermRecord(const TTermData& t);

  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

  // The shared fields under the names the field routines take.
  TTermFields FFields;
  // What the fields gave right after ShowTermRecord (done mark included): a field that
  // still gives the same was not changed by the user, and a save writes the file's value
  // there (MergeTermEdit).
  TTermData FShown;
  // The reminder follows the date and start until the user sets it (made at the first filling).
  TTermRemindFollow* FRemindFollow = nullptr;
  TVistaGroupBox* PanelTermin = nullptr;
  TVistaGroupBox* PanelRemind = nullptr;
};
