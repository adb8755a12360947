// PDF files of page pictures, read back by poppler: page count and size, the images
// embedded byte for byte under their page names, and failures that leave the old file.

#include "JpegPdf.h"
#include "ScratchMount.h"
#include "TestMain.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <gtest/gtest.h>


namespace {

QString RunTool(const QString& program, const QStringList& args)
{
  QProcess p;
  p.start(program, args);
  p.waitForFinished(30000);
  return QString::fromUtf8(p.readAllStandardOutput());
}

bool HavePoppler() { return !QStandardPaths::findExecutable(QStringLiteral("pdfimages")).isEmpty(); }

// A page with its number written large, so pages cannot be mixed up unnoticed.
QByteArray NumberedPage(int number, QSize size = QSize(2480, 3437))
{
  QImage page(size, QImage::Format_RGB32);
  page.fill(Qt::white);
  QPainter p(&page);
  p.setPen(QPen(Qt::black, 8));
  p.drawRect(40, 40, size.width() - 80, size.height() - 80);
  p.setFont(QFont(QStringLiteral("DejaVu Sans"), 200));
  p.drawText(page.rect(), Qt::AlignCenter, QString::number(number));
  p.end();
  return JpegBytes(page, 80);
}

QString Folder()
{
  const QString dir = TestHome() + QStringLiteral("/jpegpdf/");
  QDir().mkpath(dir);
  return dir;
}

QByteArray ReadAll(const QString& name)
{
  QFile f(name);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(JpegPdf, ThreeA4PagesHoldTheirPicturesUnchanged)
{
  if (!HavePoppler())
    GTEST_SKIP() << "poppler-utils missing";
  const QString file = Folder() + QStringLiteral("three.pdf");
  std::vector<QByteArray> pages{NumberedPage(1), NumberedPage(2), NumberedPage(3)};
  std::vector<int> progress;
  TJpegPdfOptions options;
  options.PageSize = PdfA4Points;
  options.Title = QStringLiteral("Marlevio-Brief");
  options.Progress = [&](int page, int count) {
    EXPECT_EQ(count, 3);
    progress.push_back(page);
  };
  QString error;
  ASSERT_TRUE(WriteJpegPdf(file, pages, options, &error)) << error.toStdString();
  EXPECT_EQ(progress, (std::vector<int>{0, 1, 2}));

  const QString info = RunTool(QStringLiteral("pdfinfo"), {file});
  EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+3\\n")))) << info.toStdString();
  EXPECT_TRUE(info.contains(QStringLiteral("595.28 x 841.89 pts (A4)"))) << info.toStdString();
  EXPECT_TRUE(info.contains(QStringLiteral("Marlevio-Brief")));

  // Exactly one JPEG per page, of the picture's own size.
  const QString list = RunTool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), file});
  EXPECT_EQ(list.count(QStringLiteral(" jpeg ")), 3) << list.toStdString();
  EXPECT_EQ(list.count(QStringLiteral("2480  3437")), 3) << list.toStdString();

  // What was encoded is what the file holds.
  const QString prefix = Folder() + QStringLiteral("img");
  RunTool(QStringLiteral("pdfimages"), {QStringLiteral("-j"), file, prefix});
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(ReadAll(prefix + QStringLiteral("-%1.jpg").arg(i, 3, 10, QLatin1Char('0'))), pages[size_t(i)]);
  }
  const QByteArray raw = ReadAll(file);
  for (const char* name : {"/Page1 ", "/Page2 ", "/Page3 "})
    EXPECT_TRUE(raw.contains(name)) << name;
}

TEST(JpegPdf, PageSizeFollowsThePictureAtTheResolution)
{
  if (!HavePoppler())
    GTEST_SKIP() << "poppler-utils missing";
  EXPECT_NEAR(PdfPageSizeAt(QSize(2480, 3437), 300).width(), 595.2, 0.01);
  EXPECT_NEAR(PdfPageSizeAt(QSize(2480, 3437), 300).height(), 824.88, 0.01);
  EXPECT_TRUE(PdfPageSizeAt(QSize(2480, 3437), 0).isEmpty());

  const QString file = Folder() + QStringLiteral("dpi.pdf");
  TJpegPdfOptions options;
  options.Dpi = 150;
  ASSERT_TRUE(WriteJpegPdf(file, {NumberedPage(1, QSize(300, 150))}, options));
  const QString info = RunTool(QStringLiteral("pdfinfo"), {file});
  EXPECT_TRUE(info.contains(QStringLiteral("144 x 72 pts"))) << info.toStdString();
}

TEST(JpegPdf, FailuresNameTheReasonAndKeepTheOldFile)
{
  const QString file = Folder() + QStringLiteral("old.pdf");
  {
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("old");
  }
  const struct {
    const char* Case;
    std::vector<QByteArray> Pages;
    const char* Reason;
  } cases[] = {
      {"no pages", {}, "keine Seiten"},
      {"a PNG instead of a JPEG", {NumberedPage(1, QSize(50, 50)), QByteArray("\x89PNG\r\n\x1a\n", 8)}, "Seite 2 ist kein JPEG-Bild"},
      {"an empty picture", {QByteArray()}, "Seite 1 ist kein JPEG-Bild"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Case);
    QString error;
    EXPECT_FALSE(WriteJpegPdf(file, c.Pages, {}, &error));
    EXPECT_TRUE(error.contains(QString::fromUtf8(c.Reason))) << error.toStdString();
    EXPECT_TRUE(error.contains(file));
    EXPECT_EQ(ReadAll(file), QByteArray("old"));
  }

  // A folder that cannot be written to: a read-only medium under root, else a folder
  // without write permission.
  const QString locked = Folder() + QStringLiteral("locked");
  TScratchMount mount(locked, 1 << 20);
  if (!mount.MakeUnwritable())
    GTEST_SKIP() << "root without a read-only medium writes everywhere";
  QString error;
  EXPECT_FALSE(WriteJpegPdf(locked + QStringLiteral("/x.pdf"), {NumberedPage(1, QSize(50, 50))}, {}, &error));
  EXPECT_TRUE(error.startsWith(QStringLiteral("Die PDF-Datei"))) << error.toStdString();
  EXPECT_FALSE(QFile::exists(locked + QStringLiteral("/x.pdf")));
}
