/*
 * Runs a modal letter assistant: four collapsible steps on the left, a page preview on the right
 * and a button bar below. The constructor builds the controls, and the first show fills them from
 * the contact list, the sender record and the stored choices, then notes the inputs as the saved
 * state. After that btnUpdateClick carries the inputs into the preview object, and both printing
 * and saving call it first. Closing through reject compares the inputs with the saved state, and
 * done writes the sender and the choices back to the shared globals, which outlive the dialog.
 */
#include "LetterUnit.h"

#include "DialogButtonBar.h"
#include "DialogLook.h"
#include "Errors.h"
#include "FuncUnit.h"
#include "GermanFormats.h"
#include "Guard.h"
#include "KVT_Utils.h"
#include "LetterEditorUnit.h"
#include "LetterTexts.h"
#include "MarlevioLetterPanel.h"
#include "PrintPages.h"
#include "PrinterChangeUnit.h"
#include "SaveDialogs.h"
#include "Services.h"
#include "VarUnit.h"
#include "VistaCheckBox.h"
#include "VistaDraw.h"
#include "VistaGradPanel.h"
#include "VistaPanel.h"
#include "VistaQuadButton.h"
#include "VistaQuadCap.h"
#include "Win1252.h"

#include <QAbstractTextDocumentLayout>
#include <QClipboard>
#include <QCollator>
#include <QComboBox>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>

namespace {

// The constants have red first, while the values in the notes beside them have the bytes reversed:
// 0x6593CF against $00CF9365.
constexpr TColor StepFrame = 0x6593CF;   // $00CF9365
constexpr TColor StepColour = 0xBFDBFF;  // $00FFDBBF
constexpr QColor ChosenFrame{0xD6, 0x69, 0x20}; // $002069D6
constexpr QColor OtherFrame{0x4B, 0x5E, 0x7C};  // $007C5E4B
constexpr int StepLeft = 8;
constexpr int StepWidth = 389;
constexpr int FirstStepTop = 34;

// The widths of the sender fields in the owner's record; the inputs take no more, so
// nothing is cut when it is stored.
constexpr int WFirma = 100, WName = 100, WStreet = 100, WPlace = 100, WPhone = 30, WFax = 30, WMail = 60, WWeb = 100,
              WBankName = 100, WBankCode = 30, WBankNumber = 30, WUStIdNr = 30, WLogo = 255;

// The order matters: the text is fitted to the code page, turned into bytes, cut and turned back.
// Because Windows-1252 has one byte per character, a width of 30 keeps at most 30 characters and
// cannot split one.
QString Cut(const QString& text, int width, TWin1252Fit* fit = nullptr)
{
  // One byte per character in the record: a letter the code page lacks becomes its
  // nearest one before the width is counted, never "?".
  return FromWin1252(ToWin1252(FitToWin1252(text, fit)).left(width));
}

// A round trip through the code page: a text with a character that Windows-1252 lacks does not
// come back equal.
bool IsStorable(const QString& text) { return FromWin1252(ToWin1252(text)) == text; }

// A frame around each style picture, coloured by the choice.
class TStyleFrame final : public QLabel {
public:
  using QLabel::QLabel;
  // Set from outside by ShowStyleChoice, which must also call update(), as a plain assignment
  // repaints nothing.
  QColor FrameColour = OtherFrame;
  std::function<void()> OnPress;

protected:
  // The picture is painted first so that the frame lies on top. The rectangle is drawn in by one
  // pixel because the pen is two wide and centred on the line, so its outer half would otherwise
  // fall outside the label.
  void paintEvent(QPaintEvent* e) override
  {
    QLabel::paintEvent(e);
    QPainter p(this);
    p.setPen(QPen(FrameColour, 2));
    p.drawRect(rect().adjusted(1, 1, -1, -1));
  }
  void mousePressEvent(QMouseEvent* e) override
  {
    // ShowStyleChoice disables the frame of the chosen style, so a press on it does not choose it
    // again.
    if (e->button() == Qt::LeftButton && isEnabled() && OnPress)
      Guard(OnPress);
  }
};

// A thumbnail of a style: a sample letter of that style, played at the picture's size.
QPixmap StyleThumbnail(TStyle style)
{
  TMarlevioLetter sample;
  sample.FStyle = style;
  sample.FromData.Firma = QStringLiteral("Firma");
  sample.FromData.Name = QStringLiteral("Vorname Name");
  sample.FromData.Street = QStringLiteral("Straße 1");
  sample.FromData.Place = QStringLiteral("12345 Ort");
  sample.FromData.Phone = QStringLiteral("0123 456789");
  sample.FromData.BankName = QStringLiteral("Bank");
  sample.LetterAdress = {QStringLiteral("Empfänger"), QStringLiteral("Straße 2"), QStringLiteral("54321 Ort")};
  sample.LetterSubject = QStringLiteral("Betreff");
  for (int i = 0; i < 12; ++i)
    sample.LetterLines << QStringLiteral("Text Text Text Text Text Text Text Text Text Text Text Text Text Text");
  // Lays out the pages from the fields set above, so it has to come after them and before the
  // first page is asked for.
  sample.BuildPages();
  // At 111 by 155 the picture leaves two pixels free on each side of the 115 by 159 label made in
  // the constructor, which is just the width of the frame.
  return QPixmap::fromImage(RenderPrintPage(sample.PageRecording(1), QSize(111, 155)));
}

// maxLength limits what can be typed. For the sender fields it is the record's width, and Cut
// applies the same width again when the text is taken over.
QLineEdit* NewEdit(QWidget* parent, const char* name, int maxLength, const QRect& at)
{
  auto* e = new QLineEdit(parent);
  e->setObjectName(QString::fromLatin1(name));
  e->setMaxLength(maxLength);
  e->setGeometry(at);
  return e;
}

QLabel* NewLabel(QWidget* parent, const QString& text, const QRect& at)
{
  auto* l = new QLabel(text, parent);
  l->setGeometry(at);
  // Mouse events pass through the label to the panel below, so a label never catches a press
  // itself.
  l->setAttribute(Qt::WA_TransparentForMouseEvents);
  return l;
}

// The lines of an address box as it shows them: a line that the box wraps counts twice.
QStringList ShownLines(QPlainTextEdit* memo)
{
  // Works block by block, a block being the text up to a line break, and asks the layout where the
  // box has wrapped it. The result therefore depends on the box's width and font as well as on the
  // text.
  QStringList lines;
  for (QTextBlock block = memo->document()->begin(); block.isValid(); block = block.next()) {
    const QTextLayout* layout = block.layout();
    // A block that is not wrapped, or has no lines laid out yet, is taken whole, with its blanks
    // as typed.
    if (!layout || layout->lineCount() <= 1) {
      lines << block.text();
      continue;
    }
    for (int i = 0; i < layout->lineCount(); ++i) {
      const QTextLine line = layout->lineAt(i);
      // Trimming removes the blank at which the line was wrapped. A block "Abteilung Einkauf und
      // Verkauf" wrapped after "und" gives "Abteilung Einkauf und" and "Verkauf".
      lines << block.text().mid(line.textStart(), line.textLength()).trimmed();
    }
  }
  // An empty document still has one empty block, which would count as an address line. Empty lines
  // between or after others are kept.
  if (lines.size() == 1 && lines.front().isEmpty())
    lines.clear();
  return lines;
}

// The body's entries: one per line ended by a line break; a last line break opens no
// further entry.
QStringList BodyLines(const QString& text)
{
  // Splitting an empty text would give one empty entry, so an empty body is answered here with no
  // lines at all.
  if (text.isEmpty())
    return {};
  // "a\nb\n" splits into "a", "b" and an empty entry, and the last is dropped. With "a\n\n" one
  // empty entry remains, so a blank line at the end that the user typed is kept.
  QStringList lines = text.split(QLatin1Char('\n'));
  if (text.endsWith(QLatin1Char('\n')))
    lines.removeLast();
  return lines;
}

} // namespace

