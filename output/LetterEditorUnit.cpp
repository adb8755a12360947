/*
 * Implements a plain-text editor dialog for letters, with a tool bar, a font list and three pop-up
 * lists of ready-made text, plus helpers that load and save text files. The constructor builds and
 * connects everything, and the first show places the lists under their buttons and applies the
 * global LetterFontName. While the dialog is open a timer keeps the buttons in step with
 * selection, clipboard and undo state. Tool buttons first return the focus to the editor, and a
 * chosen list entry reaches the text through Insert. The font choice is written to LetterFontName
 * at once, whichever way the dialog ends.
 */
#include "LetterEditorUnit.h"

#include "DialogButtonBar.h"
#include "DialogLook.h"
#include "FontFamily.h"
#include "Guard.h"
#include "KVT_Utils.h"
#include "LetterTexts.h"
#include "SaveDialogs.h"
#include "Services.h"
#include "VarUnit.h"
#include "VistaDraw.h"
#include "VistaGradPanel.h"
#include "VistaPopupMenu.h"
#include "VistaQuadButton.h"
#include "VistaTitleBar.h"
#include "Win1252.h"

#include <QClipboard>
#include <QComboBox>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QPlainTextEdit>
#include <QStyledItemDelegate>
#include <QTextCursor>
#include <QTimer>

// Fills the font box and is searched again in FormShow, so a position in this list is also the
// index in the box.
QStringList LetterFontNames()
{
  return {QStringLiteral("Arial"), QStringLiteral("Courier New"), QStringLiteral("Tahoma"),
          QStringLiteral("Times New Roman"), QStringLiteral("Verdana")};
}

// True only when a file was loaded. Cancelling the file dialog returns false silently; a missing
// or unreadable file is reported here, so the caller needs no message of its own.
bool OpenLetterTextFile(QWidget* parent, QString& text)
{
  const QString name = Services().FileDialogs->GetOpenFileName(parent, QStringLiteral("Textdatei öffnen..."), DocDir,
                                                               QString::fromUtf8(LetterTextFilter));
  if (name.isEmpty())
    return false;
  if (!QFileInfo(name).isFile()) {
    ShowMessageBox(QStringLiteral("Die Datei \"%1\" wurde nicht gefunden.").arg(name), MB::ICONSTOP, MB::OK);
    return false;
  }
  QString error;
  if (!LoadLetterText(name, text, &error)) {
    ShowMessageBox(error, MB::ICONSTOP, MB::OK);
    return false;
  }
  return true;
}

// Asks before overwriting, converts, writes, and only then reports replaced characters. Each early
// return before the write leaves an existing file as it was.
void SaveLetterTextFile(QWidget* parent, const QString& text)
{
  const QString name = GetSaveFileNameWithFilter(parent, QStringLiteral("Text speichern..."), DocDir,
                                                 QString::fromUtf8(LetterTextFilter));
  if (name.isEmpty())
    return;
  if (QFileInfo::exists(name)) {
    PlayWarningSound();
    // Any answer other than Yes gives up the save; the file dialog is not opened again.
    if (ShowMessageBox(QStringLiteral("Es existiert bereits eine Datei unter diesem Namen!\nSoll diese Datei überschrieben werden?"),
                       MB::ICONEXCLAMATION, MB::YESNO)
        != ID::YES)
      return;
  }
  TWin1252Fit fit;
  // Only this copy is fitted to the Windows-1252 character set. The caller's text keeps its
  // characters, even those the file cannot hold.
  const QString stored = FitToWin1252(text, &fit);
  QString error;
  if (!SaveLetterText(name, stored, &error)) {
    ShowMessageBox(error, MB::ICONSTOP, MB::OK);
    return;
  }
  if (fit.Replaced > 0)
    ShowMessageBox(Win1252FitNotice(fit, TFitPlace::TextFile), MB::ICONINFORMATION, MB::OK);
}

