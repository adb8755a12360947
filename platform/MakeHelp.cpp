// The build step of the help: turns the page fragments of one program into whole pages.
//   marlevio_helpgen <program name> <folder of the fragments> <output folder>
// It stops the build with the reasons when a fragment does not keep the form or a link
// leads nowhere, writes only pages whose text changed and removes pages whose fragment is
// gone, so the folder beside the program is always the set of the repository.

#include "HelpPages.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QSet>

#include <cstdio>

namespace {

int Fail(const QString& text)
{
  std::fprintf(stderr, "help pages: %s\n", qPrintable(text));
  return 1;
}

} // namespace

int main(int argc, char** argv)
{
  if (argc != 4)
    return Fail(QStringLiteral("usage: marlevio_helpgen <program name> <page folder> <output folder>"));
  const QString program = QString::fromUtf8(argv[1]);
  const QString sourceDir = QString::fromLocal8Bit(argv[2]);
  const QString outDir = QString::fromLocal8Bit(argv[3]);

  QString error;
  const QList<THelpPageSource> pages = ReadHelpPages(sourceDir, &error);
  if (!error.isEmpty())
    return Fail(QDir(sourceDir).filePath(error));
  const QStringList problems = HelpPagesProblems(pages);
  for (const QString& problem : problems)
    Fail(QDir(sourceDir).filePath(problem));
  if (!problems.isEmpty())
    return 1;

  QDir out(outDir);
  if (!out.mkpath(QStringLiteral(".")))
    return Fail(outDir + QStringLiteral(": the folder cannot be made"));
  QSet<QString> written;
  for (const THelpPageSource& page : pages) {
    const QByteArray html = BuildHelpPage(page, pages, program).toUtf8();
    written.insert(page.FileName);
    const QString path = out.filePath(page.FileName);
    QFile old(path);
    if (old.open(QIODevice::ReadOnly) && old.readAll() == html)
      continue;
    old.close();
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(html) != html.size() || !file.commit())
      return Fail(path + QStringLiteral(": cannot be written: ") + file.errorString());
  }
  for (const QString& name : out.entryList({QStringLiteral("*.html")}, QDir::Files))
    if (!written.contains(name) && !out.remove(name))
      return Fail(out.filePath(name) + QStringLiteral(": an old page cannot be removed"));
  return 0;
}
