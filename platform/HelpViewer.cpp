/*
 * Shows the built help pages in one window that the program keeps and reuses. ShowHelpWindow loads
 * a page by its context number and then brings the window to the front; the browser fetches
 * content through loadResource, which reads files of the help folder or, for a search address,
 * builds the result page on the spot. As searches are addresses too, back and forward treat them
 * like pages. Clicked links return to the viewer, which scrolls, loads the page or asks the shell.
 * InstallHelpKey adds F1 as a way in, and SetHelpPrintRoute supplies what the print button calls.
 */
#include "HelpViewer.h"

#include "Guard.h"
#include "HelpPages.h"
#include "KVT_Utils.h"
#include "Services.h"
#include "WindowPlace.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStyle>
#include <QTextDocument>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>

namespace {

// The scheme of the made-up addresses of result pages: Search() puts the words into the path and
// loadResource() takes them out again.
const QString SearchScheme = QStringLiteral("suche");
constexpr char LinkFailedText[] = "Die Adresse \"%1\" konnte nicht geöffnet werden.\n\n"
                                  "Auf diesem Rechner ist kein Programm eingerichtet, das sie öffnet.";
constexpr int SnippetBefore = 60;
constexpr int SnippetAfter = 140;

// Title is plain text, escaped when the list is written; Snippet is escaped already and must not
// be escaped again.
struct TSearchHit {
  int Context = 0;
  QString Title;
  QString Snippet; // HTML
  bool InTitle = false;
};

// Empty until SetHelpPrintRoute() fills it; until then printing stays disabled.
THelpPrintRoute& PrintRoute()
{
  static THelpPrintRoute route;
  return route;
}

// A help search is about the reader's own words, so it ignores case in every letter
// (umlauts too), unlike the comparisons of stored data.
bool ContainsAll(const QString& text, const QStringList& words)
{
  // True for an empty word list, so SearchPage() has to ask for missing words itself.
  return std::all_of(words.begin(), words.end(),
                     [&](const QString& w) { return text.contains(w, Qt::CaseInsensitive); });
}

// Cuts first and escapes afterwards, piece by piece: no entity is cut in two, and the bold tags
// around the hit stay the only markup.
QString Snippet(const QString& text, const QString& word)
{
  const QString flat = text.simplified();
  const qsizetype at = flat.indexOf(word, 0, Qt::CaseInsensitive);
  if (at < 0)
    return flat.left(SnippetAfter).toHtmlEscaped();
  // Whole words at both ends of the excerpt.
  qsizetype from = qMax<qsizetype>(0, at - SnippetBefore);
  // With the word at 100 the excerpt would begin at 40; a blank at 44 moves it to 45, the start of
  // a word. Without a blank before the hit it begins at 40, even inside a word.
  if (from > 0) {
    const qsizetype blank = flat.indexOf(QLatin1Char(' '), from);
    from = blank >= 0 && blank < at ? blank + 1 : from;
  }
  // A six-letter word at 100 puts the end at 246, drawn back to the last blank up to there. A
  // blank at 106 or earlier does not count, or the excerpt would lose all that follows the hit.
  qsizetype to = qMin<qsizetype>(flat.size(), at + word.size() + SnippetAfter);
  if (to < flat.size()) {
    const qsizetype blank = flat.lastIndexOf(QLatin1Char(' '), to);
    to = blank > at + word.size() ? blank : to;
  }
  QString html = from > 0 ? QStringLiteral("… ") : QString();
  html += flat.mid(from, at - from).toHtmlEscaped();
  html += QStringLiteral("<b>") + flat.mid(at, word.size()).toHtmlEscaped() + QStringLiteral("</b>");
  html += flat.mid(at + word.size(), to - at - word.size()).toHtmlEscaped();
  if (to < flat.size())
    html += QStringLiteral(" …");
  return html;
}

// A page of the help folder itself: "<folder><n>.html" or the contents, existing.
bool IsHelpFile(const QString& folder, const QString& path)
{
  // cleanPath() resolves ".." before the folders are compared, so a link that climbs out is
  // refused, as is a page in a subfolder. The folder has to be absolute, since absolutePath() is.
  const QFileInfo info(QDir::cleanPath(path));
  return QDir::cleanPath(info.absolutePath()) == QDir::cleanPath(folder)
      && HelpContextOfFile(info.fileName()) >= 0 && info.isFile();
}

QString PageTitleOf(const QString& html, const QString& fallback)
{
  QTextDocument document;
  document.setHtml(html);
  const QString title = document.metaInformation(QTextDocument::DocumentTitle);
  // "Neuer Termin - Marlevio Organizer": the page's own part.
  const qsizetype dash = title.lastIndexOf(QStringLiteral(" - "));
  // The last dash counts, so a page title may hold one itself: "A - B - Programm" gives "A - B".
  return dash > 0 ? title.left(dash) : (title.isEmpty() ? fallback : title);
}

QString ApplicationProgramName()
{
  const QString name = QCoreApplication::applicationName();
  return name.isEmpty() ? QStringLiteral("Marlevio Organizer") : name;
}

} // namespace

