// The vCard reader of the contact import: any bytes read without a crash, never more
// cards than the input has room for (each needs its "BEGIN:VCARD", 11 bytes, which a
// folded line may split, so counting "BEGIN" in the raw bytes would be wrong), and no
// field longer than the input it came from.

#include "FuzzSupport.h"

#include "VCardReader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  const QByteArray input = FuzzBytes(data, size);
  QList<TVCardContact> cards;
  FUZZ_CHECK(FuzzRun("ReadVCards", [&] { cards = ReadVCards(input); }));
  FUZZ_CHECK(cards.size() * 11 <= input.size());
  for (const TVCardContact& c : cards)
    for (const QString* f : {&c.Firma, &c.Name, &c.Vorname, &c.Strasse, &c.Ort, &c.EMail, &c.Telefon, &c.Geboren})
      FUZZ_CHECK(f->size() <= input.size());
  return 0;
}
