// The contacts tab: the contact tool bar with its buttons, the details pane, the contact
// list over the contact log, and the groups pane; the commands of new, edit and delete and
// of the tool bar's exchange and communication buttons.
#include "MarlevioUnit.h"

#include "BirthdayUnit.h"
#include "ConTermsUnit.h"
#include "ContactCardUnit.h"
#include "ContactRules.h"
#include "ContactUnit.h"
#include "DialConnectUnit.h"
#include "EMailUnit.h"
#include "Errors.h"
#include "FolderWait.h"
#include "FuncUnit.h"
#include "GraphUnit.h"
#include "GroupRules.h"
#include "Guard.h"
#include "KVTMailLabel.h"
#include "KVTSnapLine.h"
#include "KVTUrlLabel.h"
#include "KVT_Utils.h"
#include "LetterUnit.h"
#include "MarlevioGroupsTree.h"
#include "MarlevioListView.h"
#include "MarlevioMeetList.h"
#include "PaneSplitter.h"
#include "PhotoEntries.h"
#include "PreviewUnit.h"
#include "PrintUnit.h"
#include "Services.h"
#include "ShowMapsUnit.h"
#include "TermFieldChecks.h"
#include "VarUnit.h"
#include "VistaCap.h"
#include "VistaCheckBox.h"
#include "VistaDraw.h"
#include "VistaMenu.h"
#include "VistaPopMenu.h"
#include "VistaPopupMenu.h"
#include "VistaQuadButton.h"
#include "VistaSimpleToolBar.h"
#include "VistaTitleBar.h"
#include "VistaToolButton16.h"
#include "VistaToolButton32.h"
#include "WheelScrollBox.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStringList>
#include <QThread>
#include <QVBoxLayout>

#include <exception>
#include <functional>

namespace {

// What the box says when the pane cannot show a contact's photo: the reason, and for a
// damaged picture what the user can do about it.
QString ContactPhotoFailureText(const std::exception& e)
{
  QString text = ErrorMessage(e);
  if (dynamic_cast<const EPhotoDamaged*>(&e))
    text += QStringLiteral(" Unter „Kontaktdaten bearbeiten“ (Alt+E) können Sie mit „Foto öffnen“ oder "
                           "„Foto einfügen“ ein neues Foto wählen oder es mit „Foto entfernen“ entfernen.");
  return text;
}

constexpr char SearchNotFoundText[] = "Der Suchbegriff wurde nicht gefunden.";
constexpr char NoInternetText[] = "Bitte stellen Sie eine Verbindung mit dem Internet her!";
constexpr int SortColumns[] = {-1, 0, 2, 3, 8};
// How long the selection handler tries again while another program holds the file.
constexpr int ContactLoadRetryMs = 1000;
// From this many contacts on the start-up fill of the list waits for the first paint.
constexpr int KontakteDeferredRows = 500;

// Runs a handler for the events of one widget; true from the handler ends the event.
class TEventHook : public QObject {
public:
  TEventHook(QObject* watched, std::function<bool(QEvent*)> handler)
      : QObject(watched), FHandler(std::move(handler))
  {
    watched->installEventFilter(this);
  }

protected:
  bool eventFilter(QObject*, QEvent* e) override
  {
    bool handled = false;
    Guard([&] { handled = FHandler(e); });
    return handled;
  }

private:
  std::function<bool(QEvent*)> FHandler;
};

QWidget* ContactsPaneArea(QWidget* pane)
{
  return pane->findChild<QFrame*>(QStringLiteral("PaneArea"));
}

QLabel* SearchLabel(QWidget* parent, const QString& text)
{
  auto* label = new QLabel(text, parent);
  label->setFont(TahomaFont(8));
  return label;
}

enum class TLoadResult { Loaded, NotFound, Unavailable };

// The contact of a row into CurrentContact. Another program may hold the file for a
// moment: the load is tried again for about a second while the window's events go on.
TLoadResult LoadContactOfRow(const QString& id)
{
  QElapsedTimer clock;
  clock.start();
  for (;;) {
    bool found = false;
    if (LoadContact(id, &found))
      return found ? TLoadResult::Loaded : TLoadResult::NotFound;
    if (clock.elapsed() >= ContactLoadRetryMs)
      return TLoadResult::Unavailable;
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 50);
    QThread::msleep(50);
  }
}

} // namespace

