// The documents tab as a user walks it, on a real X server (xvfb-run, xcb): a click on the
// tab, on a folder of the tree, on a JPEG and on an RTF file of the list (each previewed),
// then the thumbnail window opened from its tool button. Pictures of each step go to
// <build>/screenshots/documents-*.png.
#include "FakeServices.h"
#include "MainWindowOnX.h"
#include "MarlevioDocuTree.h"
#include "MarlevioPreView.h"
#include "MarlevioThumbs.h"
#include "MarlevioUnit.h"
#include "TestMain.h"
#include "ThumbsViewer.h"
#include "UnderXvfb.h"
#include "VarUnit.h"
#include "VistaFilesListView.h"
#include "VistaMenu.h"
#include "VistaToolBar.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The sizes below derive from w and h, so landscape and portrait pictures get the same scene.
// Missing folders are created and an existing file is replaced.
void Photo(const QString& path, int w, int h, const QColor& sky)
{
  QImage image(w, h, QImage::Format_RGB32);
  QPainter p(&image);
  QLinearGradient g(0, 0, 0, h);
  g.setColorAt(0, sky);
  g.setColorAt(1, QColor(240, 220, 160));
  p.fillRect(image.rect(), g);
  p.setBrush(QColor(60, 140, 70));
  p.setPen(Qt::NoPen);
  // The ellipse is wider than the picture and runs off its lower edge, so only its top shows, as a
  // hill: at 1600x1200 it spans x -400 to 2000 and y 800 to 2000.
  p.drawEllipse(QRect(-w / 4, h * 2 / 3, w * 3 / 2, h));
  p.setBrush(QColor(250, 210, 60));
  // Both sides use w / 8, which keeps the sun round in either orientation.
  p.drawEllipse(QRect(w * 3 / 4, h / 8, w / 8, w / 8));
  // The painter would otherwise stay active on the image until the function returns, after the
  // save.
  p.end();
  QDir().mkpath(QFileInfo(path).path());
  image.save(path, "JPG", 90);
}

void Write(const QString& path, const QByteArray& bytes)
{
  QDir().mkpath(QFileInfo(path).path());
  QFile f(path);
  f.open(QIODevice::WriteOnly | QIODevice::Truncate);
  f.write(bytes);
}

void ClickNode(QTreeWidget& tree, QTreeWidgetItem* node)
{
  // Scrolling comes first because the click position is in viewport coordinates and has to lie
  // inside the visible part.
  tree.scrollToItem(node);
  QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, tree.visualItemRect(node).center());
}

// Clicks the first row whose column 0 equals the name exactly. It does not scroll, so the row must
// already be in view. A missing name fails the test but lets it run on.
void ClickRow(TVistaFilesListView& list, const QString& name)
{
  for (int i = 0; i < list.RowCount(); ++i)
    if (list.topLevelItem(i)->text(0) == name) {
      QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualItemRect(list.topLevelItem(i)).center());
      return;
    }
  ADD_FAILURE() << "no row " << name.toStdString();
}

using DocumentsEndToEnd = TOrganizerWalk;

