#pragma once

// Turning a file into a small picture, shared by the preview panel and the thumbnail
// grid: which files count, the fitting rule, the JPEG scale, the rendering of text pages
// and pictures. Nothing here touches a widget, so thumbnails are made off the window's
// thread.

#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

class QTextDocument;

inline constexpr char TextExtensions[] = ".TXT.RTF";
// At most this many thumbnails per folder.
constexpr int MaxThumbs = 1000;

bool IsTextFile(const QString& fileName);
bool IsPictureFile(const QString& fileName);

// True when the file cannot be read now: it is missing or no regular file (a FIFO is
// never opened), it cannot be opened, or another program holds an exclusive lock on it.
bool IsFileLocked(const QString& fileName);

// The drawn size of a w x h picture in a box: never enlarged, the aspect ratio kept; a
// side that would overrun the box is fitted to it instead. Halves round to even.
QSize FitToBox(const QSize& picture, int boxWidth, int boxHeight);
// Replaces the bitmap by its smooth scaling to FitToBox (24 bits per pixel).
void ScaleBitmapToBox(QImage& bitmap, int boxWidth, int boxHeight);

// 8, 4, 2 or 1: the JPEG decoder's scale for a picture of this size.
int JpegScaleDenominator(const QSize& size);
// The size a JPEG of that size is decoded at (sides rounded up, as the decoder does).
QSize JpegDecodedSize(const QSize& size);

// Loads a picture file into bitmap (24 bits, transparency laid on white). JPEG is decoded
// at its reduced scale, DIB read as BMP. Nothing happens for a missing file; a file whose
// format has no reader (PCX, PSD, EMF ...) or that does not decode throws EInvalidGraphic.
void LoadImageFileToBitmap(const QString& fileName, QImage& bitmap);

// Draws the top of doc's first page into bitmap (white ground), laid out at the bitmap's
// width in pixels of a 96 dpi screen. Returns the position of the first character that
// did not fit (callers ignore it).
int RenderRichEditToBitmap(QTextDocument& doc, QImage& bitmap);

// A text or RTF file as a page picture of the given size (the preview's 700 x 977).
QImage RenderTextPage(const QString& fileName, const QSize& page);

// Which names of a folder the thumbnail grid shows, in list order: pictures, text files
// when asked, every file when asked; each file once; locked files, FIFOs and folders left
// out. An empty, relative or missing folder gives nothing.
QStringList ThumbsFileList(const QString& folder, bool showTextFiles, bool showAllFiles);

// One thumbnail: text and RTF as a page, pictures through LoadImageFileToBitmap, any other
// file as its type icon (32 x 32, kept unscaled); fitted into the box. A null image when
// the file cannot be rendered.
QImage RenderThumb(const QString& fileName, int boxWidth, int boxHeight);
