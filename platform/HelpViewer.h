#pragma once

// The program's own help window: the pages beside the program in a small window with
// the contents, back and forward, and a search over the text of all pages. One window
// serves every help call of a program; each call brings it to the front at its page.
// Links to web or mail addresses leave through the checked shell open.

#include <QPointer>
#include <QTextBrowser>
#include <QUrl>
#include <QWidget>

#include <functional>

class QAction;
class QLineEdit;
class QTextDocument;
class QToolBar;

// The browser part: help pages from the help folder, and the search results under the
// address "suche:<text>", which it makes itself.
class THelpBrowser : public QTextBrowser {
public:
  explicit THelpBrowser(QWidget* parent = nullptr);
  QString Folder;      // of the pages, with a trailing "/"
  QString ProgramName; // for the search page's title

  QVariant loadResource(int type, const QUrl& name) override;
  // The result page of a search over every page of the help folder.
  QString SearchPage(const QString& text) const;
};

class THelpViewer : public QWidget {
public:
  // helpFolder: the folder of the pages (with a trailing "/"); programName: in the title.
  THelpViewer(const QString& helpFolder, const QString& programName, QWidget* parent = nullptr);

  // Shows the page of a context number (0 = contents) in the window, brings the window to
  // the front and returns true; false and nothing shown when the page does not exist.
  bool ShowContext(int context);
  // Shows the pages that contain the text (all words, any case).
  void Search(const QString& text);

  THelpBrowser* Browser = nullptr;
  QToolBar* ToolBar = nullptr;
  QAction* ActionContents = nullptr; // "Inhalt"
  QAction* ActionBack = nullptr;     // "Zurück"
  QAction* ActionForward = nullptr;  // "Vorwärts"
  QAction* ActionPrint = nullptr;    // "Drucken"
  QLineEdit* EditSearch = nullptr;
  QAction* ActionSearch = nullptr;   // "Suchen"

  // The context number of the page shown; 0 for the contents, -1 for a search page.
  int ShownContext() const;
  // The title of the page shown, without the program's name ("Neuer Termin").
  QString ShownTitle() const;
  // Prints the page shown through the program's print route.
  void PrintClick();
  // "Drucken" is there when the program can print and a page is shown.
  void UpdatePrintAction();

protected:
  void keyPressEvent(QKeyEvent* e) override;

private:
  void AnchorClicked(const QUrl& url);
  void SearchClick();
};

// "Drucken" hands the page shown to the program's printing (the printer choice and the
// print live above the platform): parent for its dialogs, the page as shown, its title.
// Each program sets it at start; without it "Drucken" stays grey.
using THelpPrintRoute = std::function<bool(QWidget* parent, const QTextDocument& page, const QString& title)>;
void SetHelpPrintRoute(THelpPrintRoute route);

// The one help window of the program, made at the first call.
THelpViewer* HelpViewerWindow();
// Opens the window at a context number, unblocked by a modal dialog that is open now;
// false when the page does not exist.
bool ShowHelpWindow(int context);

// F1 opens the help of the window that has the focus: the context number set on it (or
// on one of its parents) with SetHelpContext. Installed once per program; idempotent.
void InstallHelpKey();
