// Renders the tool bars, the main tab bar, the image menus, the snap line and the step
// captions in their states to <build>/gallery/<Class>-<state>.png, for a person to look at.

#include "FakeServices.h"
#include "KVTSnapLine.h"
#include "TestMain.h"
#include "ToolBarTestHelpers.h"
#include "VistaMenu.h"
#include "VistaPanel.h"
#include "VistaPopMenu.h"
#include "VistaPopupMenu.h"
#include "VistaQuadCap.h"
#include "VistaQuadToolBar.h"
#include "VistaSimpleToolBar.h"
#include "VistaToolBar.h"
#include "VistaToolButton16.h"
#include "VistaToolButton32.h"

#include <QDir>
#include <QPainter>

#include <gtest/gtest.h>

using namespace ControlTest;
using namespace ToolBarTest;

namespace {

// Creates the folder on demand; mkpath also succeeds when it is already there. Its result is not
// looked at, so a folder that cannot be made shows up as a failed save in Save.
QString Gallery2Dir()
{
  const QString dir = TestBinaryDir() + QStringLiteral("/gallery");
  QDir().mkpath(dir);
  return dir;
}

// Runs the pending events first, so that shows, moves and repaints asked for by the test have
// taken effect before the widget is grabbed. A failed ASSERT_TRUE leaves only this helper; the
// calling test goes on to its next picture.
void Save(QWidget* w, const QString& name)
{
  QApplication::processEvents();
  const QString path = Gallery2Dir() + QLatin1Char('/') + name + QStringLiteral(".png");
  ASSERT_TRUE(w->grab().save(path)) << path.toStdString();
}

// A small picture in the style of the program's symbols: a coloured disc with a light
// ring on the white key colour.
QImage Icon(int size, QColor colour)
{
  QImage img(size, size, QImage::Format_RGB32);
  img.fill(Qt::white);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  // Integer division makes the outline 3 pixels wide at size 32 and 2 at size 16. The disc starts
  // at 12 percent of the size, so the corner pixels keep the pure white of the key.
  p.setPen(QPen(colour.darker(140), size / 16 + 1));
  p.setBrush(colour);
  p.drawEllipse(QRectF(size * 0.12, size * 0.12, size * 0.76, size * 0.76));
  p.setPen(Qt::NoPen);
  p.setBrush(colour.lighter(160));
  p.drawEllipse(QRectF(size * 0.3, size * 0.25, size * 0.25, size * 0.2));
  return img;
}

// Gives n pictures of the same size, going through the six colours and starting again with the
// first from the seventh on. The controls are given the list's address, so each test keeps it in a
// local that lives until the last picture is saved.
TImageList Icons(int size, int n)
{
  const QColor colours[] = {QColor(0x2E, 0x7D, 0xD2), QColor(0x43, 0xA0, 0x47),
                            QColor(0xE5, 0x8E, 0x1A), QColor(0xC6, 0x28, 0x28),
                            QColor(0x6A, 0x1B, 0x9A), QColor(0x00, 0x89, 0x7B)};
  TImageList list;
  for (int i = 0; i < n; ++i)
    list.append(Icon(size, colours[i % 6]));
  return list;
}

// A band of the main tab bar's background for the bars to sit on.
std::unique_ptr<QWidget> Backdrop(QSize size)
{
  // The window is shown before it has children. Qt leaves a child added to a visible parent hidden
  // until its own show(), which is why the tests call show() on what they put directly on it. The
  // children belong to the window and go when the returned pointer is destroyed.
  auto w = std::make_unique<QWidget>();
  w->resize(size);
  QPalette pal = w->palette();
  pal.setColor(QPalette::Window, TColorToQColor(0xF6E8DC));
  w->setPalette(pal);
  w->setAutoFillBackground(true);
  ShowActive(w.get());
  return w;
}

} // namespace