void TFormMarlevio::BuildKontakte()
{
  VToolBarContact = new TVistaSimpleToolBar(MarlevioMenu);
  VToolBarContact->SetCaption(QStringLiteral("Kontakte"));
  VToolBarContact->move(8, VToolBarContact->y());

  // Packed closely: at the window's default width the bar must stand beside the common
  // bars of the right edge.
  int x = 2;
  auto large = [&](TVistaToolButton32*& button, const QString& caption, const char* symbol) {
    button = new TVistaToolButton32(VToolBarContact);
    button->SetCaption(caption);
    button->SetSymbol(Symbol(QStringLiteral("MB32_") + QString::fromLatin1(symbol)));
    button->resize(button->ButtonSize());
    button->move(x, 2);
    x += button->width() + 1;
  };
  large(mContactAdd, QStringLiteral("&Hinzufügen"), "CONTACT_ADD");
  large(mContactEdit, QStringLiteral("B&earbeiten"), "CONTACT_EDIT");
  large(mContactDelete, QStringLiteral("Entfe&rnen"), "CONTACT_DELETE");

  // The small buttons stand in two rows above the group caption, each row filled from
  // the left; the three caption-less communication buttons end the second row.
  struct TSmall {
    TVistaToolButton16** Button;
    const char* Caption;
    const char* Symbol;
  };
  const std::vector<std::vector<TSmall>> rows = {
      {{&mContactPrint, "&Drucken", "CONTACT_PRINT"},
       {&mContactLetter, "&Brief-Assistent", "CONTACT_LETTER"},
       {&mContactImport, "&Import", "CONTACT_IMPORT"},
       {&mBirthday, "&Geburtstage", "BIRTHDAY"}},
      {{&mContactTerms, "&Termine", "CONTACT_TERMS"},
       {&mCommMail, "E-Mail senden", "COMM_MAIL"},
       {&mContactExport, "E&xport", "CONTACT_EXPORT"},
       {&mCommPhone, "", "COMM_PHONE"},
       {&mCommWeb, "", "COMM_WEB"},
       {&mCommMaps, "", "COMM_MAPS"}},
  };
  constexpr int rowTops[] = {6, 31};
  const int left = x + 1;
  int right = left;
  for (size_t row = 0; row < rows.size(); ++row) {
    int rowX = left;
    for (size_t i = 0; i < rows[row].size(); ++i) {
      const TSmall& s = rows[row][i];
      auto* button = new TVistaToolButton16(VToolBarContact);
      button->SetCaption(QString::fromUtf8(s.Caption));
      button->SetSymbol(Symbol(QStringLiteral("MB16_") + QString::fromLatin1(s.Symbol)));
      button->SetPopButton(s.Button == &mContactExport);
      button->resize(button->ButtonSize());
      button->move(rowX, rowTops[row]);
      // The symbol-only buttons stand together as one group.
      const bool symbolOnly = QString::fromUtf8(s.Caption).isEmpty();
      rowX += button->width() + (symbolOnly ? 0 : 2);
      right = qMax(right, button->geometry().right() + 1);
      *s.Button = button;
    }
  }
  VToolBarContact->resize(right + 2, VToolBarContact->height());

  VPopMenuContactExport = new TVistaPopMenu(this);
  VPopMenuContactExport->SetCaption(QStringLiteral("Export"));
  FMenuImages[VPopMenuContactExport] = {Symbol("MB16_EXPORT_WORDDOC"), Symbol("MB16_EXPORT_TEXT"),
                                         Symbol("MB16_EXPORT_WORDTABLE"), Symbol("MB16_EXPORT_EXCEL"),
                                         Symbol("MB16_EXPORT_XML"), Symbol("MB16_EXPORT_CSV")};
  VPopMenuContactExport->SetImages(&FMenuImages[VPopMenuContactExport]);
  VPopMenuContactExport->SetItems({
      QStringLiteral(" Word-Dokument#Aktuelle Kontaktdaten nach Word"),
      QStringLiteral("-Text-Dokument#Aktuelle Kontaktdaten als Textdatei"),
      QStringLiteral(" Word-Tabelle#Übersicht aller Kontakte nach Word"),
      QStringLiteral("-Excel-Tabelle#Übersicht aller Kontakte nach Excel"),
      QStringLiteral(" XML-Format#Kontakte als XML-Datei speichern"),
      QStringLiteral(" CSV-Format#Kontakte als CSV-Datei speichern"),
  });

  // The bars between the panes are as wide as the gaps were; each drags its pane, and the
  // sizes are the settings' SPLITTER Details, Meet and Groups. A side pane is never so
  // narrow that its title's legend runs under the title's button.
  auto* row = new QHBoxLayout(PanelContact);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  PanelDetails = NewPane(PanelContact, VTitleDetails, QStringLiteral("Details"), QString(), QStringLiteral("CONTACT_EDIT"));
  row->addWidget(PanelDetails);
  SplitterDetails = NewPaneBar(PanelContact, PanelDetails, TAlign::alLeft, QStringLiteral("SplitterDetails"), 180, 400, 200);
  row->addWidget(SplitterDetails);
  auto* middle = new QVBoxLayout;
  middle->setSpacing(0);
  QWidget* contacts = NewPane(PanelContact, VTitleContacts, QStringLiteral("Kontakte"), QString(),
                              QStringLiteral("CONTACT_ADD"));
  middle->addWidget(contacts, 1);
  QWidget* meet = PanelMeet = NewPane(PanelContact, VTitleBarMeet, QStringLiteral("Dokumentation"), QString(), QStringLiteral("PAGE"));
  SplitterMeet = NewPaneBar(PanelContact, PanelMeet, TAlign::alBottom, QStringLiteral("SplitterMeet"), 80, 400, 200);
  middle->addWidget(SplitterMeet);
  middle->addWidget(meet);
  row->addLayout(middle, 1);
  PanelGroups = NewPane(PanelContact, VTitleBarGroups, QStringLiteral("Gruppen"), QString(), QStringLiteral("GROUP_NEW"));
  SplitterGroups = NewPaneBar(PanelContact, PanelGroups, TAlign::alRight, QStringLiteral("SplitterGroups"), 200, 400, 200);
  row->addWidget(SplitterGroups);
  row->addWidget(PanelGroups);
  // The list's search row is as wide as its labels and boxes need: a side pane grows only
  // into what the middle has beyond that, and gives it back on a narrower window.
  FContactMiddle = middle;
  const auto spare = [this] { return FContactMiddle->geometry().width() - FContactMiddle->minimumSize().width(); };
  SplitterDetails->Spare = spare;
  SplitterGroups->Spare = spare;
  new TEventHook(PanelContact, [this](QEvent* e) {
    if (e->type() == QEvent::Resize || e->type() == QEvent::LayoutRequest)
      FitContactPanes();
    return false;
  });

  VPopMenuGroups = new TVistaPopupMenu(PanelGroups);
  FMenuImages[VPopMenuGroups] = {Symbol("MB16_GROUP_NEW"), Symbol("MB16_GROUP_EDIT"), Symbol("MB16_GROUP_DELETE"),
                                  Symbol("MB16_GROUP_MAIL")};
  VPopMenuGroups->SetImages(&FMenuImages[VPopMenuGroups]);
  VPopMenuGroups->SetItems({QStringLiteral("-Neue Gruppe..."), QStringLiteral(" Gruppe ändern..."),
                            QStringLiteral("-Entfernen"), QStringLiteral(" E-Mail senden")});

  BuildContactPanes(ContactsPaneArea(PanelDetails), ContactsPaneArea(contacts));
  BuildGroupsPane(ContactsPaneArea(PanelGroups));
  BuildMeetPane(ContactsPaneArea(meet));
}

