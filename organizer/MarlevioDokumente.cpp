// The documents tab: the documents folder tree and list over the drive tree and its file
// list, the preview pane on the right.
#include "MarlevioUnit.h"

#include "VistaMenu.h"

#include "VistaPopMenu.h"
#include "VistaTitleBar.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

void TFormMarlevio::BuildDokumente()
{
  auto* row = new QHBoxLayout(PanelDocuments);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(4);
  auto* left = new QVBoxLayout;
  left->setSpacing(4);
  left->addWidget(NewPane(PanelDocuments, DocumentsTitle, QStringLiteral("Dokumente"),
                          QStringLiteral("Kein Ordner gewählt"), QStringLiteral("FOLDER_NEW")), 1);
  left->addWidget(NewPane(PanelDocuments, FilesTitle, QStringLiteral("Dateien"), QString(), QStringLiteral("PAGE")), 1);
  row->addLayout(left, 1);
  PanelPreView = NewPane(PanelDocuments, VTitlePreView, QStringLiteral("Vorschau"), QString(), QStringLiteral("FILES_VIEW"));
  PanelPreView->setFixedWidth(172);
  row->addWidget(PanelPreView);

  VPopMenuDocuScan = new TVistaPopMenu(this);
  VPopMenuDocuScan->SetCaption(QStringLiteral("Dokumente scannen"));
  FMenuImages[VPopMenuDocuScan] = {Symbol("MB16_SCAN_PAGE"), Symbol("MB16_SCAN_PDF")};
  VPopMenuDocuScan->SetImages(&FMenuImages[VPopMenuDocuScan]);
  VPopMenuDocuScan->SetItems({QStringLiteral("-Eine Seite einlesen#Seite scannen und als Bild-Datei speichern"),
                              QStringLiteral(" Mehrere Seiten zusammenfassen#Seiten einlesen und als PDF-Datei speichern")});
}