// Creates and places every control at fixed pixel positions, which works because the window cannot
// be resized. The sender and recipient inputs stay empty here. FormShow fills them at the first
// show, when the caller has had the chance to set SelectedContactID.
TFormLetter::TFormLetter(QWidget* AOwner) : QDialog(AOwner)
{
  setObjectName(QStringLiteral("FormLetter"));
  SetHelpContext(this, 1035);
  setWindowTitle(QStringLiteral("Brief-Assistent"));
  SetDialogLook(*this);
  setFixedSize(794, 598);
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, QColor(0xEB, 0xE9, 0xE2)); // $00E2E9EB
  setPalette(pal);

  auto* title = new QLabel(this);
  title->setGeometry(12, 8, 165, 20);
  {
    QPixmap picture(165, 20);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    QFont font = TahomaFont(11, true);
    p.setFont(font);
    p.setPen(QColor(0x13, 0x2C, 0x51));
    p.drawText(picture.rect(), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("Brief-Assistent"));
    title->setPixmap(picture);
  }

  // Builds the panel and the caption bar of step k. Steps count from 1 and the arrays from 0,
  // hence the k - 1 here and in the methods below. The number is captured by value, so each
  // caption bar goes on addressing its own step.
  const auto step = [this](int k, const QString& caption) {
    auto* panel = new TVistaPanel(this);
    panel->setObjectName(QStringLiteral("Panel%1").arg(k));
    panel->SetFrameColor(StepFrame);
    panel->SetColor(StepColour);
    panel->setGeometry(StepLeft, FirstStepTop, StepWidth, OpenHeights[size_t(k - 1)]);
    auto* cap = new TVistaQuadCap(panel);
    cap->setObjectName(QStringLiteral("Panel%1Cap").arg(k));
    cap->setGeometry(1, 1, StepWidth - 2, 20);
    cap->SetStyle(TVistaQuadCap::TStyle::sBLUE);
    cap->SetFont(MakeFont(QStringLiteral("Tahoma"), 8, true, 0x000000));
    cap->SetCaption(caption);
    cap->SetArrowStyle(TArrowStyle::qcDOWN);
    cap->setCursor(GetCursor(LoadLinkCursor()));
    // Both the click and the mouse handler are connected for good. The state of CheckAutoRoll
    // decides in the handlers which of the two acts.
    cap->SetOnClick([this, k](QObject*) { PanelCapClick(k); });
    cap->SetOnMouseEnter([this, k](QObject*) { PanelCapMouseEnter(k); });
    return std::pair{panel, cap};
  };

  // Step 1: the sender.
  std::tie(Panel1, Panel1Cap) = step(1, QStringLiteral(" Absender"));
  {
    // Edit points to the member that receives the new input, so one loop can build the whole
    // column. A null Edit marks the bank row, which gets an editable combo box instead.
    struct TRow {
      QLineEdit** Edit;
      const char* Name;
      const char* Label;
      int Width;
    };
    const TRow rows[] = {
        {&EditFromFirma, "EditFromFirma", "Firma:", WFirma},
        {&EditFromName, "EditFromName", "Name:", WName},
        {&EditFromStreet, "EditFromStreet", "Straße:", WStreet},
        {&EditFromPlace, "EditFromPlace", "PLZ / Ort:", WPlace},
        {&EditFromPhone, "EditFromPhone", "Telefon:", WPhone},
        {&EditFromFax, "EditFromFax", "Fax:", WFax},
        {&EditFromMail, "EditFromMail", "E-Mail:", WMail},
        {&EditFromWeb, "EditFromWeb", "Internet:", WWeb},
        {nullptr, "EditFromBankName", "Kreditinst.:", WBankName},
        {&EditFromBankCode, "EditFromBankCode", "BLZ:", WBankCode},
        {&EditFromBankNumber, "EditFromBankNumber", "Konto-Nr.:", WBankNumber},
        {&EditFromUStIdNr, "EditFromUStIdNr", "USt-IdNr.:", WUStIdNr},
    };
    // Rows are 26 pixels apart. The twelfth starts at 30 + 11 * 26 = 316 and ends at 337, which
    // leaves ten pixels before the logo buttons at 347. A further row would run into them.
    int y = 30;
    for (const TRow& row : rows) {
      NewLabel(Panel1, QString::fromUtf8(row.Label), QRect(12, y + 3, 80, 16));
      if (row.Edit) {
        *row.Edit = NewEdit(Panel1, row.Name, row.Width, QRect(96, y, 280, 21));
      } else {
        EditFromBankName = new QComboBox(Panel1);
        EditFromBankName->setObjectName(QString::fromLatin1(row.Name));
        EditFromBankName->setEditable(true);
        // A typed bank name stays in the input only and is not added to the list on Enter.
        EditFromBankName->setInsertPolicy(QComboBox::NoInsert);
        EditFromBankName->addItems({QStringLiteral("Bundesbank"), QStringLiteral("Commerzbank"),
                                    QStringLiteral("Deutsche Bank"), QStringLiteral("Dresdner Bank"),
                                    QStringLiteral("Kreissparkasse"), QStringLiteral("Landesbank"),
                                    QStringLiteral("Postbank"), QStringLiteral("Raiffeisenbank"),
                                    QStringLiteral("Sparda-Bank"), QStringLiteral("Sparkasse"),
                                    QStringLiteral("Spar- und Kreditbank"), QStringLiteral("Volksbank"),
                                    QStringLiteral("Volks- und Raiffeisenbank")});
        // lineEdit() exists only because the box was made editable above; the order of these calls
        // must stay.
        EditFromBankName->lineEdit()->setMaxLength(row.Width);
        // Adding items selects the first one, so the selection is taken back and no bank is
        // suggested to an owner who has not entered one.
        EditFromBankName->setCurrentIndex(-1);
        EditFromBankName->setGeometry(96, y, 280, 21);
      }
      y += 26;
    }
    // The two company logo buttons and the two fax logo buttons are given the same places.
    // ApplyStyle shows at most one pair, depending on the template.
    const auto button = [this](const char* name, const char* caption, int x) {
      auto* b = new TVistaQuadButton(Panel1);
      b->setObjectName(QString::fromLatin1(name));
      b->SetCaption(QString::fromUtf8(caption));
      b->setGeometry(x, 347, 110, 36);
      return b;
    };
    btnOpenLogo = button("btnOpenLogo", "Firmenlogo#einfügen", 96);
    btnOpenLogo->SetHint(QStringLiteral("Firmenlogo 1200x200 Pixel"));
    btnClearLogo = button("btnClearLogo", "Firmenlogo#entfernen", 214);
    btnOpenFaxLogo = button("btnOpenFaxLogo", "Fax-Logo#einfügen", 96);
    btnOpenFaxLogo->SetHint(QStringLiteral("Fax-Logo 1000x300 Pixel"));
    btnClearFaxLogo = button("btnClearFaxLogo", "Fax-Logo#entfernen", 214);
    GuardedConnect(btnOpenLogo, &TVistaQuadButton::OnClick, this, [this] { btnOpenLogoClick(); });
    GuardedConnect(btnClearLogo, &TVistaQuadButton::OnClick, this, [this] { btnClearLogoClick(); });
    GuardedConnect(btnOpenFaxLogo, &TVistaQuadButton::OnClick, this, [this] { btnOpenFaxLogoClick(); });
    GuardedConnect(btnClearFaxLogo, &TVistaQuadButton::OnClick, this, [this] { btnClearFaxLogoClick(); });
    GuardedConnect(EditFromFirma, &QLineEdit::textChanged, this, [this] { EditFromFirmaChange(); });
    // The name shares the handler of the company, because the caption of the step depends on both
    // fields.
    GuardedConnect(EditFromName, &QLineEdit::textChanged, this, [this] { EditFromFirmaChange(); });
  }

  // Step 2: the recipient.
  std::tie(Panel2, Panel2Cap) = step(2, QStringLiteral(" Empfänger"));
  NewLabel(Panel2, QStringLiteral("Kontakt:"), QRect(12, 33, 60, 16));
  ComboContact = new QComboBox(Panel2);
  ComboContact->setObjectName(QStringLiteral("ComboContact"));
  ComboContact->setMaxVisibleItems(10);
  ComboContact->setGeometry(72, 30, 304, 21);
  // The address box and the fax fields below overlap on purpose. ApplyStyle shows the fax fields
  // for the fax template and the address box for the other two.
  LabelToAdress = NewLabel(Panel2, QStringLiteral("Anschrift:"), QRect(12, 61, 60, 16));
  MemoToAdress = new QPlainTextEdit(Panel2);
  MemoToAdress->setObjectName(QStringLiteral("MemoToAdress"));
  MemoToAdress->setGeometry(64, 58, 312, 100);
  MemoToAdress->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  LabelFaxName = NewLabel(Panel2, QStringLiteral("An:"), QRect(12, 61, 60, 16));
  EditFaxName = NewEdit(Panel2, "EditFaxName", 100, QRect(84, 58, 292, 21));
  LabelFaxNumber = NewLabel(Panel2, QStringLiteral("Faxnummer:"), QRect(12, 89, 70, 16));
  ComboFaxNumber = new QComboBox(Panel2);
  ComboFaxNumber->setObjectName(QStringLiteral("ComboFaxNumber"));
  ComboFaxNumber->setEditable(true);
  ComboFaxNumber->setInsertPolicy(QComboBox::NoInsert);
  ComboFaxNumber->setMaxVisibleItems(10);
  ComboFaxNumber->setGeometry(84, 86, 292, 21);
  // activated comes from a choice by the user and not from setCurrentIndex, so filling the list
  // does not overwrite the recipient. FormShow calls the handler itself for a preselected contact.
  GuardedConnect(ComboContact, &QComboBox::activated, this, [this] { ComboContactClick(); });
  GuardedConnect(MemoToAdress, &QPlainTextEdit::textChanged, this, [this] { MemoToAdressChange(); });

  // Step 3: the template.
  std::tie(Panel3, Panel3Cap) = step(3, QStringLiteral(" Briefvorlage"));
  {
    const char* const names[] = {"Standard", "Geschäftlich", "Fax"};
    for (int i = 0; i < 3; ++i) {
      auto* image = new TStyleFrame(Panel3);
      image->setObjectName(QStringLiteral("StyleImage%1").arg(i + 1));
      image->setGeometry(12 + i * 125, 28, 115, 159);
      image->setAlignment(Qt::AlignCenter);
      image->setPixmap(StyleThumbnail(TStyle(i)));
      image->setCursor(GetCursor(LoadLinkCursor()));
      // The picture index i runs from 0 to 2 like the TStyle value, while LetterStyle and this
      // handler count from 1.
      image->OnPress = [this, i] { StyleImageMouseDown(i + 1); };
      StyleImage[size_t(i)] = image;
      StyleLabel[size_t(i)] = NewLabel(Panel3, QString::fromUtf8(names[i]), QRect(12 + i * 125, 190, 115, 16));
      StyleLabel[size_t(i)]->setAlignment(Qt::AlignHCenter);
    }
    const auto check = [this](const char* name, const char* caption, int y) {
      auto* c = new TVistaCheckBox(Panel3);
      c->setObjectName(QString::fromLatin1(name));
      c->SetCaption(QString::fromUtf8(caption));
      c->SetColor(StepColour);
      c->setGeometry(12, y, 360, 17);
      return c;
    };
    CheckFold = check("CheckFold", "Falzmarke setzen", 214);
    CheckBelow = check("CheckBelow", "Geschäftsangaben am unteren Seitenrand", 236);
    CheckAdditionalText = check("CheckAdditionalText", "Zusätzliche Textzeile", 258);
    EditAdditionalText = NewEdit(Panel3, "EditAdditionalText", 255, QRect(12, 282, 360, 21));
    GuardedConnect(CheckFold, &TVistaCheckBox::OnClick, this, [this] { CheckFoldClick(); });
    GuardedConnect(CheckBelow, &TVistaCheckBox::OnClick, this, [this] { CheckBelowClick(); });
    GuardedConnect(CheckAdditionalText, &TVistaCheckBox::OnClick, this, [this] { CheckAdditionalTextClick(); });
  }

  // Step 4: the writing.
  std::tie(Panel4, Panel4Cap) = step(4, QStringLiteral(" Schreiben"));
  {
    LabelHeadLine1 = NewLabel(Panel4, QStringLiteral("Ihr Zeichen, Ihre Nachricht:"), QRect(12, 26, 180, 16));
    EditHeadLine1 = NewEdit(Panel4, "EditHeadLine1", 255, QRect(12, 42, 178, 21));
    LabelHeadLine2 = NewLabel(Panel4, QStringLiteral("Unser Zeichen, Unsere Nachricht:"), QRect(198, 26, 180, 16));
    EditHeadLine2 = NewEdit(Panel4, "EditHeadLine2", 255, QRect(198, 42, 178, 21));
    LabelHeadLine3 = NewLabel(Panel4, QStringLiteral("Telefon, Name:"), QRect(12, 68, 180, 16));
    EditHeadLine3 = NewEdit(Panel4, "EditHeadLine3", 255, QRect(12, 84, 178, 21));
    LabelHeadLine5Caption = NewLabel(Panel4, QStringLiteral("Ort:"), QRect(12, 68, 180, 16));
    EditHeadLine5 = NewEdit(Panel4, "EditHeadLine5", 255, QRect(12, 84, 140, 21));
    LabelHeadLine5 = NewLabel(Panel4, QStringLiteral(", den"), QRect(156, 87, 36, 16));
    NewLabel(Panel4, QStringLiteral("Datum:"), QRect(198, 68, 180, 16));
    EditHeadLine4 = NewEdit(Panel4, "EditHeadLine4", 255, QRect(198, 84, 178, 21));
    NewLabel(Panel4, QStringLiteral("Betreff:"), QRect(12, 115, 50, 16));
    EditSubject = NewEdit(Panel4, "EditSubject", 255, QRect(64, 112, 312, 21));
    MemoLetter = new QPlainTextEdit(Panel4);
    MemoLetter->setObjectName(QStringLiteral("MemoLetter"));
    MemoLetter->setProperty("WantTabs", true);
    MemoLetter->setGeometry(10, 140, 366, 217);
    MemoLetter->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Turns off the text box's built-in menu and makes it send the signal that opens PopMenuLetter
    // below.
    MemoLetter->setContextMenuPolicy(Qt::CustomContextMenu);
    NewLabel(Panel4, QStringLiteral("Grußformel:"), QRect(12, 370, 70, 16));
    ComboGreeting = new QComboBox(Panel4);
    ComboGreeting->setObjectName(QStringLiteral("ComboGreeting"));
    ComboGreeting->addItems(LetterGreetings());
    ComboGreeting->setCurrentIndex(0);
    ComboGreeting->setGeometry(84, 367, 190, 21);
    const auto tool = [this](const char* name, const char* hint, const char* picture, int x) {
      auto* b = new TVistaQuadButton(Panel4);
      b->setObjectName(QString::fromLatin1(name));
      b->SetHint(QString::fromUtf8(hint));
    b->SetCaption(QString()); // a picture button
      b->SetPicIdle(LoadResImage(QString::fromLatin1(picture)));
      b->setGeometry(x, 365, 24, 24);
      return b;
    };
    btnLetterEditor = tool("btnLetterEditor", "Texteditor", "LETTER_EDITOR", 290);
    btnLetterOpen = tool("btnLetterOpen", "Textdatei öffnen", "BTN_OPEN", 320);
    btnLetterSave = tool("btnLetterSave", "Als Textdatei speichern", "BTN_SAVE", 350);
    GuardedConnect(ComboGreeting, &QComboBox::activated, this, [this] { ComboGreetingClick(); });
    GuardedConnect(btnLetterEditor, &TVistaQuadButton::OnClick, this, [this] { btnLetterEditorClick(); });
    GuardedConnect(btnLetterOpen, &TVistaQuadButton::OnClick, this, [this] { btnLetterOpenClick(); });
    GuardedConnect(btnLetterSave, &TVistaQuadButton::OnClick, this, [this] { btnLetterSaveClick(); });

    PopMenuLetter = new QMenu(this);
    PopMenuLetter->setObjectName(QStringLiteral("PopMenuLetter"));
    // Returns the action so that the caller can give it an object name. PopMenuLetterPopup finds
    // the entries by these names, so a renamed one would no longer be enabled and disabled with
    // the state of the text.
    const auto entry = [this](QMenu* menu, const QString& caption, std::function<void()> fn) {
      QAction* a = menu->addAction(caption);
      GuardedConnect(a, &QAction::triggered, this, std::move(fn));
      return a;
    };
    entry(PopMenuLetter, QStringLiteral("&Rückgängig"), [this] {
      MemoLetter->undo();
      // The menu's undo is a single step: what it undid cannot be undone again.
      MemoLetter->document()->clearUndoRedoStacks();
    })->setObjectName(QStringLiteral("popUndo"));
    PopMenuLetter->addSeparator();
    entry(PopMenuLetter, QStringLiteral("&Ausschneiden"), [this] { MemoLetter->cut(); })->setObjectName(QStringLiteral("popCut"));
    entry(PopMenuLetter, QStringLiteral("&Kopieren"), [this] { MemoLetter->copy(); })->setObjectName(QStringLiteral("popCopy"));
    entry(PopMenuLetter, QStringLiteral("&Einfügen"), [this] { MemoLetter->paste(); })->setObjectName(QStringLiteral("popPaste"));
    // textCursor() returns a copy, but the removal acts on the shared document. With nothing
    // selected it does nothing.
    entry(PopMenuLetter, QStringLiteral("&Löschen"), [this] { MemoLetter->textCursor().removeSelectedText(); })
        ->setObjectName(QStringLiteral("popDelete"));
    PopMenuLetter->addSeparator();
    entry(PopMenuLetter, QStringLiteral("Alles &markieren"), [this] { MemoLetter->selectAll(); })
        ->setObjectName(QStringLiteral("popSelAll"));
    PopMenuLetter->addSeparator();
    QMenu* special = PopMenuLetter->addMenu(QStringLiteral("Sonder&zeichen"));
    // The text to insert is copied into the handler, because c refers to an element of a list that
    // is gone after the loop.
    for (const TSpecialCharacter& c : LetterSpecialCharacters())
      SpecialActions << entry(special, c.Caption, [this, insert = c.Insert] { InsertIntoBody(insert); });
    QMenu* dates = PopMenuLetter->addMenu(QStringLiteral("&Datum/Uhrzeit"));
    // The fixed date only provides texts for building the menu. PopMenuLetterPopup replaces them
    // at each opening, so what counts here is the number and order of the entries.
    const QStringList design = LetterDateTimeEntries(QDateTime(QDate(2008, 1, 1), QTime(12, 0)));
    for (int i = 0; i < design.size(); ++i) {
      QAction* a = dates->addAction(design[i]);
      // Reads the caption at the moment of the click, so the body gets exactly the date and time
      // that the open menu showed, even when a minute has passed since.
      GuardedConnect(a, &QAction::triggered, this, [this, a] { InsertIntoBody(a->text()); });
      DateTimeActions << a;
      // Separators follow the third and the fifth entry, which sets the dates, the times and the
      // combinations of both apart.
      if (i == 2 || i == 4)
        dates->addSeparator();
    }
    PopMenuLetter->addSeparator();
    entry(PopMenuLetter, QStringLiteral("Textdatei ö&ffnen..."), [this] { btnLetterOpenClick(); });
    entry(PopMenuLetter, QStringLiteral("&Speichern als Textdatei"), [this] { btnLetterSaveClick(); });
    PopMenuLetter->addSeparator();
    entry(PopMenuLetter, QStringLiteral("&Texteditor"), [this] { btnLetterEditorClick(); });
    GuardedConnect(PopMenuLetter, &QMenu::aboutToShow, this, [this] { PopMenuLetterPopup(); });
    GuardedConnect(MemoLetter, &QWidget::customContextMenuRequested, this,
                   [this](const QPoint& at) { PopMenuLetter->popup(MemoLetter->mapToGlobal(at)); });
  }

  CheckAutoRoll = new TVistaCheckBox(this);
  CheckAutoRoll->setObjectName(QStringLiteral("CheckAutoRoll"));
  CheckAutoRoll->SetCaption(QStringLiteral("Automatisch ausrollen"));
  CheckAutoRoll->setGeometry(18, 537, 200, 17);

  CVLetterPreView = new TMarlevioLetterPanel(this);
  CVLetterPreView->setObjectName(QStringLiteral("CVLetterPreView"));
  CVLetterPreView->move(403, 8);

  BottomBar = NewDialogButtonBar(this);
  BottomBar->setGeometry(0, 598 - 35, 794, 35);
  btnHelp = AddBarButton(BottomBar, QStringLiteral("Hilfe"));
  AddBarStretch(BottomBar);
  btnUpdate = AddBarButton(BottomBar, QStringLiteral("Aktualisieren"));
  btnUpdate->SetHint(QStringLiteral("Druckvorschau aktualisieren"));
  btnSave = AddBarButton(BottomBar, QStringLiteral("Speichern"));
  btnSave->SetHint(QStringLiteral("Als Bilddatei speichern"));
  btnPrint = AddBarButton(BottomBar, QStringLiteral("Drucken"));
  btnClose = AddBarButton(BottomBar, QStringLiteral("Schließen"));
  btnClose->SetCancel(true);
  GuardedConnect(btnHelp, &TVistaQuadButton::OnClick, this, [this] { btnHelpClick(); });
  GuardedConnect(btnUpdate, &TVistaQuadButton::OnClick, this, [this] { btnUpdateClick(); });
  GuardedConnect(btnSave, &TVistaQuadButton::OnClick, this, [this] { btnSaveClick(); });
  GuardedConnect(btnPrint, &TVistaQuadButton::OnClick, this, [this] { btnPrintClick(); });
  GuardedConnect(btnClose, &TVistaQuadButton::OnClick, this, [this] { btnCloseClick(); });

  // Each step has its own timer, so one can close while another opens. The panels were made at
  // full height and are collapsed here; FormShow then rolls out the first.
  for (int k = 1; k <= 4; ++k) {
    auto* timer = new QTimer(this);
    timer->setInterval(StepInterval);
    GuardedConnect(timer, &QTimer::timeout, this, [this, k] { TimerTimer(k); });
    Timers[size_t(k - 1)] = timer;
    StepPanel(k)->resize(StepWidth, CollapsedHeight);
  }
  // Must follow the collapsing above, as the positions are worked out from the current heights.
  PlaceSteps();
}