void TFormMarlevio::BuildContactPanes(QWidget* detailsArea, QWidget* listArea)
{
  // Details: the drawn card, the photo over it and the two links, in a scroll box.
  auto* details = new QVBoxLayout(detailsArea);
  details->setContentsMargins(1, 0, 1, 1);
  ScrollBoxDetails = new TWheelScrollBox(detailsArea);
  ScrollBoxDetails->setObjectName(QStringLiteral("ScrollBoxDetails"));
  ScrollBoxDetails->setFrameShape(QFrame::NoFrame);
  ScrollBoxDetails->setWidgetResizable(false);
  QPalette white = ScrollBoxDetails->palette();
  white.setColor(QPalette::Window, Qt::white);
  ScrollBoxDetails->setPalette(white);
  ScrollBoxDetails->viewport()->setPalette(white);
  ScrollBoxDetails->viewport()->setAutoFillBackground(true);
  ImageDetails = new QLabel;
  ImageDetails->setObjectName(QStringLiteral("ImageDetails"));
  ImageDetails->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  ImageDetails->resize(140, 140);
  ScrollBoxDetails->setWidget(ImageDetails);
  details->addWidget(ScrollBoxDetails);
  ImagePhoto = new QLabel(ImageDetails);
  ImagePhoto->setObjectName(QStringLiteral("ImagePhoto"));
  ImagePhoto->setGeometry(6, 6, PhotoSize, PhotoSize);
  ImagePhoto->hide();
  ImagePhotoLink = new QLabel(ImageDetails);
  ImagePhotoLink->setGeometry(110, 110, 16, 16);
  ImagePhotoLink->setPixmap(QPixmap::fromImage(Symbol(QStringLiteral("MB16_COMM_WEB"))));
  ImagePhotoLink->setToolTip(QStringLiteral("Bilddatei betrachten"));
  ImagePhotoLink->setCursor(GetCursor(LoadLinkCursor()));
  ImagePhotoLink->hide();
  KVTMailDetails = new TKVTMailLabel(ImageDetails);
  KVTMailDetails->setFont(CardFont());
  KVTMailDetails->setCursor(GetCursor(LoadLinkCursor()));
  KVTMailDetails->hide();
  KVTWebDetails = new TKVTUrlLabel(ImageDetails);
  KVTWebDetails->setFont(CardFont());
  KVTWebDetails->setCursor(GetCursor(LoadLinkCursor()));
  KVTWebDetails->hide();
  ImageDetails->setCursor(GetCursor(LoadHandCursor()));

  // The list with its search bar.
  auto* column = new QVBoxLayout(listArea);
  column->setContentsMargins(1, 0, 1, 1);
  column->setSpacing(0);
  PanelSearchBar = new QWidget(listArea);
  PanelSearchBar->setObjectName(QStringLiteral("PanelSearchBar"));
  auto* bar = new QHBoxLayout(PanelSearchBar);
  bar->setContentsMargins(6, 4, 6, 4);
  bar->setSpacing(4);
  bar->addWidget(SearchLabel(PanelSearchBar, QStringLiteral("Suche in:")));
  ComboSearchContact = new QComboBox(PanelSearchBar);
  ComboSearchContact->addItems({QStringLiteral("ID-Nr."), QStringLiteral("Firma"), QStringLiteral("Name")});
  bar->addWidget(ComboSearchContact);
  bar->addWidget(SearchLabel(PanelSearchBar, QStringLiteral("nach:")));
  EditSearchContact = new QLineEdit(PanelSearchBar);
  EditSearchContact->setMaxLength(30);
  // At the window's smallest width the bar is fuller than its place: the edit gives way
  // (down to room for a name) instead of the widgets sliding over one another.
  EditSearchContact->setMinimumWidth(70);
  EditSearchContact->setMaximumWidth(140);
  bar->addWidget(EditSearchContact);
  btnSearchContact = new TVistaQuadButton(PanelSearchBar);
  btnSearchContact->SetCaption(QString());
  btnSearchContact->SetPicIdle(Symbol(QStringLiteral("MB16_TERM_SEARCH")).isNull()
                                   ? QImage()
                                   : Symbol(QStringLiteral("MB16_TERM_SEARCH")));
  btnSearchContact->setToolTip(QStringLiteral("Suche starten"));
  btnSearchContact->setFixedSize(24, 22);
  bar->addWidget(btnSearchContact);
  bar->addSpacing(12);
  bar->addWidget(SearchLabel(PanelSearchBar, QStringLiteral("Sortierung:")));
  ComboSortContact = new QComboBox(PanelSearchBar);
  ComboSortContact->addItems({QStringLiteral("Keine"), QStringLiteral("ID-Nr."), QStringLiteral("Firma"),
                              QStringLiteral("Name"), QStringLiteral("Kategorie")});
  bar->addWidget(ComboSortContact);
  bar->addWidget(SearchLabel(PanelSearchBar, QStringLiteral("Filter:")));
  ComboFilterContact = new QComboBox(PanelSearchBar);
  ComboFilterContact->addItems({QStringLiteral("Keine"), QStringLiteral("Privat"), QStringLiteral("Geschäftlich"),
                                QStringLiteral("Allgemein")});
  bar->addWidget(ComboFilterContact);
  bar->addStretch(1);
  column->addWidget(PanelSearchBar);

  ListViewContact = new TMarlevioListView(listArea);
  ListViewContact->setObjectName(QStringLiteral("ListViewContact"));
  ListViewContact->SetColumns(ContactColumnCaptions(), Settings.ContactColumns);
  ListViewContact->setDragEnabled(true);
  column->addWidget(ListViewContact, 1);

  GuardedConnect(btnSearchContact, &TVistaQuadButton::OnClick, this, [this] { btnSearchContactClick(); });
  GuardedConnect(ComboSortContact, &QComboBox::activated, this, [this] { ComboSortContactClick(); });
  GuardedConnect(ComboFilterContact, &QComboBox::activated, this, [this] { ComboFilterContactClick(); });
  GuardedConnect(ListViewContact, &QTreeWidget::itemSelectionChanged, this, [this] { ListViewContactSelectItem(); });
  GuardedConnect(ListViewContact, &QTreeWidget::itemDoubleClicked, this, [this] {
    if (MainCommandEnabled(TMainCommand::ContactEdit, CurrentState()))
      mContactEditClick();
  });
  new TEventHook(ListViewContact, [this](QEvent* e) {
    if (e->type() != QEvent::KeyPress)
      return false;
    const int key = static_cast<QKeyEvent*>(e)->key();
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && MainCommandEnabled(TMainCommand::ContactEdit, CurrentState())) {
      mContactEditClick();
      return true;
    }
    if (key == Qt::Key_Delete && MainCommandEnabled(TMainCommand::ContactDelete, CurrentState())) {
      mContactDeleteClick();
      return true;
    }
    return false;
  });
  new TEventHook(EditSearchContact, [this](QEvent* e) {
    if (e->type() != QEvent::KeyPress)
      return false;
    const int key = static_cast<QKeyEvent*>(e)->key();
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && MainCommandEnabled(TMainCommand::SearchContact, CurrentState())) {
      btnSearchContactClick();
      return true;
    }
    return false;
  });
  new TEventHook(ImagePhotoLink, [this](QEvent* e) {
    if (e->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) {
      ImagePhotoLinkClick();
      return true;
    }
    return false;
  });
  new TEventHook(ImagePhoto, [this](QEvent* e) {
    if (e->type() == QEvent::MouseButtonDblClick) {
      ImagePhotoLinkClick();
      return true;
    }
    return false;
  });
  // Drag to scroll the card.
  new TEventHook(ImageDetails, [this](QEvent* e) {
    switch (e->type()) {
    case QEvent::MouseButtonPress:
      FLastDown = static_cast<QMouseEvent*>(e)->globalPosition().toPoint();
      return true;
    case QEvent::MouseMove: {
      auto* m = static_cast<QMouseEvent*>(e);
      if (m->buttons() != Qt::LeftButton || FLastDown.x() < 0)
        return false;
      const QPoint now = m->globalPosition().toPoint();
      QScrollBar* v = ScrollBoxDetails->verticalScrollBar();
      QScrollBar* h = ScrollBoxDetails->horizontalScrollBar();
      v->setValue(v->value() + FLastDown.y() - now.y());
      h->setValue(h->value() + FLastDown.x() - now.x());
      FLastDown = now;
      return true;
    }
    case QEvent::MouseButtonRelease:
      FLastDown = QPoint(-1, -1);
      return true;
    default: return false;
    }
  });
  ClearContactDetails();
}

