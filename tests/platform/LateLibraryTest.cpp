// Libraries opened at their first use: a missing library or entry point is a German
// reason and a null answer, never a crash; a present one answers with working entries.

#include "LateLibrary.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct TLateOpenCase {
  const char* Label;
  // Names tried in this order until one loads.
  QStringList Files;
  bool Opens;
  const char* InError; // part of the German reason when it does not open
};

} // namespace

TEST(LateLibrary, OpensTheFirstFileThatLoadsOrSaysWhichIsMissing)
{
  // The second case succeeds through its second name. When nothing loads, the error names the
  // first file, as the fourth case shows. The last case names a text file, which must be refused
  // with a reason as well.
  const TLateOpenCase cases[] = {
      {"present", {"libm.so.6"}, true, ""},
      {"second name after a missing one", {"libmarlevio-fehlt.so.9", "libm.so.6"}, true, ""},
      {"missing", {"libmarlevio-fehlt.so.9"}, false, "Die Bibliothek libmarlevio-fehlt.so.9 fehlt"},
      {"all missing, the first named", {"libmarlevio-fehlt.so.9", "libauch-fehlt.so.1"}, false,
       "libmarlevio-fehlt.so.9 fehlt oder lässt sich nicht laden"},
      {"not a library", {"/etc/hostname"}, false, "lässt sich nicht laden"},
  };
  for (const TLateOpenCase& c : cases) {
    SCOPED_TRACE(c.Label);
    TLateLibrary library(c.Files);
    EXPECT_EQ(library.Open(), c.Opens);
    // Opening is tried once per object, so a repeated call must repeat the result, be it success
    // or failure.
    EXPECT_EQ(library.Open(), c.Opens) << "the answer of the first call stays";
    if (c.Opens) {
      EXPECT_TRUE(library.Error().isEmpty()) << library.Error().toStdString();
    } else {
      EXPECT_TRUE(library.Error().contains(QString::fromUtf8(c.InError))) << library.Error().toStdString();
      // After a failed open, looking up a symbol must give null, even for a function that exists
      // in the maths library.
      EXPECT_EQ(library.Symbol("cos"), nullptr);
    }
  }
}

TEST(LateLibrary, BoundEntriesWorkAndAMissingOneIsNamed)
{
  TLateLibrary library({"libm.so.6"});
  double (*cosine)(double) = nullptr;
  // Open is not called before, so Bind has to open the library itself.
  ASSERT_TRUE(library.Bind(cosine, "cos"));
  EXPECT_DOUBLE_EQ(cosine(0.0), 1.0);

  // Starts from a non-null value, so the null check below proves that a failed Bind resets the
  // pointer and leaves no stale address to call.
  void (*missing)() = reinterpret_cast<void (*)()>(1);
  EXPECT_FALSE(library.Bind(missing, "marlevio_keine_funktion"));
  EXPECT_EQ(missing, nullptr);
  EXPECT_TRUE(library.Error().contains("fehlt die Funktion marlevio_keine_funktion")) << library.Error().toStdString();
  // A later entry that exists is still found.
  EXPECT_TRUE(library.Bind(cosine, "cos"));
}

TEST(LateLibrary, ModuleCandidatesInTheirOrderWithoutRepeats)
{
  // Program is the folder of the running program, Install a path relative to it, and Build the
  // folder where the module is built.
  struct TCandidateCase {
    const char* Label;
    QString Program, Install, Build;
    QStringList Expected;
  };
  // The build tree of these cases is /src/b.
  const TCandidateCase cases[] = {
      {"installed program: never the build tree",
       "/opt/m/bin",
       "../lib/x86_64-linux-gnu/marlevio",
       "/src/b/platform",
       {"/opt/m/bin/x.so", "/opt/m/lib/x86_64-linux-gnu/marlevio/x.so", "/opt/m/lib/marlevio/x.so"}},
      {"install dir equal to ../lib/marlevio",
       "/opt/m/bin",
       "../lib/marlevio",
       "/src/b/platform",
       {"/opt/m/bin/x.so", "/opt/m/lib/marlevio/x.so"}},
      {"program of the build tree",
       "/src/b/organizer",
       "../lib/marlevio",
       "/src/b/platform",
       {"/src/b/organizer/x.so", "/src/b/lib/marlevio/x.so", "/src/b/platform/x.so"}},
      {"module built beside the program",
       "/src/b/platform",
       "../lib/marlevio",
       "/src/b/platform",
       {"/src/b/platform/x.so", "/src/b/lib/marlevio/x.so"}},
      {"a folder whose name only starts like the build tree",
       "/src/b2/bin",
       "../lib/marlevio",
       "/src/b/platform",
       {"/src/b2/bin/x.so", "/src/b2/lib/marlevio/x.so"}},
      {"no build folder", "/src/b/bin", "../lib/marlevio", "", {"/src/b/bin/x.so", "/src/b/lib/marlevio/x.so"}},
  };
  for (const TCandidateCase& c : cases) {
    SCOPED_TRACE(c.Label);
    // The program's own folder comes first, then Install resolved from it: /opt/m/bin with
    // ../lib/marlevio gives /opt/m/lib/marlevio. A different Install is followed by lib/marlevio
    // as a further place. Build is added only for a program inside /src/b, and repeats are
    // dropped, as when Build equals Program. The tree is matched by whole folder names:
    // /src/b2/bin begins with the same letters but lies outside. An empty Build adds nothing.
    EXPECT_EQ(ProgramModuleCandidates(c.Program, "x.so", c.Install, c.Build, "/src/b"), c.Expected);
  }
}
