#pragma once

// The users' German locale for a scope: the whole C locale of the process, LC_NUMERIC
// too, as a QApplication takes it from LANG=de_DE.UTF-8 (and as a library loaded later
// may set it again), and LANG/LC_ALL for the readers a test starts. A test that writes a
// file under it finds every number a C library formats with printf in the German form,
// unless the writer guards itself. Header only.

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

class TGermanLocale {
public:
  TGermanLocale()
  {
    FOld = std::setlocale(LC_ALL, nullptr);
    for (int i = 0; i < 2; ++i)
      if (const char* v = std::getenv(Names[i]))
        FOldEnv[i] = v;
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) {
      ADD_FAILURE() << "the locale de_DE.UTF-8 is not generated (scripts/install-deps makes it)";
      return;
    }
    for (const char* name : Names)
      ::setenv(name, "de_DE.UTF-8", 1);
    char number[16];
    std::snprintf(number, sizeof number, "%.1f", 0.7);
    EXPECT_STREQ(number, "0,7") << "printf does not follow the German locale";
  }
  ~TGermanLocale()
  {
    std::setlocale(LC_ALL, FOld.c_str());
    for (int i = 0; i < 2; ++i) {
      if (FOldEnv[i])
        ::setenv(Names[i], FOldEnv[i]->c_str(), 1);
      else
        ::unsetenv(Names[i]);
    }
  }
  TGermanLocale(const TGermanLocale&) = delete;
  TGermanLocale& operator=(const TGermanLocale&) = delete;

private:
  static constexpr const char* Names[2] = {"LANG", "LC_ALL"};
  std::string FOld;
  std::optional<std::string> FOldEnv[2];
};