void TFormMarlevio::InitKontakte()
{
  ComboSearchContact->setCurrentIndex(0);
  // Thousands of rows take longer than the rest of the first window: the appointments
  // tab comes first, so the list follows its paint. The status line needs only the count.
  const int count = ContactRecordCount();
  if (count < KontakteDeferredRows) {
    FillContactList();
    return;
  }
  FContactListPending = true;
  FPendingContactCount = count;
  LabelStatusCount->SetCaption(ContactCountText(count));
  // A large appointment file fills its views after the first paint; the list follows
  // the paint of those (FillTermViews).
  if (TermViewsFilled())
    RunAfterPaint(this, [this] { EnsureContactList(); });
}

void TFormMarlevio::InstallTermContactSource()
{
  // The appointment dialogs offer the contacts as this list shows them, filtered and
  // sorted, with its selection; before the tab is built they read the file.
  SetTermContactSource([this]() -> std::optional<TTermContactChoices> {
    if (!FTabsBuilt || !ListViewContact)
      return std::nullopt;
    EnsureContactList();
    TTermContactChoices choices;
    for (int i = 0; i < ListViewContact->RowCount(); ++i)
      choices.Names << ListViewContact->Row(i)->text(1);
    choices.Selected = ListViewContact->SelectedIndex();
    return choices;
  });
}

