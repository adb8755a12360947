#pragma once

// The folder tree look shared by the drive tree and the documents tree: node pictures
// from an image list the owner gives, the label painted on a gradient only as wide as its
// text while selected, Space and Enter toggling the selected node. The drive tree's
// routines (drives, sub-folders, the walk to a folder) are free functions below.

#include "VistaControl.h"
#include "VistaDefs.h"

#include <QTreeWidget>

#include <functional>

class TVistaTreeView : public TGuarded<QTreeWidget> {
  Q_OBJECT

public:
  explicit TVistaTreeView(QWidget* parent = nullptr);

  // The pictures the nodes' indexes point into (not owned).
  void SetImages(const TImageList* images);
  const TImageList* Images() const { return FImages; }

  static void SetImageIndex(QTreeWidgetItem* node, int index);
  static void SetSelectedIndex(QTreeWidgetItem* node, int index);
  static int ImageIndex(const QTreeWidgetItem* node);
  static int SelectedIndex(const QTreeWidgetItem* node);

  bool Focused() const { return FFocused; }
  // The node's label area as painted: the text and one blank, from the label's left.
  QRect LabelRect(const QTreeWidgetItem* node) const;
  // The colours of a label: white, or the selection gradient (focused or not).
  std::pair<TColor, TColor> LabelColors(bool selected) const;

  // Every node from the top down, collapsed ones included.
  QList<QTreeWidgetItem*> AllNodes() const;
  int SelectedCount() const { return int(selectedItems().size()); }
  QTreeWidgetItem* SelectedNode() const;

  // The events the main window handles.
  std::function<void(QTreeWidgetItem*)> OnChange;
  std::function<void(QTreeWidgetItem*)> OnExpanding;
  std::function<void(QTreeWidgetItem*)> OnCollapsed;
  // Drag and drop from the file lists: accept the drag over a node (null: none there).
  std::function<bool(QObject* source, QTreeWidgetItem* node)> OnDragOver;
  std::function<void(QObject* source, QTreeWidgetItem* node)> OnDragDrop;

protected:
  void keyPressEvent(QKeyEvent* e) override;
  void focusInEvent(QFocusEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;
  void dragEnterEvent(QDragEnterEvent* e) override;
  void dragMoveEvent(QDragMoveEvent* e) override;
  void dropEvent(QDropEvent* e) override;

private:
  const TImageList* FImages = nullptr;
  bool FFocused = false;
};

// --- The drive tree ---

// A 16 x 16 folder, closed or open, in the body colour on the key colour magenta.
QImage FolderPicture(bool open, const QColor& body);

// The pictures of the drive tree: 0 folder, 1 fixed disk or RAM disk, 2 CD-ROM, 3 network
// drive, 4 removable drive, 5 open folder; drawn in code.
const TImageList& DriveTreeImages();

// The path of a node: the texts from the top down, each followed by "/" (a root "/" only
// once): "/", "/home/", "/home/anna/". Empty for no node.
QString GetTreeNodePath(const QTreeWidgetItem* node);
// "/" and every mounted real file system as root nodes, each with its volume picture and
// a placeholder child "y" so that it shows an expand button.
void FillDriveTree(TVistaTreeView& tree);
// The sub-folders of a node (hidden ones too, sorted by name) as children with picture 0
// and a placeholder each. The caller removes the placeholder first.
void AddSubFolders(TVistaTreeView& tree, QTreeWidgetItem* node);
// Selects the first node (top-down order) whose text equals text, expands it and scrolls
// to it; DocuTreeActive is cleared first. False when there is none.
bool SelectTreeNode(QTreeWidget& tree, const QString& text);
// Opens the drive tree at a folder: the root "/", then each component of the path as a
// child of the node chosen before (expanding loads the children). False as soon as a
// component is not found; the nodes chosen so far stay selected.
bool SelectTreePath(TVistaTreeView& tree, const QString& folder);