TFormLetter::~TFormLetter() = default;

// k runs from 1 to 4; a number outside that range ends at the fourth panel.
TVistaPanel* TFormLetter::StepPanel(int k) const
{
  switch (k) {
  case 1: return Panel1;
  case 2: return Panel2;
  case 3: return Panel3;
  default: return Panel4;
  }
}

TVistaQuadCap* TFormLetter::StepCap(int k) const
{
  switch (k) {
  case 1: return Panel1Cap;
  case 2: return Panel2Cap;
  case 3: return Panel3Cap;
  default: return Panel4Cap;
  }
}

// Stacks the steps from their present heights with a gap of two pixels, so it has to run after
// each change of a height. If the first panel is 100 high, the second starts at 34 + 100 + 2 =
// 136.
void TFormLetter::PlaceSteps()
{
  int top = FirstStepTop;
  for (int k = 1; k <= 4; ++k) {
    StepPanel(k)->move(StepLeft, top);
    top += StepPanel(k)->height() + 2;
  }
}

void TFormLetter::showEvent(QShowEvent* e)
{
  QDialog::showEvent(e);
  // The filling happens once per dialog. A second show event, for instance after hiding, would
  // otherwise overwrite what the user has typed and reset the saved state.
  if (!FShown) {
    FShown = true;
    Guard([this] { FormShow(); });
  }
}

