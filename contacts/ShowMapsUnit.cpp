/*
 * Finds and loads the browser module on demand and shows a map address in it. MapBrowserModule
 * does the search and keeps its answer in static variables, which MapBrowserReady and the window's
 * constructor both use. The opener sets ShowMapsUrl before showing the window, because FormShow is
 * what hands the address to the browser. From then on the browser reports back through two
 * callbacks: one updates the back and forward buttons, the other puts a notice in the browser's
 * place. Without the module the window still opens, with MapsWebSite left at nullptr.
 */
#include "ShowMapsUnit.h"

#include "ContactDialogParts.h"
#include "ContactRules.h"
#include "Guard.h"
#include "Services.h"
#include "VistaPanel.h"
#include "VistaQuadButton.h"
#include "VistaTitleBar.h"

#include "KVT_Utils.h"
#include "LateLibrary.h"
#include "MapBrowser.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QFont>
#include <QLabel>
#include <QOpenGLContext>
#include <QPainter>
#include <QPluginLoader>
#include <QPolygon>
#include <QShowEvent>
#include <QUrlQuery>
#include <QVBoxLayout>

#include <optional>

// Qt's own setter of the context every GL context of the process shares with; exported by
// Qt GUI, declared only in its private headers.
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext* context);

// Empty means that the places from MapModuleCandidates are searched; otherwise this is the one
// file tried.
QString MapModulePath;

namespace {

constexpr int TitleHeight = 38;
constexpr int MapsButtonSize = 24;

// The two triangles mirror each other about x = 8: the back arrow has its tip at x = 4, the
// forward arrow at x = 12.
QImage ArrowGlyph(bool back)
{
  return DrawnGlyph([back](QPainter& p) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x1E, 0x4E, 0x9A));
    p.drawPolygon(back ? QPolygon({QPoint(11, 3), QPoint(11, 13), QPoint(4, 8)})
                       : QPolygon({QPoint(5, 3), QPoint(5, 13), QPoint(12, 8)}));
  });
}

// The browser engine draws through GL contexts shared with one the whole process shares
// (Qt's AA_ShareOpenGLContexts). Set at start, that context would load the GL driver in
// every run; made here, only a run that opens the map pays for it.
void ShareGlContextsForTheBrowser()
{
  // A shared context that already exists is kept and not registered for deletion here, so this
  // code deletes only the one it made.
  if (QOpenGLContext::globalShareContext())
    return;
  auto* context = new QOpenGLContext;
  context->create();
  qt_gl_set_global_share_context(context);
  // Gone while the GUI still stands: the application runs these first in its teardown.
  qAddPostRoutine([] {
    // Asked for again because qAddPostRoutine takes a plain function, so the lambda cannot capture
    // the pointer. The global is cleared before the delete so that nobody can pick up a dangling
    // context.
    QOpenGLContext* shared = QOpenGLContext::globalShareContext();
    qt_gl_set_global_share_context(nullptr);
    delete shared;
  });
}

} // namespace

QString MapModuleFileName()
{
  return QStringLiteral(MARLEVIO_MAP_MODULE_NAME);
}

QStringList MapModuleCandidates(const QString& programDir)
{
  return ProgramModuleCandidates(programDir, MapModuleFileName(), QStringLiteral(MARLEVIO_MAP_INSTALL_DIR),
                                 QStringLiteral(MARLEVIO_MAP_BUILD_DIR));
}

