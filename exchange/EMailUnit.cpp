/*
 * Lets the user write an e-mail with attachments, sends it over SMTP and keeps a protocol of what
 * went out, in one dialog with five pages. FormShow loads settings, account and protocol and
 * starts a 300 ms timer that enables or greys buttons to match the fields; FormClose stops it and
 * saves settings and account. btnSendClick locks the controls and runs SendMail, which checks,
 * builds and transfers the message and then adds the protocol entry. FSending blocks closing while
 * that lasts. FKeptInputs holds the subject, text and attachments last counted as kept, and the
 * questions about unsaved input compare against it.
 */
#include "EMailUnit.h"

#include "DialConnectUnit.h"
#include "DialogButtonBar.h"
#include "DialogLook.h"
#include "EMailAddUnit.h"
#include "Errors.h"
#include "FilesUnit.h"
#include "FuncUnit.h"
#include "Guard.h"
#include "KVT_Utils.h"
#include "MailMessage.h"
#include "MailRules.h"
#include "MarlevioMailList.h"
#include "OExImportUnit.h"
#include "ProgressUnit.h"
#include "SafeSave.h"
#include "SaveDialogs.h"
#include "Services.h"
#include "VarUnit.h"
#include "VistaCheckBox.h"
#include "VistaDraw.h"
#include "VistaGradPanel.h"
#include "VistaProgress.h"
#include "VistaQTabsControl.h"
#include "VistaQuadButton.h"
#include "VistaTitleBar.h"
#include "Win1252.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QShowEvent>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// A TColor has blue in the high byte and red in the low one: 0x7C5E4B is red 0x4B, green 0x5E,
// blue 0x7C, a slate blue. TColorToQColor turns the order round; the same number given to QColor
// directly would swap red and blue.
constexpr TColor NoteColor = 0x7C5E4B;   // $007C5E4B

// The pixel size of 13 replaces the point size set by TahomaFont, since a QFont holds one or the
// other. Word wrap lets the long notes break at the page width instead of forcing the window
// wider.
QLabel* NoteLabel(QWidget* parent, const QString& text)
{
  auto* l = new QLabel(text, parent);
  l->setWordWrap(true);
  QFont f = TahomaFont(8);
  f.setPixelSize(13);
  l->setFont(f);
  QPalette p = l->palette();
  p.setColor(QPalette::WindowText, TColorToQColor(NoteColor));
  l->setPalette(p);
  return l;
}

// Fills one grid row, caption in column 0 and edit in column 1, so each call on a page needs a row
// of its own. QLineEdit cuts text to maxLength also when it is set from code: an address of 120
// characters loaded into EditFrom ends up as its first 100.
QLineEdit* LabelledEdit(QGridLayout* g, int row, const QString& caption, QWidget* parent, int maxLength)
{
  auto* edit = new QLineEdit(parent);
  edit->setMaxLength(maxLength);
  auto* label = new QLabel(caption, parent);
  label->setBuddy(edit);
  g->addWidget(label, row, 0);
  g->addWidget(edit, row, 1);
  return edit;
}

TVistaCheckBox* CrossBox(QWidget* parent, const QString& caption)
{
  auto* box = new TVistaCheckBox(parent);
  box->SetCaption(caption);
  box->SetCheckSymbol(TVistaCheckBox::TCheckSymbol::sCross);
  box->SetAutosize(true);
  return box;
}

// The caption stays empty, so the hint is the only text that tells the user what the button does.
TVistaQuadButton* SmallButton(QWidget* parent, const char* picture, const QString& hint)
{
  auto* b = new TVistaQuadButton(parent);
  b->SetCaption(QString());
  b->SetPicIdle(LoadResImage(QString::fromLatin1(picture)));
  b->setToolTip(hint);
  b->setFixedSize(24, 24);
  return b;
}

// Leaves a box alone that already has the value. The SSL and Submission handlers each clear the
// other box through this, and neither acts on a box that is being cleared, so they cannot set each
// other off in a circle.
void SetChecked(TVistaCheckBox* box, bool value)
{
  if (box->Checked() != value)
    box->SetChecked(value);
}

// Timer1Timer calls this for several controls about three times a second; the comparison keeps a
// tick that changes nothing from touching them.
void SetEnabledIfChanged(TVistaControl* c, bool value)
{
  if (c->Enabled() != value)
    c->SetEnabled(value);
}

// The protocol tree's rows: date rows in an orange (open) or blue (closed) gradient, the
// lines under them on a grey ramp with the subject line dark and bold.
// The "+" or "-" before a date: drawn from x = 3, 12 pixels wide.
constexpr int ProtocolSignWidth = 16;

// Paints the whole row itself and takes only the text from the model. Whether a row is a date or a
// detail line follows from its depth, and the style of a detail line from its position under the
// parent, so the order of children in a protocol entry decides how they look.
class TProtocolDelegate : public QStyledItemDelegate {
public:
  using QStyledItemDelegate::QStyledItemDelegate;

  // Every row is 18 pixels high whatever its font or text. The tree is set to uniform row heights,
  // which holds only while this returns the same height for all rows.
  QSize sizeHint(const QStyleOptionViewItem& o, const QModelIndex& i) const override
  {
    return {QStyledItemDelegate::sizeHint(o, i).width(), 18};
  }

  // The pen, font and brush changes are enclosed in save and restore, because the view uses the
  // same painter for the rows that follow. The early return for an empty rectangle stands before
  // save, so the pair stays balanced.
  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
  {
    const QRect r = option.rect;
    if (r.isEmpty())
      return;
    const bool selected = option.state & QStyle::State_Selected;
    // Top-level rows are the dates, one for each protocol entry; anything with a parent is a
    // detail line.
    const bool date = !index.parent().isValid();
    // The cast is unchecked and holds because the delegate is installed on a QTreeWidget only. A
    // null widget is allowed for below and makes the date row paint as closed.
    auto* tree = static_cast<const QTreeWidget*>(option.widget);
    p->save();
    QFont font = TahomaFont(8);
    if (date) {
      const bool expanded = tree && tree->isExpanded(index);
      // Selection wins over the open or closed state, so a selected date looks the same either way
      // and only its sign and bold font show whether it is open.
      const auto [from, to] = selected   ? std::pair<TColor, TColor>{0xA2E7FF, 0x55ADFF}
                              : expanded ? std::pair<TColor, TColor>{0x98D6FF, 0x70C0FF}
                                         : std::pair<TColor, TColor>{0xFFE9D9, 0xFFD3B1};
      FillGradientV(*p, r, TColorToQColor(from), TColorToQColor(to));
      p->setPen(TColorToQColor(0x7C5E4B));
      p->drawText(QRect(r.left() + 3, r.top() + 2, 12, 12), Qt::AlignCenter,
                  expanded ? QStringLiteral("–") : QStringLiteral("+"));
      font.setBold(expanded);
      p->setPen(Qt::black);
    } else {
      const int child = index.row();
      const int x = r.left();
      // Detail rows start with 8 white pixels, a grey line and then the fill. With the tree's
      // indentation of 19, a first-level line has white at 19 to 26, the line at 27, the fill from
      // 28 and its text from 33.
      p->fillRect(QRect(x, r.top(), 8, r.height()), Qt::white);
      p->setPen(TColorToQColor(0x8E8E8E));
      p->drawLine(x + 8, r.top(), x + 8, r.bottom());
      const QRect fill(x + 9, r.top(), r.width() - 9, r.height());
      if (selected)
        FillGradientV(*p, fill, TColorToQColor(0xDEEFCB), TColorToQColor(0xBDDE98));
      else if (child <= 2)
        FillGradientH(*p, fill, TColorToQColor(0xD7D7D7), TColorToQColor(0xEEEEEE));
      else if (child == 3)
        FillGradientH(*p, fill, TColorToQColor(0x8E8E8E), TColorToQColor(0xE0E0E0));
      else
        p->fillRect(fill, Qt::white);
      // White text is readable only on the dark ramp of row 3. Once selected, that row has the
      // light green fill instead, so it falls back to black and normal weight.
      const bool subject = child == 3 && !selected;
      font.setBold(subject);
      p->setPen(subject ? QColor(Qt::white) : QColor(Qt::black));
    }
    p->setFont(font);
    // Date text begins at 20 to clear the sign, which takes up the pixels from 3 to 14; detail
    // text begins at 14, just past the line at 8.
    const int left = date ? r.left() + 20 : r.left() + 14;
    p->drawText(QRect(left, r.top(), r.width() - (left - r.left()), r.height()), Qt::AlignVCenter | Qt::TextSingleLine,
                index.data().toString());
    p->restore();
  }
};

} // namespace

