#pragma once

// The help pages as the repository keeps them and as the programs show them. A page is a
// hand-kept HTML body fragment named after its context number ("1002.html"; the contents
// page is "index.html", context 0). Its first line lists the captions of the window that
// the page names, then comes "<h1>Title</h1>" and the text:
//
//   <!-- captions: Datum | Beginn | Speichern -->
//   <h1>Neuer Termin</h1>
//   ...
//
// The build turns each fragment into a whole page beside the program; the checks read the
// same fragments, so the rules live here once.

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

// Where the help pages of a program stand, with a trailing "/": "help" beside it in the
// build, otherwise its installation's folder (<prefix>/share/marlevio/help/<program>),
// found from the program's own place. HelpFolder() (Services.h) answers this for the
// running program unless a test has set another folder.
QString ProgramHelpFolder(const QString& programDir, const QString& programName);

struct THelpPageSource {
  int Context = -1;      // 0 for the contents page
  QString FileName;      // "1002.html"
  QStringList Captions;  // as the captions line gives them
  QString Title;         // the text of the <h1>
  QString Body;          // everything after the captions line
  QStringList Links;     // every href, as written
};

// "1002.html" -> 1002, "index.html" -> 0, any other name -> -1.
int HelpContextOfFile(const QString& fileName);
// 0 -> "index.html", 1002 -> "1002.html".
QString HelpFileOfContext(int context);

// Reads one fragment (UTF-8). Returns nothing and an English reason for the developer
// when the fragment does not keep the form above.
std::optional<THelpPageSource> ParseHelpPage(const QString& fileName, const QByteArray& text,
                                             QString* error = nullptr);

// Reads every "*.html" of a folder; a page that does not read ends the list with the
// reason (file name first).
QList<THelpPageSource> ReadHelpPages(const QString& folder, QString* error);

// The form in which a caption is compared: without the hot-key "&", line breaks ("#",
// "\n") as blanks, blanks folded, a trailing ":" or "..." removed.
QString HelpCaptionKey(const QString& caption);

// The link of a page to another help page: its context number, or -1 for anything else
// (outside addresses, anchors of the same page).
int HelpLinkContext(const QString& href);
// Links that leave the help: only web and mail addresses are allowed in pages.
bool IsOutsideHelpLink(const QString& href);

// The reasons why a set of pages cannot be built: a link to a page that is missing, a
// link that is neither a page nor a web or mail address, two pages with one title, no
// contents page. Empty when all is well.
QStringList HelpPagesProblems(const QList<THelpPageSource>& pages);

// Every href of a bit of HTML, as written.
QStringList HtmlLinks(const QString& html);
// The contexts that cannot be reached from the contents page (0) by following the links
// of each page (the links per context, of the pages as built).
QList<int> UnreachableHelpPages(const QMap<int, QStringList>& linksByContext);

// The whole HTML page shown for a fragment. The contents page gets a list of the pages
// that it does not link itself, so a page added later is reachable without editing it.
QString BuildHelpPage(const THelpPageSource& page, const QList<THelpPageSource>& all,
                      const QString& programName);

// The style sheet of every page (and of the viewer's search page).
QString HelpPageStyle();

// The plain text of a whole page, for the search.
QString HelpPlainText(const QString& html);
