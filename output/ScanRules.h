#pragma once

// The rules of the scan dialogs that need no widgets: the size fields, the save dialog's
// types, and the checked write of a scanned picture.

#include <QImage>
#include <QString>

// Pages are 1 to 20,000 pixels wide and high.
constexpr int MinScanPageSide = 1;
constexpr int MaxScanPageSide = 20000;

// The other side of a page of pageThis x pageOther when this side is entered, keeping
// the aspect: entered x pageOther / pageThis to the nearest whole number, halves to even.
// 0 when the page has no size.
qint64 ProposedSide(qint64 entered, qint64 pageThis, qint64 pageOther);

// The picture types of the save dialog in the order of its filter list (1 JPG, 2 BMP, 3 PNG);
// the save dialog's rule (GetSaveFileNameWithFilter) gives the type and the name.
QString ScanSaveFilter();

// The German reason why a size cannot be saved; empty when width x height is fine.
QString ScanSizeError(const QString& width, const QString& height);

// Writes picture as the chosen type (JPG at quality 90) through a temporary file beside
// fileName that replaces it only when complete, then reads the file back. Empty text on
// success, else the German reason; an existing file is kept on failure.
QString WriteScanPicture(const QImage& picture, const QString& fileName, int filterIndex);
