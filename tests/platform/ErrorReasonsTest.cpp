// The German reasons of failed system and file calls.
#include "ErrorReasons.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

TEST(ErrorReasons, OfTheSystemAndOfQtAreGerman)
{
  // Got is filled while the table is built, so both overloads of the lookup have already run
  // before the loop starts; Name serves the trace alone.
  const struct {
    const char* Name;
    QString Got;
    QString Want;
  } rows[] = {
      {"full disk", SystemErrorText(ENOSPC), "Auf dem Datenträger ist nicht genügend Speicherplatz verfügbar."},
      {"permission", SystemErrorText(EACCES), "Zugriff verweigert."},
      {"read-only medium", SystemErrorText(EROFS), "Das Medium ist schreibgeschützt."},
      {"no errno", SystemErrorText(0), "Unbekannter Fehler."},
      {"errno without a German text", SystemErrorText(EHWPOISON), QStringLiteral("Unbekannter Fehler (Systemfehler %1).").arg(EHWPOISON)},
      {"Qt: the system's text", FileErrorText(QString::fromLocal8Bit(std::strerror(EACCES)), QFile::OpenError),
       "Zugriff verweigert."},
      {"Qt: a directory", FileErrorText("file to open is a directory", QFile::OpenError),
       "Die Datei ist ein Ordner."},
      {"Qt: unknown", FileErrorText("Unknown error", QFile::UnspecifiedError), "Unbekannter Fehler."},
      {"Qt: an English text of its own", FileErrorText("Failure to write block", QFile::WriteError),
       "Beim Schreiben der Datei ist ein Fehler aufgetreten."},
      {"Qt: rename", FileErrorText("Destination file exists", QFile::RenameError),
       "Die Datei kann nicht umbenannt werden."},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Name);
    EXPECT_EQ(row.Got, row.Want);
  }
  // A real failure: Qt's own open of a folder.
  QFile folder(QDir::tempPath());
  // A folder is there on each system and cannot be opened as a file, so this failure needs no
  // prepared permissions or full disk. The overload below takes the reason from the QFile itself,
  // which still holds the error of its last call.
  EXPECT_FALSE(folder.open(QIODevice::ReadOnly));
  EXPECT_EQ(FileErrorText(folder), "Die Datei ist ein Ordner.");
  // No number of the system ever shows its English text.
  for (int err = 0; err < 134; ++err) {
    // The range includes numbers Linux leaves unassigned, such as 41 and 58. strerror still
    // answers those in English, so the German fallback has to cover them too.
    SCOPED_TRACE(err);
    // strerror may reuse its buffer on a later call, so its text is copied into a QString at once.
    const QString english = QString::fromLatin1(std::strerror(err));
    EXPECT_NE(SystemErrorText(err), english);
    EXPECT_TRUE(SystemErrorText(err).endsWith(u'.'));
  }
}
