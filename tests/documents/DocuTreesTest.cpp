// The documents tree, the drive tree and the file list as widgets, offscreen.
#include "DocumentsTestSupport.h"
#include "FakeServices.h"
#include "MarlevioDocuTree.h"
#include "VarUnit.h"
#include "VistaFilesListView.h"
#include "VistaTreeView.h"
#include "KVT_Utils.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Looks at direct children only and compares the text exactly, including case. Returns null when
// no child matches.
QTreeWidgetItem* Child(QTreeWidgetItem* node, const QString& text)
{
  for (int i = 0; i < node->childCount(); ++i)
    if (node->child(i)->text(0) == text)
      return node->child(i);
  return nullptr;
}

// Top-level items have no parent item to ask, so they are searched through the tree itself. Null
// when there is no match.
QTreeWidgetItem* Top(QTreeWidget& tree, const QString& text)
{
  for (int i = 0; i < tree.topLevelItemCount(); ++i)
    if (tree.topLevelItem(i)->text(0) == text)
      return tree.topLevelItem(i);
  return nullptr;
}

QStringList Texts(const QList<QTreeWidgetItem*>& nodes)
{
  QStringList texts;
  for (const QTreeWidgetItem* n : nodes)
    texts << n->text(0);
  return texts;
}

} // namespace

TEST(DocuTree, TopFoldersPicturesHiddenFoldersAndLinkLoops)
{
  ResetArea();
  QDir().mkpath(AreaRoot() + "Projekte/Alpha");
  // Neither this hidden folder nor the one made inside Bilder may appear in the list of nodes
  // below.
  QDir().mkpath(AreaRoot() + ".cache/x");
  QDir().mkpath(AreaRoot() + "Bilder/.thumbs");
  // A link back to a parent would make the tree endless.
  MakeLink(AreaRoot() + "Projekte", AreaRoot() + "Projekte/Alpha/zurück");
  TMarlevioDocuTree tree;
  tree.SetDirectory(AreaRoot());
  // Each parent comes directly before its children, as Projekte before Alpha. The link "zurück" is
  // missing under Alpha, which is what keeps the tree finite.
  EXPECT_EQ(Texts(tree.AllNodes()), QStringList({"Bilder", "Entwürfe", "Formulare", "Kontakte", "Korrespondenz",
                                                 "Papierkorb", "Projekte", "Alpha"}));
  // Bilder and Papierkorb have pictures of their own. Projekte, another top folder, has 0 both
  // normally and when selected, while Alpha below it changes from 0 to 1.
  EXPECT_EQ(TVistaTreeView::ImageIndex(Top(tree, "Bilder")), 2);
  EXPECT_EQ(TVistaTreeView::ImageIndex(Top(tree, "Papierkorb")), 7);
  QTreeWidgetItem* projekte = Top(tree, "Projekte");
  QTreeWidgetItem* alpha = Child(projekte, "Alpha");
  EXPECT_EQ(TVistaTreeView::ImageIndex(projekte), 0);
  EXPECT_EQ(TVistaTreeView::SelectedIndex(projekte), 0);
  EXPECT_EQ(TVistaTreeView::ImageIndex(alpha), 0);
  EXPECT_EQ(TVistaTreeView::SelectedIndex(alpha), 1);
  // The folder is put together from the tree's directory and the texts on the way down, and ends
  // with a slash.
  EXPECT_EQ(tree.NodeFolder(alpha), AreaRoot() + "Projekte/Alpha/");
  EXPECT_EQ(TMarlevioDocuTree::NodeLevel(alpha), 1);
  EXPECT_EQ(TMarlevioDocuTree::NodeLevel(projekte), 0);
  // Filling the tree selects nothing by itself.
  EXPECT_EQ(tree.SelectedCount(), 0);

  // Space on a selected folder with sub-folders expands it, a second Space collapses it.
  tree.show();
  tree.setFocus();
  tree.setCurrentItem(projekte);
  QTest::keyClick(&tree, Qt::Key_Space);
  EXPECT_TRUE(projekte->isExpanded());
  QTest::keyClick(&tree, Qt::Key_Space);
  EXPECT_FALSE(projekte->isExpanded());
  // Below the top: the open picture while expanded, the closed one again after.
  projekte->setExpanded(true);
  tree.setCurrentItem(alpha);
  QTest::keyClick(&tree, Qt::Key_Return); // no children: nothing
  // Being the current node is not enough for the open picture: Alpha has no children and was not
  // expanded, so it keeps 0.
  EXPECT_EQ(TVistaTreeView::ImageIndex(alpha), 0);
}

