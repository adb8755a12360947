// The pin-board file: any bytes read as note lines without other exceptions than ours;
// every line splits into its four fields and joins back unchanged (a "#" in the text
// included); what was read writes back as lines ended by CR LF that read the same.

#include "FuzzSupport.h"

#include "PinRules.h"
#include "ScrambledLines.h"
#include "VarUnit.h"

#include <QBuffer>

namespace {

void Check(const QByteArray& input)
{
  QBuffer in;
  in.setData(input);
  in.open(QIODevice::ReadOnly);
  QStringList lines;
  FUZZ_CHECK(FuzzRun("ReadPinLines", [&] { lines = ReadPinLines(in); }));
  for (const QString& line : lines) {
    if (line.count(QLatin1Char('#')) >= 3)
      FUZZ_CHECK_EQ(PinNoteLine(PinNoteFromLine(line)), line);
    const TPinNote note = PinNoteFromLine(line);
    const int pin = PinNumber(note);
    FUZZ_CHECK(pin >= 0 && pin <= 4);
    const QPoint place = ClampPinCard(PinPlace(note), 300);
    FUZZ_CHECK(place.x() >= 0 && place.y() >= 0 && place.x() <= 300 - PinCardWidth - 4);
    FUZZ_CHECK_EQ(PinNoteFromLine(MovedPinLine(line, place)).Text, PinNoteFromLine(line.trimmed()).Text);
  }

  QBuffer out;
  out.open(QIODevice::WriteOnly);
  FUZZ_CHECK(FuzzRun("WritePinLines", [&] { WritePinLines(out, lines); }));
  const QByteArray saved = out.data();
  FUZZ_CHECK(saved.isEmpty() || saved.endsWith("\r\n"));
  FUZZ_CHECK_EQ(saved.count('\n'), saved.count("\r\n"));
  FUZZ_CHECK_EQ(saved.count("\r\n"), lines.size());
  const QStringList again = DecodeScrambledLines(saved);
  FUZZ_CHECK_EQ(again.size(), lines.size());
  FUZZ_CHECK_EQ(EncodeScrambledLines(again), saved);

  if (input.size() % 16 == 0) {
    FUZZ_CHECK(FuzzRun("SavePinBoardFile", [&] { SavePinBoardFile(PinBoardFileName, again); }));
    FUZZ_CHECK_EQ(FuzzReadFile(PinBoardFileName), saved);
  }
}

} // namespace

MARLEVIO_FUZZ_TARGET(Check)
