#pragma once

// The two text data files of the contacts part, the groups ("Marlevio.gps") and the pin
// board ("Marlevio.pns"): one line per entry, each line scrambled with ScrambleText, in
// Windows-1252, every line ended by CR LF. A byte-order mark at the start (UTF-8, UTF-16
// LE or BE) selects that encoding on reading, so a file saved by an editor in another
// encoding still reads; we always write Windows-1252 without one.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

class QIODevice;

// Lines split at CR LF, CR or LF (a last line break starts no further line), decoded,
// then unscrambled.
QStringList DecodeScrambledLines(const QByteArray& bytes);
// Each line scrambled, in Windows-1252, ended by CR LF. A CR or LF inside a line becomes
// a blank: a line break there would split the entry in two on reading.
QByteArray EncodeScrambledLines(const QStringList& lines);

// The same over a device; a device that fails throws EReadError / EWriteError.
QStringList ReadScrambledLines(QIODevice& device);
void WriteScrambledLines(QIODevice& device, const QStringList& lines);

// The file under the data folder's lock; nullopt when it does not exist.
std::optional<QStringList> LoadScrambledLinesFile(const QString& fileName);
// Replaces the file atomically under the data folder's lock (a temporary file renamed
// over it): a failure leaves the old file as it was.
void SaveScrambledLinesFile(const QString& fileName, const QStringList& lines);
