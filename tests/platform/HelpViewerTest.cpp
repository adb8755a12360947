// The page rules shared by the build, the viewer and the checks, and the program's own
// help window on pages written by the test: opened at a number, one window for every call,
// back and forward, the search, links, F1, and a modal dialog that must not block it.
#include "FakeServices.h"
#include "HelpPages.h"
#include "HelpViewer.h"
#include "KVT_Utils.h"
#include "RealServices.h"
#include "Services.h"
#include "TestMain.h"

#include <QAction>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QTest>
#include <QTextDocument>
#include <QToolBar>
#include <QToolButton>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

// Puts the parts into the order the parser insists on: the comment with the captions on the first
// line, then the heading, then the body. The result is UTF-8 bytes, as they would be read from a
// file.
QByteArray Fragment(const QString& captions, const QString& title, const QString& body)
{
  return (QStringLiteral("<!-- captions: ") + captions + QStringLiteral(" -->\n<h1>") + title
          + QStringLiteral("</h1>\n") + body + QLatin1Char('\n'))
      .toUtf8();
}

// Builds a page for tests that do not care about captions. A fragment that fails to parse marks
// the test as failed and shows the parser's reason, but an empty page is returned so that the
// caller can go on without reading an empty optional.
THelpPageSource Page(const QString& file, const QString& title, const QString& body)
{
  QString error;
  const auto page = ParseHelpPage(file, Fragment(QStringLiteral("OK"), title, body), &error);
  EXPECT_TRUE(page) << error.toStdString();
  return page.value_or(THelpPageSource{});
}

// A small help folder as the build writes it: contents, two pages, one page that only
// the build's list of further pages leads to.
class HelpWindow : public ::testing::Test {
protected:
  void SetUp() override
  {
    // A new folder for each test, because one of them deletes a page and must not take it away
    // from the next.
    Folder = TestHome() + "/help-" + QString::number(++Round) + "/";
    ASSERT_TRUE(QDir().mkpath(Folder));
    const QList<THelpPageSource> pages = {
        Page("index.html", "Hilfe zu Testprogramm",
             "<p>Übersicht.</p><ul><li><a href=\"1002.html\">Neuer Termin</a></li>"
             "<li><a href=\"1003.html\">Termin bearbeiten</a></li></ul>"),
        Page("1002.html", "Neuer Termin",
             "<p>Die Erinnerung kommt zur Uhrzeit. Siehe <a href=\"1003.html\">bearbeiten</a>, "
             "<a href=\"https://www.marlevio.example/\">Webseite</a>, "
             "<a href=\"mailto:kontakt@marlevio.example\">Post</a>.</p>"),
        Page("1003.html", "Termin bearbeiten", "<p>Ändern Sie die Übersicht der Termine.</p>"),
        Page("1040.html", "Termine zum Kontakt", "<p>Nur über die weiteren Seiten zu finden.</p>"),
    };
    for (const THelpPageSource& page : pages) {
      QFile file(Folder + page.FileName);
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      // The whole list goes into the building of each page: the contents page needs it to find
      // 1040, which no page links to, and to add it under the further pages.
      file.write(BuildHelpPage(page, pages, "Testprogramm").toUtf8());
    }
    SetHelpFolder(Folder);
    // The real help, every other service faked.
    Bundle = Fake.Bundle();
    // Only the help is taken from the real services. Message boxes and the opening of addresses
    // stay with the fakes, so the tests can read what was shown or handed on.
    Bundle.Help = RealServices().Help;
    Scope = std::make_unique<TScopedServices>(Bundle);
    Viewer = HelpViewerWindow();
    // The same window serves one test after another, so the pages visited earlier have to be
    // forgotten; otherwise the back button would lead into another test's folder.
    Viewer->Browser->clearHistory();
  }

  void TearDown() override
  {
    // The window is hidden, not deleted, since the next test asks for it again. The services and
    // the folder are put back after it has gone from the screen.
    Viewer->hide();
    Scope.reset();
    SetHelpFolder(QString());
  }

  QString ShownText() const { return Viewer->Browser->toPlainText(); }

  // Shared by all tests of the fixture, because gtest creates a new fixture object for each test
  // and an ordinary member would start at 0 again.
  static inline int Round = 0;
  QString Folder;
  TFakeServices Fake;
  TServices Bundle;
  // Declared after Bundle and Fake, so that it would be destroyed before them even if TearDown did
  // not reset it.
  std::unique_ptr<TScopedServices> Scope;
  // Not owned by the fixture: HelpViewerWindow hands out the window, and a test that deletes it
  // has to fetch the new one, as TearDown still uses this pointer.
  THelpViewer* Viewer = nullptr;
};

} // namespace

