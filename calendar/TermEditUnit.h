#pragma once
// The dialog that changes, marks done or deletes one appointment. The change is one
// locked replace, so the appointment is never missing from the file in between; when the
// record went away meanwhile (another program deleted it), nothing is written and the
// opener refreshes its views instead.

#include "TermFieldChecks.h"

#include <QDialog>
#include <QString>

// What the dialog did to the record, for openers that report or refresh.
enum class TTermEditOutcome { None, Changed, Deleted, Gone };

class TFormTermEdit : public QDialog {
  Q_OBJECT

public:
  explicit TFormTermEdit(QWidget* parent = nullptr);

  // The appointment being edited; FormShow takes it from CurrentTerm.
  QString TermID;
  TTermEditOutcome Outcome() const { return FOutcome; }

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
  TVistaQuadButton* btnOK = nullptr;
  TVistaQuadButton* btnCancel = nullptr;
  TVistaQuadButton* btnDelete = nullptr;
  TVistaQuadButton* btnHelp = nullptr;
  QTimer* Timer1 = nullptr;

  int PeriodMinutes() const { return TermPeriodMinutes(FFields); }
  void FormShow();
  void Timer1Timer();
  void btnOKClick();
  void btnDeleteClick();
  void btnHelpClick();

protected:
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

private:
  void RecordGone();

  TTermEditOutcome FOutcome = TTermEditOutcome::None;
  TTermFields FFields;
  TVistaGroupBox* PanelTermin = nullptr;
  TVistaGroupBox* PanelRemind = nullptr;
};

inline constexpr const char* TermGoneText =
    "Dieser Termin ist nicht mehr vorhanden, er wurde inzwischen entfernt. "
    "Die Ansicht wird aktualisiert.";