TEST(DocuTree, LabelIsPaintedOnlyAsWideAsItsText)
{
  ResetArea();
  TMarlevioDocuTree tree;
  tree.resize(300, 200);
  tree.SetDirectory(AreaRoot());
  tree.show();
  tree.setCurrentItem(Top(tree, "Bilder"));
  // The label's rectangle comes from the tree itself, so the two samples below hold for whatever
  // font the machine has.
  const QRect label = tree.LabelRect(Top(tree, "Bilder"));
  const QImage shot = tree.viewport()->grab().toImage();
  const auto [from, to] = tree.LabelColors(true);
  Q_UNUSED(to);
  // Sampled on the label's top line, where the first of the two colours has to stand.
  EXPECT_EQ(shot.pixelColor(label.left() + 1, label.top()), TColorToQColor(from));
  // Four pixels to the right of the label the background is white again, so the selection does not
  // fill the whole row.
  EXPECT_EQ(shot.pixelColor(label.right() + 4, label.center().y()), QColor(Qt::white));
}

// A folder name wider than the tree ends in "..." at the tree's right edge, its selection
// ending with it; rows have room for the line and its descenders.
TEST(DocuTree, LongNamesEndInDotsAtTheTreesEdge)
{
  ResetArea();
  ASSERT_TRUE(QDir(AreaRoot()).mkpath(QStringLiteral("Bilder/Jägerprüfung Großgörschen gegenüber Pöppelbüttel Qualität")));
  TMarlevioDocuTree tree;
  // Far too narrow for the folder name above, which forces the shortening.
  tree.resize(200, 200);
  tree.SetDirectory(AreaRoot());
  tree.show();
  QTreeWidgetItem* pictures = Top(tree, "Bilder");
  ASSERT_NE(pictures, nullptr);
  tree.expandItem(pictures);
  // The next line takes child 0 without a check, so the test must stop here if the folder is not
  // in the tree.
  ASSERT_EQ(pictures->childCount(), 1);
  QTreeWidgetItem* node = pictures->child(0);
  tree.setCurrentItem(node);
  // Lets pending layout and paint events run, so that the rectangles measured below are those of
  // the expanded tree.
  QApplication::processEvents();
  const QFontMetrics fm(tree.font());
  EXPECT_GE(tree.visualItemRect(node).height(), fm.height() + 4);

  // The last visible pixel column, since columns count from 0.
  const int edge = tree.viewport()->width() - 1;
  const QRect label = tree.LabelRect(node);
  EXPECT_LE(label.right(), edge);
  const QImage shot = tree.viewport()->grab().toImage();
  // Text ink on white, left of the edge; the selection ends with the label.
  int ink = -1;
  // Goes through every pixel of the label and on to the edge, and keeps the rightmost column
  // holding a dark one. The start value -1 remains if nothing dark is found, and the first check
  // after the loop then fails.
  for (int y = label.top(); y <= label.bottom(); ++y)
    for (int x = label.left() + 1; x <= edge; ++x)
      if (qGray(shot.pixel(x, y)) < 0x60)
        ink = std::max(ink, x);
  EXPECT_GT(ink, label.left());
  EXPECT_LE(ink, edge - 2);
  // Together with the line above this leaves a band of 16 columns. In a viewport 200 pixels wide
  // edge is 199, and the last ink must lie between 182 and 197: close to the edge, but not
  // touching it.
  EXPECT_GT(ink, edge - 2 - 16);
}