TEST(HelpPages, FragmentsKeepTheirFormOrSayWhy)
{
  struct {
    const char* File;
    // Raw bytes and not a QString, since the last row holds ü and ß in Latin-1, which is not valid
    // UTF-8 and has to be refused. The literal is split before the final e because the hex escape
    // would otherwise take that letter in as a further digit.
    QByteArray Text;
    bool Reads;
    // A part of the reason, enough to show that the right rule refused the fragment. The file name
    // counts as well: 01002.html fails because of its leading zero.
    const char* Why;
  } rows[] = {
      {"1002.html", Fragment("Datum | Beginn: |  Speichern ", "Neuer Termin", "<p>x</p>"), true, ""},
      {"index.html", "<!-- captions: -->\n<h1>Inhalt &amp; mehr</h1>\n<p>x</p>", true, ""},
      {"notes.html", Fragment("A", "T", ""), false, "neither index.html"},
      {"01002.html", Fragment("A", "T", ""), false, "neither index.html"},
      {"1002.html", "<h1>Neuer Termin</h1>\n<p>x</p>", false, "first line"},
      {"1002.html", "<!-- captions: A -->\n<p>no title</p>", false, "<h1>"},
      {"1002.html", "<!-- captions: A -->\n<h1> </h1>", false, "empty"},
      {"1002.html", QByteArray("<!-- captions: A -->\n<h1>Gr\xfc\xdf""e</h1>"), false, "UTF-8"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.File + std::string(" ") + row.Text.left(40).toStdString());
    QString error;
    const auto page = ParseHelpPage(row.File, row.Text, &error);
    EXPECT_EQ(bool(page), row.Reads);
    if (!row.Reads) {
      EXPECT_TRUE(error.contains(row.Why)) << error.toStdString();
    }
  }
  const auto page = ParseHelpPage("1002.html", Fragment("Datum | Beginn: |  Speichern ", "Neuer Termin",
                                                        "<a href=\"1003.html#x\">a</a> <a HREF = \"#top\">b</a>"));
  ASSERT_TRUE(page);
  EXPECT_EQ(page->Context, 1002);
  // Captions are split at the bars and trimmed, but the colon of "Beginn:" stays; only
  // HelpCaptionKey removes such marks.
  EXPECT_EQ(page->Captions, (QStringList{"Datum", "Beginn:", "Speichern"}));
  EXPECT_EQ(page->Title, "Neuer Termin");
  // Links keep the order of the text, with their anchors. The attribute is found in capitals and
  // with blanks around the equals sign too.
  EXPECT_EQ(page->Links, (QStringList{"1003.html#x", "#top"}));
  // The heading is stored as plain text, so &amp; in the source becomes a single & in the title.
  EXPECT_EQ(ParseHelpPage("index.html", "<!-- captions: -->\n<h1>Inhalt &amp; mehr</h1>")->Title, "Inhalt & mehr");
}

TEST(HelpPages, CaptionsCompareWithoutHotKeysBreaksAndTrailingMarks)
{
  struct {
    const char* Caption;
    const char* Key;
  } rows[] = {
      {"&Neuer Termin", "Neuer Termin"},   {" S&cannen ", "Scannen"},
      {"SQLite#Datenbank", "SQLite Datenbank"}, {"Datum:", "Datum"},
      {"Neuer Termin...", "Neuer Termin"}, {"Fragen && Antworten", "Fragen & Antworten"},
      {"Zeile 1\nZeile 2", "Zeile 1 Zeile 2"}, {"Uhr", "Uhr"}, {"", ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Caption);
    // The key is what makes a caption in the program and a name in the help comparable: a single &
    // marks a hot key and goes, && stands for a real &, # and line breaks become blanks, and
    // trailing colons or dots are cut.
    EXPECT_EQ(HelpCaptionKey(row.Caption), row.Key);
  }
}

