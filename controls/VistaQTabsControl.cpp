/*
 * Builds a row of image-based tabs from text lines and keeps one of them active. The strip owns
 * the tabs as child widgets: RebuildTabs creates them and ties each click to TabClick, which
 * passes the tab's tag to SetTabIndex. That method switches the active tab, fixes the stacking
 * order and then emits OnChange. Each tab computes its width from caption and symbol, and its look
 * from the active flag and the pointer.
 */
#include "VistaQTabsControl.h"

#include "VistaDraw.h"

#include <QPainter>

namespace {

constexpr int TabHeight = 24;
constexpr int PieceWidth = 7;

} // namespace

TVistaQTab::TVistaQTab(QWidget* parent) : TVistaControl(parent)
{
  setFocusPolicy(Qt::NoFocus);
  // The strip shows through the cut corners.
  setAttribute(Qt::WA_OpaquePaintEvent, false);
  setAttribute(Qt::WA_NoSystemBackground, false);
  resize(100, TabHeight);
}

void TVistaQTab::SetCaption(const QString& value)
{
  FCaption = value;
  ApplySize();
  update();
}

void TVistaQTab::SetActive(bool value)
{
  if (FActive == value)
    return;
  FActive = value;
  // The active tab goes to the front of its siblings and an inactive one to the back.
  if (FActive)
    raise();
  else
    lower();
  update();
}

void TVistaQTab::SetSymbol(const QImage& value)
{
  // Equal cache keys mean both images share the same pixel data, so neither the width nor the
  // picture can have changed.
  if (!FSymbol.isNull() && value.cacheKey() == FSymbol.cacheKey())
    return;
  FSymbol = value.isNull() ? QImage() : value.convertToFormat(QImage::Format_RGB32);
  ApplySize();
  update();
}

int TVistaQTab::GetTabWidth() const
{
  // Measured in bold even while the tab is inactive, so activating it does not change its width or
  // push its neighbours. The 20 is 8 before the symbol, 4 before the caption and 8 after it: a
  // caption of 60 with a symbol of 16 gives 96.
  return TextWidth(TahomaFont(8, true), FCaption) + 20 + (FSymbol.isNull() ? 0 : FSymbol.width());
}

void TVistaQTab::ApplySize()
{
  resize(GetTabWidth(), TabHeight);
}

TVistaQTab::TState TVistaQTab::State() const
{
  // Active wins over the pointer, so the active tab has no hover look.
  if (FActive)
    return TState::Active;
  if (MouseInside())
    return TState::Move;
  return TState::Norm;
}

QString TVistaQTab::StatePrefix(TState state)
{
  switch (state) {
  case TState::Active: return QStringLiteral("VQTABACTIV_");
  case TState::Move: return QStringLiteral("VQTABMOVE_");
  case TState::Norm: break;
  }
  return QStringLiteral("VQTABNORM_");
}

QFont TVistaQTab::CaptionFont() const
{
  return TahomaFont(8, State() == TState::Active);
}

TColor TVistaQTab::CaptionColor() const
{
  switch (State()) {
  case TState::Active: return 0x000000;
  case TState::Move: return 0x512C13;
  case TState::Norm: break;
  }
  return 0x7C5E4B;
}

QRect TVistaQTab::SymbolRect() const
{
  if (FSymbol.isNull())
    return {};
  const int w = FSymbol.width(), h = FSymbol.height();
  // Centred on y = 12, half of the tab height: a symbol 16 high covers rows 4 to 19.
  return QRect(QPoint(8, 12 - h / 2), QPoint(8 + w - 1, 12 + h / 2 - 1));
}

QRect TVistaQTab::CaptionRect() const
{
  const QFont f = CaptionFont();
  const int x = 8 + (FSymbol.isNull() ? 0 : FSymbol.width());
  const int th = TextHeight(f);
  return QRect(x + 4, 12 - th / 2, TextWidth(f, FCaption), th);
}

QImage TVistaQTab::ComposePieces(TState state, int width)
{
  const QString prefix = StatePrefix(state);
  QImage img(width, TabHeight, QImage::Format_RGB32);
  img.fill(TColorToQColor(TVistaQTabsControl::StripColor));
  QPainter p(&img);
  const QImage& left = ResImage(prefix + QStringLiteral("LEFT"));
  const QImage& center = ResImage(prefix + QStringLiteral("CENTER"));
  const QImage& right = ResImage(prefix + QStringLiteral("RIGHT"));
  p.drawImage(QRect(0, 0, PieceWidth, TabHeight), left);
  // The centre piece is stretched up to the right edge, and the right piece then covers its last 7
  // pixels, so this order matters. At width 96 the centre spans 7 to 95 and the right piece 89 to
  // 95.
  p.drawImage(QRect(PieceWidth, 0, std::max(0, width - PieceWidth), TabHeight), center);
  p.drawImage(QRect(width - PieceWidth, 0, PieceWidth, TabHeight), right);
  return img;
}

