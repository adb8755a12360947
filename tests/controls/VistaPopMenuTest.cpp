/*
 * Tests two menus drawn as child widgets of a form: one with two-line entries of 38 pixels and one
 * with single-line entries of 21. A list of strings goes through SetItems, which builds the entry
 * buttons and the menu size from it. A click on an entry sets the index, fires OnChange and hides
 * the menu, and the second menu then fires an item click. TPopMenuForm supplies an opened menu
 * with an edit beside it, so that presses and keys outside the menu can be sent as well.
 */
#include "ToolBarTestHelpers.h"
#include "VistaPopMenu.h"
#include "VistaPopupMenu.h"

#include <QLineEdit>
#include <QPointer>

#include <gtest/gtest.h>

using namespace ControlTest;
using namespace ToolBarTest;

namespace {

// The first character of a line is a flag, '-' for a separator below the entry. The text up to the
// first '#' is the caption and the rest the legend. Entries 1 and 3 carry a separator here.
const QStringList ExportLines = {
    " Word-Dokument#Aktuelle Kontaktdaten nach Word",
    "-Text-Dokument#Aktuelle Kontaktdaten als Textdatei",
    " Word-Tabelle#Übersicht aller Kontakte nach Word",
    "-Excel-Tabelle#Übersicht aller Kontakte nach Excel",
    " XML-Format#Kontakte als XML-Datei speichern",
    " CSV-Format#Kontakte als CSV-Datei speichern",
};

// A form with a menu opened at a place, and an edit elsewhere on the form.
template <typename Menu>
struct TPopMenuForm {
  // Form comes first because the menu and the edit are created with its widget as parent.
  TForm Form;
  Menu* M = new Menu(Form.get());
  QLineEdit* Edit = new QLineEdit(Form.get());
  TCalls Change;

  explicit TPopMenuForm(const QStringList& lines)
  {
    Edit->move(600, 250);
    Edit->show();
    M->SetItems(lines);
    M->SetOnChange(Change.Handler());
    // Opening comes last, so the menu already has its entries and its handler when it is shown.
    Open();
  }
  // Also called between steps of a test, since many actions close the menu. Raising puts it above
  // its siblings on the form.
  void Open()
  {
    M->move(20, 20);
    M->show();
    M->raise();
    QApplication::processEvents();
  }
};

// On release the set of buttons held is already empty, as Qt reports it, so the last argument
// differs from the press.
void PressOn(QWidget* w, QPoint pos, Qt::MouseButton button)
{
  Mouse(w, QEvent::MouseButtonPress, pos, button, button);
  Mouse(w, QEvent::MouseButtonRelease, pos, button, Qt::NoButton);
}

} // namespace

TEST(VistaPopMenu, ItemLines)
{
  // The edge cases are a lone '-', an empty line, an empty caption before '#', and a second '#',
  // which stays in the legend. The first character is dropped even if it is a blank.
  struct {
    QString Line;
    bool Sep;
    QString Caption, Legend;
  } rows[] = {
      {"-Eine Seite einlesen#Seite scannen und als Bild-Datei speichern", true,
       "Eine Seite einlesen", "Seite scannen und als Bild-Datei speichern"},
      {" Word-Tabelle#Übersicht aller Kontakte nach Word", false, "Word-Tabelle",
       "Übersicht aller Kontakte nach Word"},
      {"-", true, "", ""},
      {" Ohne Legende", false, "Ohne Legende", ""},
      {" #Nur Legende", false, "", "Nur Legende"},
      {" a#b#c", false, "a", "b#c"},
      {"", false, "", ""},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.Line.toStdString());
    const TPopMenuLine l = ParsePopMenuLine(r.Line, true);
    EXPECT_EQ(l.UnderLine, r.Sep);
    EXPECT_EQ(l.Caption, r.Caption);
    EXPECT_EQ(l.Legende, r.Legend);
  }
  // The pop-up menu keeps "#" in the caption.
  EXPECT_EQ(ParsePopMenuLine(" Nr. #1", false).Caption, "Nr. #1");
}

