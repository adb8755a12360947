/*
 * Shows text lines as note cards that can be dragged about a scrolling board. The board holds the
 * lines, and the calls that edit them end in RebuildPinCards, which gives each card its line's
 * index as Tag. The cards handle the mouse themselves and report through callbacks to the board,
 * which sets PinItemIndex before it calls its own handlers. A drop runs the other way: the card's
 * new place is written into its line without a rebuild.
 */
#include "MarlevioPinBoard.h"

#include "Guard.h"
#include "KVT_Utils.h"
#include "MarlevioCurs.h"
#include "VistaDraw.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

namespace {

// These values carry no alpha byte; QColor made from a QRgb ignores alpha and comes out opaque.
constexpr QRgb BoardBack = 0x94ACC5;
constexpr QRgb CardTop = 0xFFFF9F, CardBottom = 0xFFF8C8;
constexpr QRgb ShadowDark = 0x6A7B8E;
constexpr QRgb FrameHover = 0xE27200, FrameSelected = 0x4B5E7C, FrameNormal = 0xEF9F26;
constexpr QRgb NumberShade = 0xDAD98B;
constexpr QRgb TextStrong = 0x132C51, TextNormal = 0x4B5E7C;
constexpr int TextFlags = Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop;

// Both the widget's height and the painted picture come from this rectangle, so they agree. Long
// text wraps and grows past the 26 pixels given to boundingRect, while empty text is measured as a
// blank and still gets one line.
QRect MeasuredTextRect(const QString& text)
{
  const QFontMetrics fm(TahomaFont(8));
  const QRect bound = fm.boundingRect(QRect(4, PinCardTextTop, PinCardWidth - 10, 26), TextFlags,
                                      text.isEmpty() ? QStringLiteral(" ") : text);
  return QRect(4, PinCardTextTop, PinCardWidth - 10, qMax(bound.height(), fm.height()));
}

} // namespace

// --- TPinItem ---------------------------------------------------------------------------

TPinItem::TPinItem(TMarlevioPinBoard* board, QWidget* parent) : QWidget(parent), FBoard(board)
{
  setMouseTracking(true);
  setAttribute(Qt::WA_TranslucentBackground);
  resize(PinCardWidth, 80);
}

void TPinItem::SetCaption(const QString& value)
{
  if (value == FCaption)
    return;
  // The height follows from the wrapped caption, so the new text must be stored before the resize.
  FCaption = value;
  resize(PinCardWidth, GetPinItemHeight());
  update();
}

void TPinItem::Reset()
{
  FDragging = false;
  SetSelected(false);
}

void TPinItem::SetSelected(bool value)
{
  if (FSelected == value)
    return;
  FSelected = value;
  update();
}

int TPinItem::GetPinItemHeight() const
{
  // QRect::bottom() is the last row inside the rectangle, hence the 1; the 8 is the margin below.
  // A text 26 high starting at y = 20 has its bottom at 45, which makes the card 54 high.
  // RenderCard uses the same sum.
  return MeasuredTextRect(PinNoteFromLine(FCaption).Text).bottom() + 1 + 8;
}

int TPinItem::TextLineHeight()
{
  return QFontMetrics(TahomaFont(8)).height();
}

