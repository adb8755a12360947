#pragma once

// "Drucken" / "Termine drucken": today's appointments, the week plan, or the list of a
// period with its dates and times.

#include <QDateTime>
#include <QDialog>

class TKVTDateEdit;
class QLabel;
class QTimeEdit;
class QTimer;
class TVistaCheckBox;
class TVistaGradPanel;
class TVistaQuadButton;

extern const char* const PrintTermsPeriodError; // "Der Beginn der Terminliste muss vor dem Ende liegen!"

// True when the period from .. to may be printed: the end after the beginning.
bool IsPrintPeriodValid(const QDate& fromDate, const QTime& fromTime, const QDate& toDate, const QTime& toTime);

class TFormPrintTerms : public QDialog {
  Q_OBJECT

public:
  static constexpr int HelpContext = 1005;

  explicit TFormPrintTerms(QWidget* parent = nullptr);
  ~TFormPrintTerms() override;

  // The result: 1 today's appointments, 2 week plan, 3 list of the period stored in
  // PrintTermsFrom / PrintTermsTo.
  int PrintTermsMode = 1;

  TVistaGradPanel* PrintOptionTitle = nullptr;
  TVistaCheckBox* VCheckPrintOption1 = nullptr;
  TVistaCheckBox* VCheckPrintOption2 = nullptr;
  TVistaCheckBox* VCheckPrintOption3 = nullptr;
  QLabel* LabelTLFromDate = nullptr;
  TKVTDateEdit* EditTLFromDate = nullptr;
  QTimeEdit* EditTLFromTime = nullptr;
  QLabel* LabelTLFromTime = nullptr;
  QLabel* LabelTLToDate = nullptr;
  TKVTDateEdit* EditTLToDate = nullptr;
  QTimeEdit* EditTLToTime = nullptr;
  QLabel* LabelTLToTime = nullptr;
  TVistaGradPanel* PanelButtons = nullptr;
  TVistaQuadButton* btnHelp = nullptr;
  TVistaQuadButton* btnOK = nullptr;
  TVistaQuadButton* btnCancel = nullptr;
  QTimer* Timer1 = nullptr;

  void FormShow();
  void FormClose();
  void Timer1Timer();
  void btnOKClick();
  void btnCancelClick();
  void btnHelpClick();

protected:
  void showEvent(QShowEvent* e) override;
  void done(int result) override;
};
