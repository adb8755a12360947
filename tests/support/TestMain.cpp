// The one main() of every test executable.
//
// Each test runs in a process of its own (ctest starts one per discovered test), so
// giving this process a fresh HOME makes every test start on an empty user: no settings,
// no data folder, no lock left behind by another test.
#include "TestMain.h"
#include "NumericLocale.h"
#include "RealServices.h"
#include "Services.h"

#include <QApplication>
#include <QDir>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string GTestHome;

void MakeDir(const std::string& path, mode_t mode)
{
  ::mkdir(path.c_str(), mode);
  ::chmod(path.c_str(), mode);
}

void IsolateUser()
{
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/marlevio-test-XXXXXX";
  if (!::mkdtemp(pattern.data())) {
    std::perror("mkdtemp");
    std::exit(2);
  }
  GTestHome = pattern;
  MakeDir(GTestHome + "/Documents", 0755);
  MakeDir(GTestHome + "/.config", 0755);
  MakeDir(GTestHome + "/.local", 0755);
  MakeDir(GTestHome + "/.local/share", 0755);
  MakeDir(GTestHome + "/.cache", 0755);
  MakeDir(GTestHome + "/runtime", 0700);
  ::setenv("HOME", GTestHome.c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", (GTestHome + "/.config").c_str(), 1);
  ::setenv("XDG_DATA_HOME", (GTestHome + "/.local/share").c_str(), 1);
  ::setenv("XDG_CACHE_HOME", (GTestHome + "/.cache").c_str(), 1);
  ::setenv("XDG_RUNTIME_DIR", (GTestHome + "/runtime").c_str(), 1);
  ::setenv("XDG_DOCUMENTS_DIR", (GTestHome + "/Documents").c_str(), 1);
}

} // namespace

QString TestHome()
{
  return QString::fromStdString(GTestHome);
}

QString TestBinaryDir()
{
  // The environment wins so a run by hand can send the pictures elsewhere.
  const char* dir = std::getenv("MARLEVIO_BINARY_DIR");
  return dir && *dir ? QString::fromLocal8Bit(dir) : QStringLiteral(MARLEVIO_BINARY_DIR);
}

int main(int argc, char** argv)
{
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  ::setenv("TZ", "Europe/Berlin", 1);
  // One locale for every test, C.UTF-8 unless a ctest entry asks for another (the
  // exports run once more under the users' de_DE.UTF-8).
  const char* lang = std::getenv("MARLEVIO_TEST_LANG");
  const std::string locale = lang && *lang ? lang : "C.UTF-8";
  ::setenv("LANG", locale.c_str(), 1);
  ::setenv("LC_ALL", locale.c_str(), 1);
  ::tzset();
  IsolateUser();

  // The map window's browser engine: as root only without its sandbox. Its shared GL
  // context comes with the map window, as in the program.
  ::setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);
  QApplication app(argc, argv);
  KeepNumbersInCLocale(); // as the programs do

  InstallRealServices();
  // A held folder in a test is waited for a bounded time, as before the real services:
  // nobody clicks a wait window there. A test of the wait installs its fake
  // (FakeFolderWait.h) or drives the real window itself.
  Services().FolderWait = nullptr;
  QApplication::setApplicationName("MarlevioTest");
  ::testing::InitGoogleTest(&argc, argv);
  const int result = RUN_ALL_TESTS();

  if (!std::getenv("MARLEVIO_KEEP_TEST_HOME"))
    QDir(TestHome()).removeRecursively();
  return result;
}