QImage TPinItem::RenderCard() const
{
  const TPinNote note = PinNoteFromLine(FCaption);
  const QRect text = MeasuredTextRect(note.Text);
  const int w = PinCardWidth;
  const int h = text.bottom() + 1 + 8;
  QImage card(w, h, QImage::Format_ARGB32_Premultiplied);
  card.fill(QColor(BoardBack));
  QPainter p(&card);
  // The last column and row stay free for the shadow: with w = 100 the gradient and the frame
  // cover x = 0 to 98, and the shadow runs down x = 99. It starts four pixels in from the corner.
  FillGradientV(p, QRect(0, 0, w - 1, h - 1), QColor(CardTop), QColor(CardBottom));
  p.setPen(QColor(BoardBack));
  p.drawLine(w - 1, 0, w - 1, 3);
  p.drawLine(0, h - 1, 3, h - 1);
  p.setPen(QColor(ShadowDark));
  p.drawLine(w - 1, 4, w - 1, h - 1);
  p.drawLine(4, h - 1, w - 1, h - 1);
  // Hover wins over selection here and in the choice of the edge picture below; the two must keep
  // the same order, or frame and corner would show different states.
  const QRgb frame = FHovered ? FrameHover : FSelected ? FrameSelected : FrameNormal;
  p.setPen(QColor(frame));
  p.setBrush(Qt::NoBrush);
  p.drawRect(0, 0, w - 2, h - 2);
  const QString edge = FHovered ? QStringLiteral("CVPIBO_EDGE2") : FSelected ? QStringLiteral("CVPIBO_EDGE3")
                                                                              : QStringLiteral("CVPIBO_EDGE1");
  p.drawImage(0, 0, ResImage(edge));
  if (const int pin = PinNumber(note)) {
    const QImage& picture = KeyedResImage(QStringLiteral("CVPIBO_CLIP%1").arg(pin));
    p.drawImage(w / 2 - picture.width() / 2, 4, picture);
  }
  const QFont bold = TahomaFont(8, true);
  // The number is drawn twice, the shade one pixel further right and down, so the second pass must
  // come last to lie on top. Tag 0 shows as "1".
  const QString number = QString::number(Tag + 1);
  const QFontMetrics fm(bold);
  const int tw = fm.horizontalAdvance(number);
  p.setFont(bold);
  p.setPen(QColor(NumberShade));
  p.drawText(QPoint(w - tw - 5, 3 + fm.ascent()), number);
  p.setPen(QColor(frame));
  p.drawText(QPoint(w - tw - 6, 2 + fm.ascent()), number);
  p.setFont(TahomaFont(8));
  p.setPen(QColor(FHovered || FSelected ? TextStrong : TextNormal));
  p.drawText(text, TextFlags, note.Text);
  // The painter has to let go of the image before its pixels are read and changed directly.
  p.end();
  // The corner picture's corner colour is cut away everywhere: the card's folded corner.
  const QRgb key = reinterpret_cast<const QRgb*>(card.constScanLine(0))[0]; // as stored, like the loop reads
  // The key was copied beforehand because pixel (0, 0) is the first one this loop clears.
  for (int y = 0; y < h; ++y) {
    auto* line = reinterpret_cast<QRgb*>(card.scanLine(y));
    for (int x = 0; x < w; ++x)
      if (line[x] == key)
        line[x] = 0;
  }
  return card;
}

void TPinItem::paintEvent(QPaintEvent*)
{
  // These four values are what RenderCard depends on within a card. Anything new that changes the
  // picture must be compared and stored here too, or the card goes on showing the old one.
  if (FPainted.Picture.isNull() || FPainted.Caption != FCaption || FPainted.Tag != Tag ||
      FPainted.Hovered != FHovered || FPainted.Selected != FSelected)
    FPainted = {RenderCard(), FCaption, Tag, FHovered, FSelected};
  QPainter p(this);
  p.drawImage(0, 0, FPainted.Picture);
}

void TPinItem::enterEvent(QEnterEvent*)
{
  FHovered = true;
  update();
}

void TPinItem::leaveEvent(QEvent*)
{
  FHovered = false;
  update();
}

void TPinItem::mousePressEvent(QMouseEvent* e)
{
  raise();
  if (e->button() == Qt::LeftButton) {
    FDragging = true;
    // The grabbed point in the card's own coordinates; mouseMoveEvent keeps it under the pointer.
    FPress = e->position().toPoint();
  }
  Guard([&] {
    // OnMouseDown comes first: the board notes the card's starting place there, before the
    // selection changes.
    if (OnMouseDown)
      OnMouseDown(this, e->button());
    if (OnSelected)
      OnSelected(this);
  });
}

void TPinItem::mouseMoveEvent(QMouseEvent* e)
{
  if (!FDragging)
    return;
  const QPoint now = e->position().toPoint();
  // Pressed at (10, 10) with the pointer now at (15, 12), the card moves by (5, 2), which brings
  // the pointer back to (10, 10) inside it. The place is not limited until the release.
  move(pos() + now - FPress);
}

void TPinItem::mouseReleaseEvent(QMouseEvent* e)
{
  const bool wasDragging = FDragging && e->button() == Qt::LeftButton;
  if (wasDragging) {
    FDragging = false;
    // The clamp must precede OnMouseUp, because the board then compares the card's place with the
    // one at the press and writes it into the line.
    move(ClampPinCard(pos(), FBoard->BoardWidth(), width()));
  }
  Guard([&] {
    if (OnMouseUp)
      OnMouseUp(this, e->button());
    // A left release outside the card still counts as a mouse-up, but not as a click.
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) {
      if (OnClick)
        OnClick(this);
      if (OnSelected)
        OnSelected(this);
    }
  });
}

// QWidget's own version would call mousePressEvent; leaving that call out is what keeps FDragging
// off. The release that follows still reports a mouse-up and a click.
void TPinItem::mouseDoubleClickEvent(QMouseEvent* e)
{
  // The second press of a double click starts no drag.
  if (e->button() != Qt::LeftButton)
    return;
  Guard([&] {
    if (OnDblClick)
      OnDblClick(this);
  });
}

