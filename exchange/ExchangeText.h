#pragma once

#include <QString>

// The German texts of this folder's sources are UTF-8 literals; one conversion for all of
// them (a copy per source would collide once several sources are compiled as one).
inline QString S(const char* utf8) { return QString::fromUtf8(utf8); }
