// The module marlevio_map: the map window's browser on Qt WebEngine. It links only Qt;
// the program finds it beside itself or in its library folder (see ShowMapsUnit).
#include "MapBrowser.h"

#include <QObject>
#include <QWebEngineHistory>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

namespace {

class TWebMapBrowser final : public QWebEngineView, public TMapBrowser {
public:
  explicit TWebMapBrowser(QWidget* parent) : QWebEngineView(parent)
  {
    // Off the record: a profile without a storage name keeps cookies, cache and history
    // in memory only. The page must go before its profile: the profile is the page's
    // child, so it goes right after the page, which goes with the view.
    auto* profile = new QWebEngineProfile;
    auto* page = new QWebEnginePage(profile, this);
    profile->setParent(page);
    setPage(page);
    connect(this, &QWebEngineView::urlChanged, this, [this] { Changed(); });
    connect(this, &QWebEngineView::loadFinished, this, [this] { Changed(); });
    connect(page, &QWebEnginePage::loadingChanged, this, [this](const QWebEngineLoadingInfo& info) {
      // The failed load itself, which the engine follows with its error page.
      if (info.status() != QWebEngineLoadingInfo::LoadFailedStatus)
        return;
      const auto domain = info.errorDomain();
      if ((domain == QWebEngineLoadingInfo::ConnectionErrorDomain || domain == QWebEngineLoadingInfo::DnsErrorDomain) &&
          FUnreachable)
        FUnreachable(info.url());
    });
  }
  QWidget* Widget() override { return this; }
  void SetUrl(const QUrl& url) override { setUrl(url); }
  QUrl Url() const override { return url(); }
  bool CanGoBack() const override { return history()->canGoBack(); }
  bool CanGoForward() const override { return history()->canGoForward(); }
  void Back() override { back(); }
  void Forward() override { forward(); }
  void OnStateChange(std::function<void()> changed) override { FChanged = std::move(changed); }
  void OnUnreachable(std::function<void(const QUrl&)> failed) override { FUnreachable = std::move(failed); }

private:
  void Changed()
  {
    if (FChanged)
      FChanged();
  }
  std::function<void()> FChanged;
  std::function<void(const QUrl&)> FUnreachable;
};

} // namespace

class TMapBrowserModule : public QObject, public TMapBrowserFactory {
  Q_OBJECT
  Q_PLUGIN_METADATA(IID MARLEVIO_MAP_BROWSER_IID)
  Q_INTERFACES(TMapBrowserFactory)

public:
  TMapBrowser* CreateMapBrowser(QWidget* parent) override { return new TWebMapBrowser(parent); }
};

#include "MapBrowserModule.moc"
