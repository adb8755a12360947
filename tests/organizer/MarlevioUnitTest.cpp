#include "FakeScanner.h"
#include "EMailUnit.h"
#include "FakeServices.h"
#include "FuncUnit.h"
#include "IniFile.h"
#include "InfoUnit.h"
#include "LetterUnit.h"
#include "MarlevioCalPage.h"
#include "MarlevioUnit.h"
#include "PaneSplitter.h"
#include "PassUnit.h"
#include "PDFScanUnit.h"
#include "SaveDialogs.h"
#include "ScratchMount.h"
#include "SetPassUnit.h"
#include "SingleInstance.h"
#include "TestMain.h"
#include "VarUnit.h"
#include "VistaButtonBase.h"
#include "VistaGradPanel.h"
#include "VistaMenu.h"
#include "VistaQuadToolBar.h"
#include "VistaQuadButton.h"
#include "VistaSimpleToolBar.h"
#include "VistaTitleBar.h"
#include "VistaToolBar.h"
#include "VistaToolButton16.h"
#include "VistaToolButton32.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <map>

namespace {

QString Documents() { return TestHome() + "/Documents/"; }
QString Config() { return TestHome() + "/.config/"; }
QString UnitData() { return Documents() + "Marlevio/Daten/"; }

// Every file under a folder with its bytes: what "the data are unchanged" compares.
std::map<QString, QByteArray> Snapshot(const QString& root)
{
  std::map<QString, QByteArray> files;
  QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    if (path.endsWith(".lck"))
      continue; // the folder lock's own file
    QFile f(path);
    files[path] = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
  }
  return files;
}

// A click on the i-th button of a tool bar, as the user gives it.
template <typename Bar>
void VToolBarClick(Bar* bar, int i)
{
  ASSERT_NE(bar->FToolButton[i], nullptr);
  bar->FToolButton[i]->PerformClick();
}

class MainWindowTest : public ::testing::Test {
protected:
  MainWindowTest()
  {
    // Each case is a first start on an empty user, also when the cases share a process.
    QDir(TestHome() + "/Documents").removeRecursively();
    QDir(TestHome() + "/.config").removeRecursively();
    QDir().mkpath(TestHome() + "/Documents");
    fake.Printers.Names = {"PDF"};
  }

  // The start says so once when no help pages lie beside the program (here: the test).
  static bool OnlyHelpNotice(const TFakeMessages& m)
  {
    const size_t expected = QFileInfo(ExeDir + "help/index.html").isFile() ? 0 : 1;
    if (m.Boxes.size() != expected)
      return false;
    return expected == 0 || m.Boxes[0].Text == QString::fromUtf8(HelpMissingMessage);
  }

  TFakeServices fake;
};

} // namespace

TEST_F(MainWindowTest, FirstStartCreatesFoldersAndDataFiles)
{
  {
    TFormMarlevio form;
    ASSERT_TRUE(form.FormCreate());
    EXPECT_EQ(form.windowTitle(), "Marlevio Organizer (64-bit)");
    EXPECT_TRUE(form.FormShow()) << "no password on a first start";
    EXPECT_TRUE(fake.Dialogs.Shown.isEmpty());
    EXPECT_TRUE(OnlyHelpNotice(fake.Messages)) << fake.Messages.Texts().join(" | ").toStdString();
    form.FormDestroy();
  }
  for (const QString& dir : {Config() + "Marlevio", UnitData(), Documents() + "Marlevio/Dokumente"})
    EXPECT_TRUE(QFileInfo(dir).isDir()) << dir.toStdString();
  for (const char* sub : {"Bilder", "Entwürfe", "Formulare", "Kontakte", "Korrespondenz", "Papierkorb"})
    EXPECT_TRUE(QFileInfo(Documents() + "Marlevio/Dokumente/" + QString::fromUtf8(sub)).isDir()) << sub;
  struct {
    const char* name;
    qint64 size;
  } files[] = {{"Marlevio.pcs", 0}, {"Marlevio.ter", 0}, {"Marlevio.tas", 0}, {"Marlevio.con", 21}};
  for (const auto& f : files) {
    const QFileInfo info(UnitData() + f.name);
    EXPECT_TRUE(info.isFile()) << f.name;
    EXPECT_EQ(info.size(), f.size) << f.name;
  }
  for (const char* absent : {"Marlevio.adm", "Marlevio.gps", "Marlevio.pns"})
    EXPECT_FALSE(QFileInfo::exists(UnitData() + absent)) << absent << " appears on its first save";
  EXPECT_TRUE(QFileInfo(Config() + "Marlevio/Marlevio.ini").isFile()) << "settings written at exit";
}

