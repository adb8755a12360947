// The contacts tab of the real main window, offscreen, on contact, photo and contact-log
// files written before the window starts.
#include "BackupUnit.h"
#include "BirthdayUnit.h"
#include "ConTermsUnit.h"
#include "ContactCardLines.h"
#include "ContactRules.h"
#include "ContactUnit.h"
#include "DataFolderLock.h"
#include "DocuRootEditUnit.h"
#include "DocuRootSearchUnit.h"
#include "EMailUnit.h"
#include "FakeServices.h"
#include "FolderHolder.h"
#include "GroupRules.h"
#include "Guard.h"
#include "GraphUnit.h"
#include "ScratchMount.h"
#include "FuncUnit.h"
#include "KVTMailLabel.h"
#include "KVTUrlLabel.h"
#include "LetterUnit.h"
#include "MarlevioBirthdayList.h"
#include "MarlevioGroupsTree.h"
#include "MarlevioList.h"
#include "MarlevioListView.h"
#include "MarlevioMeetList.h"
#include "MarlevioUnit.h"
#include "MeetEditUnit.h"
#include "MeetEntrySteps.h"
#include "PhotoEntrySamples.h"
#include "PrintUnit.h"
#include "OutlookImportUnit.h"
#include "ShowMapsUnit.h"
#include "StreetLineCases.h"
#include "SQLiteExportUnit.h"
#include "VistaQTabsControl.h"
#include "VistaQuadToolBar.h"
#include "VistaToolBar.h"
#include "TermEditUnit.h"
#include "TermNewUnit.h"
#include "TestMain.h"
#include "VarUnit.h"
#include "VistaCap.h"
#include "VistaMenu.h"
#include "VistaPopMenu.h"
#include "VistaTitleBar.h"
#include "VistaToolButton16.h"
#include "VistaToolButton32.h"

#include <QComboBox>
#include <QDir>
#include <QScopeGuard>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <sys/stat.h>
#include <memory>
#include <utility>

namespace {

// Checks the contact commands end to end: Start writes the data folder and opens the window on it,
// a test then selects a row and calls a command's click handler, and the outcome is read back from
// the files, the list, the pane and the recorded message boxes. Nothing waits for a user, because
// the fakes in the fixture answer instead. A dialog handler has to be pushed before the command
// that opens its dialog, and it runs inside that command, so locals captured by reference are
// filled when the click returns. CurrentContact, CurrentPhoto and CurrentMeet are globals shared
// with the program, so a test that saves photos or log entries itself sets them first.
QString KontakteData() { return TestHome() + "/Documents/Marlevio/Daten/"; }

// The fixture's clock stands on this day, so dates in the tests are relative to it: a birth date
// of 16.12.1980 is a birthday today.
const QDate Today(2026, 12, 16);

// Builds a complete record from an ID and a last name. With the defaults its list text is "Berger,
// Anna, Kiel" and its place column "24103 Kiel", which many expectations spell out, so changing a
// default here breaks them. The phone number contains the ID, which keeps records with the same
// name distinct.
TContactData Contact(const QString& id, const QString& last, const QString& first = "Anna",
                     const QString& category = "Privat")
{
  TContactData c;
  c.IDNr = id;
  c.Activ = true;
  c.Category = category;
  c.Priority = "Normal";
  c.LastName = last;
  c.FirstName = first;
  c.Street = "Holstenstraße 1";
  c.PLZ = "24103";
  c.Place = "Kiel";
  c.TelNumbers[0] = "0431 " + id;
  return c;
}

// Reads the IDs from the contact file, in file order. Ids() below reads them from the list widget
// instead; comparing both shows that a command changed the stored data and the display alike.
QStringList StoredIds()
{
  QStringList ids;
  for (const TContactData& c : ReadContacts())
    ids << c.IDNr;
  return ids;
}

// The entries of a documents dialog's name list as it shows them, the dialog then cancelled.
template <typename TForm>
QStringList OfferedInDocuDialog(TFakeDialogs& dialogs, QComboBox* TForm::*combo, const std::function<void()>& open)
{
  // Filled by the handler while open() runs, which is why the handler may hold a reference to this
  // local and the return comes after the call.
  QStringList texts;
  dialogs.Push([&](QDialog& d) {
    // The cast to a reference throws std::bad_cast if the command opens a dialog of another class,
    // so a wrong window cannot pass unnoticed.
    auto& dlg = dynamic_cast<TForm&>(d);
    dlg.show();
    // The combo box comes in as a pointer to member, which lets the same loop read differently
    // named boxes of different dialog classes.
    for (int i = 0; i < (dlg.*combo)->count(); ++i)
      texts << (dlg.*combo)->itemText(i);
    dlg.hide();
    return MR::Cancel;
  });
  open();
  return texts;
}

// Googletest builds a new fixture for each test, so the fakes start empty every time. The data
// folder on disk and the program's globals outlive a test, and Start has to reset those it depends
// on.
class ContactsTab : public ::testing::Test {
protected:
  ContactsTab()
  {
    // Set in the constructor, so the time is fixed before a window is created and does not depend
    // on the day the tests run.
    fake.Clock.Set(Today, QTime(9, 0));
    // A printer is there: the first activation's no-printer notice stays out of the boxes.
    fake.Printers.Names = {"PDF"};
  }

  // Writes the contacts (and whatever `more` adds), then starts and shows the window on
  // the contacts tab.
  std::unique_ptr<TFormMarlevio> Start(const QList<TContactData>& contacts,
                                       const std::function<void()>& more = {})
  {
    // Files left by the previous test, or by the previous pass of a loop within one test, would
    // otherwise be read by the new window: photos, logs, groups and appointments as well as
    // contacts.
    QDir(KontakteData()).removeRecursively();
    // EXPECT rather than ASSERT, here and below: a failing ASSERT leaves with a plain return,
    // which does not compile in a function that returns a pointer.
    EXPECT_TRUE(QDir().mkpath(KontakteData()));
    // The folder has to be set before the files are created and the contacts saved, as those calls
    // take no path of their own.
    SetDataFolder(KontakteData());
    StartPassword.clear();
    QFile::remove(ContactFileName);
    CreateMissingDataFiles();
    // Saved one after another, so the file order is the order of the list given; tests rely on it
    // when they select by row number.
    for (const TContactData& c : contacts)
      SaveContactRecord(c, c.IDNr);
    // Runs after the standard files exist and before the window does. What it writes, such as a
    // photo store, a log or a groups file, may therefore replace a standard file and is still
    // there when the window starts.
    if (more)
      more();
    // The form's steps are called by hand in the order a program start takes: create, show, then
    // FormShow. The caller owns the window; as a local of the test it is destroyed before the
    // fixture and its fakes.
    auto form = std::make_unique<TFormMarlevio>();
    EXPECT_TRUE(form->FormCreate());
    form->resize(1200, 800);
    form->show();
    EXPECT_TRUE(form->FormShow());
    // Index 1 is the contacts tab. Opening it also fills a list that was put off at the start, so
    // a test that wants to see the unfilled state cannot use this function.
    form->MarlevioMenu->SetTabIndex(1);
    // The commands' enabled state is brought up to date by this timer handler. Called directly, it
    // spares the test a wait for the real timer; tests call it again after a selection before they
    // check Enabled().
    form->Timer1Timer();
    // Boxes and sounds of the start itself are dropped, so a test can expect exactly one box after
    // its first command.
    fake.Messages.Boxes.clear();
    fake.Sound.Plays.clear();
    return form;
  }

  // A row's caption is the contact's ID, so this gives the IDs in the order shown, after sorting
  // and filtering.
  static QStringList Ids(const TFormMarlevio& form) { return form.ListViewContact->Captions(); }
  // Takes the row as currently shown, not the ID: after a sort or a filter the same number can
  // mean another contact.
  static void Select(TFormMarlevio& form, int row) { form.SelectContactRow(row); }
  // What the map command hands its window: the address searched for and the legend.
  std::pair<QString, QString> MapUrlAndLegend(TFormMarlevio& form)
  {
    // Both stay empty if the command ends without opening its window, so the comparisons in the
    // caller fail instead of passing by accident.
    QString url, legend;
    fake.Dialogs.Push([&](QDialog& d) {
      auto& f = dynamic_cast<TFormShowMaps&>(d);
      url = f.ShowMapsUrl;
      legend = f.MapsTitle->Legende();
      return MR::Cancel;
    });
    form.mCommMapsClick();
    return {url, legend};
  }

