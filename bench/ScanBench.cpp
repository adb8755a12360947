// The multi-page scan on ten pages as a scanner gives them (A4 at 300 dpi, text lines on a
// slightly noisy paper, so the PNG data is of a realistic size): laying each on the white
// page and keeping it as PNG, writing the PDF of ten pages (target under 3 s) and opening
// a ten-page project in the dialog (target under 2 s). Files go to a folder under /tmp
// (MARLEVIO_BENCH_SCAN chooses another).
#include "RealServices.h"

#include "PDFScanUnit.h"
#include "ScanProject.h"

#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QRandomGenerator>

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

QString ScanBenchRoot()
{
  const QByteArray dir = qgetenv("MARLEVIO_BENCH_SCAN");
  return dir.isEmpty() ? QStringLiteral("/tmp/marlevio-bench-scan/") : QString::fromLocal8Bit(dir) + '/';
}

// A scanned letter: grey-white paper with noise, a letterhead and lines of "text"; in
// colour or as a scanner's grey mode gives it (24 bits with equal channels).
QImage ScannedSheet(int seed, bool grey)
{
  QImage sheet(2480, 3508, QImage::Format_RGB888);
  QRandomGenerator random(quint32(seed) + 1);
  for (int y = 0; y < sheet.height(); ++y) {
    uchar* line = sheet.scanLine(y);
    for (int x = 0; x < sheet.width() * 3; x += 3) {
      const uchar v = uchar(236 + random.bounded(12));
      line[x] = v;
      line[x + 1] = v;
      line[x + 2] = grey ? v : uchar(v - 3);
    }
  }
  QPainter p(&sheet);
  p.fillRect(200, 180, 900, 160, grey ? QColor(70, 70, 70) : QColor(40, 70, 140));
  p.setPen(QColor(30, 30, 30));
  p.setFont(QFont(QStringLiteral("DejaVu Sans"), 40));
  for (int row = 0; row < 60; ++row)
    p.drawText(220, 600 + row * 45, QStringLiteral("Zeile %1 der Seite %2: Sehr geehrte Damen und Herren, anbei die Unterlagen.").arg(row).arg(seed));
  return sheet;
}

// Ten sheets in colour (0) or grey (1), made once.
const QList<QImage>& Sheets(int grey)
{
  static QList<QImage> sheets[2];
  if (sheets[grey].isEmpty())
    for (int i = 1; i <= MaxScanPages; ++i)
      sheets[grey] << ScannedSheet(i, grey != 0);
  return sheets[grey];
}

const QList<QByteArray>& PngPages(int grey)
{
  static QList<QByteArray> pages[2];
  if (pages[grey].isEmpty())
    for (const QImage& sheet : Sheets(grey))
      pages[grey] << ScanPagePng(ScanPageBitmap(sheet));
  return pages[grey];
}

const char* Kind(int grey) { return grey ? "grey" : "colour"; }

void BM_TenPagesLaidOnThePageAsPng(benchmark::State& state)
{
  const int grey = int(state.range(0));
  Sheets(grey);
  qint64 bytes = 0;
  for (auto _ : state) {
    bytes = 0;
    for (const QImage& sheet : Sheets(grey))
      bytes += ScanPagePng(ScanPageBitmap(sheet)).size();
  }
  state.counters["png_MB"] = double(bytes) / 1e6;
  state.SetLabel(Kind(grey));
}
BENCHMARK(BM_TenPagesLaidOnThePageAsPng)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

void BM_PdfOfTenPages(benchmark::State& state)
{
  QDir().mkpath(ScanBenchRoot());
  const int grey = int(state.range(0));
  const QString file = ScanBenchRoot() + "zehn.pdf";
  PngPages(grey);
  for (auto _ : state) {
    const QString error = WriteScanPdf(file, PngPages(grey), {});
    if (!error.isEmpty())
      state.SkipWithError(error.toStdString().c_str());
  }
  state.counters["pdf_MB"] = double(QFileInfo(file).size()) / 1e6;
  state.SetLabel(Kind(grey));
}
BENCHMARK(BM_PdfOfTenPages)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

void BM_OpenTenPageProject(benchmark::State& state)
{
  QDir().mkpath(ScanBenchRoot());
  const int grey = int(state.range(0));
  const QString file = ScanBenchRoot() + "zehn.csp";
  if (!SaveScanProjectFile(file, PngPages(grey)).isEmpty()) {
    state.SkipWithError("project not written");
    return;
  }
  TFormPDFScan form;
  for (auto _ : state) {
    if (!form.LoadScanProject(file) || form.PagesCount() != MaxScanPages)
      state.SkipWithError("project not opened");
  }
  state.counters["csp_MB"] = double(QFileInfo(file).size()) / 1e6;
  state.SetLabel(Kind(grey));
}
BENCHMARK(BM_OpenTenPageProject)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

} // namespace

int main(int argc, char** argv)
{
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  InstallRealServices();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
