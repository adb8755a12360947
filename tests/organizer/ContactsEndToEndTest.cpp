// The contacts road as a user walks it, on a real X server (xvfb-run, xcb): a click on
// "Hinzufügen", the editor filled by typing and closed with a click on "Speichern", the
// new contact in the list and in the file; then another contact deleted with its photo
// and contact log. The viewer, the birthday window and the map window are opened and
// photographed on the way. Pictures go to <build>/screenshots/contacts-*.png.
#include "BirthdayUnit.h"
#include "ContactUnit.h"
#include "FakeServices.h"
#include "FuncUnit.h"
#include "GraphUnit.h"
#include "MainWindowOnX.h"
#include "MapBrowser.h"
#include "MarlevioBirthdayList.h"
#include "MarlevioListView.h"
#include "MarlevioUnit.h"
#include "PreviewUnit.h"
#include "ShowMapsUnit.h"
#include "TestMain.h"
#include "UnderXvfb.h"
#include "VarUnit.h"
#include "VistaMenu.h"
#include "VistaQuadButton.h"
#include "VistaTitleBar.h"
#include "VistaToolButton16.h"
#include "VistaToolButton32.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPainter>
#include <QTest>
#include <QTextCursor>

#include <gtest/gtest.h>

namespace {

TContactData Stored(const QString& id)
{
  for (const TContactData& c : ReadContacts())
    if (c.IDNr == id)
      return c;
  return {};
}

// The editor the runner shows, on the screen and active, ready to be typed into.
TFormContact& ShownActiveEditor(QDialog& d)
{
  auto& f = dynamic_cast<TFormContact&>(d);
  f.show();
  EXPECT_TRUE(QTest::qWaitForWindowExposed(&f));
  f.activateWindow();
  QTest::qWait(50);
  return f;
}

using ContactsEndToEnd = TOrganizerWalk;

TEST_F(ContactsEndToEnd, TypeANewContactThenDeleteAnotherWithItsFiles)
{
  fake.Clock.Set(QDate(2026, 12, 16), QTime(9, 0));

  // A contact with photo (from a picture file) and contact log, written like the
  // program writes them.
  const QString dataDir = FreshDataFolder();
  TContactData old = WalkContact();
  old.Priority = "Wichtig";
  old.TelNames[0] = "Telefon geschäftl.";
  old.EMail = "hauke@nordlicht.example";
  old.Website = "www.nordlicht.example";
  old.BirthDate = "16.12.1970";
  old.Create = old.Update = "01.03.2024";
  SaveContactRecord(old, old.IDNr);
  const QString pictureFile = TestHome() + "/segel.png";
  {
    QImage picture(640, 400, QImage::Format_RGB32);
    picture.fill(QColor(40, 90, 160));
    QPainter p(&picture);
    p.setBrush(QColor(250, 250, 240));
    p.drawPolygon(QPolygon({QPoint(320, 40), QPoint(320, 340), QPoint(120, 340)}));
    p.end();
    ASSERT_TRUE(picture.save(pictureFile));
    CurrentContact = old;
    CurrentPhoto.Link = pictureFile;
    SavePhoto(old.IDNr, PhotoFromFile(pictureFile));
  }
  CurrentMeet = TMeetData();
  CurrentMeet.Date = "10.12.2026";
  CurrentMeet.Time = "11:30";
  CurrentMeet.Typ = "Telefonat";
  CurrentMeet.Way = "Ausgang";
  CurrentMeet.Note = "Angebot Großsegel";
  SaveMeet(old.IDNr);
  CurrentContact = TContactData();

  TFormMarlevio form;
  // The birthday reminder of the start is the tab test's; here the window opens by hand.
  ASSERT_TRUE(StartMainWindowOnX(form, fake, {.AfterCreate = [] { RemindBirthday = false; }, .Tab = 1}));
  ASSERT_EQ(form.ListViewContact->RowCount(), 1);

  // A new contact typed into the editor.
  fake.Dialogs.Push([&](QDialog& d) {
    auto& f = ShownActiveEditor(d);
    TypeInto(f.EditLastName, QStringLiteral("Jürgensen"));
    TypeInto(f.EditFirstName, QStringLiteral("Maike"));
    TypeInto(f.EditStreet, QStringLiteral("Dänische Straße 3"));
    TypeInto(f.EditPLZ, QStringLiteral("24103"));
    TypeInto(f.EditPlace, QStringLiteral("Kiel"));
    TypeInto(f.EditBirthDate, QStringLiteral("17.12.1985"));
    f.Timer1Timer();
    SnapWidget(f, "contacts-2-editor.png");
    ClickCentre(f.btnOK);
    return f.result();
  });
  ClickCentre(form.mContactAdd);
  ASSERT_EQ(fake.Dialogs.Shown.size(), 1);
  EXPECT_TRUE(fake.Messages.Boxes.empty()) << fake.Messages.Texts().join(" | ").toStdString();
  const TContactData typed = Stored("000002");
  EXPECT_EQ(typed.LastName, "Jürgensen");
  EXPECT_EQ(typed.Street, "Dänische Straße 3");
  EXPECT_EQ(typed.BirthDate, "17.12.1985");
  EXPECT_EQ(typed.Create, "16.12.2026");
  ASSERT_EQ(form.ListViewContact->RowCount(), 2);
  EXPECT_EQ(form.ListViewContact->Row(1)->text(1), "Jürgensen, Maike, Kiel");
  EXPECT_EQ(form.ListViewContact->SelectedIndex(), 1);

  // The first contact shown with its card and photo, then its picture in the viewer.
  form.SelectContactRow(0);
  form.Timer1Timer();
  QTest::qWait(50);
  EXPECT_TRUE(form.ImagePhotoLink->isVisible());
  SnapWidget(form, "contacts-1-tab.png");
  fake.Dialogs.Push([&](QDialog& d) {
    auto& f = dynamic_cast<TFormPreview&>(d);
    f.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&f));
    f.ApplyFitMode(1);
    SnapWidget(f, "contacts-3-viewer.png");
    EXPECT_EQ(f.VTitleView->Legende(), "Kontakt: Nordlicht Segelmacherei, Kiel");
    ClickCentre(f.btnClose);
    return f.result();
  });
  QTest::mouseClick(form.ImagePhotoLink, Qt::LeftButton);
  QTest::qWait(30);
  EXPECT_EQ(fake.Dialogs.Shown.size(), 2);

  // This week's birthdays: both contacts.
  fake.Dialogs.Push([&](QDialog& d) {
    auto& f = dynamic_cast<TFormBirthday&>(d);
    f.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&f));
    f.ComboBirthday->setCurrentIndex(2);
    f.ComboBirthdayChange();
    EXPECT_EQ(f.CVBirthdayList->count(), 2);
    f.CVBirthdayList->setCurrentRow(0);
    SnapWidget(f, "contacts-4-birthdays.png");
    ClickCentre(f.btnClose);
    return f.result();
  });
  ClickCentre(form.mBirthday);

  // The map window on a local page; the service's own address leads nowhere here.
  MapServiceUrl = QStringLiteral("http://127.0.0.1:1/karte");
  const QString page = TestHome() + "/karte.html";
  {
    QFile f(page);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<html><body style='font-family:sans-serif;background:#e8efe3'><h2>Karte</h2>"
            "<p>Kiellinie 12, 24105 Kiel</p></body></html>");
  }
  fake.Dialogs.Push([&](QDialog& d) {
    auto& f = dynamic_cast<TFormShowMaps&>(d);
    f.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&f));
    f.MapsWebSite->SetUrl(QUrl::fromLocalFile(page));
    for (int i = 0; i < 100 && f.MapsWebSite->Url().isEmpty(); ++i)
      QTest::qWait(50);
    // Photographed once the page is painted: its background in the middle of the browser.
    // Looked at every 0.1 s: each look makes the engine hand over a whole picture.
    QWidget* view = f.MapsWebSite->Widget();
    const auto painted = [&] {
      const QImage shown = view->grab().toImage();
      return shown.pixelColor(shown.rect().center()) == QColor(0xe8, 0xef, 0xe3);
    };
    QElapsedTimer mapClock;
    mapClock.start();
    bool pagePainted = painted();
    while (!pagePainted && mapClock.elapsed() < 10000) {
      QTest::qWait(100);
      pagePainted = painted();
    }
    EXPECT_TRUE(pagePainted) << "the map page was not painted";
    SnapWidget(f, "contacts-5-map.png");
    ClickCentre(f.btnClose);
    return f.result();
  });
  form.SelectContactRow(0);
  form.Timer1Timer();
  ClickCentre(form.mCommMaps);

  // The first contact deleted, with its photo and its contact log.
  ASSERT_TRUE(QFile::exists(dataDir + "000001.met"));
  form.SelectContactRow(0);
  form.Timer1Timer();
  fake.Messages.Answers = {ID::YES, ID::YES};
  ClickCentre(form.mContactDelete);
  EXPECT_EQ(fake.Messages.Boxes.size(), 2u);
  EXPECT_EQ(Stored("000001").IDNr, "");
  QImage photo;
  EXPECT_FALSE(LoadPhoto("000001", photo));
  EXPECT_FALSE(QFile::exists(dataDir + "000001.met"));
  EXPECT_EQ(Stored("000002").LastName, "Jürgensen");
  ASSERT_EQ(form.ListViewContact->RowCount(), 1);
  EXPECT_EQ(form.ListViewContact->Row(0)->text(0), "000002");
  SnapWidget(form, "contacts-6-after-delete.png");
}