// ---------------------------------------------------------------------------------------

THelpBrowser::THelpBrowser(QWidget* parent) : QTextBrowser(parent)
{
  // Every click is decided by the viewer: pages here, outside addresses through the shell.
  setOpenLinks(false);
  setOpenExternalLinks(false);
}

QVariant THelpBrowser::loadResource(int type, const QUrl& name)
{
  if (name.scheme() == SearchScheme)
    return SearchPage(name.path());
  // Only files of the help folder are read; a page cannot pull in anything else.
  if (name.isLocalFile()) {
    // The path is made absolute and freed of ".." before the comparison, and the "/" after the
    // folder keeps a neighbour such as "help2" from passing for "help".
    const QString path = QDir::cleanPath(QFileInfo(name.toLocalFile()).absoluteFilePath());
    if (!path.startsWith(QDir::cleanPath(Folder) + QLatin1Char('/')))
      return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
      return {};
    return type == QTextDocument::HtmlResource ? QVariant(QString::fromUtf8(file.readAll()))
                                                : QVariant(file.readAll());
  }
  return {};
}

// Reads the pages anew for each search and keeps nothing, so going back to a result page searches
// again.
QString THelpBrowser::SearchPage(const QString& text) const
{
  const QStringList words = text.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
  QList<TSearchHit> hits;
  const QDir dir(Folder);
  for (const QString& name : dir.entryList({QStringLiteral("*.html")}, QDir::Files, QDir::Name)) {
    const int context = HelpContextOfFile(name);
    QFile file(dir.filePath(name));
    if (context < 0 || !file.open(QIODevice::ReadOnly))
      continue;
    const QString html = QString::fromUtf8(file.readAll());
    const QString plain = HelpPlainText(html);
    // Every word must occur, in whatever order and also inside longer words: "termin druck" finds
    // a page with "Drucken" and "Termine".
    if (words.isEmpty() || !ContainsAll(plain, words))
      continue;
    TSearchHit hit;
    hit.Context = context;
    hit.Title = PageTitleOf(html, name);
    hit.InTitle = ContainsAll(hit.Title, words);
    hit.Snippet = Snippet(plain, words.first());
    hits << hit;
  }
  // Pages named by the words first, then in the order of their numbers.
  std::sort(hits.begin(), hits.end(), [](const TSearchHit& a, const TSearchHit& b) {
    // With a hit in the text of 1001 and hits in the titles of 1005 and 1002, the order is 1002,
    // 1005, 1001.
    return a.InTitle != b.InTitle ? a.InTitle : a.Context < b.Context;
  });

  const QString quoted = QStringLiteral("„") + text.simplified().toHtmlEscaped() + QStringLiteral("“");
  // The title has the form of a built page's, so ShownTitle() cuts it to "Suche". All places are
  // filled in one arg() call, so a "%1" typed by the user stays text.
  QString html = QStringLiteral("<html><head><title>Suche - %1</title><style>%3</style></head><body>"
                                "<p class=\"program\">%1 &middot; Hilfe</p><h1>Suche nach %2</h1>")
                     .arg(ProgramName.toHtmlEscaped(), quoted, HelpPageStyle());
  if (hits.isEmpty())
    html += QStringLiteral("<p>Keine Seite der Hilfe enthält %1.</p>"
                           "<p>Versuchen Sie ein anderes oder ein kürzeres Wort, oder schlagen Sie im "
                           "<a href=\"%2\">Inhalt</a> nach.</p>")
                .arg(quoted, QUrl::fromLocalFile(Folder + QStringLiteral("index.html")).toString());
  else {
    html += hits.size() == 1 ? QStringLiteral("<p>1 Seite gefunden:</p>")
                             : QStringLiteral("<p>%1 Seiten gefunden:</p>").arg(hits.size());
    html += QStringLiteral("<dl>");
    for (const TSearchHit& hit : hits)
      html += QStringLiteral("<dt><a href=\"%1\">%2</a></dt><dd>%3</dd>")
                  .arg(QUrl::fromLocalFile(dir.filePath(HelpFileOfContext(hit.Context))).toString(),
                       hit.Title.toHtmlEscaped(), hit.Snippet);
    html += QStringLiteral("</dl>");
  }
  return html + QStringLiteral("</body></html>");
}