TEST_F(MainWindowTest, FolderThatCannotBeCreatedEndsTheStartWritingNothing)
{
  // A plain file where a folder must go: the folder cannot be made below it.
  QFile blocker(TestHome() + "/blocker");
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  struct {
    const char* name;
    int csidl;
    const char* message;
  } rows[] = {
      {"settings", CSIDL::APPDATA, AppDirFailedText},
      {"data and documents", CSIDL::PERSONAL, DataDirFailedText},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    fake.Messages.Boxes.clear();
    fake.Folders.Paths.clear();
    fake.Folders.Paths[r.csidl] = TestHome() + "/blocker/";
    const auto before = Snapshot(TestHome());
    {
      TFormMarlevio form;
      EXPECT_FALSE(form.FormCreate());
      EXPECT_TRUE(form.StartFailed());
      ASSERT_EQ(fake.Messages.Boxes.size(), 1u);
      EXPECT_EQ(fake.Messages.Last().Text, QString::fromUtf8(r.message));
      EXPECT_EQ(fake.Messages.Last().Type, TMsgDlgType::mtError);
    }
    EXPECT_EQ(Snapshot(TestHome()), before) << "no file written, not even the settings";
    EXPECT_FALSE(QFileInfo::exists(UnitData() + "Marlevio.ter"));
  }
}

TEST_F(MainWindowTest, SecondInstanceIsToldAndEnds)
{
  TSingleInstance first("Marlevio");
  ASSERT_TRUE(TakeInstanceGuard(first));
  EXPECT_TRUE(fake.Messages.Boxes.empty());

  TSingleInstance second("Marlevio");
  EXPECT_FALSE(TakeInstanceGuard(second));
  ASSERT_EQ(fake.Messages.Boxes.size(), 1u);
  EXPECT_EQ(fake.Messages.Last().Text, "Das Programm wurde bereits gestartet!");
  EXPECT_EQ(fake.Messages.Last().Flags, MB::OK);
  EXPECT_TRUE(first.IsHeld()) << "the running instance is not touched";
}

TEST_F(MainWindowTest, MainWindowHoldsItsTitleWhileItExists)
{
  EXPECT_FALSE(IsWindowTitleOpen("Marlevio Organizer"));
  {
    TFormMarlevio form;
    EXPECT_TRUE(IsWindowTitleOpen("Marlevio Organizer"));
  }
  EXPECT_FALSE(IsWindowTitleOpen("Marlevio Organizer"));
}

TEST_F(MainWindowTest, NoToTheClosingQuestionKeepsTheWindowAndWritesNothing)
{
  TFormMarlevio form;
  ASSERT_TRUE(form.FormCreate());
  form.show();
  const QString ini = Config() + "Marlevio/Marlevio.ini";
  ASSERT_FALSE(QFileInfo::exists(ini));
  const auto before = Snapshot(TestHome());
  fake.Messages.Boxes.clear();

  fake.Messages.Answers.push_back(ID::NO);
  form.mCloseClick();
  EXPECT_TRUE(form.isVisible());
  ASSERT_EQ(fake.Messages.Boxes.size(), 1u);
  EXPECT_EQ(fake.Messages.Last().Text, "Möchten Sie Marlevio Organizer beenden?");
  EXPECT_EQ(fake.Messages.Last().Type, TMsgDlgType::mtConfirmation);
  EXPECT_EQ(fake.Messages.Last().Flags, MB::YESNO);
  EXPECT_FALSE(fake.Sound.Plays.empty()) << "the warning sound comes before the question";
  EXPECT_EQ(Snapshot(TestHome()), before);

  fake.Messages.Answers.push_back(ID::YES);
  form.mCloseClick();
  EXPECT_FALSE(form.isVisible());
  form.FormDestroy();
  EXPECT_TRUE(QFileInfo(ini).isFile()) << "Yes ends the program, which writes the settings";
}

TEST_F(MainWindowTest, SetPasswordIsAskedAtTheNextStartAndAWrongOneEndsItUnchanged)
{
  {
    TFormMarlevio form;
    ASSERT_TRUE(form.FormCreate());
    form.show();
    fake.Dialogs.Push([](QDialog& d) {
      auto& f = dynamic_cast<TFormSetPass&>(d);
      f.FormShow();
      f.EditCode->setText("Sesam");
      f.EditCodeCheck->setText("Sesam");
      emit f.EditCode->textEdited("Sesam");
      f.btnOKClick();
      return f.result();
    });
    VToolBarClick(form.VToolBarExtras, 0);
    ASSERT_FALSE(StartPassword.isEmpty());
    form.FormDestroy();
  }
  StartPassword.clear();
  const auto before = Snapshot(UnitData());

  struct {
    const char* name;
    QString typed;
    int result;
    bool starts;
  } rows[] = {{"wrong", "sesam", MR::OK, false}, {"cancelled", "Sesam", MR::Cancel, false}, {"right", "Sesam", MR::OK, true}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    TFormMarlevio form;
    ASSERT_TRUE(form.FormCreate());
    fake.Dialogs.Shown.clear();
    fake.Dialogs.Push([&](QDialog& d) {
      auto& f = dynamic_cast<TFormPass&>(d);
      f.FormShow();
      f.EditCode->setText(r.typed);
      if (r.result == MR::OK)
        f.btnOKClick();
      return r.result;
    });
    EXPECT_EQ(form.FormShow(), r.starts);
    EXPECT_EQ(fake.Dialogs.Shown, QStringList{"FormPass"});
    form.FormDestroy();
    EXPECT_EQ(Snapshot(UnitData()), before) << "the data files are unchanged";
  }
}

