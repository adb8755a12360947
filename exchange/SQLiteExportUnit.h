#pragma once

// The window that writes the companion database "Orbisto.db" for the phone app into a
// chosen folder. The writing is TCompanionExport's; the window keeps the folder in the
// settings (EXPORT/DBPath, the desktop by default) and disables itself while it runs.

#include "CompanionDatabase.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class TKVTUrlLabel;
class TVistaQuadButton;

// The folder of the last export; the desktop until one is chosen.
QString DefaultExportDBPath();
// The page of the phone app that the download button and the link open.
extern QString OrbistoWebPage;

class TFormSQLiteExport : public QDialog {
  Q_OBJECT

public:
  explicit TFormSQLiteExport(QWidget* parent = nullptr);
  ~TFormSQLiteExport() override;

  QLabel* Image1 = nullptr;
  QLabel* LabelExportInfo = nullptr;
  TKVTUrlLabel* KVTUrlLabel1 = nullptr;
  QLabel* Label3 = nullptr;
  QLabel* Label4 = nullptr;
  QLabel* LabelChangeDBPath = nullptr;
  QLineEdit* EditDBPath = nullptr;
  TVistaQuadButton* btnChangeDBPath = nullptr;
  TVistaQuadButton* btnDownload = nullptr;
  TVistaQuadButton* btnOK = nullptr;
  TVistaQuadButton* btnClose = nullptr;

  TCompanionExport Export;

  void btnChangeDBPathClick();
  void btnDownloadClick();
  void btnOKClick();
  void btnCloseClick();
  void RestoreExportControls();
  static void LoadExportSettings();
  static void SaveExportSettings();

protected:
  void reject() override;

private:
  void SetControlsEnabled(bool enabled);
  bool FRunning = false;
};
