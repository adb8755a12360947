// The real services, where they can run without a person in front of the screen.
#include "FakeServices.h"
#include "GermanFormats.h"
#include "HelpPages.h"
#include "HelpViewer.h"
#include "KVT_Utils.h"
#include "RealServices.h"
#include "SaveDialogs.h"
#include "Scanner.h"
#include "SoundModule.h"
#include "TestMain.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QtEndian>

#include <functional>

#include <gtest/gtest.h>

TEST(Shell, PassesOnlyWebMailAndPhoneAddresses)
{
  const struct {
    const char* Url;
    bool Open;
  } rows[] = {
      {"https://www.example.org/karte?q=Berlin", true},
      {"http://example.org", true},
      {"HTTPS://EXAMPLE.ORG", true},
      {"mailto:anna@example.org", true},
      {"tel:+4930123456", true},
      {"javascript:alert(1)", false},
      {"JavaScript:alert(1)", false},
      {"file:///etc/passwd", false},
      {"ftp://example.org/x", false},
      {"data:text/html,<script>x</script>", false},
      {"smb://server/share", false},
      {"http://", false},
      {"mailto:", false},
      {"www.example.org", false}, // no scheme: not ours to guess
      {"", false},
  };
  TServices& real = RealServices();
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Url);
    const QUrl url(QString::fromUtf8(row.Url));
    EXPECT_EQ(IsOpenableUrl(url), row.Open);
    // Refusals are checked on the real shell itself; it must say no without asking the desktop.
    if (!row.Open) {
      EXPECT_FALSE(real.Shell->OpenUrl(url));
    }
  }
}

TEST(Shell, OpensOnlyExistingLocalFilesByAPlainAbsolutePath)
{
  const QString dir = TestHome() + "/Documents";
  QFile file(dir + "/Brief.txt");
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("Hallo");
  file.close();
  QDir(dir).mkdir("Ordner");

  const struct {
    QString Path;
    bool Open;
  } rows[] = {
      {dir + "/Brief.txt", true},
      {dir + "/../Documents/Brief.txt", false}, // climbs with ".."
      {dir + "/Ordner/../Brief.txt", false},
      {dir + "/Fehlt.txt", false},
      {dir + "/Ordner", false}, // a folder is not a file to open
      {"Documents/Brief.txt", false}, // relative: depends on the working folder
      {"", false},
  };
  TServices& real = RealServices();
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Path.toStdString());
    EXPECT_EQ(IsOpenableFile(row.Path), row.Open);
    if (!row.Open) {
      EXPECT_FALSE(real.Shell->OpenFile(row.Path));
    }
  }
}

TEST(Folders, RealFoldersLieInTheUsersHomeAndEndWithASlash)
{
  ISpecialFolders* folders = RealServices().Folders;
  EXPECT_EQ(folders->Path(CSIDL::PERSONAL), TestHome() + "/Documents/");
  EXPECT_EQ(folders->Path(CSIDL::APPDATA), TestHome() + "/.config/");
  EXPECT_EQ(folders->Path(9999), "");
}

TEST(Help, RealHelpOpensItsOwnWindowAtThePageBesideTheProgram)
{
  TFakeServices fake; // the real help needs no shell: it must work without a web browser
  const QString helpDir = QCoreApplication::applicationDirPath() + "/help";
  const int context = 987001; // a number no real page uses
  const QString page = HelpPagePath(context);
  EXPECT_EQ(page, helpDir + "/987001.html");
  EXPECT_EQ(HelpPagePath(0), helpDir + "/index.html");
  EXPECT_EQ(HelpPagePath(-1), "");
  SetHelpFolder(TestHome() + "/elsewhere");
  EXPECT_EQ(HelpPagePath(0), TestHome() + "/elsewhere/index.html");
  SetHelpFolder(QString());
  EXPECT_EQ(HelpPagePath(0), helpDir + "/index.html");

  IHelp* help = RealServices().Help;
  EXPECT_FALSE(help->ShowTopic(context));
  EXPECT_FALSE(HelpViewerWindow()->isVisible());

  ASSERT_TRUE(QDir().mkpath(helpDir));
  QFile file(page);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("<html><body><h1>Seite</h1></body></html>");
  file.close();
  EXPECT_TRUE(help->ShowTopic(context));
  QFile::remove(page);
  EXPECT_TRUE(HelpViewerWindow()->isVisible());
  EXPECT_EQ(HelpViewerWindow()->ShownContext(), context);
  EXPECT_TRUE(fake.Shell.Files.isEmpty());
  EXPECT_TRUE(fake.Shell.Urls.isEmpty());
  HelpViewerWindow()->hide();
}

