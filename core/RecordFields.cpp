/*
 * Converts single fields between a record's raw bytes and Qt or integer values. Text passes
 * through Windows-1252 both ways, and the caller's address and size must match the record's
 * layout.
 */
#include "RecordFields.h"

#include "Win1252.h"

#include <algorithm>
#include <cstring>

QString GetShortString(const char* field, int capacity)
{
  // A damaged length byte never reads past the field.
  const int length = std::min<int>(static_cast<unsigned char>(field[0]), capacity);
  return FromWin1252(field + 1, length);
}

void PutShortString(char* field, int capacity, QStringView text)
{
  const QByteArray bytes = ToWin1252(text);
  const int length = std::min<int>(bytes.size(), capacity);
  // Clearing capacity + 1 bytes first leaves nothing of a longer old text behind a shorter one.
  std::memset(field, 0, capacity + 1);
  field[0] = static_cast<char>(length);
  std::memcpy(field + 1, bytes.constData(), length);
}

bool GetBool(const char* field)
{
  return field[0] != 0;
}

void PutBool(char* field, bool value)
{
  field[0] = value ? 1 : 0;
}

std::int32_t GetInt32(const char* field)
{
  const auto* b = reinterpret_cast<const unsigned char*>(field);
  // Unsigned bytes keep sign extension out of the shifts: FE FF FF FF gives 0xFFFFFFFE, returned
  // as -2.
  const std::uint32_t v = std::uint32_t(b[0]) | (std::uint32_t(b[1]) << 8) |
                          (std::uint32_t(b[2]) << 16) | (std::uint32_t(b[3]) << 24);
  return static_cast<std::int32_t>(v);
}

void PutInt32(char* field, std::int32_t value)
{
  const auto v = static_cast<std::uint32_t>(value);
  for (int i = 0; i < 4; ++i)
    field[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

QString GetMemo(const char* field, int size)
{
  const void* zero = std::memchr(field, 0, size);
  // Without a zero the last byte is dropped: a full 10-byte field yields 9.
  const int length = zero ? int(static_cast<const char*>(zero) - field) : size - 1;
  return FromWin1252(field, length);
}

void PutMemo(char* field, int size, QStringView text)
{
  const QByteArray bytes = ToWin1252(text);
  // The byte held back stays zero from the fill below, terminating even a cut text.
  const int length = std::min<int>(bytes.size(), size - 1);
  std::memset(field, 0, size);
  std::memcpy(field, bytes.constData(), length);
}
