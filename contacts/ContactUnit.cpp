/*
 * Drives the contact editor: it builds the dialog, fills it from a record, watches the input while
 * it is open and writes the result back on save. FormShow starts every session; DataMode 1 means a
 * new contact built from defaults, any other value an edit of CurrentContact. Fields travel
 * through ContactToControls and ControlsToContact, while the photo waits in FPhoto,
 * ChangePhotoData and two flags until Store writes record and photo together under a folder lock.
 * CurrentContact is replaced only after that write, so cancelling or a failed save leaves it as it
 * was. The helpers at the top build the fields and convert text between its stored and its shown
 * form.
 */
#include "ContactUnit.h"

#include "ContactDialogParts.h"
#include "DialogLook.h"
#include "EMailUnit.h"
#include "Errors.h"
#include "DialogButtonBar.h"
#include "ContactRules.h"
#include "DataFolderLock.h"
#include "FuncUnit.h"
#include "GermanFormats.h"
#include "GraphUnit.h"
#include "Guard.h"
#include "KVTUrlLabel.h"
#include "KVT_Utils.h"
#include "PhotoEntries.h"
#include "SelfDefUnit.h"
#include "Services.h"
#include "VarUnit.h"
#include "VistaCheckBox.h"
#include "VistaDraw.h"
#include "VistaGradPanel.h"
#include "VistaGroupBox.h"
#include "VistaQTabsControl.h"
#include "VistaQuadButton.h"
#include "VistaTitleBar.h"
#include "Win1252.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QPlainTextEdit>
#include <QShowEvent>
#include <QStackedWidget>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QVBoxLayout>

#include <cmath>
#include <exception>
#include <optional>

void TDropDownCombo::showPopup()
{
  // The handler runs before the base class opens the list, so it can still refill the items the
  // popup is about to show. Guard wraps the handler alone; the popup call follows it.
  if (OnDropDown)
    Guard([this] { OnDropDown(); });
  QComboBox::showPopup();
}

namespace {

// The number beside it is the same colour with red in the lowest byte: 221 + 238 * 256 + 255 *
// 65536 = 16772829. qRgb takes red, green, blue in that order.
constexpr QRgb ReadOnlyID = qRgb(221, 238, 255); // 16772829
// Counted in QChars after line breaks have become two characters each, see ToStoredNote.
constexpr int DescriptionChars = 1023;

// Pairs of caption and patterns, all parted by "|". btnPhotoAddClick names the last caption to
// preselect that entry, so the two texts must stay the same. The umlaut is why the array is read
// with fromUtf8.
const char PhotoFilter[] =
    "Windows-Bitmap|*.bmp|JPEG-Bild|*.jpg;*.jpeg|PNG-Bild|*.png|"
    "GIF-Bild|*.gif|"
    "Alle unterstützten Formate|*.bmp;*.jpeg;*.jpg;*.png;*.gif";

QLineEdit* Edit(QWidget* parent, int maxLength)
{
  auto* e = new QLineEdit(parent);
  e->setMaxLength(maxLength);
  return e;
}

// An editable combo whose presets are only suggestions: any text up to maxLength may be typed, and
// NoInsert keeps Enter from adding it to the list.
QComboBox* Combo(QWidget* parent, int maxLength, const QStringList& presets)
{
  auto* c = new QComboBox(parent);
  c->setEditable(true);
  c->setInsertPolicy(QComboBox::NoInsert);
  c->addItems(presets);
  // The line edit exists only once the combo is editable, so the limit has to come after
  // setEditable.
  c->lineEdit()->setMaxLength(maxLength);
  // Qt selects the first item when items are added to an empty combo. Without this reset each new
  // field would start with its first preset, such as "Herr", as its value.
  c->setCurrentIndex(-1);
  c->setEditText(QString());
  return c;
}

// Not editable, so the value is one of the items or, at index -1, nothing. SelectFixed sets it and
// ControlsToContact reads it back.
QComboBox* FixedCombo(QWidget* parent, const QStringList& items)
{
  auto* c = new QComboBox(parent);
  c->addItems(items);
  return c;
}

// The field buttons stand beside a line edit and keep its height; the photo's are square.
TVistaQuadButton* SmallButton(QWidget* parent, const char* picture, const QString& hint, int height = 22)
{
  return GlyphButton(parent, LoadResImage(QString::fromLatin1(picture)), hint, 24, height);
}

// Record text cut to its field's capacity, as the record layer would store it.
QString Cut(const QString& text, int capacity) { return text.left(capacity); }

// Stores line breaks as CR LF whatever form they arrive in: stray CRs are removed first, so an
// existing CR LF does not turn into CR CR LF. The cut comes last because the breaks make the text
// longer: "a\nb" has 3 characters here and 4 when stored. The memo has no length limit of its own,
// so this is where it is applied.
QString ToStoredNote(QString text)
{
  text.remove(QLatin1Char('\r'));
  text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
  return text.left(DescriptionChars);
}

// Dropping each CR leaves plain LF for the memo. It also clears a single CR left at the end when
// the cut in ToStoredNote fell between CR and LF.
QString FromStoredNote(QString text)
{
  text.remove(QLatin1Char('\r'));
  return text;
}

void SetComboText(QComboBox* combo, const QString& text)
{
  // The order matters: changing the index of an editable combo rewrites its edit text, so the text
  // is set last. It need not be among the presets.
  combo->setCurrentIndex(-1);
  combo->setEditText(text);
}

void SelectFixed(QComboBox* combo, const QString& value)
{
  QStringList items;
  for (int i = 0; i < combo->count(); ++i)
    items << combo->itemText(i);
  // The lookup works on a plain list, hence the copy of the items. An index of -1 leaves nothing
  // selected, which ControlsToContact turns into an empty text.
  combo->setCurrentIndex(FixedListIndex(items, value));
}

} // namespace