// Without autoFillBackground a widget need not paint its palette's window colour, so both settings
// belong together. The palette is copied, changed and set back because palette() returns a const
// reference.
void SetMailDialogFrame(QDialog& dialog)
{
  dialog.setFont(TahomaFont(8));
  dialog.setAutoFillBackground(true);
  QPalette pal = dialog.palette();
  pal.setColor(QPalette::Window, TColorToQColor(VistaColors::DialogBack));
  dialog.setPalette(pal);
}

// The layout is created with the dialog as parent, so the dialog owns it and the caller must not
// delete it. Margins and spacing are zero to let title bar, tabs and button bar reach the window's
// edges; a page that wants a margin sets its own.
QVBoxLayout* NewMailWindowColumn(QDialog& dialog, int helpContext)
{
  SetHelpContext(&dialog, helpContext);
  dialog.setWindowTitle(QStringLiteral("E-Mail"));
  SetMailDialogFrame(dialog);
  auto* column = new QVBoxLayout(&dialog);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  return column;
}

// Builds all five pages at once inside one column and connects the handlers at the end, when the
// controls they use exist. No saved data is read here: that waits for FormShow, so each showing
// starts from the files as they are then.
TFormEMail::TFormEMail(QWidget* parent) : QDialog(parent)
{
  setObjectName(QStringLiteral("FormEMail"));
  QVBoxLayout* column = NewMailWindowColumn(*this, HelpContext);

  VTitleMail = new TVistaTitleBar(this);
  VTitleMail->SetCaption(QStringLiteral("E-Mail"));
  VTitleMail->SetLegende(QStringLiteral("Nachrichten und Dateien versenden"));
  VTitleMail->SetStyle(TVistaTitleBar::TStyle::sYELLOW);
  VTitleMail->SetButtomLine(true);
  VTitleMail->setFixedHeight(38);
  column->addWidget(VTitleMail);

  VTabsMail = new TVistaQTabsControl(this);
  VTabsMail->setObjectName(QStringLiteral("VTabsMail"));
  // The position of a caption here is the TabIndex that VTabsMailChange uses to pick a panel. A
  // page added or moved needs the same change in its panels array and in the loop bound of 5.
  VTabsMail->SetTabItems({QStringLiteral("eMail-Konto"), QStringLiteral("Empfänger"), QStringLiteral("Nachricht"),
                          QStringLiteral("Einstellungen"), QStringLiteral("Protokoll")});
  VTabsMail->setFixedHeight(28);
  column->addWidget(VTabsMail);

  auto* middle = new QWidget(this);
  auto* stack = new QVBoxLayout(middle);
  stack->setContentsMargins(12, 8, 12, 8);
  column->addWidget(middle, 1);

  // Account -----------------------------------------------------------------------------
  PanelAccount = new QWidget(middle);
  {
    auto* v = new QVBoxLayout(PanelAccount);
    v->setContentsMargins(0, 0, 0, 0);
    v->addWidget(NoteLabel(PanelAccount, QStringLiteral("Bitte tragen Sie hier die Daten des Absenders ein, die für "
                                                        "das Versenden der Nachricht erforderlich sind.")));
    auto* g = new QGridLayout;
    EditFrom = LabelledEdit(g, 0, QStringLiteral("E-Mail:"), PanelAccount, 100);
    EditFromName = LabelledEdit(g, 1, QStringLiteral("Name:"), PanelAccount, 100);
    EditHost = LabelledEdit(g, 2, QStringLiteral("SMTP-Server:"), PanelAccount, 60);
    VCheckSSL = CrossBox(PanelAccount, QStringLiteral("SSL-Verschlüsselung"));
    VCheckSubmission = CrossBox(PanelAccount, QStringLiteral("Port 587 (Submission)"));
    auto* tls = new QHBoxLayout;
    tls->addWidget(VCheckSSL);
    tls->addSpacing(16);
    tls->addWidget(VCheckSubmission);
    tls->addStretch(1);
    g->addLayout(tls, 3, 1);
    EditUser = LabelledEdit(g, 4, QStringLiteral("Benutzer:"), PanelAccount, 60);
    EditPassword = LabelledEdit(g, 5, QStringLiteral("Passwort:"), PanelAccount, 60);
    EditPassword->setEchoMode(QLineEdit::Password);
    VCheckPassword = CrossBox(PanelAccount, QStringLiteral("Passwort speichern"));
    g->addWidget(VCheckPassword, 6, 1);
    // Empty and hidden until UpdateKeyringNote decides whether there is anything to say about
    // where the password is stored.
    LabelNoKeyring = NoteLabel(PanelAccount, QString());
    LabelNoKeyring->hide();
    g->addWidget(LabelNoKeyring, 7, 1);
    v->addLayout(g);
    btnOExImport = new TVistaQuadButton(PanelAccount);
    btnOExImport->SetCaption(QStringLiteral("Übernahme aus Thunderbird"));
    btnOExImport->setFixedSize(170, 24);
    v->addWidget(btnOExImport, 0, Qt::AlignRight);
    v->addStretch(1);
  }
  // Recipients --------------------------------------------------------------------------
  PanelMailTo = new QWidget(middle);
  {
    auto* v = new QVBoxLayout(PanelMailTo);
    v->setContentsMargins(0, 0, 0, 0);
    v->addWidget(NoteLabel(PanelMailTo, QStringLiteral("Bitte fügen Sie hier die gewünschten Kontakte ein, an welche "
                                                       "die Nachricht gesendet werden soll.")));
    LabelListBoxTo = new QLabel(QStringLiteral("Empfängerliste:"), PanelMailTo);
    v->addWidget(LabelListBoxTo);
    auto* h = new QHBoxLayout;
    ListBoxTo = new TMarlevioMailList(PanelMailTo);
    ListBoxTo->setObjectName(QStringLiteral("ListBoxTo"));
    ListBoxTo->SetItemHeight(35);
    ListBoxTo->setSelectionMode(QAbstractItemView::ExtendedSelection);
    h->addWidget(ListBoxTo, 1);
    auto* buttons = new QVBoxLayout;
    btnToListAdd = SmallButton(PanelMailTo, "MAILBTN_RECIPIENT_ADD", QStringLiteral("Empfänger hinzufügen"));
    btnToListDelete = SmallButton(PanelMailTo, "MAILBTN_RECIPIENT_DELETE", QStringLiteral("Empfänger entfernen"));
    buttons->addWidget(btnToListAdd);
    buttons->addWidget(btnToListDelete);
    buttons->addStretch(1);
    h->addLayout(buttons);
    v->addLayout(h, 1);
    LabelListBoxToCount = new QLabel(RecipientCountText(0), PanelMailTo);
    LabelListBoxToCount->setObjectName(QStringLiteral("LabelListBoxToCount"));
    v->addWidget(LabelListBoxToCount);
  }
  // Message -----------------------------------------------------------------------------
  PanelMailBody = new QWidget(middle);
  {
    auto* v = new QVBoxLayout(PanelMailBody);
    v->setContentsMargins(0, 0, 0, 0);
    auto* g = new QGridLayout;
    EditSubject = LabelledEdit(g, 0, QStringLiteral("Betreff:"), PanelMailBody, 255);
    v->addLayout(g);
    LabelBody = new QLabel(QStringLiteral("Nachricht:"), PanelMailBody);
    v->addWidget(LabelBody);
    auto* h = new QHBoxLayout;
    MemoBody = new QPlainTextEdit(PanelMailBody);
    MemoBody->setObjectName(QStringLiteral("MemoBody"));
    MemoBody->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    h->addWidget(MemoBody, 1);
    auto* b1 = new QVBoxLayout;
    btnBodyOpen = SmallButton(PanelMailBody, "BTN_OPEN", QStringLiteral("Textdatei öffnen"));
    btnBodySave = SmallButton(PanelMailBody, "BTN_SAVE", QStringLiteral("Text speichern"));
    b1->addWidget(btnBodyOpen);
    b1->addWidget(btnBodySave);
    b1->addStretch(1);
    h->addLayout(b1);
    // Message and attachments share the spare height by stretch factors 2 and 1: of 300 free
    // pixels the text row gets about 200 and the attachment row about 100.
    v->addLayout(h, 2);
    auto* a = new QHBoxLayout;
    LabelAttach = new QLabel(QStringLiteral("Dateianhänge:"), PanelMailBody);
    LabelAttachSize = new QLabel(QStringLiteral("0 Byte"), PanelMailBody);
    LabelAttachSize->setObjectName(QStringLiteral("LabelAttachSize"));
    LabelAttachSize->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    a->addWidget(LabelAttach);
    a->addWidget(LabelAttachSize, 1);
    a->addSpacing(30);
    v->addLayout(a);
    auto* h2 = new QHBoxLayout;
    ListBoxAttach = new QListWidget(PanelMailBody);
    ListBoxAttach->setObjectName(QStringLiteral("ListBoxAttach"));
    ListBoxAttach->setSelectionMode(QAbstractItemView::ExtendedSelection);
    h2->addWidget(ListBoxAttach, 1);
    auto* b2 = new QVBoxLayout;
    btnAttachAdd = SmallButton(PanelMailBody, "MAILBTN_ATTACH_ADD", QStringLiteral("Dateianhang wählen"));
    btnAttachDelete = SmallButton(PanelMailBody, "MAILBTN_ATTACH_DELETE", QStringLiteral("Dateianhang entfernen"));
    b2->addWidget(btnAttachAdd);
    b2->addWidget(btnAttachDelete);
    b2->addStretch(1);
    h2->addLayout(b2);
    v->addLayout(h2, 1);
  }
  // Settings ----------------------------------------------------------------------------
  PanelConfig = new QWidget(middle);
  {
    auto* v = new QVBoxLayout(PanelConfig);
    v->setContentsMargins(0, 0, 0, 0);
    v->addWidget(NoteLabel(PanelConfig, QStringLiteral("Um das ordnungsgemäße Versenden der Nachricht zu prüfen, kann "
                                                       "eine Kopie an den Absender gesendet werden.")));
    VCheckReplyTo = CrossBox(PanelConfig, QStringLiteral("Eine Kopie der Nachricht an den Absender schicken"));
    v->addWidget(VCheckReplyTo);
    v->addSpacing(12);
    v->addWidget(NoteLabel(PanelConfig, QStringLiteral("Sie können sich von jedem Empfänger eine Bestätigung über den "
                                                       "Erhalt der gesendeten Nachricht zukommen lassen. Diese "
                                                       "Bestätigung ist allerdings abhängig von der Zustimmung des "
                                                       "Empfängers.")));
    VCheckReceipt = CrossBox(PanelConfig, QStringLiteral("Absender zum Bestätigen des Nachrichtenempfangs auffordern"));
    v->addWidget(VCheckReceipt);
    v->addStretch(1);
  }
  // Protocol ----------------------------------------------------------------------------
  PanelProtocol = new QWidget(middle);
  {
    auto* v = new QVBoxLayout(PanelProtocol);
    v->setContentsMargins(0, 0, 0, 0);
    auto* h = new QHBoxLayout;
    TreeViewProtocol = new QTreeWidget(PanelProtocol);
    TreeViewProtocol->setObjectName(QStringLiteral("TreeViewProtocol"));
    TreeViewProtocol->setHeaderHidden(true);
    TreeViewProtocol->setIndentation(19);
    TreeViewProtocol->setRootIsDecorated(false);
    TreeViewProtocol->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TreeViewProtocol->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // setItemDelegate does not take ownership, so the tree is passed as parent to have the
    // delegate deleted with it.
    TreeViewProtocol->setItemDelegate(new TProtocolDelegate(TreeViewProtocol));
    {
      // The delegate paints every row itself; the indent before a line is the tree's, and
      // must stay white when the line is selected instead of taking the system's highlight.
      QPalette palette = TreeViewProtocol->palette();
      for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
        palette.setColor(group, QPalette::Highlight, Qt::white);
      TreeViewProtocol->setPalette(palette);
    }
    TreeViewProtocol->setUniformRowHeights(true);
    // Both filters are needed: key presses arrive at the tree itself, which has the focus, while
    // mouse presses arrive at its viewport. eventFilter tells the two apart by the watched object.
    TreeViewProtocol->installEventFilter(this);
    TreeViewProtocol->viewport()->installEventFilter(this);
    h->addWidget(TreeViewProtocol, 1);
    auto* b = new QVBoxLayout;
    btnCopyProtocol = SmallButton(PanelProtocol, "BTN_COPY", QStringLiteral("Gewählten Eintrag kopieren"));
    btnDeleteProtocol = SmallButton(PanelProtocol, "BTN_DELETE", QStringLiteral("Gewählten Eintag löschen"));
    btnClearProtocol = SmallButton(PanelProtocol, "MAILBTN_CLEAR", QStringLiteral("Gesamtes Protokoll löschen"));
    b->addWidget(btnCopyProtocol);
    b->addWidget(btnDeleteProtocol);
    b->addWidget(btnClearProtocol);
    b->addStretch(1);
    h->addLayout(b);
    v->addLayout(h, 1);
    VCheckProtocol = CrossBox(PanelProtocol, QStringLiteral("Gesendete Nachrichten protokollieren"));
    VCheckProtocolText = CrossBox(PanelProtocol, QStringLiteral("Nachrichtentext ins Protokoll aufnehmen"));
    v->addWidget(VCheckProtocol);
    v->addWidget(VCheckProtocolText);
  }
  for (QWidget* panel : {PanelAccount, PanelMailTo, PanelMailBody, PanelConfig, PanelProtocol})
    stack->addWidget(panel);

  LabelSendHint = NewButtonHint(this);
  column->addWidget(LabelSendHint);
  TVistaGradPanel* bar = NewDialogButtonBar(this);
  btnHelp = AddBarButton(bar, QStringLiteral("Hilfe"));
  AddBarStretch(bar);
  btnSend = AddBarButton(bar, QStringLiteral("Versenden"));
  btnSend->setToolTip(QStringLiteral("eMail versenden"));
  btnClose = AddBarButton(bar, QStringLiteral("Schließen"));
  btnClose->SetCancel(true);
  column->addWidget(bar);
  resize(514, 478);

  // FormCreate
  Timer1.setInterval(300);
  // Handlers are connected through the guard so that their exceptions end there. The ones below
  // throw on purpose, for example when a file cannot be opened or written, and an exception must
  // not travel through Qt's event loop.
  GuardedConnect(&Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
  GuardedConnect(VTabsMail, &TVistaQTabsControl::OnChange, this, [this] { VTabsMailChange(); });
  GuardedConnect(btnSend, &TVistaQuadButton::OnClick, this, [this] { btnSendClick(); });
  GuardedConnect(btnClose, &TVistaQuadButton::OnClick, this, [this] { btnCloseClick(); });
  GuardedConnect(btnHelp, &TVistaQuadButton::OnClick, this, [this] { btnHelpClick(); });
  GuardedConnect(btnAttachAdd, &TVistaQuadButton::OnClick, this, [this] { btnAttachAddClick(); });
  GuardedConnect(btnAttachDelete, &TVistaQuadButton::OnClick, this, [this] { btnAttachDeleteClick(); });
  GuardedConnect(btnBodyOpen, &TVistaQuadButton::OnClick, this, [this] { btnBodyOpenClick(); });
  GuardedConnect(btnBodySave, &TVistaQuadButton::OnClick, this, [this] { btnBodySaveClick(); });
  GuardedConnect(btnToListAdd, &TVistaQuadButton::OnClick, this, [this] { btnToListAddClick(); });
  GuardedConnect(btnToListDelete, &TVistaQuadButton::OnClick, this, [this] { btnToListDeleteClick(); });
  GuardedConnect(btnOExImport, &TVistaQuadButton::OnClick, this, [this] { btnOExImportClick(); });
  GuardedConnect(btnCopyProtocol, &TVistaQuadButton::OnClick, this, [this] { btnCopyProtocolClick(); });
  GuardedConnect(btnDeleteProtocol, &TVistaQuadButton::OnClick, this, [this] { btnDeleteProtocolClick(); });
  GuardedConnect(btnClearProtocol, &TVistaQuadButton::OnClick, this, [this] { btnClearProtocolClick(); });
  // The two ports with STARTTLS and the one with TLS from the start exclude each other.
  GuardedConnect(VCheckSSL, &TVistaCheckBox::OnClick, this, [this] {
    if (VCheckSSL->Checked())
      SetChecked(VCheckSubmission, false);
  });
  GuardedConnect(VCheckSubmission, &TVistaCheckBox::OnClick, this, [this] {
    if (VCheckSubmission->Checked())
      SetChecked(VCheckSSL, false);
  });
  // Stands after the connections, so a change reported by this call already finds VTabsMailChange
  // connected.
  VTabsMail->SetTabIndex(0);
  // Must be set before the first FormShow, which reads the protocol from this path; the later
  // saves write to the same one.
  MailProtocolFile = AppDir + QStringLiteral("Marlevio.mpr");
}

// Spontaneous show events come from the window system, for instance when a minimised window is
// restored. Running FormShow for those would load the stored account again over whatever the user
// has typed since.
void TFormEMail::showEvent(QShowEvent* e)
{
  QDialog::showEvent(e);
  if (!e->spontaneous())
    Guard([this] { FormShow(); });
}

// When no send is running, QDialog::closeEvent calls reject, which asks about unsaved input. If
// the user declines, the dialog stays visible and QDialog ignores the event by itself.
void TFormEMail::closeEvent(QCloseEvent* e)
{
  // A send in progress runs to its end: the window stays.
  if (FSending) {
    e->ignore();
    return;
  }
  QDialog::closeEvent(e);
}

void TFormEMail::reject()
{
  // Escape and the window's close button come here.
  Guard([this] {
    if (MayClose())
      QDialog::reject();
  });
}

// QDialog's accept and reject both end in done, as does btnCloseClick, so this is the one place
// that saves on the way out. An exception from FormClose is caught by the guard; otherwise
// QDialog::done would be skipped and the window could not be closed.
void TFormEMail::done(int result)
{
  if (FSending)
    return;
  Guard([this] { FormClose(); });
  QDialog::done(result);
}

// Returning true swallows the event, which happens only for keys that TreeViewProtocolKeyDown has
// dealt with. The result comes back through a variable because the call runs inside Guard; if it
// throws, taken stays false and the tree handles the key as usual.
bool TFormEMail::eventFilter(QObject* watched, QEvent* e)
{
  if (watched == TreeViewProtocol && e->type() == QEvent::KeyPress) {
    bool taken = false;
    Guard([&] { taken = TreeViewProtocolKeyDown(static_cast<QKeyEvent*>(e)->key()); });
    if (taken)
      return true;
  }
  if (e->type() == QEvent::MouseButtonPress && watched->parent() == TreeViewProtocol) {
    // The sign before a date opens and closes its entry, as a tree's own button would;
    // the press goes on and selects the entry as well.
    const auto* m = static_cast<QMouseEvent*>(e);
    QTreeWidgetItem* item = TreeViewProtocol->itemAt(m->position().toPoint());
    // Only a left press on a date row counts, and only within 16 pixels of the row's left edge: at
    // 10 the entry opens or closes, at 16 the press merely selects. The distance is measured from
    // the item's own rectangle.
    if (m->button() == Qt::LeftButton && item && !item->parent() &&
        m->position().x() - TreeViewProtocol->visualItemRect(item).left() < ProtocolSignWidth)
      item->setExpanded(!item->isExpanded());
  }
  return QDialog::eventFilter(watched, e);
}

// Call this before the window is shown to preset several recipients. If ContactMailStr is not
// empty, FormShow replaces the list with that single contact.
void TFormEMail::SetGroupMailList(const QStringList& mailList)
{
  ListBoxTo->SetItems(mailList);
  UpdateRecipientCount();
}

// Runs at every showing, and the order matters: EnableMailControls(true) switches on buttons that
// may have nothing to act on, and the direct call of Timer1Timer at the end corrects that at once
// instead of 300 ms later.
void TFormEMail::FormShow()
{
  FClosed = false;
  LoadMailSettings();
  LoadMailAccount();
  LoadMailProtocol();
  if (FormProgress) {
    FormProgress->PanelProgress->SetCaption(QStringLiteral("Ihre Nachricht wird versendet..."));
    FormProgress->hide();
  }
  EnableMailControls(true);
  UpdateAttachSize();
  // The starting state is recorded only once, so a message left unsaved at an earlier closing
  // still counts as unsaved when the same window is shown again. Recipients are not part of it,
  // and a preset contact therefore raises no question at the close.
  if (!FKeptInputs)
    FKeptInputs = MessageInputs();
  if (!ContactMailStr.isEmpty())
    ListBoxTo->SetItems({ContactMailStr});
  UpdateRecipientCount();
  Timer1Timer();
  Timer1.start();
}

// FClosed makes a second call do nothing, so settings and account are saved once per showing;
// FormShow resets it. The settings are written first, and if that throws, the account is not
// written either.
void TFormEMail::FormClose()
{
  if (FClosed)
    return;
  FClosed = true;
  Timer1.stop();
  if (FormProgress)
    FormProgress->hide();
  // A failed save is told, and the window closes all the same.
  try {
    SaveMailSettings();
    SaveMailAccount();
  } catch (const std::exception& e) {
    ShowMessageBox(ErrorMessage(e), MB::ICONSTOP, MB::OK);
  }
}

namespace {

// Where the text stands among MessageInputs: after the subject, before the attachments.
constexpr qsizetype EMailUnitBodyInput = 1;

} // namespace

// The order is fixed: subject, text, then one string per attachment, so a mail with two files
// gives four strings. EMailUnitBodyInput names the place of the text and must follow any change
// here.
QStringList TFormEMail::MessageInputs() const
{
  // The account and the settings are kept by the closing itself, and the recipients come
  // back from the contacts; the message itself exists nowhere else.
  QStringList inputs{EditSubject->text(), MemoBody->toPlainText()};
  for (int i = 0; i < ListBoxAttach->count(); ++i)
    inputs << ListBoxAttach->item(i)->text();
  return inputs;
}

// Before the first FormShow there is no recorded state, and nothing counts as unsaved. The
// comparison is exact, so attaching a file and removing it again leads back to false.
bool TFormEMail::MessageUnsaved() const { return FKeptInputs && *FKeptInputs != MessageInputs(); }

// Looks at the text alone, since opening a text file replaces nothing else. An empty text has
// nothing to lose and is never reported, even when the kept one was not empty.
bool TFormEMail::BodyUnsaved() const
{
  const QString body = MemoBody->toPlainText();
  return FKeptInputs && !body.isEmpty() && FKeptInputs->value(EMailUnitBodyInput) != body;
}

// The check is passed as a function, not as a value, so it can be evaluated again after the save:
// a save dialog that was cancelled leaves FKeptInputs as it was, and MessageUnsaved still answers
// true.
bool TFormEMail::MayClose()
{
  if (FSending)
    return false;
  return MayCloseUnsaved(QString::fromUtf8(MailCloseQuestion), [this] { btnBodySaveClick(); },
                         [this] { return MessageUnsaved(); });
}

// True means that nothing typed is left unsaved. A cancelled save dialog raises no error, so the
// guard alone would not notice it; the second check does.
bool TFormEMail::StoreTypedInput()
{
  // A send under way runs to its end first (its progress is on screen); the session goes
  // on meanwhile rather than open a save dialog inside the transfer.
  if (FSending)
    return false;
  // A text file that cannot be written has said so in its box; the session goes on.
  return Guard([this] { btnBodySaveClick(); }) && !MessageUnsaved();
}

TMailSendFields TFormEMail::SendFields() const
{
  return {EditSubject->text(), EditFrom->text(), EditFromName->text(), EditHost->text(),
          EditUser->text(),    EditPassword->text(), ListBoxTo->count()};
}

// The leading :: is needed because this method hides the free function of the same name. Button,
// hint and btnSendClick all judge by the same SendFields, so they cannot disagree about what is
// missing.
bool TFormEMail::CanSendMail() const { return ::CanSendMail(SendFields()); }

// Polls the controls instead of reacting to their signals, so a change shows after 300 ms at the
// latest. btnSendClick stops the timer for the transfer, because a tick would enable the delete
// buttons again while the lists are meant to be locked.
void TFormEMail::Timer1Timer()
{
  SetEnabledIfChanged(btnToListDelete, !ListBoxTo->SelectedRows().isEmpty());
  SetEnabledIfChanged(btnAttachDelete, !ListBoxAttach->selectedItems().isEmpty());
  // The current item alone is not enough: a tree can have a current row that is not selected.
  // SelectedProtocolEntry applies the same test, so the buttons are enabled exactly when it finds
  // an entry.
  const bool node = TreeViewProtocol->currentItem() && TreeViewProtocol->currentItem()->isSelected();
  SetEnabledIfChanged(btnCopyProtocol, node);
  SetEnabledIfChanged(btnDeleteProtocol, node);
  SetEnabledIfChanged(btnClearProtocol, TreeViewProtocol->topLevelItemCount() > 0);
  SetEnabledIfChanged(VCheckProtocolText, VCheckProtocol->Checked());
  SetEnabledIfChanged(btnSend, !FSending && CanSendMail());
  // Why it is grey, while a field is missing (not while a send runs).
  const QString hint = FSending ? QString() : MailSendHint(SendFields());
  if (LabelSendHint->text() != hint)
    LabelSendHint->setText(hint);
}

void TFormEMail::VTabsMailChange()
{
  // The order must match the captions given to SetTabItems. An index outside 0 to 4, such as -1
  // for no tab, hides all pages and shows none.
  const QWidget* panels[] = {PanelAccount, PanelMailTo, PanelMailBody, PanelConfig, PanelProtocol};
  const int index = VTabsMail->TabIndex();
  // The others hidden first: for a moment two pages shown would ask the layout for both
  // heights, and the window would grow each time it changes pages.
  for (int i = 0; i < 5; ++i)
    if (i != index)
      const_cast<QWidget*>(panels[i])->setVisible(false);
  if (index >= 0 && index < 5)
    const_cast<QWidget*>(panels[index])->setVisible(true);
}

// Locks or frees what could change the message or close the window during a send. With true it
// also enables the delete buttons and btnSend regardless of selection and fields, which is why the
// callers run or start Timer1 afterwards.
void TFormEMail::EnableMailControls(bool value)
{
  for (QWidget* w : std::initializer_list<QWidget*>{EditSubject, LabelBody, MemoBody, LabelAttach, ListBoxAttach,
                                                   ListBoxTo, LabelListBoxTo, LabelListBoxToCount, EditFrom,
                                                   EditFromName, EditHost, EditUser, EditPassword})
    w->setEnabled(value);
  for (TVistaControl* c : std::initializer_list<TVistaControl*>{btnBodyOpen, btnBodySave, btnAttachAdd, btnAttachDelete,
                                                               btnToListAdd, btnToListDelete, VCheckSSL,
                                                               VCheckSubmission, btnSend, btnClose})
    c->SetEnabled(value);
  VCheckPassword->SetEnabled(value);
}

void TFormEMail::btnSendClick()
{
  // Up to 300 ms may have passed since the last tick. The refresh brings the buttons and the hint
  // up to date, and the test below then reads the fields themselves, not the state of the button.
  Timer1Timer();
  if (FSending || !CanSendMail())
    return;
  // Only a desktop without any network is refused here: with a local network the server
  // may well be on it, and what goes wrong is told by the server or the connection.
  if (!AnyNetwork()) {
    PlayWarningSound();
    ShowMessageBox(QStringLiteral("Bitte stellen Sie eine Verbindung mit dem Internet her!"), MB::ICONINFORMATION,
                   MB::OK);
    return;
  }
  Timer1.stop();
  // Set before any events are processed: from here on done, closeEvent and MayClose refuse, so the
  // window cannot close underneath the running SendMail.
  FSending = true;
  EnableMailControls(false);
  // Gives the greyed controls a chance to be painted before the transfer occupies this thread.
  // User input is held back, so no second click gets in.
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  try {
    SendMail();
  } catch (...) {
    FSending = false;
    EnableMailControls(true);
    Timer1.start();
    throw;
  }
  FSending = false;
  EnableMailControls(true);
  if (FormProgress)
    FormProgress->hide();
  Timer1Timer();
  Timer1.start();
}

// Collects the fields into a draft, has it checked, builds the message and transfers it while
// SMTPMailWork moves the progress bar. Refusals and server errors are shown here and end in a
// normal return; the protocol entry and the new kept state come only after the server has accepted
// the message.
void TFormEMail::SendMail()
{
  TMailDraft draft;
  draft.From = EditFrom->text();
  draft.FromName = EditFromName->text();
  draft.Subject = EditSubject->text();
  // toPlainText separates lines with a plain line feed, so this gives one string per line. An
  // empty text gives a single empty line, not an empty list.
  draft.Body = MemoBody->toPlainText().split(QLatin1Char('\n'));
  draft.Recipients = ListBoxTo->Items();
  draft.CopyToSender = VCheckReplyTo->Checked();
  draft.Receipt = VCheckReceipt->Checked();
  for (int i = 0; i < ListBoxAttach->count(); ++i)
    draft.Attachments << ListBoxAttach->item(i)->text();
  // Bad addresses and line breaks are refused before any connection.
  if (const auto refusal = CheckMailDraft(draft)) {
    Services().Messages->Beep();
    ShowMessageBox(QStringLiteral("Fehler beim Versenden der Nachricht!\n") + *refusal, MB::ICONSTOP, MB::OK);
    return;
  }
  const TBuiltMail mail = BuildMailMessage(draft, ClockNow(), NewMailBoundary(), NewMessageId(draft.From));
  TMailSettings settings;
  settings.SSL = VCheckSSL->Checked();
  settings.Submission = VCheckSubmission->Checked();
  TSmtpEndpoint endpoint{EditHost->text().trimmed(), SmtpPort(settings), QString(), QString()};
  // An optional hook that may change host or port just before the connection; when it is not set,
  // the endpoint stays as built from the fields.
  if (AdjustEndpoint)
    AdjustEndpoint(endpoint);
  SMTPMailWorkBegin(mail.TotalSize);
  // Taken before the transfer, so that a refusal or an acceptance is recorded for the login that
  // was really used.
  const TLogin login = CurrentLogin();
  const TSmtpResult result = SendSmtpMail(endpoint, {EditUser->text(), EditPassword->text()}, mail,
                                          [this](std::int64_t done, std::int64_t) { SMTPMailWork(done); });
  SMTPMailWorkEnd();
  // Who did not get it, as the user knows them, with the server's words.
  QStringList notReceived;
  QString refusedLines;
  // Index refers to the recipients of the envelope, and EnvelopeRecipientText turns it back into
  // the text the user knows. The names alone go to the protocol, the names with the server's
  // replies into the message box.
  for (const TSmtpRefusal& r : result.Refused) {
    const QString who = EnvelopeRecipientText(draft, r.Index);
    notReceived << who;
    refusedLines += QStringLiteral("\n") + who + QStringLiteral("\n    Server: ") + r.Reply;
  }
  if (!result.Ok) {
    QString text = result.Error;
    // Every recipient refused: the list says who. (Refused ones before another failure
    // got nothing either; that failure is what the box tells.)
    if (!result.Refused.isEmpty() && result.Refused.size() == mail.EnvelopeTo.size())
      text = (mail.EnvelopeTo.size() == 1 ? QStringLiteral("Der Server hat den Empfänger abgelehnt:")
                                          : QStringLiteral("Der Server hat alle Empfänger abgelehnt, die Nachricht "
                                                           "wurde an niemanden versendet:")) +
             refusedLines;
    if (result.LoginRefused) {
      FRefusedLogin = login;
      if (VCheckPassword->Checked())
        text += QStringLiteral("\nDas abgelehnte Passwort wird nicht gespeichert.");
    }
    Services().Messages->Beep();
    ShowMessageBox(QStringLiteral("Fehler beim Versenden der Nachricht!\n") + text, MB::ICONSTOP, MB::OK);
    return;
  }
  // The server took this login: it may be kept.
  if (FRefusedLogin == login)
    FRefusedLogin.reset();
  // The message is on its way (to some at least, whom the box below names): closing now
  // loses nothing the protocol and the recipients' mailboxes do not hold.
  FKeptInputs = MessageInputs();
  // The entry takes the time the message went out, not the time the box below is closed;
  // the file is written after the box, so a protocol that cannot be written is told after
  // the user knows the message is on its way.
  const bool protocol = VCheckProtocol->Checked();
  if (protocol)
    AddProtocolEntry(notReceived);
  Services().Messages->Beep();
  if (result.Refused.isEmpty())
    ShowMessageBox(QStringLiteral("Die Nachricht wurde erfolgreich versendet."), MB::ICONINFORMATION, MB::OK);
  else
    ShowMessageBox(QStringLiteral("Die Nachricht wurde versendet, aber nicht an alle Empfänger.\n\n"
                                  "Der Server hat diese Empfänger abgelehnt, sie haben die Nachricht nicht erhalten:") +
                       refusedLines,
                   MB::ICONEXCLAMATION, MB::OK);
  if (protocol)
    SaveMailProtocol();
}

// Host and user are cut to 60 characters, the same length SaveMailAccount stores, so the
// comparison with FRefusedLogin is between equal forms. A change to any of the three parts makes
// it a different login, and its password may be stored again.
TFormEMail::TLogin TFormEMail::CurrentLogin() const
{
  return {EditHost->text().left(60), EditUser->text().left(60), EditPassword->text()};
}

// Sets the scale to the size of the finished mail. Should that be zero or less, it is estimated
// from the characters of the text plus the file sizes, where a negative size counts as 0: 200
// characters with files of 1000 and -1 give 1200.
void TFormEMail::SMTPMailWorkBegin(std::int64_t workCountMax)
{
  if (!FormProgress)
    return;
  FormProgress->ProgressScale->SetMin(0);
  FormProgress->ProgressScale->SetPosition(0);
  std::int64_t max = workCountMax;
  if (max <= 0) {
    max = MemoBody->toPlainText().size();
    for (int i = 0; i < ListBoxAttach->count(); ++i)
      max += std::max<std::int64_t>(0, FileSizeByName(ListBoxAttach->item(i)->text()));
  }
  FormProgress->ProgressScale->SetMax(max);
  FormProgress->ShowOver(this);
}

// The transfer runs on this thread, so the window would not repaint without the events processed
// here; input stays excluded to keep the user from starting anything meanwhile. Counts at or above
// the maximum are ignored: with a maximum of 1000, 999 moves the bar and 1000 does not.
void TFormEMail::SMTPMailWork(std::int64_t workCount)
{
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  if (FormProgress && workCount < FormProgress->ProgressScale->Max())
    FormProgress->ProgressScale->SetPosition(workCount);
}

void TFormEMail::SMTPMailWorkEnd()
{
  if (FormProgress)
    FormProgress->hide();
}

void TFormEMail::btnCloseClick()
{
  if (MayClose())
    done(MR::Cancel);
}

void TFormEMail::btnHelpClick() { ShowHelpTopic(HelpContext); }

void TFormEMail::btnAttachAddClick()
{
  if (!Services().FileLists)
    return;
  const QStringList files = Services().FileLists->GetOpenFileNames(
      this, QStringLiteral("Dateinanhang wählen..."), DocDir, QStringLiteral("Alle Dateien (*.*)|*.*"));
  QStringList present;
  for (int i = 0; i < ListBoxAttach->count(); ++i)
    present << ListBoxAttach->item(i)->text();
  // Each accepted file is added to present as well, so a name that occurs twice in one selection
  // is also taken once. Names are compared exactly, and folders or files that do not exist are
  // passed over.
  for (const QString& f : files)
    if (!present.contains(f) && QFileInfo(f).isFile()) {
      ListBoxAttach->addItem(f);
      present << f;
    }
  UpdateAttachSize();
}

void TFormEMail::btnAttachDeleteClick()
{
  PlayWarningSound();
  if (ShowMessageBox(QStringLiteral("Gewählte Dateien aus der Liste entfernen?"), MB::ICONQUESTION, MB::YESNO) != ID::YES)
    return;
  // Goes from the last row to the first, because takeItem moves up the rows below the one removed;
  // going forward would skip the neighbour of each deleted row. takeItem hands over ownership,
  // hence the delete.
  for (int i = ListBoxAttach->count() - 1; i >= 0; --i)
    if (ListBoxAttach->item(i)->isSelected())
      delete ListBoxAttach->takeItem(i);
  UpdateAttachSize();
}

// Has to be called after every change to ListBoxAttach. Sizes are read from disk each time, and a
// negative one counts as 0 so that it cannot reduce the sum of the others.
void TFormEMail::UpdateAttachSize()
{
  if (ListBoxAttach->count() == 0) {
    LabelAttachSize->setText(QStringLiteral("0 Byte"));
    return;
  }
  std::int64_t sum = 0;
  for (int i = 0; i < ListBoxAttach->count(); ++i)
    sum += std::max<std::int64_t>(0, FileSizeByName(ListBoxAttach->item(i)->text()));
  LabelAttachSize->setText(FileSizeText(sum));
}

void TFormEMail::btnBodyOpenClick()
{
  const QString file = Services().FileDialogs->GetOpenFileName(this, QStringLiteral("Nachricht öffnen..."), DocDir,
                                                              QStringLiteral("Textdatei (*.txt)|*.txt"));
  if (file.isEmpty())
    return;
  // The same question as at the close: "Ja" saves first and loads only once the text is
  // kept, "Abbrechen" and a save cancelled or failed keep the typed text.
  if (!MayCloseUnsaved(QString::fromUtf8(MailReplaceQuestion), [this] { btnBodySaveClick(); },
                       [this] { return BodyUnsaved(); }))
    return;
  // The file is read completely before the editor is touched, so one that cannot be opened leaves
  // the typed text in place.
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly))
    throw EFOpenError(file, f.errorString());
  QString text = DecodeTextFile(f.readAll());
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  MemoBody->setPlainText(text);
  // That text is kept in its file: a close loses only what is typed over it or beside it.
  if (FKeptInputs)
    (*FKeptInputs)[EMailUnitBodyInput] = MemoBody->toPlainText();
}