TEST(Gallery2, ToolBars)
{
  auto back = Backdrop({520, 90});
  const TImageList icons = Icons(32, 6);
  auto* bar = new TVistaToolBar(back.get());
  bar->SetImages(&icons);
  // SetItems has to come before any use of FToolButton, as it makes one button for each text:
  // index 1 is Suchen and index 4 is Entfernen.
  bar->SetItems({"&Neuer Termin", "&Suchen", "&Drucken", "&Bereinigen", "&Entfernen"});
  bar->SetCaption(QStringLiteral("Termine"));
  bar->move(4, 31);
  bar->SetAutoTop(false);
  bar->move(4, 7);
  bar->show();
  Save(back.get(), "TVistaToolBar-normal");

  Enter(bar, {300, 70});
  Enter(bar->FToolButton[1], {10, 10});
  Save(back.get(), "TVistaToolBar-hover");
  Save(bar->FToolButton[1], "TVistaToolButton-hover");
  Press(bar->FToolButton[1], {10, 10});
  Save(bar->FToolButton[1], "TVistaToolButton-pressed");
  // Ends the press and the hover, so that this button is back at rest in the later picture with
  // both bars.
  Release(bar->FToolButton[1], {10, 10});
  Leave(bar->FToolButton[1]);
  bar->FToolButton[4]->SetEnabled(false);
  Save(bar->FToolButton[4], "TVistaToolButton-disabled");
  bar->FToolButton[4]->SetDowned(true);
  Save(bar->FToolButton[4], "TVistaToolButton-disabled-downed");

  auto* files = new TVistaToolBar(back.get());
  files->SetImages(&icons);
  files->SetItems({" S&cannen ", "&Betrachten", "SQLite#Datenbank"});
  files->SetCaption(QStringLiteral("Dateien"));
  files->SetAutoTop(false);
  // QRect::right() is x + width - 1, so adding 6 leaves 5 free pixels between the two bars.
  files->move(bar->geometry().right() + 6, 7);
  files->FToolButton[0]->SetPopButton(true);
  files->show();
  Save(back.get(), "TVistaToolBar-popbutton-and-two-lines");
}

TEST(Gallery2, QuadAndSimpleToolBars)
{
  auto back = Backdrop({560, 90});
  const TImageList small = Icons(16, 6);
  const TImageList large = Icons(32, 3);
  auto* extras = new TVistaQuadToolBar(back.get());
  extras->SetImages(&small);
  extras->SetItems({"Passwortschutz", "Datensicherung", "Hilfe"});
  extras->SetCaption(QStringLiteral("Extras"));
  extras->SetAutoTop(false);
  extras->move(4, 7);
  extras->show();
  Save(back.get(), "TVistaQuadToolBar-normal");
  Enter(extras, {5, 70});
  Enter(extras->FToolButton[1], {5, 5});
  Save(back.get(), "TVistaQuadToolBar-hover");

  auto* contact = new TVistaSimpleToolBar(back.get());
  contact->SetAutoTop(false);
  contact->setGeometry(extras->geometry().right() + 6, 7, 380, 76);
  contact->SetCaption(QStringLiteral("Kontakte"));
  contact->SetHighLight(true);
  int x = 2;
  const char* big[] = {"&Hinzufügen", "B&earbeiten", "Entfe&rnen"};
  for (int i = 0; i < 3; ++i) {
    auto* b = new TVistaToolButton32(contact);
    b->SetCaption(QString::fromUtf8(big[i]));
    b->SetSymbol(large[i]);
    b->move(x, 2);
    // Read after caption and symbol are set, so a width that depends on them is already final and
    // the next button starts 2 pixels behind this one.
    x += b->width() + 2;
  }
  const char* row1[] = {"&Drucken", "&Termine", "&Brief-Assistent"};
  const char* row2[] = {"&Import", "E&xport", ""};
  // x already stands 2 pixels behind the last large button, so the small ones begin 4 behind it.
  // Each row has its own running position because the widths in the two rows may differ.
  int x1 = x + 2, x2 = x + 2;
  TVistaToolButton16* exportButton = nullptr;
  TVistaToolButton16* phone = nullptr;
  for (int i = 0; i < 3; ++i) {
    auto* a = new TVistaToolButton16(contact);
    a->SetCaption(QString::fromUtf8(row1[i]));
    a->SetSymbol(small[i]);
    a->move(x1, 8);
    x1 += a->width() + 2;
    auto* b = new TVistaToolButton16(contact);
    b->SetCaption(QString::fromUtf8(row2[i]));
    // The upper row takes pictures 0 to 2 and the lower row 3 to 5, which uses up the six that
    // were made.
    b->SetSymbol(small[i + 3]);
    b->SetPopButton(i == 1);
    b->move(x2, 34);
    x2 += b->width() + 2;
    if (i == 1)
      exportButton = b;
    if (i == 2)
      phone = b;
  }
  phone->SetEnabled(false);
  contact->show();
  Save(contact, "TVistaSimpleToolBar-normal");
  Enter(contact, {300, 70});
  Enter(exportButton, {5, 5});
  Save(contact, "TVistaSimpleToolBar-hover-highlight");
  Save(exportButton, "TVistaToolButton16-popbutton-hover");
  // No Leave has been sent, so this picture shows the button down with the pointer still over it.
  exportButton->SetDowned(true);
  Save(exportButton, "TVistaToolButton16-downed");
}