// A two-line street field with the limit of a line edit. The limit is measured on the stored form
// of the text, not on what is shown, so text() is the measure throughout.
TStreetEdit::TStreetEdit(QWidget* parent, int capacity) : QPlainTextEdit(parent), FCapacity(capacity)
{
  // Lines as they are stored, never wrapped into more than they are.
  setLineWrapMode(QPlainTextEdit::NoWrap);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  // Otherwise Tab would be typed into the address instead of moving on to the next field.
  setTabChangesFocus(true);
  // The fixed vertical policy holds the field at the height sizeHint computes, while its width
  // follows the column.
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  GuardedConnect(document(), &QTextDocument::contentsChange, this,
                 [this](int position, int, int added) { KeepCapacity(position, added); });
}

// The height is derived from a measured line, so it follows the font. With a line height of 15.4,
// two lines round up to 31; a frame of 1 adds 2, a document margin of 4 adds 8, and 2 spare pixels
// make 43.
QSize TStreetEdit::sizeHint() const
{
  // Two whole lines as the document lays them out in the font the edit has when it is
  // laid out (the dialog's), with the document's margins and the frame.
  QTextLayout line(QStringLiteral("Xg"), font());
  line.beginLayout();
  QTextLine first = line.createLine();
  // Any width that holds the two sample letters will do, since only the height is read.
  first.setLineWidth(1000);
  const qreal lineHeight = first.height();
  line.endLayout();
  const int rows = int(std::ceil(2 * lineHeight));
  return {QPlainTextEdit::sizeHint().width(), rows + 2 * frameWidth() + 2 * int(document()->documentMargin()) + 2};
}

QSize TStreetEdit::minimumSizeHint() const
{
  // The same height as the hint, so a cramped layout cannot squeeze the field below its two lines.
  return {QPlainTextEdit::minimumSizeHint().width(), sizeHint().height()};
}

void TStreetEdit::setText(const QString& stored)
{
  // FStored has to be set before setPlainText: that call changes the document, which runs
  // KeepCapacity, and KeepCapacity measures through text(), which reads FStored.
  FStored = stored;
  setPlainText(ShownStreet(stored));
}

QString TStreetEdit::text() const
{
  // The conversion gets the text as it stands now together with the text last loaded by setText.
  return StoredStreet(toPlainText(), FStored);
}

// Runs after every change of the document. With a capacity of 60, 58 characters in place and 5
// pasted into the middle, the stored form has 63, so the last 3 pasted ones go and the text behind
// them stays.
void TStreetEdit::KeepCapacity(int position, int added)
{
  // What was typed or pasted beyond the capacity is taken back from its end, as a line
  // edit with its limit would not have taken it.
  if (added <= 0 || text().size() <= FCapacity)
    return;
  QTextCursor cursor(document());
  cursor.setPosition(position + added);
  // The first condition stops at the start of the insertion, so text that was there before is not
  // eaten even if the field is still over its capacity. The length is taken anew after each
  // deletion because one shown character need not count as one stored character.
  while (cursor.position() > position && text().size() > FCapacity)
    cursor.deletePreviousChar();
}

void OpenContactWebsite(const QString& address)
{
  QString error;
  const QUrl url = TKVTUrlLabel::WebUrl(address, &error);
  // WebUrl fills error with the text for the user when the address gives no valid link; then
  // nothing is opened.
  if (!url.isValid()) {
    Services().Messages->MessageBox(error, QStringLiteral("Hinweis"), MB::OK | MB::ICONEXCLAMATION);
    return;
  }
  OpenShellUrl(url);
}