void TVistaQTab::Click()
{
  // A click on the active tab changes nothing, so it fires nothing.
  if (FActive)
    return;
  emit OnClick();
}

void TVistaQTab::paintEvent(QPaintEvent*)
{
  QPainter p(this);
  DrawTransparent(p, QPoint(0, 0), ComposePieces(State(), width()));
  if (!FSymbol.isNull())
    DrawTransparent(p, SymbolRect(), FSymbol);
  if (!FCaption.isEmpty()) {
    p.setFont(CaptionFont());
    p.setPen(TColorToQColor(CaptionColor()));
    p.drawText(CaptionRect(), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, FCaption);
  }
}

TVistaQTabsControl::TVistaQTabsControl(QWidget* parent) : TVistaControl(parent)
{
  setFocusPolicy(Qt::NoFocus);
  resize(200, 31);
}

TVistaQTabsControl::~TVistaQTabsControl() = default;

void TVistaQTabsControl::SetTabItems(const QStringList& lines)
{
  FTabItems = lines;
  TabItemsChange();
}

void TVistaQTabsControl::TabItemsChange()
{
  if (FTabIndex >= FTabItems.size())
    FTabIndex = int(FTabItems.size()) - 1;
  RebuildTabs();
}

void TVistaQTabsControl::SetImages(const TImageList* images)
{
  // Compares the pointer, not the pictures: changing the contents of the same list does not renew
  // the tabs. The list is read again at each rebuild, so it must stay alive while it is set.
  if (FImageList != images) {
    FImageList = images;
    RebuildTabs();
  }
}

void TVistaQTabsControl::RebuildTabs()
{
  // The old tabs may be inside their own click handler (a dialog that changes the lines
  // in OnChange): let them go once that has returned.
  for (TVistaQTab* tab : FVistaQTab) {
    // Cuts the click link first, so an old tab that still exists until the event loop deletes it
    // can no longer change the index.
    tab->disconnect(this);
    tab->hide();
    tab->setParent(nullptr);
    tab->deleteLater();
  }
  FVistaQTab.clear();
  // Lines beyond MaxTabs stay in FTabItems but get no tab: 15 lines make 12 tabs.
  FTabsCount = int(std::min<qsizetype>(FTabItems.size(), MaxTabs));
  // A rebuild leaves no tab chosen and does not emit OnChange; whoever changes the lines has to
  // set the index afterwards.
  FTabIndex = -1;
  int x = 8;
  for (int i = 0; i < FTabsCount; ++i) {
    auto* tab = new TVistaQTab(this);
    tab->move(x, 6);
    // The tag is the tab's index, which TabClick reads back.
    tab->SetTag(i);
    tab->SetCaption(FTabItems[i]);
    if (FImageList && i < FImageList->size())
      tab->SetSymbol(FImageList->at(i));
    GuardedConnect(tab, &TVistaQTab::OnClick, this, [this, tab] { TabClick(tab); });
    tab->lower();
    tab->show();
    FVistaQTab.push_back(tab);
    // Caption and symbol must be set before this, as both count in the width. Tabs 80 and 96 wide
    // start at 8 and 88, and a third one at 184.
    x += tab->GetTabWidth();
  }
  update();
}

QRect TVistaQTabsControl::TabRect(int i) const
{
  if (i < 0 || i >= FTabsCount)
    return {};
  return FVistaQTab[size_t(i)]->geometry();
}

void TVistaQTabsControl::SetTabIndex(int value)
{
  FTabIndex = value;
  for (TVistaQTab* tab : FVistaQTab)
    tab->SetActive(false);
  // SetActive returns early on tabs that were inactive already, so all are lowered again here.
  // Going left to right leaves each tab above its right-hand neighbour.
  for (TVistaQTab* tab : FVistaQTab)
    tab->lower();
  // An index out of range is stored as given and leaves no tab active.
  if (value >= 0 && value < FTabsCount)
    FVistaQTab[size_t(value)]->SetActive(true);
  // Comes last because a handler may change the lines and so replace the tabs used above.
  emit OnChange();
}

void TVistaQTabsControl::TabClick(TVistaQTab* tab)
{
  SetTabIndex(tab->Tag());
}

void TVistaQTabsControl::SetTopLine(bool value)
{
  if (FTopLine != value) {
    FTopLine = value;
    update();
  }
}

void TVistaQTabsControl::SetBottomLine(bool value)
{
  if (FBottomLine != value) {
    FBottomLine = value;
    update();
  }
}

void TVistaQTabsControl::paintEvent(QPaintEvent*)
{
  QPainter p(this);
  p.fillRect(rect(), TColorToQColor(StripColor));
  p.setPen(TColorToQColor(LineColor));
  if (FTopLine)
    p.drawLine(0, TopLineY(), width() - 1, TopLineY());
  // The tabs cover rows 6 to 29 and, as children, paint over the strip, so this line at 29 is
  // hidden where a tab draws opaque pixels.
  if (FBottomLine)
    p.drawLine(0, BottomLineY(), width() - 1, BottomLineY());
}