void TFormMarlevio::EnsureContactList()
{
  if (FContactListPending)
    FillContactList();
}

bool TFormMarlevio::FillContactList()
{
  FContactListPending = false;
  const int filter = ComboFilterContact->currentIndex();
  const QString category = filter <= 0 ? QString() : ComboFilterContact->currentText();
  QList<TContactRow> rows;
  if (!Guard([&] { rows = ContactRows(category); }))
    return false;
  ++FContactFills;
  if (const int damaged = DamagedContactCount(); damaged != FToldDamagedContacts) {
    FToldDamagedContacts = damaged;
    if (damaged > 0)
      Services().Messages->MessageDlg(DamagedContactsNotice(damaged), TMsgDlgType::mtWarning, MB::OK);
  }
  ListViewContact->SetRows(rows);
  const int sort = qBound(0, ComboSortContact->currentIndex(), 4);
  ListViewContact->SetColumnSort(SortColumns[sort]);
  ClearContactDetails();
  ListViewContactChange();
  return true;
}

void TFormMarlevio::ListViewContactChange()
{
  LabelStatusCount->SetCaption(ContactCountText(ListViewContact->RowCount()));
}

void TFormMarlevio::ClearContactDetails()
{
  ScrollBoxDetails->horizontalScrollBar()->setValue(0);
  ScrollBoxDetails->verticalScrollBar()->setValue(0);
  QImage blank(140, 140, QImage::Format_RGB32);
  blank.fill(Qt::white);
  ImageDetails->setPixmap(QPixmap::fromImage(blank));
  ImageDetails->resize(140, 140);
  ImagePhoto->hide();
  ImagePhotoLink->hide();
  KVTMailDetails->hide();
  KVTWebDetails->hide();
  VTitleDetails->SetCaption(QStringLiteral("Details"));
  VTitleDetails->SetLegende(QStringLiteral("Kein Kontakt gewählt"));
  LabelStatusInfo->SetCaption(QStringLiteral(" Kein Kontakt gewählt"));
  // The contact log belongs to the contact shown: with none shown it is empty.
  FMeetContactID.clear();
  FillMeetPane();
}

void TFormMarlevio::SelectContactRow(int i)
{
  QTreeWidgetItem* item = ListViewContact->Row(i);
  if (!item)
    return;
  ListViewContact->clearSelection();
  // Making the row current selects it and runs the selection handler, which may refill
  // the list (a record gone meanwhile): then the row is not touched again.
  const int fills = FContactFills;
  ListViewContact->setCurrentItem(item);
  if (fills != FContactFills)
    return;
  if (!item->isSelected())
    item->setSelected(true);
  ListViewContact->scrollToItem(item);
}