// ---------------------------------------------------------------------------------------

THelpViewer::THelpViewer(const QString& helpFolder, const QString& programName, QWidget* parent)
    : QWidget(parent, Qt::Window)
{
  setObjectName(QStringLiteral("HelpViewer"));
  // F1 here explains the help itself.
  SetHelpContext(this, 0);
  setWindowTitle(programName + QStringLiteral(" - Hilfe"));
  resize(760, 600);

  Browser = new THelpBrowser(this);
  Browser->setObjectName(QStringLiteral("HelpBrowser"));
  // Folder and program name must be set before the first setSource(), since loading needs them.
  // The folder ends with "/", because ShowContext() simply joins the file name to it.
  Browser->Folder = helpFolder;
  Browser->ProgramName = programName;
  Browser->setSearchPaths({helpFolder});
  Browser->document()->setDocumentMargin(12);

  ToolBar = new QToolBar(this);
  ToolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  ToolBar->setMovable(false);
  QStyle* s = style();
  ActionContents = ToolBar->addAction(s->standardIcon(QStyle::SP_DirHomeIcon), QStringLiteral("Inhalt"));
  ActionBack = ToolBar->addAction(s->standardIcon(QStyle::SP_ArrowBack), QStringLiteral("Zurück"));
  ActionForward = ToolBar->addAction(s->standardIcon(QStyle::SP_ArrowForward), QStringLiteral("Vorwärts"));
  ActionContents->setToolTip(QStringLiteral("Inhalt der Hilfe (Alt+Pos1)"));
  ActionBack->setToolTip(QStringLiteral("Vorige Seite (Alt+Links)"));
  ActionForward->setToolTip(QStringLiteral("Nächste Seite (Alt+Rechts)"));
  ActionContents->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Home));
  ActionBack->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Left));
  ActionForward->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Right));
  ActionBack->setEnabled(false);
  ActionForward->setEnabled(false);
  ToolBar->addSeparator();
  EditSearch = new QLineEdit(ToolBar);
  EditSearch->setObjectName(QStringLiteral("EditSearch"));
  EditSearch->setPlaceholderText(QStringLiteral("Suchbegriff"));
  EditSearch->setClearButtonEnabled(true);
  EditSearch->setMaximumWidth(220);
  ToolBar->addWidget(EditSearch);
  ActionSearch = ToolBar->addAction(s->standardIcon(QStyle::SP_FileDialogContentsView), QStringLiteral("Suchen"));
  ActionSearch->setToolTip(QStringLiteral("Alle Seiten der Hilfe nach dem Suchbegriff durchsuchen (Strg+F)"));
  ToolBar->addSeparator();
  ActionPrint = ToolBar->addAction(QStringLiteral("Drucken"));
  ActionPrint->setToolTip(QStringLiteral("Die angezeigte Seite drucken (Strg+P)"));
  ActionPrint->setShortcut(QKeySequence::Print);
  ActionPrint->setEnabled(false);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(ToolBar);
  layout->addWidget(Browser, 1);

  GuardedConnect(ActionContents, &QAction::triggered, this, [this] { ShowContext(0); });
  GuardedConnect(ActionBack, &QAction::triggered, this, [this] { Browser->backward(); });
  GuardedConnect(ActionForward, &QAction::triggered, this, [this] { Browser->forward(); });
  GuardedConnect(ActionSearch, &QAction::triggered, this, [this] { SearchClick(); });
  GuardedConnect(EditSearch, &QLineEdit::returnPressed, this, [this] { SearchClick(); });
  GuardedConnect(ActionPrint, &QAction::triggered, this, [this] { PrintClick(); });
  GuardedConnect(Browser, &QTextBrowser::backwardAvailable, this, [this](bool on) { ActionBack->setEnabled(on); });
  GuardedConnect(Browser, &QTextBrowser::forwardAvailable, this, [this](bool on) { ActionForward->setEnabled(on); });
  GuardedConnect(Browser, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) { AnchorClicked(url); });
  GuardedConnect(Browser, &QTextBrowser::sourceChanged, this, [this] { UpdatePrintAction(); });
}