TEST(Help, ProgramFindsItsPagesBesideItOrInItsInstallation)
{
  // An installation keeps the pages in <prefix>/share/marlevio/help/<program>, beside
  // <prefix>/bin; a build keeps them in "help" beside the program.
  struct TPlaceCase {
    const char* Label;
    bool Beside, Installed;
    const char* Expected;
  };
  const TPlaceCase cases[] = {
      {"build tree", true, false, "bin/help/"},
      {"installed", false, true, "share/marlevio/help/Prog/"},
      {"both: the build's pages win", true, true, "bin/help/"},
      {"neither: the place the missing-help message names", false, false, "bin/help/"},
  };
  int n = 0;
  for (const TPlaceCase& c : cases) {
    SCOPED_TRACE(c.Label);
    const QString prefix = TestHome() + QStringLiteral("/place%1/").arg(++n);
    ASSERT_TRUE(QDir().mkpath(prefix + "bin"));
    if (c.Beside) {
      ASSERT_TRUE(QDir().mkpath(prefix + "bin/help"));
    }
    if (c.Installed) {
      ASSERT_TRUE(QDir().mkpath(prefix + "share/marlevio/help/Prog"));
    }
    EXPECT_EQ(ProgramHelpFolder(prefix + "bin", "Prog"), prefix + c.Expected);
  }
}

namespace {

QAbstractButton* ButtonWithText(QMessageBox& box, const QString& text)
{
  for (QAbstractButton* b : box.buttons())
    if (b->text() == text)
      return b;
  return nullptr;
}

} // namespace

TEST(Messages, BoxesHaveGermanButtonsAndAnswerByTheirNumbers)
{
  const struct {
    int Buttons;
    std::vector<std::pair<QString, int>> Pressed; // button text -> answer
    int EscapeId;
  } rows[] = {
      {MB::OK, {{"OK", ID::OK}}, ID::OK},
      {MB::OKCANCEL, {{"OK", ID::OK}, {"Abbrechen", ID::CANCEL}}, ID::CANCEL},
      {MB::YESNO, {{"Ja", ID::YES}, {"Nein", ID::NO}}, ID::NO},
      {MB::YESNOCANCEL, {{"Ja", ID::YES}, {"Nein", ID::NO}, {"Abbrechen", ID::CANCEL}}, ID::CANCEL},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Buttons);
    auto box = MakeMessageBox("Text", "Bestätigung", MB::ICONQUESTION | row.Buttons);
    EXPECT_EQ(box->windowTitle(), "Bestätigung");
    EXPECT_EQ(box->icon(), QMessageBox::Question);
    EXPECT_EQ(box->textFormat(), Qt::PlainText) << "texts with user data are never markup";
    EXPECT_EQ(box->buttons().size(), qsizetype(row.Pressed.size()));
    // Nothing pressed (Escape, title bar) gives the gentlest answer.
    EXPECT_EQ(MessageBoxAnswer(*box, row.Buttons), row.EscapeId);
    for (const auto& [text, id] : row.Pressed) {
      SCOPED_TRACE(text.toStdString());
      auto fresh = MakeMessageBox("Text", "", row.Buttons);
      QAbstractButton* button = ButtonWithText(*fresh, text);
      ASSERT_NE(button, nullptr);
      button->click();
      EXPECT_EQ(MessageBoxAnswer(*fresh, row.Buttons), id);
    }
  }
}

TEST(Messages, DialogCaptionsFollowTheType)
{
  // The same caption as the message box with the type's icon.
  const struct {
    TMsgDlgType type;
    int icon;
    const char* caption;
  } rows[] = {{TMsgDlgType::mtWarning, MB::ICONEXCLAMATION, "Hinweis"},
              {TMsgDlgType::mtError, MB::ICONSTOP, "Fehlermeldung"},
              {TMsgDlgType::mtInformation, MB::ICONINFORMATION, "Information"},
              {TMsgDlgType::mtConfirmation, MB::ICONQUESTION, "Bestätigung"}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.caption);
    EXPECT_EQ(MessageDlgCaption(r.type), r.caption);
    EXPECT_EQ(MessageBoxCaption(r.icon), r.caption);
  }
  EXPECT_EQ(MessageDlgCaption(TMsgDlgType::mtCustom), QCoreApplication::applicationName());
}

