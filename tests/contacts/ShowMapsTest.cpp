// The map window on a real browser engine and a real web server on 127.0.0.1: the query
// the server receives, going back after a real click on a link, and the buttons' places.
#include "ShowMapsUnit.h"

#include "FakeServices.h"
#include "MapBrowser.h"
#include "FuncUnit.h"
#include "TestMain.h"
#include "VistaQuadButton.h"
#include "VistaTitleBar.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTcpServer>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

// python3 -m http.server in a folder of two pages; its log lines tell what it received.
class TPageServer {
public:
  TPageServer()
  {
    FDir = TestHome() + "/web";
    QDir().mkpath(FDir);
    Write("maps.html", "<html><body style='margin:0'><a id='next' href='next.html' "
                       "style='display:block;width:100%;height:100%'>Weiter</a></body></html>");
    Write("next.html", "<html><body>Zweite Seite</body></html>");
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    FPort = probe.serverPort();
    probe.close();
    FProcess.setWorkingDirectory(FDir);
    FProcess.start("/usr/bin/python3", {"-u", "-m", "http.server", "--bind", "127.0.0.1", QString::number(FPort)});
  }
  ~TPageServer()
  {
    FProcess.kill();
    FProcess.waitForFinished(5000);
  }
  bool WaitReady()
  {
    if (!FProcess.waitForStarted(5000))
      return false;
    for (int i = 0; i < 100; ++i) {
      QTcpSocket socket;
      socket.connectToHost(QHostAddress::LocalHost, FPort);
      if (socket.waitForConnected(100))
        return true;
      QTest::qWait(50);
    }
    return false;
  }
  QString Base() const { return QStringLiteral("http://127.0.0.1:%1/").arg(FPort); }
  // Every request line the server logged so far.
  QString Log()
  {
    FLog += QString::fromUtf8(FProcess.readAllStandardError());
    return FLog;
  }

private:
  void Write(const QString& name, const QByteArray& text)
  {
    QFile f(FDir + "/" + name);
    f.open(QIODevice::WriteOnly);
    f.write(text);
  }
  QString FDir;
  quint16 FPort = 0;
  QProcess FProcess;
  QString FLog;
};

template <class Done>
bool WaitFor(Done done, int ms = 20000)
{
  for (int waited = 0; waited < ms; waited += 50) {
    if (done())
      return true;
    QTest::qWait(50);
  }
  return done();
}

TEST(MapWindow, QueryReachesTheServerAndBackFollowsARealClick)
{
  TFakeServices fake;
  TPageServer server;
  ASSERT_TRUE(server.WaitReady());
  const QString keep = MapServiceUrl;
  MapServiceUrl = server.Base() + "maps.html";
  TFormShowMaps form;
  form.ShowMapsUrl = MapQueryUrl("24103 Kiel", "Holstenstraße 1");
  MapServiceUrl = keep;
  EXPECT_EQ(form.windowTitle(), "Google Maps");
  EXPECT_TRUE(form.btnGoBack->Enabled()); // as the browser last reported: nothing yet
  form.show();
  ASSERT_TRUE(WaitFor([&] { return form.MapsWebSite->Url().path() == "/maps.html" &&
                                  server.Log().contains("GET /maps.html?q="); }));
  // The query as the server received it, decoded.
  const QRegularExpression request("GET (/maps\\.html\\?q=\\S+) HTTP");
  const QRegularExpressionMatch m = request.match(server.Log());
  ASSERT_TRUE(m.hasMatch());
  const QUrl received(server.Base() + m.captured(1).mid(1));
  EXPECT_EQ(QUrl::fromPercentEncoding(received.query(QUrl::FullyEncoded).mid(2).toUtf8()),
            "24103 Kiel,Holstenstraße 1");
  ASSERT_TRUE(WaitFor([&] { return !form.btnGoBack->Enabled(); }));
  EXPECT_FALSE(form.btnGoForward->Enabled());

  // A real click on the link (a JavaScript click would leave back() without effect).
  QWidget* surface = form.MapsWebSite->Widget()->focusProxy();
  ASSERT_TRUE(surface);
  ASSERT_TRUE(WaitFor([&] {
    QTest::mouseClick(surface, Qt::LeftButton, {}, QPoint(40, 40));
    return WaitFor([&] { return form.MapsWebSite->Url().path() == "/next.html"; }, 2000);
  }));
  ASSERT_TRUE(WaitFor([&] { return form.btnGoBack->Enabled(); }));
  form.btnGoBackClick();
  ASSERT_TRUE(WaitFor([&] { return form.MapsWebSite->Url().path() == "/maps.html"; }));
  ASSERT_TRUE(WaitFor([&] { return form.btnGoForward->Enabled() && !form.btnGoBack->Enabled(); }));
  form.btnGoForwardClick();
  ASSERT_TRUE(WaitFor([&] { return form.MapsWebSite->Url().path() == "/next.html"; }));
  form.hide();
}

