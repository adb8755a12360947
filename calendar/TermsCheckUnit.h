#pragma once
// The notice at start-up that many appointments are over, with the offer to clean up and
// the choice never to be told again.

#include <QDialog>

#include <functional>

class QLabel;
class TVistaCheckBox;
class TVistaGradPanel;
class TVistaQuadButton;

// From this many past appointments on the notice is shown.
inline constexpr int TermsCheckThreshold = 100;

// Whether the start-up notice is due: the setting is on and count reaches the threshold.
bool IsTermsCheckDue(bool termsCheck, int count);

class TFormTermsCheck : public QDialog {
  Q_OBJECT

public:
  explicit TFormTermsCheck(QWidget* parent = nullptr);

  // Set by the opener before the notice is shown.
  int TermsCheckCount = 0;

  TVistaGradPanel* PanelTitle = nullptr;
  QLabel* LabelLastCountInfo = nullptr;
  QLabel* LabelInfo = nullptr;
  TVistaCheckBox* CheckShowTermsCheck = nullptr;
  TVistaGradPanel* PanelButtons = nullptr;
  TVistaQuadButton* btnClean = nullptr;
  TVistaQuadButton* btnClose = nullptr;

  // "Es wurden N vergangene Termine gefunden!"
  static QString CountInfoText(int count);

  void FormShow();

  // Every way of closing (either button, Escape) takes the check box into TermsCheck.
  void done(int result) override;
  void reject() override;

protected:
  void showEvent(QShowEvent* e) override;
};

// The check of the first activation of the main window: when TermsCheck is on and at
// least TermsCheckThreshold appointments are over, the notice is shown; closed with
// "Bereinigen" it runs cleanUp (the main window's clean-up command, which refreshes the
// views). Without cleanUp the clean-up dialog opens here, and the answer is true when it
// ended with OK, so the caller knows to refresh its views. A failure to read the file is
// shown in the error box and answers false; the caller's start-up goes on.
bool RunTermsCheck(QWidget* parent, const std::function<void()>& cleanUp = {});
