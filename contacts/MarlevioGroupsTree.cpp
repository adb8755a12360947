/*
 * Holds the groups as tree nodes and paints each row itself. A node's text is the raw text of its
 * group or member: SetGroups puts it in, Groups reads it out unchanged for saving, and it is split
 * into name, picture or place only while painting. TGroupPos values translate between nodes and
 * indexes, so a place can be named without a pointer that SetGroups would invalidate. Drag events
 * pass through OnDragOver and OnDragDrop, and without these handlers no drop changes the tree.
 */
#include "MarlevioGroupsTree.h"

#include "Guard.h"
#include "RowHeightDelegate.h"
#include "VistaDraw.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QSet>

namespace {

// These are QRgb values with red in the high byte, the reverse of a TColor. Their alpha byte is
// zero, which does no harm because QColor's constructor from QRgb ignores alpha and makes the
// colour opaque.
constexpr QRgb GroupSelectedTop = 0xCBEFDE, GroupSelectedBottom = 0x98DEBD;
constexpr QRgb GroupExpandedTop = 0xFFD698, GroupExpandedBottom = 0xFFC070;
constexpr QRgb GroupTop = 0xD9E9FF, GroupBottom = 0xB1D3FF;
constexpr QRgb MemberSelectedFrom = 0xCBCFD5, MemberSelectedTo = 0xEAEAEA;
constexpr QRgb MemberRule = 0xCBCFD5;
constexpr QRgb DimText = 0x4B5E7C;

// A long group, contact or place name ends in "..." four pixels before the row's edge.
void DrawTextAt(QPainter& p, int x, int y, const QString& text, const QFont& font, QRgb colour)
{
  p.setFont(font);
  p.setPen(QColor(colour));
  // The limit comes from the paint device and not from the row's rectangle, so the painter must
  // draw on an image exactly as wide as the row. For an image 200 wide the limit is 195.
  DrawTextLine(p, x, y, text, p.device()->width() - 1 - 4);
}

} // namespace

TMarlevioGroupsTree::TMarlevioGroupsTree(QWidget* parent) : TGuarded<QTreeWidget>(parent)
{
  setHeaderHidden(true);
  setColumnCount(1);
  // Qt adds no branch column and no indentation, because PaintGroupRow draws across the full width
  // and sets the member rows in by itself.
  setRootIsDecorated(false);
  setIndentation(0);
  setItemsExpandable(true);
  setExpandsOnDoubleClick(false);
  // Qt measures one row and uses its height for the rest, so group and member rows must stay
  // equally high.
  setUniformRowHeights(true);
  setItemDelegate(new TRowHeightDelegate(RowHeight, this));
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setFrameShape(QFrame::NoFrame);
  setDragEnabled(true);
  setAcceptDrops(true);
  setDragDropMode(QAbstractItemView::DragDrop);
  setDropIndicatorShown(false);
  setFont(TahomaFont(8));
  QPalette pal = palette();
  pal.setColor(QPalette::Base, Qt::white);
  setPalette(pal);
}

void TMarlevioGroupsTree::ReadGroupsFile(const QString& aFileName)
{
  // The file is read completely before the tree changes, so a failure keeps the tree.
  const TGroupList groups = LoadGroupsFile(aFileName);
  SetGroups(groups);
}

// The leading :: is needed: inside the class the plain name would find this one-argument method
// and not the free function that writes the file.
void TMarlevioGroupsTree::SaveGroupsFile(const QString& aFileName) const
{
  ::SaveGroupsFile(aFileName, Groups());
}

TGroupList TMarlevioGroupsTree::Groups() const
{
  TGroupList groups;
  for (int g = 0; g < topLevelItemCount(); ++g) {
    const QTreeWidgetItem* node = topLevelItem(g);
    TGroupNode group{node->text(0), {}};
    for (int m = 0; m < node->childCount(); ++m)
      group.Members.append(node->child(m)->text(0));
    groups.append(group);
  }
  return groups;
}

