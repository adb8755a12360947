/*
 * Shows folders in a tree whose nodes carry their picture numbers in item data, and reports
 * selection, expanding and drops through hooks the owner sets. The delegate paints and LabelRect
 * measures with the same helper, so the painted label and the reported area agree. The drive tree
 * is loaded one level at a time: a node starts with a placeholder child, and expanding it runs
 * OnExpanding, where the owner can put the real sub-folders in. SelectTreePath depends on that
 * hook having filled a node by the time setExpanded returns.
 */
#include "VistaTreeView.h"

#include "FilesUnit.h"
#include "VarUnit.h"
#include "VistaDraw.h"

#include <QDragMoveEvent>
#include <QFontMetrics>
#include <QDropEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyledItemDelegate>

#include <algorithm>

namespace {

// Both roles lie above Qt::UserRole, clear of the roles Qt uses itself, and are kept on column 0.
constexpr int ImageRole = Qt::UserRole + 1;
constexpr int SelectedImageRole = Qt::UserRole + 2;
constexpr char PlaceholderText[] = "y";

// The label as a node shows it from a left edge `room` pixels before the tree's right
// edge: a name wider than that ends in "..." there, as the tree has no horizontal scroll
// bar to reach the rest.
QString TreeShownLabel(const QFont& font, const QString& text, int room)
{
  const QFontMetrics fm(font);
  const int blank = fm.horizontalAdvance(QLatin1Char(' '));
  room -= 2;
  // The trailing blank counts as part of the label. With room 100 and a blank of 3 pixels, 98 are
  // left after the margin: a text of 95 is shown whole, one of 96 is shortened to at most 95.
  if (fm.horizontalAdvance(text) + blank <= room)
    return text;
  // A deeply indented node can start beyond the right edge; the lower bound of 0 keeps the width
  // from going negative.
  return fm.elidedText(text, Qt::ElideRight, std::max(room - blank, 0));
}

// Paints a node: its picture, then the label on white or on the selection gradient as
// wide as the text and one blank.
class TTreeLabelDelegate : public QStyledItemDelegate {
public:
  // The tree is also the QObject parent and deletes the delegate, so FTree needs no ownership of
  // its own.
  explicit TTreeLabelDelegate(TVistaTreeView* tree) : QStyledItemDelegate(tree), FTree(tree) {}

  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
  {
    const QTreeWidgetItem* node = FTree->itemFromIndex(index);
    if (!node)
      return;
    const bool selected = option.state & QStyle::State_Selected;
    // The white reaches the viewport's right edge whatever the column width, so no part of a wider
    // label painted earlier is left beside this one.
    const QRect row(option.rect.left(), option.rect.top(), FTree->viewport()->width() - option.rect.left(),
                    option.rect.height());
    p->fillRect(row, Qt::white);
    int x = option.rect.left();
    if (const TImageList* images = FTree->Images()) {
      const int i = selected ? TVistaTreeView::SelectedIndex(node) : TVistaTreeView::ImageIndex(node);
      if (i >= 0 && i < images->size()) {
        const QImage& picture = (*images)[i];
        // Centred in the row: a picture 16 high in a row of 18 starts 1 pixel below the top.
        DrawTransparent(*p, QPoint(x, option.rect.top() + (option.rect.height() - picture.height()) / 2), picture);
      }
      // The space is taken even when the index names no picture, so labels of one level stay
      // aligned. LabelRect adds the same 19 under the same condition; change both together.
      x += 19;
    }
    const QFont font = FTree->font();
    const QString text = TreeShownLabel(font, node->text(0), FTree->viewport()->width() - x);
    const int width = TextWidth(font, text + QLatin1Char(' '));
    const QRect label(x, option.rect.top(), width, option.rect.height());
    if (selected) {
      const auto [from, to] = FTree->LabelColors(true);
      FillGradientV(*p, label, TColorToQColor(from), TColorToQColor(to));
    }
    p->setFont(font);
    p->setPen(Qt::black);
    // The text sits one pixel right of and below the gradient's corner.
    p->drawText(label.adjusted(1, 1, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
  }

  // Measures the full text, not the shortened one, and counts the 19 picture pixels even without
  // an image list. The height depends on the font alone, which setUniformRowHeights needs: a font
  // height of 13 gives 18, one of 16 gives 20.
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
  {
    const QTreeWidgetItem* node = FTree->itemFromIndex(index);
    const int text = node ? TextWidth(FTree->font(), node->text(0) + QLatin1Char(' ')) : 0;
    Q_UNUSED(option);
    // At least the line with its descenders and a pixel of air each way.
    return QSize(19 + text + 2, std::max(18, QFontMetrics(FTree->font()).height() + 4));
  }

private:
  TVistaTreeView* FTree;
};

// The format has no alpha channel, so magenta marks the pixels that are to stay see-through.
QImage Canvas()
{
  QImage picture(16, 16, QImage::Format_RGB32);
  picture.fill(QColor(255, 0, 255));
  return picture;
}

QImage DrivePicture(const QColor& body, const QColor& light)
{
  QImage picture = Canvas();
  QPainter p(&picture);
  p.setRenderHint(QPainter::Antialiasing, true);
  p.setPen(QPen(body.darker(160), 1));
  p.setBrush(body);
  p.drawRoundedRect(QRectF(1.5, 5.5, 13, 6), 1.5, 1.5);
  p.setPen(Qt::NoPen);
  p.setBrush(light);
  p.drawEllipse(QRectF(11, 7.5, 2, 2));
  return picture;
}

} // namespace

// The back with its tab is drawn first and the front over it. When open, the front's upper edge is
// moved 2 pixels to the right of its lower one, which makes it look tilted.
QImage FolderPicture(bool open, const QColor& body)
{
  QImage picture = Canvas();
  QPainter p(&picture);
  p.setRenderHint(QPainter::Antialiasing, true);
  p.setPen(QPen(body.darker(170), 1));
  p.setBrush(body.darker(112));
  QPainterPath back;
  back.moveTo(1.5, 3.5);
  back.lineTo(6, 3.5);
  back.lineTo(7.5, 5);
  back.lineTo(14.5, 5);
  back.lineTo(14.5, 13.5);
  back.lineTo(1.5, 13.5);
  back.closeSubpath();
  p.drawPath(back);
  p.setBrush(body);
  QPainterPath front;
  if (open) {
    front.moveTo(3.5, 7.5);
    front.lineTo(15.5, 7.5);
    front.lineTo(13.5, 13.5);
    front.lineTo(1.5, 13.5);
  } else {
    front.moveTo(1.5, 6.5);
    front.lineTo(14.5, 6.5);
    front.lineTo(14.5, 13.5);
    front.lineTo(1.5, 13.5);
  }
  front.closeSubpath();
  p.drawPath(front);
  return picture;
}

TVistaTreeView::TVistaTreeView(QWidget* parent) : TGuarded<QTreeWidget>(parent)
{
  setHeaderHidden(true);
  setColumnCount(1);
  setItemDelegate(new TTreeLabelDelegate(this));
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setFrameShape(QFrame::NoFrame);
  setFont(TahomaFont(8));
  setIndentation(19);
  setUniformRowHeights(true);
  setAnimated(false);
  setExpandsOnDoubleClick(true);
  setAcceptDrops(true);
  setDragDropMode(QAbstractItemView::DropOnly);
  // The label paints its own selection; the row and the branch area stay white.
  QPalette pal = palette();
  pal.setColor(QPalette::Base, Qt::white);
  pal.setColor(QPalette::Highlight, Qt::white);
  pal.setColor(QPalette::HighlightedText, Qt::black);
  setPalette(pal);
  // The hooks are tested when the signal comes, not here, so the owner can set or replace them
  // after construction.
  connect(this, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* current) {
    if (OnChange)
      Guard([&] { OnChange(current); });
  });
  // Qt emits this after the node has been marked expanded, so isExpanded() is already true inside
  // OnExpanding. Expanding an open node again emits nothing.
  connect(this, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* node) {
    if (OnExpanding)
      Guard([&] { OnExpanding(node); });
  });
  connect(this, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem* node) {
    if (OnCollapsed)
      Guard([&] { OnCollapsed(node); });
  });
}