// Refills the contact list, sorted by the shown name, and selects the contact given by
// SelectedContactID if it is there.
void TFormLetter::LoadContactRows()
{
  ComboContact->clear();
  QList<QStringList> rows = ContactListRows(QString());
  QCollator collator(QLocale(QLocale::German, QLocale::Germany));
  collator.setCaseSensitivity(Qt::CaseInsensitive);
  // The German collation places umlauts beside their base letters, which a plain comparison would
  // put after "z". The sort is stable, so equal names keep the order in which they were read.
  std::stable_sort(rows.begin(), rows.end(),
                   [&](const QStringList& a, const QStringList& b) { return collator.compare(a.value(1), b.value(1)) < 0; });
  int selected = -1;
  for (const QStringList& row : rows) {
    // The count before the row is added is the index that the row is about to get.
    if (row.value(0) == SelectedContactID)
      selected = ComboContact->count();
    // The list's name as shown: without the separator before an empty place.
    const QString comma = QStringLiteral(", ");
    // The number has to stay at the very front, because ComboContactClick cuts it out of the entry
    // again by its first six characters.
    ComboContact->addItem(row.value(0) + QStringLiteral(" - ") + JoinShownParts(row.value(1).split(comma), comma));
  }
  // With no match this is -1: nothing is selected, and FormShow leaves the recipient alone.
  ComboContact->setCurrentIndex(selected);
}

