#pragma once

// "Brief-Assistent - Texteditor": a larger window for the body of a letter, with the
// clipboard actions, text files, date and time, special characters, salutations and
// greetings, and the letter font (stored at once, also when the editor is cancelled).

#include <QDialog>

class QComboBox;
class QPlainTextEdit;
class QTimer;
class TVistaGradPanel;
class TVistaPopupMenu;
class TVistaQuadButton;
class TVistaTitleBar;

// The fonts offered for a letter.
QStringList LetterFontNames();

// "Textdatei öffnen...": an existing text file chosen in DocDir read into text; false
// when cancelled or unreadable (told).
bool OpenLetterTextFile(QWidget* parent, QString& text);
// "Text speichern...": the text written as a text file (".txt" appended when missing);
// an existing file is replaced only after Yes. Failures are told.
void SaveLetterTextFile(QWidget* parent, const QString& text);

class TFormLetterEditor : public QDialog {
  Q_OBJECT

public:
  explicit TFormLetterEditor(QWidget* AOwner = nullptr);
  ~TFormLetterEditor() override;

  QPlainTextEdit* MemoEditor = nullptr;
  TVistaTitleBar* VistaTitleBar1 = nullptr;
  TVistaQuadButton* btnOpen = nullptr;
  TVistaQuadButton* btnSave = nullptr;
  TVistaQuadButton* btnUndo = nullptr;
  TVistaQuadButton* btnCut = nullptr;
  TVistaQuadButton* btnCopy = nullptr;
  TVistaQuadButton* btnPaste = nullptr;
  TVistaQuadButton* btnDelete = nullptr;
  TVistaQuadButton* btnSelAll = nullptr;
  TVistaQuadButton* btnDateTime = nullptr;
  TVistaQuadButton* btnSpecial = nullptr;
  TVistaQuadButton* btnGreeting = nullptr;
  QComboBox* ComboLetterFont = nullptr;
  TVistaPopupMenu* PopMenuDateTime = nullptr;
  TVistaPopupMenu* PopMenuSpecial = nullptr;
  TVistaPopupMenu* PopMenuGreeting = nullptr;
  TVistaGradPanel* VistaGradPanel2 = nullptr;
  TVistaQuadButton* btnHelp = nullptr;
  TVistaQuadButton* btnOK = nullptr;
  TVistaQuadButton* btnCancel = nullptr;
  QTimer* Timer1 = nullptr;

  void FormShow();
  // The tool buttons' enabled states (every 300 ms while shown).
  void Timer1Timer();
  void btnOpenClick();
  void btnSaveClick();
  void btnUndoClick();
  void btnCutClick();
  void btnCopyClick();
  void btnPasteClick();
  void btnDeleteClick();
  void btnSelAllClick();
  void btnDateTimeClick();
  void btnSpecialClick();
  void btnGreetingClick();
  void PopMenuDateTimeItemClick();
  void PopMenuSpecialItemClick();
  void PopMenuGreetingItemClick();
  void ComboLetterFontClick();
  void btnHelpClick();

protected:
  void showEvent(QShowEvent* e) override;
  void done(int result) override;

private:
  void Insert(const QString& text);
  void ShowOnly(TVistaPopupMenu* menu);
  bool FShown = false;
};