// Only the pointer is kept, so the list must outlive the tree or be replaced first. The view
// cannot notice the change by itself, hence the repaint.
void TVistaTreeView::SetImages(const TImageList* images)
{
  FImages = images;
  viewport()->update();
}

void TVistaTreeView::SetImageIndex(QTreeWidgetItem* node, int index)
{
  node->setData(0, ImageRole, index);
}

void TVistaTreeView::SetSelectedIndex(QTreeWidgetItem* node, int index)
{
  node->setData(0, SelectedImageRole, index);
}

// An unset role must give -1: toInt() on the invalid value would return 0, which is a real
// picture.
int TVistaTreeView::ImageIndex(const QTreeWidgetItem* node)
{
  const QVariant v = node->data(0, ImageRole);
  return v.isValid() ? v.toInt() : -1;
}

// Without a number of its own a selected node keeps its normal picture: with image index 3 alone,
// both states show 3.
int TVistaTreeView::SelectedIndex(const QTreeWidgetItem* node)
{
  const QVariant v = node->data(0, SelectedImageRole);
  return v.isValid() ? v.toInt() : ImageIndex(node);
}

// Repeats the arithmetic of the delegate's paint. A node under a collapsed parent has no visual
// rectangle, and the result then has height 0.
QRect TVistaTreeView::LabelRect(const QTreeWidgetItem* node) const
{
  const QRect r = visualItemRect(node);
  const int x = r.left() + (FImages ? 19 : 0);
  const QString shown = TreeShownLabel(font(), node->text(0), viewport()->width() - x);
  return QRect(x, r.top(), TextWidth(font(), shown + QLatin1Char(' ')), r.height());
}

