#include "ShowMapsUnit.h"

#include "ContactDialogParts.h"
#include "ContactRules.h"
#include "Guard.h"
#include "Services.h"
#include "VistaPanel.h"
#include "VistaQuadButton.h"
#include "VistaTitleBar.h"

#include <QEvent>
#include <QPainter>
#include <QPolygon>
#include <QShowEvent>
#include <QVBoxLayout>
#include <QWebEngineHistory>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

namespace {

constexpr int TitleHeight = 38;
constexpr int ButtonSize = 24;

QImage ArrowGlyph(bool back)
{
  return DrawnGlyph([back](QPainter& p) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x1E, 0x4E, 0x9A));
    p.drawPolygon(back ? QPolygon({QPoint(11, 3), QPoint(11, 13), QPoint(4, 8)})
                       : QPolygon({QPoint(5, 3), QPoint(5, 13), QPoint(12, 8)}));
  });
}

} // namespace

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

  btnGoBack = GlyphButton(MapsTitle, ArrowGlyph(true), QStringLiteral("Zurück"), ButtonSize, ButtonSize);
  btnGoForward = GlyphButton(MapsTitle, ArrowGlyph(false), QStringLiteral("Vorwärts"), ButtonSize, ButtonSize);
  btnClose = GlyphButton(MapsTitle, CloseGlyph(), QStringLiteral("Beenden"), ButtonSize, ButtonSize);
  btnClose->SetCancel(true);

  // Off the record: a profile without a storage name keeps cookies, cache and history
  // in memory only.
  FProfile = new QWebEngineProfile(this);
  MapsWebSite = new QWebEngineView(back);
  MapsWebSite->setPage(new QWebEnginePage(FProfile, MapsWebSite));
  inner->addWidget(MapsWebSite, 1);

  GuardedConnect(btnGoBack, &TVistaQuadButton::OnClick, this, [this] { btnGoBackClick(); });
  GuardedConnect(btnGoForward, &TVistaQuadButton::OnClick, this, [this] { btnGoForwardClick(); });
  GuardedConnect(btnClose, &TVistaQuadButton::OnClick, this, [this] { btnCloseClick(); });
  GuardedConnect(MapsWebSite, &QWebEngineView::urlChanged, this, [this] { MapsWebSiteCommandStateChange(); });
  GuardedConnect(MapsWebSite, &QWebEngineView::loadFinished, this, [this] { MapsWebSiteCommandStateChange(); });
  MapsTitleResize();
}

TFormShowMaps::~TFormShowMaps()
{
  // The page must go before its profile.
  delete MapsWebSite;
  MapsWebSite = nullptr;
  delete FProfile;
}

void TFormShowMaps::showEvent(QShowEvent* e)
{
  QDialog::showEvent(e);
  if (!e->spontaneous())
    Guard([this] { FormShow(); });
}

bool TFormShowMaps::eventFilter(QObject* watched, QEvent* e)
{
  if (watched == MapsTitle && e->type() == QEvent::Resize)
    Guard([this] { MapsTitleResize(); });
  return QDialog::eventFilter(watched, e);
}

void TFormShowMaps::FormShow()
{
  // Only web addresses reach the browser: the address comes from a setting.
  const QUrl url(ShowMapsUrl);
  if (url.isValid() && (url.scheme() == u"http" || url.scheme() == u"https"))
    MapsWebSite->setUrl(url);
}

void TFormShowMaps::MapsTitleResize()
{
  const int top = (TitleHeight - ButtonSize) / 2;
  btnClose->move(MapsTitle->width() - 30, top);
  btnGoForward->move(btnClose->x() - 28, top);
  btnGoBack->move(btnGoForward->x() - 28, top);
}

void TFormShowMaps::MapsWebSiteCommandStateChange()
{
  QWebEngineHistory* history = MapsWebSite->history();
  btnGoBack->SetEnabled(history->canGoBack());
  btnGoForward->SetEnabled(history->canGoForward());
}

void TFormShowMaps::btnGoBackClick()
{
  MapsWebSite->back();
}

void TFormShowMaps::btnGoForwardClick()
{
  MapsWebSite->forward();
}

void TFormShowMaps::btnCloseClick()
{
  done(MR::Cancel);
}
