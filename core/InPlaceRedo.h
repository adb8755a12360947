#pragma once

// A record written in place over blocks already on the disk is not covered by the file
// system's journal, and a disk keeps only one sector whole across a power cut: a record
// that crosses a sector could come back half new, and nothing would notice. So every
// in-place write of more than one byte first puts a redo record on the disk:
// "Marlevio.redo" in the data file's folder, naming the data file, which file it was (its
// device, inode and size), the offset, the new bytes and the old bytes they overwrite,
// with a checksum over all of it. Then the bytes are written and flushed, and the
// redo record is cleared (its first byte made zero; the file keeps its length, so the
// next record is an overwrite whose flush writes no length). Whoever takes the folder
// next (every fresh exclusive lock, both programs, before anything reads) writes the
// bytes of a redo record that is still whole once more; one whose checksum fails was cut
// before its write began and is cleared. Written twice, the same bytes do no harm.
//
// A redo record acts only on its own file and bytes: the file it names must be the one it
// was written for (the same inode where the file system keeps inodes, a size its write
// could have left), and each sector of the stretch must hold its old bytes, its new ones,
// or the new ones up to a point and the old ones from there on, as a power cut or a write
// stopped part way leaves them. A file put back from elsewhere (a sync client, a copy
// from a stick) or a link pointed at another file fails that proof: the record waits with
// the notice, as an unfinished journal does, and nothing is written.
//
// The clearing is not flushed: every other write of the folder flushes it first
// (SettleRedoRecord in FileSteps.h), and the next in-place write replaces the record, so
// a redo record that a power cut brings back holds the bytes that stand in the file.
//
// A single byte (the reminder's acknowledgement) lies within one sector, which the disk
// writes whole: it needs no redo record.
//
// This floor stands beside the journal (FolderJournal), on the file steps alone.

#include <QByteArray>
#include <QSet>
#include <QString>

// Writes size bytes at pos of the open data file fd (fileName names it, in the folder
// that holds the redo record) and flushes them, all or nothing across a power cut.
// The caller holds the folder's lock exclusively. A write that fails puts the old bytes
// and the old length back and clears the redo record (or removes it, where it takes no
// byte), as does a redo record whose own flush fails; when the old bytes cannot be put
// back the redo record stays whole, so that the next lock writes the new bytes whole, and
// one that can neither be cleared nor removed is said to be still to come. Throws
// EWriteError for fileName.
void WriteInPlace(int fd, const QString& fileName, qint64 pos, const char* bytes, qint64 size);

// At a fresh exclusive lock of folder: finishes the in-place write a redo record there
// still names (read, located in its file, written, cleared). True when nothing waits
// afterwards; false and *reason (the German reason, which names the file, the system's
// words and how the wait ends) when the record cannot be carried out now (its data
// file's link leads nowhere, the write fails, the file there is not the one it was
// written for, it names no data file), and the folder may then be read but not written.
// With onlyNames (the holder of linked files' folder, where it may touch nothing but those
// files: their names there): a record that names another file is left as it is (true);
// only cut ones are cleared.
bool ReplayRedoRecord(const QString& folder, QString* reason = nullptr, const QSet<QString>& onlyNames = {});

// Under a shared lock (a write-protected folder, which cannot be written): true when a
// whole redo record names bytes that its data file does not hold yet; *change receives
// what the change is ("das Speichern eines Datensatzes in Marlevio.ter").
bool RedoWaiting(const QString& folder, QString* change = nullptr);

// The redo record of a folder that is not written through the lock: a backup folder, a
// copy of a data folder that a restore reads.
struct TRedoFound {
  bool Whole = false; // a record whose change may not be done yet, or one that cannot be judged
  QString Name;       // the data file it names (empty when it cannot be read)
  QString Problem;    // why it cannot be judged (it is no regular file, too large, unreadable)
};
TRedoFound FindRedoRecord(const QString& folder);
// Writes the bytes of folder's whole redo record into copy, a copy of the file it names
// that is no longer the file it was written for: only where each sector of the copy holds
// the old bytes or the new ones. Empty when it is done (or there was nothing to do), else
// the German reason. Without write only looks whether it would fit.
QString FinishRedoRecordInCopy(const QString& folder, const QByteArray& copy, bool write = true);
// The same on a copy this process holds open already (read, and written with write,
// through copyFd; named copyName in messages): the copy written is the one made or judged.
QString FinishRedoRecordInCopyFd(const QString& folder, int copyFd, const QString& copyName, bool write = true);