// Returns quietly when the user cancels or declines to overwrite, and throws when writing fails.
// In each of those cases FKeptInputs stays unchanged, and from that MayClose, StoreTypedInput and
// btnBodyOpenClick see that nothing was saved.
void TFormEMail::btnBodySaveClick()
{
  const QString file = GetSaveFileNameWithFilter(this, QStringLiteral("Nachricht speichern..."), DocDir,
                                                 QStringLiteral("Textdatei (*.txt)|*.txt"));
  if (file.isEmpty())
    return;
  if (QFileInfo::exists(file)) {
    PlayWarningSound();
    if (ShowMessageBox(QStringLiteral("Es existiert bereits eine Datei unter diesem Namen!\nSoll diese Datei "
                                      "überschrieben werden?"),
                       MB::ICONEXCLAMATION, MB::YESNO) != ID::YES)
      return;
  }
  TWin1252Fit fit;
  // The text is fitted to Windows-1252 before it is encoded, and fit counts the characters that
  // had to be replaced. Line ends become CR LF only in this copy; the editor keeps its own text.
  QString text = FitToWin1252(MemoBody->toPlainText(), &fit);
  text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
  if (const QString reason = SafeSaveFile(file, ToWin1252(text)); !reason.isEmpty())
    throw EFCreateError(file, reason);
  // Records the whole state, subject and attachments included, so MessageUnsaved turns false after
  // a successful save; StoreTypedInput depends on that.
  FKeptInputs = MessageInputs();
  if (fit.Replaced > 0)
    ShowMessageBox(Win1252FitNotice(fit, TFitPlace::TextFile), MB::ICONINFORMATION, MB::OK);
}