  // Stands for the clock, printers, message boxes, dialogs, file dialogs, network and shell. It
  // lives as long as the test, so what it records adds up over the passes of a loop unless it is
  // cleared.
  TFakeServices fake;
};

TEST_F(ContactsTab, StartFillsTheListWithCountAndNoSelection)
{
  auto form = Start({Contact("000001", "Berger"), Contact("000002", "Adler")});
  // The unsorted list keeps the file's order: Berger with 000001 stands before Adler.
  EXPECT_EQ(Ids(*form), QStringList({"000001", "000002"}));
  EXPECT_EQ(form->LabelStatusCount->Caption(), "2 Kontakte vorhanden");
  EXPECT_EQ(form->VTitleDetails->Legende(), "Kein Kontakt gewählt");
  EXPECT_EQ(form->LabelStatusInfo->Caption(), " Kein Kontakt gewählt");
  EXPECT_EQ(form->ListViewContact->Row(0)->text(1), "Berger, Anna, Kiel");
  EXPECT_EQ(form->ListViewContact->Row(0)->text(5), "24103 Kiel");
  EXPECT_FALSE(form->mContactEdit->Enabled());
}

// At the smallest window the search bar's labels, edit, button and lists stood over one
// another ("Sortierung:" under the search button).
TEST_F(ContactsTab, TheSearchBarFitsTheSmallestWindow)
{
  auto form = Start({Contact("000001", "Berger"), Contact("000002", "Adler")});
  // The smallest size is where widgets run into each other; the second size shows that the bar
  // also lays itself out anew when the window grows.
  for (const QSize size : {QSize(MainMinWidth, MainMinHeight), QSize(1280, 800)}) {
    SCOPED_TRACE(size.width());
    form->resize(size);
    QCoreApplication::processEvents();
    // Positions are only valid once the layout has run. Without the event pass and this call the
    // loop below could compare the geometry of the previous size.
    form->PanelSearchBar->layout()->activate();
    QList<QWidget*> widgets;
    // children() also holds objects that are no widgets, such as the layout, and the cast leaves
    // those out. Hidden widgets take no room in the bar and may keep an old geometry, so they are
    // left out too.
    for (QObject* child : form->PanelSearchBar->children())
      if (auto* w = qobject_cast<QWidget*>(child); w && !w->isHidden())
        widgets.append(w);
    // children() follows the order of creation, while the comparison of neighbours below needs the
    // order from left to right.
    std::sort(widgets.begin(), widgets.end(), [](QWidget* a, QWidget* b) { return a->x() < b->x(); });
    // Without a minimum count an empty or half-built bar would pass, as the loop would have little
    // or nothing to compare.
    ASSERT_GE(widgets.size(), 9);
    // QRect::right() is the last pixel inside the widget. One at x 0 with width 100 ends at 99, so
    // a neighbour at x 100 touches it and passes, while one at 99 overlaps and fails.
    for (qsizetype i = 1; i < widgets.size(); ++i)
      EXPECT_GT(widgets[i]->x(), widgets[i - 1]->geometry().right()) << widgets[i]->metaObject()->className();
    EXPECT_LE(widgets.back()->geometry().right(), form->PanelSearchBar->width());
    EXPECT_GE(form->EditSearchContact->width(), 70);
  }
}

// From 500 contacts on, the list is read after the first window has been painted: the
// status line counts the contacts at once, and the list fills itself in the same event
// loop pass or at the latest when its tab is opened.
TEST_F(ContactsTab, ALargeFileFillsTheListAfterTheFirstPaintOrWhenTheTabOpens)
{
  // Start is not used here, because it opens the contacts tab and would fill the list before the
  // pending state could be seen. The setup is repeated without that step, once for each way the
  // fill can be set off.
  for (const bool openTab : {false, true}) {
    SCOPED_TRACE(openTab ? "tab opened at once" : "left on the appointments tab");
    QDir(KontakteData()).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(KontakteData()));
    SetDataFolder(KontakteData());
    StartPassword.clear();
    CreateMissingDataFiles();
    QList<TContactData> many;
    // The ID is padded with zeros to six digits, so 7 becomes "000007" and 600 becomes "000600".
    // With 600 records the file lies above the limit of 500 from which the fill is put off.
    for (int i = 1; i <= 600; ++i)
      many << Contact(QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0')), QStringLiteral("Name %1").arg(i));
    for (const TContactData& c : many)
      SaveContactRecord(c, c.IDNr);

    auto form = std::make_unique<TFormMarlevio>();
    ASSERT_TRUE(form->FormCreate());
    form->resize(1200, 800);
    form->show();
    ASSERT_TRUE(form->FormShow());
    // Checked before any event is processed. The number in the status line therefore cannot come
    // from the rows, of which there are none yet.
    EXPECT_TRUE(form->ContactListPending());
    EXPECT_EQ(form->ListViewContact->RowCount(), 0);
    EXPECT_EQ(form->LabelStatusCount->Caption(), "600 Kontakte vorhanden");
    EXPECT_EQ(form->CurrentState().ContactRows, 600) << "the commands see the count before the fill";

    if (openTab) {
      form->MarlevioMenu->SetTabIndex(1);
    } else {
      // Each pass handles waiting events for at most 20 ms. The limit of 100 passes ends the loop
      // if the fill never comes, and the check after it then fails instead of the test hanging.
      for (int i = 0; i < 100 && form->ContactListPending(); ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    EXPECT_FALSE(form->ContactListPending());
    ASSERT_EQ(form->ListViewContact->RowCount(), 600);
    // The last row counts from zero: row 599 holds contact 600, which shows that the fill reached
    // the end of the file and kept its order.
    EXPECT_EQ(form->ListViewContact->Row(599)->text(0), "000600");
    EXPECT_EQ(form->LabelStatusCount->Caption(), "600 Kontakte vorhanden");
  }
}

TEST_F(ContactsTab, SelectingARowShowsCardPhotoLinksAndStatus)
{
  TContactData c = Contact("000001", "Berger");
  // Only the web address is set and the e-mail stays empty, so the two links must differ: one
  // shown, the other hidden.
  c.Website = "www.berger.de";
  auto form = Start({c});
  Select(*form, 0);
  // The selection loads the record into this global, which the commands then work on; the list row
  // alone holds only its columns.
  EXPECT_EQ(CurrentContact.IDNr, "000001");
  EXPECT_EQ(form->VTitleDetails->Caption(), "Details 000001");
  EXPECT_EQ(form->VTitleDetails->Legende(), "Berger, Anna");
  EXPECT_EQ(form->LabelStatusInfo->Caption(), " Kontakt: 000001 - Berger, Anna, 24103 Kiel, Holstenstraße 1");
  // isVisibleTo() asks whether the widget would show if the form did, so the answer depends on the
  // hiding done inside the form and not on the state of the window itself.
  EXPECT_TRUE(form->ImagePhoto->isVisibleTo(form.get()));
  EXPECT_FALSE(form->ImagePhotoLink->isVisibleTo(form.get()));
  EXPECT_FALSE(form->KVTMailDetails->isVisibleTo(form.get())); // web address only
  EXPECT_TRUE(form->KVTWebDetails->isVisibleTo(form.get()));
  // The card is drawn at (6, 120) in the pane, while the link is a widget laid over it. Its place
  // within the card therefore has to be shifted by the same amount.
  EXPECT_EQ(form->KVTWebDetails->pos(), WebLinkPos + QPoint(6, 120));
  EXPECT_GT(form->ImageDetails->height(), 200);
  // The selection alone does not settle the commands here; the timer handler runs once more before
  // their state is read.
  form->Timer1Timer();
  EXPECT_TRUE(form->mContactEdit->Enabled());
  EXPECT_TRUE(form->mCommWeb->Enabled());
  // Clearing the selection has to empty the pane again, including the photo, so that no details
  // stand there without a selected contact.
  form->ListViewContact->clearSelection();
  EXPECT_EQ(form->VTitleDetails->Legende(), "Kein Kontakt gewählt");
  EXPECT_FALSE(form->ImagePhoto->isVisibleTo(form.get()));
}

namespace {

// QImage counts images of different formats as unequal even where the pixels agree. Bringing both
// sides to RGB32 makes the comparisons below depend on the picture alone.
QImage KontaktePaneImage(const QLabel& label)
{
  return label.pixmap().toImage().convertToFormat(QImage::Format_RGB32);
}

} // namespace

// A street of two lines showed its first only, and a contact without a first name its
// name line with a leading blank (" Hof"). The card in the pane shows every line of the
// street, whichever line breaks the record holds; what follows moves down, the e-mail
// link with it.
TEST_F(ContactsTab, ThePaneShowsEveryStreetLineAndTheNameWithoutALeadingBlank)
{
  // A new window is started for each street case, so lines drawn for a longer street cannot be
  // left over in the pane of a shorter one.
  for (const TStreetLineCase& row : StreetLineCases()) {
    SCOPED_TRACE(row.Name);
    // The empty first name has to be passed explicitly, as the default would be "Anna" and the
    // name line would no longer test the missing part.
    TContactData c = Contact("000001", "Hof", QString());
    c.Street = row.Street;
    c.EMail = "hof@example.org";
    auto form = Start({c});
    Select(*form, 0);
    const QImage pane = KontaktePaneImage(*form->ImageDetails);
    // The text starts 6 pixels from the left edge, so the expected line is drawn with the width
    // that remains to the right of it.
    const int width = pane.width() - 6;
    // The card stands at (6, 120): name 15, category 35, priority 50, heading 70, the
    // street from 90, then the place.
    const int card = 120;
    EXPECT_EQ(ContactCardLineAt(pane, card + 15, 6), ContactCardLineOf("Hof", width));
    // The first street line stands at 120 + 90 = 210. A street of two lines fills 210 and 225 and
    // moves the place to 240; with one line the place stands at 225.
    int top = card + 90;
    for (const QString& line : row.Lines) {
      SCOPED_TRACE(line.toStdString());
      EXPECT_EQ(ContactCardLineAt(pane, top, 6), ContactCardLineOf(line, width));
      top += 15;
    }
    EXPECT_EQ(ContactCardLineAt(pane, top, 6), ContactCardLineOf("24103 Kiel", width));
    // Country, the phones' heading and line, the internet heading, then the e-mail.
    const int extra = 15 * int(row.Lines.size() - 1);
    ASSERT_TRUE(form->KVTMailDetails->isVisibleTo(form.get()));
    // The link is a widget of its own and has to move with the drawn text. One street line leaves
    // it at 120 + 200 = 320, two lines add 15 and put it at 335.
    EXPECT_EQ(form->KVTMailDetails->y(), card + 200 + extra);
  }
}

// A photo whose picture is damaged at its very first bytes was shown as the placeholder
// without a word, while damage further in was said: both are said.
TEST_F(ContactsTab, APhotoDamagedAtItsFirstByteIsSaidAsAnyOther)
{
  for (const TSamplePicture damage : {TSamplePicture::StartDamaged, TSamplePicture::Damaged}) {
    SCOPED_TRACE(damage == TSamplePicture::StartDamaged ? "at byte 0" : "further in");
    auto form = Start({Contact("000001", "Anfang")}, [damage] {
      // Opening with WriteOnly empties the store, so the damaged entry is the only one in it. An
      // ASSERT that fails in here leaves the lambda alone; the test goes on and fails at the box
      // count.
      QFile store(PhotoFileName);
      ASSERT_TRUE(store.open(QIODevice::WriteOnly));
      const QByteArray entry = SamplePhotoEntry("000001", Qt::red, QSize(125, 125), damage);
      ASSERT_EQ(store.write(entry), entry.size());
    });
    Select(*form, 0);
    ASSERT_EQ(fake.Messages.Boxes.size(), 1u);
    EXPECT_TRUE(fake.Messages.Last().Text.startsWith("Das Foto des Kontakts 000001 kann nicht gelesen werden"))
        << fake.Messages.Last().Text.toStdString();
    QImage placeholder;
    // The expected placeholder is drawn by the program's own function, so the test follows if its
    // look changes and still tells it from a damaged or an old photo.
    BlankPhoto(placeholder);
    EXPECT_EQ(KontaktePaneImage(*form->ImagePhoto), placeholder.convertToFormat(QImage::Format_RGB32));
  }
}

namespace {

} // namespace

// A contact whose photo cannot be read still gets a pane of its own: its title, its links,
// the placeholder photo and its own log, into which a new entry goes; nothing of the
// contact shown before stays. The box says what the user can do, once while the contact
// stays selected (the editor opened on it and the pane's refill after OK included). Once
// after another contact with a photo and a log entry, once as the first after the start.
TEST_F(ContactsTab, AContactWhosePhotoCannotBeReadShowsItsOwnPaneAndLog)
{
  for (const bool afterAnother : {true, false}) {
    SCOPED_TRACE(afterAnother ? "after another contact" : "the first contact after the start");
    TContactData anna = Contact("000001", "Anfang");
    anna.EMail = "anna@anfang.de";
    anna.Website = "www.anfang.de";
    // Gives the second contact a readable photo and one log entry and the first a damaged photo.
    // Whatever of the second then turns up in the pane of the first can be recognised.
    auto photosAndLog = [] {
      QImage blue(125, 125, QImage::Format_RGB32);
      blue.fill(Qt::blue);
      CurrentContact.IDNr = "000002";
      // The global may hold a link from the pass or test before; the photo saved here is to have
      // none.
      CurrentPhoto.Link.clear();
      SavePhoto("000002", blue);
      QFile store(PhotoFileName);
      // Append keeps the blue entry just saved. The store then holds a readable entry first and
      // the damaged one after it.
      ASSERT_TRUE(store.open(QIODevice::Append));
      const QByteArray damaged = SamplePhotoEntry("000001", Qt::red, QSize(125, 125), TSamplePicture::Damaged);
      ASSERT_EQ(store.write(damaged), damaged.size());
      store.close();
      // Starts from an empty entry, so no field left in the global by an earlier entry gets into
      // this log.
      CurrentMeet = TMeetData();
      CurrentMeet.Date = "01.12.2026";
      CurrentMeet.Time = "10:00";
      CurrentMeet.Note = "Gespräch";
      SaveMeet("000002");
    };
    auto form = Start({anna, Contact("000002", "Danach")}, photosAndLog);
    // Taken before anything is selected, to prove later that the new entry did not go into the log
    // of the contact shown before.
    const QByteArray otherLog = FileBytes(KontakteData() + "000002.met");
    if (afterAnother) {
      Select(*form, 1);
      ASSERT_EQ(form->VTitleBarMeet->Legende(), "1 Eintrag vorhanden");
      // The middle of the 125 by 125 picture is blue, which shows that the other contact's photo
      // really stood in the pane before the change of selection. Without this the later comparison
      // with the placeholder would prove less.
      ASSERT_GT(qBlue(KontaktePaneImage(*form->ImagePhoto).pixel(60, 60)), 200);
      ASSERT_TRUE(fake.Messages.Boxes.empty());
    }

    Select(*form, 0);
    ASSERT_EQ(fake.Messages.Boxes.size(), 1u);
    const QString told = fake.Messages.Last().Text;
    EXPECT_TRUE(told.startsWith("Das Foto des Kontakts 000001 kann nicht gelesen werden")) << told.toStdString();
    EXPECT_TRUE(told.contains("„Kontaktdaten bearbeiten“")) << told.toStdString();
    EXPECT_TRUE(told.contains("ein neues Foto wählen")) << told.toStdString();
    EXPECT_EQ(form->VTitleDetails->Caption(), "Details 000001");
    EXPECT_EQ(form->VTitleDetails->Legende(), "Anfang, Anna");
    ASSERT_TRUE(form->KVTMailDetails->isVisibleTo(form.get()));
    EXPECT_EQ(form->KVTMailDetails->MailAdress(), "mailto:anna@anfang.de");
    EXPECT_TRUE(form->KVTWebDetails->isVisibleTo(form.get()));
    EXPECT_EQ(form->KVTWebDetails->pos(), WebLinkPos + QPoint(6, 120));
    EXPECT_TRUE(form->ImagePhoto->isVisibleTo(form.get()));
    QImage placeholder;
    BlankPhoto(placeholder);
    EXPECT_EQ(KontaktePaneImage(*form->ImagePhoto), placeholder.convertToFormat(QImage::Format_RGB32));
    EXPECT_FALSE(form->ImagePhotoLink->isVisibleTo(form.get()));
    // This ID names the log a new entry is written to. If it kept the value of the contact shown
    // before, the entry added below would end up in the wrong file.
    EXPECT_EQ(form->FMeetContactID, "000001");
    EXPECT_EQ(form->ListViewMeet->RowCount(), 0);
    EXPECT_EQ(form->VTitleBarMeet->Legende(), "Kein Eintrag vorhanden");

    AddMeetEntryThroughDialog(fake, *form, QStringLiteral("Anruf"));
    // The log of the first contact did not exist before, so its size shows that one entry was
    // written there; the next line shows that the other log is unchanged to the byte.
    EXPECT_EQ(FileBytes(KontakteData() + "000001.met").size(), 221);
    EXPECT_EQ(FileBytes(KontakteData() + "000002.met"), otherLog);
    EXPECT_EQ(form->VTitleBarMeet->Legende(), "1 Eintrag vorhanden");

    // The editor opens on the placeholder without a second box, and its OK refills the
    // pane without one.
    fake.Dialogs.Push([](QDialog& d) {
      auto& f = dynamic_cast<TFormContact&>(d);
      f.show();
      f.Timer1Timer();
      f.btnOKClick();
      f.hide();
      return f.result();
    });
    // Shown also holds the log dialog opened above and, in the second pass, the windows of the
    // first. Only the difference is meaningful: 0 to 1 in the first pass, 1 to 2 in the second.
    const auto editorsBefore = fake.Dialogs.Shown.count("FormContact");
    form->mContactEditClick();
    EXPECT_EQ(fake.Dialogs.Shown.count("FormContact"), editorsBefore + 1);
    // Still the one box from the selection: neither opening the editor nor refilling the pane
    // after OK has added another.
    EXPECT_EQ(fake.Messages.Boxes.size(), 1u);
    EXPECT_EQ(form->VTitleDetails->Caption(), "Details 000001");
    EXPECT_EQ(form->VTitleBarMeet->Legende(), "1 Eintrag vorhanden");

    // Selected anew, it is told anew.
    Select(*form, 1);
    // Going to the other contact and back ends the time in which the message is held back. The
    // other contact's readable photo adds no box, so the total goes from 1 to 2.
    Select(*form, 0);
    EXPECT_EQ(fake.Messages.Boxes.size(), 2u);
    fake.Messages.Boxes.clear();
  }
}

TEST_F(ContactsTab, AddWritesTheRecordAndSelectsTheNewRow)
{
  auto form = Start({Contact("000001", "Berger")});
  fake.Dialogs.Push([](QDialog& d) {
    auto& f = dynamic_cast<TFormContact&>(d);
    f.show();
    f.EditLastName->setText("Neumann");
    f.EditFirstName->setText("Jörg");
    // The handler runs without an event loop, so the editor's timer cannot fire by itself. It is
    // called once between filling the fields and pressing OK, as in the other handlers that use
    // the editor.
    f.Timer1Timer();
    f.btnOKClick();
    f.hide();
    return f.result();
  });
  form->mContactAddClick();
  // The new record gets the ID after the highest one there, 000002 after 000001, and is appended
  // to the file.
  EXPECT_EQ(StoredIds(), QStringList({"000001", "000002"}));
  EXPECT_EQ(Ids(*form), QStringList({"000001", "000002"}));
  EXPECT_EQ(form->ListViewContact->SelectedIndex(), 1);
  // No place was typed, and the row text ends after the first name without a trailing comma.
  EXPECT_EQ(form->ListViewContact->Row(1)->text(1), "Neumann, Jörg");
  EXPECT_EQ(form->LabelStatusCount->Caption(), "2 Kontakte vorhanden");
  EXPECT_EQ(form->VTitleDetails->Caption(), "Details 000002");
}

// A save that cannot be written (the folder write-protected, or held by another program)
// says why and keeps the editor open with what was typed; once the folder can be written
// again, "Speichern" stores it, and only then does the list show it.
TEST_F(ContactsTab, AFailedSaveKeepsTheEditorOpenWithItsFieldsUntilItSucceeds)
{
  // Holding the folder needs the flock program. Where it is missing just that row is skipped, and
  // the write-protected rows still run.
  const bool haveFlock = !QStandardPaths::findExecutable("flock").isEmpty();
  enum TFault { Held, WriteProtected };
  // Mode 1 adds a contact, mode 2 edits the selected one; the reason is a piece of the text the
  // box must contain for that fault.
  struct {
    const char* what;
    int mode;
    TFault fault;
    const char* reason;
  } rows[] = {{"new, folder held", 1, Held, "kann nicht geöffnet werden"},
              {"new, write-protected", 1, WriteProtected, "schreibgeschützt"},
              {"edit, write-protected", 2, WriteProtected, "schreibgeschützt"}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    if (r.fault == Held && !haveFlock)
      continue;
    // Mounted before Start, so the data files are created on the medium. Declared before the
    // window, it is also destroyed after it, and the window does not lose its folder while it is
    // still alive.
    TScratchMount medium(KontakteData(), 1 << 20);
    auto form = Start({Contact("000001", "Berger")});
    Select(*form, 0);
    const QByteArray before = FileBytes(ContactFileName);
    QProcess holder;
    // Called from inside the editor, not before it opens, so that the selection and the opening
    // still find a usable folder and the fault hits the save alone.
    const auto blockFolder = [&] {
      if (r.fault == Held)
        return StartFolderHolder(holder, ContactFileName);
      if (medium.Mounted())
        return medium.MakeReadOnly();
      // The way without a mount: 0555 allows reading and entering but no writing. This does not
      // stop root, whom permission bits do not bind, but root is also the one who can mount.
      return ::chmod(QFile::encodeName(KontakteData()).constData(), 0555) == 0;
    };
    // Undoes every kind of fault, whichever was set, and is called twice: in the handler before
    // the second try and again after the command. Each step must therefore bear being repeated;
    // kill() on a process that is not running does nothing.
    const auto freeFolder = [&] {
      holder.kill();
      holder.waitForFinished();
      if (medium.Mounted())
        medium.MakeWritable();
      ::chmod(QFile::encodeName(KontakteData()).constData(), 0755);
    };
    // The -1 tells a handler that did not run from a dialog that is still open, whose result is 0.
    int firstResult = -1;
    QStringList firstBoxes;
    QString keptName;
    fake.Dialogs.Push([&](QDialog& d) {
      auto& f = dynamic_cast<TFormContact&>(d);
      f.show();
      f.EditLastName->setText("Neumann");
      f.EditFirstName->setText("Anna");
      f.EditPlace->setText("Lübeck");
      f.Timer1Timer();
      EXPECT_TRUE(blockFolder());
      Guard([&] { f.btnOKClick(); });
      firstResult = f.result();
      // The boxes, the result and the typed name are taken here, between the two clicks, as the
      // second click changes the state they describe.
      firstBoxes = fake.Messages.Texts();
      keptName = f.EditLastName->text();
      freeFolder();
      // The second click is made on the same open editor with the same fields. It is this save
      // that the checks on the file and the list below look at.
      f.btnOKClick();
      f.hide();
      return f.result();
    });
    if (r.mode == 1)
      form->mContactAddClick();
    else
      form->mContactEditClick();
    freeFolder();
    EXPECT_EQ(firstResult, 0) << "the editor closed on a save that failed";
    ASSERT_EQ(firstBoxes.size(), 1);
    EXPECT_TRUE(firstBoxes[0].contains(r.reason)) << firstBoxes[0].toStdString();
    EXPECT_EQ(keptName, "Neumann");
    // The file must differ now, since the second try has written the record; together with the ID
    // list below this shows one stored change and no duplicate from the failed try.
    EXPECT_NE(FileBytes(ContactFileName), before);
    const QString id = r.mode == 1 ? "000002" : "000001";
    ASSERT_TRUE(FindContact(id));
    EXPECT_EQ(FindContact(id)->LastName, "Neumann");
    // Adding gives a second ID, editing keeps the one. The list is then compared with the file and
    // not with a fixed value, so both have to agree in either mode.
    EXPECT_EQ(StoredIds(), r.mode == 1 ? QStringList({"000001", "000002"}) : QStringList({"000001"}));
    EXPECT_EQ(Ids(*form), StoredIds());
    EXPECT_EQ(form->ListViewContact->Row(r.mode == 1 ? 1 : 0)->text(1), "Neumann, Anna, Lübeck");
  }
}

// The photo change and the record are one step: a save that cannot be written keeps the
// editor open and leaves both files byte for byte as they were, so "Abbrechen" on the
// editor left open keeps the contact's photo (a removed one, and one replaced by another
// picture) and its record.
TEST_F(ContactsTab, ASaveWithAPhotoChangeThatCannotBeWrittenChangesNeitherFile)
{
  for (const bool remove : {true, false}) {
    SCOPED_TRACE(remove ? "photo removed" : "photo replaced");
    TScratchMount medium(KontakteData(), 1 << 20);
    // There is no fallback to file permissions here: without a mounted medium the whole test is
    // skipped.
    if (!medium.Mounted())
      GTEST_SKIP() << "no medium of the test's own (mount needs root)";
    auto form = Start({Contact("000001", "Berger")});
    QImage old(40, 30, QImage::Format_RGB32);
    old.fill(Qt::darkGreen);
    // Both photos are stored before the selection, so the pane and the editor load the first. The
    // second belongs to no contact and is there to show that other entries in the store are left
    // alone as well.
    SavePhotoEntry(TPhotoData{"000001", "alt.jpg"}, old);
    SavePhotoEntry(TPhotoData{"000002", "andere.jpg"}, old);
    Select(*form, 0);
    const QByteArray contacts = FileBytes(ContactFileName);
    const QByteArray photos = FileBytes(PhotoFileName);
    int firstResult = -1;
    QStringList boxes;
    fake.Dialogs.Push([&](QDialog& d) {
      auto& f = dynamic_cast<TFormContact&>(d);
      f.show();
      f.EditLastName->setText("Neumann");
      // The editor's fields are set directly, as if a picture had been removed or chosen. With
      // ChangePhotoDelete false a new picture and its link have to be supplied too.
      f.PhotoChange = true;
      f.ChangePhotoDelete = remove;
      if (!remove) {
        QImage other(40, 30, QImage::Format_RGB32);
        other.fill(Qt::red);
        f.ChangePhotoData.Link = "neu.jpg";
        f.SetPhoto(other);
      }
      f.Timer1Timer();
      EXPECT_TRUE(medium.MakeReadOnly());
      Guard([&] { f.btnOKClick(); });
      // Made writable before the results are looked at, so the rest of the test and the cleanup do
      // not run into the protection.
      medium.MakeWritable();
      firstResult = f.result();
      boxes = fake.Messages.Texts();
      f.hide();
      // Ends the dialog as "Abbrechen" would after the failed save; from here on nothing may write
      // the changes after all.
      return int(MR::Cancel);
    });
    form->mContactEditClick();
    EXPECT_EQ(firstResult, 0) << "the editor closed on a save that failed";
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].contains("schreibgeschützt")) << boxes[0].toStdString();
    EXPECT_EQ(FileBytes(ContactFileName), contacts);
    // Checked apart from the contact file, as the photo lies in a file of its own and could be
    // changed although the record was refused.
    EXPECT_EQ(FileBytes(PhotoFileName), photos) << "the photo store changed with a record that was not written";
    fake.Messages.Boxes.clear();
  }
}

TEST_F(ContactsTab, ASelectionWhileTheFolderIsHeldEndsInTheErrorBoxAndAnEmptyPane)
{
  if (QStandardPaths::findExecutable("flock").isEmpty())
    GTEST_SKIP() << "flock(1) is not installed";
  auto form = Start({Contact("000001", "Berger"), Contact("000002", "Adler")});
  Select(*form, 0);
  QProcess holder;
  // The holder is a separate process, so the program meets the hold as it would that of another
  // program.
  ASSERT_TRUE(StartFolderHolder(holder, ContactFileName));
  QElapsedTimer clock;
  clock.start();
  Select(*form, 1);
  const qint64 waited = clock.elapsed();
  // Ended before the checks, so a failing ASSERT cannot leave the folder held for the tests that
  // follow.
  holder.kill();
  holder.waitForFinished();
  // Selecting blocks while the read is tried again. The lower bound shows that it did not give up
  // at once, the upper one leaves room for a slow machine.
  EXPECT_GE(waited, 900);   // tried again for about a second
  EXPECT_LT(waited, 5000);  // and not for ever
  ASSERT_FALSE(fake.Messages.Boxes.empty());
  EXPECT_TRUE(fake.Messages.Last().Text.contains("kann nicht geöffnet werden"));
  EXPECT_EQ(form->VTitleDetails->Legende(), "Kein Kontakt gewählt");
  EXPECT_EQ(form->LabelStatusInfo->Caption(), " Kein Kontakt gewählt");
  // The global still holds the first contact although the pane is empty. That is harmless only
  // together with the next check, by which no row is selected.
  EXPECT_EQ(CurrentContact.IDNr, "000001"); // nothing of the other contact was shown
  EXPECT_EQ(form->ListViewContact->SelectedIndex(), -1); // so no command acts on it
  form->Timer1Timer();
  EXPECT_FALSE(form->mContactDelete->Enabled());
}

TEST_F(ContactsTab, EditWritesInPlaceAndUpdatesTheRow)
{
  auto form = Start({Contact("000001", "Berger"), Contact("000002", "Adler")});
  Select(*form, 0);
  fake.Dialogs.Push([](QDialog& d) {
    auto& f = dynamic_cast<TFormContact&>(d);
    f.show();
    f.EditPlace->setText("Lübeck");
    f.Timer1Timer();
    f.btnOKClick();
    f.hide();
    return f.result();
  });
  form->mContactEditClick();
  EXPECT_EQ(StoredIds(), QStringList({"000001", "000002"}));
  // The changed record keeps its place at the front of the file; it is not removed and appended at
  // the end.
  EXPECT_EQ(ReadContacts()[0].Place, "Lübeck");
  EXPECT_EQ(form->ListViewContact->Row(0)->text(1), "Berger, Anna, Lübeck");
  EXPECT_EQ(form->ListViewContact->SelectedIndex(), 0);
}

TEST_F(ContactsTab, AVanishedRecordRefillsInsteadOfShowingTheOldContact)
{
  auto form = Start({Contact("000001", "Berger"), Contact("000002", "Adler")});
  Select(*form, 0);
  // Another window removes the second contact behind the list's back.
  ASSERT_TRUE(DeleteContact("000002"));
  // The row still exists in the list while its record is gone from the file. The selection notices
  // this and reads the list anew, after which one row is left and none is selected.
  Select(*form, 1);
  EXPECT_EQ(Ids(*form), QStringList({"000001"}));
  EXPECT_EQ(form->VTitleDetails->Legende(), "Kein Kontakt gewählt");
  EXPECT_EQ(form->LabelStatusCount->Caption(), "1 Kontakt vorhanden");
  // The edit of a contact removed meanwhile writes nothing either.
  Select(*form, 0);
  fake.Dialogs.Push([](QDialog& d) {
    auto& f = dynamic_cast<TFormContact&>(d);
    f.show();
    // Deleted while the editor is open, so the record was there when the editor loaded it and is
    // missing when OK wants to write. The save must not bring it back as a new one.
    EXPECT_TRUE(DeleteContact("000001"));
    f.Timer1Timer();
    f.btnOKClick();
    f.hide();
    return f.result();
  });
  form->mContactEditClick();
  EXPECT_TRUE(StoredIds().isEmpty());
  EXPECT_TRUE(Ids(*form).isEmpty());
}

TEST_F(ContactsTab, DeleteAsksTwiceAndNoAtEachQuestionKeepsEverything)
{
  auto form = Start({Contact("000001", "Berger")});
  Select(*form, 0);
  // The file is compared byte for byte after each refusal, which also catches a rewrite that
  // leaves the same contacts.
  const QByteArray before = FileBytes(ContactFileName);
  const QString q1 = "Sollen diese Kontaktdaten wirklich entfernt werden?\r\n\r\nID-Nr. 000001 - Berger, Anna, Kiel"
                     "\r\n\r\nAlle auf diesen Kontakt bezogene Daten werden ebenfalls entfernt!";
  const QString q2 = "Sind Sie sicher, dass diese Kontaktdaten entfernt werden sollen?\r\n\r\n"
                     "ID-Nr. 000001 - Berger, Anna, Kiel";
  struct {
    const char* what;
    std::deque<int> answers;
    QStringList texts;
  } rows[] = {{"No at the first", {ID::NO}, {q1}}, {"No at the second", {ID::YES, ID::NO}, {q1, q2}}};
  // The number of texts matters as much as their wording: after No at the first question the
  // second must not be asked, so that row expects one text and the other row two.
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    fake.Messages.Boxes.clear();
    fake.Messages.Answers = r.answers;
    form->mContactDeleteClick();
    EXPECT_EQ(fake.Messages.Texts(), r.texts);
    EXPECT_EQ(fake.Messages.Last().Flags, MB::ICONQUESTION | MB::YESNO);
    EXPECT_EQ(FileBytes(ContactFileName), before);
    EXPECT_EQ(Ids(*form), QStringList({"000001"}));
  }
}

