/*
 * Composes the German messages; the base class keeps them.
 */
#include "Errors.h"

// Both marks are replaced in one pass, so a "%2" inside the file name stays as it is. An empty
// reason leaves a trailing blank, which trimmed() removes.
EFOpenError::EFOpenError(const QString& fileName, const QString& reason)
    : Exception(QStringLiteral("Datei %1 kann nicht geöffnet werden. %2").arg(fileName, reason).trimmed())
{
}

EFCreateError::EFCreateError(const QString& fileName, const QString& reason)
    : Exception(QStringLiteral("Datei %1 kann nicht erstellt werden. %2").arg(fileName, reason).trimmed())
{
}

EReadError::EReadError() : Exception(QStringLiteral("Stream-Lesefehler")) {}

EWriteError::EWriteError() : Exception(QStringLiteral("Stream-Schreibfehler")) {}

EInvalidGraphic::EInvalidGraphic(const QString& fileName)
  : Exception(QStringLiteral("Die Bilddatei \"%1\" kann nicht gelesen werden.").arg(fileName))
{
}