TEST_F(DocumentsEndToEnd, PreviewAJpegAndAnRtfThenTheThumbnails)
{
  const QString area = TestHome() + "/Documents/Marlevio/Dokumente/";
  // Leftovers of an earlier run would upset the exact row and thumbnail counts below.
  QDir(area).removeRecursively();
  const QColor skies[] = {QColor(90, 150, 220), QColor(200, 120, 90), QColor(120, 90, 200), QColor(60, 170, 190),
                          QColor(230, 160, 60), QColor(110, 200, 120)};
  // Even i gives landscape, odd i portrait: i = 0 writes "Strand 1.jpg" at 1600x1200, i = 1
  // "Strand 2.jpg" at 1200x1600.
  for (int i = 0; i < 6; ++i)
    Photo(area + QStringLiteral("Bilder/Urlaub/Strand %1.jpg").arg(i + 1), i % 2 ? 1200 : 1600, i % 2 ? 1600 : 1200, skies[i]);
  // The umlauts are RTF hex escapes (\'fc is ü, \'df is ß), \cf1 picks the blue of the colour
  // table, and \fs counts half points, so \fs36 is 18 pt.
  Write(area + "Bilder/Urlaub/Brief an Anna.rtf",
        "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red30\\green60\\blue140;}"
        "\\f0\\fs36{\\b\\cf1 Urlaubsgr\\'fc\\'dfe}\\par\\fs24 Liebe Anna,\\par\\par wir sind gut angekommen. "
        "Das Wetter ist {\\i herrlich}, das Meer {\\ul warm}.\\par\\par Viele Gr\\'fc\\'dfe\\par Hans}");
  Write(area + "Bilder/Urlaub/Notizen.txt", "Sonnencreme\nHandtücher\nBücher\n");

  TFormMarlevio form;
  ASSERT_TRUE(StartMainWindowOnX(form, fake, {.Tab = 3, .SettleMs = 100}));
  SnapWidget(form, "documents-1-tab.png");

  QTreeWidgetItem* bilder = nullptr;
  QTreeWidgetItem* urlaub = nullptr;
  for (QTreeWidgetItem* n : form.TreeViewDocuments->AllNodes()) {
    if (n->text(0) == "Bilder")
      bilder = n;
    if (n->text(0) == "Urlaub")
      urlaub = n;
  }
  // Both nodes are dereferenced below, so the test stops here if either was not found.
  ASSERT_TRUE(bilder && urlaub);
  bilder->setExpanded(true);
  ClickNode(*form.TreeViewDocuments, urlaub);
  EXPECT_EQ(form.ListViewDocuments->Directory(), area + "Bilder/Urlaub/");
  // Six photos, the letter and the text file.
  EXPECT_EQ(form.ListViewDocuments->RowCount(), 8);

  ClickRow(*form.ListViewDocuments, "Strand 1.jpg");
  EXPECT_EQ(form.DocumentsPreView->PreFile(), area + "Bilder/Urlaub/Strand 1.jpg");
  EXPECT_TRUE(form.DocumentsPreView->PreViewOK());
  SnapWidget(form, "documents-2-jpeg.png");

  ClickRow(*form.ListViewDocuments, "Brief an Anna.rtf");
  EXPECT_TRUE(form.DocumentsPreView->PreViewOK());
  SnapWidget(form, "documents-3-rtf.png");
  SnapWidget(*form.DocumentsPreView, "documents-3-rtf-preview.png");

  // The thumbnail window from its tool button; the runner shows it as the program does.
  bool built = false;
  // The handler must be queued before the click that opens the dialog. It plays the user, and its
  // return value is the dialog's result.
  fake.Dialogs.Push([&](QDialog& d) {
    auto& thumbs = dynamic_cast<TFormThumbsViewer&>(d);
    thumbs.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&thumbs));
    thumbs.activateWindow();
    QTest::qWait(50);
    // Waits for the thumbnails before counting them and sending keys. Only the six JPEGs count,
    // not the other two files in the folder.
    built = thumbs.CVThumbsView->WaitForBuild(StateDeadlineMs);
    EXPECT_EQ(thumbs.CVThumbsView->ThumbsCount(), 6);
    QTest::keyClick(thumbs.CVThumbsView, Qt::Key_Right);
    QTest::keyClick(thumbs.CVThumbsView, Qt::Key_Right);
    SnapWidget(thumbs, "documents-4-thumbnails.png");
    thumbs.reject();
    return int(MR::Cancel);
  });
  form.Timer1Timer();
  TVistaCommandButton* thumbsButton = form.VToolBarDocuFiles->FToolButton[2];
  QTest::mouseClick(thumbsButton, Qt::LeftButton, {}, thumbsButton->rect().center());
  // Still false if the handler never ran or the build missed its deadline.
  EXPECT_TRUE(built);
  EXPECT_EQ(fake.Dialogs.Shown, QStringList({"FormThumbsViewer"}));
}

} // namespace