void TFormEMail::UpdateRecipientCount() { LabelListBoxToCount->setText(RecipientCountText(ListBoxTo->count())); }

void TFormEMail::btnToListAddClick()
{
  TFormEMailAdd picker(this);
  if (Services().Dialogs->RunModal(picker) != MR::OK)
    return;
  for (const QString& item : picker.ChosenItems())
    if (ListBoxTo->IndexOfText(item) < 0)
      ListBoxTo->addItem(item);
  UpdateRecipientCount();
}

void TFormEMail::btnToListDeleteClick()
{
  PlayWarningSound();
  if (ShowMessageBox(QStringLiteral("Gewählte Empfänger aus der Liste entfernen?"), MB::ICONQUESTION, MB::YESNO) !=
      ID::YES)
    return;
  const QList<int> rows = ListBoxTo->SelectedRows();
  // Walks the rows backwards: with 1 and 3 selected, 3 goes first and row 1 is still where it was.
  // Removing 1 first would move the other one to 2.
  for (auto it = rows.rbegin(); it != rows.rend(); ++it)
    delete ListBoxTo->takeItem(*it);
  UpdateRecipientCount();
}

void TFormEMail::btnOExImportClick()
{
  TFormOExImport import(this);
  if (Services().Dialogs->RunModal(import) != MR::OK)
    return;
  EditFrom->setText(import.OExImportData[0]);
  EditFromName->setText(import.OExImportData[1]);
  EditHost->setText(import.OExImportData[3]);
  EditUser->setText(import.OExImportData[4]);
  // The stored password belonged to the former login, and the import sets none here, so the user
  // has to type the one for the new account.
  EditPassword->clear();
  // An account that names its port brings it; otherwise the boxes stay as they were.
  if (import.OExImportPort == 465 || import.OExImportPort == 587 || import.OExImportPort == 25) {
    // 465 checks SSL and clears Submission, 587 does the reverse, and 25 clears both.
    SetChecked(VCheckSSL, import.OExImportPort == 465);
    SetChecked(VCheckSubmission, import.OExImportPort == 587);
  }
}