TEST(Gallery2, MainTabBar)
{
  TFakeServices fake;
  // A fixed clock keeps date, week and time the same in every run: a Monday in ISO week 49, with a
  // one-digit minute and second. The fake is declared first and so destroyed last, after the menu.
  fake.Clock.Set(QDate(2016, 12, 5), QTime(14, 3, 7));
  auto back = Backdrop({984, 122});
  auto* menu = new TVistaMenu(back.get());
  menu->resize(984, 122);
  menu->SetTabItems({"Termine", "Kontakte", "Aufgaben", "Dokumente"});
  menu->SetShowDate(true);
  menu->SetShowKW(true);
  menu->SetShowTime(true);
  menu->SetTabIndex(0);
  const TImageList icons = Icons(32, 5);
  auto* bar = new TVistaToolBar(menu);
  bar->SetImages(&icons);
  bar->SetItems({"&Neuer Termin", "&Suchen", "&Drucken", "&Bereinigen", "&Entfernen"});
  bar->SetCaption(QStringLiteral("Termine"));
  bar->move(8, 31);
  menu->show();
  Save(menu, "TVistaMenu-normal");
  // Tab 0 is the active one, so the hover goes to another tab to show both states side by side.
  Enter(menu->FVistaTab[2], {5, 5});
  Save(menu, "TVistaMenu-hover-tab");
}

TEST(Gallery2, ImageMenus)
{
  auto back = Backdrop({620, 300});
  const TImageList icons = Icons(16, 6);
  auto* pop = new TVistaPopMenu(back.get());
  pop->SetImages(&icons);
  pop->SetCaption(QStringLiteral("Export"));
  pop->SetItems({" Word-Dokument#Aktuelle Kontaktdaten nach Word",
                 "-Text-Dokument#Aktuelle Kontaktdaten als Textdatei",
                 " Word-Tabelle#Übersicht aller Kontakte nach Word",
                 "-Excel-Tabelle#Übersicht aller Kontakte nach Excel",
                 " XML-Format#Kontakte als XML-Datei speichern",
                 " CSV-Format#Kontakte als CSV-Datei speichern"});
  pop->FPopButton[3]->SetEnabled(false);
  pop->move(4, 4);
  pop->show();
  Save(pop, "TVistaPopMenu-open");
  Enter(pop->FPopButton[2], {30, 10});
  Save(pop, "TVistaPopMenu-hover-entry");
  Press(pop->FPopButton[2], {30, 10});
  Save(pop, "TVistaPopMenu-pressed-entry");
  // Let go far outside the entry, so that the press does not end as a click on it.
  Release(pop->FPopButton[2], {500, 500});

  auto* popup = new TVistaPopupMenu(back.get());
  popup->SetImages(&icons);
  popup->SetCaption(QStringLiteral("Sonderzeichen"));
  popup->SetItems({" • Aufzählungszeichen", " € Euro", "-§ Paragraf", " © Copyright"});
  popup->move(pop->geometry().right() + 10, 4);
  popup->show();
  Enter(popup->FPopButton[1], {30, 5});
  Save(popup, "TVistaPopupMenu-caption-hover");
  auto* pages = new TVistaPopupMenu(back.get());
  pages->SetShowCaption(false);
  pages->SetImages(&icons);
  pages->SetItems({" Seite hinzufügen", " Seite einscannen", "-Seite entfernen", " Nach oben",
                   " Nach unten"});
  pages->move(popup->x(), popup->geometry().bottom() + 10);
  pages->show();
  Save(pages, "TVistaPopupMenu-nocaption");
}

