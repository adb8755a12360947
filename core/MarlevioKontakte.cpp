// The contacts tab: the contact tool bar with its buttons, the details pane, the contact
// list over the contact log, and the groups pane.
#include "MarlevioUnit.h"

#include "VistaMenu.h"

#include "VistaPopMenu.h"
#include "VistaPopupMenu.h"
#include "VistaSimpleToolBar.h"
#include "VistaTitleBar.h"
#include "VistaToolButton16.h"
#include "VistaToolButton32.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

// Fills the contacts tab in one pass. The tool bar is placed by hand in pixels, with x as the
// running left edge that each group of buttons pushes to the right; the panes below it are left to
// Qt layouts. Buttons, panes and menus end up in members of the form. MarlevioMenu and
// PanelContact serve as parents here and so must exist beforehand, and PanelGroups has to be built
// before the popup menu that takes it as parent.
void TFormMarlevio::BuildKontakte()
{
  VToolBarContact = new TVistaSimpleToolBar(MarlevioMenu);
  VToolBarContact->SetCaption(QStringLiteral("Kontakte"));
  VToolBarContact->move(8, VToolBarContact->y());

  int x = 4;
  // Takes the member pointer by reference, so the call itself fills the member. Caption and symbol
  // are set before ButtonSize is asked, and x then moves one pixel past the button.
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

  // The small buttons stand in columns of three; the caption-less communication buttons
  // share one column of their own.
  struct TSmall {
    // Address of the form's member pointer, through which the loop below stores the new button.
    TVistaToolButton16** Button;
    const char* Caption;
    const char* Symbol;
  };
  // The birthday column must stay last and keep its single entry: the symbol-only row is placed
  // directly below that button and may reach further right than the column.
  const std::vector<std::vector<TSmall>> columns = {
      {{&mContactPrint, "&Drucken", "CONTACT_PRINT"},
       {&mContactTerms, "&Termine", "CONTACT_TERMS"},
       {&mContactLetter, "&Brief-Assistent", "CONTACT_LETTER"}},
      {{&mCommMail, "E-Mail senden", "COMM_MAIL"},
       {&mContactImport, "&Import", "CONTACT_IMPORT"},
       {&mContactExport, "E&xport", "CONTACT_EXPORT"}},
      {{&mBirthday, "&Geburtstage", "BIRTHDAY"}},
  };
  x += 4;
  for (const auto& column : columns) {
    int widest = 0;
    int y = 3;
    for (const TSmall& s : column) {
      auto* button = new TVistaToolButton16(VToolBarContact);
      button->SetCaption(QString::fromUtf8(s.Caption));
      button->SetSymbol(Symbol(QStringLiteral("MB16_") + QString::fromLatin1(s.Symbol)));
      button->resize(button->ButtonSize());
      button->move(x, y);
      y += button->height();
      widest = qMax(widest, button->width());
      *s.Button = button;
    }
    // The widest button decides where the next column starts: widths of 70, 60 and 95 put it 97
    // pixels further on.
    x += widest + 2;
  }
  // The birthday column also holds the three symbol-only communication buttons in a row.
  int cx = mBirthday->x();
  // The first element spells out std::pair because the list's element type is deduced from it; the
  // bare braces after it convert to that type.
  for (auto [button, symbol] : {std::pair{&mCommPhone, "COMM_PHONE"}, {&mCommWeb, "COMM_WEB"}, {&mCommMaps, "COMM_MAPS"}}) {
    *button = new TVistaToolButton16(VToolBarContact);
    (*button)->SetCaption(QString());
    (*button)->SetSymbol(Symbol(QStringLiteral("MB16_") + QString::fromLatin1(symbol)));
    (*button)->resize((*button)->ButtonSize());
    (*button)->move(cx, mBirthday->y() + mBirthday->height());
    cx += (*button)->width();
  }
  // Whichever reaches further right wins. With the birthday button at 300 and 90 wide, x is 392;
  // three symbols of 24 end at 372, so 392 stays, while three of 34 give 404.
  x = qMax(x, cx + 2);
  mContactExport->SetPopButton(true);
  VToolBarContact->resize(x + 4, VToolBarContact->height());

  VPopMenuContactExport = new TVistaPopMenu(this);
  VPopMenuContactExport->SetCaption(QStringLiteral("Export"));
  FMenuImages[VPopMenuContactExport] = {Symbol("MB16_EXPORT_WORDDOC"), Symbol("MB16_EXPORT_TEXT"),
                                         Symbol("MB16_EXPORT_WORDTABLE"), Symbol("MB16_EXPORT_EXCEL"),
                                         Symbol("MB16_EXPORT_XML"), Symbol("MB16_EXPORT_CSV")};
  VPopMenuContactExport->SetImages(&FMenuImages[VPopMenuContactExport]);
  // Same order and number as the six symbols above, so an entry added or moved here needs the same
  // change there.
  VPopMenuContactExport->SetItems({
      QStringLiteral(" Word-Dokument#Aktuelle Kontaktdaten nach Word"),
      QStringLiteral("-Text-Dokument#Aktuelle Kontaktdaten als Textdatei"),
      QStringLiteral(" Word-Tabelle#Übersicht aller Kontakte nach Word"),
      QStringLiteral("-Excel-Tabelle#Übersicht aller Kontakte nach Excel"),
      QStringLiteral(" XML-Format#Kontakte als XML-Datei speichern"),
      QStringLiteral(" CSV-Format#Kontakte als CSV-Datei speichern"),
  });

  auto* row = new QHBoxLayout(PanelContact);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(4);
  PanelDetails = NewPane(PanelContact, VTitleDetails, QStringLiteral("Details"), QString(), QStringLiteral("CONTACT_EDIT"));
  PanelDetails->setFixedWidth(200);
  row->addWidget(PanelDetails);
  auto* middle = new QVBoxLayout;
  middle->setSpacing(4);
  // Only this pane stretches; at a height of 700 it gets 496, after 200 for the lower pane and 4
  // for spacing.
  middle->addWidget(NewPane(PanelContact, VTitleContacts, QStringLiteral("Kontakte"), QString(),
                            QStringLiteral("CONTACT_ADD")), 1);
  QWidget* meet = NewPane(PanelContact, VTitleMeet, QStringLiteral("Dokumentation"), QString(), QStringLiteral("PAGE"));
  meet->setFixedHeight(200);
  middle->addWidget(meet);
  // Hands the parentless middle layout to row. Its stretch gives it the width the fixed side panes
  // leave: 592 of 1000.
  row->addLayout(middle, 1);
  PanelGroups = NewPane(PanelContact, VTitleGroups, QStringLiteral("Gruppen"), QString(), QStringLiteral("GROUP_NEW"));
  PanelGroups->setFixedWidth(200);
  row->addWidget(PanelGroups);

  VPopMenuGroups = new TVistaPopupMenu(PanelGroups);
  FMenuImages[VPopMenuGroups] = {Symbol("MB16_GROUP_NEW"), Symbol("MB16_GROUP_EDIT"), Symbol("MB16_GROUP_DELETE"),
                                  Symbol("MB16_GROUP_MAIL")};
  VPopMenuGroups->SetImages(&FMenuImages[VPopMenuGroups]);
  VPopMenuGroups->SetItems({QStringLiteral("-Neue Gruppe..."), QStringLiteral(" Gruppe ändern..."),
                            QStringLiteral("-Entfernen"), QStringLiteral(" E-Mail senden")});
}