TEST_F(ContactsTab, DeletingARemovesItsRecordPhotoAndLogWhileBKeepsTheirs)
{
  auto photosAndLogs = [] {
    for (const QString& id : {QStringLiteral("000001"), QStringLiteral("000002")}) {
      QImage picture(125, 125, QImage::Format_RGB32);
      picture.fill(id == "000001" ? Qt::red : Qt::blue);
      CurrentContact.IDNr = id;
      CurrentPhoto.Link.clear();
      SavePhoto(id, picture);
      CurrentMeet = TMeetData();
      CurrentMeet.Date = "01.12.2026";
      CurrentMeet.Time = "10:00";
      CurrentMeet.Note = "Gespräch " + id;
      SaveMeet(id);
    }
    // The first contact is in both groups and the second in one. Deleting the first leaves
    // "Familie" with one member and "Freunde" empty, but the empty group itself stays.
    SaveGroupsFile(GroupsFileName, {{"1#Familie", {MemberLine(Contact("000001", "Anfang")),
                                                   MemberLine(Contact("000002", "Danach"))}},
                                    {"3#Freunde", {MemberLine(Contact("000001", "Anfang"))}}});
  };
  auto form = Start({Contact("000001", "Anfang"), Contact("000002", "Danach")}, photosAndLogs);
  Select(*form, 0);
  fake.Messages.Answers = {ID::YES, ID::YES};
  form->mContactDeleteClick();
  EXPECT_EQ(StoredIds(), QStringList({"000002"}));
  // Its member lines leave every group, in the file and in the pane (whose exit save
  // would otherwise bring them back).
  const TGroupList left{{"1#Familie", {MemberLine(Contact("000002", "Danach"))}}, {"3#Freunde", {}}};
  EXPECT_EQ(LoadGroupsFile(GroupsFileName), left);
  EXPECT_EQ(form->TreeViewGroups->Groups(), left);
  QImage photo;
  EXPECT_FALSE(LoadPhoto("000001", photo));
  EXPECT_TRUE(LoadPhoto("000002", photo));
  // A blue middle shows that the entry left is the second contact's own picture and that removing
  // the red one did not mix up the store.
  EXPECT_EQ(qBlue(photo.pixel(60, 60)) > 200, true);
  EXPECT_FALSE(QFile::exists(KontakteData() + "000001.met"));
  EXPECT_TRUE(QFile::exists(KontakteData() + "000002.met"));
  EXPECT_EQ(MeetListRows("000002").size(), 1);
  EXPECT_EQ(Ids(*form), QStringList({"000002"}));
  EXPECT_EQ(form->VTitleDetails->Legende(), "Kein Kontakt gewählt");
  EXPECT_EQ(form->LabelStatusCount->Caption(), "1 Kontakt vorhanden");
}