// Fills the window in an order that matters: the contacts before the recipient taken from them,
// the stored choices before the final update that draws the preview.
void TFormLetter::FormShow()
{
  LoadContactRows();
  if (ComboContact->currentIndex() >= 0)
    ComboContactClick();
  FillSenderFields();
  EditHeadLine4->setText(DateToStr(ClockToday()));
  ApplyStyle();
  ShowStyleChoice();
  Panel1->setFocus();
  OpenStep(1);
  CheckBelow->SetChecked(LetterBelow);
  CheckFold->SetChecked(LetterFold);
  CheckAdditionalText->SetChecked(LetterShowAddText);
  EditAdditionalText->setText(LetterAddText);
  // ApplyStyle has already worked this out, but before CheckBelow got its stored value, so it is
  // done again here. The additional line is open only when CheckBelow is both ticked and enabled.
  const bool extra = CheckBelow->Checked() && CheckBelow->Enabled();
  CheckAdditionalText->SetEnabled(extra);
  EditAdditionalText->setEnabled(extra);
  CheckAutoRoll->SetChecked(LetterAutoRoll);
  btnUpdateClick();
  // Taken last, so that the recipient, the salutation and the date filled in above do not count as
  // changes made by the user.
  FSavedInputs = LetterInputs();
}

QStringList TFormLetter::LetterInputs() const
{
  // The sender and the template's choices are kept when the window closes; these are not.
  return {MemoToAdress->toPlainText(), EditFaxName->text(), ComboFaxNumber->currentText(),
          EditHeadLine1->text(),       EditHeadLine2->text(), EditHeadLine3->text(),
          EditHeadLine4->text(),       EditHeadLine5->text(), EditSubject->text(),
          MemoLetter->toPlainText(),   ComboGreeting->currentText()};
}

// Until FormShow has finished there is no saved state, and the letter counts as unchanged. The
// comparison is by content, so a text that is typed and then removed again is no change either.
bool TFormLetter::LetterChanged() const { return FSavedInputs && *FSavedInputs != LetterInputs(); }

// Hands over the way to save and the way to test again. After a save that was cancelled or failed
// the saved state is the old one, so the test still reports a change.
bool TFormLetter::MayClose()
{
  // A page of typed text exists nowhere else.
  return MayCloseUnsaved(QString::fromUtf8("Der Brief wurde seit dem letzten Speichern geändert.\n"
                                           "Soll er vor dem Schließen gespeichert werden?"),
                         [this] { btnSaveClick(); }, [this] { return LetterChanged(); });
}

// Saves without asking first and returns true only if nothing unsaved remains. A cancelled or
// failed save therefore gives false.
bool TFormLetter::StoreTypedInput()
{
  btnSaveClick();
  return !LetterChanged();
}

// The Close button ends up here, and so does Escape, which QDialog turns into reject. An accepted
// close goes on to done, where the sender and the choices are stored.
void TFormLetter::reject()
{
  Guard([this] {
    if (MayClose())
      QDialog::reject();
  });
}

void TFormLetter::FillSenderFields()
{
  LoadOwnData();
  // Kept as read, so that StoreSenderFields can tell at the end whether anything differs. It must
  // be taken before the user can change a field or a logo.
  FReadOwnData = OwnData;
  EditFromFirma->setText(OwnData.Firma);
  EditFromName->setText(OwnData.Name);
  EditFromStreet->setText(OwnData.Street);
  EditFromPlace->setText(OwnData.Place);
  EditFromPhone->setText(OwnData.Phone);
  EditFromFax->setText(OwnData.Fax);
  EditFromMail->setText(OwnData.Mail);
  EditFromWeb->setText(OwnData.Web);
  EditFromBankName->setEditText(OwnData.BankName);
  EditFromBankCode->setText(OwnData.BankCode);
  EditFromBankNumber->setText(OwnData.BankNumber);
  EditFromUStIdNr->setText(OwnData.UStIdNr);
}

