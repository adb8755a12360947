// Renders every control of the first half of the library in each of its states to
// <build>/gallery/<Class>-<state>.png, so a person can look at the whole look at once.
#include "ControlTestHelpers.h"
#include "FakeServices.h"
#include "KVTHintWindow.h"
#include "KVTLinkLabel.h"
#include "KVTMailLabel.h"
#include "KVTMaskEdit.h"
#include "KVTUrlLabel.h"
#include "TestMain.h"
#include "VistaCap.h"
#include "VistaCheckBox.h"
#include "VistaDraw.h"
#include "VistaGradPanel.h"
#include "VistaGroupBox.h"
#include "VistaListView.h"
#include "VistaProgress.h"
#include "VistaQTabsControl.h"
#include "VistaQuadButton.h"
#include "VistaTitleBar.h"
#include "WheelScrollBox.h"

#include <QCursor>
#include <QDir>
#include <QLineEdit>
#include <QPainter>

#include <gtest/gtest.h>

using namespace ControlTest;

namespace {

// Takes the directory from TestBinaryDir() only when the environment variable is set. Otherwise
// the macro of the same name is used, a string literal fixed when the test was compiled.
QString GalleryDir()
{
  // The build tree, also when ctest has not passed it on in the environment.
  const QString root = qEnvironmentVariableIsSet("MARLEVIO_BINARY_DIR")
                           ? TestBinaryDir()
                           : QStringLiteral(MARLEVIO_BINARY_DIR);
  const QString dir = root + QStringLiteral("/gallery");
  QDir().mkpath(dir);
  return dir;
}

// Grabs the control as it is now, without running the event loop first. grab() renders just this
// widget and its children, so it does not matter that many controls lie on top of each other at 0,
// 0 of the same window.
void Save(QWidget* w, const QString& cls, const QString& state)
{
  const QString path = GalleryDir() + u'/' + cls + u'-' + state + QStringLiteral(".png");
  const QPixmap pic = w->grab();
  ASSERT_FALSE(pic.isNull()) << path.toStdString();
  EXPECT_TRUE(pic.save(path)) << path.toStdString();
}

// A small calendar symbol on a magenta key, as the forms' pictures come.
QImage Symbol16()
{
  QImage img(16, 16, QImage::Format_RGB32);
  img.fill(QColor(255, 0, 255));
  QPainter p(&img);
  p.fillRect(QRect(1, 2, 14, 13), QColor(255, 255, 255));
  p.setPen(QColor(0x4B, 0x5E, 0x7C));
  // With a one-pixel pen drawRect covers one pixel more than its size, here 14 by 13, which is
  // exactly the edge of the white area. The symbol starts at 1, 2, so the top left pixel stays
  // magenta and can serve as the key.
  p.drawRect(1, 2, 13, 12);
  p.fillRect(QRect(2, 3, 12, 3), QColor(0xD0, 0x40, 0x30));
  // Two rows (y 8 and 11) of four squares (x 3, 6, 9 and 12). The last square ends at x 13, just
  // inside the frame at x 14.
  for (int y = 8; y < 14; y += 3)
    for (int x = 3; x < 14; x += 3)
      p.fillRect(QRect(x, y, 2, 2), QColor(0x33, 0x66, 0xAA));
  return img;
}

// A form surface in the dialog colour on which the controls are shown.
struct TSurface {
  // Has to stand before Sink, whose initialiser takes its address. The window also owns Sink and
  // all controls made on it, so they go when the surface leaves its test.
  QWidget Window;
  QLineEdit* Sink = new QLineEdit(&Window); // takes the focus when the window opens

  TSurface()
  {
    QPalette pal = Window.palette();
    pal.setColor(QPalette::Window, TColorToQColor(VistaColors::DialogBack));
    Window.setPalette(pal);
    Window.setAutoFillBackground(true);
    Window.resize(640, 480);
    Sink->move(600, 450);
    Sink->resize(20, 20);
    ShowActive(&Window);
    // Sink starts with the focus and gets it back in the tests before a picture that must not show
    // it.
    Sink->setFocus();
    // Keep the pointer off the controls, so only the states we set are shown.
    QCursor::setPos(Window.mapToGlobal(QPoint(639, 479)));
    // Lets the events of showing, focusing and moving the pointer arrive now, before a test adds
    // its first control.
    QApplication::processEvents();
  }
};

} // namespace

