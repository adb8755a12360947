/*
 * Fills a tree with the sub-folders below one directory and gives each node its pictures.
 * SetDirectory stores the path and starts AddFolderNodes, which calls itself for each folder and
 * passes on one shared set of canonical paths, so that a folder gets one node at most. Picture
 * numbers are positions in the list built by TreeImages, and TopFolderPicture and the expand and
 * collapse handlers rely on that order. NodeFolder goes the other way, from a node back to its
 * folder path.
 */
#include "MarlevioDocuTree.h"

#include "FilesUnit.h"
#include "VistaDraw.h"

#include <QFileInfo>
#include <QPainter>
#include <QPainterPath>

namespace {

// Deep enough for any real folder tree, and no deeper than a link loop the canonical
// check could miss (a bind mount) can take us.
constexpr int MaxTreeDepth = 64;

// A top folder: the folder with a small sign of what it holds on its front.
QImage SignedFolder(const QColor& body, const std::function<void(QPainter&)>& sign)
{
  QImage picture = FolderPicture(false, body);
  QPainter p(&picture);
  p.setRenderHint(QPainter::Antialiasing, true);
  sign(p);
  return picture;
}

} // namespace

TMarlevioDocuTree::TMarlevioDocuTree(QWidget* parent) : TVistaTreeView(parent)
{
  SetImages(&TreeImages());
  // A top folder has no parent and keeps the picture chosen by its name; deeper nodes switch
  // between closed (0) and open (1). The selected picture is 1 in both handlers, so a selected
  // folder looks open even when it is collapsed.
  connect(this, &QTreeWidget::itemExpanded, this, [](QTreeWidgetItem* node) {
    if (node->parent()) {
      SetImageIndex(node, 1);
      SetSelectedIndex(node, 1);
    }
  });
  connect(this, &QTreeWidget::itemCollapsed, this, [](QTreeWidgetItem* node) {
    if (node->parent()) {
      SetImageIndex(node, 0);
      SetSelectedIndex(node, 1);
    }
  });
}

const TImageList& TMarlevioDocuTree::TreeImages()
{
  // Built once, on the first call. The order of the appends is the numbering: 0 closed, 1 open,
  // then 2 to 7 in the order of the names in TopFolderPicture, so both places must change
  // together.
  static const TImageList images = [] {
    const QColor yellow(246, 205, 92);
    TImageList list;
    list.append(FolderPicture(false, yellow));
    list.append(FolderPicture(true, yellow));
    // Bilder: a small landscape.
    list.append(SignedFolder(yellow, [](QPainter& p) {
      p.setPen(QPen(QColor(60, 90, 140), 1));
      p.setBrush(QColor(170, 215, 250));
      p.drawRect(QRectF(5.5, 7.5, 7, 5));
      p.setPen(Qt::NoPen);
      p.setBrush(QColor(70, 150, 70));
      QPainterPath hill;
      hill.moveTo(6, 12);
      hill.lineTo(8.5, 9);
      hill.lineTo(12, 12);
      hill.closeSubpath();
      p.drawPath(hill);
    }));
    // Entwürfe: a pencil.
    list.append(SignedFolder(yellow, [](QPainter& p) {
      p.setPen(QPen(QColor(200, 80, 40), 2));
      p.drawLine(QPointF(6, 12.5), QPointF(12, 7.5));
    }));
    // Formulare: lines of a form.
    list.append(SignedFolder(yellow, [](QPainter& p) {
      p.setPen(QPen(QColor(70, 80, 100), 1));
      p.setBrush(Qt::white);
      p.drawRect(QRectF(5.5, 7.5, 7, 6));
      p.drawLine(QPointF(7, 9.5), QPointF(11, 9.5));
      p.drawLine(QPointF(7, 11.5), QPointF(11, 11.5));
    }));
    // Kontakte: a person.
    list.append(SignedFolder(yellow, [](QPainter& p) {
      p.setPen(Qt::NoPen);
      p.setBrush(QColor(50, 100, 170));
      p.drawEllipse(QRectF(7.5, 7, 3, 3));
      p.drawRoundedRect(QRectF(6, 10.5, 6, 3), 1.5, 1.5);
    }));
    // Korrespondenz: an envelope.
    list.append(SignedFolder(yellow, [](QPainter& p) {
      p.setPen(QPen(QColor(90, 90, 110), 1));
      p.setBrush(Qt::white);
      p.drawRect(QRectF(5.5, 8.5, 8, 5));
      p.drawLine(QPointF(5.5, 8.5), QPointF(9.5, 11.5));
      p.drawLine(QPointF(13.5, 8.5), QPointF(9.5, 11.5));
    }));
    // Papierkorb: a bin.
    list.append(SignedFolder(QColor(200, 205, 212), [](QPainter& p) {
      p.setPen(QPen(QColor(80, 85, 95), 1));
      p.setBrush(QColor(150, 155, 165));
      p.drawRect(QRectF(6.5, 8.5, 5, 5));
      p.drawLine(QPointF(5.5, 7.5), QPointF(12.5, 7.5));
    }));
    return list;
  }();
  return images;
}

