// The letter's pages: BuildPages of a three-page business letter (heads, footer on every
// page, the body spread over three pages), the three pages as pictures, and the PDF save
// of three pages (JPEG encoding and the document). Targets: BuildPages <= 150 ms, PDF
// save <= 400 ms.
#include "MarlevioLetter.h"

#include <QGuiApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

void FillLetter(TMarlevioLetter& letter)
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
  for (int i = 0; i < 36; ++i)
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
BENCHMARK(PdfSaveOfThreePages)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
