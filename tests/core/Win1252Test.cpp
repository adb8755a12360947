#include "Win1252.h"

#include <gtest/gtest.h>

TEST(Win1252, CharactersOfTheHighBlockAndUnmappableOnes)
{
  struct { char32_t cp; unsigned char byte; } rows[] = {
      {U'A', 0x41},      {U'€', 0x80},      {U'‚', 0x82},      {U'„', 0x84},
      {U'…', 0x85},      {U'‰', 0x89},      {U'Š', 0x8A},      {U'Œ', 0x8C},
      {U'Ž', 0x8E},      {U'‘', 0x91},      {U'“', 0x93},      {U'”', 0x94},
      {U'•', 0x95},      {U'–', 0x96},      {U'—', 0x97},      {U'™', 0x99},
      {U'ž', 0x9E},      {U'Ÿ', 0x9F},      {U'\u00A0', 0xA0}, {U'ä', 0xE4},
      {U'ß', 0xDF},      {U'ÿ', 0xFF},      {U'→', '?'},       {U'Ā', '?'},
      {U'\u0080', '?'},  // the C1 control that Latin-1 would put at 0x80
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(int(row.cp));
    EXPECT_EQ(Win1252Byte(row.cp), row.byte);
  }
}

TEST(Win1252, EveryByteReadsAndWritesBackUnchanged)
{
  QByteArray all;
  for (int b = 0; b < 256; ++b)
    all.append(char(b));
  const QString text = FromWin1252(all);
  ASSERT_EQ(text.size(), 256);
  EXPECT_EQ(ToWin1252(text), all);
  EXPECT_EQ(text[0x80], QChar(0x20AC));
  EXPECT_EQ(text[0x81], QChar(0x81)); // undefined bytes keep their number
}

TEST(Win1252, CharacterOutsideTheBmpIsOneQuestionMark)
{
  EXPECT_EQ(ToWin1252(QString::fromUtf8("a\U0001F600b")), QByteArray("a?b"));
}