void TFormMarlevio::ListViewContactSelectItem()
{
  const int index = ListViewContact->SelectedIndex();
  if (index < 0) {
    ClearContactDetails();
    return;
  }
  const QString id = ListViewContact->Row(index)->text(0);
  switch (LoadContactOfRow(id)) {
  case TLoadResult::Unavailable:
    // No row stays selected for a contact that is not the one in CurrentContact: the
    // commands of the tab act on the selection.
    ListViewContact->clearSelection();
    ClearContactDetails();
    throw EFOpenError(ContactFileName, FolderBusyReason());
  case TLoadResult::NotFound:
    // Removed meanwhile (by another window or program): the list shows the file again.
    FillContactList();
    return;
  case TLoadResult::Loaded: break;
  }
  // A copy: a part below may refill the buffers, and the pane stays this contact's.
  const TContactData c = CurrentContact;
  // The pane is this contact's before any part is filled: its log and its photo link, also
  // where a part below fails, so nothing the previous contact showed stays. The log's rows
  // go with it: until the log is filled at the end, whatever a throw leaves must not pair
  // the previous contact's entries with this one.
  FMeetContactID = c.IDNr;
  if (ListViewMeet) {
    ListViewMeet->clear();
    VTitleBarMeet->SetLegende(QString());
  }
  if (FPhotoToldID != c.IDNr)
    FPhotoToldID.clear();
  ScrollBoxDetails->horizontalScrollBar()->setValue(0);
  ScrollBoxDetails->verticalScrollBar()->setValue(0);
  VTitleDetails->SetCaption(QStringLiteral("Details ") + c.IDNr);
  VTitleDetails->SetLegende(ContactDetailsLegend(c));
  LabelStatusInfo->SetCaption(ContactStatusText(c));

  // Every part is filled on its own: a failure is said after the whole pane is filled and
  // leaves that part empty, never the previous contact's.
  QStringList failures;
  bool card = true;
  try {
    QImage drawn;
    const int height = DrawContactCard(drawn);
    QImage page(drawn.width() + 6, height + 130, QImage::Format_RGB32);
    page.fill(Qt::white);
    {
      QPainter p(&page);
      p.drawImage(6, 120, drawn, 0, 0, drawn.width(), height);
    }
    ImageDetails->setPixmap(QPixmap::fromImage(page));
    ImageDetails->resize(page.size());
  } catch (const std::exception& e) {
    card = false;
    failures.append(ErrorMessage(e));
  } catch (...) {
    card = false;
    failures.append(QStringLiteral("Unbekannter Fehler"));
  }
  if (!card) {
    QImage blank(140, 140, QImage::Format_RGB32);
    blank.fill(Qt::white);
    ImageDetails->setPixmap(QPixmap::fromImage(blank));
    ImageDetails->resize(blank.size());
  }

  QImage photo;
  try {
    LoadPhoto(c.IDNr, photo);
    FPhotoToldID.clear();
  } catch (const std::exception& e) {
    // The placeholder and no link, as for a contact without a photo; said once while the
    // contact stays selected (the editor's refill after OK included).
    CurrentPhoto = TPhotoData{c.IDNr.left(6), QString()};
    BlankPhoto(photo);
    if (FPhotoToldID != c.IDNr) {
      FPhotoToldID = c.IDNr;
      failures.append(ContactPhotoFailureText(e));
    }
  }
  ImagePhoto->setPixmap(QPixmap::fromImage(photo));
  ImagePhoto->show();
  ImagePhotoLink->setVisible(!CurrentPhoto.Link.isEmpty() && QFileInfo(CurrentPhoto.Link).isFile());
  ImagePhotoLink->raise();

  if (!card || c.EMail.isEmpty()) {
    KVTMailDetails->hide();
  } else {
    KVTMailDetails->move(EMailLinkPos + QPoint(6, 120));
    KVTMailDetails->SetCaption(c.EMail);
    KVTMailDetails->SetMailAdress(QStringLiteral("mailto:") + c.EMail);
    KVTMailDetails->setToolTip(c.EMail);
    KVTMailDetails->adjustSize();
    KVTMailDetails->show();
  }
  if (!card || c.Website.isEmpty()) {
    KVTWebDetails->hide();
  } else {
    KVTWebDetails->move(WebLinkPos + QPoint(6, 120));
    KVTWebDetails->SetCaption(c.Website);
    KVTWebDetails->SetUrl(c.Website);
    KVTWebDetails->setToolTip(c.Website);
    KVTWebDetails->adjustSize();
    KVTWebDetails->show();
  }
  // The log says its own failure and empties itself.
  FillMeetPane();
  for (const QString& failure : failures)
    ShowDefaultError(failure);
}

void TFormMarlevio::mContactAddClick()
{
  const int n = ListViewContact->RowCount();
  TFormContact form(this);
  form.DataMode = 1;
  form.DataIndex = n;
  // The editor has written the record when it closes with OK; the row shows it.
  if (Services().Dialogs->RunModal(form) != MR::OK)
    return;
  ListViewContact->AppendRow(ContactRow(CurrentContact));
  ListViewContactChange();
  SelectContactRow(n);
  ShowSaveFitNotice(form.TextFit, TFitPlace::Contact);
}

void TFormMarlevio::mContactEditClick()
{
  const int i = ListViewContact->SelectedIndex();
  if (i < 0)
    return;
  const QString id = ListViewContact->Row(i)->text(0);
  switch (LoadContactOfRow(id)) {
  case TLoadResult::Unavailable:
    throw EFOpenError(ContactFileName, FolderBusyReason());
  case TLoadResult::NotFound: FillContactList(); return;
  case TLoadResult::Loaded: break;
  }
  TFormContact form(this);
  form.DataMode = 2;
  form.DataIndex = i;
  // A photo that cannot be read is said once per selection: by the pane or by the editor.
  form.PhotoErrorTold = FPhotoToldID == id;
  const int result = Services().Dialogs->RunModal(form);
  if (form.PhotoErrorTold)
    FPhotoToldID = id;
  if (result != MR::OK)
    return;
  if (!ContactExists(id)) {
    // Removed while the editor was open: it wrote nothing, the list shows the file.
    FillContactList();
    return;
  }
  ListViewContact->SetRow(ListViewContact->Row(i), ContactRow(CurrentContact));
  SelectContactRow(i);
  ListViewContactSelectItem();
  ShowSaveFitNotice(form.TextFit, TFitPlace::Contact);
}