namespace {

// Used for both painting and measuring, so an entry's height matches the font it is drawn in.
QFont ListFont(const QString& name)
{
  QFont font(MapFontFamily(name));
  font.setPointSize(10);
  return font;
}

// Each font name of the list is drawn in its own font at size 10, one pixel from the
// left, the entry as high as "Wg" in that font plus 2 pixels.
class TFontItemDelegate final : public QStyledItemDelegate {
public:
  using QStyledItemDelegate::QStyledItemDelegate;
  // The base class is not called, so background, highlight and text colour all have to be drawn
  // here.
  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
  {
    const bool selected = option.state & QStyle::State_Selected;
    p->fillRect(option.rect, option.palette.brush(selected ? QPalette::Highlight : QPalette::Base));
    const QString name = index.data().toString();
    p->setFont(ListFont(name));
    p->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    p->drawText(option.rect.adjusted(1, 0, 0, 0), Qt::AlignLeft | Qt::AlignTop, name);
  }
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
  {
    const QFontMetrics fm(ListFont(index.data().toString()));
    // "Wg" has a capital and a descender, so its box covers the usual extent of a line. A box 15
    // pixels high gives an entry of 17.
    return {option.rect.width(), fm.boundingRect(QStringLiteral("Wg")).height() + 2};
  }
};

// Puts one marker character before each text: "-" where a separator follows, a space otherwise.
// The positions count from 0, so {2, 4} marks the third and fifth entries. Code that reads an item
// back must drop the marker, as the item handlers do with mid(1).
QStringList Entries(const QStringList& texts, const QList<int>& separatorsAfter = {})
{
  QStringList lines;
  for (int i = 0; i < texts.size(); ++i)
    lines << (separatorsAfter.contains(i) ? QStringLiteral("-") : QStringLiteral(" ")) + texts[i];
  return lines;
}

} // namespace