TEST(VistaPopMenu, SizeAndPlacesOfTheEntries)
{
  TForm form;
  TVistaPopMenu menu(form.get());
  EXPECT_EQ(menu.size(), QSize(200, 25));
  EXPECT_FALSE(menu.isVisible());
  EXPECT_TRUE(menu.isHidden()) << "hidden when created, also on a shown form";

  menu.SetItems(ExportLines);
  // Six entries of 38 give 228. They start at y 23 and leave 2 pixels below: 23 + 228 + 2 = 253.
  EXPECT_EQ(menu.height(), 253);
  // Entry texts are at least 40 wide, and captions count in bold while legends count in normal
  // type. The entry adds 40 to the widest text, the menu another 2 on either side.
  int w = 40;
  for (const QString& line : ExportLines) {
    const TPopMenuLine l = ParsePopMenuLine(line, true);
    w = std::max({w, W(l.Caption, true), W(l.Legende)});
  }
  EXPECT_EQ(menu.width(), w + 44);
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    TVistaPopButton* b = menu.FPopButton[i];
    EXPECT_EQ(b->pos(), QPoint(2, 23 + 38 * i));
    EXPECT_EQ(b->size(), QSize(w + 40, 38));
    EXPECT_EQ(b->Tag(), i);
    EXPECT_EQ(b->UnderLine(), i == 1 || i == 3);
  }

  menu.SetItems({"-Eine Seite einlesen#Seite scannen und als Bild-Datei speichern",
                 " Mehrere Seiten zusammenfassen#Seiten einlesen und als PDF-Datei speichern"});
  EXPECT_EQ(menu.height(), 101);
  // The shorter list must clear the slots of the former entries, so that no pointer to an old
  // button remains: 2 * 38 + 25 = 101.
  EXPECT_EQ(menu.FPopButton[2], nullptr);

  // Narrow texts: entry 80, menu 84. No lines: size as before.
  menu.SetItems({" A#b"});
  EXPECT_EQ(menu.width(), 84);
  EXPECT_EQ(menu.FPopButton[0]->width(), 80);
  // An empty list removes the entries but keeps the size for one entry, 38 + 25 = 63.
  menu.SetItems({});
  EXPECT_EQ(menu.size(), QSize(84, 63));
  EXPECT_EQ(menu.Count(), 0);

  QStringList many;
  // Two lines more than the menu takes. The surplus is dropped and the height follows the 20
  // entries that remain.
  for (int i = 0; i < 22; ++i)
    many << QStringLiteral(" E%1").arg(i);
  menu.SetItems(many);
  EXPECT_EQ(menu.Count(), 20);
  EXPECT_EQ(menu.height(), 20 * 38 + 25);
}

TEST(VistaPopMenu, EntryClickSetsTheIndexThenHides)
{
  TPopMenuForm<TVistaPopMenu> f(ExportLines);
  ClickAt(f.M->FPopButton[4], {30, 10});
  EXPECT_EQ(f.M->ItemIndex(), 4);
  EXPECT_EQ(f.Change.Count, 1);
  EXPECT_FALSE(f.M->isVisible());

  // A form's own handler replaces the menu's: no index, no hiding by the menu.
  f.Open();
  // Counts the clicks that reach the replacement handler. The index still reads 4 from the click
  // before, which shows that the menu's own handler did not run.
  TCalls own;
  f.M->FPopButton[1]->SetOnClick(own.Handler());
  ClickAt(f.M->FPopButton[1], {30, 10});
  EXPECT_EQ(own.Count, 1);
  EXPECT_EQ(f.M->ItemIndex(), 4);
  EXPECT_TRUE(f.M->isVisible());

  // A disabled entry does nothing.
  f.M->FPopButton[0]->SetEnabled(false);
  ClickAt(f.M->FPopButton[0], {30, 10});
  EXPECT_EQ(f.Change.Count, 1);

  // The index is 4 already, so neither write changes it, yet the count goes from 1 to 3.
  f.M->SetItemIndex(4);
  f.M->SetItemIndex(4);
  EXPECT_EQ(f.Change.Count, 3) << "every write fires";
}

