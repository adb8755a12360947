#pragma once

// The map window: the map service's search page for the selected contact's address in an
// embedded browser, with back, forward and close on its title bar. The browser keeps
// nothing after the window closes (an off-the-record profile), so no cookie or history
// of a map search stays on disk. The browser comes from the module marlevio_map, loaded
// at the window's first opening (MapBrowser.h says why).

#include <QDialog>
#include <QString>
#include <QUrl>
#include <QStringList>

class QLabel;
class TMapBrowser;
class TMapBrowserFactory;
class TVistaQuadButton;
class TVistaTitleBar;

// The module's file name (libmarlevio_map.so).
QString MapModuleFileName();
// Where the module may be, in the order they are tried: beside the program, the library
// folder of an installation (<prefix>/lib/marlevio beside <prefix>/bin), the build folder.
QStringList MapModuleCandidates(const QString& programDir);
// The module, loaded once per process; nullptr, with the reason in error, when it is
// missing or does not load. A file set in MapModulePath is the only one tried; the file
// is looked for again whenever MapModulePath has changed since the last question.
TMapBrowserFactory* MapBrowserModule(QString* error = nullptr);
extern QString MapModulePath;
// For the opener: true when the browser is there; else an error box says so and false.
bool MapBrowserReady();
// What the window says when the map service cannot be reached (offline, the name not
// found): that the map needs an internet connection, with the address the search was
// for (the query of url) and the service's host.
QString MapOfflineText(const QString& url);

class TFormShowMaps : public QDialog {
  Q_OBJECT

public:
  explicit TFormShowMaps(QWidget* parent = nullptr);

  // Set by the opener: the address to open.
  QString ShowMapsUrl;

  TVistaTitleBar* MapsTitle = nullptr;
  TVistaQuadButton* btnGoBack = nullptr;
  TVistaQuadButton* btnGoForward = nullptr;
  TVistaQuadButton* btnClose = nullptr;
  // The browser; nullptr when the module is missing (a notice stands in its place).
  TMapBrowser* MapsWebSite = nullptr;
  // Stands in the browser's place while the map service cannot be reached.
  QLabel* MapsOffline = nullptr;

  void FormShow();
  void MapsTitleResize();
  // The browser's report of whether back and forward apply now.
  void MapsWebSiteCommandStateChange();
  // The browser could not reach url: the window's own notice instead of the engine's page.
  void MapsWebSiteUnreachable(const QUrl& url);
  void btnGoBackClick();
  void btnGoForwardClick();
  void btnCloseClick();

protected:
  void showEvent(QShowEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;
};