// Letters the contact file cannot hold, typed into the editor: the save says once what it
// stored, and the list, the details and the editor opened again show the file's letters.
// Pictures: contacts-typed-*.png.
TEST_F(ContactsEndToEnd, LettersTheFileLacksAreShownAsStoredAfterTheSave)
{
  fake.Clock.Set(QDate(2026, 12, 16), QTime(9, 0));
  FreshDataFolder();
  TFormMarlevio form;
  ASSERT_TRUE(StartMainWindowOnX(form, fake, {.AfterCreate = [] { RemindBirthday = false; }, .Tab = 1}));
  fake.Dialogs.Push([&](QDialog& d) {
    auto& f = ShownActiveEditor(d);
    TypeInto(f.EditLastName, QString::fromUtf8("Yıldız"));
    TypeInto(f.EditFirstName, QString::fromUtf8("Ayşe"));
    TypeInto(f.EditStreet, QString::fromUtf8("Łukasiewicza 5"));
    TypeInto(f.EditPLZ, QStringLiteral("63000"));
    TypeInto(f.EditPlace, QString::fromUtf8("Şanlıurfa"));
    // An emoji is two UTF-16 units: pasted as a whole, as the desktop's picker does.
    f.MemoDescription->setPlainText(QString::fromUtf8("Kundin seit 2019 \U0001F600"));
    f.Timer1Timer();
    SnapWidget(f, "contacts-typed-1-editor.png");
    ClickCentre(f.btnOK);
    return f.result();
  });
  ClickCentre(form.mContactAdd);
  ASSERT_EQ(fake.Messages.Boxes.size(), 1u) << fake.Messages.Texts().join(" | ").toStdString();
  const QString notice = fake.Messages.Last().Text;
  EXPECT_EQ(notice, QString::fromUtf8("Im Kontakt kann nicht jedes Zeichen gespeichert werden; gespeichert wurde „Ayşe“ als "
                                      "„Ayse“, „Yıldız“ als „Yildiz“, „Łukasiewicza“ als „Lukasiewicza“, "
                                      "„Şanlıurfa“ als „Sanliurfa“ und „\U0001F600“ als „?“. Zeichen ohne "
                                      "ähnlichen Buchstaben (etwa Emojis) stehen als „?“."));
  const TContactData stored = Stored("000001");
  EXPECT_EQ(stored.LastName, "Yildiz");
  EXPECT_EQ(stored.FirstName, "Ayse");
  EXPECT_EQ(stored.Place, "Sanliurfa");
  EXPECT_EQ(stored.Description, "Kundin seit 2019 ?");
  ASSERT_EQ(form.ListViewContact->RowCount(), 1);
  EXPECT_EQ(form.ListViewContact->Row(0)->text(1), "Yildiz, Ayse, Sanliurfa");
  EXPECT_EQ(form.ListViewContact->Row(0)->text(5), "63000 Sanliurfa");
  EXPECT_EQ(form.VTitleDetails->Legende(), "Yildiz, Ayse");
  form.Timer1Timer();
  QTest::qWait(50);
  SnapWidget(form, "contacts-typed-2-list-and-details.png");
  {
    // The notice as the desktop shows it.
    QMessageBox box(QMessageBox::Information, fake.Messages.Last().Caption, notice, QMessageBox::Ok, &form);
    box.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&box));
    SnapWidget(box, "contacts-typed-3-notice.png");
  }

  // Opened again, the editor holds what the file holds.
  fake.Dialogs.Push([&](QDialog& d) {
    auto& f = dynamic_cast<TFormContact&>(d);
    f.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&f));
    EXPECT_EQ(f.EditLastName->text(), "Yildiz");
    EXPECT_EQ(f.EditStreet->text(), "Lukasiewicza 5");
    SnapWidget(f, "contacts-typed-4-editor-again.png");
    ClickCentre(f.btnCancel);
    return f.result();
  });
  form.SelectContactRow(0);
  form.Timer1Timer();
  ClickCentre(form.mContactEdit);
  EXPECT_EQ(fake.Messages.Boxes.size(), 1u);
  form.FormDestroy();
}