TEST(Sounds, ResourcesArePlayablePcmWaves)
{
  for (const char* name : {"WAVE_01", "WAVE_WARNING", "WAVE_ALARM", "BEEP"}) {
    SCOPED_TRACE(name);
    QFile file(QString(":/res/") + name);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray data = file.readAll();
    ASSERT_GT(data.size(), 44);
    EXPECT_EQ(data.left(4), "RIFF");
    EXPECT_EQ(data.mid(8, 8), "WAVEfmt ");
    EXPECT_EQ(qFromLittleEndian<quint16>(data.constData() + 20), 1) << "PCM";
    EXPECT_EQ(qFromLittleEndian<quint32>(data.constData() + 4), quint32(data.size() - 8));
  }
  // The real sound service takes a resource, starts it and stops it without blocking.
  ISound* sound = RealServices().Sound;
  sound->Play("WAVE_01");
  sound->Play("WAVE_ALARM", true);
  sound->Stop();
  sound->Play("NO_SUCH_SOUND"); // unknown names are ignored
  sound->Stop();
}

TEST(Sounds, TheModuleIsFoundAsByTheProgramAndABadOneIsRefusedInGerman)
{
  // The programs open the sounds' module at the first sound; from the build folder it is
  // found without being installed.
  const QString file = SoundModuleFile();
  ASSERT_FALSE(file.isEmpty());
  QString error;
  std::unique_ptr<ISound> player = OpenSoundModule(file, &error);
  ASSERT_NE(player, nullptr) << error.toStdString();
  EXPECT_TRUE(error.isEmpty());
  player->Play("BEEP");
  player->Stop();

  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString notAModule = dir.filePath("kein_modul.so");
  {
    QFile text(notAModule);
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("kein ELF\n");
  }
  struct TBadModuleCase {
    const char* Label;
    QString File;
    const char* InError;
  };
  const TBadModuleCase cases[] = {
      {"nowhere found", QString(), "wurde nicht gefunden"},
      {"missing file", dir.filePath("fehlt.so"), "wurde nicht gefunden"},
      {"not a module", notAModule, "lässt sich nicht laden"},
  };
  for (const TBadModuleCase& c : cases) {
    SCOPED_TRACE(c.Label);
    error.clear();
    EXPECT_EQ(OpenSoundModule(c.File, &error), nullptr);
    EXPECT_TRUE(error.contains(QString::fromUtf8(c.InError))) << error.toStdString();
  }
}

TEST(Clock, RealClockIsLocalTimeAndFakeClockMovesOnlyWhenTold)
{
  const QDateTime before = QDateTime::currentDateTime();
  const QDateTime now = RealServices().Clock->Now();
  EXPECT_GE(now, before);
  EXPECT_EQ(now.timeSpec(), Qt::LocalTime);

  TFakeServices fake;
  fake.Clock.Set(QDate(2026, 12, 31), QTime(23, 59, 30));
  fake.Clock.Advance(std::chrono::seconds(45));
  EXPECT_EQ(Services().Clock->Now(), QDateTime(QDate(2027, 1, 1), QTime(0, 0, 15)));
  EXPECT_EQ(Services().Clock->Today(), QDate(2027, 1, 1));
}

TEST(FakeServices, InstalledForTheirScopeOnlyAndNested)
{
  IMessages* real = Services().Messages;
  {
    TFakeServices outer;
    EXPECT_EQ(Services().Messages, &outer.Messages);
    {
      TFakeServices inner;
      EXPECT_EQ(Services().Messages, &inner.Messages);
    }
    EXPECT_EQ(Services().Messages, &outer.Messages);
  }
  EXPECT_EQ(Services().Messages, real);
}

