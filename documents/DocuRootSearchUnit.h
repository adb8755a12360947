#pragma once

// Searches the documents tree for a folder whose name holds a text, or for a folder that
// holds a file whose name holds it, and selects the hit (and the file in the documents
// list). Each click goes on from the node after the last hit.

#include <QDialog>
#include <QStringList>
#include <QTimer>

class QComboBox;
class QLabel;
class QLineEdit;
class TMarlevioDocuTree;
class TVistaCheckBox;
class TVistaFilesListView;
class TVistaGradPanel;
class TVistaQuadButton;

// The search position: the next node to examine (top-down order, collapsed nodes
// included) and the hits since the last reset. They outlive the dialog.
extern int SearchNodeIndex;
extern int SearchHitCount;

class TFormDocuRootSearch : public QDialog {
  Q_OBJECT

public:
  explicit TFormDocuRootSearch(QWidget* parent = nullptr);

  // What the search walks and selects in (the main window's tree and documents list).
  TMarlevioDocuTree* Tree = nullptr;
  TVistaFilesListView* DocumentsList = nullptr;
  QStringList ContactEntries;

  TVistaGradPanel* DocuRootTitle = nullptr;
  TVistaCheckBox* VCheckSearchRoot = nullptr;
  TVistaCheckBox* VCheckSearchFile = nullptr;
  QLabel* LabelSearchRoot = nullptr;
  QComboBox* ComboSearchRoot = nullptr;
  QLabel* LabelSearchFile = nullptr;
  QLineEdit* EditSearchFile = nullptr;
  TVistaQuadButton* btnSearch = nullptr;
  TVistaQuadButton* btnClose = nullptr;
  TVistaQuadButton* btnHelp = nullptr;
  QTimer Timer1;

  void FormShow();
  void Timer1Timer();
  void btnSearchClick();
  void SearchFolder();
  void SearchFile();
  void ResetSearch();

protected:
  void showEvent(QShowEvent* e) override;
  void done(int result) override;

private:
  bool FShownOnce = false;
  // Runs one step of either search; found(i) tells whether node i is a hit.
  void SearchStep(const QString& notFoundText, const std::function<bool(int)>& found,
                  const std::function<void(int)>& afterHit);
};
