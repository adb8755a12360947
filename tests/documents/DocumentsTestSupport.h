#pragma once

// Folders and files for the documents tests: a documents area under the test's HOME with
// the six top folders, a folder outside it with sentinel files, and a snapshot of a tree
// (names, kinds and bytes) to show that nothing outside changed.

#include "TestMain.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QString>

#include <sys/stat.h>
#include <unistd.h>

inline QString AreaRoot()
{
  return TestHome() + "/Documents/Marlevio/Dokumente/";
}

inline QString OutsideRoot()
{
  return TestHome() + "/outside/";
}

inline void WriteFile(const QString& path, const QByteArray& bytes)
{
  QDir().mkpath(QFileInfo(path).path());
  QFile f(path);
  if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
    f.write(bytes);
}

inline void MakeLink(const QString& target, const QString& link)
{
  QFile::remove(link);
  ::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData());
}

// Empties and rebuilds the area with its top folders, and the outside folder with its
// sentinels.
inline void ResetArea()
{
  QDir(AreaRoot()).removeRecursively();
  QDir(OutsideRoot()).removeRecursively();
  for (const char* top : {"Bilder", "Entwürfe", "Formulare", "Kontakte", "Korrespondenz", "Papierkorb"})
    QDir().mkpath(AreaRoot() + QString::fromUtf8(top));
  WriteFile(OutsideRoot() + "sentinel.txt", "keep me");
  WriteFile(OutsideRoot() + "deep/sentinel2.txt", "keep me too");
}

// Every entry below a folder with its kind and content, links not followed.
inline QMap<QString, QByteArray> TreeSnapshot(const QString& folder)
{
  QMap<QString, QByteArray> entries;
  QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    const QFileInfo info(path);
    QByteArray value;
    if (info.isSymLink())
      value = "link:" + QFile::encodeName(info.symLinkTarget());
    else if (info.isDir())
      value = "dir";
    else
      value = FileBytes(path);
    entries.insert(path.mid(folder.size()), value);
  }
  return entries;
}