TEST(HelpPages, ProblemsOfASetOfPages)
{
  // Shortens the rows below; the parameters are plain literals that turn into QStrings for Page.
  auto page = [](const char* file, const char* title, const char* body) { return Page(file, title, body); };
  // The contents page links to 1002, so a set made of these two is sound and each bad row differs
  // from it by one fault.
  const THelpPageSource index = page("index.html", "Inhalt", "<a href=\"1002.html\">a</a>");
  struct {
    QList<THelpPageSource> Pages;
    const char* Problem; // empty: none
  } rows[] = {
      {{index, page("1002.html", "A", "<a href=\"https://x.example/\">w</a> <a href=\"#oben\">o</a>")}, ""},
      {{page("1002.html", "A", "")}, "no contents page"},
      {{index, page("1002.html", "A", "<a href=\"1099.html\">fehlt</a>")}, "does not exist"},
      {{index, page("1002.html", "A", "<a href=\"file:///etc/passwd\">x</a>")}, "neither a help page"},
      {{index, page("1002.html", "A", "<a href=\"javascript:alert(1)\">x</a>")}, "neither a help page"},
      {{index, page("1002.html", "A", "<a href=\"../1002.html\">x</a>")}, "neither a help page"},
      {{index, page("1002.html", "A", ""), page("1003.html", "A", "")}, "also the title"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Problem);
    // All problems of a set come back together, hence the join: a row asks only that its own
    // problem is among them.
    const QStringList problems = HelpPagesProblems(row.Pages);
    if (QString(row.Problem).isEmpty())
      EXPECT_TRUE(problems.isEmpty()) << problems.join("; ").toStdString();
    else
      EXPECT_TRUE(problems.join("; ").contains(row.Problem)) << problems.join("; ").toStdString();
  }
}

TEST(HelpPages, TheBuiltContentsLeadsToAPageItDoesNotListItself)
{
  const QList<THelpPageSource> pages = {Page("index.html", "Inhalt", "<a href=\"1002.html\">a</a>"),
                                        Page("1002.html", "Neuer Termin", ""),
                                        Page("1044.html", "Später dazugekommen", "")};
  // Two link maps keyed by page number, one from the pages as written and one from the pages as
  // built, so the effect of building can be read from the difference.
  QMap<int, QStringList> sourceLinks, builtLinks;
  for (const THelpPageSource& p : pages) {
    sourceLinks[p.Context] = p.Links;
    builtLinks[p.Context] = HtmlLinks(BuildHelpPage(p, pages, "Test"));
  }
  // In the sources nothing links to 1044, so it is reported. After the build the contents page
  // carries a link to it and no page is left over.
  EXPECT_EQ(UnreachableHelpPages(sourceLinks), QList<int>{1044});
  EXPECT_TRUE(UnreachableHelpPages(builtLinks).isEmpty());
  const QString contents = BuildHelpPage(pages[0], pages, "Test");
  EXPECT_TRUE(contents.contains("<h2>Weitere Seiten</h2>"));
  EXPECT_TRUE(contents.contains("<a href=\"1044.html\">Später dazugekommen</a>"));
  // 1002 is already linked from the text of the contents page and must not be listed a second
  // time. The li in front tells an added entry from that link in the text.
  EXPECT_FALSE(contents.contains("<li><a href=\"1002.html\">"));
  // Every other page leads back to the contents.
  EXPECT_TRUE(builtLinks[1002].contains("index.html"));
}

TEST_F(HelpWindow, OpensAtItsNumberAndOneWindowServesEveryCall)
{
  ShowHelpTopic(1002);
  // A box here would mean that the help was not found, so its text is printed to explain the
  // failures that would follow.
  EXPECT_TRUE(Fake.Messages.Boxes.empty()) << Fake.Messages.Texts().join("|").toStdString();
  ASSERT_TRUE(Viewer->isVisible());
  EXPECT_EQ(Viewer->ShownContext(), 1002);
  EXPECT_TRUE(ShownText().contains("Die Erinnerung kommt zur Uhrzeit."));
  EXPECT_EQ(Viewer->windowTitle(), QCoreApplication::applicationName() + " - Hilfe");

  ShowHelpTopic(1003);
  EXPECT_EQ(HelpViewerWindow(), Viewer);
  // Counting the top-level widgets makes sure that the second call reused the window and did not
  // leave another one behind.
  EXPECT_EQ(QApplication::topLevelWidgets().count(Viewer), 1);
  EXPECT_EQ(Viewer->ShownContext(), 1003);

  ASSERT_TRUE(Viewer->ActionBack->isEnabled());
  Viewer->ActionBack->trigger();
  EXPECT_EQ(Viewer->ShownContext(), 1002);
  ASSERT_TRUE(Viewer->ActionForward->isEnabled());
  Viewer->ActionForward->trigger();
  EXPECT_EQ(Viewer->ShownContext(), 1003);
  Viewer->ActionContents->trigger();
  // The contents page has number 0. Its built form shows the heading of the further pages and
  // 1040, which its own text never mentions.
  EXPECT_EQ(Viewer->ShownContext(), 0);
  EXPECT_TRUE(ShownText().contains("Weitere Seiten"));
  EXPECT_TRUE(ShownText().contains("Termine zum Kontakt"));

  QTest::keyClick(Viewer, Qt::Key_Escape);
  EXPECT_FALSE(Viewer->isVisible());
}

