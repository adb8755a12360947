// The preview panel: what it draws for pictures, texts and other files, and the one error
// box of a picture without a reader.
#include "DocumentsTestSupport.h"
#include "Errors.h"
#include "FakeServices.h"
#include "MarlevioPreView.h"
#include "KVT_Utils.h"
#include "PictureSamples.h"

#include <QApplication>
#include <QEnterEvent>
#include <QImage>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

void WriteImage(const QString& path, int w, int h, const QColor& color)
{
  QDir().mkpath(QFileInfo(path).path());
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(color);
  ASSERT_TRUE(image.save(path));
}

bool HasGreyText(const QImage& area)
{
  for (int y = area.height() - 40; y < area.height() - 1; ++y)
    for (int x = 1; x < area.width() - 1; ++x)
      if (qGray(area.pixel(x, y)) < 235)
        return true;
  return false;
}

class PreView : public ::testing::Test {
protected:
  void SetUp() override { ResetArea(); }
  TFakeServices fake;
  TMarlevioPreView view;
  QString Dir() const { return OutsideRoot(); }
};

} // namespace

TEST_F(PreView, PicturesAreCentredAndNeverEnlarged)
{
  EXPECT_EQ(TMarlevioPreView::PictureRect(QSize(400, 300)), QRect(0, 29, 148, 111));
  EXPECT_EQ(TMarlevioPreView::PictureRect(QSize(50, 40)), QRect(49, 64, 50, 40));
  WriteImage(Dir() + "gross.jpg", 1600, 1200, QColor(200, 30, 30));
  view.SetPreFile(Dir() + "gross.jpg");
  EXPECT_TRUE(view.PreViewOK());
  const QImage& area = view.AreaImage();
  EXPECT_EQ(area.pixelColor(74, 28), QColor(Qt::white));
  EXPECT_GT(area.pixelColor(74, 84).red(), 150);
  EXPECT_LT(area.pixelColor(74, 84).green(), 80);
  EXPECT_EQ(view.toolTip(), "gross.jpg");
  WriteImage(Dir() + "klein.png", 50, 40, QColor(30, 30, 200));
  view.SetPreFile(Dir() + "klein.png");
  EXPECT_EQ(view.AreaImage().pixelColor(48, 84), QColor(Qt::white));
  EXPECT_EQ(view.AreaImage().pixelColor(50, 84), QColor(30, 30, 200));
}

TEST_F(PreView, TextsOtherFilesAndMissingOnes)
{
  WriteFile(Dir() + "notiz.T", "Eine Notiz");
  view.SetPreFile(Dir() + "notiz.T");
  EXPECT_TRUE(view.PreViewOK()); // ".T" is part of ".TXT.RTF"
  WriteFile(Dir() + "Makefile", "all:");
  view.SetPreFile(Dir() + "Makefile");
  EXPECT_FALSE(view.PreViewOK());
  EXPECT_EQ(view.PreFile(), Dir() + "Makefile");
  EXPECT_TRUE(HasGreyText(view.AreaImage())); // "Keine Vorschau möglich"
  view.SetShowAllFiles(true);
  view.SetPreFile(Dir() + "Makefile");
  EXPECT_FALSE(HasGreyText(view.AreaImage()));
  EXPECT_TRUE(view.Showing());
  view.SetPreFile(Dir() + "fehlt.txt");
  EXPECT_EQ(view.PreFile(), "");
  EXPECT_FALSE(view.Showing());
  EXPECT_EQ(view.toolTip(), "");
  // A file another program holds exclusively is not read.
  const int holder = ::open(QFile::encodeName(Dir() + "notiz.T").constData(), O_RDONLY);
  ASSERT_EQ(::flock(holder, LOCK_EX), 0);
  view.SetPreFile(Dir() + "notiz.T");
  EXPECT_EQ(view.PreFile(), "");
  ::close(holder);
}

