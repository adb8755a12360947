#pragma once

// The documents tree: the folders of the documents area with the six fixed top folders
// in pictures of their own. The whole hierarchy is read when Directory is set; a folder
// already reached (by its canonical path, through a link) is not entered again.

#include "VistaTreeView.h"

#include <QSet>

class TMarlevioDocuTree : public TVistaTreeView {
  Q_OBJECT

public:
  explicit TMarlevioDocuTree(QWidget* parent = nullptr);

  QString Directory() const { return FDirectory; }
  // Rebuilds the tree from the folder (also when it is the same); no node is selected.
  void SetDirectory(const QString& value);

  // The picture of a top folder by its name: 2 to 7 for the six fixed folders, else 0.
  static int TopFolderPicture(const QString& name);
  // The eight pictures NIMGIND_0 ... NIMGIND_7: folder, open folder, Bilder, Entwürfe,
  // Formulare, Kontakte, Korrespondenz, Papierkorb; drawn in code.
  static const TImageList& TreeImages();

  // The folder of a node: Directory + its node path.
  QString NodeFolder(const QTreeWidgetItem* node) const;
  // The node's depth: 0 for a top folder.
  static int NodeLevel(const QTreeWidgetItem* node);

private:
  void AddFolderNodes(const QString& folder, QTreeWidgetItem* parent, QSet<QString>& seen, int depth);
  QString FDirectory;
};