TEST_F(MainWindowTest, WindowCannotShrinkBelowItsMinimum)
{
  TFormMarlevio form;
  ASSERT_TRUE(form.FormCreate());
  EXPECT_GE(form.width(), MainMinWidth) << "the default size is at least the minimum";
  EXPECT_GE(form.height(), MainMinHeight);
  form.show();
  form.resize(640, 480);
  EXPECT_EQ(form.size(), QSize(MainMinWidth, MainMinHeight));
  EXPECT_EQ(form.minimumSize(), QSize(MainMinWidth, MainMinHeight));
  EXPECT_EQ(form.maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX)) << "no maximum";
}

TEST_F(MainWindowTest, TabSwitchShowsOnePageAndItsToolBars)
{
  TFormMarlevio form;
  ASSERT_TRUE(form.FormCreate());
  form.show();
  QWidget* pages[] = {form.PanelWeekPlan, form.PanelContact, form.PanelTasks, form.PanelDocuments};
  const QList<QWidget*> bars[] = {{form.VToolBarTerms, form.VToolBarTermsConfig},
                                  {form.VToolBarContact},
                                  {form.VToolBarTasks},
                                  {form.VToolBarDocuRoot, form.VToolBarDocuFiles}};
  const char* captions[] = {" Termine", " Kontakte", " Aufgaben", " Dokumente"};
  const QList<QWidget*> common = {form.VToolBarAdmin, form.VToolBarSQLite, (QWidget*)form.VToolBarExtras,
                                  form.VToolBarHelp, form.VToolBarClose};
  for (int tab : {1, 2, 3, 0, 0}) {
    SCOPED_TRACE(tab);
    form.MarlevioMenu->SetTabIndex(tab);
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(pages[i]->isVisible(), i == tab);
      for (QWidget* bar : bars[i])
        EXPECT_EQ(bar->isVisible(), i == tab);
    }
    for (QWidget* bar : common)
      EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(form.VCapHeader->Caption(), captions[tab]);
  }
  // The common bars stand right-aligned, 4 pixels from the edge and 2 apart (closer than
  // designed, so that the contact bar fits beside them at the default width).
  const int right = form.MarlevioMenu->width();
  EXPECT_EQ(form.VToolBarClose->geometry().right() + 1, right - 4);
  EXPECT_EQ(form.VToolBarHelp->geometry().right() + 1, form.VToolBarClose->x() - 2);
  EXPECT_EQ(form.VToolBarAdmin->geometry().right() + 1, form.VToolBarSQLite->x() - 2);
}

// Keys typed after a tab change reach the tab shown, never the search field of the tab
// just left, where nobody sees them.
TEST_F(MainWindowTest, KeysAfterATabChangeGoToTheTabShown)
{
  TFormMarlevio form;
  ASSERT_TRUE(form.FormCreate());
  form.resize(1200, 800);
  form.show();
  ASSERT_TRUE(form.FormShow());
  // The search fields take keys only with two rows or more, and this fresh user has none:
  // the enabling timer would disable them between the steps on a slow run, and no field
  // could take the focus at all.
  form.Timer1.stop();
  form.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form, StateDeadlineMs));
  QWidget* pages[] = {form.PanelWeekPlan, form.PanelContact, form.PanelTasks, form.PanelDocuments};
  const struct {
    int From;
    QLineEdit* Field;
    int To;
  } cases[] = {{1, form.EditSearchContact, 2},
               {2, form.EditSearchTasks, 1},
               {1, form.EditSearchContact, 0},
               {2, form.EditSearchTasks, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.To);
    form.MarlevioMenu->SetTabIndex(c.From);
    c.Field->clear();
    // The tab's widgets may be shown, and the window active again, only after the event
    // loop has run (a loaded machine).
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
          form.activateWindow();
          c.Field->setFocus();
          return QApplication::focusWidget() == c.Field;
        },
        StateDeadlineMs));
    form.MarlevioMenu->SetTabIndex(c.To);
    for (const char key : {'q', 'z'})
      QTest::keyClick(form.windowHandle(), key);
    EXPECT_EQ(c.Field->text(), "");
    QWidget* focus = QApplication::focusWidget();
    ASSERT_TRUE(focus);
    EXPECT_TRUE(focus->isVisible()) << focus->metaObject()->className();
    EXPECT_TRUE(pages[c.To]->isAncestorOf(focus)) << focus->metaObject()->className();
  }
  fake.Messages.Boxes.clear();
  form.FormDestroy();
}