TEST(VistaGallery, QuadButton)
{
  TSurface s;
  using TStyle = TVistaQuadButton::TStyle;
  const std::pair<TStyle, QString> styles[] = {
      {TStyle::sBLUE, "blue"}, {TStyle::sGRAY, "gray"}, {TStyle::sSILVER, "silver"}};
  for (const auto& [style, name] : styles) {
    // Each style gets a new button, so no state is carried over from the style before. The window
    // is already visible, so each control needs its own show().
    auto* b = new TVistaQuadButton(&s.Window);
    b->show();
    b->SetStyle(style);
    b->SetCaption("Speichern");
    Save(b, "TVistaQuadButton", name + "-normal");
    Enter(b);
    Save(b, "TVistaQuadButton", name + "-hover");
    Press(b, {10, 10});
    Save(b, "TVistaQuadButton", name + "-pressed");
    Release(b, {10, 10});
    Leave(b);
    // No setFocus() is called here: the picture relies on the press having given the button the
    // focus, with hover and press already undone.
    Save(b, "TVistaQuadButton", name + "-focused");
    s.Sink->setFocus();
    b->SetEnabled(false);
    Save(b, "TVistaQuadButton", name + "-disabled");
  }
  auto* pic = new TVistaQuadButton(&s.Window);
  pic->show();
  pic->resize(120, 40);
  pic->SetCaption("Neuer#Termin");
  pic->SetPicIdle(Symbol16());
  Save(pic, "TVistaQuadButton", "picture-two-lines");
  pic->SetEnabled(false);
  Save(pic, "TVistaQuadButton", "picture-disabled");
  auto* downed = new TVistaQuadButton(&s.Window);
  downed->show();
  downed->SetCaption("Woche");
  downed->SetDowned(true);
  Save(downed, "TVistaQuadButton", "downed");
  auto* square = new TVistaQuadButton(&s.Window);
  square->show();
  square->SetCaption("");
  square->resize(24, 24);
  square->SetPicIdle(Symbol16());
  square->SetRoundEdge(false);
  Save(square, "TVistaQuadButton", "picture-only-square");
}

TEST(VistaGallery, GradPanel)
{
  // Declared before the surface and so destroyed after it, while the fixed time keeps the clock
  // picture the same in every run.
  TFakeServices fake;
  fake.Clock.Set(QDate(2016, 12, 5), QTime(14, 7));
  TSurface s;
  // The order has to match the values 0 to 11 of TGradStyle, because the loop casts the index to
  // the style. A value put in between would save pictures under the wrong names.
  const char* names[] = {"BLUE",     "YELLOW", "GREEN",  "RED",       "GRAY",     "SILVER",
                         "SAPHIR",   "DARKBLUE", "ORANGE", "DARKGREEN", "DARKGRAY", "DEFAULT"};
  for (int i = 0; i < 12; ++i) {
    auto* panel = new TVistaGradPanel(&s.Window);
    panel->show();
    panel->resize(240, 24);
    panel->SetGradStyle(TGradStyle(i));
    panel->SetCaption(QStringLiteral("Termine & Aufgaben"));
    panel->SetButtomLine(true);
    panel->SetTopLine(true);
    Save(panel, "TVistaGradPanel", QStringLiteral("gs") + names[i]);
  }
  auto* clock = new TVistaGradPanel(&s.Window);
  clock->show();
  clock->resize(520, 24);
  clock->SetGradOrientation(TGradOrientation::goTopToBottom);
  clock->SetCaption("Heute");
  clock->SetPicIdle(Symbol16());
  clock->SetShowDate(true);
  clock->SetShowKW(true);
  clock->SetShowTime(true);
  clock->SetButtomLine(true);
  Save(clock, "TVistaGradPanel", "date-week-time");
  auto* bar = new TVistaGradPanel(&s.Window);
  bar->show();
  bar->resize(320, 40);
  bar->SetCaption("");
  bar->SetGradOrientation(TGradOrientation::goRightToLeft);
  bar->SetTopLine(true);
  auto* ok = new TVistaQuadButton(bar);
  ok->SetCaption("OK");
  ok->move(100, 8);
  ok->show();
  auto* cancel = new TVistaQuadButton(bar);
  cancel->SetCaption("Abbrechen");
  cancel->move(210, 8);
  cancel->show();
  Save(bar, "TVistaGradPanel", "button-bar");
  // All four edge lines, in the line colour of a style that has its own.
  auto* framed = new TVistaGradPanel(&s.Window);
  framed->show();
  framed->resize(160, 22);
  framed->SetGradStyle(TGradStyle::gsSILVER);
  framed->SetCaption("Rahmen");
  framed->SetLeftLine(true);
  framed->SetRightLine(true);
  framed->SetTopLine(true);
  framed->SetButtomLine(true);
  Save(framed, "TVistaGradPanel", "silver-framed");
}

