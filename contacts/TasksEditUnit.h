#pragma once

// A task: description, priority, completion, due date and closing date. The dialog writes
// the task itself under its ID (a new task takes the first free ID when it is saved).

#include <QDialog>
#include <QTimer>

class QComboBox;
class TKVTDateEdit;
class QLabel;
class QPlainTextEdit;
class TVistaCheckBox;
class TVistaQuadButton;

class TFormTasksEdit : public QDialog {
  Q_OBJECT

public:
  explicit TFormTasksEdit(QWidget* parent = nullptr);

  int TasksEditMode = 1; // 1 new task, 2 change the task in CurrentTask

  QLabel* Label11 = nullptr;
  QLabel* LabelDescriptionCount = nullptr;
  QPlainTextEdit* MemoDescription = nullptr;
  QLabel* Label5 = nullptr;
  QComboBox* ComboPriority = nullptr;
  QLabel* Label1 = nullptr;
  QComboBox* ComboComplete = nullptr;
  TVistaCheckBox* CheckTaskDate = nullptr;
  TKVTDateEdit* EditTaskDate = nullptr;
  TVistaCheckBox* CheckCloseDate = nullptr;
  TKVTDateEdit* EditCloseDate = nullptr;
  TVistaQuadButton* btnHelp = nullptr;
  TVistaQuadButton* btnOK = nullptr;
  TVistaQuadButton* btnCancel = nullptr;
  QTimer Timer1;
  static constexpr int MaxDescription = 255;

  QString TaskID() const { return TasksID; }

  void FormShow();
  void MemoDescriptionChange();
  void Timer1Timer();
  void btnOKClick();
  void btnCancelClick();
  void btnHelpClick();

protected:
  void showEvent(QShowEvent* e) override;
  void hideEvent(QHideEvent* e) override;

private:
  QString TasksID;
  // What a stored priority or completion outside the lists was: kept while none is chosen.
  QString FStoredPriority, FStoredComplete;
};
