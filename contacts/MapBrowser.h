#pragma once

// The map window's browser, built as a module of its own (marlevio_map) that the program
// loads when the map window first opens: the browser engine is a large library with its
// own start-up, and nobody who never opens the map should wait for it or carry its
// memory. Only Qt types cross between the module and the program, and these classes are
// pure interfaces, so neither side needs the other's code.

#include <QUrl>
#include <QtPlugin>

#include <functional>

class QWidget;

class TMapBrowser {
public:
  virtual ~TMapBrowser() = default;
  // The browser's widget, owned by the parent it was made with.
  virtual QWidget* Widget() = 0;
  virtual void SetUrl(const QUrl& url) = 0;
  virtual QUrl Url() const = 0;
  virtual bool CanGoBack() const = 0;
  virtual bool CanGoForward() const = 0;
  virtual void Back() = 0;
  virtual void Forward() = 0;
  // Called after the address changed and after a page finished loading: when back and
  // forward may have changed.
  virtual void OnStateChange(std::function<void()> changed) = 0;
  // Called when a page could not be reached at all (no connection, the name not found,
  // the server not answering), with the address that was asked for; the window then says
  // so in its own words instead of the engine's error page.
  virtual void OnUnreachable(std::function<void(const QUrl& url)> failed) = 0;
};

class TMapBrowserFactory {
public:
  virtual ~TMapBrowserFactory() = default;
  // A browser that keeps nothing after it is gone (no cookie, cache or history on disk).
  virtual TMapBrowser* CreateMapBrowser(QWidget* parent) = 0;
};

#define MARLEVIO_MAP_BROWSER_IID "de.marlevio.MapBrowserFactory/2"
Q_DECLARE_INTERFACE(TMapBrowserFactory, MARLEVIO_MAP_BROWSER_IID)