// Takes the sender fields into the record and writes it only if it differs from what was read.
// Returns true also when there was nothing to write, and false only when the writing failed.
bool TFormLetter::StoreSenderFields()
{
  // Only the sender fields change; every other field of the record (the mail account
  // among them) is written back as it was read.
  TWin1252Fit fit;
  // Starts from OwnData and not from FReadOwnData, because SetLogo has put a changed logo path
  // there. That path alone makes the two differ and so brings about the write.
  TOwnData d = OwnData;
  // One fit object goes through all the fields, so the user gets a single notice at the end and
  // not one for each field.
  d.Firma = Cut(EditFromFirma->text(), WFirma, &fit);
  d.Name = Cut(EditFromName->text(), WName, &fit);
  d.Street = Cut(EditFromStreet->text(), WStreet, &fit);
  d.Place = Cut(EditFromPlace->text(), WPlace, &fit);
  d.Phone = Cut(EditFromPhone->text(), WPhone, &fit);
  d.Fax = Cut(EditFromFax->text(), WFax, &fit);
  d.Mail = Cut(EditFromMail->text(), WMail, &fit);
  d.Web = Cut(EditFromWeb->text(), WWeb, &fit);
  d.BankName = Cut(EditFromBankName->currentText(), WBankName, &fit);
  d.BankCode = Cut(EditFromBankCode->text(), WBankCode, &fit);
  d.BankNumber = Cut(EditFromBankNumber->text(), WBankNumber, &fit);
  d.UStIdNr = Cut(EditFromUStIdNr->text(), WUStIdNr, &fit);
  FitRecordTexts(d, fit);
  // Set before the write, so the session goes on with the new data even if the file cannot be
  // written.
  OwnData = d;
  // A close without a change writes nothing: on a write-protected folder it would be an
  // error box for every look at a letter.
  if (d == FReadOwnData)
    return true;
  const bool saved = Guard([] { SaveOwnData(); });
  if (saved) {
    // Moves on only after a successful write. After a failure the difference remains, and a later
    // call tries again.
    FReadOwnData = d;
    ShowSaveFitNotice(fit, TFitPlace::OwnData);
  }
  return saved;
}

// Copies the inputs into the preview object and has it draw the pages. It stores nothing in the
// owner's record, but cuts the sender texts to the record's widths, so that the preview shows what
// would be stored.
void TFormLetter::btnUpdateClick()
{
  // Needs a name: an unnamed object would be gone at the end of this line, and the wait cursor
  // with it.
  const TWaitCursor wait;
  TFromData& f = CVLetterPreView->FromData;
  f.Firma = Cut(EditFromFirma->text(), WFirma);
  f.Name = Cut(EditFromName->text(), WName);
  f.Street = Cut(EditFromStreet->text(), WStreet);
  f.Place = Cut(EditFromPlace->text(), WPlace);
  f.Phone = Cut(EditFromPhone->text(), WPhone);
  f.Fax = Cut(EditFromFax->text(), WFax);
  f.Mail = Cut(EditFromMail->text(), WMail);
  f.Web = Cut(EditFromWeb->text(), WWeb);
  f.BankName = Cut(EditFromBankName->currentText(), WBankName);
  f.BankCode = Cut(EditFromBankCode->text(), WBankCode);
  f.BankNumber = Cut(EditFromBankNumber->text(), WBankNumber);
  f.UStIdNr = Cut(EditFromUStIdNr->text(), WUStIdNr);
  // The logos have no input field; their current paths are held in OwnData, where SetLogo puts
  // them.
  f.Logo = OwnData.Logo;
  f.FaxLogo = OwnData.FaxLogo;
  CVLetterPreView->LetterAdress = ShownLines(MemoToAdress);
  CVLetterPreView->LetterFaxName = EditFaxName->text();
  CVLetterPreView->LetterFaxNumber = ComboFaxNumber->currentText();
  CVLetterPreView->LetterSubject = EditSubject->text();
  CVLetterPreView->LetterLines = BodyLines(MemoLetter->toPlainText());
  const QLineEdit* heads[] = {EditHeadLine1, EditHeadLine2, EditHeadLine3, EditHeadLine4, EditHeadLine5};
  // The preview counts head lines from 1, so heads[0] goes to entry 1 and heads[4], the place, to
  // entry 5.
  for (int i = 0; i < 5; ++i)
    CVLetterPreView->LetterHeadLines[size_t(i + 1)] = heads[i]->text();
  CVLetterPreView->LetterFont = LetterFontName;
  // Taken from the global and not from the check box, as is the fold mark below. Their click
  // handlers must therefore set the global before they call this method.
  CVLetterPreView->LetterBelow = LetterBelow;
  CVLetterPreView->LetterFold = LetterFold;
  CVLetterPreView->ShowAdditionalText = CheckAdditionalText->Checked();
  CVLetterPreView->AdditionalText = EditAdditionalText->text();
  // Comes last, since it draws from the fields assigned above.
  CVLetterPreView->CreatePreView();
}

// Takes the chosen contact over as the recipient: address, salutation, fax name and fax numbers.
// If the contact cannot be read for certain, the recipient is emptied instead.
void TFormLetter::ComboContactClick()
{
  const int index = ComboContact->currentIndex();
  if (index < 0)
    return;
  // Relies on contact numbers of six characters, as LoadContactRows puts the number first: from
  // "000123 - Firma, Ort" this takes "000123".
  const QString id = ComboContact->itemText(index).left(6);
  // Read as a value: the main window's current contact is not touched.
  std::optional<TContactData> found;
  // An exception while reading is noted here, so that it ends in the same message as a contact
  // that no longer exists.
  bool read = true;
  try {
    found = FindContact(id);
  } catch (const Exception&) {
    read = false;
  }
  const TContactData c = found.value_or(TContactData());
  // The number in the record is compared as well, so a record found under another number is
  // refused.
  if (!read || !found || c.IDNr != id) {
    // No letter to the wrong person: the recipient stays empty.
    MemoToAdress->clear();
    EditFaxName->clear();
    ComboFaxNumber->clear();
    ShowMessageBox(QStringLiteral("Der Kontakt %1 konnte nicht gelesen werden.\nDer Empfänger bleibt leer.").arg(id),
                   MB::ICONSTOP, MB::OK);
    return;
  }

  QStringList address;
  if (!c.Firma.isEmpty())
    address << c.Firma;
  // A blank only between parts that hold something: without a first name the line read
  // " Hof". A street of several lines gives the block a line each, whichever line breaks
  // the record holds.
  address << JoinShownParts({c.Title, c.FirstName, c.LastName}, QStringLiteral(" "));
  // A street of two lines adds two entries, and postal code and place share the last one, as in
  // "12345 Ort".
  address << TextLines(c.Street) << c.PLZ + QLatin1Char(' ') + c.Place;
  MemoToAdress->setPlainText(address.join(QLatin1Char('\n')));

  // An empty body gets a complete frame of salutation, placeholder and closing. Otherwise only the
  // first line changes, so choosing another contact keeps the text already written.
  if (MemoLetter->toPlainText().isEmpty()) {
    MemoLetter->setPlainText(QStringList{c.Salutation, QString(), QStringLiteral("Text..."), QString(),
                                         QStringLiteral("Mit freundlichen Grüßen")}
                                 .join(QLatin1Char('\n')));
  } else {
    QTextCursor cursor(MemoLetter->document());
    // A new cursor on the document stands at its start, so these two moves select the first line
    // without its line break. Inserting then replaces it, whatever it held: "Hallo\n\nText" keeps
    // everything after "Hallo".
    cursor.movePosition(QTextCursor::StartOfBlock);
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    cursor.insertText(c.Salutation);
  }
  EditFaxName->setText(!c.Firma.isEmpty() ? c.Firma : JoinShownParts({c.FirstName, c.LastName}, QStringLiteral(" ")));
  ComboFaxNumber->clear();
  for (const QString& number : c.TelNumbers)
    if (!number.isEmpty())
      ComboFaxNumber->addItem(number);
  // The second number is preferred when there is one: three numbers give index 1, a single one
  // index 0, none -1. Empty numbers were skipped above, so the second entry need not be the
  // contact's second number field.
  ComboFaxNumber->setCurrentIndex(ComboFaxNumber->count() >= 2 ? 1 : ComboFaxNumber->count() - 1);
  if (ComboFaxNumber->count() == 0)
    ComboFaxNumber->setEditText(QString());
  btnUpdateClick();
}