// A form may free the menu from its change handler (a tab that closes, say): the menu
// must not touch itself after the handler returned.
TEST(VistaPopMenu, ChangeHandlerMayFreeTheMenu)
{
  auto run = [](auto& f) {
    // A QPointer turns null when its object is destroyed. It is needed because f.M itself keeps
    // the old address after the delete and must not be used any more.
    QPointer<QWidget> menu(f.M);
    f.M->SetOnChange([&f](QObject*) { delete f.M; });
    ClickAt(f.M->FPopButton[1], {30, 5});
    EXPECT_TRUE(menu.isNull());
  };
  {
    SCOPED_TRACE("drop-down menu");
    TPopMenuForm<TVistaPopMenu> f(ExportLines);
    run(f);
  }
  {
    SCOPED_TRACE("pop-up menu");
    TPopMenuForm<TVistaPopupMenu> f({" Datum", " Uhrzeit"});
    // In the normal course the item click follows the change event. Here the menu is gone by then,
    // so the count has to stay 0.
    TCalls item;
    f.M->SetOnItemClick(item.Handler());
    run(f);
    EXPECT_EQ(item.Count, 0) << "no item click from a freed menu";
  }
}

TEST(VistaPopMenu, ClosesOnAPressOutsideAndOnKeys)
{
  TPopMenuForm<TVistaPopMenu> f(ExportLines);
  // The rows that close the menu send input to the form or the edit, not to the menu. Alt with a
  // key, and a bare press inside the menu, leave it open.
  struct {
    const char* Name;
    std::function<void(TPopMenuForm<TVistaPopMenu>&)> Act;
    bool StaysOpen;
  } rows[] = {
      {"left press outside", [](auto& f) { PressOn(f.Edit, {5, 5}, Qt::LeftButton); }, false},
      {"right press outside", [](auto& f) { PressOn(f.Form.get(), {700, 10}, Qt::RightButton); }, false},
      {"key press", [](auto& f) { Key(f.Edit, Qt::Key_A, Qt::NoModifier, "a"); }, false},
      {"Escape", [](auto& f) { Key(f.Form.get(), Qt::Key_Escape); }, false},
      {"Alt with a key", [](auto& f) { Key(f.Form.get(), Qt::Key_Q, Qt::AltModifier); }, true},
      {"press on the caption band", [](auto& f) { Press(f.M, {5, 5}); }, true},
      {"press on an entry", [](auto& f) { Press(f.M->FPopButton[2], {30, 10}); }, true},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.Name);
    // The previous row may have closed the menu, so each row opens it again.
    f.Open();
    r.Act(f);
    EXPECT_EQ(f.M->isVisible(), r.StaysOpen);
    EXPECT_EQ(f.M->ItemIndex(), -1);
    // Ends the press that the last row leaves on the entry. The point lies far outside the entry,
    // so the release does not count as a click and the change count stays 0.
    Release(f.M->FPopButton[2], {500, 500});
  }
  EXPECT_EQ(f.Change.Count, 0);
}

TEST(VistaPopMenu, ClickOnTheMenuSurfaceFiresItsClickAndHides)
{
  TPopMenuForm<TVistaPopMenu> f(ExportLines);
  TCalls click;
  f.M->SetOnClick(click.Handler());
  // (5, 5) lies in the caption band above the entries, which start at y 23. The press alone left
  // the menu open in the test before, here the complete click closes it.
  ClickAt(f.M, {5, 5});
  EXPECT_EQ(click.Count, 1);
  EXPECT_FALSE(f.M->isVisible());
  // Hidden by the owner: later presses and keys reach nothing of the menu.
  f.Open();
  f.M->hide();
  Key(f.Form.get(), Qt::Key_A);
  EXPECT_FALSE(f.M->isVisible());
}