// While MapModulePath stays the same, the stored answer is given without touching the disk, and
// that goes for a failure as much as for a success. loaded and loadedFile outlive a change of
// path, whereas answer and failure are worked out anew for each one.
TMapBrowserFactory* MapBrowserModule(QString* error)
{
  // A module once loaded stays (the browser engine cannot be taken out of a running
  // process); the answer belongs to the MapModulePath of the question, so a path set
  // later to another file is looked at again instead of getting the first answer.
  static TMapBrowserFactory* loaded = nullptr;
  static QString loadedFile;
  static TMapBrowserFactory* answer = nullptr;
  static QString failure;
  // Empty optional means never asked. A plain string would equal the empty default of
  // MapModulePath on the first call, and the search would be skipped.
  static std::optional<QString> askedFor;
  if (!askedFor || *askedFor != MapModulePath) {
    askedFor = MapModulePath;
    answer = nullptr;
    failure.clear();
    QString file = MapModulePath;
    if (file.isEmpty()) {
      // The first candidate that exists as a file wins, even if it then fails to load; later ones
      // are not tried after it.
      for (const QString& candidate : MapModuleCandidates(QCoreApplication::applicationDirPath()))
        if (QFileInfo(candidate).isFile()) {
          file = candidate;
          break;
        }
    }
    if (file.isEmpty() || !QFileInfo(file).isFile()) {
      failure = QStringLiteral("Die Datei %1 wurde nicht gefunden.").arg(MapModuleFileName());
    } else if (loaded && QFileInfo(file).canonicalFilePath() == loadedFile) {
      // Canonical paths resolve links and different spellings, so the file already loaded is
      // recognised and its factory reused.
      answer = loaded;
    } else {
      // Has to come before the load, so that the shared context stands when the browser engine
      // arrives with the module.
      ShareGlContextsForTheBrowser();
      // Never unloaded: the browser engine cannot be taken out of a running process.
      QPluginLoader loader(file);
      loader.setLoadHints(QLibrary::PreventUnloadHint);
      // Null both when the file does not load and when its root object is not a
      // TMapBrowserFactory.
      answer = qobject_cast<TMapBrowserFactory*>(loader.instance());
      if (answer) {
        // Set only on success, so a failed attempt with another path does not lose the module
        // loaded earlier.
        loaded = answer;
        loadedFile = QFileInfo(file).canonicalFilePath();
      } else {
        failure = QStringLiteral("%1 lässt sich nicht laden: %2").arg(QDir::toNativeSeparators(file), loader.errorString());
      }
    }
  }
  // On success this clears the caller's string, since failure is then empty.
  if (error)
    *error = failure;
  return answer;
}

bool MapBrowserReady()
{
  QString error;
  if (MapBrowserModule(&error))
    return true;
  ShowMessageBox(QStringLiteral("Die Kartenansicht ist nicht installiert oder beschädigt, "
                                "die Karte kann nicht gezeigt werden.\n\n") + error,
                 MB::ICONSTOP, MB::OK);
  return false;
}

// Takes the searched place from the q parameter of the address: a value that decodes to "Ort,Weg
// 1" appears as "Ort, Weg 1".
QString MapOfflineText(const QString& url)
{
  const QUrl address(url);
  QString searched = QUrlQuery(address).queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded).simplified();
  // The query joins place and street with a bare comma.
  const qsizetype comma = searched.indexOf(QLatin1Char(','));
  // Only the first comma is treated. One already followed by a blank, or standing at the very end,
  // is left alone.
  if (comma >= 0 && comma + 1 < searched.size() && searched.at(comma + 1) != QLatin1Char(' '))
    searched.insert(comma + 1, QLatin1Char(' '));
  // An address without a q value is shown whole, so the notice still names something.
  if (searched.isEmpty())
    searched = address.toDisplayString();
  // Without a host the whole bracket is dropped, not just its content.
  const QString service = address.host().isEmpty() ? QString() : QStringLiteral(" (") + address.host() + QLatin1Char(')');
  // Both texts go into one arg call, which replaces them in a single pass: a "%2" inside the host
  // or the searched text would not be taken for a place marker.
  return QStringLiteral("Die Karte kann nicht angezeigt werden.\n\n"
                        "Für die Karte wird eine Verbindung mit dem Internet benötigt. Der Kartendienst%1 war nicht "
                        "zu erreichen.\n\n"
                        "Gesuchte Adresse: %2\n\n"
                        "Bitte stellen Sie eine Verbindung mit dem Internet her und öffnen Sie die Karte erneut.")
      .arg(service, searched);
}