void TFormLetter::MemoToAdressChange()
{
  // Uses the first block and not the first shown line, so a long first line appears whole in the
  // caption even if the box wraps it.
  const QString first = MemoToAdress->document()->firstBlock().text();
  Panel2Cap->SetCaption(first.isEmpty() ? QStringLiteral(" Empfänger") : QStringLiteral(" Empfänger: ") + first);
}

// The company goes before the name in the caption; the name appears only while the company is
// empty.
void TFormLetter::EditFromFirmaChange()
{
  if (!EditFromFirma->text().isEmpty())
    Panel1Cap->SetCaption(QStringLiteral(" Absender: ") + EditFromFirma->text());
  else if (!EditFromName->text().isEmpty())
    Panel1Cap->SetCaption(QStringLiteral(" Absender: ") + EditFromName->text());
  else
    Panel1Cap->SetCaption(QStringLiteral(" Absender"));
}

// LetterStyle is a global, so the choice outlives the dialog. It has to be set first, since both
// calls below read it.
void TFormLetter::StyleImageMouseDown(int style)
{
  LetterStyle = style;
  ShowStyleChoice();
  ApplyStyle();
}

void TFormLetter::ShowStyleChoice()
{
  // Brings an odd stored value into the range of the arrays: 0 becomes 1 and 7 becomes 3.
  // ApplyStyle does the same, so both agree on the style.
  const int chosen = std::clamp(LetterStyle, 1, 3);
  for (int i = 1; i <= 3; ++i) {
    // The cast holds because the constructor puts nothing but TStyleFrame objects into StyleImage.
    auto* frame = static_cast<TStyleFrame*>(StyleImage[size_t(i - 1)]);
    frame->FrameColour = i == chosen ? ChosenFrame : OtherFrame;
    frame->setEnabled(i != chosen);
    frame->update();
    QFont font = StyleLabel[size_t(i - 1)]->font();
    font.setBold(i == chosen);
    StyleLabel[size_t(i - 1)]->setFont(font);
  }
  const char* const names[] = {" Briefvorlage: Standard", " Briefvorlage: Geschäftlich", " Briefvorlage: Fax"};
  Panel3Cap->SetCaption(QString::fromUtf8(names[chosen - 1]));
}

// Adapts the inputs to the template: 1 is standard, 2 business, 3 fax. Inputs that share a place
// are switched as opposites, so that no two of them are visible at once. Hidden and disabled
// inputs keep their text.
void TFormLetter::ApplyStyle()
{
  const int s = std::clamp(LetterStyle, 1, 3);
  const bool standard = s == 1, business = s == 2, fax = s == 3;
  LabelToAdress->setVisible(!fax);
  MemoToAdress->setVisible(!fax);
  LabelFaxName->setVisible(fax);
  EditFaxName->setVisible(fax);
  LabelFaxNumber->setVisible(fax);
  ComboFaxNumber->setVisible(fax);
  EditHeadLine1->setEnabled(business);
  EditHeadLine2->setEnabled(business);
  LabelHeadLine1->setEnabled(business);
  LabelHeadLine2->setEnabled(business);
  EditHeadLine3->setVisible(!standard);
  LabelHeadLine3->setVisible(!standard);
  EditHeadLine3->setEnabled(business);
  EditHeadLine5->setVisible(standard);
  LabelHeadLine5->setVisible(standard);
  LabelHeadLine5Caption->setVisible(standard);
  btnOpenLogo->setVisible(business);
  btnClearLogo->setVisible(business);
  btnOpenFaxLogo->setVisible(fax);
  btnClearFaxLogo->setVisible(fax);
  CheckBelow->SetEnabled(business);
  CheckFold->SetEnabled(!fax);
  // Has to come after SetEnabled on CheckBelow, as it asks for that state: outside the business
  // template the additional line is closed even when CheckBelow is ticked.
  const bool extra = CheckBelow->Checked() && CheckBelow->Enabled();
  CheckAdditionalText->SetEnabled(extra);
  EditAdditionalText->setEnabled(extra);
  // The styles count from 1 here and from 0 in TStyle, so business, 2, becomes TStyle(1).
  CVLetterPreView->SetStyle(TStyle(s - 1));
}

// Only sets the direction and starts the timers; the heights change in TimerTimer. Panels already
// at their goal get no timer. One caught halfway is simply turned round and goes on from its
// present height.
void TFormLetter::OpenStep(int k)
{
  SetStepArrows(k);
  for (int i = 1; i <= 4; ++i) {
    QTimer* timer = Timers[size_t(i - 1)];
    if (i != k && StepPanel(i)->height() > CollapsedHeight) {
      FStep[size_t(i - 1)] = -StepPixels;
      timer->start(StepInterval);
    } else if (i == k && StepPanel(i)->height() < OpenHeights[size_t(i - 1)]) {
      FStep[size_t(i - 1)] = StepPixels;
      timer->start(StepInterval);
    }
  }
}

void TFormLetter::SetStepArrows(int k)
{
  for (int i = 1; i <= 4; ++i)
    StepCap(i)->SetArrowStyle(i == k ? TArrowStyle::qcUP : TArrowStyle::qcDOWN);
}

// One step of the rolling for panel k. FStep holds the signed number of pixels, positive when
// opening and negative when closing.
void TFormLetter::TimerTimer(int k)
{
  TVistaPanel* panel = StepPanel(k);
  const int open = OpenHeights[size_t(k - 1)];
  // The clamp makes the last step end exactly at the limit even when the way is no multiple of the
  // step. The test below depends on this, as it stops the timer only on an equal height.
  const int height = std::clamp(panel->height() + FStep[size_t(k - 1)], CollapsedHeight, open);
  panel->resize(StepWidth, height);
  if (height == open || height == CollapsedHeight)
    Timers[size_t(k - 1)]->stop();
  // The panels below move with each step, so they follow the changing height without a gap or an
  // overlap.
  PlaceSteps();
}

// Acts only while automatic rolling is off; PanelCapMouseEnter is its counterpart and acts only
// while it is on. Without the test a click would start the step that the mouse has already opened.
void TFormLetter::PanelCapClick(int k)
{
  if (CheckAutoRoll->Checked())
    return;
  StepPanel(k)->setFocus();
  OpenStep(k);
}

void TFormLetter::PanelCapMouseEnter(int k)
{
  if (!CheckAutoRoll->Checked())
    return;
  StepPanel(k)->setFocus();
  OpenStep(k);
}

void TFormLetter::CheckBelowClick()
{
  // Has to be set before the update, which reads the global and not the box.
  LetterBelow = CheckBelow->Checked();
  CheckAdditionalText->SetEnabled(LetterBelow && CheckBelow->Enabled());
  EditAdditionalText->setEnabled(LetterBelow && CheckBelow->Enabled());
  btnUpdateClick();
}

void TFormLetter::CheckFoldClick()
{
  LetterFold = CheckFold->Checked();
  btnUpdateClick();
}

// Nothing to store here: the update reads this box directly, and done keeps its state at the end.
void TFormLetter::CheckAdditionalTextClick() { btnUpdateClick(); }

// Inserts at the caret; a selection is replaced. The greetings, the special characters and the
// date entries all go through here.
void TFormLetter::InsertIntoBody(const QString& text)
{
  MemoLetter->setFocus();
  // Each insert is one step of its own for undo, not merged with the one before.
  QTextCursor cursor = MemoLetter->textCursor();
  cursor.beginEditBlock();
  cursor.insertText(text);
  cursor.endEditBlock();
  // textCursor() gave a copy, so it is set back to leave the caret behind the new text, where the
  // user can go on typing.
  MemoLetter->setTextCursor(cursor);
}