// --- TMarlevioPinBoard --------------------------------------------------------------------

TMarlevioPinBoard::TMarlevioPinBoard(QWidget* parent) : QScrollArea(parent)
{
  resize(300, 400);
  setFrameShape(QFrame::StyledPanel);
  setFrameShadow(QFrame::Sunken);
  // With the bar always shown, the viewport keeps its width when the content grows taller, and so
  // does the limit for dropped cards.
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setFocusPolicy(Qt::StrongFocus);
  // FitContent sets the content's size itself, so the scroll area must not resize it.
  setWidgetResizable(false);
  FContent = new QWidget;
  FContent->setObjectName(QStringLiteral("PinBoardContent"));
  QPalette pal = FContent->palette();
  pal.setColor(QPalette::Window, QColor(BoardBack));
  FContent->setPalette(pal);
  FContent->setAutoFillBackground(true);
  viewport()->setPalette(pal);
  viewport()->setAutoFillBackground(true);
  // setWidget makes the scroll area the owner of FContent, and the cards are its children, so the
  // destructor has nothing to free.
  setWidget(FContent);
  FContent->installEventFilter(this);
  FitContent();
}

TMarlevioPinBoard::~TMarlevioPinBoard() = default;

int TMarlevioPinBoard::BoardWidth() const
{
  return viewport()->width();
}

TPinItem* TMarlevioPinBoard::Card(int lineIndex) const
{
  // Searched by Tag, as blank lines have no card: the lines "a", "", "c" give two cards with the
  // Tags 0 and 2.
  for (TPinItem* card : FCards)
    if (card->Tag == lineIndex)
      return card;
  return nullptr;
}

void TMarlevioPinBoard::SetPinItems(const QStringList& lines)
{
  FPinItems = lines;
  RebuildPinCards();
}

void TMarlevioPinBoard::AddPinItem(const QString& line)
{
  FPinItems.append(line);
  RebuildPinCards();
}

void TMarlevioPinBoard::ReplacePinItem(int index, const QString& line)
{
  if (index < 0 || index >= FPinItems.size())
    return;
  FPinItems[index] = line;
  RebuildPinCards();
}

void TMarlevioPinBoard::DeletePinItem(int index)
{
  if (index < 0 || index >= FPinItems.size())
    return;
  FPinItems.removeAt(index);
  RebuildPinCards();
}

void TMarlevioPinBoard::ClearPinItems()
{
  FPinItems.clear();
  RebuildPinCards();
}

void TMarlevioPinBoard::ReadPinBoardFile(const QString& aFileName)
{
  // Read first: a file that cannot be read leaves the board as it was.
  const QStringList lines = LoadPinBoardFile(aFileName);
  // The rebuild without lines frees the old cards and does not call AfterCreateItems. A file
  // without lines leaves the board in that empty state.
  FPinItems.clear();
  RebuildPinCards();
  if (!lines.isEmpty())
    SetPinItems(lines);
}

void TMarlevioPinBoard::SavePinBoardFile(const QString& aFileName) const
{
  ::SavePinBoardFile(aFileName, FPinItems);
}

void TMarlevioPinBoard::RebuildPinCards()
{
  // RewritePinLine sets this flag while it changes a line and its card together.
  if (FRewriting)
    return;
  // After an edit an old index may point at another line, so the choice is dropped.
  PinItemIndex = -1;
  // The cards there are serve the new lines in order; only a card more or less is created
  // or freed. Creating and painting every card anew at each change of a line made the
  // board lag behind a drag, a delete or an edit.
  std::vector<TPinItem*> cards;
  size_t reused = 0;
  QCursor hand;
  bool handLoaded = false;
  // The limit counts lines, blank ones included: of 30 lines the first 25 are looked at, and two
  // blank ones among them leave 23 cards.
  const int count = qMin(int(FPinItems.size()), MaxCount);
  for (int i = 0; i < count; ++i) {
    const QString line = FPinItems.at(i).trimmed();
    if (line.isEmpty())
      continue;
    TPinItem* card = nullptr;
    // Cards are taken in order, not matched by text. When the first of three lines is deleted, the
    // first two cards take over the remaining lines and the third is freed.
    if (reused < FCards.size()) {
      card = FCards[reused++];
      card->Reset();
    } else {
      card = new TPinItem(this, FContent);
      if (!handLoaded) {
        hand = GetCursor(HandCursor()); // loads the picture each time it is asked
        handLoaded = true;
      }
      card->setCursor(hand);
      // Set once per card. The handlers read Tag when they run, so a card reused for another line
      // needs no new ones.
      card->OnSelected = [this](TPinItem* c) { CardSelected(c); };
      card->OnClick = [this](TPinItem* c) { CardClick(c); };
      card->OnDblClick = [this](TPinItem* c) { CardDblClick(c); };
      card->OnMouseDown = [this](TPinItem* c, Qt::MouseButton b) { CardMouseDown(c, b); };
      card->OnMouseUp = [this](TPinItem* c, Qt::MouseButton b) { CardMouseUp(c, b); };
    }
    if (card->Tag != i) {
      card->Tag = i; // the number in its corner
      card->update();
    }
    card->SetCaption(line);
    card->move(PinPlace(PinNoteFromLine(line)));
    cards.push_back(card);
  }
  // deleteLater: the rebuild may run inside a handler of the card it frees.
  for (; reused < FCards.size(); ++reused) {
    FCards[reused]->hide();
    FCards[reused]->deleteLater();
  }
  FCards = std::move(cards);
  // Later lines lie on top, as when the board was first filled; a pressed card raised itself.
  if (FStackChanged)
    for (TPinItem* card : FCards)
      card->raise();
  FStackChanged = false;
  // A child created when its parent is already visible stays hidden until it is shown.
  for (TPinItem* card : FCards)
    card->show();
  FitContent();
  // Called last, so that the handler finds cards, places and content size complete.
  if (!FPinItems.isEmpty() && AfterCreateItems)
    AfterCreateItems();
}