TEST(VistaPopMenu, EntryLooks)
{
  TPopMenuForm<TVistaPopMenu> f(ExportLines);
  // One picture for six lines: entry 0 gets it and the others stay without a symbol.
  TImageList images{TestSymbol(16, Qt::red)};
  f.M->SetImages(&images);
  TVistaPopButton* first = f.M->FPopButton[0];
  TVistaPopButton* second = f.M->FPopButton[1];
  // Grabs the whole menu anew on each call and maps the entry position into it, so the pixel shows
  // the present state with whatever the menu and its entries draw together.
  auto at = [&](QWidget* w, int x, int y) {
    const QPoint p = w->mapTo(f.M, QPoint(x, y));
    return Pixel(Grab(f.M), p.x(), p.y());
  };
  // Menu: caption band, symbol column, text area, inner lines, frame.
  const QImage menu = Grab(f.M);
  EXPECT_EQ(Pixel(menu, 100, 10), 0xFEDBBFu);
  EXPECT_EQ(Pixel(menu, 100, 21), 0xE3B28Du);
  EXPECT_EQ(Pixel(menu, 28, 200), 0xE3B28Du);
  EXPECT_EQ(Pixel(menu, 0, 100), 0x7C5E4Bu);
  EXPECT_EQ(Pixel(menu, 1, 250), 0xF8EEE7u);

  EXPECT_EQ(at(first, 10, 10), 0x0000FFu) << "symbol in (6, 2, 22, 18)";
  EXPECT_TRUE(second->Symbol().isNull()) << "fewer pictures than lines";
  EXPECT_EQ(at(second, 60, 37), 0xE3B28Du) << "separator under the entry";
  EXPECT_NE(at(second, 20, 37), 0xE3B28Du) << "separator starts at x 28";
  EXPECT_NE(at(first, 60, 37), 0xE3B28Du);

  // Bands (1, 0)-(W-1, 19) and (1, 19)-(W-1, 38); the frame covers row 0.
  auto row = [](TColor from, TColor to, int i, int n) {
    return QColorToTColor(GradientColor(TColorToQColor(from), TColorToQColor(to), i, n));
  };
  Enter(first, {30, 10});
  EXPECT_EQ(at(first, 3, 1), row(0xD9FCFF, 0x93E7FF, 1, 19));
  EXPECT_EQ(at(first, 3, 18), 0x93E7FFu);
  EXPECT_EQ(at(first, 3, 19), 0x49D6FFu);
  EXPECT_EQ(at(first, 50, 0), 0xE3B28Du);
  Press(first, {30, 10});
  EXPECT_EQ(at(first, 3, 1), row(0xAAD5FD, 0x60ADFA, 1, 19));
  EXPECT_EQ(at(first, 3, 19), 0x3798F8u);
  // Releasing outside and leaving ends the pressed and hover looks without a click, which would
  // hide the menu. The check of the disabled entry then starts from the plain look.
  Release(first, {500, 500});
  Leave(first);

  first->SetEnabled(false);
  Enter(first, {30, 10});
  EXPECT_NE(at(first, 3, 1), row(0xD9FCFF, 0x93E7FF, 1, 19)) << "no hover while disabled";
  const int grey = GrayValue(255, 0, 0);
  // The same grey value goes into the red, green and blue bytes. A value of 76, or 0x4C, would
  // give 0x4C4C4C.
  EXPECT_EQ(at(first, 10, 10), TColor(grey | grey << 8 | grey << 16));
}

TEST(VistaPopupMenu, HeightsOfTheProgramsMenus)
{
  struct {
    int Entries;
    bool Band;
    int Height;
  } rows[] = {{10, true, 232}, {8, true, 190}, {19, true, 421}, {5, false, 107}, {4, false, 86}};
  // With the band the height is 21 * n + 22, without it 21 * n + 2. Ten entries with a band give
  // 232, five without one give 107.
  for (const auto& r : rows) {
    SCOPED_TRACE(r.Entries);
    TVistaPopupMenu menu;
    menu.SetShowCaption(r.Band);
    QStringList lines;
    for (int i = 0; i < r.Entries; ++i)
      lines << QStringLiteral(" Eintrag %1").arg(i);
    menu.SetItems(lines);
    EXPECT_EQ(menu.height(), r.Height);
    EXPECT_EQ(menu.FPopButton[r.Entries - 1]->pos(),
              QPoint(2, (r.Band ? 20 : 1) + 21 * (r.Entries - 1)));
    EXPECT_EQ(menu.FPopButton[0]->height(), 21);
  }
}