TEST(DriveTree, RootsPathsAndTheWalkToAFolder)
{
  ResetArea();
  TVistaTreeView tree;
  tree.SetImages(&DriveTreeImages());
  // Children are read only when a node opens. takeChildren hands over ownership of the old ones,
  // so they must be deleted here; without this the placeholder would stay beside the real folders.
  tree.OnExpanding = [&](QTreeWidgetItem* node) {
    qDeleteAll(node->takeChildren());
    AddSubFolders(tree, node);
  };
  FillDriveTree(tree);
  QTreeWidgetItem* root = Top(tree, "/");
  ASSERT_TRUE(root);
  EXPECT_EQ(GetTreeNodePath(root), "/");
  // Before it is first expanded the root holds a single dummy child with the text "y", which gives
  // the node something to expand.
  EXPECT_EQ(root->childCount(), 1);
  EXPECT_EQ(root->child(0)->text(0), "y");
  // No node gives an empty path, so the result for a tree without a current item can be used as it
  // is.
  EXPECT_EQ(GetTreeNodePath(nullptr), "");
  // A mount point as a root node: its path ends with one "/".
  auto* home = new QTreeWidgetItem(&tree);
  home->setText(0, "/home");
  auto* anna = new QTreeWidgetItem(home);
  anna->setText(0, "anna");
  EXPECT_EQ(GetTreeNodePath(home), "/home/");
  EXPECT_EQ(GetTreeNodePath(anna), "/home/anna/");
  // Deleting the item also deletes its child and takes it out of the tree, so the walk below finds
  // only the real root.
  delete home;

  // The start-up walk: "/", then each component under the node chosen before; hidden
  // folders are in the drive tree.
  QDir().mkpath(OutsideRoot() + ".versteckt/innen");
  // Set here so that the check after SelectTreeNode has something to see cleared.
  DocuTreeActive = true;
  EXPECT_TRUE(SelectTreePath(tree, OutsideRoot() + ".versteckt/innen/"));
  EXPECT_EQ(GetTreeNodePath(tree.currentItem()), OutsideRoot() + ".versteckt/innen/");
  EXPECT_EQ(TVistaTreeView::ImageIndex(tree.currentItem()), 0);
  EXPECT_FALSE(SelectTreePath(tree, OutsideRoot() + "gibt-es-nicht/"));
  // A walk that fails does not go back to where it started: the current node is the last folder
  // that was found, here the outside folder itself.
  EXPECT_EQ(GetTreeNodePath(tree.currentItem()), OutsideRoot());
  // The walk begins at "/", so a path without a leading slash is refused.
  EXPECT_FALSE(SelectTreePath(tree, "relativ/"));
  // SelectTreeNode finds the first node by its text and clears the flag.
  EXPECT_TRUE(SelectTreeNode(tree, "innen"));
  EXPECT_FALSE(DocuTreeActive);
  EXPECT_FALSE(SelectTreeNode(tree, "nirgends"));
}

