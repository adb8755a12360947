#pragma once

// Takes the sender account over from the user's Thunderbird profile: its accounts in a
// list, one chosen with "Übernehmen". Nothing of the profile is written.

#include "ThunderbirdAccounts.h"

#include <QDialog>
#include <QString>
#include <QTimer>

#include <array>

class QLabel;
class TVistaListView;
class TVistaQuadButton;

class TFormOExImport : public QDialog {
  Q_OBJECT

public:
  explicit TFormOExImport(QWidget* parent = nullptr);

  // The chosen row: 0 address, 1 account name, 2 incoming server, 3 SMTP server, 4 user.
  std::array<QString, 5> OExImportData;
  // The chosen account's SMTP port (0 when the profile names none).
  int OExImportPort = 0;
  // The home folder whose ~/.thunderbird is read (the user's by default).
  QString HomeFolder;

  TVistaListView* VListViewOExData = nullptr;
  QLabel* LabelOExCount = nullptr;
  TVistaQuadButton* btnOK = nullptr;
  TVistaQuadButton* btnCancel = nullptr;
  QTimer Timer1;

  void FormShow();
  void Timer1Timer();
  void btnOKClick();
  void btnCancelClick();

protected:
  void showEvent(QShowEvent* e) override;
  void done(int result) override;

private:
  void ListMailAccounts();
  QList<TMailAccountRow> FRows;
};