TEST(FakeServices, DialogsRunnerFollowsItsScript)
{
  TFakeServices fake;
  QDialog form;
  form.setObjectName("FormTermEdit");
  fake.Dialogs.PushResult(MR::OK);
  fake.Dialogs.Push([](QDialog& f) {
    f.setWindowTitle("gefüllt");
    return MR::Cancel;
  });
  EXPECT_EQ(Services().Dialogs->RunModal(form), MR::OK);
  EXPECT_EQ(Services().Dialogs->RunModal(form), MR::Cancel);
  EXPECT_EQ(form.windowTitle(), "gefüllt");
  EXPECT_EQ(Services().Dialogs->RunModal(form), fake.Dialogs.DefaultResult);
  EXPECT_EQ(fake.Dialogs.Shown, QStringList({"FormTermEdit", "FormTermEdit", "FormTermEdit"}));
}

TEST(Printers, RealDefaultIndexPointsIntoTheList)
{
  // The machine may have no printer at all; then the default is -1, never 0.
  IPrinters* printers = RealServices().Printers;
  const QStringList names = printers->PrinterNames();
  const int index = printers->DefaultPrinterIndex();
  EXPECT_GE(index, -1);
  EXPECT_LT(index, names.size());
  if (names.isEmpty()) {
    EXPECT_EQ(index, -1);
  }
}

TEST(Network, RealNetworkAnswersWithoutBlocking)
{
  // Whether this machine is online is not ours to know; the answer must come and be stable.
  INetwork* network = RealServices().Network;
  const bool first = network->IsOnline();
  EXPECT_EQ(network->IsOnline(), first);
}

TEST(FileDialogs, FiltersAreTakenInEitherForm)
{
  const struct {
    const char* Given;
    const char* Qt;
  } rows[] = {
      {"Textdatei (*.txt)|*.txt", "Textdatei (*.txt)"},
      {"Word-Tabelle (*.doc)|*.doc|Excel-Tabelle (*.xls)|*.xls", "Word-Tabelle (*.doc);;Excel-Tabelle (*.xls)"},
      {"Bilder|*.jpg;*.png", "Bilder (*.jpg *.png)"},
      {"|*.csv", "*.csv"},
      {"Ohne Muster|", ""},
      {"Textdatei (*.txt);;Alle Dateien (*)", "Textdatei (*.txt);;Alle Dateien (*)"},
      {"", ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Given);
    EXPECT_EQ(QtFileFilter(QString::fromUtf8(row.Given)), QString::fromUtf8(row.Qt));
  }
}

// Every save dialog's one rule: a typed extension of an offered format chooses that
// format, another or none gets the chosen entry's; wildcard entries add nothing.
TEST(SaveDialogs, ATypedOfferedExtensionChoosesItsFormatOthersGetTheChosenOne)
{
  const char* letter = "JPEG-Bild (*.jpg)|*.jpg|Windows-Bitmap (*.bmp)|*.bmp|PNG-Bild (*.png)|*.png|"
                       "PDF-Datei (*.pdf)|*.pdf";
  const struct {
    const char* Typed;
    const char* Filter;
    int Chosen;
    const char* File;
    int Format;
  } rows[] = {
      {"/d/Angebot_Nowak.pdf", letter, 1, "/d/Angebot_Nowak.pdf", 4},
      {"/d/Angebot_Nowak.PDF", letter, 1, "/d/Angebot_Nowak.PDF", 4},
      {"/d/einzel.bmp", letter, 3, "/d/einzel.bmp", 2},
      {"/d/brief.jpg", letter, 1, "/d/brief.jpg", 1},
      {"/d/brief", letter, 1, "/d/brief.jpg", 1},
      {"/d/brief", letter, 4, "/d/brief.pdf", 4},
      {"/d/brief.", letter, 2, "/d/brief.bmp", 2},
      {"/d/brief.txt", letter, 1, "/d/brief.txt.jpg", 1},
      {"/d/brief.jpeg", letter, 3, "/d/brief.jpeg.png", 3},
      {"/d/Brief.v2", letter, 1, "/d/Brief.v2.jpg", 1},
      // Only the name counts: a folder named like a file adds its extension.
      {"/d/alt.pdf/brief", letter, 1, "/d/alt.pdf/brief.jpg", 1},
      // A hidden file named only like the extension has none.
      {"/d/.pdf", letter, 1, "/d/.pdf.jpg", 1},
      // The long s folds to "s" without a-z, so it is no "s" of ".csv".
      {"/d/liste.c\xc5\xbfv", "CSV-Format (*.csv)|*.csv", 1, "/d/liste.c\xc5\xbfv.csv", 1},
      {"/d/kontakte.XLSX", "Excel-Tabelle (*.xlsx)|*.xlsx", 1, "/d/kontakte.XLSX", 1},
      {"/d/bild.jpeg", "JPG - JPG/JPEG Image|*.jpg;*.jpeg|PNG|*.png", 2, "/d/bild.jpeg", 1},
      {"/d/notiz", "Alle Dateien (*.*)|*.*", 1, "/d/notiz", 1},
      {"/d/notiz", "Textdatei (*.txt);;Alle Dateien (*)", 2, "/d/notiz", 2},
      {"/d/notiz", "Textdatei (*.txt);;Alle Dateien (*)", 1, "/d/notiz.txt", 1},
      {"/d/notiz", "", 1, "/d/notiz", 1},
      {"/d/brief", letter, 9, "/d/brief.jpg", 1},
      {"", letter, 4, "", 4},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.Typed) + " / " + std::to_string(row.Chosen));
    int entry = row.Chosen;
    EXPECT_EQ(SaveDialogFileName(QString::fromUtf8(row.Typed), QString::fromUtf8(row.Filter), entry),
              QString::fromUtf8(row.File));
    EXPECT_EQ(entry, row.Format);
  }
}

