#pragma once

// Whether a picture states its size on paper. Every new picture, and every picture read
// from a file whose header names no resolution, has the screen's (96 dpi on most
// desktops), so its value cannot tell a scan at 96 dpi from a picture that says nothing:
// the source marks what it stated.

#include <QImage>

class QIODevice;

// Sets the resolution a source (a scanner, a file's header) stated and marks it stated.
// The mark is a text key of the picture: a picture handed as it is to an image writer
// would carry it into the file, so the program's writers draw such pictures into pages
// of their own.
void SetStatedResolution(QImage& picture, int dotsPerMeterX, int dotsPerMeterY);
// Whether the picture's source stated its resolution (and it is a usable one).
bool StatesResolution(const QImage& picture);

// Whether a picture file's header states a resolution that Qt's readers take over into
// the picture: JPEG's JFIF density in dots per inch or per cm, PNG's pHYs in dots per
// metre, the BMP header's pixels per metre, TIFF's X and Y resolution in inches or cm.
// Other formats, aspect ratios without a unit and zero values state none. Reads only
// the header's bytes; the device is left at an unknown position.
bool FileStatesResolution(QIODevice& file);
