#pragma once

// The reasons of failed file and system calls in German, for the second half of the open,
// create and write failures ("Datei %s kann nicht geöffnet werden. %s"). The system's and
// Qt's own texts are English (strerror, "file to open is a directory", "Unknown error")
// and never reach the user.

#include <QString>

class QFileDevice;

// The reason of an errno value.
QString SystemErrorText(int err);
// The reason of a QFile, QSaveFile or other file device's failure: the system's reason
// where the device's text is one, else the kind of failure.
QString FileErrorText(const QFileDevice& device);
// The same from the device's text and error (QFileDevice::FileError).
QString FileErrorText(const QString& errorString, int fileError);

// Writes all of bytes to device; empty on success, else the reason. A nearly full disk
// first takes what still fits and names no error: the rest is written again, and that
// write names the reason. Open the device unbuffered, so no part waits in a buffer that a
// later flush fails to write without a reason.
QString WriteAllReason(QFileDevice& device, const QByteArray& bytes);
