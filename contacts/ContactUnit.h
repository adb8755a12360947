#pragma once

// The contact editor: one contact created or changed on three pages (person and address,
// communication, bank), with photo, user-defined fields and remarks. It works on
// CurrentContact in plain form: the record into the controls when it opens, the controls
// back into the record on "Speichern". "Speichern" writes the record, with a photo change
// in one journaled step with it, before the editor closes, so a write that fails keeps
// the editor open with what was typed; the opener then only shows the record. A photo
// that cannot be read opens the editor on the placeholder, with every field as stored.

#include "RecordTypes.h"
#include "Win1252.h"

#include <QComboBox>
#include <QDialog>
#include <QImage>
#include <QPlainTextEdit>
#include <QString>
#include <QTimer>

#include <array>
#include <functional>

class QLabel;
class QLineEdit;
class QStackedWidget;
class TVistaCheckBox;
class TVistaGroupBox;
class TVistaQTabsControl;
class TVistaQuadButton;
class TVistaTitleBar;

// A combo box that tells its owner before its list drops down.
class TDropDownCombo : public QComboBox {
public:
  using QComboBox::QComboBox;
  std::function<void()> OnDropDown;
  void showPopup() override;
};

// The editor's street: every line of a street of several lines (an import's
// "Hauptstraße 2" / "Hinterhof"), two of them in sight, a new one by Enter. What setText
// gave comes back from text() as it was given, its line breaks CR LF or LF, until the
// user changes it; a changed street has CR LF between its lines. Holds at most capacity
// stored characters (a line break of the changed form counts two).
class TStreetEdit : public QPlainTextEdit {
public:
  TStreetEdit(QWidget* parent, int capacity);
  void setText(const QString& stored);
  QString text() const;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

private:
  void KeepCapacity(int position, int added);
  int FCapacity;
  QString FStored;
};

// Opens a contact's web address: http(s) only, a bare host gets "http://"; any other
// address gets the notice and is not opened. One rule for editor, details and command.
void OpenContactWebsite(const QString& address);


class TFormContact : public QDialog {
  Q_OBJECT

public:
  explicit TFormContact(QWidget* parent = nullptr);

  // Set by the opener: 1 new contact, 2 edit CurrentContact.
  int DataMode = 1;
  int DataIndex = -1;
  // The user has been told that the contact's photo cannot be read (by the opener, which
  // sets it, or by the editor at its opening, which sets it then): told once, not again.
  bool PhotoErrorTold = false;

  TPhotoData ChangePhotoData;
  bool PhotoChange = false;
  bool ChangePhotoDelete = false;
  // After OK: what fitting the typed text into the file changed; the caller that writes
  // the record shows the notice (ShowSaveFitNotice) once the write succeeded.
  TWin1252Fit TextFit;

  // --- Header ---
  TVistaTitleBar* VTitleContact = nullptr;
  QLineEdit* EditIDNr = nullptr;
  TVistaCheckBox* CheckActiv = nullptr;
  QComboBox* ComboCategory = nullptr;
  QComboBox* ComboPriority = nullptr;
  TVistaQTabsControl* VTabsContact = nullptr;
  QStackedWidget* Pages = nullptr;
  // --- Stammdaten ---
  QLineEdit* EditFirma = nullptr;
  QComboBox* ComboSalut = nullptr;
  QComboBox* ComboTitle = nullptr;
  QComboBox* ComboSalutation = nullptr;
  QLineEdit* EditFirstName = nullptr;
  QLineEdit* EditLastName = nullptr;
  TStreetEdit* EditStreet = nullptr;
  QLineEdit* EditPLZ = nullptr;
  QLineEdit* EditPlace = nullptr;
  QComboBox* ComboState = nullptr;
  QComboBox* ComboCountry = nullptr;
  QLineEdit* EditBirthDate = nullptr;
  QLabel* LabelAge = nullptr;
  QLineEdit* EditBirthName = nullptr;
  QComboBox* ComboMariStat = nullptr;
  QComboBox* ComboNational = nullptr;
  QComboBox* ComboConfession = nullptr;
  QLineEdit* EditJob = nullptr;
  TVistaGroupBox* PanelSelfDef = nullptr;
  std::array<QLineEdit*, 5> EditSelfDefNames{};
  std::array<QLineEdit*, 5> EditSelfDefStrings{};
  TVistaQuadButton* btnSelfDef = nullptr;
  QPlainTextEdit* MemoDescription = nullptr;
  // --- Kommunikation ---
  std::array<QComboBox*, 5> ComboTelNames{};
  std::array<QLineEdit*, 5> EditTelNumbers{};
  std::array<TVistaQuadButton*, 5> btnTel{};
  QLineEdit* EditEMail = nullptr;
  TVistaQuadButton* btnEMail = nullptr;
  QLineEdit* EditWebsite = nullptr;
  TVistaQuadButton* btnWebsite = nullptr;
  // --- Bankverbindung ---
  TDropDownCombo* ComboBankHolder = nullptr;
  QComboBox* ComboBankName = nullptr;
  QLineEdit* EditBankCode = nullptr;
  QLineEdit* EditBankIBAN = nullptr;
  QLineEdit* EditBankBIC = nullptr;
  // --- Photo and stamps ---
  QLabel* ImagePhoto = nullptr;
  TVistaQuadButton* btnPhotoAdd = nullptr;
  TVistaQuadButton* btnPhotoPaste = nullptr;
  TVistaQuadButton* btnPhotoCopy = nullptr;
  TVistaQuadButton* btnPhotoDelete = nullptr;
  QLabel* LabelCreate = nullptr;
  QLabel* LabelUpdate = nullptr;
  // Why "Speichern" is grey.
  QLabel* LabelSaveHint = nullptr;
  // --- Buttons ---
  TVistaQuadButton* btnHelp = nullptr;
  TVistaQuadButton* btnOK = nullptr;
  TVistaQuadButton* btnCancel = nullptr;
  QTimer Timer1;

  void FormShow();
  void SetNewContactDefaults();
  void ContactToControls(); // CurrentContact
  void ContactToControls(const TContactData& contact);
  // Controls into `contact`; Create, Update and the fields without a control stay.
  void ControlsToContact(TContactData& contact) const;
  void ShowSelfDefNames();
  void btnOKClick();
  void btnHelpClick();
  void VTabsContactChange();
  void EditBirthDateChange();
  void btnTelClick(int tag);
  void btnWebsiteClick();
  void btnEMailClick();
  void ComboBankHolderDropDown();
  void btnPhotoAddClick();
  void btnPhotoPasteClick();
  void btnPhotoCopyClick();
  void btnPhotoDeleteClick();
  void btnSelfDefClick();
  // The 300 ms enabling tick.
  void Timer1Timer();

  // The photo the dialog shows (the placeholder when there is none).
  QImage Photo() const { return FPhoto; }
  void SetPhoto(const QImage& photo);
  // The recipient the mail button builds from the fields.
  QString MailRecipient() const;

protected:
  void showEvent(QShowEvent* e) override;
  void hideEvent(QHideEvent* e) override;

private:
  enum class TStored { Written, IdTaken, Gone };
  // The photo change and the record, written before the editor closes.
  TStored Store(const TContactData& record);
  // The contact's stored photo, or the placeholder when it has none or it cannot be read.
  void ShowStoredPhoto();
  // What "OK" on a refused birth date leaves in the field: the one the contact had.
  QString KeptBirthDate() const;
  void ShowDuplicateID();

  QImage FPhoto;
  // The record as the editor opened it (empty for a new contact).
  TContactData FOpened;
};
