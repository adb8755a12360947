// The letter's pages: BuildPages of a three-page business letter (heads, footer on every
// page, the body spread over three pages), the three pages as pictures, the preview of a
// one-page letter as the letter window shows it, one page saved as BMP and as PNG, and
// the PDF save of three pages (JPEG encoding and the document). Targets: BuildPages
// <= 150 ms, PDF save <= 400 ms, the preview <= 200 ms, a saved BMP or PNG page <= 500 ms.
#include "MarlevioLetter.h"
#include "MarlevioLetterPanel.h"
#include "Services.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// The letter window asks for the printers; the timing needs none.
class TNoPrinters final : public IPrinters {
public:
  QStringList PrinterNames() override { return {}; }
  QString PrinterDescription(const QString&) override { return {}; }
  int DefaultPrinterIndex() override { return -1; }
  QPagedPaintDevice* PrintTarget(const QString&, const QString&) override { return nullptr; }
  bool EditPrinterProperties(QWidget*, const QString&) override { return false; }
};

void FillLetter(TMarlevioLetter& letter, int paragraphs = 36)
{
  letter.FStyle = sBusiness;
  letter.FromData.Firma = QStringLiteral("Hansen Büro GmbH");
  letter.FromData.Name = QStringLiteral("Karla Hansen");
  letter.FromData.Street = QStringLiteral("Lindenweg 4");
  letter.FromData.Place = QStringLiteral("24103 Kiel");
  letter.FromData.Phone = QStringLiteral("0431 12345");
  letter.FromData.Mail = QStringLiteral("post@hansen-buero.de");
  letter.FromData.BankName = QStringLiteral("Förde Sparkasse");
  letter.FromData.BankCode = QStringLiteral("21050170");
  letter.ShowAdditionalText = true;
  letter.AdditionalText = QStringLiteral("Geschäftsführerin: Karla Hansen");
  letter.LetterAdress = {QStringLiteral("Firma Berg"), QStringLiteral("Herr Jens Berg"), QStringLiteral("Hafenstraße 1"),
                         QStringLiteral("20457 Hamburg")};
  letter.LetterSubject = QStringLiteral("Angebot");
  letter.LetterHeadLines[4] = QStringLiteral("15.12.2026");
  // About two and a half pages of paragraphs of three to four lines.
  for (int i = 0; i < paragraphs; ++i)
    letter.LetterLines << QStringLiteral("Absatz %1: Wir danken Ihnen für Ihre Anfrage und bieten Ihnen die gewünschten "
                                         "Leistungen zu den folgenden Bedingungen an, die wir gern im Einzelnen mit Ihnen "
                                         "besprechen.")
                              .arg(i);
}

void BuildPagesOfABusinessLetter(benchmark::State& state)
{
  TMarlevioLetter letter;
  FillLetter(letter);
  for (auto _ : state) {
    letter.BuildPages();
    if (letter.FPagesCount != 3)
      state.SkipWithError("not three pages");
  }
}

void ThreePagesAsPictures(benchmark::State& state)
{
  TMarlevioLetter letter;
  FillLetter(letter);
  for (auto _ : state) {
    letter.BuildPages();
    for (int i = 1; i <= letter.FPagesCount; ++i)
      benchmark::DoNotOptimize(letter.Page(i).constBits());
  }
}

// What the letter window does when its preview is asked for: the pages built, the first
// painted and scaled into the preview.
void PreviewOfAOnePageLetter(benchmark::State& state)
{
  TMarlevioLetterPanel panel;
  FillLetter(panel, 6);
  for (auto _ : state) {
    panel.CreatePreView();
    if (panel.FPagesCount != 1)
      state.SkipWithError("not one page");
  }
}

void SavedPage(benchmark::State& state, TLetterFileKind kind, const char* name)
{
  QTemporaryDir dir;
  TMarlevioLetter letter;
  FillLetter(letter, 6);
  for (auto _ : state) {
    state.PauseTiming();
    letter.BuildPages();
    state.ResumeTiming();
    QString error;
    if (!letter.WritePages(dir.filePath(QString::fromLatin1(name)), kind, &error))
      state.SkipWithError(qPrintable(error));
  }
}

void SavedBmpPage(benchmark::State& state)
{
  SavedPage(state, TLetterFileKind::Bmp, "Brief.bmp");
}

void SavedPngPage(benchmark::State& state)
{
  SavedPage(state, TLetterFileKind::Png, "Brief.png");
}

void PdfSaveOfThreePages(benchmark::State& state)
{
  QTemporaryDir dir;
  TMarlevioLetter letter;
  FillLetter(letter);
  for (auto _ : state) {
    state.PauseTiming();
    letter.BuildPages();
    state.ResumeTiming();
    QString error;
    if (!letter.WritePages(dir.filePath(QStringLiteral("Brief.pdf")), TLetterFileKind::Pdf, &error))
      state.SkipWithError(qPrintable(error));
  }
}

} // namespace

BENCHMARK(BuildPagesOfABusinessLetter)->Unit(benchmark::kMillisecond);
BENCHMARK(ThreePagesAsPictures)->Unit(benchmark::kMillisecond);
BENCHMARK(PreviewOfAOnePageLetter)->Unit(benchmark::kMillisecond);
BENCHMARK(SavedBmpPage)->Unit(benchmark::kMillisecond);
BENCHMARK(SavedPngPage)->Unit(benchmark::kMillisecond);
BENCHMARK(PdfSaveOfThreePages)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  TNoPrinters printers;
  TServices services = Services();
  services.Printers = &printers;
  const TScopedServices scope(services);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