void TFormEMail::LoadMailSettings()
{
  const TMailSettings s = LoadMailSettingsFile();
  SetChecked(VCheckPassword, s.Check);
  SetChecked(VCheckReplyTo, s.Reply);
  SetChecked(VCheckReceipt, s.Receipt);
  SetChecked(VCheckProtocol, s.Proto);
  SetChecked(VCheckProtocolText, s.Protex);
  SetChecked(VCheckSSL, s.SSL);
  // The two boxes exclude each other; should the file have both set, SSL wins.
  SetChecked(VCheckSubmission, s.Submission && !s.SSL);
}

void TFormEMail::SaveMailSettings()
{
  TMailSettings s;
  s.Check = VCheckPassword->Checked();
  s.Reply = VCheckReplyTo->Checked();
  s.Receipt = VCheckReceipt->Checked();
  s.Proto = VCheckProtocol->Checked();
  s.Protex = VCheckProtocolText->Checked();
  s.SSL = VCheckSSL->Checked();
  s.Submission = VCheckSubmission->Checked();
  SaveMailSettingsFile(s);
}

// Three outcomes: without a keyring the note says so; with a keyring but a password still in
// OwnData it says the keyring refused it; otherwise it is hidden. Call it after OwnData has been
// brought up to date, as LoadMailAccount does.
void TFormEMail::UpdateKeyringNote()
{
  FKeyring = Services().Keyring && Services().Keyring->Available();
  // A password the keyring did not take stays in the record; the note says where it is.
  if (!FKeyring)
    LabelNoKeyring->setText(QString::fromUtf8(NoKeyringNote));
  else if (!OwnData.Password.isEmpty())
    LabelNoKeyring->setText(QString::fromUtf8(KeyringRefusedNote));
  LabelNoKeyring->setVisible(!FKeyring || !OwnData.Password.isEmpty());
}