TEST(Gallery2, SnapLine)
{
  auto back = Backdrop({300, 200});
  auto* panel = new QWidget(back.get());
  panel->setGeometry(40, 10, 250, 180);
  panel->setAutoFillBackground(true);
  auto* bar = new TKVTSnapLine(panel);
  bar->SetSnapStyle(TSnapLineStyle::slStandard);
  bar->SnapColors().SetStartColor(0xFFE6D5);
  bar->SnapColors().SetEndColor(0xFFD0AE);
  bar->SnapColors().SetHoverStartColor(0xFFE0CC);
  bar->SnapColors().SetHoverEndColor(0xFFC295);
  bar->SnapColors().SetArrowColor(0x7C5E4B);
  bar->SetShowCaption(true);
  bar->SetCaption(QStringLiteral("Pinnwand"));
  panel->show();
  Save(bar, "TKVTSnapLine-unfolded");
  Enter(bar);
  Save(bar, "TKVTSnapLine-hover");
  Leave(bar);
  bar->DoClick();
  // Saves the whole backdrop so that the panel the bar sits on can be seen after the click too.
  Save(back.get(), "TKVTSnapLine-folded");

  auto* bottom = new TKVTSnapLine(back.get());
  bottom->SetAlignSnap(TAlign::alBottom);
  bottom->SetSnapStyle(TSnapLineStyle::slWindows7);
  bottom->show();
  Save(bottom, "TKVTSnapLine-bottom-windows7");
}

TEST(Gallery2, PanelAndStepCaptions)
{
  auto back = Backdrop({260, 200});
  auto* panel = new TVistaPanel(back.get());
  panel->setGeometry(10, 10, 240, 180);
  panel->show();
  const TVistaQuadCap::TStyle styles[] = {TVistaQuadCap::TStyle::sBLUE, TVistaQuadCap::TStyle::sGRAY,
                                          TVistaQuadCap::TStyle::sSILVER};
  const char* names[] = {"blue", "gray", "silver"};
  for (int i = 0; i < 3; ++i) {
    auto* cap = new TVistaQuadCap(panel);
    // The captions lie at 4, 30 and 56, each 20 high with 6 free pixels between them; the fourth
    // one at 90 keeps a wider gap. 4 + 232 + 4 fills the panel's width of 240.
    cap->setGeometry(4, 4 + i * 26, 232, 20);
    cap->SetStyle(styles[i]);
    cap->SetCaption(QStringLiteral("Schritt %1: Absender").arg(i + 1));
    cap->SetArrowStyle(i == 0 ? TArrowStyle::qcDOWN : TArrowStyle::qcUP);
    cap->SetButtomLine(true);
    cap->show();
    Save(cap, QStringLiteral("TVistaQuadCap-%1").arg(names[i]));
  }
  auto* hover = new TVistaQuadCap(panel);
  hover->setGeometry(4, 90, 232, 20);
  hover->SetCaption(QStringLiteral("Schritt 4: Text"));
  hover->SetOrientation(TOrientation::oRight);
  hover->SetEnterMode(true);
  hover->show();
  Enter(hover);
  Save(hover, "TVistaQuadCap-hover-right");
  // Taken before Leave, so the fourth caption appears in its hover state in the panel's picture.
  Save(panel, "TVistaPanel-normal");
  Leave(hover);
  hover->SetStyle(TVistaQuadCap::TStyle::sSILVER);
  hover->SetLeftLine(true);
  hover->SetRightLine(true);
  hover->SetTopLine(true);
  hover->SetButtomLine(true);
  Save(hover, "TVistaQuadCap-silver-framed");
}