TEST_F(ContactsTab, SearchByIdNameAndFirmWithNoHit)
{
  TContactData firm = Contact("000100", "Klein");
  firm.Firma = "Müller & Söhne";
  // The two Müllers differ only in the case of the umlaut. Searching "müller" finds row 1,
  // "MüLLER", and passes over row 0, "MÜLLER": case is ignored for plain letters but not for
  // umlauts. For the same reason "söhne" finds the firm and "SÖHNE" does not.
  auto form = Start({Contact("000010", "MÜLLER"), Contact("000011", "MüLLER"), firm, Contact("000012", "Adler")});
  struct {
    // Field 0 searches the ID, 1 the firm, 2 the name. An ID must begin with the text: "0001"
    // skips 000010, which merely contains it, and finds 000100 in row 2, while "00001" finds
    // 000010 in row 0. The firm is found by a text inside it.
    int field;
    const char* text;
    int row; // -1: the notice
  } rows[] = {{0, "0001", 2}, {0, "00001", 0}, {2, "müller", 1}, {1, "SÖHNE", -1}, {1, "söhne", 2},
              {2, "Schulz", -1}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.text);
    fake.Messages.Boxes.clear();
    form->ComboSearchContact->setCurrentIndex(r.field);
    form->EditSearchContact->setText(QString::fromUtf8(r.text));
    form->btnSearchContactClick();
    if (r.row < 0) {
      ASSERT_EQ(fake.Messages.Boxes.size(), 1u);
      EXPECT_EQ(fake.Messages.Last().Text, "Der Suchbegriff wurde nicht gefunden.");
    } else {
      EXPECT_TRUE(fake.Messages.Boxes.empty());
      EXPECT_EQ(form->ListViewContact->SelectedIndex(), r.row);
      // A hit does the same as a selection by hand: the record is loaded, so commands after a
      // search act on the contact found.
      EXPECT_EQ(CurrentContact.IDNr, form->ListViewContact->Row(r.row)->text(0));
    }
  }
}