std::pair<TColor, TColor> TVistaTreeView::LabelColors(bool selected) const
{
  if (!selected)
    return {0xFFFFFF, 0xFFFFFF};
  return SelectionGradient(FFocused);
}

// A parent comes before its children, and placeholder children are in the list too. The walk is a
// std::function because a plain lambda cannot call itself by name.
QList<QTreeWidgetItem*> TVistaTreeView::AllNodes() const
{
  QList<QTreeWidgetItem*> nodes;
  std::function<void(QTreeWidgetItem*)> walk = [&](QTreeWidgetItem* node) {
    nodes.append(node);
    for (int i = 0; i < node->childCount(); ++i)
      walk(node->child(i));
  };
  for (int i = 0; i < topLevelItemCount(); ++i)
    walk(topLevelItem(i));
  return nodes;
}

QTreeWidgetItem* TVistaTreeView::SelectedNode() const
{
  const QList<QTreeWidgetItem*> selected = selectedItems();
  return selected.size() == 1 ? selected.first() : nullptr;
}

// Toggling goes through setExpanded, so the keyboard runs the same OnExpanding and OnCollapsed
// hooks as the mouse. Modifier keys are not looked at.
void TVistaTreeView::keyPressEvent(QKeyEvent* e)
{
  const bool toggleKey = e->key() == Qt::Key_Space || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
  if (toggleKey) {
    // The key is taken either way, so no character reaches anything else.
    if (QTreeWidgetItem* node = SelectedNode(); node && node->childCount() > 0)
      node->setExpanded(!node->isExpanded());
    e->accept();
    return;
  }
  QTreeWidget::keyPressEvent(e);
}

// update() only schedules the repaint, which then finds the new flag and picks the focused
// gradient for the selected label.
void TVistaTreeView::focusInEvent(QFocusEvent* e)
{
  FFocused = true;
  viewport()->update();
  QTreeWidget::focusInEvent(e);
}

void TVistaTreeView::focusOutEvent(QFocusEvent* e)
{
  FFocused = false;
  viewport()->update();
  QTreeWidget::focusOutEvent(e);
}

// The base class is not called, as it would judge the drag by the item model's own data formats.
// The source is null when the drag comes from another application, so OnDragOver must cope with
// that.
void TVistaTreeView::dragEnterEvent(QDragEnterEvent* e)
{
  if (OnDragOver && OnDragOver(e->source(), itemAt(e->position().toPoint())))
    e->acceptProposedAction();
  else
    e->ignore();
}

void TVistaTreeView::dragMoveEvent(QDragMoveEvent* e)
{
  QTreeWidgetItem* node = itemAt(e->position().toPoint());
  if (OnDragOver && OnDragOver(e->source(), node))
    e->acceptProposedAction();
  else
    e->ignore();
}

void TVistaTreeView::dropEvent(QDropEvent* e)
{
  QTreeWidgetItem* node = itemAt(e->position().toPoint());
  // The drop position is put to OnDragOver once more, so OnDragDrop runs only for a node the owner
  // accepts at that moment. Both hooks must be set.
  if (OnDragOver && OnDragDrop && OnDragOver(e->source(), node)) {
    e->acceptProposedAction();
    OnDragDrop(e->source(), node);
  } else {
    e->ignore();
  }
}

// --- The drive tree ---

const TImageList& DriveTreeImages()
{
  // Built once, at the first call. The order of the appends is the picture number that nodes
  // store, so a new picture belongs at the end.
  static const TImageList images = [] {
    TImageList list;
    const QColor folder(246, 205, 92);
    list.append(FolderPicture(false, folder));                                   // 0 folder
    list.append(DrivePicture(QColor(170, 178, 190), QColor(60, 200, 60))); // 1 fixed disk
    {
      QImage cd = Canvas();
      QPainter p(&cd);
      p.setRenderHint(QPainter::Antialiasing, true);
      p.setPen(QPen(QColor(110, 120, 135), 1));
      p.setBrush(QColor(220, 226, 236));
      p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
      // The hub takes the key colour, so the hole is see-through like the background.
      p.setBrush(QColor(255, 0, 255));
      p.drawEllipse(QRectF(6, 6, 4, 4));
      list.append(cd); // 2 CD-ROM
    }
    {
      QImage net = DrivePicture(QColor(150, 170, 200), QColor(60, 200, 60));
      QPainter p(&net);
      p.setPen(QPen(QColor(60, 80, 120), 1));
      p.drawLine(8, 12, 8, 15);
      p.drawLine(3, 15, 13, 15);
      list.append(net); // 3 network drive
    }
    {
      QImage usb = Canvas();
      QPainter p(&usb);
      p.setRenderHint(QPainter::Antialiasing, true);
      p.setPen(QPen(QColor(70, 80, 95), 1));
      p.setBrush(QColor(90, 120, 170));
      p.drawRoundedRect(QRectF(3.5, 5.5, 9, 9), 1, 1);
      p.setBrush(QColor(200, 205, 212));
      p.drawRect(QRectF(5.5, 1.5, 5, 4));
      list.append(usb); // 4 removable drive
    }
    list.append(FolderPicture(true, folder)); // 5 open folder
    return list;
  }();
  return images;
}