bool THelpViewer::ShowContext(int context)
{
  // Number and file are checked before the browser is touched, so on false the page shown so far
  // stays.
  const QString file = HelpFileOfContext(context);
  const QString path = Browser->Folder + file;
  if (file.isEmpty() || !QFileInfo(path).isFile())
    return false;
  Browser->setSource(QUrl::fromLocalFile(path), QTextDocument::HtmlResource);
  // The browser does not report the first page of a new window as a change of source.
  UpdatePrintAction();
  return true;
}

void THelpViewer::Search(const QString& text)
{
  if (text.simplified().isEmpty())
    return;
  QUrl url;
  url.setScheme(SearchScheme);
  url.setPath(text.simplified());
  // The address has no file suffix from which Qt could tell the type, so it is named;
  // loadResource() also returns its text for this address as HTML.
  Browser->setSource(url, QTextDocument::HtmlResource);
  UpdatePrintAction();
}

int THelpViewer::ShownContext() const
{
  // A result page has no file address and gives -1, as does a browser that shows nothing yet.
  const QUrl source = Browser->source();
  if (!source.isLocalFile())
    return -1;
  return HelpContextOfFile(QFileInfo(source.toLocalFile()).fileName());
}

void THelpViewer::keyPressEvent(QKeyEvent* e)
{
  if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
    close();
    return;
  }
  // Ctrl+F only leads to the search field and marks its text; Return or the button starts the
  // search.
  if (e->matches(QKeySequence::Find)) {
    EditSearch->setFocus(Qt::ShortcutFocusReason);
    EditSearch->selectAll();
    return;
  }
  QWidget::keyPressEvent(e);
}

void THelpViewer::AnchorClicked(const QUrl& url)
{
  const QString scheme = url.scheme().toLower();
  if (scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("mailto")) {
    // A missing shell and a failed opening end in the same message, so the click does not go
    // unanswered.
    IShell* shell = Services().Shell;
    if (!shell || !shell->OpenUrl(url))
      ShowMessageBox(QString::fromUtf8(LinkFailedText).arg(url.toDisplayString()), MB::ICONEXCLAMATION, MB::OK);
    return;
  }
  // A page of the help folder (or a place on the page shown); nothing else is followed.
  const QUrl target = url.isRelative() ? Browser->source().resolved(url) : url;
  if (target.isLocalFile() && IsHelpFile(Browser->Folder, target.toLocalFile())) {
    // A link to the page already shown only scrolls, or does nothing without a "#" part; the page
    // is not loaded again and the history does not grow.
    if (target.adjusted(QUrl::RemoveFragment) == Browser->source().adjusted(QUrl::RemoveFragment)) {
      if (target.hasFragment())
        Browser->scrollToAnchor(target.fragment());
      return;
    }
    Browser->setSource(target, QTextDocument::HtmlResource);
    return;
  }
  if (IMessages* messages = Services().Messages)
    messages->MessageDlg(QString::fromUtf8(HelpMissingText), TMsgDlgType::mtError, MB::OK);
}

QString THelpViewer::ShownTitle() const
{
  const QString title = Browser->documentTitle();
  const qsizetype dash = title.lastIndexOf(QStringLiteral(" - "));
  // "Neuer Termin - Marlevio Organizer", "Suche - Marlevio Organizer": the page's own part.
  return dash > 0 ? title.left(dash) : title;
}

void THelpViewer::UpdatePrintAction()
{
  // Both conditions change independently, the route through SetHelpPrintRoute() and the source
  // with the page shown, so each of these places calls this method.
  ActionPrint->setEnabled(bool(PrintRoute()) && !Browser->source().isEmpty());
}

void THelpViewer::PrintClick()
{
  if (PrintRoute() && !Browser->source().isEmpty())
    PrintRoute()(this, *Browser->document(), ShownTitle());
}

void THelpViewer::SearchClick()
{
  if (EditSearch->text().simplified().isEmpty()) {
    EditSearch->setFocus(Qt::OtherFocusReason);
    return;
  }
  Search(EditSearch->text());
}