TEST_F(ContactsTab, FilterIsExactAndKeepsTheSort)
{
  // "privat" in small letters differs from the category "Privat" and must drop out under the
  // filter, just as "Allgemein" does.
  auto form = Start({Contact("000001", "Zander"), Contact("000002", "Adler", "Anna", "privat"),
                     Contact("000003", "Berger"), Contact("000004", "Ohm", "Anna", "Allgemein")});
  form->ComboSortContact->setCurrentIndex(3); // Name
  // The handler is called by hand after the index is set, since setting the index from code is not
  // the user's choice the handler answers.
  form->ComboSortContactClick();
  EXPECT_EQ(Ids(*form), QStringList({"000002", "000003", "000004", "000001"}));
  form->ComboFilterContact->setCurrentIndex(1); // Privat
  form->ComboFilterContactClick();
  // Sorted by name the order is 000002, 000003, 000004, 000001. The filter takes out 000002 and
  // 000004 and leaves the other two in that order, not in the file's.
  EXPECT_EQ(Ids(*form), QStringList({"000003", "000001"}));
  EXPECT_EQ(form->LabelStatusCount->Caption(), "2 Kontakte vorhanden");
  form->ComboFilterContact->setCurrentIndex(0);
  form->ComboFilterContactClick();
  EXPECT_EQ(Ids(*form).size(), 4);
}