void TMarlevioPinBoard::CardSelected(TPinItem* card)
{
  PinItemIndex = card->Tag;
  for (TPinItem* c : FCards)
    c->SetSelected(c == card);
}

void TMarlevioPinBoard::CardClick(TPinItem* card)
{
  PinItemIndex = card->Tag;
  if (ItemClick)
    ItemClick();
}

void TMarlevioPinBoard::CardDblClick(TPinItem* card)
{
  PinItemIndex = card->Tag;
  if (ItemDblClick)
    ItemDblClick();
}

void TMarlevioPinBoard::CardMouseDown(TPinItem* card, Qt::MouseButton button)
{
  FStackChanged = true; // the card raised itself
  if (button == Qt::LeftButton)
    FDownPlace = card->pos();
  PinItemIndex = card->Tag;
  if (ItemMouseDown)
    ItemMouseDown(button);
}

void TMarlevioPinBoard::CardMouseUp(TPinItem* card, Qt::MouseButton button)
{
  // A plain click leaves the place unchanged and thus the line untouched and OnDragChange
  // uncalled. After a real move the line is rewritten first, so both handlers below already see
  // the new text.
  if (button == Qt::LeftButton && card->pos() != FDownPlace) {
    RewritePinLine(card);
    FitContent();
    if (OnDragChange)
      OnDragChange();
  }
  if (ItemMouseUp)
    ItemMouseUp(button);
}

void TMarlevioPinBoard::RewritePinLine(TPinItem* card)
{
  const int i = card->Tag;
  if (i < 0 || i >= FPinItems.size())
    return;
  FRewriting = true;
  const QString line = FPinItems.at(i).trimmed();
  if (!line.isEmpty()) {
    // Line and caption receive the same text directly. PinItemIndex therefore survives a drop,
    // where a rebuild would set it to -1.
    FPinItems[i] = MovedPinLine(line, card->pos());
    card->SetCaption(FPinItems.at(i));
  }
  FRewriting = false;
}

void TMarlevioPinBoard::FitContent()
{
  int bottom = 0;
  // A card at y = 300 and 80 high ends at row 379, so the content becomes 389 high and nine rows
  // stay free below it. It never gets smaller than the viewport, so the free area always belongs
  // to FContent and its event filter.
  for (TPinItem* card : FCards)
    bottom = qMax(bottom, card->geometry().bottom() + 10);
  FContent->resize(viewport()->width(), qMax(viewport()->height(), bottom));
}

void TMarlevioPinBoard::resizeEvent(QResizeEvent* e)
{
  QScrollArea::resizeEvent(e);
  FitContent();
}

bool TMarlevioPinBoard::eventFilter(QObject* watched, QEvent* e)
{
  if (watched == FContent && e->type() == QEvent::MouseButtonRelease && OnBoardMouseUp) {
    auto* m = static_cast<QMouseEvent*>(e);
    // Content coordinates include the scrolling: a release at y = 150 with the board scrolled by
    // 100 is reported as 50.
    const QPoint at = FContent->mapTo(viewport(), m->position().toPoint());
    Guard([&] { OnBoardMouseUp(m->button(), at); });
    return true;
  }
  return QScrollArea::eventFilter(watched, e);
}
