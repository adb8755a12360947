// The scan project file (*.csp): any bytes are either refused as a whole, with a German
// reason and no pages, or give 1 to 10 pages that are PNG pictures, taken in order from
// the file's page records; what was read writes back as a project that reads the same.
// Each page then goes through the strip reader as the dialog's thumbnail and PDF take it.

#include "FuzzSupport.h"

#include "PngStrips.h"
#include "ScanProject.h"

namespace {

void Check(const QByteArray& input)
{
  TScanProject read;
  FUZZ_CHECK(FuzzRun("ReadScanProject", [&] { read = ReadScanProject(input); }));
  if (!read.Error.isEmpty()) {
    FUZZ_CHECK(read.Pages.isEmpty());
    return;
  }
  FUZZ_CHECK(read.Pages.size() >= 1 && read.Pages.size() <= MaxScanPages);
  FUZZ_CHECK(read.Count >= 0 && read.Count <= 99);
  // The pages are the file's first records, one after the other behind the header.
  qsizetype at = 7;
  for (const QByteArray& page : read.Pages) {
    FUZZ_CHECK(page.startsWith(QByteArray("\x89PNG\r\n\x1a\n", 8)));
    FUZZ_CHECK(input.size() >= at + 4 + page.size());
    FUZZ_CHECK_EQ(input.mid(at + 4, page.size()), page);
    at += 4 + page.size();
    const QImage reduced = PngPageReduced(page, QSize(31, 43));
    FUZZ_CHECK(reduced.isNull() || (reduced.width() <= 31 && reduced.height() <= 43));
    FUZZ_CHECK(FuzzRun("PngPageJpeg", [&] { PngPageJpeg(page, 80); }));
  }

  const QByteArray again = ScanProjectBytes(read.Pages);
  const TScanProject back = ReadScanProject(again);
  FUZZ_CHECK(back.Error.isEmpty());
  FUZZ_CHECK_EQ(back.Pages, read.Pages);
  FUZZ_CHECK_EQ(back.Count, int(read.Pages.size()));
}

} // namespace

MARLEVIO_FUZZ_TARGET(Check)
