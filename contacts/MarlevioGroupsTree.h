#pragma once

// The groups tree of the contacts tab: a group row per group (picture, bold name, member
// count) and under it one row per member (bold name over the place). The tree holds the
// groups while the program runs; the main window changes it, reads the groups file into
// it at start and saves it at exit. Drops are decided by the main window (OnDragOver,
// OnDragDrop); the contact list's drag carries the dragged row's ID.

#include "GroupRules.h"
#include "VistaControl.h"

#include <QTreeWidget>

#include <functional>

class TMarlevioGroupsTree : public TGuarded<QTreeWidget> {
  Q_OBJECT

public:
  static constexpr int RowHeight = 32;
  // The MIME type of the contact list's drag: the dragged row's contact ID as text.
  static constexpr char ContactMimeType[] = "application/x-marlevio-contact-id";

  explicit TMarlevioGroupsTree(QWidget* parent = nullptr);

  // Replaces the tree by the file (the five default groups for a missing file).
  void ReadGroupsFile(const QString& aFileName);
  // Writes the whole tree, atomically; a failure leaves the old file and throws.
  void SaveGroupsFile(const QString& aFileName) const;

  TGroupList Groups() const;
  // Replaces every node; expanded groups stay expanded when their text stays.
  void SetGroups(const TGroupList& groups);
  int GroupCount() const { return topLevelItemCount(); }
  QTreeWidgetItem* GroupNode(int g) const { return topLevelItem(g); }
  // Group and member index of a node (-1, -1 for none).
  TGroupPos PosOf(const QTreeWidgetItem* node) const;
  QTreeWidgetItem* NodeAt(TGroupPos pos) const;
  QTreeWidgetItem* SelectedNode() const;
  void SelectPos(TGroupPos pos);
  bool Focused() const { return FFocused; }

  // One row drawn into rect, as the tree paints it (tests paint into an image).
  void PaintGroupRow(QPainter& p, const QRect& rect, const QTreeWidgetItem* node, bool selected) const;

  // The main window's drop rules: accept answers whether a drop from source may land at
  // the viewport point; drop carries it out (the MIME data of the drag beside).
  std::function<bool(QObject* source, const QPoint& pos)> OnDragOver;
  std::function<void(QObject* source, const QPoint& pos, const QMimeData* data)> OnDragDrop;

protected:
  void drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  void drawBranches(QPainter*, const QRect&, const QModelIndex&) const override {}
  void dragEnterEvent(QDragEnterEvent* e) override;
  void dragMoveEvent(QDragMoveEvent* e) override;
  void dropEvent(QDropEvent* e) override;
  void focusInEvent(QFocusEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;

private:
  bool FFocused = false;
};
