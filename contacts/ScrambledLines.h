#pragma once

// The two text data files of the contacts part, the groups ("Marlevio.gps") and the pin
// board ("Marlevio.pns"): one line per entry, each line scrambled with ScrambleText, in
// Windows-1252, every line ended by CR LF. A byte-order mark at the start (UTF-8, UTF-16
// LE or BE) selects that encoding on reading, so a file saved by an editor in another
// encoding still reads; we always write Windows-1252 without one.

#include "TermView.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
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

// What this process last read or wrote of a line file. Another program on the same data
// folder changes the file by a rename, so a look that finds another stamp knows it needs
// to read again; the look is a stat without the lock, which a window may ask every half
// second without waiting for another program's hold on the folder.
struct TLineFileSeen {
  QString FileName;
  TTermFileStamp Stamp;
  // Read so soon after the file's last change that a change in the same clock tick would
  // leave the stamp alike: the next look reads again.
  bool Young = true;
  bool Moved(const QString& fileName) const;
};
// The file's stamp now; the caller holds the folder's lock across this and its read or
// write, so the stamp is the one of what it read or wrote.
TLineFileSeen SeeLineFile(const QString& fileName);
// The file's lines (nullopt: missing) and its stamp, read in one step under the folder's lock.
std::optional<QStringList> LoadScrambledLinesFileSeen(const QString& fileName, TLineFileSeen& seen);
// One step under the folder's lock: change gets the file's lines (nullopt: missing) and
// answers the lines to write, or nullopt to write nothing; the file is replaced
// atomically. Answers the file's stamp as written, or as read when nothing was written.
TLineFileSeen ChangeScrambledLinesFile(
    const QString& fileName, const std::function<std::optional<QStringList>(const std::optional<QStringList>&)>& change);