void TMarlevioGroupsTree::SetGroups(const TGroupList& groups)
{
  // Expansion is remembered by group text, since the nodes are about to be deleted. A group whose
  // text changed comes back closed, and if two groups share a text, one open group opens both.
  QSet<QString> expanded;
  for (int g = 0; g < topLevelItemCount(); ++g)
    if (topLevelItem(g)->isExpanded())
      expanded.insert(topLevelItem(g)->text(0));
  clear();
  QList<QTreeWidgetItem*> nodes;
  for (const TGroupNode& group : groups) {
    auto* node = new QTreeWidgetItem(QStringList{group.Text});
    // Group rows can take a drop but cannot be dragged; member rows can do both.
    node->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDropEnabled);
    for (const QString& m : group.Members) {
      auto* member = new QTreeWidgetItem(QStringList{m});
      member->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled);
      node->addChild(member);
    }
    nodes.append(node);
  }
  addTopLevelItems(nodes);
  // This must follow addTopLevelItems, because setExpanded has no effect on an item that is not
  // yet in a tree.
  for (QTreeWidgetItem* node : nodes)
    if (expanded.contains(node->text(0)))
      node->setExpanded(true);
}

// Gives {group, member} for a member and {group, -1} for a group, so the second member of the
// first group is {0, 1}. The casts are there only because Qt's index functions take non-const
// pointers; nothing is changed.
TGroupPos TMarlevioGroupsTree::PosOf(const QTreeWidgetItem* node) const
{
  if (!node)
    return {};
  if (const QTreeWidgetItem* parent = node->parent())
    return {indexOfTopLevelItem(const_cast<QTreeWidgetItem*>(parent)), parent->indexOfChild(const_cast<QTreeWidgetItem*>(node))};
  return {indexOfTopLevelItem(const_cast<QTreeWidgetItem*>(node)), -1};
}

QTreeWidgetItem* TMarlevioGroupsTree::NodeAt(TGroupPos pos) const
{
  QTreeWidgetItem* group = pos.Group >= 0 ? topLevelItem(pos.Group) : nullptr;
  // A group position ends here with the group's node, and a group index past the end with null. A
  // member index past the end gives null from child below.
  if (!group || !pos.IsMember())
    return group;
  return group->child(pos.Member);
}

QTreeWidgetItem* TMarlevioGroupsTree::SelectedNode() const
{
  const QList<QTreeWidgetItem*> items = selectedItems();
  return items.isEmpty() ? nullptr : items.first();
}

void TMarlevioGroupsTree::SelectPos(TGroupPos pos)
{
  QTreeWidgetItem* node = NodeAt(pos);
  // The selection is cleared before the node is checked, so a position without a node leaves
  // nothing selected.
  clearSelection();
  if (!node)
    return;
  // A member's row is hidden while its group is closed, so the group is opened before scrolling to
  // it.
  if (node->parent())
    node->parent()->setExpanded(true);
  setCurrentItem(node);
  node->setSelected(true);
  scrollToItem(node);
}