// An imported street of two lines, as a user meets it: every line in the details pane's
// card, both in the editor, the record as it was after a save without a change of it, and
// a third line typed with Enter. Pictures: contacts-street-*.png.
TEST_F(ContactsEndToEnd, AStreetOfTwoLinesIsShownWholeInThePaneAndTheEditor)
{
  fake.Clock.Set(QDate(2026, 12, 16), QTime(9, 0));
  FreshDataFolder();
  TContactData c = WalkContact();
  c.Firma.clear();
  c.FirstName.clear();
  c.LastName = "Hof";
  c.Street = "Hauptstraße 2\r\nHinterhof"; // as a quoted-printable vCard address leaves it
  c.EMail = "hof@example.org";
  c.Create = c.Update = "16.12.2026";
  SaveContactRecord(c, c.IDNr);
  const QByteArray stored = FileBytes(ContactFileName);

  TFormMarlevio form;
  ASSERT_TRUE(StartMainWindowOnX(form, fake, {.AfterCreate = [] { RemindBirthday = false; }, .Tab = 1}));
  form.SelectContactRow(0);
  form.Timer1Timer();
  QTest::qWait(50);
  EXPECT_EQ(form.VTitleDetails->Legende(), "Hof");
  SnapWidget(form, "contacts-street-1-pane.png");
  SnapWidget(*form.ImageDetails, "contacts-street-2-card.png");

  fake.Dialogs.Push([&](QDialog& d) {
    auto& f = ShownActiveEditor(d);
    EXPECT_EQ(f.EditStreet->toPlainText(), "Hauptstraße 2\nHinterhof");
    SnapWidget(f, "contacts-street-3-editor.png");
    ClickCentre(f.btnOK);
    return f.result();
  });
  ClickCentre(form.mContactEdit);
  EXPECT_EQ(FileBytes(ContactFileName), stored) << "saved without a change: the record as it was";

  fake.Dialogs.Push([&](QDialog& d) {
    auto& f = ShownActiveEditor(d);
    f.EditStreet->setFocus();
    f.EditStreet->moveCursor(QTextCursor::End);
    TypeInto(f.EditStreet, QStringLiteral("\nAufgang B"), TFieldEntry::Focus);
    EXPECT_EQ(f.result(), 0) << "Enter in the street is a new line, not the save";
    SnapWidget(f, "contacts-street-4-editor-three-lines.png");
    ClickCentre(f.btnOK);
    return f.result();
  });
  ClickCentre(form.mContactEdit);
  EXPECT_EQ(Stored("000001").Street, "Hauptstraße 2\r\nHinterhof\r\nAufgang B");
  form.Timer1Timer();
  QTest::qWait(50);
  SnapWidget(form, "contacts-street-5-pane-three-lines.png");
  form.FormDestroy();
}

} // namespace
