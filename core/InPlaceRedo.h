#pragma once

// A record written in place over blocks already on the disk is not covered by the file
// system's journal, and a disk keeps only one sector whole across a power cut: a record
// that crosses a sector could come back half new, and nothing would notice. So every
// in-place write of more than one byte first puts a redo record on the disk:
// "Marlevio.redo" in the data file's folder, naming the data file, the offset and the new
// bytes, with a checksum over all of it. Then the bytes are written and flushed, and the
// redo record is cleared (its first byte made zero; the file keeps its length, so the
// next record is an overwrite whose flush writes no length). Whoever takes the folder next (every fresh
// exclusive lock, both programs, before anything reads) writes the bytes of a redo record
// that is still whole once more; one whose checksum fails was cut before its write began
// and is cleared. Written twice, the same bytes do no harm.
//
// The clearing is not flushed: every other write of the folder flushes it first
// (SettleRedoRecord in FileSteps.h), and the next in-place write replaces the record, so
// a redo record that a power cut brings back holds the bytes that stand in the file.
//
// A single byte (the reminder's acknowledgement) lies within one sector, which the disk
// writes whole: it needs no redo record.

#include <QByteArray>
#include <QString>

// Writes size bytes at pos of the open data file fd (fileName names it, in the folder
// that holds the redo record) and flushes them, all or nothing across a power cut.
// The caller holds the folder's lock exclusively. A write that fails puts the old bytes
// and the old length back and clears the redo record; throws EWriteError for fileName.
void WriteInPlace(int fd, const QString& fileName, qint64 pos, const char* bytes, qint64 size);

// At a fresh exclusive lock of folder: finishes the in-place write a redo record there
// still names. True when nothing waits afterwards; false and *reason (the German reason,
// which names the file and the system's words) when the record cannot be carried out now
// (its data file's link leads nowhere, the write fails, it is no regular file, it names
// no data file), and the folder may then be read but not written.
bool ReplayRedoRecord(const QString& folder, QString* reason = nullptr);

// Under a shared lock (a write-protected folder, which cannot be written): true when a
// whole redo record names bytes that its data file does not hold yet; *change receives
// what the change is ("das Speichern eines Datensatzes in Marlevio.ter").
bool RedoWaiting(const QString& folder, QString* change = nullptr);