// Climbs from the node to its root and puts each text in front: "anna/", then "home/anna/", then
// "/home/anna/".
QString GetTreeNodePath(const QTreeWidgetItem* node)
{
  QString path;
  for (const QTreeWidgetItem* n = node; n; n = n->parent()) {
    const QString text = n->text(0);
    path.prepend(text.endsWith(QLatin1Char('/')) ? text : text + QLatin1Char('/'));
  }
  return path;
}

namespace {

void AddPlaceholder(QTreeWidgetItem* node)
{
  auto* child = new QTreeWidgetItem(node);
  child->setText(0, QString::fromLatin1(PlaceholderText));
}

} // namespace

// Clearing deletes the old nodes, so pointers to them must not be kept, and OnChange may run with
// null as the current node goes.
void FillDriveTree(TVistaTreeView& tree)
{
  tree.clear();
  for (const TDriveRoot& root : DriveRoots()) {
    auto* node = new QTreeWidgetItem(&tree);
    node->setText(0, root.Path);
    TVistaTreeView::SetImageIndex(node, root.Picture);
    TVistaTreeView::SetSelectedIndex(node, root.Picture);
    AddPlaceholder(node);
  }
}

// Children are built detached and added in one call, so the view is told once instead of per
// folder. Existing children stay, so a second call would list the folders twice. Each child gets a
// placeholder without a look into the folder, so an empty one also shows an expand button at
// first.
void AddSubFolders(TVistaTreeView& tree, QTreeWidgetItem* node)
{
  Q_UNUSED(tree);
  if (!node)
    return;
  QList<QTreeWidgetItem*> children;
  for (const QString& name : ListSubFolders(GetTreeNodePath(node), true)) {
    auto* child = new QTreeWidgetItem;
    child->setText(0, name);
    TVistaTreeView::SetImageIndex(child, 0);
    TVistaTreeView::SetSelectedIndex(child, 0);
    AddPlaceholder(child);
    children.append(child);
  }
  node->addChildren(children);
}

bool SelectTreeNode(QTreeWidget& tree, const QString& text)
{
  QTreeWidgetItemIterator it(&tree);
  for (; *it; ++it) {
    if ((*it)->text(0) != text)
      continue;
    // setCurrentItem runs the change handlers before it returns, so the flag has to be cleared
    // before it.
    DocuTreeActive = false;
    tree.setCurrentItem(*it);
    (*it)->setExpanded(true);
    tree.scrollToItem(*it);
    return true;
  }
  return false;
}

// The walk starts at the root whose text is exactly "/", even if the folder lies on a volume that
// has a root node of its own.
bool SelectTreePath(TVistaTreeView& tree, const QString& folder)
{
  if (folder.isEmpty() || !folder.startsWith(QLatin1Char('/')) || tree.topLevelItemCount() == 0)
    return false;
  QTreeWidgetItem* node = nullptr;
  for (int i = 0; i < tree.topLevelItemCount(); ++i)
    if (tree.topLevelItem(i)->text(0) == QLatin1String("/"))
      node = tree.topLevelItem(i);
  if (!node)
    return false;
  auto choose = [&tree](QTreeWidgetItem* n) {
    tree.setCurrentItem(n);
    // For a closed node this runs OnExpanding before it returns, so the loop below finds real
    // children. An open node keeps the children it has.
    n->setExpanded(true);
    tree.scrollToItem(n);
  };
  choose(node);
  // Empty parts are skipped: "/home//anna/" gives "home" and "anna", and "/" gives none, so only
  // the root is chosen.
  for (const QString& part : folder.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
    QTreeWidgetItem* next = nullptr;
    for (int i = 0; i < node->childCount() && !next; ++i)
      if (node->child(i)->text(0) == part)
        next = node->child(i);
    if (!next)
      return false;
    node = next;
    choose(node);
  }
  return true;
}
