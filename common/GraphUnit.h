#pragma once

// Picture routines: program pictures, the 125 x 125 contact photo, fitting, rotation and
// gradient fills. Nothing here keeps state; every routine works on the objects it is given.

#include "Errors.h"
#include "GraphFill.h"
#include "KVT_Utils.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QRect>
#include <QString>

class QLabel;
class QPainter;

// A program picture that is not among the resources.
class EResNotFound : public Exception {
public:
  explicit EResNotFound(const QString& name);
};


constexpr int PhotoSize = 125;
constexpr int PrintPhotoSize = 410;


// Decodes the JPEG picture resource NAME (":/res/NAME") into 24-bit colour; throws
// EResNotFound when there is none.
QImage LoadJpgImage(const QString& name);
void LoadJpgResource(QLabel& image, const QString& name);
// A bitmap resource such as BLANCO_PHOTO; throws EResNotFound.
QImage LoadBitmapResource(const QString& name);

// Fills the painter's clip rectangle (the whole device without a clip) with white.
void ClearCanvas(QPainter& canvas);
void ClearBitmap(QImage& bitmap);


// Where FitPhoto puts a source of the given size inside the 125 x 125 photo.
QRect PhotoFitRect(const QSize& source);
// Draws source into target (made 125 x 125, 24 bits) as a contact photo: white, centred,
// aspect kept, never enlarged.
void FitPhoto(const QImage& source, QImage& target);

// Where DrawBitmapFit puts a source of the given size inside a box: centred; a source
// as large as the box or larger in either direction is scaled, the same in both
// directions, until it fits; a smaller one keeps its size.
QRect BoxFitRect(const QSize& source, int boxWidth, int boxHeight);
void DrawBitmapFit(const QImage& source, QPainter& canvas, int boxWidth, int boxHeight);

// Whether the picture states a resolution of its own: every new picture, and every file
// that names none, has the screen's resolution, which says nothing about paper.
bool HasOwnResolution(const QImage& picture);
// The size in pixels the picture takes at dpi when drawn at its paper size from its
// resolution (across and down apart); its pixel size when it states none.
QSize SizeAtResolution(const QImage& picture, int dpi);

// Loads a picture file into bitmap (24 bits, with the resolution the file states). A missing file or an extension that is no
// picture extension leaves bitmap as it is and returns false; a picture that cannot be
// read throws EInvalidGraphic.
bool LoadPictureFile(const QString& fileName, QImage& bitmap);

// The placeholder photo as a contact photo.
void BlankPhoto(QImage& bitmap);
QImage PhotoFromFile(const QString& fileName);
void PhotoFromFile(QLabel& image, const QString& fileName);
// The clipboard's picture as a contact photo; an empty clipboard gives a white photo.
QImage PhotoFromClipboard();
void PhotoFromClipboard(QLabel& image);
// Puts a contact photo on the clipboard.
void PhotoToClipboard(const QImage& photo);

// Turns the bitmap by 90 degrees clockwise in place; the result has 32 bits per pixel.
void RotateBitmap90(QImage& bitmap);

// Stretches the bitmap into rect; printer canvases take a device-independent copy.
void StretchDrawDIB(QPainter& canvas, const QRect& rect, const QImage& bitmap);