void TFormEMail::LoadMailAccount()
{
  LoadOwnData();
  bool changed = false;
  // Fetches the password from the keyring or the record and may alter OwnData on the way. Only
  // then is the record written back, and the note below judges by the altered one.
  const QString password = TakeMailPassword(OwnData, Services().Keyring, changed);
  if (changed)
    SaveOwnData();
  UpdateKeyringNote();
  EditFrom->setText(OwnData.From);
  EditFromName->setText(OwnData.FromName);
  EditHost->setText(OwnData.Host);
  EditUser->setText(OwnData.User);
  EditPassword->setText(password);
}

// Reads the record afresh, replaces the mail fields, settles the password and writes it back. The
// notices come last, so the data is already stored when a box opens.
void TFormEMail::SaveMailAccount()
{
  // The other own-data fields go back as the file holds them now.
  LoadOwnData();
  OwnData.From = EditFrom->text().left(100);
  OwnData.FromName = EditFromName->text().left(100);
  OwnData.Host = EditHost->text().left(60);
  OwnData.User = EditUser->text().left(60);
  // A password the server has just refused stays out: the keyring (or the record) keeps
  // what it held, which is the one that worked. Forgetting still forgets.
  bool refused = false;
  // The password step is skipped only when saving is wanted and this very login was refused. With
  // the box unchecked KeepMailPassword runs in any case, and with no refusal recorded the
  // comparison is false.
  if (!(VCheckPassword->Checked() && FRefusedLogin == CurrentLogin()))
    refused = KeepMailPassword(OwnData, Services().Keyring, VCheckPassword->Checked(), EditPassword->text()) ==
              TMailPasswordKept::Refused;
  TWin1252Fit fit;
  FitRecordTexts(OwnData, fit);
  SaveOwnData();
  ShowSaveFitNotice(fit, TFitPlace::MailAccount);
  if (refused)
    ShowMessageBox(QString::fromUtf8(MailPasswordRefusedText), MB::ICONEXCLAMATION, MB::OK);
}