TFormLetterEditor::TFormLetterEditor(QWidget* AOwner) : QDialog(AOwner)
{
  setObjectName(QStringLiteral("FormLetterEditor"));
  SetHelpContext(this, 1035);
  setWindowTitle(QStringLiteral("Brief-Assistent - Texteditor"));
  SetDialogLook(*this);
  setFixedSize(617, 620);

  VistaTitleBar1 = new TVistaTitleBar(this);
  VistaTitleBar1->setGeometry(0, 0, 617, 38);
  VistaTitleBar1->SetCaption(QString());
  const auto tool = [this](const char* name, const char* hint, const char* picture, int x, int w) {
    auto* b = new TVistaQuadButton(VistaTitleBar1);
    b->setObjectName(QString::fromLatin1(name));
    b->SetHint(QString::fromUtf8(hint));
    b->SetCaption(QString()); // a picture button
    b->SetPicIdle(LoadResImage(QString::fromLatin1(picture)));
    b->setGeometry(x, 7, w, 24);
    return b;
  };
  // Buttons of a group stand 2 pixels apart (8 + 24 + 2 = 34) and groups 10 pixels apart (34 + 24
  // + 10 = 68); a changed width shifts the positions after it.
  btnOpen = tool("btnOpen", "Textdatei öffnen", "BTN_OPEN", 8, 24);
  btnSave = tool("btnSave", "Als Textdatei speichern", "BTN_SAVE", 34, 24);
  btnUndo = tool("btnUndo", "Rückgängig", "LETTER_UNDO", 68, 24);
  btnCut = tool("btnCut", "Ausschneiden", "LETTER_CUT", 94, 24);
  btnCopy = tool("btnCopy", "Kopieren", "BTN_COPY", 120, 24);
  btnPaste = tool("btnPaste", "Einfügen", "LETTER_PASTE", 146, 24);
  btnDelete = tool("btnDelete", "Löschen", "BTN_DELETE", 172, 24);
  btnSelAll = tool("btnSelAll", "Alles markieren", "LETTER_SELALL", 198, 24);
  btnDateTime = tool("btnDateTime", "Datum/Uhrzeit", "LETTER_DATETIME", 232, 32);
  btnSpecial = tool("btnSpecial", "Sonderzeichen", "LETTER_SPECIAL", 266, 32);
  btnGreeting = tool("btnGreeting", "Briefanrede/Grußformel", "LETTER_GREETING", 300, 32);

  auto* fontLabel = new QLabel(QStringLiteral("Schriftart:"), VistaTitleBar1);
  fontLabel->setGeometry(352, 11, 60, 16); // dark text: white did not show on the light bar
  ComboLetterFont = new QComboBox(VistaTitleBar1);
  ComboLetterFont->setObjectName(QStringLiteral("ComboLetterFont"));
  ComboLetterFont->setItemDelegate(new TFontItemDelegate(ComboLetterFont));
  ComboLetterFont->addItems(LetterFontNames());
  ComboLetterFont->setGeometry(414, 8, 190, 22);

  MemoEditor = new QPlainTextEdit(this);
  MemoEditor->setObjectName(QStringLiteral("MemoEditor"));
  // A letter's text may line up its columns with tab characters.
  MemoEditor->setProperty("WantTabs", true);
  MemoEditor->setGeometry(8, 47, 601, 530);
  // A bar that is always there keeps the text width constant, so lines do not wrap anew when the
  // text outgrows the window.
  MemoEditor->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  QFont memoFont(MapFontFamily(QStringLiteral("Arial")));
  // The size is set only here; later font changes replace the family and keep these 13 pixels.
  memoFont.setPixelSize(13);
  MemoEditor->setFont(memoFont);

  const auto popup = [this](const char* name, const char* caption, const QStringList& items) {
    auto* m = new TVistaPopupMenu(this);
    m->setObjectName(QString::fromLatin1(name));
    m->SetCaption(QString::fromUtf8(caption));
    m->SetShowCaption(true);
    m->SetItems(items);
    // Qt shows child widgets together with their parent unless they were hidden explicitly.
    m->hide();
    return m;
  };
  // These entries are provisional, as btnDateTimeClick builds them again at each press.
  PopMenuDateTime = popup("PopMenuDateTime", "Datum/Uhrzeit", Entries(LetterDateTimeEntries(ClockNow()), {2, 4}));
  QStringList specials;
  for (const TSpecialCharacter& c : LetterSpecialCharacters())
    specials << c.Caption;
  PopMenuSpecial = popup("PopMenuSpecial", "Sonderzeichen", Entries(specials));
  // Both lists share one menu, salutations first. The separator goes after the last salutation:
  // with four of them that is index 3. Without any, the index would be -1, which marks no entry.
  const QStringList greetings = LetterSalutations() + LetterGreetings();
  PopMenuGreeting = popup("PopMenuGreeting", "Briefanrede/Grußformel",
                          Entries(greetings, {int(LetterSalutations().size()) - 1}));
  PopMenuDateTime->SetOnItemClick([this](QObject*) { PopMenuDateTimeItemClick(); });
  PopMenuSpecial->SetOnItemClick([this](QObject*) { PopMenuSpecialItemClick(); });
  PopMenuGreeting->SetOnItemClick([this](QObject*) { PopMenuGreetingItemClick(); });

  VistaGradPanel2 = NewDialogButtonBar(this);
  // The bar starts at 585, 8 pixels below the editor, which ends at 47 + 530 = 577.
  VistaGradPanel2->setGeometry(0, 620 - 35, 617, 35);
  btnHelp = AddBarButton(VistaGradPanel2, QStringLiteral("Hilfe"));
  AddBarStretch(VistaGradPanel2);
  btnOK = AddBarButton(VistaGradPanel2, QStringLiteral("Übernehmen"));
  btnCancel = AddBarButton(VistaGradPanel2, QStringLiteral("Abbrechen"));
  btnCancel->SetCancel(true);

  Timer1 = new QTimer(this);
  // Selection, clipboard and undo state are polled, so a button may lag behind by up to about 0.3
  // seconds. The timer does not run until FormShow starts it.
  Timer1->setInterval(300);
  GuardedConnect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });

  const std::pair<TVistaQuadButton*, void (TFormLetterEditor::*)()> clicks[] = {
      {btnOpen, &TFormLetterEditor::btnOpenClick},         {btnSave, &TFormLetterEditor::btnSaveClick},
      {btnUndo, &TFormLetterEditor::btnUndoClick},         {btnCut, &TFormLetterEditor::btnCutClick},
      {btnCopy, &TFormLetterEditor::btnCopyClick},         {btnPaste, &TFormLetterEditor::btnPasteClick},
      {btnDelete, &TFormLetterEditor::btnDeleteClick},     {btnSelAll, &TFormLetterEditor::btnSelAllClick},
      {btnDateTime, &TFormLetterEditor::btnDateTimeClick}, {btnSpecial, &TFormLetterEditor::btnSpecialClick},
      {btnGreeting, &TFormLetterEditor::btnGreetingClick}, {btnHelp, &TFormLetterEditor::btnHelpClick},
  };
  for (const auto& [button, fn] : clicks)
    GuardedConnect(button, &TVistaQuadButton::OnClick, this, fn);
  // Accepting only closes the dialog; the edited text stays in MemoEditor.
  GuardedConnect(btnOK, &TVistaQuadButton::OnClick, this, [this] { accept(); });
  GuardedConnect(btnCancel, &TVistaQuadButton::OnClick, this, [this] { reject(); });
  // activated reports only choices made by the user, so setCurrentIndex in FormShow does not write
  // LetterFontName back.
  GuardedConnect(ComboLetterFont, &QComboBox::activated, this, [this] { ComboLetterFontClick(); });
}

