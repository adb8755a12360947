// The photo store "Marlevio.pcs": arbitrary bytes as the store. Entries are found by
// their lengths; a damaged stretch must be stepped over without taking the entries
// behind it along, and what a rewrite keeps must read back whole.

#include "FuzzSupport.h"

#include "FuncUnit.h"
#include "RecordFields.h"
#include "RecordTypes.h"
#include "VarUnit.h"

#include <QImage>

namespace {

void Check(const QByteArray& input)
{
  FuzzWriteFile(PhotoFileName, input);
  // The ID of an entry at the start of the data, if the data has one there.
  const QString probe = input.size() >= 11 ? GetShortString(input.constData() + 4, 6) : QStringLiteral("000001");

  QImage picture;
  bool found = false;
  const bool read = FuzzRun("LoadPhoto", [&] { found = LoadPhoto(probe, picture); });
  if (read) {
    FUZZ_CHECK(!picture.isNull());
    FUZZ_CHECK(found || CurrentPhoto.Link.isEmpty());
  }

  // A save over the store as it came: the new entry is the one read back, and a delete
  // then leaves none of the contact's.
  QImage small(3, 2, QImage::Format_RGB888);
  small.fill(Qt::white);
  CurrentContact.IDNr = probe;
  CurrentPhoto.Link.clear();
  if (FuzzRun("SavePhoto over the store", [&] { SavePhoto(probe, small); })) {
    QImage back;
    FUZZ_CHECK(FuzzRun("LoadPhoto after save", [&] { FUZZ_CHECK(LoadPhoto(probe, back)); }));
    FUZZ_CHECK_EQ(back.size(), small.size());
    FUZZ_CHECK(FuzzRun("DeletePhoto after save", [&] { FUZZ_CHECK(DeletePhoto(probe) > 0); }));
    FUZZ_CHECK(FuzzRun("LoadPhoto after save and delete", [&] { FUZZ_CHECK(!LoadPhoto(probe, back)); }));
  }
  FuzzWriteFile(PhotoFileName, input);

  int removed = 0;
  FUZZ_CHECK(FuzzRun("DeletePhoto", [&] { removed = DeletePhoto(probe); }));
  FUZZ_CHECK(!(read && found) || removed > 0);
  // What the rewrite kept is whole: a second delete finds nothing to drop and writes nothing.
  const QByteArray kept = FuzzReadFile(PhotoFileName);
  FUZZ_CHECK(kept.size() <= input.size());
  FUZZ_CHECK_EQ(DeletePhoto(probe), 0);
  FUZZ_CHECK_EQ(FuzzReadFile(PhotoFileName), kept);
  FUZZ_CHECK(FuzzRun("LoadPhoto after delete", [&] { FUZZ_CHECK(!LoadPhoto(probe, picture)); }));

  // A new entry placed behind what is left reads back, and the rest stays as it was.
  CurrentContact.IDNr = probe;
  CurrentPhoto.Link = QStringLiteral("C:\\Bilder\\Foto.jpg");
  if (!FuzzRun("SavePhoto", [&] { SavePhoto(probe, small); }))
    return;
  FUZZ_CHECK(FuzzReadFile(PhotoFileName).startsWith(kept));
  CurrentPhoto = TPhotoData();
  FUZZ_CHECK(LoadPhoto(probe, picture));
  FUZZ_CHECK_EQ(picture.size(), small.size());
  FUZZ_CHECK_EQ(CurrentPhoto.Link, QStringLiteral("C:\\Bilder\\Foto.jpg"));
}

} // namespace

MARLEVIO_FUZZ_TARGET(Check)
