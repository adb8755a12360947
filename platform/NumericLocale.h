#pragma once

// Numbers written into files never follow the desktop's locale.
//
// QCoreApplication's constructor takes the whole C locale from LANG, LC_NUMERIC too, and
// every C library that formats a number with printf (libxlsxwriter's sheet widths and
// margins, for one) then writes "0,7" under a German desktop, which no reader of the file
// takes. The program's own texts do not depend on it: Qt formats numbers itself.

// Sets LC_NUMERIC back to "C" for the whole process, the rest of the C locale as the
// desktop has it. Called by each program right after its QApplication is made.
void KeepNumbersInCLocale();

// The calling thread formats and reads numbers in the C locale for the scope's life,
// whatever the process locale is meanwhile (a library loaded later may set it from the
// environment again). Put around the calls into a C library that writes a file.
class TCNumbersScope {
public:
  TCNumbersScope();
  ~TCNumbersScope();
  TCNumbersScope(const TCNumbersScope&) = delete;
  TCNumbersScope& operator=(const TCNumbersScope&) = delete;

private:
  void* FOwn = nullptr;      // locale_t made for the scope
  void* FPrevious = nullptr; // the thread's locale before it
};
