/*
 * Edits the owner's record through a form and two logo previews. The constructor only builds the
 * form; each show by the program loads the record into the shared OwnData and copies it to the
 * fields and the two logo paths. Choosing or removing a logo changes just FLogo or FFaxLogo and
 * the previews. Saving merges fields and paths into a copy of OwnData, writes that copy and then
 * makes it the shared record, so until then the rest of the program sees the old data.
 */
#include "AdminUnit.h"

#include "ContactDialogParts.h"
#include "DialogButtonBar.h"
#include "FuncUnit.h"
#include "GraphUnit.h"
#include "Guard.h"
#include "KVT_Utils.h"
#include "Services.h"
#include "VarUnit.h"
#include "Win1252.h"
#include "VistaDialogFrame.h"
#include "VistaGradPanel.h"
#include "VistaQuadButton.h"
#include "VistaTitleBar.h"

#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

constexpr QRgb PreviewFrame = qRgb(137, 150, 165); // 10851977
constexpr char PictureFilter[] = "JPEG-Bild|*.jpg|Windows-Bitmap|*.bmp|PNG-Bild|*.png|"
                                 "Alle unterstützten Formate|*.jpg;*.jpeg;*.bmp;*.png";
// The entry the logo dialogs open on.
constexpr char AllPicturesEntry[] = "Alle unterstützten Formate";

// Judges by the file's existence and its extension, not by its content, so a file that passes here
// can still fail to load in DrawLogoPreview.
bool IsLogoFile(const QString& path)
{
  return !path.isEmpty() && QFileInfo(path).isFile() && IsPictureExtension(UpperExtension(path));
}

} // namespace