TFormLetterEditor::~TFormLetterEditor() = default;

void TFormLetterEditor::showEvent(QShowEvent* e)
{
  QDialog::showEvent(e);
  if (!FShown) {
    // Set before the call, so further show events, such as the one after minimizing, do not run
    // FormShow again, even if it failed partway.
    FShown = true;
    Guard([this] { FormShow(); });
  }
}

void TFormLetterEditor::FormShow()
{
  const auto under = [](TVistaPopupMenu* menu, TVistaQuadButton* button) {
    // The button's lower left corner is translated into the menu's parent, the dialog, because the
    // button itself sits in the title bar. For btnSpecial at (266, 7) with height 24 this gives
    // (266, 31).
    menu->move(button->mapTo(menu->parentWidget(), QPoint(0, button->height())));
    menu->hide();
  };
  under(PopMenuDateTime, btnDateTime);
  under(PopMenuSpecial, btnSpecial);
  under(PopMenuGreeting, btnGreeting);
  // A name that is not in the list gives -1 and leaves the box without a selection; the editor
  // still takes the mapped family below.
  ComboLetterFont->setCurrentIndex(int(LetterFontNames().indexOf(LetterFontName)));
  QFont font = MemoEditor->font();
  font.setFamily(MapFontFamily(LetterFontName));
  MemoEditor->setFont(font);
  // Sets the buttons right at once instead of after the first interval.
  Timer1Timer();
  Timer1->start();
}

// accept and reject both end here, so the timer stops whichever way the dialog is closed.
void TFormLetterEditor::done(int result)
{
  Timer1->stop();
  QDialog::done(result);
}

void TFormLetterEditor::Timer1Timer()
{
  const bool selected = MemoEditor->textCursor().hasSelection();
  // The clipboard may offer no data object at all, hence the null test before hasText below.
  const QMimeData* clip = QGuiApplication::clipboard()->mimeData();
  btnUndo->SetEnabled(MemoEditor->document()->isUndoAvailable());
  btnCut->SetEnabled(selected);
  btnCopy->SetEnabled(selected);
  btnDelete->SetEnabled(selected);
  btnPaste->SetEnabled(clip && clip->hasText());
  btnSelAll->SetEnabled(!MemoEditor->toPlainText().isEmpty());
}

void TFormLetterEditor::Insert(const QString& text)
{
  MemoEditor->setFocus();
  // Each insert is one step of its own for undo, not merged with the one before.
  QTextCursor cursor = MemoEditor->textCursor();
  cursor.beginEditBlock();
  // Replaces the selection, if there is one.
  cursor.insertText(text);
  cursor.endEditBlock();
  // textCursor gave a copy, so the editor has to take it back; the caret then stands behind the
  // inserted text.
  MemoEditor->setTextCursor(cursor);
}

// Loading replaces the whole text, and setPlainText also clears the undo history, so the former
// text cannot be brought back by undo. A cancelled or failed load changes nothing.
void TFormLetterEditor::btnOpenClick()
{
  MemoEditor->setFocus();
  QString text;
  if (OpenLetterTextFile(this, text))
    MemoEditor->setPlainText(text);
}

