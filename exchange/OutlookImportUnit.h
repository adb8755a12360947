#pragma once

// The contact import: the cards of a vCard file in a list; the rows the user selects
// become new contacts. Every selected row is a new contact, so importing a card twice
// gives two contacts.

#include "ContactImport.h"
#include "RecordTypes.h"
#include "VCardReader.h"

#include <QDate>
#include <QDialog>
#include <QList>

class TVistaGradPanel;
class TVistaListView;
class TVistaQuadButton;
class TVistaTitleBar;

class TFormOutlookImport : public QDialog {
  Q_OBJECT

public:
  explicit TFormOutlookImport(QWidget* parent = nullptr);

  TVistaTitleBar* VistaTitleBar1 = nullptr;
  TVistaListView* VListViewOutlookContacts = nullptr;
  TVistaGradPanel* VistaGradPanel2 = nullptr;
  TVistaQuadButton* btnHelp = nullptr;
  TVistaQuadButton* btnSelectAll = nullptr;
  TVistaQuadButton* btnImport = nullptr;
  TVistaQuadButton* btnClose = nullptr;

  // The file the main window chose.
  QString ImportFileName;
  TContactData FImportData;

  // Fills the list from ImportFileName. False after the open failure was told (warning
  // sound and the reason); true also for a file without cards.
  bool GetOutlookContacts();
  void FillImportRecord(int row);
  bool ImportSelected();
  void btnImportClick();
  void btnSelectAllClick();
  void btnCloseClick();
  void btnHelpClick();
  void VistaGradPanel2Resize();

  const QList<TVCardContact>& Cards() const { return FCards; }

protected:
  void resizeEvent(QResizeEvent* e) override;

private:
  QList<TVCardContact> FCards;
};