void TFormMarlevio::mContactDeleteClick()
{
  // The buffer may change while the questions are open (a timer, another window): the
  // contact to remove is fixed now.
  const int row = ListViewContact->SelectedIndex();
  if (row < 0)
    return;
  if (CurrentContact.IDNr != ListViewContact->Row(row)->text(0)) {
    ListViewContactSelectItem();
    if (ListViewContact->SelectedIndex() < 0)
      return;
  }
  const QString id = CurrentContact.IDNr;
  const QString name = ContactShownName(CurrentContact);
  PlayWarningSound();
  if (ShowMessageBox(ContactDeleteQuestion1(id, name), MB::ICONQUESTION, MB::YESNO) != ID::YES)
    return;
  PlayWarningSound();
  if (ShowMessageBox(ContactDeleteQuestion2(id, name), MB::ICONQUESTION, MB::YESNO) != ID::YES)
    return;
  // The record, its photo, its contact log and its member lines in the groups go in one
  // step: a failed write keeps them all, and a crash at any moment never leaves a photo,
  // log or group member for the next contact of this number.
  if (!DeleteContactEverywhere(id)) {
    FillContactList();
    return;
  }
  // The tree holds the groups until the exit writes them: it drops the members too, so
  // neither the pane nor that write brings them back.
  TGroupList groups = TreeViewGroups->Groups();
  if (RemoveContactMembers(groups, id) > 0) {
    TreeViewGroups->SetGroups(groups);
    UpdateGroupsTitle();
  }
  for (int i = 0; i < ListViewContact->RowCount(); ++i)
    if (ListViewContact->Row(i)->text(0) == id) {
      delete ListViewContact->Row(i);
      break;
    }
  ListViewContact->clearSelection();
  ClearContactDetails();
  ListViewContactChange();
}

void TFormMarlevio::btnSearchContactClick()
{
  const QString text = EditSearchContact->text();
  std::optional<int> hit;
  const int field = ComboSearchContact->currentIndex();
  if (field <= 0) {
    hit = FindCaptionPrefix(ListViewContact->Captions(), text, 0);
  } else if (QTreeWidgetItem* item = ListViewContact->FindSubItem(field, text, false)) {
    hit = ListViewContact->indexOfTopLevelItem(item);
  }
  if (!hit) {
    ShowMessageBox(QString::fromUtf8(SearchNotFoundText), MB::ICONINFORMATION, MB::OK);
    return;
  }
  SelectContactRow(*hit);
}

void TFormMarlevio::ComboSortContactClick()
{
  ListViewContact->SetColumnSort(SortColumns[qBound(0, ComboSortContact->currentIndex(), 4)]);
}

void TFormMarlevio::ComboFilterContactClick()
{
  FillContactList();
}

void TFormMarlevio::ImagePhotoLinkClick()
{
  if (CurrentPhoto.Link.isEmpty() || !QFileInfo(CurrentPhoto.Link).isFile())
    return;
  TFormPreview form(this);
  form.PreviewMode = 1;
  Services().Dialogs->RunModal(form);
}

void TFormMarlevio::mContactPrintClick()
{
  // The sheet is drawn from CurrentContact, which the selection has already loaded.
  RunContactPrint(this);
}

void TFormMarlevio::mContactTermsClick()
{
  const int i = ListViewContact->SelectedIndex();
  if (i < 0)
    return;
  TFormConTerms form(this);
  form.ConTermsString = ListViewContact->Row(i)->text(1);
  Services().Dialogs->RunModal(form);
  if (form.ConTermsChange)
    RefreshAllTerms();
}

void TFormMarlevio::mContactLetterClick()
{
  const int i = ListViewContact->SelectedIndex();
  ShowLetterWizard(this, i >= 0 ? ListViewContact->Row(i)->text(0) : QString());
}

void TFormMarlevio::mContactExportClick()
{
  const bool selected = ListViewContact->SelectedIndex() >= 0;
  const bool rows = ListViewContact->RowCount() > 0;
  mContactExport->SetDowned(true);
  for (int i = 0; i < 6; ++i)
    VPopMenuContactExport->FPopButton[i]->SetEnabled(i < 2 ? selected : rows);
  const QPoint place(MarlevioMenu->x() + VToolBarContact->x() + mContactExport->x(),
                     MarlevioMenu->y() + MarlevioMenu->height() - 11);
  VPopMenuContactExport->move(VPopMenuContactExport->parentWidget()->mapFrom(this, place));
  VPopMenuContactExport->show();
  VPopMenuContactExport->raise();
}

void TFormMarlevio::mCommPhoneClick()
{
  DialPhoneNumber(CurrentContact.TelNumbers[0]);
}

void TFormMarlevio::mCommMailClick()
{
  // Without a selected row, or for a contact without address, the window opens without a
  // recipient.
  const bool selected = !ListViewContact->selectedItems().isEmpty();
  TFormEMail form(this);
  form.ContactMailStr = selected ? CommandMailRecipient(CurrentContact) : QString();
  Services().Dialogs->RunModal(form);
}