void TFormLetterEditor::btnSaveClick()
{
  MemoEditor->setFocus();
  SaveLetterTextFile(this, MemoEditor->toPlainText());
}

void TFormLetterEditor::btnUndoClick()
{
  MemoEditor->setFocus();
  MemoEditor->undo();
}

void TFormLetterEditor::btnCutClick()
{
  MemoEditor->setFocus();
  MemoEditor->cut();
}

void TFormLetterEditor::btnCopyClick()
{
  MemoEditor->setFocus();
  MemoEditor->copy();
}

void TFormLetterEditor::btnPasteClick()
{
  MemoEditor->setFocus();
  MemoEditor->paste();
}

void TFormLetterEditor::btnDeleteClick()
{
  MemoEditor->setFocus();
  // Works through a copy of the cursor, which carries the same selection. Unlike cut it leaves the
  // clipboard alone, and without a selection it does nothing.
  MemoEditor->textCursor().removeSelectedText();
}

void TFormLetterEditor::btnSelAllClick()
{
  MemoEditor->setFocus();
  MemoEditor->selectAll();
}

void TFormLetterEditor::ShowOnly(TVistaPopupMenu* menu)
{
  // One list at a time: opening one closes the others.
  for (TVistaPopupMenu* m : {PopMenuDateTime, PopMenuSpecial, PopMenuGreeting})
    if (m != menu)
      m->hide();
  menu->show();
  // The list overlaps the editor, its sibling in the dialog, and must be on top to be seen and
  // clicked.
  menu->raise();
}

void TFormLetterEditor::btnDateTimeClick()
{
  MemoEditor->setFocus();
  // The entries show the moment of the press, not of the opening.
  PopMenuDateTime->SetItems(Entries(LetterDateTimeEntries(ClockNow()), {2, 4}));
  ShowOnly(PopMenuDateTime);
}

void TFormLetterEditor::btnSpecialClick()
{
  MemoEditor->setFocus();
  ShowOnly(PopMenuSpecial);
}

void TFormLetterEditor::btnGreetingClick()
{
  MemoEditor->setFocus();
  ShowOnly(PopMenuGreeting);
}

// The text is read back from the menu rather than built anew, so what is inserted is what was
// shown even if the clock has moved on. Without its marker "-abc" becomes "abc". An index outside
// the list inserts nothing.
void TFormLetterEditor::PopMenuDateTimeItemClick()
{
  const int i = PopMenuDateTime->ItemIndex();
  if (i >= 0 && i < PopMenuDateTime->Items().size())
    Insert(PopMenuDateTime->Items()[i].mid(1));
}

// The menu shows captions, while the text to insert is another field of the same entry. The index
// links the two, so LetterSpecialCharacters must return the order the constructor used.
void TFormLetterEditor::PopMenuSpecialItemClick()
{
  const int i = PopMenuSpecial->ItemIndex();
  const QList<TSpecialCharacter> list = LetterSpecialCharacters();
  if (i >= 0 && i < list.size())
    Insert(list[i].Insert);
}

// The index runs over salutations and greetings together; taking the text from the menu avoids
// working out which of the two lists it came from.
void TFormLetterEditor::PopMenuGreetingItemClick()
{
  const int i = PopMenuGreeting->ItemIndex();
  if (i >= 0 && i < PopMenuGreeting->Items().size())
    Insert(PopMenuGreeting->Items()[i].mid(1));
}

void TFormLetterEditor::ComboLetterFontClick()
{
  const int i = ComboLetterFont->currentIndex();
  if (i < 0)
    return;
  // Kept at once: the next composition of the letter uses it even when the text is not
  // taken over.
  LetterFontName = ComboLetterFont->itemText(i);
  QFont font = MemoEditor->font();
  font.setFamily(MapFontFamily(LetterFontName));
  // Applies to the whole text, as the font belongs to the editor and not to the selection.
  MemoEditor->setFont(font);
}

void TFormLetterEditor::btnHelpClick() { ShowHelpTopic(1035); }
