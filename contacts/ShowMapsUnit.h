#pragma once

// The map window: the map service's search page for the selected contact's address in an
// embedded browser, with back, forward and close on its title bar. The browser keeps
// nothing after the window closes (an off-the-record profile), so no cookie or history
// of a map search stays on disk. The browser comes from the module marlevio_map, loaded
// at the window's first opening (MapBrowser.h says why).

#include <QDialog>
#include <QString>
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

  void FormShow();
  void MapsTitleResize();
  // The browser's report of whether back and forward apply now.
  void MapsWebSiteCommandStateChange();
  void btnGoBackClick();
  void btnGoForwardClick();
  void btnCloseClick();

protected:
  void showEvent(QShowEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;
};