TEST(VistaPopupMenu, CaptionsAsTheyStandAndTheWidthRule)
{
  TVistaPopupMenu menu;
  EXPECT_EQ(menu.size(), QSize(200, 18));
  EXPECT_TRUE(menu.ShowCaption());
  menu.SetItems({" • Aufzählungszeichen", "-&Nr. #1", " x"});
  // This menu does not split at '#', and '&' stays in the caption text as an ordinary character.
  EXPECT_EQ(menu.FPopButton[1]->Caption(), "&Nr. #1");
  EXPECT_TRUE(menu.FPopButton[1]->UnderLine());
  // Unlike in the other menu, captions are measured in normal type here, again with 40 as the
  // smallest width.
  const int w = std::max({40, W("• Aufzählungszeichen"), W("&Nr. #1")});
  EXPECT_EQ(menu.width(), w + 44);
  EXPECT_EQ(menu.FPopButton[0]->width(), w + 40);

  // Switching the band leaves entries and height until the next rebuild.
  const int h = menu.height();
  menu.SetShowCaption(false);
  EXPECT_EQ(menu.height(), h);
  EXPECT_EQ(menu.FPopButton[0]->y(), 20);
  // Setting the same lines again forces the rebuild. Only now do the entries move up from 20 to 1,
  // and the height drops from 85 to 65.
  menu.SetItems(menu.Items());
  EXPECT_EQ(menu.FPopButton[0]->y(), 1);
  EXPECT_EQ(menu.height(), 3 * 21 + 2);
}

TEST(VistaPopupMenu, ItemClickComesAfterChangeAndHiding)
{
  TPopMenuForm<TVistaPopupMenu> f({" Datum", " Uhrzeit", " Datum und Uhrzeit"});
  QStringList order;
  // Each handler notes the index and the visibility at the moment it runs. "change 2 1" means
  // index 2 with the menu still open, "item 2 0" the same index with the menu already hidden.
  f.M->SetOnChange([&](QObject*) {
    order << QStringLiteral("change %1 %2").arg(f.M->ItemIndex()).arg(f.M->isVisible());
  });
  f.M->SetOnItemClick([&](QObject* sender) {
    EXPECT_EQ(sender, f.M);
    order << QStringLiteral("item %1 %2").arg(f.M->ItemIndex()).arg(f.M->isVisible());
  });
  ClickAt(f.M->FPopButton[2], {30, 5});
  EXPECT_EQ(order, QStringList({"change 2 1", "item 2 0"}));
}

TEST(VistaPopupMenu, PaintWithAndWithoutBand)
{
  TPopMenuForm<TVistaPopupMenu> f({" Seite hinzufügen", "-Seite entfernen"});
  f.M->SetCaption(QStringLiteral("Seiten"));
  QImage img = Grab(f.M);
  EXPECT_EQ(Pixel(img, 50, 18), 0xE3B28Du);
  EXPECT_EQ(Pixel(img, 21, 30), 0xE3B28Du);
  EXPECT_EQ(Pixel(img, 10, 10), 0xFEDBBFu);
  // Entry 1 starts at 20 + 21 = 41, and its separator is on its last row, 20 further down, at y
  // 61.
  EXPECT_EQ(Pixel(img, 60, 20 + 21 + 20), 0xE3B28Du) << "separator of entry 1";
  f.M->SetShowCaption(false);
  // The rebuild moves the entries to their places without the band. The spot that showed the band
  // colour before now belongs to the area beside the entries, and the column line at x 21 reaches
  // up to y 5.
  f.M->SetItems(f.M->Items());
  img = Grab(f.M);
  EXPECT_EQ(Pixel(img, 10, 10), 0xF8EEE7u);
  EXPECT_EQ(Pixel(img, 21, 5), 0xE3B28Du);
}