QImage DrawLogoPreview(const QString& path, const QSize& size)
{
  QImage image(size, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter p(&image);
  QImage picture;
  if (IsLogoFile(path)) {
    bool loaded = false;
    // A file that does not read as a picture leaves the box white; the dialog goes on.
    Guard([&] { loaded = LoadPictureFile(path, picture); });
    if (loaded && !picture.isNull()) {
      p.setRenderHint(QPainter::SmoothPixmapTransform);
      p.drawImage(QRect(QPoint(0, 0), size), picture);
    }
  }
  // The frame is drawn last so that the picture cannot cover it. A one-pixel outline reaches one
  // pixel beyond the given width and height, hence the - 1: in a 300 x 50 image it runs along
  // columns 0 and 299 and rows 0 and 49.
  p.setPen(QColor(PreviewFrame));
  p.setBrush(Qt::NoBrush);
  p.drawRect(0, 0, size.width() - 1, size.height() - 1);
  return image;
}

TFormAdmin::TFormAdmin(QWidget* parent) : QDialog(parent)
{
  setObjectName(QStringLiteral("FormAdmin"));
  SetHelpContext(this, 1039);
  setWindowTitle(QStringLiteral("Eigene Daten"));
  QVBoxLayout* column = SetUpContactDialog(
      this, VTitleAdmin, QStringLiteral("Eigene Daten"),
      QStringLiteral("Geben Sie hier Ihre eigenen Daten ein, die u.a. für den Brief-Assistenten genutzt werden."));

  auto* body = new QWidget(this);
  auto* grid = new QGridLayout(body);
  grid->setContentsMargins(12, 10, 12, 10);
  grid->setHorizontalSpacing(8);
  grid->setVerticalSpacing(4);
  int row = 0;
  // Puts a label and its field into the current row: col 0 uses grid columns 0 and 1, col 1 uses
  // columns 2 and 3. It does not advance row, so an address field and a bank field can share one;
  // the ++row after them ends it. The field comes as a reference to the member pointer, which is
  // set here.
  auto edit = [&](QLineEdit*& field, const QString& label, int limit, int col) {
    field = new QLineEdit(body);
    field->setMaxLength(limit);
    grid->addWidget(new QLabel(label, body), row, col * 2);
    grid->addWidget(field, row, col * 2 + 1);
  };
  edit(EditFirma, QStringLiteral("Firma:"), 100, 0);
  // The bank name needs a combo box, so it is placed by hand beside the firm; the row++ below ends
  // this row.
  grid->addWidget(new QLabel(QStringLiteral("Kreditinst.:"), body), row, 2);
  EditBankName = new QComboBox(body);
  EditBankName->setEditable(true);
  EditBankName->addItems({QStringLiteral("Bundesbank"), QStringLiteral("Commerzbank"), QStringLiteral("Deutsche Bank"),
                          QStringLiteral("Dresdner Bank"), QStringLiteral("Kreissparkasse"), QStringLiteral("Landesbank"),
                          QStringLiteral("Postbank"), QStringLiteral("Raiffeisenbank"), QStringLiteral("Sparda-Bank"),
                          QStringLiteral("Sparkasse"), QStringLiteral("Spar- und Kreditbank"), QStringLiteral("Volksbank"),
                          QStringLiteral("Volks- und Raiffeisenbank")});
  // The inner line edit exists only once the box is editable, so the limit has to come after
  // setEditable.
  EditBankName->lineEdit()->setMaxLength(60);
  grid->addWidget(EditBankName, row++, 3);
  edit(EditName, QStringLiteral("Name:"), 100, 0);
  edit(EditBankCode, QStringLiteral("BLZ:"), 60, 1);
  ++row;
  edit(EditStreet, QStringLiteral("Straße:"), 100, 0);
  edit(EditBankNumber, QStringLiteral("Konto-Nr.:"), 60, 1);
  ++row;
  edit(EditPlace, QStringLiteral("PLZ / Ort:"), 100, 0);
  edit(EditBankIBAN, QStringLiteral("IBAN:"), 60, 1);
  ++row;
  edit(EditPhone, QStringLiteral("Telefon:"), 30, 0);
  edit(EditBankBIC, QStringLiteral("BIC:"), 60, 1);
  ++row;
  edit(EditFax, QStringLiteral("Fax:"), 30, 0);
  edit(EditUStIdNr, QStringLiteral("USt-IdNr.:"), 60, 1);
  ++row;
  edit(EditMail, QStringLiteral("E-Mail:"), 60, 0);
  ++row;
  edit(EditWeb, QStringLiteral("Internet:"), 100, 0);
  ++row;

  // Takes two grid rows per logo: the caption across all four columns, then the preview on the
  // left and its two buttons on the right.
  auto logoRow = [&](QLabel*& image, const QString& caption, QSize size, TVistaQuadButton*& open,
                     const QString& openCaption, const QString& hint, TVistaQuadButton*& clear,
                     const QString& clearCaption) {
    grid->addWidget(new QLabel(caption, body), row++, 0, 1, 4);
    image = new QLabel(body);
    image->setFixedSize(size);
    image->setCursor(GetCursor(LoadLinkCursor()));
    // QLabel has no click signal, so eventFilter watches the two previews for mouse releases.
    image->installEventFilter(this);
    grid->addWidget(image, row, 0, 1, 2, Qt::AlignLeft | Qt::AlignTop);
    auto* buttons = new QWidget(body);
    auto* line = new QHBoxLayout(buttons);
    line->setContentsMargins(0, 0, 0, 0);
    open = new TVistaQuadButton(buttons);
    open->SetCaption(openCaption);
    open->setToolTip(hint);
    open->setFixedSize(82, 36);
    clear = new TVistaQuadButton(buttons);
    clear->SetCaption(clearCaption);
    clear->setFixedSize(82, 36);
    line->addWidget(open);
    line->addWidget(clear);
    line->addStretch(1);
    grid->addWidget(buttons, row++, 2, 1, 2, Qt::AlignLeft | Qt::AlignTop);
  };
  // The preview sizes keep the proportions named in the captions: 1200x200 shrinks by four to
  // 300x50, and the fax logo's 1000x300 becomes 300x90. DrawLogoPreview stretches without regard
  // to proportions, so a changed size here would distort the recommended picture.
  logoRow(ImageLogo, QStringLiteral("Firmenlogo (1200x200 Pixel)"), QSize(300, 50), btnOpenLogo,
          QStringLiteral("Firmenlogo#einfügen"), QStringLiteral("Firmenlogo 1200x200 Pixel"), btnClearLogo,
          QStringLiteral("Firmenlogo#entfernen"));
  logoRow(ImageFaxLogo, QStringLiteral("Fax-Logo (1000x300 Pixel)"), QSize(300, 90), btnOpenFaxLogo,
          QStringLiteral("Fax-Logo#einfügen"), QStringLiteral("Fax-Logo 1000x300 Pixel"), btnClearFaxLogo,
          QStringLiteral("Fax-Logo#entfernen"));
  column->addWidget(body, 1);
  // Tab runs down the address column, then down the bank column, as a form is filled in;
  // row by row it would zig-zag between them.
  body->setProperty(DialogFrame::TabByColumns, true);

  TVistaGradPanel* bar = NewDialogButtonBar(this);
  column->addWidget(bar);
  btnHelp = AddBarButton(bar, QStringLiteral("Hilfe"));
  AddBarStretch(bar);
  btnSave = AddBarButton(bar, QStringLiteral("Speichern"));
  btnSave->SetDefault(true);
  btnCancel = AddBarButton(bar, QStringLiteral("Abbrechen"));
  btnCancel->SetCancel(true);

  GuardedConnect(btnOpenLogo, &TVistaQuadButton::OnClick, this, [this] { btnOpenLogoClick(); });
  GuardedConnect(btnClearLogo, &TVistaQuadButton::OnClick, this, [this] { btnClearLogoClick(); });
  GuardedConnect(btnOpenFaxLogo, &TVistaQuadButton::OnClick, this, [this] { btnOpenFaxLogoClick(); });
  GuardedConnect(btnClearFaxLogo, &TVistaQuadButton::OnClick, this, [this] { btnClearFaxLogoClick(); });
  GuardedConnect(btnSave, &TVistaQuadButton::OnClick, this, [this] { btnSaveClick(); });
  GuardedConnect(btnCancel, &TVistaQuadButton::OnClick, this, [this] { btnCancelClick(); });
  GuardedConnect(btnHelp, &TVistaQuadButton::OnClick, this, [this] { btnHelpClick(); });
  // Both paths are still empty, so this draws the white boxes that stand until the first FormShow.
  RedrawPreviews();
}

void TFormAdmin::showEvent(QShowEvent* e)
{
  QDialog::showEvent(e);
  // A spontaneous show comes from the window system, for instance when a minimised window is
  // restored. Loading the record then would overwrite entries that are not saved yet.
  if (!e->spontaneous())
    Guard([this] { FormShow(); });
}

bool TFormAdmin::eventFilter(QObject* watched, QEvent* e)
{
  if (e->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) {
    if (watched == ImageLogo)
      Guard([this] { ImageLogoClick(); });
    else if (watched == ImageFaxLogo)
      Guard([this] { ImageFaxLogoClick(); });
  }
  return QDialog::eventFilter(watched, e);
}

// The order matters: the record is loaded first, OwnDataToControls then reads OwnData and sets the
// two paths, and RedrawPreviews draws from those paths.
void TFormAdmin::FormShow()
{
  LoadOwnData();
  OwnDataToControls();
  RedrawPreviews();
}

void TFormAdmin::OwnDataToControls()
{
  const TOwnData& d = OwnData;
  EditFirma->setText(d.Firma);
  EditName->setText(d.Name);
  EditStreet->setText(d.Street);
  EditPlace->setText(d.Place);
  EditPhone->setText(d.Phone);
  EditFax->setText(d.Fax);
  EditMail->setText(d.Mail);
  EditWeb->setText(d.Web);
  // Sets the text itself instead of choosing an entry, so a bank that is not in the list is shown
  // as well.
  EditBankName->setEditText(d.BankName);
  EditBankCode->setText(d.BankCode);
  EditBankNumber->setText(d.BankNumber);
  EditBankIBAN->setText(d.BankIBAN);
  EditBankBIC->setText(d.BankBIC);
  EditUStIdNr->setText(d.UStIdNr);
  // The logo paths have no input field; these two members hold them until the record is saved.
  FLogo = d.Logo;
  FFaxLogo = d.FaxLogo;
}

// The counterpart of OwnDataToControls. A field added to one has to be added to the other,
// otherwise its edits are lost on saving or the old text is never shown.
void TFormAdmin::ControlsToOwnData(TOwnData& d) const
{
  // The mail account (From, FromName, Host, User, Password) stays as it was read.
  d.Firma = EditFirma->text();
  d.Name = EditName->text();
  d.Street = EditStreet->text();
  d.Place = EditPlace->text();
  d.Phone = EditPhone->text();
  d.Fax = EditFax->text();
  d.Mail = EditMail->text();
  d.Web = EditWeb->text();
  d.BankName = EditBankName->currentText();
  d.BankCode = EditBankCode->text();
  d.BankNumber = EditBankNumber->text();
  d.BankIBAN = EditBankIBAN->text();
  d.BankBIC = EditBankBIC->text();
  d.UStIdNr = EditUStIdNr->text();
  d.Logo = FLogo;
  d.FaxLogo = FFaxLogo;
}

// Has to follow every change of FLogo or FFaxLogo, as the labels hold finished pixmaps and do not
// notice a new path.
void TFormAdmin::RedrawPreviews()
{
  ImageLogo->setPixmap(QPixmap::fromImage(DrawLogoPreview(FLogo, ImageLogo->size())));
  ImageFaxLogo->setPixmap(QPixmap::fromImage(DrawLogoPreview(FFaxLogo, ImageFaxLogo->size())));
}

void TFormAdmin::ImageLogoClick()
{
  // Only a picture file goes to the shell: the path is stored data, not a command.
  if (IsLogoFile(FLogo))
    OpenShellFile(QFileInfo(FLogo).absoluteFilePath());
}

void TFormAdmin::ImageFaxLogoClick()
{
  if (IsLogoFile(FFaxLogo))
    OpenShellFile(QFileInfo(FFaxLogo).absoluteFilePath());
}

namespace {

// The letters open the logo by its stored path, so a path the file cannot hold as it is
// is refused rather than fitted.
bool StorablePath(const QString& path)
{
  if (FitsWin1252(path))
    return true;
  ShowMessageBox(PathNotStorableText(path), MB::ICONEXCLAMATION, MB::OK);
  return false;
}

} // namespace

QString TFormAdmin::ChoosePicture(const QString& title)
{
  // Both constants hold an umlaut as UTF-8 bytes, hence fromUtf8. AllPicturesEntry repeats the
  // last description in PictureFilter word for word, so change the two together.
  return GetOpenFileNameOn(this, title, QString(), QString::fromUtf8(PictureFilter), QString::fromUtf8(AllPicturesEntry));
}

void TFormAdmin::btnOpenLogoClick()
{
  const QString file = ChoosePicture(QStringLiteral("Firmenlogo einfügen..."));
  // An empty name ends here without a message and the previous logo stays.
  if (file.isEmpty() || !StorablePath(file))
    return;
  FLogo = file.left(255);
  RedrawPreviews();
}

void TFormAdmin::btnOpenFaxLogoClick()
{
  const QString file = ChoosePicture(QStringLiteral("Fax-Logo einfügen..."));
  if (file.isEmpty() || !StorablePath(file))
    return;
  FFaxLogo = file.left(255);
  RedrawPreviews();
}

void TFormAdmin::btnClearLogoClick()
{
  PlayWarningSound();
  // Any answer but Yes keeps the logo. Yes only forgets the path: the picture file is not touched,
  // and the stored record still names it until btnSaveClick.
  if (ShowMessageBox(QStringLiteral("Soll das Firmenlogo entfernt werden?"), MB::ICONQUESTION, MB::YESNO) != ID::YES)
    return;
  FLogo.clear();
  RedrawPreviews();
}

void TFormAdmin::btnClearFaxLogoClick()
{
  PlayWarningSound();
  if (ShowMessageBox(QStringLiteral("Soll das Faxlogo entfernt werden?"), MB::ICONQUESTION, MB::YESNO) != ID::YES)
    return;
  FFaxLogo.clear();
  RedrawPreviews();
}

void TFormAdmin::btnSaveClick()
{
  // The program goes on with the new data only once they are in the file: a write that
  // fails leaves the dialog open and the data everyone shows as they were.
  TOwnData d = OwnData;
  ControlsToOwnData(d);
  TWin1252Fit fit;
  // Fitting comes before the write so that the file and OwnData get the same texts. An exception
  // from SaveOwnDataRecord skips everything below it; the notice about fitted texts therefore
  // appears only after a successful save.
  FitRecordTexts(d, fit);
  SaveOwnDataRecord(d);
  OwnData = d;
  ShowSaveFitNotice(fit, TFitPlace::OwnData);
  done(MR::OK);
}

void TFormAdmin::btnCancelClick()
{
  // Nothing has to be undone: the edits live in the fields and the two path members, and the next
  // show fills both from the record again.
  done(MR::Cancel);
}

void TFormAdmin::btnHelpClick()
{
  ShowHelpTopic(1039);
}