// Builds all controls once and leaves them without record data, which FormShow loads at each
// opening. The signals are connected at the end, because Timer1Timer and the other handlers touch
// controls from all over the dialog and must not run while some are still missing.
TFormContact::TFormContact(QWidget* parent) : QDialog(parent)
{
  setObjectName(QStringLiteral("FormContact"));
  setWindowTitle(QStringLiteral("Kontaktdaten hinzufügen..."));
  QVBoxLayout* column = SetUpContactDialog(this, VTitleContact, QStringLiteral("Kontaktdaten"),
                                           QStringLiteral("Anschrift, Kommunikation und Bankverbindung"));

  // Header strip
  auto* header = new QWidget(this);
  auto* head = new QHBoxLayout(header);
  head->setContentsMargins(10, 6, 10, 0);
  head->addWidget(new QLabel(QStringLiteral("ID-Nr.:"), header));
  EditIDNr = Edit(header, 6);
  EditIDNr->setFixedWidth(60);
  head->addWidget(EditIDNr);
  CheckActiv = new TVistaCheckBox(header);
  CheckActiv->SetCaption(QStringLiteral("Aktiv"));
  CheckActiv->SetAutosize(true);
  head->addWidget(CheckActiv);
  head->addWidget(new QLabel(QStringLiteral("Kategorie:"), header));
  ComboCategory = FixedCombo(header, ContactCategories());
  head->addWidget(ComboCategory);
  head->addWidget(new QLabel(QStringLiteral("Priorität:"), header));
  ComboPriority = FixedCombo(header, ContactPriorities());
  head->addWidget(ComboPriority);
  head->addStretch(1);

  VTabsContact = new TVistaQTabsControl(this);
  // The captions stand in the order in which the pages are added to Pages below;
  // VTabsContactChange uses the tab index directly as page index.
  VTabsContact->SetTabItems({QStringLiteral("Stammdaten"), QStringLiteral("Kommunikation"),
                             QStringLiteral("Bankverbindung")});
  VTabsContact->setFixedHeight(VTabsContact->sizeHint().height());
  Pages = new QStackedWidget(this);

  // Page 0: person and address, birth data, user-defined fields, remarks
  auto* page0 = new QWidget(Pages);
  auto* g0 = new QGridLayout(page0);
  g0->setContentsMargins(10, 8, 10, 8);
  g0->setVerticalSpacing(4);
  int r = 0;
  // Places a caption and its field in the current row r, which the caller advances. The grid has
  // two caption and field pairs: col 0 uses columns 0 and 1, col 2 uses columns 2 and 3, and col 0
  // with span 3 lets the field run across the full width.
  auto row = [&](const QString& caption, QWidget* field, int col = 0, int span = 1) {
    g0->addWidget(new QLabel(caption, page0), r, col);
    g0->addWidget(field, r, col + 1, 1, span);
  };
  EditFirma = Edit(page0, 100);
  row(QStringLiteral("Firma/Instit.:"), EditFirma, 0, 3);
  ++r;
  ComboSalut = Combo(page0, 10, {QStringLiteral("Herr"), QStringLiteral("Frau")});
  row(QStringLiteral("Anrede:"), ComboSalut);
  ComboTitle = Combo(page0, 10, {QStringLiteral("Dr."), QStringLiteral("Dipl.-Ing.")});
  row(QStringLiteral("Titel:"), ComboTitle, 2);
  ++r;
  ComboSalutation = Combo(page0, 60,
                          {QStringLiteral("Hallo"), QStringLiteral("Liebe"), QStringLiteral("Lieber"),
                           QStringLiteral("Liebe Frau"), QStringLiteral("Lieber Herr"),
                           QStringLiteral("Sehr geehrte Frau"), QStringLiteral("Sehr geehrter Herr"),
                           QStringLiteral("Sehr geehrte Damen und Herren"),
                           QStringLiteral("Meine Damen und Herren")});
  row(QStringLiteral("Briefanrede:"), ComboSalutation, 0, 3);
  ++r;
  EditFirstName = Edit(page0, 60);
  row(QStringLiteral("Vorname:"), EditFirstName);
  EditLastName = Edit(page0, 60);
  row(QStringLiteral("Name:"), EditLastName, 2);
  ++r;
  // The capacity matches the 60 characters ControlsToContact keeps of the street.
  EditStreet = new TStreetEdit(page0, 60);
  row(QStringLiteral("Straße:"), EditStreet, 0, 3);
  ++r;
  auto* plzPlace = new QWidget(page0);
  auto* pp = new QHBoxLayout(plzPlace);
  pp->setContentsMargins(0, 0, 0, 0);
  EditPLZ = Edit(plzPlace, 10);
  EditPLZ->setFixedWidth(60);
  EditPlace = Edit(plzPlace, 60);
  pp->addWidget(EditPLZ);
  pp->addWidget(EditPlace, 1);
  row(QStringLiteral("PLZ / Ort:"), plzPlace, 0, 3);
  ++r;
  ComboState = Combo(page0, 60, ContactStates());
  row(QStringLiteral("Bundesland:"), ComboState);
  ComboCountry = Combo(page0, 60, ContactCountries());
  row(QStringLiteral("Land:"), ComboCountry, 2);
  ++r;
  auto* birth = new QWidget(page0);
  auto* bl = new QHBoxLayout(birth);
  bl->setContentsMargins(0, 0, 0, 0);
  EditBirthDate = Edit(birth, 10);
  EditBirthDate->setFixedWidth(80);
  LabelAge = new QLabel(QStringLiteral("(0 Jahre)"), birth);
  bl->addWidget(EditBirthDate);
  bl->addWidget(LabelAge, 1);
  row(QStringLiteral("Geb. Datum:"), birth);
  EditBirthName = Edit(page0, 60);
  row(QStringLiteral("Geburtsname:"), EditBirthName, 2);
  ++r;
  ComboMariStat = Combo(page0, 60, {QStringLiteral("ledig"), QStringLiteral("verheiratet"),
                                    QStringLiteral("verwitwet"), QStringLiteral("geschieden")});
  row(QStringLiteral("Familienstand:"), ComboMariStat);
  ComboNational = Combo(page0, 60, {QStringLiteral("deutsch")});
  row(QStringLiteral("Nationalität:"), ComboNational, 2);
  ++r;
  ComboConfession = Combo(page0, 60, {QStringLiteral("evangelisch "), QStringLiteral("katholisch"),
                                      QStringLiteral("protestantisch ")});
  row(QStringLiteral("Konfession:"), ComboConfession);
  EditJob = Edit(page0, 60);
  row(QStringLiteral("Beruf:"), EditJob, 2);
  ++r;
  PanelSelfDef = new TVistaGroupBox(page0);
  auto* sd = new QGridLayout(PanelSelfDef);
  // The frame line runs 6 pixels inside the group's edges (TVistaGroupBox::FrameRect): the
  // fields keep two pixels clear of it, or the line cuts through the last one's border.
  sd->setContentsMargins(9, 18, 9, 9);
  sd->setVerticalSpacing(3);
  // Each row pairs a name with its value. The name is a frameless read-only edit outside the focus
  // chain, so it acts as a label; ShowSelfDefNames fills it and hides rows without a name.
  for (size_t i = 0; i < 5; ++i) {
    EditSelfDefNames[i] = Edit(PanelSelfDef, 30);
    EditSelfDefNames[i]->setReadOnly(true);
    EditSelfDefNames[i]->setFocusPolicy(Qt::NoFocus);
    EditSelfDefNames[i]->setFrame(false);
    EditSelfDefNames[i]->setFixedWidth(120);
    EditSelfDefStrings[i] = Edit(PanelSelfDef, 60);
    sd->addWidget(EditSelfDefNames[i], int(i), 0);
    sd->addWidget(EditSelfDefStrings[i], int(i), 1);
  }
  btnSelfDef = SmallButton(PanelSelfDef, "CONTBTN_FIELDS", QStringLiteral("Datenfelder anpassen"));
  sd->addWidget(btnSelfDef, 0, 2);
  g0->addWidget(PanelSelfDef, r, 0, 1, 4);
  ++r;
  g0->addWidget(new QLabel(QStringLiteral("Bemerkungen:"), page0), r, 0, Qt::AlignTop);
  MemoDescription = new QPlainTextEdit(page0);
  MemoDescription->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  MemoDescription->setFixedHeight(60);
  g0->addWidget(MemoDescription, r, 1, 1, 3);
  g0->setColumnStretch(1, 1);
  g0->setColumnStretch(3, 1);
  Pages->addWidget(page0);

  // Page 1: phones, e-mail, web site
  auto* page1 = new QWidget(Pages);
  auto* g1 = new QGridLayout(page1);
  g1->setContentsMargins(10, 8, 10, 8);
  const QStringList telNames = ContactTelNames();
  for (size_t i = 0; i < 5; ++i) {
    ComboTelNames[i] = Combo(page1, 30, telNames);
    EditTelNumbers[i] = Edit(page1, 30);
    btnTel[i] = SmallButton(page1, "CONTBTN_PHONE", QStringLiteral("Telefonnummer wählen"));
    g1->addWidget(ComboTelNames[i], int(i), 0);
    g1->addWidget(EditTelNumbers[i], int(i), 1);
    g1->addWidget(btnTel[i], int(i), 2);
    // Copied per pass into the lambda, counting from 1: the button in row 0 sends tag 1, and
    // btnTelClick subtracts the 1 again.
    const int tag = int(i) + 1;
    GuardedConnect(btnTel[i], &TVistaQuadButton::OnClick, this, [this, tag] { btnTelClick(tag); });
  }
  g1->addWidget(new QLabel(QStringLiteral("E-Mail:"), page1), 5, 0);
  EditEMail = Edit(page1, 60);
  g1->addWidget(EditEMail, 5, 1);
  btnEMail = SmallButton(page1, "CONTBTN_MAIL", QStringLiteral("E-Mail senden"));
  g1->addWidget(btnEMail, 5, 2);
  g1->addWidget(new QLabel(QStringLiteral("Webseite:"), page1), 6, 0);
  EditWebsite = Edit(page1, 100);
  g1->addWidget(EditWebsite, 6, 1);
  btnWebsite = SmallButton(page1, "CONTBTN_WEB", QStringLiteral("Webseite öffnen"));
  g1->addWidget(btnWebsite, 6, 2);
  g1->setColumnStretch(1, 1);
  g1->setRowStretch(7, 1);
  Pages->addWidget(page1);

  // Page 2: bank data
  auto* page2 = new QWidget(Pages);
  auto* g2 = new QGridLayout(page2);
  g2->setContentsMargins(10, 8, 10, 8);
  // Set up by hand instead of through Combo because it needs the OnDropDown hook. Its list stays
  // empty here, since ComboBankHolderDropDown fills it each time it opens.
  ComboBankHolder = new TDropDownCombo(page2);
  ComboBankHolder->setEditable(true);
  ComboBankHolder->setInsertPolicy(QComboBox::NoInsert);
  ComboBankHolder->lineEdit()->setMaxLength(120);
  ComboBankHolder->OnDropDown = [this] { ComboBankHolderDropDown(); };
  ComboBankName = Combo(page2, 60,
                        {QStringLiteral("Bundesbank"), QStringLiteral("Commerzbank"), QStringLiteral("Deutsche Bank"),
                         QStringLiteral("Dresdner Bank"), QStringLiteral("Kreissparkasse"),
                         QStringLiteral("Landesbank"), QStringLiteral("Postbank"), QStringLiteral("Raiffeisenbank"),
                         QStringLiteral("Sparda-Bank"), QStringLiteral("Sparkasse"),
                         QStringLiteral("Spar- und Kreditbank"), QStringLiteral("Volksbank"),
                         QStringLiteral("Volks- und Raiffeisenbank")});
  EditBankCode = Edit(page2, 60);
  EditBankIBAN = Edit(page2, 60);
  EditBankBIC = Edit(page2, 60);
  const std::pair<const char*, QWidget*> bank[] = {{"Kontoinhaber:", ComboBankHolder},
                                                   {"Kreditinstitut:", ComboBankName},
                                                   {"Bankleitzahl:", EditBankCode},
                                                   {"IBAN:", EditBankIBAN},
                                                   {"BIC:", EditBankBIC}};
  int br = 0;
  // The running row br ends at 5 and then serves as the stretch row that pushes the fields to the
  // top.
  for (const auto& [caption, field] : bank) {
    g2->addWidget(new QLabel(QString::fromUtf8(caption), page2), br, 0);
    g2->addWidget(field, br, 1);
    ++br;
  }
  g2->setColumnStretch(1, 1);
  g2->setRowStretch(br, 1);
  Pages->addWidget(page2);

  // Right panel: photo and stamps
  auto* right = new QWidget(this);
  auto* rl = new QVBoxLayout(right);
  rl->setContentsMargins(0, 8, 10, 8);
  auto* photoBox = new TVistaGroupBox(right);
  photoBox->SetCaption(QStringLiteral("Foto"));
  auto* pl = new QVBoxLayout(photoBox);
  pl->setContentsMargins(8, 18, 8, 8);
  ImagePhoto = new QLabel(photoBox);
  ImagePhoto->setObjectName(QStringLiteral("ImagePhoto"));
  // SetPhoto does not scale, so images have to arrive in a size that fits this square;
  // ShowStoredPhoto runs FitPhoto for that.
  ImagePhoto->setFixedSize(PhotoSize, PhotoSize);
  pl->addWidget(ImagePhoto, 0, Qt::AlignHCenter);
  auto* photoButtons = new QHBoxLayout;
  btnPhotoAdd = SmallButton(photoBox, "CONTBTN_PHOTO_OPEN", QStringLiteral("Foto öffnen"), 24);
  btnPhotoPaste = SmallButton(photoBox, "CONTBTN_PHOTO_PASTE", QStringLiteral("Foto einfügen"), 24);
  btnPhotoCopy = SmallButton(photoBox, "CONTBTN_PHOTO_COPY", QStringLiteral("Foto kopieren"), 24);
  btnPhotoDelete = SmallButton(photoBox, "CONTBTN_PHOTO_DELETE", QStringLiteral("Foto entfernen"), 24);
  for (TVistaQuadButton* b : {btnPhotoAdd, btnPhotoPaste, btnPhotoCopy, btnPhotoDelete})
    photoButtons->addWidget(b);
  pl->addLayout(photoButtons);
  rl->addWidget(photoBox);
  LabelCreate = new QLabel(right);
  LabelUpdate = new QLabel(right);
  rl->addWidget(LabelCreate);
  rl->addWidget(LabelUpdate);
  rl->addStretch(1);

  auto* middle = new QHBoxLayout;
  auto* leftColumn = new QVBoxLayout;
  leftColumn->setContentsMargins(10, 6, 0, 0);
  leftColumn->setSpacing(0);
  leftColumn->addWidget(VTabsContact);
  leftColumn->addWidget(Pages, 1);
  middle->addLayout(leftColumn, 1);
  middle->addWidget(right);

  column->addWidget(header);
  column->addLayout(middle, 1);
  LabelSaveHint = NewButtonHint(this);
  column->addWidget(LabelSaveHint);
  TVistaGradPanel* bar = NewDialogButtonBar(this);
  column->addWidget(bar);
  btnHelp = AddBarButton(bar, QStringLiteral("Hilfe"));
  AddBarStretch(bar);
  btnOK = AddBarButton(bar, QStringLiteral("Speichern"));
  // Makes this the dialog's default button, which is why btnOKClick checks for itself whether
  // saving is allowed.
  btnOK->SetDefault(true);
  btnCancel = AddBarButton(bar, QStringLiteral("Abbrechen"));
  btnCancel->SetCancel(true);
  resize(760, 600);

  GuardedConnect(VTabsContact, &TVistaQTabsControl::OnChange, this, [this] { VTabsContactChange(); });
  GuardedConnect(EditBirthDate, &QLineEdit::textChanged, this, [this] { EditBirthDateChange(); });
  GuardedConnect(btnEMail, &TVistaQuadButton::OnClick, this, [this] { btnEMailClick(); });
  GuardedConnect(btnWebsite, &TVistaQuadButton::OnClick, this, [this] { btnWebsiteClick(); });
  GuardedConnect(btnPhotoAdd, &TVistaQuadButton::OnClick, this, [this] { btnPhotoAddClick(); });
  GuardedConnect(btnPhotoPaste, &TVistaQuadButton::OnClick, this, [this] { btnPhotoPasteClick(); });
  GuardedConnect(btnPhotoCopy, &TVistaQuadButton::OnClick, this, [this] { btnPhotoCopyClick(); });
  GuardedConnect(btnPhotoDelete, &TVistaQuadButton::OnClick, this, [this] { btnPhotoDeleteClick(); });
  GuardedConnect(btnSelfDef, &TVistaQuadButton::OnClick, this, [this] { btnSelfDefClick(); });
  GuardedConnect(btnHelp, &TVistaQuadButton::OnClick, this, [this] { btnHelpClick(); });
  GuardedConnect(btnOK, &TVistaQuadButton::OnClick, this, [this] { btnOKClick(); });
  GuardedConnect(btnCancel, &TVistaQuadButton::OnClick, this, [this] { done(MR::Cancel); });
  // Only the interval is set here; FormShow starts the timer once the fields are loaded.
  Timer1.setInterval(300);
  GuardedConnect(&Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
  // The buttons follow the fields they depend on at once, so Enter right after the last
  // key saves; the timer is left for the clipboard, which tells no change.
  QLineEdit* const watched[] = {EditIDNr,          EditFirma,         EditLastName,      EditEMail,
                                EditWebsite,       EditTelNumbers[0], EditTelNumbers[1], EditTelNumbers[2],
                                EditTelNumbers[3], EditTelNumbers[4]};
  for (QLineEdit* edit : watched)
    GuardedConnect(edit, &QLineEdit::textChanged, this, [this] { Timer1Timer(); });
}

void TFormContact::showEvent(QShowEvent* e)
{
  QDialog::showEvent(e);
  // A spontaneous show comes from the window system, for instance when a minimised window is
  // restored. Running FormShow then would reload the record over what has been typed.
  if (!e->spontaneous())
    Guard([this] { FormShow(); });
}

void TFormContact::hideEvent(QHideEvent* e)
{
  Timer1.stop();
  QDialog::hideEvent(e);
}

// Keeps image and display in step: the label shows a pixmap copy, while FPhoto is what
// btnPhotoCopyClick copies and Store writes. It does not mark the photo as changed; the button
// handlers do that.
void TFormContact::SetPhoto(const QImage& photo)
{
  FPhoto = photo;
  ImagePhoto->setPixmap(QPixmap::fromImage(photo));
}

// Resets the dialog for a new session, so one instance can be shown again. First come the fields
// and the photo for the mode, then the copies and flags that saving relies on, and last the state
// of the buttons.
void TFormContact::FormShow()
{
  // F1 leads where the help button does: the new contact and the edit have pages of their own.
  SetHelpContext(this, DataMode == 1 ? 1009 : 1010);
  ShowSelfDefNames();
  QPalette pal = EditIDNr->palette();
  if (DataMode == 1) {
    setWindowTitle(QStringLiteral("Kontaktdaten hinzufügen..."));
    EditIDNr->setReadOnly(false);
    EditIDNr->setFocusPolicy(Qt::StrongFocus);
    pal.setColor(QPalette::Base, Qt::white);
    // Fills the number field that the next line reads. The user may still change that number, so
    // Store files the photo under the number actually saved.
    SetNewContactDefaults();
    CurrentPhoto.IDNr = EditIDNr->text();
    CurrentPhoto.Link.clear();
    QImage blank;
    BlankPhoto(blank);
    SetPhoto(blank);
  } else {
    setWindowTitle(ContactEditCaption(CurrentContact));
    // The number is the key under which Store looks the contact up again, so an existing contact
    // keeps it. Taking the focus policy away as well makes Tab pass over the field.
    EditIDNr->setReadOnly(true);
    EditIDNr->setFocusPolicy(Qt::NoFocus);
    pal.setColor(QPalette::Base, QColor(ReadOnlyID));
    ContactToControls();
    // The record OK starts from is fixed before the photo is read: a photo that cannot be
    // read must not leave the fields without a control (bank number, first entry) empty.
    FOpened = CurrentContact;
    ShowStoredPhoto();
  }
  EditIDNr->setPalette(pal);
  if (DataMode == 1)
    FOpened = TContactData();
  // Taken after both branches have settled CurrentPhoto. From here on the photo buttons change
  // only this working copy and the flags, so cancelling leaves CurrentPhoto alone.
  ChangePhotoData = CurrentPhoto;
  PhotoChange = false;
  ChangePhotoDelete = false;
  // The age of the date shown, also when the field is empty (then none).
  EditBirthDateChange();
  VTabsContact->SetTabIndex(0);
  EditFirma->setFocus();
  // Sets buttons and hint at once instead of leaving them in their last state until the first tick
  // 300 ms later.
  Timer1Timer();
  Timer1.start();
}

void TFormContact::ShowStoredPhoto()
{
  QImage photo;
  // A damaged entry or a store that cannot be read is said once; the editor opens on the
  // placeholder, and a new photo or "Entfernen" replaces the entry.
  try {
    LoadPhoto(CurrentContact.IDNr, photo);
  } catch (const std::exception& e) {
    CurrentPhoto = TPhotoData{CurrentContact.IDNr.left(6), QString()};
    BlankPhoto(photo);
    if (!PhotoErrorTold) {
      QString text = ErrorMessage(e);
      // Only a damaged entry gets the added advice to replace or remove the photo; other read
      // errors show their own message alone.
      if (dynamic_cast<const EPhotoDamaged*>(&e))
        text += QStringLiteral(" Mit „Foto öffnen“ oder „Foto einfügen“ können Sie ein neues Foto wählen "
                               "oder es mit „Foto entfernen“ entfernen.");
      ShowDefaultError(text);
      PhotoErrorTold = true;
    }
  }
  QImage fitted;
  // The placeholder from the error branch takes the same way as a loaded photo, so both end up
  // fitted.
  FitPhoto(photo, fitted);
  SetPhoto(fitted);
}

// Puts the defaults into a blank record and loads it like any other, which also empties the fields
// left over from the contact shown before.
void TFormContact::SetNewContactDefaults()
{
  TContactData blank;
  blank.IDNr = NewContactID();
  blank.Activ = true;
  // Category and priority belong to fixed lists, so both texts have to be found there to be
  // selected; country and nationality go into editable combos and could be any text.
  blank.Category = QStringLiteral("Keine");
  blank.Priority = QStringLiteral("Normal");
  blank.Country = QStringLiteral("Deutschland");
  blank.National = QStringLiteral("deutsch");
  const QStringList telNames = ContactTelNames();
  for (size_t i = 0; i < 5; ++i)
    blank.TelNames[i] = telNames[int(i)];
  ContactToControls(blank);
  // Has to follow ContactToControls, which has just written the blank record's empty dates into
  // both labels. These are for display; btnOKClick takes the date again when saving.
  const QString today = DateToStr(ClockToday());
  LabelCreate->setText(QStringLiteral("Ersteintrag: ") + today);
  LabelUpdate->setText(QStringLiteral("Aktualisierung: ") + today);
}

void TFormContact::ContactToControls()
{
  ContactToControls(CurrentContact);
}

// The counterpart of ControlsToContact: a new record field with a control belongs in both. Setting
// the texts fires the connected change handlers, so age and buttons are already recomputed while
// loading.
void TFormContact::ContactToControls(const TContactData& c)
{
  EditIDNr->setText(c.IDNr);
  CheckActiv->SetChecked(c.Activ);
  SelectFixed(ComboCategory, c.Category);
  SelectFixed(ComboPriority, c.Priority);
  EditFirma->setText(c.Firma);
  SetComboText(ComboSalut, c.Salut);
  SetComboText(ComboTitle, c.Title);
  SetComboText(ComboSalutation, c.Salutation);
  EditFirstName->setText(c.FirstName);
  EditLastName->setText(c.LastName);
  EditStreet->setText(c.Street);
  EditPLZ->setText(c.PLZ);
  EditPlace->setText(c.Place);
  SetComboText(ComboState, c.State);
  SetComboText(ComboCountry, c.Country);
  EditBirthDate->setText(c.BirthDate);
  EditBirthName->setText(c.BirthName);
  SetComboText(ComboMariStat, c.MariStat);
  SetComboText(ComboNational, c.National);
  SetComboText(ComboConfession, c.Confession);
  EditJob->setText(c.Job);
  for (size_t i = 0; i < 5; ++i) {
    SetComboText(ComboTelNames[i], c.TelNames[i]);
    EditTelNumbers[i]->setText(c.TelNumbers[i]);
    EditSelfDefStrings[i]->setText(c.SelfDef[i]);
  }
  EditEMail->setText(c.EMail);
  EditWebsite->setText(c.Website);
  SetComboText(ComboBankHolder, c.BankHolder);
  SetComboText(ComboBankName, c.BankName);
  EditBankCode->setText(c.BankCode);
  EditBankIBAN->setText(c.BankIBAN);
  EditBankBIC->setText(c.BankBIC);
  MemoDescription->setPlainText(FromStoredNote(c.Description));
  LabelCreate->setText(QStringLiteral("Ersteintrag: ") + c.Create);
  LabelUpdate->setText(QStringLiteral("Aktualisierung: ") + c.Update);
}

// Overwrites just the fields that have a control and leaves the rest of c alone. That is why
// btnOKClick hands in a copy of FOpened for an edit: whatever has no control, such as the creation
// date, survives.
void TFormContact::ControlsToContact(TContactData& c) const
{
  c.IDNr = Cut(EditIDNr->text(), 6);
  c.Activ = CheckActiv->Checked();
  // No selection is stored as empty text, which SelectFixed takes again at the next load.
  c.Category = ComboCategory->currentIndex() < 0 ? QString() : ComboCategory->currentText();
  c.Priority = ComboPriority->currentIndex() < 0 ? QString() : ComboPriority->currentText();
  c.Firma = Cut(EditFirma->text(), 100);
  c.Salut = Cut(ComboSalut->currentText(), 10);
  c.Title = Cut(ComboTitle->currentText(), 30);
  c.Salutation = Cut(ComboSalutation->currentText(), 60);
  c.FirstName = Cut(EditFirstName->text(), 60);
  c.LastName = Cut(EditLastName->text(), 60);
  c.Street = Cut(EditStreet->text(), 60);
  c.PLZ = Cut(EditPLZ->text(), 10);
  c.Place = Cut(EditPlace->text(), 60);
  c.State = Cut(ComboState->currentText(), 60);
  c.Country = Cut(ComboCountry->currentText(), 60);
  c.BirthDate = Cut(EditBirthDate->text(), 10);
  c.BirthName = Cut(EditBirthName->text(), 60);
  c.MariStat = Cut(ComboMariStat->currentText(), 60);
  c.National = Cut(ComboNational->currentText(), 60);
  c.Confession = Cut(ComboConfession->currentText(), 60);
  c.Job = Cut(EditJob->text(), 60);
  for (size_t i = 0; i < 5; ++i) {
    c.TelNames[i] = Cut(ComboTelNames[i]->currentText(), 30);
    c.TelNumbers[i] = Cut(EditTelNumbers[i]->text(), 30);
    c.SelfDef[i] = Cut(EditSelfDefStrings[i]->text(), 60);
  }
  c.EMail = Cut(EditEMail->text(), 60);
  c.Website = Cut(EditWebsite->text(), 100);
  c.BankHolder = Cut(ComboBankHolder->currentText(), 120);
  c.BankName = Cut(ComboBankName->currentText(), 100);
  c.BankCode = Cut(EditBankCode->text(), 30);
  c.BankIBAN = Cut(EditBankIBAN->text(), 30);
  c.BankBIC = Cut(EditBankBIC->text(), 30);
  c.Description = ToStoredNote(MemoDescription->toPlainText());
}

// Rows without a name disappear from view, but their values are still loaded and saved through the
// hidden edits, so hiding a field does not erase its content.
void TFormContact::ShowSelfDefNames()
{
  PanelSelfDef->SetCaption(SelfDefCaption);
  for (size_t i = 0; i < 5; ++i) {
    EditSelfDefNames[i]->setText(SelfDefNames[i]);
    const bool shown = !SelfDefNames[i].isEmpty();
    EditSelfDefNames[i]->setVisible(shown);
    EditSelfDefStrings[i]->setVisible(shown);
  }
}

// Saves in fixed steps: check the birth date, bring it into one form, collect the record, fit its
// texts, store it, and only then publish it in CurrentContact. Leaving before Store succeeds keeps
// the dialog open with the input in place.
void TFormContact::btnOKClick()
{
  if (!btnOK->Enabled())
    return;
  const QString birth = EditBirthDate->text();
  // A birth date lies in the past: a day after today is refused as one that does not exist.
  if (!birth.isEmpty() && !IsValidBirthDate(birth)) {
    PlayWarningSound();
    if (Services().Messages->MessageBox(BadBirthDateText(KeptBirthDate()), QStringLiteral("Fehlermeldung"),
                                        MB::OKCANCEL | MB::ICONSTOP) != ID::OK)
      return;
    // "OK" saves without what was typed, not without the birthday the contact had.
    EditBirthDate->setText(KeptBirthDate());
  }
  // "1.2.70" and "01.02.1970" are one birthday; the file keeps it in one form.
  QDate born;
  // KeptBirthDate may just have emptied the field, and a text that cannot be parsed stays as it
  // is.
  if (!EditBirthDate->text().isEmpty() && TryStrToBirthDate(EditBirthDate->text(), born))
    EditBirthDate->setText(DateToStr(born));
  const bool isNew = DataMode == 1;
  // A new contact starts from an empty record: nothing of the contact shown before may
  // travel into it through a field the dialog has no control for.
  TContactData record = isNew ? TContactData() : FOpened;
  ControlsToContact(record);
  const QString today = DateToStr(ClockToday());
  // For an edit the creation date comes along from FOpened; the update date is new with every
  // save.
  if (isNew)
    record.Create = today;
  record.Update = today;
  // Cleared for each attempt, so a second try after a duplicate number does not carry over the
  // findings of the first.
  TextFit = {};
  FitRecordTexts(record, TextFit);
  // The link needs fitting only if it will be kept; for a removed photo Store records an empty
  // one.
  if (PhotoChange && !ChangePhotoDelete)
    FitRecordTexts(ChangePhotoData, TextFit);
  // A taken number leaves the dialog open so that another can be typed. A vanished contact closes
  // it without touching CurrentContact. If Store throws, neither the assignment nor done below is
  // reached.
  switch (Store(record)) {
  case TStored::IdTaken: ShowDuplicateID(); return;
  case TStored::Gone: done(MR::OK); return; // the opener finds it gone and shows the file
  case TStored::Written: break;
  }
  CurrentContact = record;
  done(MR::OK);
}

QString TFormContact::KeptBirthDate() const
{
  // Empty for a new contact, and also when the stored date itself does not pass the check, so a
  // bad old value is not put back into the field.
  return DataMode != 1 && IsValidBirthDate(FOpened.BirthDate) ? FOpened.BirthDate : QString();
}

void TFormContact::ShowDuplicateID()
{
  Services().Messages->Beep();
  ShowMessageBox(DuplicateIDText(EditIDNr->text()), MB::ICONINFORMATION, MB::OK);
}

TFormContact::TStored TFormContact::Store(const TContactData& record)
{
  // The editor closes only on a record that reached the file: a write that fails (a
  // write-protected folder, a folder held by another program) throws out of here, the
  // error box says why, and the editor stays open with everything typed, to be saved again.
  // Test and writes under one lock, so another window's new contact of this number or
  // removal of this one cannot come in between.
  TDataFolderLock lock(ContactFileName, TDataFolderLock::TAccess::Write);
  const bool there = ContactExists(record.IDNr);
  // A new contact must not meet an existing number and an edit must find its own. Without the
  // second test, saving would bring back a contact removed in the meantime.
  if (DataMode == 1 && there)
    return TStored::IdTaken;
  if (DataMode != 1 && !there)
    return TStored::Gone;
  if (!PhotoChange) {
    SaveContactRecord(record, record.IDNr);
    return TStored::Written;
  }
  // The photo change and the record in one step: a failure before it leaves both as they
  // were, byte for byte, and a crash within it is completed by the next lock. The entry
  // goes under the number the record is saved with.
  SaveContactWithPhoto(record, TPhotoChange{ChangePhotoDelete, ChangePhotoData.Link, FPhoto});
  // Reached only if the write above did not throw, so CurrentPhoto describes what is in the store.
  CurrentPhoto = TPhotoData{record.IDNr, ChangePhotoDelete ? QString() : ChangePhotoData.Link};
  return TStored::Written;
}

void TFormContact::btnHelpClick()
{
  // The same pair of topics as in FormShow for F1; change both together.
  ShowHelpTopic(DataMode == 1 ? 1009 : 1010);
}

void TFormContact::VTabsContactChange()
{
  const int i = VTabsContact->TabIndex();
  // The tab index is checked first, so that no index without a page reaches the stack.
  if (i >= 0 && i < Pages->count())
    Pages->setCurrentIndex(i);
}

void TFormContact::EditBirthDateChange()
{
  // Blanks around the date are ignored for the age only; the field itself is not changed.
  LabelAge->setText(AgeText(EditBirthDate->text().trimmed(), true));
}

void TFormContact::btnTelClick(int tag)
{
  if (tag >= 1 && tag <= 5)
    DialPhoneNumber(EditTelNumbers[size_t(tag - 1)]->text());
}

void TFormContact::btnWebsiteClick()
{
  OpenContactWebsite(EditWebsite->text());
}

// Reads the controls and not the record, so an address typed just now can be used before it is
// saved.
QString TFormContact::MailRecipient() const
{
  return EditorMailRecipient(EditFirma->text(), EditLastName->text(), EditFirstName->text(), EditPlace->text(),
                             EditEMail->text());
}

void TFormContact::btnEMailClick()
{
  TFormEMail form(this);
  form.ContactMailStr = MailRecipient();
  Services().Dialogs->RunModal(form);
}

void TFormContact::ComboBankHolderDropDown()
{
  // Clearing an editable combo and adding its first item both change the edit text, so the holder
  // typed so far is saved here and put back last. The list offers one suggestion, first name and
  // last name joined by a blank, and stays empty while either is missing.
  const QString text = ComboBankHolder->currentText();
  ComboBankHolder->clear();
  if (!EditFirstName->text().isEmpty() && !EditLastName->text().isEmpty())
    ComboBankHolder->addItem(EditFirstName->text() + QLatin1Char(' ') + EditLastName->text());
  ComboBankHolder->setCurrentIndex(-1);
  ComboBankHolder->setEditText(text);
}

void TFormContact::btnPhotoAddClick()
{
  // Opens on the entry that shows every picture the photo takes.
  const QString file = GetOpenFileNameOn(this, QStringLiteral("Kontaktfoto einfügen..."), QString(),
                                         QString::fromUtf8(PhotoFilter), QStringLiteral("Alle unterstützten Formate"));
  if (file.isEmpty())
    return;
  // A name typed into the dialog can be any file; one of no picture kind would become a
  // blank photo without a word.
  if (!IsPictureExtension(UpperExtension(file))) {
    ShowMessageBox(QStringLiteral("Die Datei \"%1\" ist kein lesbares Bild.").arg(file), MB::ICONEXCLAMATION, MB::OK);
    return;
  }
  // The photo keeps its file's path to open it again later: a path fitted into the code
  // page would lead nowhere.
  if (!FitsWin1252(file)) {
    ShowMessageBox(PathNotStorableText(file), MB::ICONEXCLAMATION, MB::OK);
    return;
  }
  // The flags change only after the image has been read: an exception in PhotoFromFile leaves the
  // previous photo and its state as they were. Setting ChangePhotoDelete back lets a new photo
  // overrule a removal made earlier in the same session.
  SetPhoto(PhotoFromFile(file));
  ChangePhotoData.Link = file.left(255);
  PhotoChange = true;
  ChangePhotoDelete = false;
}

void TFormContact::btnPhotoPasteClick()
{
  SetPhoto(PhotoFromClipboard());
  // A pasted picture has no file behind it, so a link from an earlier choice must not stay with
  // it.
  ChangePhotoData.Link.clear();
  PhotoChange = true;
  ChangePhotoDelete = false;
}

void TFormContact::btnPhotoCopyClick()
{
  PhotoToClipboard(FPhoto);
}

void TFormContact::btnPhotoDeleteClick()
{
  PlayWarningSound();
  if (ShowMessageBox(QStringLiteral("Soll das Kontaktfoto wirklich entfernt werden?"), MB::ICONQUESTION, MB::YESNO) !=
      ID::YES)
    return;
  QImage blank;
  BlankPhoto(blank);
  SetPhoto(blank);
  // Both flags are needed: PhotoChange makes Store take the photo path at all, ChangePhotoDelete
  // tells it to remove the entry. Nothing is deleted before saving, and cancelling the dialog
  // keeps the stored photo.
  PhotoChange = true;
  ChangePhotoDelete = true;
}

void TFormContact::btnSelfDefClick()
{
  TFormSelfDef form(this);
  // The captions are read again only when that dialog was confirmed; the values typed in this one
  // stay untouched.
  if (Services().Dialogs->RunModal(form) == MR::OK)
    ShowSelfDefNames();
}

// Brings every dependent button in line with the fields and the clipboard. It runs on each timer
// tick, on each change of a watched field and once from FormShow, so it must stay cheap and must
// not change any field.
void TFormContact::Timer1Timer()
{
  const QMimeData* mime = QApplication::clipboard()->mimeData();
  // The clipboard may hand back no data at all, hence the null test before asking for an image.
  btnPhotoPaste->SetEnabled(mime && mime->hasImage());
  for (size_t i = 0; i < 5; ++i)
    btnTel[i]->SetEnabled(!EditTelNumbers[i]->text().isEmpty());
  btnEMail->SetEnabled(!EditEMail->text().isEmpty());
  btnWebsite->SetEnabled(!EditWebsite->text().isEmpty());
  btnOK->SetEnabled(ContactSaveEnabled(DataMode == 1, EditIDNr->text(), EditFirma->text(), EditLastName->text()));
  const QString hint = ContactSaveHint(DataMode == 1, EditIDNr->text(), EditFirma->text(), EditLastName->text());
  // With a tick every 300 ms, the label is touched only when the hint really differs.
  if (LabelSaveHint->text() != hint)
    LabelSaveHint->setText(hint);
}