TEST_F(MainWindowTest, TimerWritesOnlyChangedStatesOfTheTabShown)
{
  TFormMarlevio form;
  ASSERT_TRUE(form.FormCreate());
  auto* termDelete = form.VToolBarTerms->FToolButton[4];
  auto* tasksEdit = form.VToolBarTasks->FToolButton[1];
  ASSERT_TRUE(termDelete->Enabled()) << "controls start enabled, as laid out";

  form.Timer1Timer();
  EXPECT_FALSE(termDelete->Enabled()) << "no row of today's list selected";
  EXPECT_TRUE(tasksEdit->Enabled()) << "another tab's control keeps its state";
  const int writes = form.StateWrites();
  form.Timer1Timer();
  EXPECT_EQ(form.StateWrites(), writes) << "a tick without a change writes nothing";

  form.MarlevioMenu->SetTabIndex(2);
  form.Timer1Timer();
  EXPECT_FALSE(tasksEdit->Enabled());
  EXPECT_FALSE(termDelete->Enabled()) << "left as it was";

  form.MarlevioMenu->SetTabIndex(1);
  form.Timer1Timer();
  EXPECT_FALSE(form.mCommMail->Enabled()) << "no contact listed";
  EXPECT_FALSE(form.mContactExport->Enabled());
  EXPECT_TRUE(form.mContactAdd->Enabled()) << "not governed by the timer";
  EXPECT_TRUE(form.mBirthday->Enabled());
}

TEST_F(MainWindowTest, WiringGivesHotKeysHintsAndTheFrameCommands)
{
  TFormMarlevio form;
  ASSERT_TRUE(form.FormCreate());
  struct {
    TVistaCommandButton* button;
    TVBHotKey key;
    const char* hint;
  } rows[] = {
      {form.VToolBarTerms->FToolButton[0], TVBHotKey::Alt_N, "Neuen Termin erstellen (Alt+N)"},
      {form.VToolBarTermsConfig->FToolButton[0], TVBHotKey::Alt_C, "Kalender-Einstellungen (Alt+C)"},
      {form.VToolBarTasks->FToolButton[3], TVBHotKey::Alt_E, "Gewählte Aufgaben entfernen (Alt+E)"},
      {form.VToolBarDocuRoot->FToolButton[1], TVBHotKey::Alt_U, "Gewählten Ordner umbenennen (Alt+U)"},
      {form.VToolBarDocuFiles->FToolButton[0], TVBHotKey::Alt_C,
       "Dokumente einscannen und als Bild-\noder PDF-Datei speichern (Alt+C)"},
      {form.mContactDelete, TVBHotKey::Alt_R, "Gewählten Kontakt entfernen (Alt+R)"},
      {form.mContactExport, TVBHotKey::Alt_X, "Kontaktdaten exportieren (Alt+X)"},
      {form.mCommMaps, TVBHotKey::None, "Standortsuche über Google-Maps"},
      {form.VToolBarExtras->FToolButton[1], TVBHotKey::None, "Daten sichern und wieder herstellen"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.hint);
    ASSERT_NE(r.button, nullptr);
    EXPECT_EQ(r.button->HotKey(), r.key);
    EXPECT_EQ(r.button->Hint(), QString::fromUtf8(r.hint));
  }
  EXPECT_TRUE(form.VToolBarDocuFiles->FToolButton[0]->PopButton());
  EXPECT_TRUE(form.mContactExport->PopButton());

  form.show();

  const int contexts[] = {1001, 1008, 1017, 1022};
  for (int tab = 0; tab < 4; ++tab) {
    form.MarlevioMenu->SetTabIndex(tab);
    VToolBarClick(form.VToolBarHelp, 0);
    ASSERT_FALSE(fake.Help.Contexts.empty());
    EXPECT_EQ(fake.Help.Contexts.back(), contexts[tab]);
  }
  VToolBarClick(form.VToolBarHelp, 1);
  EXPECT_EQ(fake.Dialogs.Shown.back(), "FormInfo");
}