TEST(VistaGallery, TitleBarAndCap)
{
  TSurface s;
  auto* title = new TVistaTitleBar(&s.Window);
  title->show();
  title->resize(300, 38);
  title->SetCaption("Heutige Termine");
  title->SetLegende("3 Termine");
  // Settings add up from picture to picture: this bottom line stays on, so the framed picture
  // needs only the other three. The caption bar below works the same way and has its four lines
  // only in its last picture.
  title->SetButtomLine(true);
  Save(title, "TVistaTitleBar", "blue");
  title->SetSymbol(Symbol16());
  Save(title, "TVistaTitleBar", "blue-symbol");
  title->SetStyle(TVistaTitleBar::TStyle::sYELLOW);
  Save(title, "TVistaTitleBar", "yellow-symbol");
  title->SetLeftLine(true);
  title->SetRightLine(true);
  title->SetTopLine(true);
  Save(title, "TVistaTitleBar", "yellow-framed");

  auto* cap = new TVistaCap(&s.Window);
  cap->show();
  cap->resize(240, 19);
  cap->SetFont(MakeFont("Tahoma", 8, false, 0));
  cap->SetCaption(" Kein Kontakt gewählt");
  cap->SetOrientation(TOrientation::oLeft);
  cap->SetTopLine(true);
  Save(cap, "TVistaCap", "blue-left");
  cap->SetStyle(TVistaCap::TStyle::sYELLOW);
  cap->SetOrientation(TOrientation::oCenter);
  cap->SetLeftLine(true);
  cap->SetCaption("Keine Kontakte vorhanden");
  Save(cap, "TVistaCap", "yellow-center");
  cap->SetRightLine(true);
  cap->SetButtomLine(true);
  cap->SetOrientation(TOrientation::oRight);
  Save(cap, "TVistaCap", "yellow-right-framed");
}

TEST(VistaGallery, TabStrip)
{
  TSurface s;
  auto* strip = new TVistaQTabsControl(&s.Window);
  strip->show();
  strip->resize(480, 31);
  // Five tabs but two pictures: the tabs with index 2 to 4 have none in the list.
  TImageList images{Symbol16(), Symbol16()};
  strip->SetImages(&images);
  strip->SetTabItems({"eMail-Konto", "Empfänger", "Nachricht", "Einstellungen", "Protokoll"});
  strip->SetTabIndex(0);
  Save(strip, "TVistaQTabsControl", "first-active");
  Enter(strip->FVistaQTab[2]);
  strip->SetTopLine(false);
  Save(strip, "TVistaQTabsControl", "hover-third-no-top-line");
  strip->SetTabIndex(4);
  Leave(strip->FVistaQTab[2]);
  Save(strip, "TVistaQTabsControl", "last-active");
}

TEST(VistaGallery, CheckBoxAndGroupBox)
{
  TSurface s;
  auto* group = new TVistaGroupBox(&s.Window);
  group->show();
  group->resize(260, 140);
  group->SetCaption("Folgende Elemente sichern");
  const char* captions[] = {"Termine", "Kontakte", "Aufgaben", "Notizen"};
  QList<TVistaCheckBox*> boxes;
  for (int i = 0; i < 4; ++i) {
    auto* box = new TVistaCheckBox(group);
    box->move(20, 24 + i * 22);
    box->SetCaption(captions[i]);
    box->show();
    boxes << box;
  }
  boxes[0]->SetChecked(true);
  boxes[1]->SetChecked(true);
  // The four boxes show checked with the default mark, checked with the hook, unchecked, and
  // checked but disabled.
  boxes[1]->SetCheckSymbol(TVistaCheckBox::TCheckSymbol::sHook);
  boxes[3]->SetEnabled(false);
  boxes[3]->SetChecked(true);
  Save(group, "TVistaGroupBox", "normal");
  // The group is given the focus by a click into it instead of by setFocus().
  ClickAt(group, {200, 100});
  Save(group, "TVistaGroupBox", "focused");
  group->SetEnabled(false);
  Save(group, "TVistaGroupBox", "disabled");

  auto* box = new TVistaCheckBox(&s.Window);
  box->move(300, 10);
  box->SetCaption("Erinnern");
  box->show();
  Save(box, "TVistaCheckBox", "unchecked");
  Enter(box);
  Save(box, "TVistaCheckBox", "hover");
  Leave(box);
  box->SetChecked(true);
  Save(box, "TVistaCheckBox", "checked-cross");
  box->SetCheckSymbol(TVistaCheckBox::TCheckSymbol::sHook);
  Save(box, "TVistaCheckBox", "checked-hook");
  box->setFocus();
  Save(box, "TVistaCheckBox", "focused");
  s.Sink->setFocus();
  box->SetEnabled(false);
  Save(box, "TVistaCheckBox", "disabled");
}

