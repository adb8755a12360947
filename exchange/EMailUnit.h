#pragma once

// The e-mail dialog: sender account, recipients, message with attachments, settings and
// the protocol of what was sent, on five tabs. A message is built, handed to the SMTP
// server and forgotten in one click; only the protocol entry remains. A message neither
// sent nor saved is not closed away unasked.

#include "MailProtocol.h"
#include "MailRules.h"
#include "MailSettings.h"
#include "SmtpTransport.h"
#include "TypedInput.h"

#include <QDialog>
#include <QStringList>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <optional>

class QVBoxLayout;

// The mail windows' frame: Tahoma 8 on the control library's dialog background.
void SetMailDialogFrame(QDialog& dialog);
// The mail window and its recipients dialog: caption "E-Mail", the help number, the frame,
// and the column their bars and body fill from edge to edge.
QVBoxLayout* NewMailWindowColumn(QDialog& dialog, int helpContext);

class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QTreeWidget;
class QTreeWidgetItem;
class TMarlevioMailList;
class TVistaCheckBox;
class TVistaGradPanel;
class TVistaQTabsControl;
class TVistaQuadButton;
class TVistaTitleBar;

// Asked before the window closes over a message neither sent nor saved.
inline constexpr char MailCloseQuestion[] = "Die Nachricht wurde weder versendet noch gespeichert.\n"
                                            "Soll der Nachrichtentext vor dem Schließen als Textdatei "
                                            "gespeichert werden?";
// Asked before a text file replaces a message text neither sent nor saved.
inline constexpr char MailReplaceQuestion[] = "Der Nachrichtentext wurde weder versendet noch gespeichert.\n"
                                              "Soll er gespeichert werden, bevor die Textdatei ihn ersetzt?";

class TFormEMail : public QDialog, public ITypedInput {
  Q_OBJECT

public:
  static constexpr int HelpContext = 1015;

  explicit TFormEMail(QWidget* parent = nullptr);

  // One RecipientItem that FormShow makes the only recipient when not empty.
  QString ContactMailStr;
  // The protocol file, AppDir + "Marlevio.mpr".
  QString MailProtocolFile;
  // Where a send really goes; the dialog fills host, port and the system's certificates,
  // tests point it at their own server.
  std::function<void(TSmtpEndpoint&)> AdjustEndpoint;

  TVistaTitleBar* VTitleMail = nullptr;
  TVistaQTabsControl* VTabsMail = nullptr;
  QWidget* PanelAccount = nullptr;
  QWidget* PanelMailTo = nullptr;
  QWidget* PanelMailBody = nullptr;
  QWidget* PanelConfig = nullptr;
  QWidget* PanelProtocol = nullptr;
  // Account
  QLineEdit* EditFrom = nullptr;
  QLineEdit* EditFromName = nullptr;
  QLineEdit* EditHost = nullptr;
  TVistaCheckBox* VCheckSSL = nullptr;
  TVistaCheckBox* VCheckSubmission = nullptr;
  QLineEdit* EditUser = nullptr;
  QLineEdit* EditPassword = nullptr;
  TVistaCheckBox* VCheckPassword = nullptr;
  QLabel* LabelNoKeyring = nullptr;
  // Why "Versenden" is grey.
  QLabel* LabelSendHint = nullptr;
  TVistaQuadButton* btnOExImport = nullptr;
  // Recipients
  QLabel* LabelListBoxTo = nullptr;
  TMarlevioMailList* ListBoxTo = nullptr;
  TVistaQuadButton* btnToListAdd = nullptr;
  TVistaQuadButton* btnToListDelete = nullptr;
  QLabel* LabelListBoxToCount = nullptr;
  // Message
  QLineEdit* EditSubject = nullptr;
  QLabel* LabelBody = nullptr;
  QPlainTextEdit* MemoBody = nullptr;
  TVistaQuadButton* btnBodyOpen = nullptr;
  TVistaQuadButton* btnBodySave = nullptr;
  QLabel* LabelAttach = nullptr;
  QLabel* LabelAttachSize = nullptr;
  QListWidget* ListBoxAttach = nullptr;
  TVistaQuadButton* btnAttachAdd = nullptr;
  TVistaQuadButton* btnAttachDelete = nullptr;
  // Settings
  TVistaCheckBox* VCheckReplyTo = nullptr;
  TVistaCheckBox* VCheckReceipt = nullptr;
  // Protocol
  QTreeWidget* TreeViewProtocol = nullptr;
  TVistaQuadButton* btnCopyProtocol = nullptr;
  TVistaQuadButton* btnDeleteProtocol = nullptr;
  TVistaQuadButton* btnClearProtocol = nullptr;
  TVistaCheckBox* VCheckProtocol = nullptr;
  TVistaCheckBox* VCheckProtocolText = nullptr;
  // Bottom bar
  TVistaQuadButton* btnHelp = nullptr;
  TVistaQuadButton* btnSend = nullptr;
  TVistaQuadButton* btnClose = nullptr;
  QTimer Timer1;