TEST_F(PreView, ADamagedPictureIsReportedOncePerChoice)
{
  WriteFile(Dir() + "scan.png", "no png inside");
  WriteFile(Dir() + "brief.txt", "Text");
  EXPECT_THROW(view.SetPreFile(Dir() + "scan.png"), EInvalidGraphic);
  EXPECT_FALSE(view.PreViewOK());
  // The focus leaves the list and comes back: no second error.
  view.SetPreFile("");
  EXPECT_NO_THROW(view.SetPreFile(Dir() + "scan.png"));
  EXPECT_NO_THROW(view.SetPreFile(Dir() + "scan.png"));
  // Another file chosen in between: choosing the picture again reports it again.
  view.SetPreFile(Dir() + "brief.txt");
  EXPECT_THROW(view.SetPreFile(Dir() + "scan.png"), EInvalidGraphic);
}

// Every kind the picture list names opens in the preview; the kinds no reader here
// decodes are no pictures to it: "Keine Vorschau möglich" instead of an error box.
TEST_F(PreView, EveryPictureKindOfTheListOpens)
{
  const QStringList kinds = QString::fromLatin1(PictureExtensions).split('.', Qt::SkipEmptyParts);
  ASSERT_FALSE(kinds.isEmpty());
  for (const QString& kind : kinds) {
    SCOPED_TRACE(kind.toStdString());
    const QString file = Dir() + "bild." + kind.toLower();
    const QSize size = WritePictureSample(file);
    ASSERT_TRUE(size.isValid()) << "a listed kind without a sample here";
    view.SetPreFile("");
    EXPECT_NO_THROW(view.SetPreFile(file));
    EXPECT_TRUE(view.PreViewOK());
    const QRect drawn = TMarlevioPreView::PictureRect(size);
    const QColor shown = view.AreaImage().pixelColor(drawn.center());
    const QColor sample = PictureSampleColor();
    // JPEG may shift a channel by a step or two.
    EXPECT_NEAR(shown.red(), sample.red(), 6);
    EXPECT_NEAR(shown.green(), sample.green(), 6);
    EXPECT_NEAR(shown.blue(), sample.blue(), 6);
  }
  for (const char* kind : {"pcd", "pcx", "psd", "psp", "emf", "wmf"}) {
    SCOPED_TRACE(kind);
    const QString file = Dir() + "bild." + kind;
    WriteFile(file, "a picture no reader here decodes");
    view.SetPreFile("");
    EXPECT_NO_THROW(view.SetPreFile(file));
    EXPECT_FALSE(view.PreViewOK());
    EXPECT_TRUE(HasGreyText(view.AreaImage())); // "Keine Vorschau möglich"
  }
}

TEST_F(PreView, HighlightAndClick)
{
  view.resize(156, 210);
  view.show();
  QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
  QApplication::sendEvent(&view, &enter);
  EXPECT_TRUE(view.Entered());
  const QRgb normalTop = QColor(222, 238, 252).rgb();
  // No file: the normal colours stay.
  EXPECT_EQ(view.grab().toImage().pixel(2, 19), normalTop);
  WriteFile(Dir() + "brief.txt", "Text");
  view.SetPreFile(Dir() + "brief.txt");
  EXPECT_EQ(view.grab().toImage().pixel(2, 19), QColor(255, 252, 217).rgb());
  view.SetPreViewSelf(false);
  view.PreViewImageClick();
  EXPECT_TRUE(fake.Shell.Files.isEmpty());
  view.SetPreViewSelf(true);
  view.PreViewImageClick();
  EXPECT_EQ(fake.Shell.Files, QStringList({Dir() + "brief.txt"}));
  EXPECT_TRUE(fake.Messages.Boxes.empty());
  fake.Shell.Result = false;
  view.PreViewImageClick();
  ASSERT_EQ(fake.Messages.Boxes.size(), 1u);
  EXPECT_EQ(fake.Messages.Last().Text, ShellFileFailedText(Dir() + "brief.txt"));
}
