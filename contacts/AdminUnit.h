#pragma once

// "Eigene Daten": the owner's firm, name, address, bank data and the two logos that
// letters and faxes use. The record is read from its file when the dialog opens and
// written back by "Speichern"; the mail account kept in the same record is never shown
// and goes back exactly as it was read.

#include <QDialog>
#include <QImage>

class QComboBox;
struct TOwnData;
class QLabel;
class QLineEdit;
class TVistaQuadButton;
class TVistaTitleBar;

// The preview of a logo: white, the picture at path stretched over the whole size (a
// logo of the recommended proportions keeps them), a 1-pixel frame. A path that is no
// picture file draws the white framed box only.
QImage DrawLogoPreview(const QString& path, const QSize& size);

class TFormAdmin : public QDialog {
  Q_OBJECT

public:
  explicit TFormAdmin(QWidget* parent = nullptr);

  TVistaTitleBar* VTitleAdmin = nullptr;
  QLineEdit* EditFirma = nullptr;
  QLineEdit* EditName = nullptr;
  QLineEdit* EditStreet = nullptr;
  QLineEdit* EditPlace = nullptr;
  QLineEdit* EditPhone = nullptr;
  QLineEdit* EditFax = nullptr;
  QLineEdit* EditMail = nullptr;
  QLineEdit* EditWeb = nullptr;
  QComboBox* EditBankName = nullptr;
  QLineEdit* EditBankCode = nullptr;
  QLineEdit* EditBankNumber = nullptr;
  QLineEdit* EditBankIBAN = nullptr;
  QLineEdit* EditBankBIC = nullptr;
  QLineEdit* EditUStIdNr = nullptr;
  QLabel* ImageLogo = nullptr;
  QLabel* ImageFaxLogo = nullptr;
  TVistaQuadButton* btnOpenLogo = nullptr;
  TVistaQuadButton* btnClearLogo = nullptr;
  TVistaQuadButton* btnOpenFaxLogo = nullptr;
  TVistaQuadButton* btnClearFaxLogo = nullptr;
  TVistaQuadButton* btnHelp = nullptr;
  TVistaQuadButton* btnSave = nullptr;
  TVistaQuadButton* btnCancel = nullptr;

  QString LogoPath() const { return FLogo; }
  QString FaxLogoPath() const { return FFaxLogo; }

  void FormShow();
  void OwnDataToControls();
  void ControlsToOwnData(TOwnData& d) const;
  void ImageLogoClick();
  void ImageFaxLogoClick();
  void btnOpenLogoClick();
  void btnOpenFaxLogoClick();
  void btnClearLogoClick();
  void btnClearFaxLogoClick();
  void btnSaveClick();
  void btnCancelClick();
  void btnHelpClick();

protected:
  void showEvent(QShowEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

private:
  void RedrawPreviews();
  QString ChoosePicture(const QString& title);
  QString FLogo;
  QString FFaxLogo;
};
