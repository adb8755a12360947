#pragma once

// "Brief-Assistent": letters and faxes in four steps (sender, recipient, template,
// writing) as an accordion on the left, the composed page on the right. The sender comes
// from the owner's data and goes back there when the dialog closes; the recipient from a
// contact of the contacts file.

#include "MarlevioLetter.h"
#include "RecordTypes.h"
#include "TypedInput.h"

#include <QDialog>

#include <QStringList>

#include <array>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QTimer;
class TMarlevioLetterPanel;
class TVistaCheckBox;
class TVistaGradPanel;
class TVistaPanel;
class TVistaQuadButton;
class TVistaQuadCap;

class TFormLetter : public QDialog, public ITypedInput {
  Q_OBJECT

public:
  explicit TFormLetter(QWidget* AOwner = nullptr);
  ~TFormLetter() override;

  // The contact chosen in the main list; the wizard starts with it as recipient.
  QString SelectedContactID;

  // The step heights of the accordion.
  static constexpr int CollapsedHeight = 21;
  static constexpr int StepPixels = 7;
  static constexpr int StepInterval = 14;
  static constexpr std::array<int, 4> OpenHeights{392, 175, 315, 413};

  // Step 1
  TVistaPanel* Panel1 = nullptr;
  TVistaQuadCap* Panel1Cap = nullptr;
  QLineEdit* EditFromFirma = nullptr;
  QLineEdit* EditFromName = nullptr;
  QLineEdit* EditFromStreet = nullptr;
  QLineEdit* EditFromPlace = nullptr;
  QLineEdit* EditFromPhone = nullptr;
  QLineEdit* EditFromFax = nullptr;
  QLineEdit* EditFromMail = nullptr;
  QLineEdit* EditFromWeb = nullptr;
  QComboBox* EditFromBankName = nullptr;
  QLineEdit* EditFromBankCode = nullptr;
  QLineEdit* EditFromBankNumber = nullptr;
  QLineEdit* EditFromUStIdNr = nullptr;
  TVistaQuadButton* btnOpenLogo = nullptr;
  TVistaQuadButton* btnClearLogo = nullptr;
  TVistaQuadButton* btnOpenFaxLogo = nullptr;
  TVistaQuadButton* btnClearFaxLogo = nullptr;
  // Step 2
  TVistaPanel* Panel2 = nullptr;
  TVistaQuadCap* Panel2Cap = nullptr;
  QComboBox* ComboContact = nullptr;
  QLabel* LabelToAdress = nullptr;
  QPlainTextEdit* MemoToAdress = nullptr;
  QLabel* LabelFaxName = nullptr;
  QLineEdit* EditFaxName = nullptr;
  QLabel* LabelFaxNumber = nullptr;
  QComboBox* ComboFaxNumber = nullptr;
  // Step 3
  TVistaPanel* Panel3 = nullptr;
  TVistaQuadCap* Panel3Cap = nullptr;
  std::array<QLabel*, 3> StyleImage{};
  std::array<QLabel*, 3> StyleLabel{};
  TVistaCheckBox* CheckFold = nullptr;
  TVistaCheckBox* CheckBelow = nullptr;
  TVistaCheckBox* CheckAdditionalText = nullptr;
  QLineEdit* EditAdditionalText = nullptr;
  // Step 4
  TVistaPanel* Panel4 = nullptr;
  TVistaQuadCap* Panel4Cap = nullptr;
  QLineEdit* EditHeadLine1 = nullptr;
  QLineEdit* EditHeadLine2 = nullptr;
  QLineEdit* EditHeadLine3 = nullptr;
  QLineEdit* EditHeadLine4 = nullptr;
  QLineEdit* EditHeadLine5 = nullptr;
  QLabel* LabelHeadLine1 = nullptr;
  QLabel* LabelHeadLine2 = nullptr;
  QLabel* LabelHeadLine3 = nullptr;
  QLabel* LabelHeadLine5Caption = nullptr;
  QLabel* LabelHeadLine5 = nullptr; // ", den"
  QLineEdit* EditSubject = nullptr;
  QPlainTextEdit* MemoLetter = nullptr;
  QComboBox* ComboGreeting = nullptr;
  TVistaQuadButton* btnLetterEditor = nullptr;
  TVistaQuadButton* btnLetterOpen = nullptr;
  TVistaQuadButton* btnLetterSave = nullptr;
  QMenu* PopMenuLetter = nullptr;

