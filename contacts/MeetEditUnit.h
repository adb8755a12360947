#pragma once

// A contact-log entry: date, time, kind, direction, user and note. The dialog writes the
// entry itself: a new entry is refused when another entry has that date and time, a
// changed one is written over its own record (also with a new date or time).

#include "RecordTypes.h"

#include <QDialog>
#include <QTimer>

class QComboBox;
class TKVTDateEdit;
class QLabel;
class QPlainTextEdit;
class TKVTMaskEdit;
class TVistaCheckBox;
class TVistaQuadButton;
class TVistaTitleBar;

// The legend of the dialog's title: the contact's firm, else salutation, title, last
// name and first name as the contact has them.
QString MeetTitleLegend(const TContactData& contact);
// "Für den <date> um <time> Uhr gibt es schon einen Eintrag ..."
QString MeetKeyTakenText(const QString& date, const QString& time);

class TFormMeetEdit : public QDialog {
  Q_OBJECT

public:
  explicit TFormMeetEdit(QWidget* parent = nullptr);

  int MeetEditMode = 1; // 1 new entry, 2 change the entry in CurrentMeet
  // The contact whose log is written; CurrentContact's ID when left empty.
  QString MeetContactID;
  // After OK in mode 2: the entry was no longer in the file (nothing written).
  bool MeetGone = false;

  TVistaTitleBar* VTitleMeet = nullptr;
  TKVTDateEdit* EditMeetDate = nullptr;
  TKVTMaskEdit* EditMeetTime = nullptr;
  QComboBox* ComboMeetTyp = nullptr;
  TVistaCheckBox* rbMeetToIn = nullptr;
  TVistaCheckBox* rbMeetToOut = nullptr;
  TVistaCheckBox* rbMeetToNone = nullptr;
  QComboBox* ComboMeetUser = nullptr;
  QPlainTextEdit* MemoMeetNotiz = nullptr;
  QLabel* LabelMeetNotizCount = nullptr;
  TVistaQuadButton* btnHelp = nullptr;
  TVistaQuadButton* btnOK = nullptr;
  TVistaQuadButton* btnCancel = nullptr;
  QTimer Timer1;

  void FormShow();
  void MemoMeetNotizChange();
  // The 300 ms rule: "Speichern" only while all four digits of the time are there.
  void Timer1Timer();
  void btnOKClick();
  void btnCancelClick();
  void btnHelpClick();
  // The record the controls hold now.
  TMeetData ControlsToMeet() const;

protected:
  void showEvent(QShowEvent* e) override;
  void hideEvent(QHideEvent* e) override;

private:
  QString FOldDate, FOldTime, FStoredWay;
};