// A signal or a session end whose manager allows no question ends the run through the
// normal close: a window over unsaved work (a changed letter, scanned pages) closes
// unasked, where its question would hold the end until the manager killed the program.
TEST_F(MainWindowTest, AnEndWithoutQuestionClosesWindowsOverUnsavedWorkUnasked)
{
  TFakeScanning scanning;
  const struct {
    const char* What;
    std::function<std::unique_ptr<QDialog>()> Open;
  } rows[] = {
      {"a changed letter",
       [] {
         auto letter = std::make_unique<TFormLetter>();
         letter->setWindowModality(Qt::ApplicationModal); // as the runner's exec() shows it
         letter->show();
         letter->MemoLetter->setPlainText(QStringLiteral("Sehr geehrte Damen und Herren,"));
         return std::unique_ptr<QDialog>(std::move(letter));
       }},
      {"a typed mail",
       [] {
         auto mail = std::make_unique<TFormEMail>();
         mail->setWindowModality(Qt::ApplicationModal);
         mail->show();
         mail->MemoBody->setPlainText(QStringLiteral("Bitte um Rückruf."));
         return std::unique_ptr<QDialog>(std::move(mail));
       }},
      {"scanned pages",
       [] {
         auto scan = std::make_unique<TFormPDFScan>();
         scan->setWindowModality(Qt::ApplicationModal);
         scan->show();
         EXPECT_TRUE(ScannerSearchEnded(*scan));
         QImage page(200, 280, QImage::Format_RGB888);
         page.fill(Qt::gray);
         EXPECT_TRUE(scan->AddScannedPage(page));
         return std::unique_ptr<QDialog>(std::move(scan));
       }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.What);
    TFormMarlevio form;
    ASSERT_TRUE(form.FormCreate());
    form.show();
    const std::unique_ptr<QDialog> dialog = row.Open();
    ASSERT_EQ(QApplication::activeModalWidget(), dialog.get());
    ASSERT_TRUE(dynamic_cast<ITypedInput&>(*dialog).HoldsTypedInput());
    fake.Messages.Boxes.clear();
    form.EndWithoutQuestion();
    SetEndingWithoutQuestions(false);
    EXPECT_EQ(fake.Messages.Texts(), QStringList());
    EXPECT_FALSE(dialog->isVisible()) << "the window stays over its question";
    EXPECT_FALSE(form.isVisible());
    form.FormDestroy();
  }
}

TEST_F(MainWindowTest, AboutBoxClosesOnReturnAndEscapeAndOpensTheLicence)
{
  for (int key : {Qt::Key_Return, Qt::Key_Escape}) {
    SCOPED_TRACE(key);
    TFormInfo box;
    box.show();
    box.activateWindow();
    QTest::keyClick(&box, static_cast<Qt::Key>(key));
    EXPECT_NE(box.result(), MR::None);
    EXPECT_FALSE(box.isVisible());
  }
  TFormInfo box;
  box.show();
  box.KVTLinkLizenzClick();
  ASSERT_FALSE(fake.Help.Contexts.empty());
  EXPECT_EQ(fake.Help.Contexts.back(), 1033);
  EXPECT_TRUE(box.isVisible()) << "the about box stays open";
  EXPECT_EQ(box.Label_Version->text(), "Version 3.2.1 (64-bit)");
  EXPECT_EQ(box.Label_BS->text(), "Für Linux");
  ASSERT_FALSE(box.ImageBanner->pixmap().isNull());
}