TFormShowMaps::TFormShowMaps(QWidget* parent) : QDialog(parent)
{
  setObjectName(QStringLiteral("FormShowMaps"));
  setWindowTitle(MapsCaption());
  setWindowFlag(Qt::WindowMaximizeButtonHint, true);
  setSizeGripEnabled(true);
  setMinimumSize(500, 400);
  resize(800, 600);

  auto* back = new TVistaPanel(this); // PanelBack
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(back);
  auto* inner = new QVBoxLayout(back);
  inner->setContentsMargins(0, 0, 0, 0);
  inner->setSpacing(0);

  MapsTitle = new TVistaTitleBar(back);
  MapsTitle->SetCaption(MapsCaption());
  MapsTitle->setFixedHeight(TitleHeight);
  MapsTitle->installEventFilter(this);
  inner->addWidget(MapsTitle);

  btnGoBack = GlyphButton(MapsTitle, ArrowGlyph(true), QStringLiteral("Zurück"), MapsButtonSize, MapsButtonSize);
  btnGoForward = GlyphButton(MapsTitle, ArrowGlyph(false), QStringLiteral("Vorwärts"), MapsButtonSize, MapsButtonSize);
  btnClose = GlyphButton(MapsTitle, CloseGlyph(), QStringLiteral("Beenden"), MapsButtonSize, MapsButtonSize);
  btnClose->SetCancel(true);

  // By this point the module is usually loaded already by MapBrowserReady, so this call just
  // fetches the stored answer.
  if (TMapBrowserFactory* module = MapBrowserModule()) {
    MapsWebSite = module->CreateMapBrowser(back);
    inner->addWidget(MapsWebSite->Widget(), 1);
    MapsWebSite->OnStateChange([this] { Guard([this] { MapsWebSiteCommandStateChange(); }); });
    MapsWebSite->OnUnreachable([this](const QUrl& url) { Guard([this, url] { MapsWebSiteUnreachable(url); }); });
    // Shares the layout with the browser widget at the same stretch. Hidden, it takes no room;
    // MapsWebSiteUnreachable swaps the two.
    MapsOffline = new QLabel(back);
    MapsOffline->setObjectName(QStringLiteral("MapsOffline"));
    MapsOffline->setAlignment(Qt::AlignCenter);
    MapsOffline->setWordWrap(true);
    MapsOffline->setContentsMargins(60, 0, 60, 0);
    MapsOffline->setStyleSheet(QStringLiteral("QLabel { color: #4B5E7C; background: #E2E9EB; }"));
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(14);
    MapsOffline->setFont(font);
    MapsOffline->hide();
    inner->addWidget(MapsOffline, 1);
  } else {
    // MapsWebSite and MapsOffline both stay nullptr on this path, which is why the handlers below
    // test them before use.
    auto* missing = new QLabel(QStringLiteral("Die Kartenansicht ist nicht installiert."), back);
    missing->setAlignment(Qt::AlignCenter);
    inner->addWidget(missing, 1);
  }

  GuardedConnect(btnGoBack, &TVistaQuadButton::OnClick, this, [this] { btnGoBackClick(); });
  GuardedConnect(btnGoForward, &TVistaQuadButton::OnClick, this, [this] { btnGoForwardClick(); });
  GuardedConnect(btnClose, &TVistaQuadButton::OnClick, this, [this] { btnCloseClick(); });
  // Gives the buttons a first position; the event filter on the title bar repeats this at each
  // later resize.
  MapsTitleResize();
}

void TFormShowMaps::showEvent(QShowEvent* e)
{
  QDialog::showEvent(e);
  if (!e->spontaneous())
    Guard([this] { FormShow(); });
}

bool TFormShowMaps::eventFilter(QObject* watched, QEvent* e)
{
  // Only looks on: the event still goes to the base class and then to the title bar, which needs
  // it for itself.
  if (watched == MapsTitle && e->type() == QEvent::Resize)
    Guard([this] { MapsTitleResize(); });
  return QDialog::eventFilter(watched, e);
}

void TFormShowMaps::FormShow()
{
  // Only web addresses reach the browser: the address comes from a setting.
  const QUrl url(ShowMapsUrl);
  // An empty ShowMapsUrl makes an invalid QUrl and loads nothing. QUrl keeps the scheme in lower
  // case, so "HTTPS" passes as well.
  if (MapsWebSite && url.isValid() && (url.scheme() == u"http" || url.scheme() == u"https"))
    MapsWebSite->SetUrl(url);
}

// Places the buttons from the right edge inwards. At a width of 800 close stands at x = 770,
// forward at 742 and back at 714, all at y = (38 - 24) / 2 = 7; the step of 28 leaves 4 pixels
// between buttons 24 wide.
void TFormShowMaps::MapsTitleResize()
{
  const int top = (TitleHeight - MapsButtonSize) / 2;
  btnClose->move(MapsTitle->width() - 30, top);
  btnGoForward->move(btnClose->x() - 28, top);
  btnGoBack->move(btnGoForward->x() - 28, top);
}

void TFormShowMaps::MapsWebSiteCommandStateChange()
{
  btnGoBack->SetEnabled(MapsWebSite && MapsWebSite->CanGoBack());
  btnGoForward->SetEnabled(MapsWebSite && MapsWebSite->CanGoForward());
}

void TFormShowMaps::MapsWebSiteUnreachable(const QUrl& url)
{
  if (!MapsWebSite || !MapsOffline)
    return;
  // When the report carries no address, the one the window was opened with is named instead.
  MapsOffline->setText(MapOfflineText(url.isEmpty() ? ShowMapsUrl : url.toString()));
  MapsWebSite->Widget()->hide();
  MapsOffline->show();
}

void TFormShowMaps::btnGoBackClick()
{
  if (MapsWebSite)
    MapsWebSite->Back();
}

void TFormShowMaps::btnGoForwardClick()
{
  if (MapsWebSite)
    MapsWebSite->Forward();
}

void TFormShowMaps::btnCloseClick()
{
  done(MR::Cancel);
}