// Changes only the list in memory and the tree; the caller writes the file with SaveMailProtocol.
// New entries go to the end, and the text is copied only if the user wants it in the protocol.
void TFormEMail::AddProtocolEntry(const QStringList& notReceived)
{
  TProtocolSend s;
  s.When = ClockNow();
  s.From = EditFrom->text();
  s.FromName = EditFromName->text();
  s.Recipients = ListBoxTo->Items();
  for (int i = 0; i < ListBoxAttach->count(); ++i)
    s.Attachments << ListBoxAttach->item(i)->text();
  s.Subject = EditSubject->text();
  s.NotReceived = notReceived;
  s.KeepBody = VCheckProtocolText->Checked();
  if (s.KeepBody)
    s.Body = MemoBody->toPlainText().split(QLatin1Char('\n'));
  FProtocol.push_back(MakeProtocolEntry(s));
  FillProtocolTree();
}

void TFormEMail::SaveMailProtocol() { SaveMailProtocolFile(MailProtocolFile, FProtocol); }

void TFormEMail::LoadMailProtocol()
{
  // Emptied and redrawn before reading, so that a file that cannot be read leaves an empty tree
  // and not the entries of an earlier showing.
  FProtocol.clear();
  FillProtocolTree();
  FProtocol = LoadMailProtocolFile(MailProtocolFile);
  FillProtocolTree();
}