namespace {

// A data file that is a folder cannot be read; how far the start gets depends on which.
TEST_F(MainWindowTest, StartStepThatFailsEndsTheStartOrLeavesAWholeWindow)
{
  struct {
    const char* name;
    const char* file;
    bool starts;
    const char* says; // the start of the error box's text
  } rows[] = {
      // Without its password header the program cannot know whether to ask: it ends.
      {"password header", "Marlevio.con", false, PasswordHeaderFailedText},
      // The month pages, the planner and today's list stay empty; the window is whole.
      {"appointment file", "Marlevio.ter", true, "Datei "},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    QDir(TestHome() + "/Documents").removeRecursively();
    QDir(TestHome() + "/.config").removeRecursively();
    ASSERT_TRUE(QDir().mkpath(UnitData() + r.file));
    fake.Messages.Boxes.clear();
    fake.Dialogs.Shown.clear();
    {
      TFormMarlevio form;
      EXPECT_EQ(form.Start(), r.starts);
      EXPECT_EQ(form.StartFailed(), !r.starts);
      EXPECT_EQ(form.isVisible(), r.starts);
      const QStringList errors = [&] {
        QStringList texts;
        for (const auto& box : fake.Messages.Boxes)
          if (box.Text != QString::fromUtf8(HelpMissingMessage))
            texts << box.Text;
        return texts;
      }();
      ASSERT_EQ(errors.size(), 1) << errors.join(" | ").toStdString();
      EXPECT_TRUE(errors[0].startsWith(QString::fromUtf8(r.says))) << errors[0].toStdString();
      EXPECT_TRUE(fake.Dialogs.Shown.isEmpty()) << "no password dialog, no notice";
      if (r.starts) {
        for (int i = 1; i <= 3; ++i)
          ASSERT_NE(form.CalendarPage(i), nullptr) << i;
        // Each month command reads the file again; it is told, and the pages move.
        const int month = form.CalendarPage(3)->Month();
        form.btnCalNext->PerformClick();
        form.btnCalBack->PerformClick();
        form.btnCalNow->PerformClick();
        EXPECT_EQ(form.CalendarPage(3)->Month(), month);
      }
    }
    EXPECT_EQ(QFileInfo::exists(Config() + "Marlevio/Marlevio.ini"), r.starts)
        << "a start that ended writes no settings";
  }
}

// The password comes before the window shows any appointment.
TEST_F(MainWindowTest, PasswordIsAskedBeforeTheWindowIsShown)
{
  {
    TFormMarlevio form;
    ASSERT_TRUE(form.FormCreate());
    StartPassword.clear();
    SetStartPassword("Sesam");
    WritePasswordHeader();
    form.FormDestroy();
  }
  TFormMarlevio form;
  bool shownBehind = true;
  fake.Dialogs.Push([&](QDialog& d) {
    shownBehind = form.isVisible();
    auto& f = dynamic_cast<TFormPass&>(d);
    f.FormShow();
    f.EditCode->setText("Sesam");
    f.btnOKClick();
    return f.result();
  });
  ASSERT_TRUE(form.Start());
  EXPECT_EQ(fake.Dialogs.Shown, QStringList{"FormPass"});
  EXPECT_FALSE(shownBehind) << "the window waits for the password";
  EXPECT_TRUE(form.isVisible());
}

// The first activation's checks run after the activation event has returned, each only
// once also when a box of theirs activates the window again; without a printer the notice
// comes once, after the window is up, and again only after a printer has been seen.
TEST_F(MainWindowTest, FirstActivationChecksRunAfterTheEventAndOnlyOnce)
{
  fake.Printers.Names.clear();
  int notices = 0;
  auto start = [&](bool expectNotice) {
    fake.Messages.Boxes.clear();
    TFormMarlevio form;
    ASSERT_TRUE(form.FormCreate());
    EXPECT_TRUE(fake.Messages.Boxes.empty() || OnlyHelpNotice(fake.Messages)) << "nothing before the window";
    fake.Messages.Boxes.clear();
    form.show();
    QApplication::setActiveWindow(&form);
    QEvent activation(QEvent::ActivationChange);
    QApplication::sendEvent(&form, &activation);
    EXPECT_TRUE(fake.Messages.Boxes.empty()) << "not inside the activation event";
    EXPECT_TRUE(form.FirstActivation);
    QCoreApplication::processEvents();
    EXPECT_FALSE(form.FirstActivation);
    const bool noticed = !fake.Messages.Boxes.empty() &&
                         fake.Messages.Last().Text.startsWith("Es wurde kein Drucker gefunden!");
    EXPECT_EQ(noticed, expectNotice);
    if (noticed) {
      EXPECT_TRUE(TIniFile(IniFileName).ReadBool("PRINTER", "NoticeShown", false))
          << "remembered at once, not only when the window ends";
    }
    notices += noticed;
    form.FormActivate();
    QCoreApplication::processEvents();
    EXPECT_EQ(fake.Messages.Boxes.size(), size_t(noticed ? 1 : 0)) << "a later activation shows nothing";
    form.FormDestroy();
  };
  start(true);
  start(false); // still no printer: not again
  fake.Printers.Names = {"PDF"};
  start(false); // a printer seen
  fake.Printers.Names.clear();
  start(true);  // without one again: once more
  EXPECT_EQ(notices, 2);
}

} // namespace

namespace {

// At the default size (1000 x 700) the bars of every tab and the common bars stand side
// by side, none over another; today's list shows its legend whole.
TEST_F(MainWindowTest, ToolBarsOfEveryTabFitBesideTheCommonOnesAtTheDefaultSize)
{
  TFormMarlevio form;
  ASSERT_TRUE(form.FormCreate());
  form.resize(MainMinWidth, MainMinHeight);
  form.show();
  QCoreApplication::processEvents();
  ASSERT_EQ(form.size(), QSize(1000, 700));
  const QList<QWidget*> tabBars[] = {{form.VToolBarTerms, form.VToolBarTermsConfig},
                                     {form.VToolBarContact},
                                     {form.VToolBarTasks},
                                     {form.VToolBarDocuRoot, form.VToolBarDocuFiles}};
  const QList<QWidget*> common = {form.VToolBarAdmin, form.VToolBarSQLite, form.VToolBarExtras,
                                  form.VToolBarHelp, form.VToolBarClose};
  for (int tab = 0; tab < 4; ++tab) {
    SCOPED_TRACE(tab);
    form.MarlevioMenu->SetTabIndex(tab);
    QCoreApplication::processEvents();
    QList<QWidget*> bars = tabBars[tab] + common;
    for (QWidget* bar : bars)
      ASSERT_TRUE(bar->isVisible()) << bar->metaObject()->className();
    for (qsizetype i = 0; i < bars.size(); ++i)
      for (qsizetype j = i + 1; j < bars.size(); ++j)
        EXPECT_FALSE(bars[i]->geometry().intersects(bars[j]->geometry()))
            << i << " " << j << ": " << bars[i]->geometry().right() << " / " << bars[j]->geometry().left();
    for (QWidget* bar : bars)
      EXPECT_TRUE(form.MarlevioMenu->rect().contains(bar->geometry())) << "inside the tab bar";
    // A visible gap between the tab's own bars and the common ones.
    for (QWidget* bar : tabBars[tab])
      EXPECT_LE(bar->geometry().right() + 4, form.VToolBarAdmin->x());
    if (tab == 0) {
      // Today's list shows its legend whole, also at the narrowest width its bar allows.
      for (int width : {form.SplitterTermsList->PaneSize(), form.SplitterTermsList->Minimum()}) {
        form.SplitterTermsList->SetPaneSize(width);
        QCoreApplication::processEvents();
        for (const char* legend : {"Es liegen keine Termine vor", "Es liegt 1 Termin vor", "Es liegen 128 Termine vor"}) {
          form.VTitleTermsList->SetLegende(legend);
          EXPECT_TRUE(form.VTitleTermsList->rect().contains(form.VTitleTermsList->LegendeRect()))
              << legend << " at " << width;
        }
      }
      form.SplitterTermsList->SetPaneSize(200);
      form.UpdateTermsLegend();
    }
    // Every button inside its bar, so no caption is cut at the bar's edge.
    for (QWidget* bar : bars)
      for (QWidget* button : bar->findChildren<TVistaCommandButton*>())
        if (button->isVisibleTo(bar)) {
          EXPECT_TRUE(bar->rect().contains(button->geometry())) << bar->metaObject()->className();
        }
  }
}

} // namespace

