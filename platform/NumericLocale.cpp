#include "NumericLocale.h"

#include <clocale>
#include <locale.h>

void KeepNumbersInCLocale()
{
  std::setlocale(LC_NUMERIC, "C");
}

TCNumbersScope::TCNumbersScope()
{
  // A copy of the process locale with only the numbers changed: texts keep their
  // character set. Without memory for the copy the process setting is all there is.
  locale_t base = ::duplocale(LC_GLOBAL_LOCALE);
  if (!base)
    return;
  locale_t own = ::newlocale(LC_NUMERIC_MASK, "C", base);
  if (!own) {
    ::freelocale(base);
    return;
  }
  FOwn = own;
  FPrevious = ::uselocale(own);
}

TCNumbersScope::~TCNumbersScope()
{
  if (!FOwn)
    return;
  ::uselocale(static_cast<locale_t>(FPrevious));
  ::freelocale(static_cast<locale_t>(FOwn));
}