  TVistaCheckBox* CheckAutoRoll = nullptr;
  TMarlevioLetterPanel* CVLetterPreView = nullptr;
  TVistaGradPanel* BottomBar = nullptr;
  TVistaQuadButton* btnHelp = nullptr;
  TVistaQuadButton* btnUpdate = nullptr;
  TVistaQuadButton* btnSave = nullptr;
  TVistaQuadButton* btnPrint = nullptr;
  TVistaQuadButton* btnClose = nullptr;
  std::array<QTimer*, 4> Timers{};

  void FormShow();
  void btnUpdateClick();
  void btnSaveClick();
  void btnPrintClick();
  void btnCloseClick();
  void btnHelpClick();
  void ComboContactClick();
  void MemoToAdressChange();
  void EditFromFirmaChange();
  void StyleImageMouseDown(int style);
  void CheckBelowClick();
  void CheckFoldClick();
  void CheckAdditionalTextClick();
  void ComboGreetingClick();
  void btnOpenLogoClick();
  void btnClearLogoClick();
  void btnOpenFaxLogoClick();
  void btnClearFaxLogoClick();
  void btnLetterEditorClick();
  void btnLetterOpenClick();
  void btnLetterSaveClick();
  void PopMenuLetterPopup();
  // Caption clicks and mouse entering, k = 1..4.
  void PanelCapClick(int k);
  void PanelCapMouseEnter(int k);
  // One tick of step k's accordion timer.
  void TimerTimer(int k);

  void FillSenderFields();
  // Writes the sender inputs into the owner's record and its file; false (after an error
  // box) when the file cannot be written.
  bool StoreSenderFields();
  void ShowStyleChoice();
  void ApplyStyle();
  void OpenStep(int k);
  void SetStepArrows(int k);

  // Whether the recipient, the heading lines, the subject, the body or the greeting differ
  // from what the window showed at its start or at the last save of the letter.
  bool LetterChanged() const;
  // Before the window closes with such changes: Ja saves the letter (the window stays when
  // that is cancelled or fails), Nein closes, Abbrechen stays.
  bool MayClose();
  // Escape, "Schließen" and the window's close button all come here.
  void reject() override;

  // At the end of a desktop session: a letter changed since it was last saved is asked
  // about, and "Ja" saves it as "Speichern" does, through the save dialog; cancelled there
  // or failed, the session goes on with the letter.
  bool HoldsTypedInput() const override { return LetterChanged(); }
  bool StoreTypedInput() override;

  // The date and time entries of the context menu, as last built.
  QList<QAction*> DateTimeActions;
  QList<QAction*> SpecialActions;

protected:
  void showEvent(QShowEvent* e) override;
  void done(int result) override;

private:
  TVistaPanel* StepPanel(int k) const;
  TVistaQuadCap* StepCap(int k) const;
  void PlaceSteps();
  void InsertIntoBody(const QString& text);
  void LoadContactRows();
  void SetLogo(bool fax, const QString& path);
  void ChooseLogo(bool fax);

  std::array<int, 4> FStep{};
  bool FShown = false;
  bool FClosing = false;
  // The owner's record as the file held it when the sender fields were filled.
  TOwnData FReadOwnData;
  // What the letter's inputs held at the start or the last save; none before the window
  // was shown.
  QStringList LetterInputs() const;
  std::optional<QStringList> FSavedInputs;
};

// The letter command of the main window: the wizard for the selected contact (or none).
void ShowLetterWizard(QWidget* owner, const QString& selectedContactID);