namespace {

// Alt+C is "Einstellungen" on "Termine" and "Scannen" on "Dokumente": a hot key reaches
// only the bars of the tab shown.
TEST_F(MainWindowTest, HotKeysReachOnlyTheToolBarsOfTheTabShown)
{
  TFormMarlevio form;
  ASSERT_TRUE(form.FormCreate());
  form.show();
  QCoreApplication::processEvents();
  TVistaToolButton* scan = form.VToolBarDocuFiles->FToolButton[0];
  int scans = 0;
  scan->SetOnClick([&](QObject*) { ++scans; });
  // As with a folder chosen; the enabling timer would take the button back on a slow run
  // (no folder is chosen here), and the key would find it disabled.
  form.Timer1.stop();
  scan->SetEnabled(true);
  fake.Dialogs.Shown.clear();
  auto altC = [&] {
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : &form;
    QKeyEvent press(QEvent::KeyPress, Qt::Key_C, Qt::AltModifier, QStringLiteral("c"));
    QApplication::sendEvent(target, &press);
  };
  struct {
    int tab;
    QStringList dialogs; // what the dialogs runner has shown so far
    int scans;
  } rows[] = {
      {0, {"FormTermsConfig"}, 0},
      {3, {"FormTermsConfig"}, 1},
      {1, {"FormTermsConfig"}, 1}, // "Kontakte" has no Alt+C
      {0, {"FormTermsConfig", "FormTermsConfig"}, 1},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.tab);
    form.MarlevioMenu->SetTabIndex(r.tab);
    QCoreApplication::processEvents();
    altC();
    EXPECT_EQ(fake.Dialogs.Shown, r.dialogs);
    EXPECT_EQ(scans, r.scans);
  }
}

} // namespace