// Rebuilds the tree from FProtocol, with which selection and open entries are lost. Top-level rows
// are created in the order of FProtocol; SelectedProtocolEntry relies on row n being entry n, so
// the tree must not be sorted.
void TFormEMail::FillProtocolTree()
{
  TreeViewProtocol->setUpdatesEnabled(false);
  TreeViewProtocol->clear();
  // A std::function and not auto, because the lambda calls itself for the children of each node.
  // Passing the parent to the constructor both inserts the item and gives it its owner.
  std::function<void(QTreeWidgetItem*, const TProtocolNode&)> addChildren = [&](QTreeWidgetItem* item,
                                                                              const TProtocolNode& node) {
    for (const TProtocolNode& c : node.Children)
      addChildren(new QTreeWidgetItem(item, {c.Text}), c);
  };
  for (const TProtocolNode& root : FProtocol)
    addChildren(new QTreeWidgetItem(TreeViewProtocol, {root.Text}), root);
  TreeViewProtocol->setUpdatesEnabled(true);
}

// Gives the index into FProtocol for the selected row, or -1 if none is selected. A detail line
// counts for its entry: with the subject line of the third date selected, the result is 2.
int TFormEMail::SelectedProtocolEntry() const
{
  QTreeWidgetItem* item = TreeViewProtocol->currentItem();
  if (!item || !item->isSelected())
    return -1;
  while (item->parent())
    item = item->parent();
  return TreeViewProtocol->indexOfTopLevelItem(item);
}

// Returns whether the key was used up. Enter opens or closes a date and is passed on elsewhere;
// Space does the same on a date but is also swallowed on a detail line; Delete asks and removes
// the whole entry, even from one of its detail lines.
bool TFormEMail::TreeViewProtocolKeyDown(int key)
{
  QTreeWidgetItem* item = TreeViewProtocol->currentItem();
  const bool selected = item && item->isSelected();
  if (key == Qt::Key_Return || key == Qt::Key_Enter) {
    if (selected && !item->parent())
      item->setExpanded(!item->isExpanded());
    return selected && !item->parent();
  }
  if (key == Qt::Key_Space) {
    if (!selected)
      return false;
    if (!item->parent())
      item->setExpanded(!item->isExpanded());
    return true;
  }
  if (key == Qt::Key_Delete && selected) {
    btnDeleteProtocolClick();
    return true;
  }
  return false;
}

void TFormEMail::btnCopyProtocolClick()
{
  const int entry = SelectedProtocolEntry();
  // The index comes from the tree and is checked against the list before at is called, which would
  // throw otherwise.
  if (entry < 0 || entry >= int(FProtocol.size()))
    return;
  QApplication::clipboard()->setText(ProtocolEntryText(FProtocol.at(entry)));
}

void TFormEMail::btnDeleteProtocolClick()
{
  const int entry = SelectedProtocolEntry();
  if (entry < 0 || entry >= int(FProtocol.size()))
    return;
  PlayWarningSound();
  if (ShowMessageBox(ProtocolDeleteQuestion(FProtocol.at(entry)), MB::ICONQUESTION, MB::YESNO) != ID::YES)
    return;
  // Works on a copy: if writing throws, FProtocol and the tree still show what the file holds.
  TMailProtocol changed = FProtocol;
  changed.erase(changed.begin() + entry);
  // The tree changes only once the file took the change.
  SaveMailProtocolFile(MailProtocolFile, changed);
  FProtocol = changed;
  FillProtocolTree();
}

void TFormEMail::btnClearProtocolClick()
{
  PlayWarningSound();
  if (ShowMessageBox(QStringLiteral("Sollen das gesamte Protokoll gelöscht werden?"), MB::ICONQUESTION, MB::YESNO) !=
      ID::YES)
    return;
  // The empty protocol is written first here too, so an error while writing leaves list and tree
  // as they were.
  SaveMailProtocolFile(MailProtocolFile, {});
  FProtocol.clear();
  FillProtocolTree();
}