TEST(VistaGallery, InputsAndProgress)
{
  TSurface s;
  auto* edit = new TKVTMaskEdit(&s.Window);
  edit->SetEditMask("!90:00;1;_");
  edit->setFont(TahomaFont(8));
  edit->resize(60, 21);
  edit->show();
  Save(edit, "TKVTMaskEdit", "empty");
  edit->setText("14:30");
  Save(edit, "TKVTMaskEdit", "time");

  for (int pos : {0, 35, 100}) {
    auto* bar = new TVistaProgress(&s.Window);
    bar->resize(240, 18);
    bar->SetPosition(pos);
    bar->show();
    Save(bar, "TVistaProgress", QStringLiteral("position-%1").arg(pos));
  }

  // Has no parent and is never shown; grab() renders a hidden widget as well.
  TKVTHintWindow hint;
  hint.SetCaption("Neuen Termin anlegen");
  hint.CalcHintRect();
  Save(&hint, "TKVTHintWindow", "short");
  hint.SetCaption("Der Termin überschneidet sich mit einem anderen Termin desselben Tages. "
                  "Soll er trotzdem gespeichert werden, oder möchten Sie die Zeit ändern?");
  // Has to run again after the new text: it fits the window to the caption, and the old size
  // belongs to the short hint.
  hint.CalcHintRect();
  Save(&hint, "TKVTHintWindow", "wrapped");

  auto* url = new TKVTUrlLabel(&s.Window);
  url->show();
  url->adjustSize();
  Save(url, "TKVTUrlLabel", "normal");
  Move(url, {2, 2});
  // Asks for the size once more, in case the label wants another one while the pointer is over it.
  url->adjustSize();
  Save(url, "TKVTUrlLabel", "hover");
  auto* mail = new TKVTMailLabel(&s.Window);
  mail->show();
  mail->adjustSize();
  Save(mail, "TKVTMailLabel", "normal");
  auto* link = new TKVTLinkLabel(&s.Window);
  link->SetCaption("Hilfe & Info");
  link->show();
  link->adjustSize();
  Save(link, "TKVTLinkLabel", "normal");
}

TEST(VistaGallery, ListAndScrollBox)
{
  TSurface s;
  auto* list = new TVistaListView(&s.Window);
  list->resize(520, 120);
  // The widths add up to 510 of the 520 pixels. Each row below gives its first column as a
  // separate text and the other four as a list.
  list->SetColumns({"Konto", "Benutzername", "POP-Server", "SMTP-Server", "E-Mail"},
                   {80, 100, 100, 100, 130});
  list->AddItem("Privat", {"anna", "pop.example.de", "smtp.example.de", "anna@example.de"});
  list->AddItem("Büro", {"a.berg", "pop.buero.de", "smtp.buero.de", "berg@buero.de"});
  list->AddItem("Verein", {"kasse", "pop.verein.de", "smtp.verein.de", "kasse@verein.de"});
  list->show();
  list->setFocus();
  list->setCurrentItem(list->topLevelItem(1));
  Save(list, "TVistaListView", "blue-focused");
  // Takes the focus off the list but leaves row 1 current, so the same row is seen without focus
  // in the yellow style.
  s.Sink->setFocus();
  list->SetStyle(TVistaListView::TStyle::sYELLOW);
  list->SetHeaderFrame(false);
  Save(list, "TVistaListView", "yellow-unfocused");

  auto* box = new TWheelScrollBox(&s.Window);
  box->resize(300, 200);
  auto* page = new QWidget;
  // Larger than the 300 by 200 box both ways, so only a part of the page is in view.
  page->resize(600, 900);
  QPalette pal = page->palette();
  pal.setColor(QPalette::Window, Qt::white);
  page->setPalette(pal);
  page->setAutoFillBackground(true);
  // Needs no show() of its own: the page is not visible yet, and a child added before its parent
  // is shown appears with it.
  auto* title = new TVistaTitleBar(page);
  title->resize(580, 38);
  title->move(10, 10);
  title->SetCaption("Seite 1");
  title->SetLegende("Druckvorschau");
  box->setWidget(page);
  box->show();
  Save(box, "TWheelScrollBox", "page");
}