TEST_F(HelpWindow, AMissingPageSaysSoAndShowsNothing)
{
  // 1099 has the form of a page number but no file, and -1 stands for no number at all. Both end
  // in the same message and leave the window closed.
  for (int context : {1099, -1}) {
    SCOPED_TRACE(context);
    Fake.Messages.Boxes.clear();
    ShowHelpTopic(context);
    ASSERT_EQ(Fake.Messages.Boxes.size(), 1u);
    EXPECT_EQ(Fake.Messages.Last().Text, "Die Hilfedatei wurde nicht gefunden!");
    EXPECT_FALSE(Viewer->isVisible());
  }
  // A page removed while the window shows another: the page shown stays.
  ShowHelpTopic(1003);
  // The page is deleted on disk after the window was opened, so its presence has to be tested at
  // each call and not once at the start.
  ASSERT_TRUE(QFile::remove(Folder + "1002.html"));
  Fake.Messages.Boxes.clear();
  ShowHelpTopic(1002);
  ASSERT_EQ(Fake.Messages.Boxes.size(), 1u);
  EXPECT_EQ(Viewer->ShownContext(), 1003);
}

TEST_F(HelpWindow, SearchFindsThePagesHoldingAllWordsInAnyCase)
{
  ShowHelpTopic(0);
  struct {
    const char* Text;
    // For "termin BEARBEITEN" page 1003 comes first because its title holds both words; 0 and 1002
    // hold them only in their text. For "Kontakt" page 1002 is missing, since the word occurs
    // there only inside the address of a link.
    QList<int> Pages; // in the order shown: pages named by the words first
  } rows[] = {
      {"erinnerung", {1002}},
      {"ÜBERSICHT", {0, 1003}},
      {"übersicht termine", {0, 1003}},
      {"termin BEARBEITEN", {1003, 0, 1002}},
      {"Kontakt", {1040, 0}},
      {"Kalenderwoche", {}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Text);
    Viewer->EditSearch->setText(QString::fromUtf8(row.Text));
    Viewer->ActionSearch->trigger();
    // A result list is not a page of the help and has no number, so it reports -1.
    EXPECT_EQ(Viewer->ShownContext(), -1);
    const QString text = ShownText();
    EXPECT_TRUE(text.contains(QString::fromUtf8("Suche nach „") + QString::fromUtf8(row.Text) + QString::fromUtf8("“")));
    QList<int> shown;
    // The links are read from the HTML of the result page, because the plain text shown in the
    // window no longer holds their targets. Each file name is turned back into its page number to
    // compare the order.
    for (const QString& href : HtmlLinks(Viewer->Browser->SearchPage(QString::fromUtf8(row.Text))))
      if (QUrl(href).isLocalFile() && !text.isEmpty())
        shown << HelpContextOfFile(QFileInfo(QUrl(href).toLocalFile()).fileName());
    if (row.Pages.isEmpty()) {
      EXPECT_TRUE(text.contains("Keine Seite der Hilfe enthält")) << text.toStdString();
      // A search without a hit offers a single link, to the contents page with the number 0, so
      // the list is not empty here. With hits that extra link is absent, as the comparison below
      // requires.
      EXPECT_EQ(shown, QList<int>{0}) << "only the way to the contents";
      continue;
    }
    EXPECT_EQ(shown, row.Pages);
    EXPECT_TRUE(text.contains(row.Pages.size() == 1 ? QString("1 Seite gefunden")
                                                    : QString("%1 Seiten gefunden").arg(row.Pages.size())))
        << text.toStdString();
  }
  // The excerpt shows the word where it stands.
  Viewer->Search("erinnerung");
  EXPECT_TRUE(ShownText().contains("Die Erinnerung kommt zur Uhrzeit.")) << ShownText().toStdString();
  // The result page is part of the way back.
  Viewer->ActionBack->trigger();
  // The entry before "erinnerung" is the result for "Kalenderwoche", the last row of the table. It
  // is a result page as well, so the number is -1 again.
  EXPECT_EQ(Viewer->ShownContext(), -1);
}