// Both appointment dialogs offer the contacts in the order the list shows them, filtered
// and sorted; a new appointment takes the contact selected there.
TEST_F(ContactsTab, AppointmentDialogsOfferTheContactsAsTheListShowsThem)
{
  auto form = Start({Contact("000001", "Zander"), Contact("000002", "Adler"), Contact("000003", "Berger"),
                     Contact("000004", "Ohm", "Anna", "Allgemein")});
  form->ComboSortContact->setCurrentIndex(3); // Name
  form->ComboSortContactClick();
  form->ComboFilterContact->setCurrentIndex(1); // Privat
  form->ComboFilterContactClick();
  // Taken from the list's name column, the same text the dialogs offer, so the comparison covers
  // both content and order.
  QStringList shown;
  for (int i = 0; i < form->ListViewContact->RowCount(); ++i)
    shown << form->ListViewContact->Row(i)->text(1);
  ASSERT_EQ(Ids(*form), QStringList({"000002", "000003", "000001"}));
  Select(*form, 1);

  QStringList offered;
  QString chosen;
  // Used by three handlers in turn, so the entries of the dialog before are cleared first.
  const auto choices = [&](QComboBox* combo) {
    offered.clear();
    for (int i = 0; i < combo->count(); ++i)
      offered << combo->itemText(i);
    chosen = combo->currentText();
  };
  fake.Dialogs.Push([&](QDialog& d) {
    auto& dlg = dynamic_cast<TFormTermNew&>(d);
    dlg.FormShow();
    choices(dlg.ComboContact);
    dlg.btnOKClick();
    return dlg.result();
  });
  form->mTermAddClick();
  EXPECT_EQ(offered, shown);
  EXPECT_EQ(chosen, shown[1]);
  ASSERT_EQ(ReadTerms().size(), 1);
  EXPECT_EQ(ReadTerms()[0].Contact, shown[1]) << "saved with the contact chosen";

  fake.Dialogs.Push([&](QDialog& d) {
    auto& dlg = dynamic_cast<TFormTermEdit&>(d);
    dlg.FormShow();
    choices(dlg.ComboContact);
    return MR::Cancel;
  });
  // With nothing selected in the list, the contact shown by the edit dialog can only come from the
  // stored appointment.
  form->ListViewContact->clearSelection();
  ASSERT_EQ(form->TermsList->count(), 1);
  // The row is made the current one and also marked as selected, as a real double click would
  // leave it.
  form->TermsList->setCurrentRow(0);
  form->TermsList->item(0)->setSelected(true);
  form->TermsListDblClick();
  EXPECT_EQ(offered, shown);
  EXPECT_EQ(chosen, shown[1]) << "the edit dialog shows the record's contact";

  fake.Dialogs.Push([&](QDialog& d) {
    auto& dlg = dynamic_cast<TFormTermNew&>(d);
    dlg.FormShow();
    choices(dlg.ComboContact);
    return MR::Cancel;
  });
  form->mTermAddClick();
  EXPECT_EQ(chosen, QString()) << "no contact selected, none chosen";
}

// The documents' folder name and search dialogs offer the contacts as the list shows
// them, filtered and sorted, as the appointment dialogs do; the file's order would put
// the entries somewhere else than the user sees them.
TEST_F(ContactsTab, DocumentDialogsOfferTheContactsAsTheListShowsThem)
{
  // The firm's name takes the place of last and first name in the dialogs' entries, and the blanks
  // around it are trimmed.
  TContactData firm = Contact("000002", "Adler", "Hans");
  firm.Firma = " Adler & Söhne ";
  auto form = Start({Contact("000001", "Zander"), firm, Contact("000003", "Berger", "  "),
                     Contact("000004", "Ohm", "Anna", "Allgemein")});
  form->ComboSortContact->setCurrentIndex(3); // Name
  form->ComboSortContactClick();
  form->ComboFilterContact->setCurrentIndex(1); // Privat
  form->ComboFilterContactClick();
  ASSERT_EQ(Ids(*form), QStringList({"000002", "000003", "000001"}));
  // Each entry is the ID and then the firm, or else last name, blank and trimmed first name. The
  // first name of two blanks therefore leaves "Berger " with the separating blank at its end.
  const QStringList expected = {"ID 000002 - Adler & Söhne", "ID 000003 - Berger ", "ID 000001 - Zander Anna"};

  const struct {
    const char* Name;
    std::function<QStringList()> Offered;
  } dialogs[] = {
      {"folder name",
       [&] {
         return OfferedInDocuDialog<TFormDocuRootEdit>(fake.Dialogs, &TFormDocuRootEdit::ComboDocuRoot,
                                                       [&] { form->mDocuRootAddClick(); });
       }},
      {"folder search",
       [&] {
         return OfferedInDocuDialog<TFormDocuRootSearch>(fake.Dialogs, &TFormDocuRootSearch::ComboSearchRoot,
                                                         [&] { form->mDocuRootSearchClick(); });
       }},
  };
  for (const auto& dialog : dialogs) {
    SCOPED_TRACE(dialog.Name);
    EXPECT_EQ(dialog.Offered(), expected);
  }
}

TEST_F(ContactsTab, WebCommandOpensOnlyWebAddresses)
{
  struct {
    const char* address;
    const char* opened;
  } rows[] = {{"www.x.de", "http://www.x.de"},
              {"https://x.de/", "https://x.de/"},
              {"file:///etc/passwd", ""},
              {"javascript:alert(1)", ""}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.address);
    TContactData c = Contact("000001", "Berger");
    c.Website = r.address;
    auto form = Start({c});
    Select(*form, 0);
    // The fake lives through all rows, so addresses opened for an earlier one are dropped before
    // the click.
    fake.Shell.Urls.clear();
    form->mCommWebClick();
    if (*r.opened) {
      ASSERT_EQ(fake.Shell.Urls.size(), 1);
      EXPECT_EQ(fake.Shell.Urls[0].toString(), r.opened);
    } else {
      EXPECT_TRUE(fake.Shell.Urls.isEmpty());
      ASSERT_EQ(fake.Messages.Boxes.size(), 1u);
      EXPECT_EQ(fake.Messages.Last().Caption, "Hinweis");
    }
  }
}

TEST_F(ContactsTab, PrintShowsTheSheetOfTheSelectedContact)
{
  auto form = Start({Contact("000001", "Berger", "Anna"), Contact("000002", "Adler", "Bernd")});
  Select(*form, 1);
  // The values are copied out while the print window is open, as the command gives the test no
  // access to it afterwards.
  struct {
    QString Title;
    int Index = 0;
    int Pages = 0;
  } preview;
  fake.Dialogs.Push([&preview](QDialog& d) {
    auto& print = dynamic_cast<TFormPrint&>(d);
    print.show();
    preview.Title = print.PrintTitle;
    preview.Index = print.PrintIndex;
    preview.Pages = print.PagesCount();
    print.btnCloseClick();
    return MR::Cancel;
  });
  const QString shown = CurrentContact.LastName;
  form->mContactPrintClick();
  EXPECT_EQ(fake.Dialogs.Shown, QStringList({"FormPrint"}));
  EXPECT_EQ(preview.Title, "Kontaktdaten drucken");
  EXPECT_EQ(preview.Index, 4);
  EXPECT_EQ(preview.Pages, 1);
  EXPECT_EQ(CurrentContact.LastName, shown) << "the sheet is of the contact the selection loaded";
  EXPECT_TRUE(fake.Messages.Boxes.empty());
}

// The companion database closes the export list as the list's own entries do; it stood
// open over the dialog and after it.
TEST_F(ContactsTab, CompanionDatabaseClosesTheExportList)
{
  auto form = Start({Contact("000001", "Berger")});
  form->mContactExportClick();
  ASSERT_TRUE(form->VPopMenuContactExport->isVisible());
  // Starts as true so that the check fails if the handler is never run.
  bool listOpenUnderTheDialog = true;
  fake.Dialogs.Push([&](QDialog& d) {
    EXPECT_TRUE(dynamic_cast<TFormSQLiteExport*>(&d));
    listOpenUnderTheDialog = form->VPopMenuContactExport->isVisible();
    return MR::Cancel;
  });
  form->mSQLiteExportClick();
  EXPECT_FALSE(listOpenUnderTheDialog);
  EXPECT_FALSE(form->VPopMenuContactExport->isVisible());
  EXPECT_FALSE(form->CurrentState().ContactExportMenuVisible);
}