void TMarlevioGroupsTree::PaintGroupRow(QPainter& p, const QRect& rect, const QTreeWidgetItem* node,
                                        bool selected) const
{
  if (rect.isEmpty() || !node)
    return;
  // The row is painted into an image of its own size, which gives DrawTextAt the right device
  // width and local coordinates starting at 0. A new QImage has undefined content, hence the white
  // fill.
  QImage row(rect.size(), QImage::Format_RGB32);
  row.fill(Qt::white);
  QPainter b(&row);
  const QRect r(0, 0, rect.width(), rect.height());
  const QFont normal = TahomaFont(8);
  const QFont bold = TahomaFont(8, true);
  if (!node->parent()) {
    const bool expanded = node->isExpanded();
    if (selected)
      FillGradientV(b, r, QColor(GroupSelectedTop), QColor(GroupSelectedBottom));
    else if (expanded)
      FillGradientV(b, r, QColor(GroupExpandedTop), QColor(GroupExpandedBottom));
    else
      FillGradientV(b, r, QColor(GroupTop), QColor(GroupBottom));
    const QString text = node->text(0);
    DrawTextAt(b, 22, 2, GroupName(text), bold, selected || expanded ? 0x000000 : DimText);
    DrawTextAt(b, 22, 16, GroupMemberCountText(node->childCount()), normal, selected ? 0x000000 : DimText);
    DrawTransparent(b, QPoint(2, 2), KeyedResImage(QStringLiteral("GRPIMAG_%1").arg(GroupPicture(text))));
  } else {
    if (selected)
      FillGradientH(b, QRect(10, 0, r.width() - 10, r.height()), QColor(MemberSelectedFrom), QColor(MemberSelectedTo));
    b.setPen(QColor(MemberRule));
    b.drawLine(10, 0, 10, r.height() - 1);
    const QTreeWidgetItem* parent = node->parent();
    const bool lastMember = parent->indexOfChild(const_cast<QTreeWidgetItem*>(node)) == parent->childCount() - 1;
    const bool lastOfTree = lastMember && indexOfTopLevelItem(const_cast<QTreeWidgetItem*>(parent)) == topLevelItemCount() - 1;
    // The last member of a group has no bottom line when another group row follows. With groups of
    // two and three members, the line is missing only under the second member of the first group;
    // the very last row of the tree has one.
    if (!lastMember || lastOfTree)
      b.drawLine(10, r.height() - 1, r.width() - 1, r.height() - 1);
    const TMemberFields f = MemberFields(node->text(0));
    const QRgb colour = selected ? 0x000000 : DimText;
    DrawTextAt(b, 22, 1, f.Name, bold, colour);
    DrawTextAt(b, 22, 15, f.Place, normal, colour);
  }
  b.end();
  p.drawImage(rect.topLeft(), row);
}

void TMarlevioGroupsTree::drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
  const bool selected = selectionModel() && selectionModel()->isSelected(index);
  // The row spans the viewport from its left edge, whatever rectangle Qt worked out for the cell.
  PaintGroupRow(*painter, QRect(0, option.rect.top(), viewport()->width(), option.rect.height()),
                itemFromIndex(index), selected);
}

void TMarlevioGroupsTree::dragEnterEvent(QDragEnterEvent* e)
{
  // Every drag is accepted on entry, because Qt sends move events only to a widget that accepted
  // the enter event. The real decision is made for each position in dragMoveEvent.
  e->acceptProposedAction();
}

void TMarlevioGroupsTree::dragMoveEvent(QDragMoveEvent* e)
{
  // The answer starts as no, so a missing OnDragOver refuses the drop.
  bool accept = false;
  Guard([&] { accept = OnDragOver && OnDragOver(e->source(), e->position().toPoint()); });
  if (accept)
    e->acceptProposedAction();
  else
    e->ignore();
}

void TMarlevioGroupsTree::dropEvent(QDropEvent* e)
{
  // The drop is ours to decide; Qt's own move of the dragged row never runs.
  e->setDropAction(Qt::IgnoreAction);
  // Plain accept keeps the IgnoreAction set above; acceptProposedAction would put the proposed
  // action back, and a source view that removes its rows after a move would then do so.
  e->accept();
  Guard([&] {
    // OnDragOver is asked again for the final position, so OnDragDrop runs only where a drop is
    // allowed at that moment.
    if (OnDragDrop && OnDragOver && OnDragOver(e->source(), e->position().toPoint()))
      OnDragDrop(e->source(), e->position().toPoint(), e->mimeData());
  });
}

void TMarlevioGroupsTree::focusInEvent(QFocusEvent* e)
{
  QTreeWidget::focusInEvent(e);
  FFocused = true;
  viewport()->update();
}

void TMarlevioGroupsTree::focusOutEvent(QFocusEvent* e)
{
  QTreeWidget::focusOutEvent(e);
  FFocused = false;
  viewport()->update();
}

void TMarlevioGroupsTree::resizeEvent(QResizeEvent* e)
{
  QTreeWidget::resizeEvent(e);
  horizontalScrollBar()->hide();
}