// Without a connection the window says so in its own words, with the address it looked
// for, where the engine would show its own page. The map service here is a port on
// 127.0.0.1 that nobody listens on: what an offline machine meets for any real service.
// The window for a person to look at: <build>/screenshots/map-offline.png.
TEST(MapWindow, WithoutAConnectionItSaysSoInItsOwnWords)
{
  TFakeServices fake;
  quint16 closed = 0;
  {
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    closed = probe.serverPort();
  }
  const QString keep = MapServiceUrl;
  MapServiceUrl = QStringLiteral("http://127.0.0.1:%1/maps").arg(closed);
  TFormShowMaps form;
  form.ShowMapsUrl = MapQueryUrl("24103 Kiel", "Holstenstraße 1");
  MapServiceUrl = keep;
  form.MapsTitle->SetLegende(QStringLiteral("Adresse: 24103 Kiel, Holstenstraße 1"));
  ASSERT_NE(form.MapsOffline, nullptr);
  EXPECT_FALSE(form.MapsOffline->isVisible());
  form.show();
  ASSERT_TRUE(WaitFor([&] { return form.MapsOffline->isVisible(); }));
  EXPECT_FALSE(form.MapsWebSite->Widget()->isVisible());
  EXPECT_EQ(form.MapsOffline->text(),
            QStringLiteral("Die Karte kann nicht angezeigt werden.\n\n"
                           "Für die Karte wird eine Verbindung mit dem Internet benötigt. Der Kartendienst "
                           "(127.0.0.1) war nicht zu erreichen.\n\n"
                           "Gesuchte Adresse: 24103 Kiel, Holstenstraße 1\n\n"
                           "Bitte stellen Sie eine Verbindung mit dem Internet her und öffnen Sie die Karte erneut."));
  const QString dir = TestBinaryDir() + "/screenshots/";
  QDir().mkpath(dir);
  EXPECT_TRUE(form.grab().save(dir + "map-offline.png"));
  form.hide();
}

TEST(MapWindow, TheOfflineNoticeNamesWhatWasSearched)
{
  const struct {
    QString Url;
    QString Says;
  } rows[] = {
      {"http://maps.example.org/maps?q=24103%20Kiel,Holstenstra%C3%9Fe%201", "Gesuchte Adresse: 24103 Kiel, Holstenstraße 1\n"},
      {"http://maps.example.org/maps?q=Kiel,%20Markt", "Gesuchte Adresse: Kiel, Markt\n"},
      {"http://maps.example.org/maps?q=,", "Gesuchte Adresse: ,\n"},
      {"http://maps.example.org/karte", "Gesuchte Adresse: http://maps.example.org/karte\n"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Url.toStdString());
    const QString text = MapOfflineText(row.Url);
    EXPECT_TRUE(text.contains(row.Says)) << text.toStdString();
    EXPECT_TRUE(text.contains("Der Kartendienst (maps.example.org) war nicht zu erreichen.")) << text.toStdString();
  }
}

TEST(MapWindow, ButtonsStayAtTheRightOnResizeAndCloseCancels)
{
  TFakeServices fake;
  TFormShowMaps form;
  form.show();
  for (const int width : {800, 500, 1200}) {
    SCOPED_TRACE(width);
    form.resize(width, 600);
    QTest::qWait(20);
    const int title = form.MapsTitle->width();
    EXPECT_EQ(form.btnClose->x(), title - 30);
    EXPECT_EQ(form.btnGoForward->x(), title - 58);
    EXPECT_EQ(form.btnGoBack->x(), title - 86);
  }
  form.resize(300, 200);
  EXPECT_GE(form.width(), 500);
  EXPECT_GE(form.height(), 400);
  form.btnCloseClick();
  EXPECT_EQ(form.result(), MR::Cancel);
}

// The lookup answers for the path set at the moment: a module loaded before hides neither a
// missing file nor one that is no module, and it is there again once the path names it.
TEST(MapWindow, TheModuleLookupAnswersForThePathSetNow)
{
  const QString keep = MapModulePath;
  const auto restore = qScopeGuard([&] { MapModulePath = keep; });
  MapModulePath.clear();
  QString error;
  ASSERT_NE(MapBrowserModule(&error), nullptr) << error.toStdString();
  QString found;
  for (const QString& candidate : MapModuleCandidates(QCoreApplication::applicationDirPath()))
    if (found.isEmpty() && QFileInfo(candidate).isFile())
      found = candidate;
  const QString broken = TestHome() + "/kaputt/" + MapModuleFileName();
  QDir().mkpath(QFileInfo(broken).path());
  {
    QFile f(broken);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("kein Modul");
  }
  const struct {
    QString Path;
    const char* Says; // nullptr: the module is there
  } cases[] = {
      {TestHome() + "/fehlt/" + MapModuleFileName(), "libmarlevio_map.so wurde nicht gefunden"},
      {broken, "lässt sich nicht laden"},
      {found, nullptr},
      {TestHome() + "/fehlt/" + MapModuleFileName(), "wurde nicht gefunden"},
      {QString(), nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Path.toStdString());
    MapModulePath = c.Path;
    error = QStringLiteral("-");
    TMapBrowserFactory* module = MapBrowserModule(&error);
    if (c.Says) {
      EXPECT_EQ(module, nullptr);
      EXPECT_TRUE(error.contains(QString::fromUtf8(c.Says))) << error.toStdString();
    } else {
      EXPECT_NE(module, nullptr);
      EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    }
    // Asked again with the same path: the same answer.
    EXPECT_EQ(MapBrowserModule(), module);
  }
}

} // namespace