// Runs on each choice, also when the same entry is chosen again, and inserts at the caret, not at
// the end of the letter. An earlier greeting is not removed.
void TFormLetter::ComboGreetingClick()
{
  if (ComboGreeting->currentIndex() < 0)
    return;
  InsertIntoBody(ComboGreeting->currentText());
  btnUpdateClick();
}

// Runs just before the menu appears and sets its entries to the state of the text and the
// clipboard. Separators, submenus and the unnamed entries match none of the names and stay as they
// are.
void TFormLetter::PopMenuLetterPopup()
{
  const bool selected = MemoLetter->textCursor().hasSelection();
  const QMimeData* clip = QGuiApplication::clipboard()->mimeData();
  for (QAction* a : PopMenuLetter->actions()) {
    const QString name = a->objectName();
    if (name == u"popUndo")
      a->setEnabled(MemoLetter->document()->isUndoAvailable());
    else if (name == u"popCut" || name == u"popCopy" || name == u"popDelete")
      a->setEnabled(selected);
    else if (name == u"popPaste")
      a->setEnabled(clip && clip->hasText());
    else if (name == u"popSelAll")
      a->setEnabled(!MemoLetter->toPlainText().isEmpty());
  }
  // The entries show the moment the menu opens.
  const QStringList entries = LetterDateTimeEntries(ClockNow());
  // Both lists come from LetterDateTimeEntries and match in number and order. value() would give
  // an empty text for a missing entry instead of failing.
  for (int i = 0; i < DateTimeActions.size(); ++i)
    DateTimeActions[i]->setText(entries.value(i));
}

// Changes only the record in memory and the preview; an empty path removes the logo. The file is
// written when the dialog closes, as StoreSenderFields then finds a difference.
void TFormLetter::SetLogo(bool fax, const QString& path)
{
  (fax ? OwnData.FaxLogo : OwnData.Logo) = path;
  btnUpdateClick();
}

namespace {

// The name of the last entry is also passed by ChooseLogo to preselect it, so the two texts must
// stay the same.
const char* const LogoFilter = "JPEG-Bild|*.jpg;*.jpeg|Windows-Bitmap|*.bmp|"
                               "PNG-Bild|*.png|Alle unterstützten Formate|*.jpg;*.jpeg;*.bmp;*.png";

// A logo path that the owner's record can hold unchanged; else the reason, and nothing
// is stored.
QString LogoPathProblem(const QString& path)
{
  if (!IsStorable(path))
    return QStringLiteral("Der Pfad \"%1\" enthält Zeichen, die nicht gespeichert werden können.\n"
                          "Bitte wählen Sie ein Bild in einem Ordner ohne Sonderzeichen.")
        .arg(path);
  // Comes after the test for storable characters, so the bytes counted here stand for the path
  // itself. 255 bytes are accepted and 256 refused.
  if (ToWin1252(path).size() > WLogo)
    return QStringLiteral("Der Pfad \"%1\" ist länger als %2 Zeichen.\nBitte wählen Sie ein Bild mit kürzerem Pfad.")
        .arg(path)
        .arg(WLogo);
  QImageReader reader(path);
  // Goes by whether Qt can read the file as a picture, not by its extension; a missing file fails
  // here too.
  if (!reader.canRead())
    return QStringLiteral("Die Datei \"%1\" ist kein lesbares Bild.").arg(path);
  return {};
}

} // namespace

// Asks for a picture and takes it as the logo only when the path passes all checks. After a cancel
// or a refusal the present logo stays.
void TFormLetter::ChooseLogo(bool fax)
{
  // Opens on the entry that shows every picture a logo can be, not on JPG alone.
  const QString path = GetOpenFileNameOn(
      this, fax ? QStringLiteral("Fax-Logo einfügen...") : QStringLiteral("Firmenlogo einfügen..."), QString(),
      QString::fromUtf8(LogoFilter), QStringLiteral("Alle unterstützten Formate"));
  if (path.isEmpty())
    return;
  if (const QString problem = LogoPathProblem(path); !problem.isEmpty()) {
    ShowMessageBox(problem, MB::ICONEXCLAMATION, MB::OK);
    return;
  }
  SetLogo(fax, path);
}

void TFormLetter::btnOpenLogoClick() { ChooseLogo(false); }

void TFormLetter::btnClearLogoClick() { SetLogo(false, QString()); }

void TFormLetter::btnOpenFaxLogoClick() { ChooseLogo(true); }

void TFormLetter::btnClearFaxLogoClick() { SetLogo(true, QString()); }

void TFormLetter::btnLetterEditorClick()
{
  // The editor works on a copy of the body, which is taken back only on OK. It lives until the end
  // of this method, so its text can still be read after the dialog has closed.
  TFormLetterEditor editor(this);
  editor.MemoEditor->setPlainText(MemoLetter->toPlainText());
  if (Services().Dialogs->RunModal(editor) == MR::OK) {
    MemoLetter->setPlainText(editor.MemoEditor->toPlainText());
    btnUpdateClick();
  }
}

void TFormLetter::btnLetterOpenClick()
{
  QString text;
  if (!OpenLetterTextFile(this, text))
    return;
  // Replaces the whole body. setPlainText also clears the undo history, so the earlier text cannot
  // be brought back with undo.
  MemoLetter->setPlainText(text);
  btnUpdateClick();
}

// A text file holds only the body, so saving one does not mark the letter as saved, and closing
// still asks.
void TFormLetter::btnLetterSaveClick() { SaveLetterTextFile(this, MemoLetter->toPlainText()); }

void TFormLetter::btnPrintClick()
{
  // Asked first, so a cancelled choice of printer changes nothing. The printer's index is read
  // from the global only afterwards.
  if (!ChoosePrinter(this))
    return;
  // What is printed is what the inputs hold now, also when the preview was not updated.
  btnUpdateClick();
  CVLetterPreView->SetPrinterIndex(::PrinterIndex);
  CVLetterPreView->PrintLetter();
}

// Updates first, so the saved picture matches the inputs. Only a successful save makes the present
// inputs the saved state; MayClose and StoreTypedInput rely on that to detect a cancelled or
// failed one.
void TFormLetter::btnSaveClick()
{
  btnUpdateClick();
  if (CVLetterPreView->SaveLetter(DocDir))
    FSavedInputs = LetterInputs();
}

// Goes through reject and not straight to done, so that the question about an unsaved letter is
// asked.
void TFormLetter::btnCloseClick() { reject(); }

void TFormLetter::btnHelpClick() { ShowHelpTopic(1035); }

void TFormLetter::done(int result)
{
  // Whichever way the dialog ends, the sender and the choices are kept; a sender that
  // cannot be written is told (the dialog still closes, the choices stay in memory).
  if (!FClosing) {
    FClosing = true;
    // Stopped first, so that no panel goes on rolling while a message about the sender may be
    // open.
    for (QTimer* t : Timers)
      t->stop();
    // The result is not used: a failed write does not keep the window open, and the choices below
    // are kept all the same.
    StoreSenderFields();
    LetterBelow = CheckBelow->Checked();
    LetterFold = CheckFold->Checked();
    LetterAutoRoll = CheckAutoRoll->Checked();
    LetterShowAddText = CheckAdditionalText->Checked();
    LetterAddText = EditAdditionalText->text();
    // Releases the preview's pages only after everything needed from the inputs has been taken.
    CVLetterPreView->PagesFree();
  }
  QDialog::done(result);
}

// Opens the wizard and returns when it is closed. The contact has to be set before RunModal,
// because FormShow reads it at the first show; a number that is not in the list leaves the
// recipient open.
void ShowLetterWizard(QWidget* owner, const QString& selectedContactID)
{
  TFormLetter form(owner);
  form.SelectedContactID = selectedContactID;
  Services().Dialogs->RunModal(form);
}