TEST_F(ContactsTab, FileExportsTakeTheExtensionAndAskBeforeOverwriting)
{
  auto form = Start({Contact("000001", "Berger"), Contact("000002", "Adler")});
  Select(*form, 0);
  const QString dir = TestHome() + "/Ausgabe/";
  // An emptied folder makes the later existence checks mean something and keeps the question about
  // overwriting out of the loop.
  QDir(dir).removeRecursively();
  QDir().mkpath(dir);
  struct {
    int entry;
    const char* chosen;
    const char* written;
  } rows[] = {
      {1, "kontakt.TXT", "kontakt.TXT"},       // the test ignores case
      {1, "kontakt.doc", "kontakt.doc.txt"},   // a foreign extension gets the right one
      {2, "liste", "liste.docx"},
      {3, "liste.Xlsx", "liste.Xlsx"},
      {4, "alle", "alle.xml"},
      {5, "alle.csv", "alle.csv"},
  };
  fake.Messages.DefaultAnswer = ID::NO; // never open what was written
  // The right extension is recognised whatever its case and kept as typed. A foreign one is not
  // replaced but followed by the right one, so "kontakt.doc" becomes "kontakt.doc.txt".
  for (const auto& r : rows) {
    SCOPED_TRACE(r.chosen);
    fake.FileDialogs.Answers = {dir + r.chosen};
    // The menu is opened again for each row; otherwise the check that an entry closes it would
    // hold without the entry doing anything.
    form->mContactExportClick();
    form->ContactExportEntryClick(r.entry);
    EXPECT_FALSE(form->VPopMenuContactExport->isVisible());
    EXPECT_TRUE(QFileInfo::exists(dir + r.written));
  }
  // Calls are numbered in the order of the rows above: 0 and 1 are the text export, 2 Word, 3
  // Excel, 4 the XML file. An export of one contact suggests a name with its ID, one of the whole
  // list a general name.
  EXPECT_EQ(fake.FileDialogs.Calls[0].Filter, "Textdatei (*.txt)|*.txt");
  EXPECT_TRUE(fake.FileDialogs.Calls[0].Dir.endsWith("Marlevio_Kontakt_000001"));
  EXPECT_EQ(fake.FileDialogs.Calls[2].Filter, "Word-Tabelle (*.docx)|*.docx");
  EXPECT_EQ(fake.FileDialogs.Calls[3].Filter, "Excel-Tabelle (*.xlsx)|*.xlsx");
  EXPECT_TRUE(fake.FileDialogs.Calls[4].Dir.endsWith("Marlevio_Kontakte"));

  // An existing file: the question, and No leaves it alone.
  {
    QFile old(dir + "alle.csv");
    ASSERT_TRUE(old.open(QIODevice::WriteOnly | QIODevice::Truncate));
    old.write("alt");
  }
  fake.Messages.Boxes.clear();
  fake.Messages.Answers = {ID::NO};
  // Chosen without an extension while the file on disk is "alle.csv". The question can only come
  // if the extension is added before the program looks for an existing file.
  fake.FileDialogs.Answers = {dir + "alle"};
  form->ContactExportEntryClick(5);
  ASSERT_EQ(fake.Messages.Boxes.size(), 1u);
  EXPECT_EQ(fake.Messages.Last().Text,
            "Es existiert bereits eine Datei unter diesem Namen! Soll diese Datei überschrieben werden?");
  EXPECT_EQ(FileBytes(dir + "alle.csv"), "alt");
  // Yes overwrites it.
  fake.Messages.Answers = {ID::YES};
  // The one queued Yes goes to the question about overwriting. A further question, whether to open
  // the file, gets the default No set above.
  fake.FileDialogs.Answers = {dir + "alle.csv"};
  form->ContactExportEntryClick(5);
  EXPECT_TRUE(FileBytes(dir + "alle.csv").startsWith("\"ID\";"));
  // Cancelling the file dialog writes nothing and asks nothing.
  fake.Messages.Boxes.clear();
  // An empty name is what a cancelled file dialog returns.
  fake.FileDialogs.Answers = {QString()};
  form->ContactExportEntryClick(4);
  EXPECT_TRUE(fake.Messages.Boxes.empty());
}

TEST_F(ContactsTab, ImportAsksForTheFileAndRefillsTheWholeList)
{
  auto form = Start({Contact("000001", "Berger", "Anna", "Privat")});
  // Set to a category beforehand, so that the check after the import shows the filter going back
  // to index 0. Otherwise an imported contact of another category could be missing from the list.
  form->ComboFilterContact->setCurrentIndex(1);
  const QString file = TestHome() + "/neu.vcf";
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("BEGIN:VCARD\nVERSION:3.0\nN:Neumann;Nina\nEND:VCARD\n");
  // Closing writes the buffered text to disk; the import opens the file by its name and would
  // otherwise perhaps find it empty.
  f.close();
  fake.FileDialogs.Answers = {file};
  fake.Dialogs.Push([](QDialog& d) {
    auto& import = dynamic_cast<TFormOutlookImport&>(d);
    import.btnSelectAllClick();
    import.btnImportClick();
    return import.result();
  });
  form->mContactImportClick();
  EXPECT_EQ(fake.FileDialogs.Calls.back().Filter, "vCard-Datei (*.vcf)|*.vcf");
  EXPECT_EQ(form->ComboFilterContact->currentIndex(), 0);
  EXPECT_EQ(form->ListViewContact->RowCount(), 2);

  // A file that cannot be read: the warning sound, the reason, no window.
  fake.FileDialogs.Answers = {TestHome() + "/fehlt.vcf"};
  // The count of windows before the second import shows that a missing file is reported without
  // the import window opening.
  const int shown = int(fake.Dialogs.Shown.size());
  form->mContactImportClick();
  EXPECT_EQ(int(fake.Dialogs.Shown.size()), shown);
  EXPECT_TRUE(fake.Messages.Last().Text.contains("fehlt.vcf"));
}

TEST_F(ContactsTab, ARestoreEndsTheProgramWithoutWritingTheOldLists)
{
  auto form = Start({Contact("000001", "Berger")});
  const QString saved = TestHome() + "/Stick/Marlevio_Backup/";
  QDir(saved).removeRecursively();
  QDir().mkpath(saved);
  // A backup of every kind: a restore refuses a kind without its main file.
  for (const char* name : {"Marlevio.ter", "Marlevio.con", "Marlevio.pcs", "Marlevio.tas"})
    ASSERT_TRUE(QFile::copy(KontakteData() + name, saved + name)) << name;
  {
    QFile own(saved + "Marlevio.adm");
    ASSERT_TRUE(own.open(QIODevice::WriteOnly));
    own.write(QByteArray(1781, '\0'));
  }
  // Each file holds a text with its own name, so the checks at the end can tell the restored
  // content from lists the running window still had in memory and could write when it ends.
  for (const char* name : {"Marlevio.gps", "Marlevio.pns"}) {
    QFile f(saved + name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray("gesichert ") + name);
  }
  fake.Dialogs.Push([&](QDialog& d) {
    auto& backup = dynamic_cast<TFormBackup&>(d);
    backup.show();
    backup.VTabsBackup->SetTabIndex(1);
    // The path is set after the switch to the second tab, the one for restoring; OK acts on the
    // tab that is open.
    backup.EditRestorePath->setText(saved);
    backup.btnOKClick();
    return backup.result();
  });
  fake.Messages.Answers = {ID::OK, ID::OK};
  form->mBackupClick();
  EXPECT_FALSE(form->isVisible()); // ended without the closing question
  // Exactly the two boxes answered above: a closing question would have been a third.
  EXPECT_EQ(fake.Messages.Texts().size(), 2);
  EXPECT_EQ(FileBytes(KontakteData() + "Marlevio.gps"), "gesichert Marlevio.gps");
  EXPECT_EQ(FileBytes(KontakteData() + "Marlevio.pns"), "gesichert Marlevio.pns");
}

TEST_F(ContactsTab, CompanionAndBackupOpenTheirWindows)
{
  auto form = Start({Contact("000001", "Berger")});
  // The stored click function of the button is called itself, with no sender, which tests how the
  // tool bar is wired rather than the command behind it.
  form->VToolBarSQLite->FToolButton[0]->OnClick()(nullptr);
  form->VToolBarExtras->FToolButton[1]->OnClick()(nullptr);
  EXPECT_EQ(fake.Dialogs.Shown, QStringList({"FormSQLiteExport", "FormBackup"}));
}

TEST_F(ContactsTab, MailCommandHandsTheSelectedContactToTheMailWindow)
{
  TContactData berger = Contact("000001", "Berger", " Anna ");
  berger.EMail = "anna@berger.de";
  TContactData adler = Contact("000002", "Adler");
  adler.EMail.clear();
  auto form = Start({berger, adler});
  QStringList seen;
  // Shared by three pushes, one for each click, because a pushed handler answers one dialog. The
  // text it records is "first name last name#address" with the blanks around the first name
  // trimmed, or empty without a recipient.
  auto record = [&seen](QDialog& d) {
    seen << dynamic_cast<TFormEMail&>(d).ContactMailStr;
    return MR::Cancel;
  };
  fake.Dialogs.Push(record);
  form->mCommMailClick();
  for (int row : {0, 1}) {
    Select(*form, row);
    fake.Dialogs.Push(record);
    form->mCommMailClick();
  }
  // After sorting, the two empty texts come first, so the expectation does not depend on the order
  // of the clicks.
  seen.sort();
  EXPECT_EQ(seen, (QStringList{"", "", "Anna Berger#anna@berger.de"}))
      << "no selection, and a contact without address, open without recipient";
}

