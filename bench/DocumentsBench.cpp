// The documents tab on large folders: a folder of 10,000 files listed with its legend, the
// thumbnail of a 1600 x 1200 and of a 12-megapixel JPEG, and a grid of 1,000 JPEG
// thumbnails built while a 10 ms timer measures how long the window's events waited.
// The files are made once in a folder under /tmp (MARLEVIO_BENCH_DOCS chooses another).
#include "RealServices.h"

#include "FilesUnit.h"
#include "KVT_Utils.h"
#include "MarlevioThumbs.h"
#include "ThumbsRender.h"
#include "VistaFilesListView.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

QString BenchRoot()
{
  const QByteArray dir = qgetenv("MARLEVIO_BENCH_DOCS");
  return dir.isEmpty() ? QStringLiteral("/tmp/marlevio-bench-documents/") : QString::fromLocal8Bit(dir) + '/';
}

// A photo-like picture (gradients and detail), so the JPEG is of a realistic size.
QImage Photo(int w, int h)
{
  QImage image(w, h, QImage::Format_RGB32);
  QPainter p(&image);
  QLinearGradient g(0, 0, w, h);
  g.setColorAt(0, QColor(30, 90, 160));
  g.setColorAt(0.5, QColor(220, 200, 120));
  g.setColorAt(1, QColor(40, 120, 60));
  p.fillRect(image.rect(), g);
  p.setPen(QColor(250, 250, 250, 120));
  for (int i = 0; i < 400; ++i)
    p.drawLine((i * 37) % w, (i * 91) % h, (i * 53) % w, (i * 17) % h);
  return image;
}

// Makes count files from the picture (or a few bytes) once; later runs reuse them.
QString Folder(const QString& name, int count, const std::function<QByteArray()>& bytes, const QString& pattern)
{
  const QString dir = BenchRoot() + name + '/';
  QDir().mkpath(dir);
  if (QDir(dir).entryList(QDir::Files).size() == count)
    return dir;
  const QByteArray content = bytes();
  for (int i = 0; i < count; ++i) {
    QFile f(dir + pattern.arg(i, 5, 10, QLatin1Char('0')));
    if (f.open(QIODevice::WriteOnly))
      f.write(content);
  }
  return dir;
}

QByteArray Jpeg(int w, int h)
{
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  Photo(w, h).save(&buffer, "JPG", 90);
  return bytes;
}

void ListTenThousandFiles(benchmark::State& state)
{
  const QString dir = Folder("list", 10000, [] { return QByteArray(1200, 'x'); }, QStringLiteral("Dokument %1.pdf"));
  TVistaFilesListView list;
  QString legend;
  for (auto _ : state) {
    list.SetDirectory(dir);
    legend = QStringLiteral("Der Ordner enthält %1 Dateien (%2)").arg(list.RowCount()).arg(FormatFileSize(ListedFilesSize(list)));
  }
  state.counters["rows"] = list.RowCount();
  benchmark::DoNotOptimize(legend);
}

void ThumbOfJpeg(benchmark::State& state)
{
  const int w = int(state.range(0));
  const int h = int(state.range(1));
  const QString dir = Folder(QStringLiteral("jpeg-%1").arg(w), 1, [&] { return Jpeg(w, h); }, QStringLiteral("foto%1.jpg"));
  const QString file = dir + QStringLiteral("foto00000.jpg");
  for (auto _ : state)
    benchmark::DoNotOptimize(RenderThumb(file, 150, 208));
}

// The grid builds 1,000 thumbnails off the window's thread; the window's events must
// never wait long. The largest gap between two ticks of a 10 ms timer is the measure.
void GridOfThousandJpegs(benchmark::State& state)
{
  const QString dir = Folder("grid", 1000, [] { return Jpeg(1600, 1200); }, QStringLiteral("bild%1.jpg"));
  // The program has drawn its window before the thumbnails open: the fonts and the
  // picture readers are loaded once here, outside the measure.
  {
    const QString warm = Folder("warm", 2, [] { return Jpeg(160, 120); }, QStringLiteral("w%1.jpg"));
    TMarlevioThumbs grid;
    grid.show();
    grid.SetDirectory(warm);
    grid.WaitForBuild(10000);
    grid.grab();
  }
  double worstGap = 0;
  double perThumb = 0;
  for (auto _ : state) {
    TMarlevioThumbs grid;
    grid.resize(860, 600);
    grid.SetThumbsSize(TThumbsSize::ts160);
    grid.show();
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 gap = 0;
    QTimer tick;
    tick.setInterval(10);
    QObject::connect(&tick, &QTimer::timeout, [&] {
      const qint64 now = clock.elapsed();
      gap = std::max(gap, now - last);
      last = now;
    });
    clock.start();
    tick.start();
    grid.SetDirectory(dir);
    while (grid.Building())
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    const qint64 total = clock.elapsed();
    worstGap = std::max(worstGap, double(gap));
    perThumb = double(total) / grid.ThumbsCount();
    state.SetIterationTime(double(total) / 1000.0);
    state.counters["items"] = grid.ThumbsCount();
  }
  state.counters["ms_per_thumb"] = perThumb;
  state.counters["worst_gap_ms"] = worstGap;
}

} // namespace

BENCHMARK(ListTenThousandFiles)->Unit(benchmark::kMillisecond);
BENCHMARK(ThumbOfJpeg)->Args({1600, 1200})->Args({4000, 3000})->Unit(benchmark::kMillisecond);
BENCHMARK(GridOfThousandJpegs)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  InstallRealServices();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