  void SetGroupMailList(const QStringList& mailList);

  void FormShow();
  void FormClose();
  // The 300 ms enabling step.
  void Timer1Timer();
  void VTabsMailChange();
  void btnSendClick();
  void btnCloseClick();
  void btnHelpClick();
  void btnAttachAddClick();
  void btnAttachDeleteClick();
  void btnBodyOpenClick();
  void btnBodySaveClick();
  void btnToListAddClick();
  void btnToListDeleteClick();
  void btnOExImportClick();
  void btnCopyProtocolClick();
  void btnDeleteProtocolClick();
  void btnClearProtocolClick();
  // Enter, Space and Delete in the protocol tree; true when the key was taken.
  bool TreeViewProtocolKeyDown(int key);
  void SMTPMailWorkBegin(std::int64_t workCountMax);
  void SMTPMailWork(std::int64_t workCount);
  void SMTPMailWorkEnd();

  // Whether the subject, the text or the attachments differ from what the window showed
  // at its start, after the last send that went out or the last "Text speichern".
  bool MessageUnsaved() const;
  // Before the window closes over such a message: Ja saves the text as "Text speichern"
  // does (the window stays when that is cancelled or fails), Nein closes, Abbrechen stays.
  bool MayClose();

  // At the end of a desktop session the same message is asked about, and "Ja" saves the
  // text through the save dialog; cancelled there or failed, the session goes on.
  bool HoldsTypedInput() const override { return MessageUnsaved(); }
  bool StoreTypedInput() override;

  bool CanSendMail() const;
  TMailSendFields SendFields() const;
  bool Sending() const { return FSending; }
  const TMailProtocol& Protocol() const { return FProtocol; }
  // The root entry of the selected node (-1 without selection).
  int SelectedProtocolEntry() const;

protected:
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void reject() override;
  void done(int result) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

private:
  void EnableMailControls(bool value);
  void SendMail();
  void UpdateAttachSize();
  void UpdateRecipientCount();
  void LoadMailSettings();
  void SaveMailSettings();
  void LoadMailAccount();
  void SaveMailAccount();
  void AddProtocolEntry(const QStringList& notReceived = {});
  void SaveMailProtocol();
  void LoadMailProtocol();
  void FillProtocolTree();
  void UpdateKeyringNote();

  TMailProtocol FProtocol;
  // The login the server last refused (535): that password is not stored at the close,
  // so the one that worked stays in the keyring.
  struct TLogin {
    QString Host, User, Password;
    bool operator==(const TLogin&) const = default;
  };
  std::optional<TLogin> FRefusedLogin;
  TLogin CurrentLogin() const;
  // What closing would drop, as the window last had it kept (sent or saved); none before
  // the window was shown.
  QStringList MessageInputs() const;
  std::optional<QStringList> FKeptInputs;
  // The text would be lost if something replaced it now: typed, and neither sent, saved
  // nor left as its file had it.
  bool BodyUnsaved() const;
  bool FSending = false;
  bool FClosed = false;
  bool FKeyring = false;
};