// A change over several files that a killed run left and that cannot be finished now: the
// start shows the folder as it is and says once why nothing will be saved, writing nothing.
TEST_F(MainWindowTest, AnUnfinishedChangeThatCannotBeFinishedIsToldOnceAtTheStart)
{
  struct {
    const char* what;
    bool protect; // the folder write-protected
    const char* says;
  } cases[] = {
      {"a journal line that may not be carried out", false, "kann jetzt nicht zu Ende geführt werden"},
      {"a write-protected folder", true, "wartet auf Schreibzugriff"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    QDir(Documents()).removeRecursively();
    QDir().mkpath(Documents());
    TScratchMount medium(UnitData(), 1 << 20);
    {
      TFormMarlevio first;
      ASSERT_TRUE(first.FormCreate());
      first.FormDestroy();
    }
    QFile journal(UnitData() + "Marlevio.jnl");
    ASSERT_TRUE(journal.open(QIODevice::WriteOnly));
    journal.write("Marlevio-Journal 2\nArt Kontakt\nD Notiz.txt\nEnde\n");
    journal.close();
    if (c.protect && !medium.MakeUnwritable()) {
      std::printf("[ skipped  ] %s: root without a medium of its own writes everywhere\n", c.what);
      continue;
    }
    fake.Messages.Boxes.clear();
    const auto before = Snapshot(UnitData());
    {
      TFormMarlevio form;
      ASSERT_TRUE(form.FormCreate());
      QStringList told;
      for (const auto& box : fake.Messages.Boxes)
        if (box.Text.contains(QString::fromUtf8("unvollendete Änderung"))) {
          told << box.Text;
          EXPECT_EQ(box.Type, TMsgDlgType::mtWarning);
        }
      ASSERT_EQ(told.size(), 1) << fake.Messages.Texts().join(" | ").toStdString();
      EXPECT_TRUE(told[0].contains(QString::fromUtf8(c.says))) << told[0].toStdString();
      EXPECT_TRUE(told[0].contains(QString::fromUtf8("das Löschen eines Kontakts"))) << told[0].toStdString();
      form.FormDestroy();
    }
    EXPECT_EQ(Snapshot(UnitData()), before);
  }
}

// What real disks leave in the data folder at the start: links into a share that is away,
// and files cut short. The start creates nothing in a link's place, keeps what is cut, and
// says so once; only a contacts file it cannot read ends it.
TEST_F(MainWindowTest, DamagedOrUnreachableDataFilesAreToldOnceAtTheStart)
{
  const QString share = TestHome() + "/Freigabe/";
  struct {
    const char* what;
    std::function<void()> prepare; // on the folder of a first start
    bool starts;
    QStringList says; // parts of the one notice (or of the box that ends the start)
    std::function<void()> check;
  } cases[] = {
      {"appointments, tasks and photos on a share that is away",
       [&] {
         for (const char* name : {"Marlevio.ter", "Marlevio.tas", "Marlevio.pcs"}) {
           QFile::remove(UnitData() + name);
           QFile::link(share + name, UnitData() + name);
         }
       },
       true,
       {"Datei " + UnitData() + "Marlevio.ter kann nicht gelesen werden. Sie ist eine Verknüpfung, deren Ziel " + share +
            "Marlevio.ter nicht erreichbar ist.",
        UnitData() + "Marlevio.tas", UnitData() + "Marlevio.pcs"},
       [&] {
         for (const char* name : {"Marlevio.ter", "Marlevio.tas", "Marlevio.pcs"})
           EXPECT_TRUE(QFileInfo(UnitData() + name).isSymLink()) << name;
         EXPECT_TRUE(QDir(share).isEmpty());
       }},
      {"the contacts file on a share that is away",
       [&] {
         QFile::remove(UnitData() + "Marlevio.con");
         QFile::link(share + "Marlevio.con", UnitData() + "Marlevio.con");
       },
       false, {QString::fromUtf8(PasswordHeaderFailedText), "nicht erreichbar"},
       [&] {
         EXPECT_TRUE(QFileInfo(UnitData() + "Marlevio.con").isSymLink());
         EXPECT_TRUE(QDir(share).isEmpty());
       }},
      {"a contacts file cut inside its header",
       [&] {
         QFile f(UnitData() + "Marlevio.con");
         ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
         f.write("\x05geh");
       },
       true, {"Die Kontaktdatei " + UnitData() + "Marlevio.con ist beschädigt: Sie ist 4 Bytes lang", ".rest-"},
       [&] {
         EXPECT_EQ(QFileInfo(UnitData() + "Marlevio.con").size(), 21);
         EXPECT_EQ(QDir(UnitData()).entryList({"Marlevio.con.rest-*"}).size(), 1);
       }},
      {"an appointment file cut in its last record",
       [&] {
         QFile f(UnitData() + "Marlevio.ter");
         ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
         f.write(QByteArray(300, 'x'));
       },
       true, {"1 Termin konnte nicht gelesen werden.", "Marlevio.ter.rest-"},
       [&] {
         EXPECT_EQ(QFileInfo(UnitData() + "Marlevio.ter").size(), 0);
         const QStringList rest = QDir(UnitData()).entryList({"Marlevio.ter.rest-*"});
         ASSERT_EQ(rest.size(), 1);
         EXPECT_EQ(QFileInfo(UnitData() + rest[0]).size(), 300);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    QDir(Documents()).removeRecursively();
    QDir(Config()).removeRecursively();
    QDir(share).removeRecursively();
    QDir().mkpath(Documents());
    QDir().mkpath(share);
    {
      TFormMarlevio first;
      ASSERT_TRUE(first.FormCreate());
      first.FormDestroy();
    }
    c.prepare();
    fake.Messages.Boxes.clear();
    {
      TFormMarlevio form;
      EXPECT_EQ(form.FormCreate(), c.starts);
      QStringList told;
      for (const auto& box : fake.Messages.Boxes)
        if (box.Text.contains(c.says[0]) || box.Text.contains(QString::fromUtf8("nicht erreichbar")))
          told << box.Text;
      ASSERT_EQ(told.size(), 1) << fake.Messages.Texts().join(" | ").toStdString();
      for (const QString& part : c.says)
        EXPECT_TRUE(told[0].contains(part)) << told[0].toStdString();
      if (c.starts)
        form.FormDestroy();
    }
    c.check();
  }
}
