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