// The desktop's opener tells by its exit status whether a program took the address; the
// real shell passes that on instead of reporting every started opener as success.
TEST(Shell, RealShellAnswersWhatTheDesktopsOpenerSaid)
{
  const QString bin = TestHome() + "/opener-bin";
  ASSERT_TRUE(QDir().mkpath(bin));
  const QByteArray path = qgetenv("PATH");
  struct TRestorePath {
    QByteArray Path;
    ~TRestorePath() { qputenv("PATH", Path); }
  } restore{path};
  qputenv("PATH", (bin + ":").toUtf8() + path);
  const QString page = TestHome() + "/Documents/Seite.html";
  QFile file(page);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  for (int status : {0, 3, 4}) {
    SCOPED_TRACE(status);
    QFile opener(bin + "/xdg-open");
    ASSERT_TRUE(opener.open(QIODevice::WriteOnly | QIODevice::Truncate));
    opener.write(QStringLiteral("#!/bin/sh\nexit %1\n").arg(status).toUtf8());
    opener.close();
    opener.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(RealServices().Shell->OpenUrl(QUrl("https://www.example.org/")), status == 0);
    EXPECT_EQ(RealServices().Shell->OpenFile(page), status == 0);
  }
}

// Both real save dialogs leave the overwrite question to their callers, which ask it for
// the name the extension makes: asked by the dialog too, a user would answer it twice, or
// once about a file that is not the one replaced.
TEST(FileDialogs, TheSaveDialogsLeaveTheOverwriteQuestionToTheCaller)
{
  const auto confirms = [](const std::function<void()>& open) {
    int seen = -1;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<QFileDialog*>(w); dialog && dialog->isVisible()) {
          seen = dialog->testOption(QFileDialog::DontConfirmOverwrite) ? 0 : 1;
          dialog->reject();
        }
    });
    poll.start(20);
    open();
    return seen;
  };
  const QString dir = TestHome();
  EXPECT_EQ(confirms([&] {
              RealServices().FileDialogs->GetSaveFileName(nullptr, "Speichern", dir, "Textdatei (*.txt)|*.txt");
            }),
            0);
  ASSERT_TRUE(RealServices().FilterSave);
  EXPECT_EQ(confirms([&] {
              int index = 0;
              RealServices().FilterSave->GetSaveFileNameWithFilter(nullptr, "Speichern unter...", dir,
                                                                   "Bitmap (*.bmp)|*.bmp|PNG (*.png)|*.png", index);
            }),
            0);
}

