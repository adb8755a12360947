#pragma once
// The appointments of one contact: every appointment whose contact text is the contact's
// display name, done and past ones included. The list loads when the dialog is shown and
// again after an appointment was changed or deleted from it.

#include <QDialog>
#include <QString>

class TMarlevioListbox;
class TTermProgressPanel;
class TVistaQuadButton;
class TVistaTitleBar;

// "Es wurden keine Termine zu diesem Kontakt gefunden." and its forms for 1 and N.
QString ConTermsLegend(int count);

class TFormConTerms : public QDialog {
  Q_OBJECT

public:
  explicit TFormConTerms(QWidget* parent = nullptr);

  // Set by the opener: the display name of the contact.
  QString ConTermsString;
  // True once an appointment was saved or deleted through this dialog since it opened.
  bool ConTermsChange = false;

  TVistaTitleBar* VTitleConTerms = nullptr;
  TMarlevioListbox* ConTermsSearchList = nullptr;
  TTermProgressPanel* PanelProgress = nullptr;
  TVistaQuadButton* btnHelp = nullptr;
  TVistaQuadButton* btnClose = nullptr;

  void FormShow();
  // Rebuilds the list from the file and sets the legend to its count.
  void FillConTerms();
  void OpenEntry();
  void btnHelpClick();

protected:
  void showEvent(QShowEvent* e) override;
  void hideEvent(QHideEvent* e) override;

private:
  bool FFilling = false;
};
