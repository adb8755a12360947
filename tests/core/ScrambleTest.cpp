#include "FuncUnit.h"

#include "Win1252.h"

#include <gtest/gtest.h>

namespace {

bool IsControl(unsigned char b)
{
  return b < 0x20 || b == 0x7F;
}

bool IsUndefined(unsigned char b)
{
  return b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D;
}

// The byte a character becomes at a position (1-based).
unsigned char At(unsigned char b, int position)
{
  const QString text = QString(position - 1, QLatin1Char(' ')) + Win1252Char(b);
  return Win1252Byte(ScrambleText(text)[position - 1].unicode());
}

} // namespace

// Files written by every version depend on these bytes: this test must never change.
// The expected bytes were computed apart from this code, from the table's definition.
TEST(ScrambleText, GoldenValues)
{
  struct { const char* plainHex; const char* scrambledHex; } rows[] = {
      {"", ""},
      {"303030303031", "2f92559cb964"},                       // 000001
      {"4d656965722c2048616e73", "f058fc627169afa1e2c35a"},   // Meier, Hans
      {"4dfc6c6c657220262053f6686e6520802035",                // Müller & Söhne € 5
       "f0a7f95b7e23afc343debdfbfb97eb95e7a2"},
      {"ef6162630d0a", "ef5c23640d0a"},                       // BOM byte first, CR LF kept
      {"61616161616161616161616161616161616161616161616161616161616161616161616161616161616161616161616161616161616161616161616161616161616161616161",
       "db5c246684346884e2d06c22289baab4a670e6523428d06697725693d6b26efcf886fc30d45e5edc8a939bd2e697ced62c56c8a8b44878886432ec5028f42e7ede5c24668434"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.plainHex);
    const QByteArray plain = QByteArray::fromHex(row.plainHex);
    EXPECT_EQ(ToWin1252(ScrambleText(FromWin1252(plain))).toHex(), QByteArray(row.scrambledHex));
  }
}

TEST(ScrambleText, IsItsOwnInverseAndKeepsTheLengthAtEveryPosition)
{
  for (int position = 1; position <= 300; ++position)
    for (int b = 0; b < 256; ++b) {
      const unsigned char s = At(static_cast<unsigned char>(b), position);
      ASSERT_EQ(At(s, position), b) << "byte " << b << " at position " << position;
    }
  const QString text = QString::fromUtf8("Zeile mit „Umlauten“ äöü und € – ") + QString(500, 'x');
  EXPECT_EQ(ScrambleText(text).size(), text.size());
  EXPECT_EQ(ScrambleText(ScrambleText(text)), text);
}

TEST(ScrambleText, NeverYieldsLineBreaksControlsOrUndefinedBytes)
{
  for (int position = 1; position <= 300; ++position)
    for (int b = 0; b < 256; ++b) {
      const unsigned char s = At(static_cast<unsigned char>(b), position);
      if (IsControl(b) || IsUndefined(b)) {
        ASSERT_EQ(s, b) << "outside the alphabet, byte " << b << " stays";
      } else {
        ASSERT_FALSE(IsControl(s)) << "byte " << b << " at " << position;
        ASSERT_FALSE(IsUndefined(s)) << "byte " << b << " at " << position;
      }
    }
}

TEST(ScrambleText, FirstPositionKeepsByteOrderMarkBytesAndMapsNothingOntoThem)
{
  for (int b = 0; b < 256; ++b) {
    const unsigned char s = At(static_cast<unsigned char>(b), 1);
    const bool bomByte = b == 0xEF || b == 0xFE || b == 0xFF;
    EXPECT_EQ(s == 0xEF || s == 0xFE || s == 0xFF, bomByte) << "byte " << b;
  }
}

TEST(ScrambleText, DependsOnlyOnThePositionAndChangesPrintableCharacters)
{
  // A character's result does not depend on its neighbours ...
  const QString a = ScrambleText(QStringLiteral("abcdef"));
  const QString b = ScrambleText(QStringLiteral("xbcdez"));
  EXPECT_EQ(a.mid(1, 4), b.mid(1, 4));
  // ... but on its position, and a printable character never maps onto itself from
  // position 2 on (so every non-empty scrambled field differs from its plain bytes).
  const QString same = ScrambleText(QString(64, 'e'));
  EXPECT_GT(QSet<QChar>(same.begin(), same.end()).size(), 20);
  for (int position = 2; position <= 130; ++position) {
    for (int b = 0x20; b < 256; ++b) {
      if (!IsUndefined(b) && b != 0x7F) {
        ASSERT_NE(At(static_cast<unsigned char>(b), position), b) << b << " at " << position;
      }
    }
  }
}