TEST_F(HelpWindow, LinksLeadToPagesAndOutsideAddressesGoThroughTheCheckedShell)
{
  ShowHelpTopic(1002);
  // The signal is emitted directly, as a click on the link would do, so the test does not depend
  // on where the text is laid out.
  emit Viewer->Browser->anchorClicked(QUrl("1003.html"));
  EXPECT_EQ(Viewer->ShownContext(), 1003);
  EXPECT_TRUE(Fake.Shell.Urls.isEmpty());

  ShowHelpTopic(1002);
  emit Viewer->Browser->anchorClicked(QUrl("https://www.marlevio.example/"));
  emit Viewer->Browser->anchorClicked(QUrl("mailto:kontakt@marlevio.example"));
  // Both addresses reach the shell in the order clicked and the help page stays in the window.
  // Nothing is really opened, because the shell is a fake that records them.
  EXPECT_EQ(Fake.Shell.Urls, (QList<QUrl>{QUrl("https://www.marlevio.example/"), QUrl("mailto:kontakt@marlevio.example")}));
  EXPECT_EQ(Viewer->ShownContext(), 1002);
  EXPECT_TRUE(Fake.Messages.Boxes.empty());

  // No program to open it: said in German, the page stays.
  Fake.Shell.Result = false;
  emit Viewer->Browser->anchorClicked(QUrl("https://www.marlevio.example/"));
  ASSERT_EQ(Fake.Messages.Boxes.size(), 1u);
  EXPECT_TRUE(Fake.Messages.Last().Text.startsWith("Die Adresse \"https://www.marlevio.example/\" konnte nicht geöffnet werden."))
      << Fake.Messages.Last().Text.toStdString();
  EXPECT_EQ(Viewer->ShownContext(), 1002);

  // Anything else is neither opened nor shown.
  Fake.Messages.Boxes.clear();
  Fake.Shell.Result = true;
  // The relative address names a page that exists, but it climbs out of the folder first and is
  // refused for that. A refused address changes no page and shows one box.
  for (const char* url : {"file:///etc/passwd", "javascript:alert(1)", "../1002.html", "ftp://x.example/a"}) {
    SCOPED_TRACE(url);
    emit Viewer->Browser->anchorClicked(QUrl(url));
    EXPECT_EQ(Viewer->ShownContext(), 1002);
  }
  // The third entry is the web address from the failed attempt: the fake records an address even
  // when it answers that opening failed.
  EXPECT_EQ(Fake.Shell.Urls.size(), 3) << "only the three web and mail addresses were handed on";
  EXPECT_EQ(Fake.Messages.Boxes.size(), 4u);
  // The browser reads nothing outside the help folder, also for a picture.
  EXPECT_FALSE(Viewer->Browser->loadResource(QTextDocument::HtmlResource, QUrl::fromLocalFile("/etc/hostname")).isValid());
  EXPECT_FALSE(Viewer->Browser->loadResource(QTextDocument::ImageResource, QUrl::fromLocalFile(Folder + "../x.png")).isValid());
}

TEST_F(HelpWindow, PrintHandsThePageShownToTheProgramsPrinting)
{
  struct TCall {
    QWidget* Parent = nullptr;
    QString Text;
    QString Title;
  };
  std::vector<TCall> calls;
  // The route is shared by the whole program, so the test begins by removing one that may still be
  // set.
  SetHelpPrintRoute({});
  ShowHelpTopic(1002);
  // Without a way to print, the button is grey rather than doing nothing.
  EXPECT_FALSE(Viewer->ActionPrint->isEnabled());

  SetHelpPrintRoute([&](QWidget* parent, const QTextDocument& page, const QString& title) {
    // The text is copied out during the call. The document is only lent by reference, so keeping a
    // pointer to it would rely on a lifetime this test does not control.
    calls.push_back({parent, page.toPlainText(), title});
    return true;
  });
  // The window is already open, so setting the route has to update the button at once, without
  // another page being shown first.
  EXPECT_TRUE(Viewer->ActionPrint->isEnabled());
  Viewer->ActionPrint->trigger();
  Viewer->Search("Übersicht");
  Viewer->ActionPrint->trigger();
  // The route refers to the local list of calls and has to go before that list does. It is removed
  // ahead of the assertions, because a failed ASSERT leaves the test early.
  SetHelpPrintRoute({});

  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].Parent, Viewer);
  EXPECT_EQ(calls[0].Title, "Neuer Termin");
  EXPECT_TRUE(calls[0].Text.contains("Die Erinnerung kommt zur Uhrzeit.")) << calls[0].Text.toStdString();
  // A search result prints as it is shown, under its own title.
  EXPECT_EQ(calls[1].Title, "Suche");
  EXPECT_TRUE(calls[1].Text.contains("Termin bearbeiten"));
  EXPECT_TRUE(Fake.Messages.Boxes.empty());
  EXPECT_FALSE(Viewer->ActionPrint->isEnabled());
}

