#pragma once

// The scan project file (*.csp): the magic 03 "CSP", the page count as one or two decimal
// digits in a field of three bytes, then each page as a 32-bit little-endian length and
// one complete PNG file. A project holds 1 to 10 pages.

#include <QByteArray>
#include <QList>
#include <QString>

constexpr int MaxScanPages = 10;

// The whole file for these PNG pages (1 to 10 of them).
QByteArray ScanProjectBytes(const QList<QByteArray>& pngPages);

struct TScanProject {
  QList<QByteArray> Pages; // PNG data, in order
  int Count = 0;           // what the count field says (shown as progress only)
  QString Error;           // German reason when the file is refused; Pages is empty then
};

// Reads and checks a whole project before anything is taken from it: the magic, a count
// of one or two digits (the second byte is ignored for one digit), every length inside
// the file and above 0, every page a PNG picture with a size. Records after the tenth are
// not read.
TScanProject ReadScanProject(const QByteArray& bytes);
TScanProject LoadScanProjectFile(const QString& fileName);

// Writes through a temporary file that replaces fileName only when it is complete, so the
// previous project survives a failure. Empty text on success, else the German reason.
QString SaveScanProjectFile(const QString& fileName, const QList<QByteArray>& pngPages);
