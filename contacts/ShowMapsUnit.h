#pragma once

// The map window: the map service's search page for the selected contact's address in an
// embedded browser, with back, forward and close on its title bar. The browser keeps
// nothing after the window closes (an off-the-record profile), so no cookie or history
// of a map search stays on disk.

#include <QDialog>
#include <QString>

class QWebEngineProfile;
class QWebEngineView;
class TVistaQuadButton;
class TVistaTitleBar;

class TFormShowMaps : public QDialog {
  Q_OBJECT

public:
  explicit TFormShowMaps(QWidget* parent = nullptr);
  ~TFormShowMaps() override;

  // Set by the opener: the address to open.
  QString ShowMapsUrl;

  TVistaTitleBar* MapsTitle = nullptr;
  TVistaQuadButton* btnGoBack = nullptr;
  TVistaQuadButton* btnGoForward = nullptr;
  TVistaQuadButton* btnClose = nullptr;
  QWebEngineView* MapsWebSite = nullptr;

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

private:
  QWebEngineProfile* FProfile = nullptr;
};