// The programs set their way to print before any help is open; the window made at the
// first F1 showed "Drucken" grey until a second page was opened.
TEST_F(HelpWindow, PrintIsThereAtTheFirstOpeningOfANewWindow)
{
  SetHelpPrintRoute([](QWidget*, const QTextDocument&, const QString&) { return true; });
  // Deleting the window makes HelpViewerWindow create a new one, which repeats the first opening:
  // the route is set before the window exists. Viewer is set again at once, because the old
  // pointer is dead.
  delete Viewer;
  Viewer = HelpViewerWindow();
  ShowHelpTopic(1002);
  ASSERT_EQ(Viewer->ShownContext(), 1002);
  EXPECT_TRUE(Viewer->ActionPrint->isEnabled());
  SetHelpPrintRoute({});
  // Removing the route turns the button off in the open window too, so its state follows the route
  // in both directions.
  EXPECT_FALSE(Viewer->ActionPrint->isEnabled());
}

TEST_F(HelpWindow, AModalDialogDoesNotBlockIt)
{
  QDialog dialog;
  dialog.setWindowModality(Qt::ApplicationModal);
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  // This checks the premise: if the dialog were not the active modal window, nothing would be
  // blocked and the click below would prove nothing.
  ASSERT_EQ(QApplication::activeModalWidget(), &dialog);
  ShowHelpTopic(1002);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(Viewer));
  // Qt lets input through to a window whose transient parent is the modal dialog. The help window
  // must therefore be attached to the dialog that is open when the help is called.
  EXPECT_EQ(Viewer->windowHandle()->transientParent(), dialog.windowHandle());

  // A real click through the window system, which drops input to blocked windows.
  QWidget* contents = Viewer->ToolBar->widgetForAction(Viewer->ActionContents);
  ASSERT_NE(contents, nullptr);
  // The click goes to the native window, so the middle of the button has to be expressed in that
  // window's coordinates.
  const QPoint at = contents->mapTo(Viewer, contents->rect().center());
  QTest::mouseClick(Viewer->windowHandle(), Qt::LeftButton, {}, at);
  EXPECT_EQ(Viewer->ShownContext(), 0);
  // Ends the modal state before the fixture goes on to hide the viewer.
  dialog.hide();
}

TEST(HelpKey, F1OpensTheNumberOfTheFocusedWindow)
{
  // Creating the fakes puts them in place of the services, so F1 leaves a number in the list and
  // opens no window.
  TFakeServices fake; // the help records what F1 asks for
  InstallHelpKey();
  InstallHelpKey(); // once is enough; twice must not open the page twice
  QWidget window;
  // The number is given to the window alone. The line edit inside has none, so F1 has to look
  // upwards through its parents until it finds 1003.
  SetHelpContext(&window, 1003);
  auto* inner = new QLineEdit(&window);
  QWidget other;
  window.show();
  other.show();
  inner->setFocus();
  QTest::keyClick(inner, Qt::Key_F1);
  // The exact list also rules out a second entry, which is what installing the key twice must not
  // cause.
  EXPECT_EQ(fake.Help.Contexts, std::vector<int>{1003});
  // Another key, or F1 with a modifier, opens nothing; a window without a number neither.
  QTest::keyClick(inner, Qt::Key_F2);
  QTest::keyClick(inner, Qt::Key_F1, Qt::ShiftModifier);
  QTest::keyClick(&other, Qt::Key_F1);
  EXPECT_EQ(fake.Help.Contexts, std::vector<int>{1003});
  EXPECT_EQ(HelpContextOf(inner), 1003);
  // -1 means that neither the widget nor a parent has a number, which is why F1 in that window
  // asked for nothing.
  EXPECT_EQ(HelpContextOf(&other), -1);
}