void TFormMarlevio::mCommWebClick()
{
  OpenContactWebsite(CurrentContact.Website);
}

void TFormMarlevio::mCommMapsClick()
{
  if (!DialConnect()) {
    ShowMessageBox(QString::fromUtf8(NoInternetText), MB::ICONINFORMATION, MB::OK);
    return;
  }
  if (!MapBrowserReady())
    return;
  const TContactData c = CurrentContact;
  // The legend is one line, and a search term holds no line break.
  const QString street = ContactStreetLine(c.Street);
  TFormShowMaps form(this);
  form.MapsTitle->SetLegende(QStringLiteral("Adresse: ") + c.PLZ + QLatin1Char(' ') + c.Place +
                             QStringLiteral(", ") + street);
  form.ShowMapsUrl = MapQueryUrl(c.PLZ + QLatin1Char(' ') + c.Place, street);
  Services().Dialogs->RunModal(form);
  // Nothing was dialled, so there is no connection to end afterwards.
}

void TFormMarlevio::mBirthdayClick()
{
  TFormBirthday form(this);
  if (Services().Dialogs->RunModal(form) != MR::OK || form.BirthdayIDNr.isEmpty())
    return;
  // At the first activation the list may not be built or filled yet: the contact chosen
  // is looked up in the whole list.
  EnsureTabsBuilt();
  EnsureContactList();
  if (const std::optional<int> hit = FindCaptionPrefix(ListViewContact->Captions(), form.BirthdayIDNr, 0))
    SelectContactRow(*hit);
}

void TFormMarlevio::CheckBirthdays()
{
  bool today = false;
  if (RemindBirthday && Guard([&] { today = HasBirthdayToday(); }) && today)
    mBirthdayClick();
}

QWidget* TFormMarlevio::CommandWidget(TMainCommand command) const
{
  switch (command) {
  case TMainCommand::ComboSearchContact: return ComboSearchContact;
  case TMainCommand::EditSearchContact: return EditSearchContact;
  case TMainCommand::EditSearchTasks: return EditSearchTasks;
  case TMainCommand::LabelTasksCloseHide: return LabelTasksCloseHide;
  default: return nullptr;
  }
}

void TFormMarlevio::ApplyKontakteSettings()
{
  // The map service is a setting: its name is known only now.
  mCommMaps->SetHint(MapsHint());
  for (int i = 0; i < Settings.ContactColumns.size() && i < ListViewContact->ColumnCount(); ++i)
    ListViewContact->setColumnWidth(i, Settings.ContactColumns[i]);
}

void TFormMarlevio::ApplyPaneSettings()
{
  SplitterDetails->SetPaneSize(Settings.SplitterDetails);
  SplitterMeet->SetPaneSize(Settings.SplitterMeet);
  SplitterGroups->SetPaneSize(Settings.SplitterGroups);
  FitContactPanes();
  SplitterDocus->SetPaneSize(Settings.SplitterDocus);
  SplitterFiles->SetPaneSize(Settings.SplitterFiles);
  SplitterDocuments->SetPaneSize(Settings.SplitterDocuments);
  // A fold is a click of its snap line, which remembers the width to unfold to.
  if (Settings.PinBoardFolded != SnapLine_PinBoard->IsSnapped())
    SnapLine_PinBoard->DoClick();
  if (Settings.PreviewFolded != SnapLine_PreView->IsSnapped())
    SnapLine_PreView->DoClick();
  VCheckPreView->SetChecked(Settings.PreviewOffset);
}

void TFormMarlevio::FitContactPanes()
{
  if (!FContactMiddle)
    return;
  const int room = PanelContact->width() - SplitterDetails->width() - SplitterGroups->width();
  const TSidePaneSizes sizes =
      FitSidePanes(room, FContactMiddle->minimumSize().width(), {SplitterDetails->PaneSize(), SplitterDetails->Minimum()},
                   {SplitterGroups->PaneSize(), SplitterGroups->Minimum()});
  SplitterDetails->GiveWay(sizes.Left);
  SplitterGroups->GiveWay(sizes.Right);
}

void TFormMarlevio::ReadPaneSettings()
{
  Settings.SplitterDetails = SplitterDetails->PaneSize();
  Settings.SplitterMeet = SplitterMeet->PaneSize();
  Settings.SplitterGroups = SplitterGroups->PaneSize();
  Settings.SplitterDocus = SplitterDocus->PaneSize();
  Settings.SplitterFiles = SplitterFiles->PaneSize();
  Settings.SplitterDocuments = SplitterDocuments->PaneSize();
  Settings.PinBoardFolded = SnapLine_PinBoard->IsSnapped();
  Settings.PreviewFolded = SnapLine_PreView->IsSnapped();
  Settings.PreviewOffset = VCheckPreView->Checked();
}

void TFormMarlevio::ReadKontakteSettings()
{
  for (int i = 0; i < Settings.ContactColumns.size() && i < ListViewContact->ColumnCount(); ++i)
    Settings.ContactColumns[i] = ListViewContact->columnWidth(i);
}