TEST(FilesList, DirectoryRowsColoursAndLegendSize)
{
  ResetArea();
  const QString dir = OutsideRoot() + "liste";
  WriteFile(dir + "/brief.doc", QByteArray(1536, 'x'));
  WriteFile(dir + "/setup.exe", QByteArray(1023, 'x'));
  WriteFile(dir + "/foto.JPG", QByteArray(1 << 20, 'x'));
  WriteFile(dir + "/paket.zip", "z");
  WriteFile(dir + "/daten.xyz", "d");
  // A folder among the files, which must be missing from the captions below.
  QDir().mkpath(dir + "/unterordner");
  TVistaFilesListView list;
  list.SetDirectory(dir);
  EXPECT_EQ(list.Directory(), dir + "/");
  // The same folder with and without a final slash gives the same stored directory, so one slash
  // is added only where it is missing.
  list.SetDirectory(dir + "/");
  EXPECT_EQ(list.Directory(), dir + "/");
  // This sorted order fixes the row numbers used from here on: 0 is brief.doc and 4 is setup.exe.
  EXPECT_EQ(list.Captions(), QStringList({"brief.doc", "daten.xyz", "foto.JPG", "paket.zip", "setup.exe"}));
  // 1536 / 1024 = 1.5, shown with two decimals; the 1023 bytes of setup.exe are one short of the
  // first KB.
  EXPECT_EQ(list.topLevelItem(0)->text(1), "1.50 KB");
  EXPECT_EQ(list.topLevelItem(2)->text(1), "1.00 MB");
  EXPECT_EQ(list.topLevelItem(4)->text(1), "1023 Byte");
  // The 2 stands for the single bytes of paket.zip and daten.xyz; the sum is 1051137. It is taken
  // from exact sizes, not from the rounded texts in the column.
  EXPECT_EQ(ListedFilesSize(list), 1536 + 1023 + (1 << 20) + 2);
  const struct {
    int row;
    QRgb color;
  } colours[] = {{0, 0x007100}, {1, 0x000000}, {2, 0x750075}, {3, 0x717100}, {4, 0x004080}};
  for (const auto& c : colours) {
    SCOPED_TRACE(c.row);
    // rgb() also carries the alpha byte, which the mask removes so that the plain colour values in
    // the table can be compared.
    EXPECT_EQ(list.RowTextColor(list.topLevelItem(c.row), false).rgb() & 0xFFFFFF, c.color);
    EXPECT_EQ(list.RowTextColor(list.topLevelItem(c.row), true), QColor(Qt::black));
  }
  list.SetDirectory("");
  EXPECT_EQ(list.RowCount(), 0);
  EXPECT_EQ(list.Directory(), "");
  // A folder that does not exist leaves the directory empty, just like the empty text before it.
  list.SetDirectory(dir + "/weg/");
  EXPECT_EQ(list.Directory(), "");
}

TEST(FilesList, DoubleClickOpensOnlyAnExistingFile)
{
  ResetArea();
  TFakeServices fake;
  WriteFile(OutsideRoot() + "a.txt", "a");
  TVistaFilesListView list;
  list.SetDirectory(OutsideRoot());
  // The caption is found regardless of case, yet the shell gets the name as it is on disk.
  list.SelectCaption("A.TXT", true);
  list.DblClick();
  EXPECT_EQ(fake.Shell.Files, QStringList({OutsideRoot() + "a.txt"}));
  EXPECT_TRUE(fake.Messages.Boxes.empty());
  // No program for the file's type: the user is told, not left wondering.
  fake.Shell.Result = false;
  // The shell is still called and records the file, but its failure now brings up one message box.
  list.DblClick();
  ASSERT_EQ(fake.Messages.Boxes.size(), 1u);
  EXPECT_EQ(fake.Messages.Last().Text, ShellFileFailedText(OutsideRoot() + "a.txt"));
  fake.Shell.Result = true;
  QFile::remove(OutsideRoot() + "a.txt");
  list.DblClick();
  // Two calls from the first two double clicks. The row is still listed after the file is deleted,
  // but the third double click no longer reaches the shell.
  EXPECT_EQ(fake.Shell.Files.size(), 2);
}

TEST(FilesList, EnterAndExitAreFocusMovesInsideTheWindow)
{
  ResetArea();
  QWidget window;
  auto* list = new TVistaFilesListView(&window);
  auto* other = new QLineEdit(&window);
  list->move(0, 0);
  other->move(0, 300);
  int enters = 0, exits = 0;
  list->OnEnter = [&] { ++enters; };
  list->OnExit = [&] { ++exits; };
  window.show();
  window.activateWindow();
  // The focus events are made by hand and sent directly, so the result does not depend on whether
  // the offscreen platform really gives the window focus.
  QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
  QApplication::sendEvent(list, &in);
  QFocusEvent out(QEvent::FocusOut, Qt::MouseFocusReason);
  QApplication::sendEvent(list, &out);
  EXPECT_EQ(enters, 1);
  EXPECT_EQ(exits, 1);
  // A message box takes the focus from the window, and gives it back on closing.
  QFocusEvent away(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
  QApplication::sendEvent(list, &away);
  QFocusEvent back(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
  QApplication::sendEvent(list, &back);
  // Both counters stay at 1: focus changes whose reason is the window itself being activated or
  // left do not count as entering or leaving the list.
  EXPECT_EQ(enters, 1);
  EXPECT_EQ(exits, 1);
}
