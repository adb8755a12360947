#pragma once

// File types as the shared MIME database gives them when no other package adds or renames
// any. Desktop packages bring MIME packages of their own (LibreOffice calls .doc
// "Microsoft Word Dokument"), so a test that expects the names of a file's type checks
// them only in a process whose database is shared-mime-info's alone: the ctest entries
// that marlevio_add_shared_mime_run (cmake/MarlevioTest.cmake) makes, which set
// MARLEVIO_SHARED_MIME_ONLY. Elsewhere such a test is skipped, where that entry must run it.

#include <QDir>
#include <QStandardPaths>
#include <QStringList>

#include <gtest/gtest.h>

#include <cstdlib>

// Every MIME folder this process reads holds shared-mime-info's own package and no other.
inline bool MimeDatabaseIsSharedMimeInfoAlone()
{
  const QStringList folders =
      QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, QStringLiteral("mime"), QStandardPaths::LocateDirectory);
  if (folders.isEmpty())
    return false;
  for (const QString& folder : folders)
    if (QDir(folder + QStringLiteral("/packages")).entryList(QDir::Files) != QStringList{QStringLiteral("freedesktop.org.xml")})
      return false;
  return true;
}

// At the top of a test that expects the shared database's names: skips it where other
// packages add to the database, and fails the entry made for it when it is not alone there.
#define SKIP_UNLESS_SHARED_MIME_INFO_ALONE()                                                               \
  do {                                                                                                     \
    if (!MimeDatabaseIsSharedMimeInfoAlone()) {                                                            \
      if (std::getenv("MARLEVIO_SHARED_MIME_ONLY")) {                                                      \
        FAIL() << "the MIME database of this entry holds more than shared-mime-info's package";            \
      }                                                                                                    \
      GTEST_SKIP() << "other packages add to the MIME database here; the entry with shared-mime-info's "   \
                      "database alone runs this test";                                                     \
    }                                                                                                      \
  } while (false)