// ---------------------------------------------------------------------------------------

namespace {
// A QPointer turns null when its window is destroyed; HelpViewerWindow() then makes a new one
// instead of using a dead pointer.
QPointer<THelpViewer>& TheViewer()
{
  // Lives as long as the program; closing only hides it, so back and forward survive.
  static QPointer<THelpViewer> viewer;
  return viewer;
}
} // namespace

void SetHelpPrintRoute(THelpPrintRoute route)
{
  // Works before and after the window exists: the route is kept for later, and the button of an
  // existing window follows at once. An empty route switches printing off.
  PrintRoute() = std::move(route);
  if (THelpViewer* viewer = TheViewer())
    viewer->UpdatePrintAction();
}

THelpViewer* HelpViewerWindow()
{
  QPointer<THelpViewer>& viewer = TheViewer();
  if (!viewer) {
    viewer = new THelpViewer(HelpFolder(), ApplicationProgramName());
  }
  // A test may point the programs at another folder between two calls.
  if (viewer->Browser->Folder != HelpFolder()) {
    viewer->Browser->Folder = HelpFolder();
    viewer->Browser->setSearchPaths({HelpFolder()});
    // Back and forward would otherwise lead to pages of the old folder, which loadResource() now
    // refuses.
    viewer->Browser->clearHistory();
  }
  return viewer;
}

bool ShowHelpWindow(int context)
{
  // The page is loaded before the window is touched, so an unknown number neither opens it nor
  // brings it forward.
  THelpViewer* viewer = HelpViewerWindow();
  if (!viewer->ShowContext(context))
    return false;
  // A modal dialog blocks every window but its own: made the dialog's transient window,
  // the help answers while the dialog waits.
  QWidget* modal = QApplication::activeModalWidget();
  // winId() forces the native window into being; for a window not yet shown windowHandle() would
  // be null and the tie to the dialog would be skipped.
  viewer->winId();
  // Set on each call, so that the tie to an earlier dialog is dropped when no modal dialog is
  // open.
  if (QWindow* window = viewer->windowHandle())
    window->setTransientParent(modal && modal != viewer ? modal->window()->windowHandle() : nullptr);
  if (viewer->isMinimized())
    viewer->showNormal();
  // Whole on the screen, also on a low one: the first time in the middle of the screen
  // the user works on, later where the user left it, moved inside the screen.
  if (!viewer->isVisible()) {
    // The mark sits on the widget, so a viewer made anew is centred again. A window already
    // visible is not moved.
    if (!viewer->property("placed").toBool()) {
      const QWidget* active = QApplication::activeWindow();
      CentreWindowOnScreen(*viewer, active ? active->screen() : nullptr, viewer->minimumSizeHint());
      viewer->setProperty("placed", true);
    } else {
      FitWindowIntoScreen(*viewer, viewer->minimumSizeHint());
    }
  }
  // show() alone would leave a window that is already open behind the others.
  viewer->show();
  viewer->raise();
  viewer->activateWindow();
  return true;
}

namespace {

// Sees the events of the whole application, so it leaves early for anything but a plain F1 press
// on a widget. False lets the event go on to its receiver; true ends it here.
class THelpKeyFilter final : public QObject {
protected:
  bool eventFilter(QObject* watched, QEvent* e) override
  {
    if (e->type() != QEvent::KeyPress)
      return false;
    const auto* key = static_cast<QKeyEvent*>(e);
    if (key->key() != Qt::Key_F1 || key->modifiers() != Qt::NoModifier || !watched->isWidgetType())
      return false;
    const int context = HelpContextOf(watched);
    // Without a context the key goes on to the widget. If that ignores it, Qt offers it to the
    // parent, which passes this filter in turn.
    if (context < 0)
      return false;
    // The key counts as used even when showing the help fails, since Guard() has then told the
    // user.
    Guard([&] { ShowHelpTopic(context); });
    return true;
  }
};

} // namespace

void InstallHelpKey()
{
  // Further calls change nothing, so one filter serves the application. A call made before the
  // application object exists leaves the pointer null and can be repeated later.
  static THelpKeyFilter* filter = nullptr;
  if (filter || !QCoreApplication::instance())
    return;
  filter = new THelpKeyFilter;
  filter->setParent(QCoreApplication::instance());
  QCoreApplication::instance()->installEventFilter(filter);
}