// On a desktop in another language (the tests run with LANG=C) the open and save dialogs
// speak the program's German: their buttons, labels and headings, the list's dates and
// sizes; and no heading or text of the size, type and date columns is cut or out of sight.
TEST(FileDialogs, OpenAndSaveSpeakGermanOnAnEnglishDesktopWithWholeColumns)
{
  ASSERT_NE(QLocale::system().language(), QLocale::German) << "the case needs a desktop in another language";
  ASSERT_TRUE(InstallGermanQtTranslation());
  const QLocale before;
  SetGermanFormatSettings(); // as both programs do at their start
  QTemporaryDir dir;
  ASSERT_TRUE(QDir(dir.path()).mkdir("Vorlagen"));
  QFile file(dir.filePath("Brief.txt"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(QByteArray(1536, 'x'));
  file.close();
  ASSERT_TRUE(file.open(QIODevice::ReadOnly)); // closing a written file would stamp it anew
  ASSERT_TRUE(file.setFileTime(QDateTime(QDate(2026, 12, 16), QTime(20, 5)), QFileDevice::FileModificationTime));
  file.close();

  const struct {
    TFileDialogKind Kind;
    const char* Accept;
    const char* Shot;
  } cases[] = {{TFileDialogKind::Open, "Öffnen", "file-dialog-open.png"},
               {TFileDialogKind::Save, "Speichern", "file-dialog-save.png"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Accept);
    const auto dialog = MakeFileDialog(nullptr, "Textdatei wählen", dir.path(), "Textdatei (*.txt)", c.Kind);
    dialog->show();
    auto* view = dialog->findChild<QTreeView*>("treeView");
    ASSERT_TRUE(view);
    const QAbstractItemModel* list = view->model();
    const auto row = [&](const QString& name) {
      for (int r = 0; r < list->rowCount(view->rootIndex()); ++r)
        if (list->index(r, 0, view->rootIndex()).data().toString() == name)
          return r;
      return -1;
    };
    QTRY_VERIFY_WITH_TIMEOUT(row("Brief.txt") >= 0 && row("Vorlagen") >= 0, 10000);
    const auto cell = [&](const QString& name, int column) {
      return list->index(row(name), column, view->rootIndex()).data().toString().toStdString();
    };
    EXPECT_EQ(cell("Brief.txt", 3), "16.12.2026 20:05");
    EXPECT_EQ(cell("Brief.txt", 1), "1,50 KiB");
    EXPECT_EQ(cell("Vorlagen", 2), "Verzeichnis");

    QStringList headings;
    for (int column = 0; column < 4; ++column)
      headings << list->headerData(column, Qt::Horizontal).toString();
    EXPECT_EQ(headings, QStringList({"Name", "Größe", "Typ", "Änderungsdatum"}));
    QHeaderView* header = view->header();
    // The columns are fitted once the folder is read (its signal may come after the rows).
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
          for (int column = 1; column < 4; ++column)
            if (header->sectionSize(column) < static_cast<QAbstractItemView*>(view)->sizeHintForColumn(column))
              return false;
          return true;
        }(),
        10000);
    for (int column = 1; column < 4; ++column) {
      SCOPED_TRACE(headings.value(column).toStdString());
      EXPECT_GE(header->sectionSize(column), header->sectionSizeHint(column)) << "heading cut";
      EXPECT_GE(header->sectionSize(column), static_cast<QAbstractItemView*>(view)->sizeHintForColumn(column)) << "a text of the column cut";
    }
    EXPECT_LE(header->length(), view->viewport()->width()) << "a column out of sight";

    QStringList buttons;
    for (const QAbstractButton* b : dialog->findChild<QDialogButtonBox*>("buttonBox")->buttons())
      buttons << b->text().remove('&');
    EXPECT_TRUE(buttons.contains(QString::fromUtf8(c.Accept))) << buttons.join(" | ").toStdString();
    EXPECT_TRUE(buttons.contains("Abbrechen")) << buttons.join(" | ").toStdString();
    for (const char* name : {"lookInLabel", "fileNameLabel", "fileTypeLabel"}) {
      const auto* label = dialog->findChild<QLabel*>(name);
      ASSERT_TRUE(label) << name;
      for (const char* english : {"Look in", "File name", "Files of type", "Save as"})
        EXPECT_FALSE(label->text().contains(english)) << label->text().toStdString();
    }
    QDir().mkpath(TestBinaryDir() + "/screenshots");
    EXPECT_TRUE(dialog->grab().save(TestBinaryDir() + "/screenshots/" + c.Shot));
  }
  QLocale::setDefault(before);
}
