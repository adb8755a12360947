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

void TFormMarlevio::BuildKontakte()
{
  VToolBarContact = new TVistaSimpleToolBar(MarlevioMenu);
  VToolBarContact->SetCaption(QStringLiteral("Kontakte"));
  VToolBarContact->move(8, VToolBarContact->y());

  int x = 4;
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

  // The small buttons stand in columns of two rows above the group caption; the three
  // caption-less communication buttons share the last row.
  struct TSmall {
    TVistaToolButton16** Button;
    const char* Caption;
    const char* Symbol;
  };
  const std::vector<std::vector<TSmall>> columns = {
      {{&mContactPrint, "&Drucken", "CONTACT_PRINT"}, {&mContactTerms, "&Termine", "CONTACT_TERMS"}},
      {{&mContactLetter, "&Brief-Assistent", "CONTACT_LETTER"}, {&mCommMail, "E-Mail senden", "COMM_MAIL"}},
      {{&mContactImport, "&Import", "CONTACT_IMPORT"}, {&mContactExport, "E&xport", "CONTACT_EXPORT"}},
      {{&mBirthday, "&Geburtstage", "BIRTHDAY"},
       {&mCommPhone, "", "COMM_PHONE"},
       {&mCommWeb, "", "COMM_WEB"},
       {&mCommMaps, "", "COMM_MAPS"}},
  };
  constexpr int rowTops[] = {6, 31};
  x += 4;
  for (const auto& column : columns) {
    int widest = 0;
    int rowX = x;
    for (size_t i = 0; i < column.size(); ++i) {
      const TSmall& s = column[i];
      auto* button = new TVistaToolButton16(VToolBarContact);
      button->SetCaption(QString::fromUtf8(s.Caption));
      button->SetSymbol(Symbol(QStringLiteral("MB16_") + QString::fromLatin1(s.Symbol)));
      button->SetPopButton(s.Button == &mContactExport);
      button->resize(button->ButtonSize());
      const int row = i == 0 ? 0 : 1;
      if (i == 1)
        rowX = x;
      button->move(rowX, rowTops[row]);
      if (row == 1)
        rowX += button->width();
      widest = qMax(widest, row == 0 ? button->width() : rowX - x);
      *s.Button = button;
    }
    x += widest + 4;
  }
  VToolBarContact->resize(x + 4, VToolBarContact->height());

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

  auto* row = new QHBoxLayout(PanelContact);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(4);
  PanelDetails = NewPane(PanelContact, VTitleDetails, QStringLiteral("Details"), QString(), QStringLiteral("CONTACT_EDIT"));
  PanelDetails->setFixedWidth(200);
  row->addWidget(PanelDetails);
  auto* middle = new QVBoxLayout;
  middle->setSpacing(4);
  middle->addWidget(NewPane(PanelContact, VTitleContacts, QStringLiteral("Kontakte"), QString(),
                            QStringLiteral("CONTACT_ADD")), 1);
  QWidget* meet = NewPane(PanelContact, VTitleMeet, QStringLiteral("Dokumentation"), QString(), QStringLiteral("PAGE"));
  meet->setFixedHeight(200);
  middle->addWidget(meet);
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
