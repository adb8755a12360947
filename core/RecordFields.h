#pragma once

// The field encodings of the fixed-size records. Records are packed byte images; these
// helpers read and write one field at a given address of such an image.
//   string[N]: N + 1 bytes, a length byte L (0..N), then L Windows-1252 bytes; the text is
//              cut to N bytes after encoding and the rest of the field is written as zeros.
//   Boolean:   one byte, 0 = false, anything else reads as true, written as 0 or 1.
//   Integer:   signed 32 bits, little-endian.
//   memo:      a zero-terminated text in a fixed number of bytes (at most size - 1 chars).

#include <QString>
#include <QStringView>

#include <cstdint>

QString GetShortString(const char* field, int capacity);
void PutShortString(char* field, int capacity, QStringView text);

bool GetBool(const char* field);
void PutBool(char* field, bool value);

std::int32_t GetInt32(const char* field);
void PutInt32(char* field, std::int32_t value);

QString GetMemo(const char* field, int size);
void PutMemo(char* field, int size, QStringView text);