TEST_F(ContactsTab, LetterCommandWritesToTheSelectedContact)
{
  auto form = Start({Contact("000001", "Berger"), Contact("000002", "Claasen", "Bert")});
  Select(*form, 1);
  QString recipient, chosen;
  fake.Dialogs.Push([&](QDialog& d) {
    auto& letter = dynamic_cast<TFormLetter&>(d);
    letter.show();
    recipient = letter.MemoToAdress->toPlainText();
    chosen = letter.ComboContact->currentText();
    letter.reject();
    return MR::Cancel;
  });
  form->mContactLetterClick();
  EXPECT_EQ(fake.Dialogs.Shown, QStringList{"FormLetter"});
  EXPECT_EQ(chosen, "000002 - Claasen, Bert, Kiel");
  // The address is built from the selected record with the first name in front, while the entry in
  // the box is led by the ID and the last name.
  EXPECT_EQ(recipient, "Bert Claasen\nHolstenstraße 1\n24103 Kiel");
  EXPECT_TRUE(fake.Messages.Boxes.empty());
}

TEST_F(ContactsTab, ExportMenuEnablesBySelectionAndRows)
{
  auto form = Start({Contact("000001", "Berger")});
  form->mContactExportClick();
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    // The first two entries export one contact and need a selection. The other four export the
    // whole list, for which a single row is enough.
    EXPECT_EQ(form->VPopMenuContactExport->FPopButton[i]->Enabled(), i >= 2);
  }
  // Closed and opened again, as the entries' state is set when the menu opens.
  form->VPopMenuContactExport->hide();
  Select(*form, 0);
  form->mContactExportClick();
  EXPECT_TRUE(form->VPopMenuContactExport->FPopButton[0]->Enabled());
}

TEST_F(ContactsTab, MapAskedWithoutConnectionAndNoHangUpQuestion)
{
  auto form = Start({Contact("000001", "Berger")});
  Select(*form, 0);
  // The connection is checked before the window is made: without one there is a box and no dialog.
  fake.Network.Online = false;
  form->mCommMapsClick();
  ASSERT_EQ(fake.Messages.Boxes.size(), 1u);
  EXPECT_EQ(fake.Messages.Last().Text, "Bitte stellen Sie eine Verbindung mit dem Internet her!");
  EXPECT_TRUE(fake.Dialogs.Shown.isEmpty());
  fake.Messages.Boxes.clear();
  fake.Network.Online = true;
  const auto [url, legend] = MapUrlAndLegend(*form);
  EXPECT_EQ(legend, "Adresse: 24103 Kiel, Holstenstraße 1");
  // The expected address comes from the program's own function. This checks which place and street
  // are handed over, not how the address is put together.
  EXPECT_EQ(url, MapQueryUrl("24103 Kiel", "Holstenstraße 1"));
  EXPECT_TRUE(fake.Messages.Boxes.empty());
  EXPECT_EQ(form->mCommMaps->Hint(), "Standortsuche über Google-Maps");
}

// The map's legend is one line: a street of two lines is shown, and searched for, on one.
TEST_F(ContactsTab, MapTakesAStreetOfTwoLinesOnOneLine)
{
  TContactData c = Contact("000001", "Berger");
  // The line break inside the street becomes a comma and a blank, the same in the legend and in
  // the search.
  c.Street = "Hauptstraße 2\r\nHinterhof";
  auto form = Start({c});
  Select(*form, 0);
  fake.Network.Online = true;
  const auto [url, legend] = MapUrlAndLegend(*form);
  EXPECT_EQ(legend, "Adresse: 24103 Kiel, Hauptstraße 2, Hinterhof");
  EXPECT_EQ(url, MapQueryUrl("24103 Kiel", "Hauptstraße 2, Hinterhof"));
}

// Without the browser module (a broken or partial installation) the command says so and
// opens no window; nothing of the browser engine is loaded.
TEST_F(ContactsTab, WithoutTheBrowserModuleAnErrorBoxAndNoMapWindow)
{
  auto form = Start({Contact("000001", "Berger")});
  Select(*form, 0);
  fake.Network.Online = true;
  // Given back afterwards: the map cases after this one in the same run find the module.
  const QString keep = MapModulePath;
  // The guard also runs when an ASSERT below leaves the test early, so the changed path cannot
  // reach a later test.
  const auto restore = qScopeGuard([&] { MapModulePath = keep; });
  MapModulePath = TestHome() + "/fehlt/" + MapModuleFileName();
  form->mCommMapsClick();
  ASSERT_EQ(fake.Messages.Boxes.size(), 1u);
  EXPECT_TRUE(fake.Messages.Last().Text.startsWith(
      "Die Kartenansicht ist nicht installiert oder beschädigt, die Karte kann nicht gezeigt werden."));
  EXPECT_TRUE(fake.Messages.Last().Text.contains("libmarlevio_map.so wurde nicht gefunden"));
  // The mask keeps the icon part of the flags and drops the buttons, so the check is on the stop
  // sign alone.
  EXPECT_EQ(fake.Messages.Last().Flags & 0xF0, MB::ICONSTOP);
  EXPECT_TRUE(fake.Dialogs.Shown.isEmpty());
}

TEST_F(ContactsTab, BirthdaysAtTheFirstActivationOnlyAndTheChosenRowSelected)
{
  TContactData born = Contact("000002", "Geburtstag");
  born.BirthDate = "16.12.1980";
  auto form = Start({Contact("000001", "Berger"), born});
  // Switched on after Start, so the reminder is not tied to the window's own start but to the
  // activation called below.
  RemindBirthday = true;
  int shown = 0;
  fake.Dialogs.Push([&](QDialog& d) {
    auto& f = dynamic_cast<TFormBirthday&>(d);
    ++shown;
    f.show();
    // The contact without a birth date is not listed; row 0 here is therefore contact 000002,
    // which stands in row 1 of the main list.
    EXPECT_EQ(f.CVBirthdayList->count(), 1);
    f.CVBirthdayList->setCurrentRow(0);
    f.CVBirthdayListDblClick();
    f.hide();
    return f.result();
  });
  // Set by hand, so that the next call counts as the first activation whatever showing the window
  // has already done.
  form->FirstActivation = true;
  form->FormActivate();
  form->FormActivate(); // a second activation opens nothing
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(fake.Dialogs.Shown.size(), 1);
  EXPECT_EQ(form->ListViewContact->SelectedIndex(), 1);
  EXPECT_EQ(CurrentContact.IDNr, "000002");
}

TEST_F(ContactsTab, TheContactsAppointmentsRefreshTheViewsAfterAChange)
{
  auto form = Start({Contact("000001", "Berger")});
  Select(*form, 0);
  QString asked;
  fake.Dialogs.Push([&](QDialog& d) {
    auto& f = dynamic_cast<TFormConTerms&>(d);
    asked = f.ConTermsString;
    f.ConTermsChange = true;
    return MR::Cancel;
  });
  form->mContactTermsClick();
  // The window is given the contact's list text and not the ID, the same form in which a new
  // appointment stores its contact.
  EXPECT_EQ(asked, "Berger, Anna, Kiel");
}

} // namespace

// A log entry whose stored date does not read is not opened for a change (saving it would
// write the picker's date over it); the dialog's title picture tells a new entry from a
// change.
TEST_F(ContactsTab, ALogEntryWithAnUnreadableDateDoesNotOpenAndTheTitleTellsNewFromChange)
{
  // The entries are saved directly, past the dialog, because 31.02.2026 is no date a date picker
  // could supply.
  auto logs = [] {
    CurrentContact.IDNr = "000001";
    for (const char* date : {"01.12.2026", "31.02.2026"}) {
      CurrentMeet = TMeetData();
      CurrentMeet.Date = date;
      CurrentMeet.Time = "10:00";
      CurrentMeet.Way = "Unbekannt";
      SaveMeet("000001");
    }
  };
  auto form = Start({Contact("000001", "Anfang")}, logs);
  Select(*form, 0);
  ASSERT_EQ(form->ListViewMeet->RowCount(), 2);
  // The list's order is not taken for granted: the bad entry is looked up, and with two rows the
  // good one is at 1 - bad.
  const int bad = form->ListViewMeet->Row(0)->text(0) == "31.02.2026" ? 0 : 1;
  auto selectOnly = [&](int row) {
    form->ListViewMeet->clearSelection();
    form->ListViewMeet->Row(row)->setSelected(true);
  };
  QImage change, fresh;
  // Builds a handler that stores the dialog's title picture in the given image. The capture refers
  // to that image itself, so it stays valid after this function has returned.
  auto symbolOf = [](QImage& into) {
    return [&into](QDialog& d) {
      d.show();
      into = static_cast<TFormMeetEdit&>(d).VTitleMeet->Symbol();
      d.hide();
      return MR::Cancel;
    };
  };

  selectOnly(bad);
  form->btnMeetEditClick();
  EXPECT_TRUE(fake.Dialogs.Shown.isEmpty());
  ASSERT_EQ(fake.Messages.Boxes.size(), 1u);
  EXPECT_TRUE(fake.Messages.Last().Text.contains("ist kein gültiges Datum")) << fake.Messages.Last().Text.toStdString();
  // The refused entry is still in the log: not opening it must not mean losing it.
  EXPECT_EQ(MeetListRows("000001").size(), 2);

  fake.Dialogs.Push(symbolOf(change));
  selectOnly(1 - bad);
  form->btnMeetEditClick();
  fake.Dialogs.Push(symbolOf(fresh));
  form->btnMeetAddClick();
  EXPECT_EQ(fake.Dialogs.Shown, QStringList({"FormMeetEdit", "FormMeetEdit"}));
  // Both pictures must exist; otherwise a missing one would count as different from the other and
  // the last check would pass for the wrong reason.
  EXPECT_FALSE(change.isNull());
  EXPECT_FALSE(fresh.isNull());
  EXPECT_NE(change, fresh);
}
