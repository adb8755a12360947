// How two of the contacts' windows look: the drop-down lists of the contact editor that
// take typing have rows as high as the fixed ones, and the picture viewer shows a scroll
// bar only where the picture is larger than its view. Pictures of both go to
// <build>/gallery.
#include "ContactUnit.h"
#include "PreviewUnit.h"

#include "FakeServices.h"
#include "FreshDataFolder.h"
#include "TestMain.h"
#include "VarUnit.h"
#include "WheelScrollBox.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QScrollBar>

#include <gtest/gtest.h>

namespace {

void ListsAndViewerSave(const QPixmap& picture, const QString& name)
{
  const QString dir = TestBinaryDir() + QStringLiteral("/gallery");
  QDir().mkpath(dir);
  ASSERT_FALSE(picture.isNull()) << name.toStdString();
  EXPECT_TRUE(picture.save(dir + u'/' + name + QStringLiteral(".png"))) << name.toStdString();
}

// The height of the first row of the combo's list as it drops down, and a picture of
// the combo with its list below it.
int DroppedRowHeight(QComboBox* combo, QPixmap* picture = nullptr)
{
  combo->showPopup();
  QCoreApplication::processEvents();
  QAbstractItemView* view = combo->view();
  const int height = view->visualRect(view->model()->index(0, 0)).height();
  if (picture) {
    const QPixmap field = combo->grab();
    const QPixmap list = view->window()->grab();
    QPixmap both(std::max(field.width(), list.width()), field.height() + list.height());
    both.fill(Qt::white);
    QPainter p(&both);
    p.drawPixmap(0, 0, field);
    p.drawPixmap(0, field.height(), list);
    p.end();
    *picture = both;
  }
  combo->hidePopup();
  QCoreApplication::processEvents();
  return height;
}

} // namespace

TEST(ContactEditorLists, TypedListsHaveTheRowsOfTheFixedOnes)
{
  TFakeServices fake;
  ::FreshDataFolder(); // the shared one (a test file beside has its own of that name)
  CurrentContact = TContactData();
  TFormContact form;
  form.DataMode = 1;
  form.show();
  QCoreApplication::processEvents();
  const int fixed = DroppedRowHeight(form.ComboCategory);
  EXPECT_GE(fixed, 18);
  const struct {
    const char* Name;
    QComboBox* Combo;
  } lists[] = {{"Anrede", form.ComboSalut}, {"Bundesland", form.ComboState}, {"Titel", form.ComboTitle}};
  for (const auto& list : lists) {
    SCOPED_TRACE(list.Name);
    ASSERT_TRUE(list.Combo->isEditable());
    QPixmap picture;
    EXPECT_EQ(DroppedRowHeight(list.Combo, &picture), fixed);
    ListsAndViewerSave(picture, QStringLiteral("TFormContact-list-") + QString::fromLatin1(list.Name));
  }
  // Showing the editor again keeps one row height.
  form.hide();
  form.show();
  QCoreApplication::processEvents();
  EXPECT_EQ(DroppedRowHeight(form.ComboSalut), fixed);
  form.hide();
}

// Scroll bars of the viewer by the picture's size against the view, unscaled and fitted.
TEST(PictureViewerBars, OnlyWhereThePictureIsLargerThanTheView)
{
  TFakeServices fake;
  ::FreshDataFolder(); // the shared one (a test file beside has its own of that name)
  const struct {
    const char* Name;
    QSize Picture;
    int Fit;
    bool Horizontal, Vertical;
  } cases[] = {
      {"small, unscaled", {300, 200}, 3, false, false},
      {"fitted to the width", {300, 200}, 1, false, false},
      {"wide, unscaled", {2000, 200}, 3, true, false},
      {"tall, unscaled", {300, 2000}, 3, false, true},
      {"large, unscaled", {2000, 2000}, 3, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    QImage picture(c.Picture, QImage::Format_RGB32);
    picture.fill(QColor(30, 120, 200));
    PreviewFitMode = c.Fit;
    TFormPreview form;
    form.PreviewMode = 2;
    form.PreviewPicture = picture;
    form.resize(754, 600);
    form.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(form.ScrollBoxView->horizontalScrollBar()->isVisible(), c.Horizontal);
    EXPECT_EQ(form.ScrollBoxView->verticalScrollBar()->isVisible(), c.Vertical);
    if (c.Picture == QSize(300, 200) && c.Fit == 3)
      ListsAndViewerSave(form.grab(), QStringLiteral("TFormPreview-fitting-picture"));
    form.hide();
  }
}
