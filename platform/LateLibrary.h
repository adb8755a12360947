#pragma once

// Libraries that only a rarely used command needs (sending a mail, scanning, the keyring,
// sounds) are opened at that command's first use instead of by the loader at program start:
// every library the loader maps and relocates before main() delays the first window.
// A C library is opened by its file name and its entry points are looked up one by one;
// the sounds, which need a C++ library, come as a module of our own beside the program.

#include <QString>
#include <QStringList>

class TLateLibrary {
public:
  // files: the library's file names, tried in this order ("libsane.so.1").
  explicit TLateLibrary(QStringList files);
  TLateLibrary(const TLateLibrary&) = delete;
  TLateLibrary& operator=(const TLateLibrary&) = delete;

  // Opens the library at the first call; later calls answer at once. It is never closed:
  // these libraries keep threads and global state that outlive any one call.
  bool Open();
  // The entry point `name` (the library opened first), or null; Error() then says why.
  void* Symbol(const char* name);
  // Symbol() into a typed function pointer: Bind(calls.Init, "sane_init").
  template <class F>
  bool Bind(F& entry, const char* name)
  {
    entry = reinterpret_cast<F>(Symbol(name));
    return entry != nullptr;
  }
  // German: which library or entry point is missing and the loader's reason; empty
  // while nothing failed.
  const QString& Error() const { return FError; }

private:
  QStringList FFiles;
  void* FHandle = nullptr;
  bool FTried = false;
  QString FError;
};

// One library's entry points, bound at its first use. A table derives from TLateCalls and
// declares each entry with MARLEVIO_LATE_CALL(name), typed from the library's own header;
// MARLEVIO_LATE_BIND looks it up by that same name, so a member and the symbol it is bound
// to cannot drift apart.
struct TLateCalls {
  bool Complete = false; // every entry point was found
  QString Error;         // German: why not, empty while nothing failed
};
#define MARLEVIO_LATE_CALL(name) decltype(&::name) name = nullptr
#define MARLEVIO_LATE_BIND(library, calls, name) (library).Bind((calls).name, #name)

// The build tree this program was built in.
QString BuildTreeRoot();
// Where a module of our own (fileName) may stand, in the order tried: beside the program,
// in the installation's module folder (installDir, relative to the program's folder), in
// <program>/../lib/marlevio, and in the build folder (buildDir) for the tests and the
// programs of the build tree. A program outside the build tree (buildRoot) never looks into
// it: an installed program runs on its installed modules or says that one is missing.
QStringList ProgramModuleCandidates(const QString& programDir, const QString& fileName, const QString& installDir,
                                    const QString& buildDir, const QString& buildRoot = BuildTreeRoot());
// The first candidate that exists, or empty.
QString FindProgramModule(const QString& fileName, const QString& installDir, const QString& buildDir);
