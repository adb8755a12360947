/*
 * Loads shared libraries at run time and finds the program's own modules on disk. Symbol opens the
 * library itself on first use, so no separate Open call has to come before it, and the outcome of
 * that one attempt is kept. The module search builds an ordered list of paths and takes the first
 * that is a file.
 */
#include "LateLibrary.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <dlfcn.h>

TLateLibrary::TLateLibrary(QStringList files) : FFiles(std::move(files)) {}

bool TLateLibrary::Open()
{
  if (FTried)
    return FHandle != nullptr;
  // Set before the attempt, so a failure is remembered too and later calls return it without
  // loading again.
  FTried = true;
  QString reasons;
  for (const QString& file : FFiles) {
    // Local: the library's names must not stand in for ours or another library's.
    FHandle = dlopen(QFile::encodeName(file).constData(), RTLD_NOW | RTLD_LOCAL);
    if (FHandle)
      return true;
    // Read right after the failed dlopen, since the next dl call may replace or clear the message.
    const char* reason = dlerror();
    if (!reasons.isEmpty())
      reasons += QLatin1Char('\n');
    reasons += QString::fromLocal8Bit(reason ? reason : "").trimmed();
  }
  FError = QStringLiteral("Die Bibliothek %1 fehlt oder lässt sich nicht laden.")
               .arg(FFiles.value(0));
  if (!reasons.isEmpty())
    FError += QLatin1Char('\n') + reasons;
  return false;
}

void* TLateLibrary::Symbol(const char* name)
{
  if (!Open())
    return nullptr;
  void* entry = dlsym(FHandle, name);
  // Keeps the first missing function in the error text; later ones still return null but do not
  // overwrite it.
  if (!entry && FError.isEmpty())
    FError = QStringLiteral("Der Bibliothek %1 fehlt die Funktion %2; sie ist zu alt oder beschädigt.")
                 .arg(FFiles.value(0), QString::fromLatin1(name));
  return entry;
}

QString BuildTreeRoot()
{
  return QStringLiteral(MARLEVIO_BUILD_ROOT);
}

QStringList ProgramModuleCandidates(const QString& programDir, const QString& fileName, const QString& installDir,
                                    const QString& buildDir, const QString& buildRoot)
{
  const QDir program(programDir);
  const QString root = QDir::cleanPath(buildRoot);
  const QString here = QDir::cleanPath(programDir);
  // The added slash keeps a sibling out: with the root "/b/out", "/b/out2" is not inside.
  const bool inBuildTree = !root.isEmpty() && (here == root || here.startsWith(root + QLatin1Char('/')));
  const QStringList dirs = {programDir, program.filePath(installDir), program.filePath(QStringLiteral("../lib/marlevio")),
                            inBuildTree ? buildDir : QString()};
  QStringList files;
  for (const QString& dir : dirs) {
    if (dir.isEmpty())
      continue;
    // Cleaning resolves "..", so two spellings of one folder are recognised as duplicates below.
    const QString file = QDir::cleanPath(dir + QLatin1Char('/') + fileName);
    if (!files.contains(file))
      files << file;
  }
  return files;
}

QString FindProgramModule(const QString& fileName, const QString& installDir, const QString& buildDir)
{
  for (const QString& candidate :
       ProgramModuleCandidates(QCoreApplication::applicationDirPath(), fileName, installDir, buildDir))
    if (QFileInfo(candidate).isFile())
      return candidate;
  return {};
}
