/*
 * Writes and reads project files that hold scanned pages as PNG data. A header of 7 bytes carries
 * the magic, the number of digits and two places for the page count; each page follows as a length
 * of 4 bytes and its data. Memory and file input share one reader, and failures come back as a
 * text for the user.
 */
#include "ScanProject.h"

#include "ErrorReasons.h"
#include "SafeSave.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

namespace {

// Written as two literals because C is a hex digit: in one literal the escape would swallow it.
constexpr char Magic[] = "\x03"
                         "CSP";
constexpr int HeaderSize = 7;
constexpr char NotAProject[] = "Die gewählte Datei ist keine Projektdatei!";

// Lowest byte first: 123456, or 0x0001E240, is written as 40 E2 01 00.
void AppendLength(QByteArray& out, quint32 n)
{
  for (int i = 0; i < 4; ++i)
    out.append(char((n >> (8 * i)) & 0xFF));
}

// Checks the signature and the size the reader reports; the pixels are not decoded.
bool IsPngPicture(const QByteArray& data)
{
  static const QByteArray signature("\x89PNG\r\n\x1a\n", 8);
  if (!data.startsWith(signature))
    return false;
  QByteArray copy = data;
  QBuffer buffer(&copy);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, "png");
  const QSize size = reader.size();
  return size.isValid() && !size.isEmpty();
}

TScanProject Refused(const QString& reason)
{
  TScanProject p;
  p.Error = reason;
  return p;
}

} // namespace

// Three pages give the header bytes 1, '3', 0 and ten pages give 2, '1', '0'. Only two digits fit,
// a limit SaveScanProjectFile keeps by checking the count first.
QByteArray ScanProjectBytes(const QList<QByteArray>& pngPages)
{
  QByteArray out(Magic, 4);
  const QByteArray digits = QByteArray::number(qsizetype(pngPages.size()));
  out.append(char(digits.size()));
  out.append(digits.at(0));
  out.append(digits.size() > 1 ? digits.at(1) : '\0');
  for (const QByteArray& page : pngPages) {
    AppendLength(out, quint32(page.size()));
    out.append(page);
  }
  return out;
}

namespace {

// Reads the project from in, page record by page record: each page is read into data of
// its own, so a project of ten colour pages is never held twice while it is read.
TScanProject ReadScanProjectFrom(QIODevice& in)
{
  const qint64 size = in.size();
  const QByteArray head = size < HeaderSize ? QByteArray() : in.read(HeaderSize);
  if (head.size() < HeaderSize || !head.startsWith(QByteArray(Magic, 4)))
    return Refused(QString::fromUtf8(NotAProject));
  const int digits = quint8(head.at(4));
  auto digit = [&](int i) { return head.at(i) >= '0' && head.at(i) <= '9'; };
  if ((digits != 1 && digits != 2) || !digit(5) || (digits == 2 && !digit(6)))
    return Refused(QString::fromUtf8(NotAProject));
  // Count is what the header says, while the loop below follows the data up to MaxScanPages, so
  // Count and the number of pages may differ.
  TScanProject p;
  p.Count = head.at(5) - '0';
  if (digits == 2)
    p.Count = p.Count * 10 + (head.at(6) - '0');
  const QString damaged = QString::fromUtf8("Die Projektdatei ist beschädigt: Seite %1 ist unvollständig oder kein PNG-Bild.");
  while (in.pos() < size && p.Pages.size() < MaxScanPages) {
    const int number = int(p.Pages.size()) + 1;
    const QByteArray length = in.read(4);
    if (length.size() < 4)
      return Refused(damaged.arg(number));
    qint32 n = 0;
    // A length with its top bit set turns negative here and is refused below.
    for (int i = 0; i < 4; ++i)
      n |= qint32(quint32(quint8(length.at(i))) << (8 * i));
    // Tested before reading, so a damaged length cannot ask for more than the file still holds.
    if (n <= 0 || n > size - in.pos())
      return Refused(damaged.arg(number));
    const QByteArray page = in.read(n);
    if (page.size() != n || !IsPngPicture(page))
      return Refused(damaged.arg(number));
    p.Pages << page;
  }
  if (p.Pages.isEmpty())
    return Refused(QString::fromUtf8("Die Projektdatei enthält keine Seiten."));
  return p;
}

} // namespace

TScanProject ReadScanProject(const QByteArray& bytes)
{
  QBuffer buffer;
  buffer.setData(bytes);
  buffer.open(QIODevice::ReadOnly);
  return ReadScanProjectFrom(buffer);
}

TScanProject LoadScanProjectFile(const QString& fileName)
{
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly))
    return Refused(QString::fromUtf8("Die Datei \"%1\" kann nicht geöffnet werden. %2")
                       .arg(QFileInfo(fileName).fileName(), FileErrorText(file)));
  // Ten pages of 2480 x 3437 as PNG stay far below this; anything larger is no project.
  constexpr qint64 MaxProjectBytes = qint64(1) << 30;
  if (file.size() > MaxProjectBytes)
    return Refused(QString::fromUtf8(NotAProject));
  return ReadScanProjectFrom(file);
}

QString SaveScanProjectFile(const QString& fileName, const QList<QByteArray>& pngPages)
{
  if (pngPages.isEmpty() || pngPages.size() > MaxScanPages)
    return QString::fromUtf8("Ein Projekt hält 1 bis 10 Seiten.");
  if (const QString reason = SafeSaveFile(fileName, ScanProjectBytes(pngPages)); !reason.isEmpty())
    return QString::fromUtf8("Das Projekt \"%1\" konnte nicht gespeichert werden: %2")
        .arg(QFileInfo(fileName).fileName(), reason);
  return {};
}
