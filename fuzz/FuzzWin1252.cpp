// The Windows-1252 codec of every record string: any byte string reads and writes back
// unchanged, and any text becomes one byte per character; fitting a text to the code page
// gives one it holds whole.

#include "FuzzSupport.h"

#include "Win1252.h"

#include <QString>

namespace {

void Check(const QByteArray& input)
{
  const QString text = FromWin1252(input);
  FUZZ_CHECK_EQ(text.size(), input.size());
  FUZZ_CHECK_EQ(ToWin1252(text), input);

  // The same bytes taken as UTF-16 text, lone surrogates included.
  const QString any(reinterpret_cast<const QChar*>(input.constData()), input.size() / 2);
  const QByteArray encoded = ToWin1252(any);
  qsizetype codePoints = 0;
  for (qsizetype i = 0; i < any.size(); ++i, ++codePoints)
    if (any[i].isHighSurrogate() && i + 1 < any.size() && any[i + 1].isLowSurrogate())
      ++i;
  FUZZ_CHECK_EQ(encoded.size(), codePoints);
  // What the code page can hold survives; everything else became "?", which is stable.
  FUZZ_CHECK_EQ(ToWin1252(FromWin1252(encoded)), encoded);
  for (qsizetype i = 0, b = 0; i < any.size(); ++i, ++b) {
    const bool pair = any[i].isHighSurrogate() && i + 1 < any.size() && any[i + 1].isLowSurrogate();
    const char32_t cp = pair ? QChar::surrogateToUcs4(any[i], any[i + 1]) : any[i].unicode();
    if (pair)
      ++i;
    if (encoded[b] != '?')
      FUZZ_CHECK_EQ(char32_t(Win1252Char(static_cast<unsigned char>(encoded[b])).unicode()), cp);
  }

  // Fitted text is stored without loss, fitting it again changes nothing, and a text the
  // code page holds whole comes back as it was, nothing counted.
  TWin1252Fit fit;
  const QString fitted = FitToWin1252(any, &fit);
  FUZZ_CHECK_EQ(FromWin1252(ToWin1252(fitted)), fitted);
  TWin1252Fit again;
  FUZZ_CHECK_EQ(FitToWin1252(fitted, &again), fitted);
  FUZZ_CHECK_EQ(again.Replaced, 0);
  TWin1252Fit plain;
  FUZZ_CHECK_EQ(FitToWin1252(text, &plain), text);
  FUZZ_CHECK_EQ(plain.Replaced, 0);
}

} // namespace

MARLEVIO_FUZZ_TARGET(Check)
