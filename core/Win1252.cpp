#include "Win1252.h"

#include <array>

namespace {

// 0x80-0x9F as the code page defines them; the undefined five keep their own number.
constexpr std::array<char16_t, 32> High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178, // 98-9F
};

constexpr std::array<char16_t, 256> MakeTable()
{
  std::array<char16_t, 256> table{};
  for (int b = 0; b < 256; ++b)
    table[b] = (b >= 0x80 && b <= 0x9F) ? High[b - 0x80] : char16_t(b);
  return table;
}

constexpr std::array<char16_t, 256> Table = MakeTable();

} // namespace

QChar Win1252Char(unsigned char byte)
{
  return QChar(Table[byte]);
}

unsigned char Win1252Byte(char32_t cp)
{
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF))
    return static_cast<unsigned char>(cp);
  for (int i = 0; i < 32; ++i)
    if (High[i] == cp)
      return static_cast<unsigned char>(0x80 + i);
  return '?';
}

QByteArray ToWin1252(QStringView text)
{
  QByteArray out;
  out.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
      out.append('?');
      ++i;
      continue;
    }
    out.append(static_cast<char>(Win1252Byte(c.unicode())));
  }
  return out;
}

QString FromWin1252(const char* data, qsizetype size)
{
  QString out(size, Qt::Uninitialized);
  QChar* dst = out.data();
  for (qsizetype i = 0; i < size; ++i)
    dst[i] = QChar(Table[static_cast<unsigned char>(data[i])]);
  return out;
}
