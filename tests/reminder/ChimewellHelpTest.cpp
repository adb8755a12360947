// Chimewell's own help: every help number of the reminder has a page of its own set, the
// built contents leads to every page, the pages name only captions of their windows, and
// the tray menu's "Hilfe zu Chimewell" and F1 open the right page (or say it is missing);
// no button shows a letter in place of its picture.
#include "TermWatchFixture.h"

#include "AlarmUnit.h"
#include "AttentionUnit.h"
#include "ChimewellTermEditUnit.h"
#include "ChimewellUnit.h"
#include "HelpPageCheck.h"
#include "HelpPages.h"
#include "HelpViewer.h"
#include "KVT_Utils.h"
#include "PictureButtonCheck.h"

#include <QAction>
#include <QMenu>
#include <QTest>

#include <functional>
#include <memory>
#include <vector>

namespace {

QString Sources() { return QStringLiteral(MARLEVIO_SOURCE_DIR) + "/resources/help/chimewell/"; }
QString Built() { return TestBinaryDir() + "/reminder/help/"; }

QAction* TrayAction(TFormChimewell& form, const QString& caption)
{
  for (QAction* a : form.TrayMenu()->actions())
    if (a->text() == caption)
      return a;
  return nullptr;
}

struct TChimewellWindowRow {
  int Context;
  std::vector<std::unique_ptr<QWidget>> Windows;
  bool Dialog;
};

// Every window of the reminder with its help number (the help viewer's is 0); the alarm
// window shows `term`.
std::vector<TChimewellWindowRow> ChimewellWindows(const TTermData& term)
{
  auto main = std::make_unique<TFormChimewell>();
  std::vector<TChimewellWindowRow> rows;
  rows.push_back({1, {}, false});
  rows.back().Windows.push_back(std::move(main));
  rows.push_back({2, {}, true});
  rows.back().Windows.push_back(std::make_unique<TFormAlarm>(term, true, true));
  rows.push_back({3, {}, true});
  rows.back().Windows.push_back(std::make_unique<Chimewell::TFormTermEdit>());
  rows.back().Windows.push_back(std::make_unique<TFormAttention>());
  rows.push_back({4, {}, true});
  rows.back().Windows.push_back(std::make_unique<TFormConfig>());
  rows.push_back({0, {}, false});
  rows.back().Windows.push_back(std::make_unique<THelpViewer>(Built(), "Chimewell"));
  return rows;
}

} // namespace

TEST(ChimewellHelp, EveryHelpNumberOfTheReminderHasAPageOfItsOwnSet)
{
  const QList<THelpContextUse> uses = HelpContextsInSources(MARLEVIO_SOURCE_DIR, {"reminder"});
  ASSERT_GE(uses.size(), 5) << "the scan found the help calls";
  for (const THelpContextUse& use : uses) {
    SCOPED_TRACE(use.Where.toStdString());
    EXPECT_TRUE(QFile::exists(Sources() + HelpFileOfContext(use.Context))) << use.Context;
  }
}

TEST(ChimewellHelp, PagesKeepTheFormAndEveryBuiltPageIsReachableFromTheContents)
{
  QString error;
  const QList<THelpPageSource> pages = ReadHelpPages(Sources(), &error);
  ASSERT_TRUE(error.isEmpty()) << error.toStdString();
  EXPECT_TRUE(HelpPagesProblems(pages).isEmpty()) << HelpPagesProblems(pages).join("\n").toStdString();
  for (const THelpPageSource& page : pages) {
    SCOPED_TRACE(page.FileName.toStdString());
    if (page.Context == 0)
      continue; // the contents describes no window of its own
    for (const char* part : {"<h2>Felder und Schaltflächen</h2>", "<h2>Wenn etwas nicht klappt</h2>", "<h2>So geht's</h2>"})
      EXPECT_TRUE(page.Body.contains(QString::fromUtf8(part))) << part;
  }
  QMap<int, QStringList> links;
  const QStringList built = QDir(Built()).entryList({"*.html"}, QDir::Files);
  ASSERT_EQ(built.size(), pages.size()) << "build the target Chimewell first";
  for (const QString& name : built) {
    QFile file(Built() + name);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    links[HelpContextOfFile(name)] = HtmlLinks(QString::fromUtf8(file.readAll()));
  }
  EXPECT_TRUE(UnreachableHelpPages(links).isEmpty());
}

TEST_F(TTermWatchFixture, ChimewellPagesNameOnlyCaptionsOfTheirWindows)
{
  IniFileName = Folder + "Chimewell.ini";
  const std::vector<TChimewellWindowRow> rows = ChimewellWindows(Term("000001", "15.12.2026", "10:00", "15.12.2026", "09:00"));
  for (const TChimewellWindowRow& row : rows) {
    SCOPED_TRACE(row.Context);
    std::vector<const QWidget*> windows;
    for (const auto& w : row.Windows)
      windows.push_back(w.get());
    const QStringList missing = CaptionsMissingFromWindows(Sources(), row.Context, windows);
    EXPECT_TRUE(missing.isEmpty()) << missing.join(" | ").toStdString();
    if (row.Dialog) {
      const QStringList unnamed = ButtonsMissingFromPage(Sources(), row.Context, windows);
      EXPECT_TRUE(unnamed.isEmpty()) << unnamed.join(" | ").toStdString();
    }
    for (const QWidget* w : windows)
      EXPECT_EQ(HelpContextOf(w), row.Context) << w->objectName().toStdString();
  }
}

// No button of the reminder shows a letter where its picture belongs, or an empty face.
TEST_F(TTermWatchFixture, ChimewellButtonsShowPicturesOrWordsNeverASingleLetter)
{
  IniFileName = Folder + "Chimewell.ini";
  for (const TChimewellWindowRow& row : ChimewellWindows(Term("000001", "15.12.2026", "10:00", "15.12.2026", "09:00")))
    for (const auto& w : row.Windows) {
      const QStringList letters = LetterButtons(*w);
      EXPECT_TRUE(letters.isEmpty()) << row.Context << " " << letters.join(" | ").toStdString();
    }
}

TEST_F(TTermWatchFixture, TrayHelpOpensTheContentsAndF1TheWindowsPage)
{
  IniFileName = Folder + "Chimewell.ini";
  InstallHelpKey();
  TFormChimewell form;
  QAction* help = TrayAction(form, "Hilfe zu Chimewell");
  ASSERT_NE(help, nullptr);
  help->trigger();
  form.show();
  QTest::keyClick(&form, Qt::Key_F1);
  EXPECT_EQ(Fake.Help.Contexts, (std::vector<int>{0, 1}));

  // A help call never does nothing: without the page the user is told.
  Fake.Help.Result = false;
  help->trigger();
  ASSERT_EQ(Fake.Messages.Boxes.size(), 1u);
  EXPECT_EQ(Fake.Messages.Last().Text, "Die Hilfedatei wurde nicht gefunden!");
}
