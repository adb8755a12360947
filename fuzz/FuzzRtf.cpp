// The RTF reader and the plain-text decoding of the documents preview: any bytes read
// without an exception, the text is never longer than the input, and the group depth
// that is kept stays bounded however deep the input nests.

#include "FuzzSupport.h"

#include "RtfReader.h"

#include <QGuiApplication>
#include <QTextDocument>

namespace {

void Check(const QByteArray& input)
{
  QTextDocument doc;
  TRtfStats stats;
  FUZZ_CHECK(FuzzRun("ReadRtf", [&] { stats = ReadRtf(input, doc); }));
  FUZZ_CHECK(doc.toPlainText().size() <= input.size());
  FUZZ_CHECK(stats.MaxDepth <= RtfMaxDepth);
  // The same bytes as a text file, cut or whole.
  for (const bool truncated : {false, true}) {
    const QString text = DecodePlainText(input, truncated);
    FUZZ_CHECK(text.size() <= input.size());
  }
}

} // namespace

// The reader lays text out in fonts, so this target needs a GUI application (offscreen)
// instead of the plain one of the record targets.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
  qputenv("QT_QPA_PLATFORM", "offscreen");
  static QGuiApplication app(*argc, *argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  Check(FuzzBytes(data, size));
  return 0;
}
