#pragma once

// The reminder's own editor of one of today's appointments. The organizer keeps its own
// view of the file, so while it runs the editor neither saves nor deletes: both buttons
// disappear and a notice says why. The record is written back in place under its ID;
// when it went away meanwhile nothing is written and the caller refreshes its list.
//
// The organizer has a dialog of the same name; the reminder's lives in its own namespace
// so that both can be linked into one test program.

#include <QDialog>
#include <QString>

class QComboBox;
class TKVTDateEdit;
class QLabel;
class QPlainTextEdit;
class QTimer;
class TKVTMaskEdit;
class TVistaCheckBox;
class TVistaGradPanel;
class TVistaGroupBox;
class TVistaQuadButton;

namespace Chimewell {

// Whole minutes from start to end; 0 when a text is no time or the end is not later.
int PeriodMinutes(const QString& startText, const QString& endText);
// "hh:mm" of a duration above 0, else "00:00".
QString PeriodLabelText(int minutes);

class TFormTermEdit : public QDialog {
  Q_OBJECT

public:
  enum class TOutcome { None, Saved, Deleted, Gone };

  explicit TFormTermEdit(QWidget* parent = nullptr);

  // The appointment being edited; FormShow takes it from CurrentTerm.
  QString TermID;
  // The stored answer of the notice's check box; the notice may change it.
  bool* HideAttention = nullptr;
  TOutcome Outcome() const { return FOutcome; }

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
  TVistaQuadButton* btnDelete = nullptr;
  TVistaQuadButton* btnSave = nullptr;
  TVistaQuadButton* btnCancel = nullptr;
  QTimer* Timer1 = nullptr;

  int GetPeriodMinutes() const;
  void UpdatePeriodLabel();
  void FormShow();
  void Timer1Timer();
  void btnSaveClick();
  void btnDeleteClick();

protected:
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

private:
  void Finish(TOutcome outcome);

  TOutcome FOutcome = TOutcome::None;
  TVistaGroupBox* PanelTermin = nullptr;
  TVistaGroupBox* PanelRemind = nullptr;
  TVistaGradPanel* PanelButtons = nullptr;
};

} // namespace Chimewell
