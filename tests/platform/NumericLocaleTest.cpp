// Numbers that C libraries format stay "0.7" under the users' German locale: after the
// programs' start has set them back, and inside a writer's own guard whatever the process
// locale is meanwhile.
#include "NumericLocale.h"

#include "GermanLocale.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <langinfo.h>
#include <string>

namespace {

// As libxlsxwriter writes a width or a margin.
std::string NumericLocalePrinted(double value)
{
  char text[32];
  std::snprintf(text, sizeof text, "%.16G", value);
  return text;
}

} // namespace

TEST(NumericLocale, TheProgramsStartKeepsNumbersInCAndTheRestGerman)
{
  TGermanLocale german; // what a QApplication makes of LANG=de_DE.UTF-8
  ASSERT_EQ(NumericLocalePrinted(0.7), "0,7");
  KeepNumbersInCLocale();
  EXPECT_EQ(NumericLocalePrinted(0.7), "0.7");
  EXPECT_EQ(std::strtod("20.7109375", nullptr), 20.7109375);
  EXPECT_STREQ(std::setlocale(LC_CTYPE, nullptr), "de_DE.UTF-8");
  EXPECT_STREQ(std::setlocale(LC_TIME, nullptr), "de_DE.UTF-8");
  EXPECT_STREQ(std::setlocale(LC_COLLATE, nullptr), "de_DE.UTF-8");
}

TEST(NumericLocale, AWritersGuardHoldsWhateverTheProcessLocaleBecomes)
{
  TGermanLocale german;
  {
    const TCNumbersScope guard;
    EXPECT_EQ(NumericLocalePrinted(20.7109375), "20.7109375");
    // A library loaded meanwhile sets the process locale from LANG again.
    std::setlocale(LC_ALL, "");
    EXPECT_EQ(NumericLocalePrinted(0.7), "0.7");
    EXPECT_EQ(std::strtod("0.5", nullptr), 0.5);
    {
      const TCNumbersScope inner;
      EXPECT_EQ(NumericLocalePrinted(0.25), "0.25");
    }
    EXPECT_EQ(NumericLocalePrinted(0.7), "0.7") << "the inner guard gave back the outer one";
    // Texts keep the desktop's character set.
    EXPECT_STREQ(nl_langinfo(CODESET), "UTF-8");
  }
  EXPECT_EQ(NumericLocalePrinted(0.7), "0,7") << "the thread follows the process again";
}