int TMarlevioDocuTree::TopFolderPicture(const QString& name)
{
  // The position plus 2 is the picture number: "Entwürfe" is at position 1 and gives 3. The
  // comparison is exact, so "bilder" falls through to the plain folder.
  static const char* const names[] = {"Bilder", "Entwürfe", "Formulare", "Kontakte", "Korrespondenz", "Papierkorb"};
  for (int i = 0; i < 6; ++i)
    if (name == QString::fromUtf8(names[i]))
      return i + 2;
  return 0;
}

void TMarlevioDocuTree::SetDirectory(const QString& value)
{
  // With updates off, clearing and refilling are painted once at the end. clear() deletes the
  // nodes, so no node pointer may be kept across this call.
  setUpdatesEnabled(false);
  clear();
  FDirectory = value.isEmpty() ? QString() : WithTrailingSlash(value);
  QSet<QString> seen;
  if (!FDirectory.isEmpty()) {
    const QString root = CanonicalExistingPath(FDirectory);
    if (!root.isEmpty()) {
      // The root itself counts as reached, so a link inside that leads back to it gets no node.
      seen.insert(root);
      AddFolderNodes(FDirectory, nullptr, seen, 0);
    }
  }
  setUpdatesEnabled(true);
}

void TMarlevioDocuTree::AddFolderNodes(const QString& folder, QTreeWidgetItem* parent, QSet<QString>& seen, int depth)
{
  // Top folders are made at depth 0, so the deepest nodes have level 63.
  if (depth >= MaxTreeDepth)
    return;
  const QString dir = WithTrailingSlash(folder);
  for (const QString& name : ListSubFolders(dir, false)) {
    const QString path = dir + name;
    // The canonical path serves only the duplicate check; the node keeps the name and path it was
    // reached by. It is empty when the folder has vanished since it was listed.
    const QString canonical = CanonicalExistingPath(path);
    // A link back to a folder already shown would make the tree endless.
    if (canonical.isEmpty() || seen.contains(canonical))
      continue;
    seen.insert(canonical);
    auto* node = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(this);
    node->setText(0, name);
    if (parent) {
      SetImageIndex(node, 0);
      SetSelectedIndex(node, 1);
    } else {
      const int picture = TopFolderPicture(name);
      SetImageIndex(node, picture);
      SetSelectedIndex(node, picture);
    }
    AddFolderNodes(path, node, seen, depth + 1);
  }
}

QString TMarlevioDocuTree::NodeFolder(const QTreeWidgetItem* node) const
{
  if (!node || FDirectory.isEmpty())
    return QString();
  // FDirectory is either empty or ends with "/", so the node path can simply be appended.
  return FDirectory + GetTreeNodePath(node);
}

int TMarlevioDocuTree::NodeLevel(const QTreeWidgetItem* node)
{
  int level = 0;
  // Counts the ancestors; a null node gives 0, the same as a top folder.
  for (const QTreeWidgetItem* n = node ? node->parent() : nullptr; n; n = n->parent())
    ++level;
  return level;
}
