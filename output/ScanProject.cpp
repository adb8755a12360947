#include "ScanProject.h"

#include "ErrorReasons.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QSaveFile>

namespace {

constexpr char Magic[] = "\x03"
                         "CSP";
constexpr int HeaderSize = 7;
constexpr char NotAProject[] = "Die gewählte Datei ist keine Projektdatei!";

void AppendLength(QByteArray& out, quint32 n)
{
  for (int i = 0; i < 4; ++i)
    out.append(char((n >> (8 * i)) & 0xFF));
}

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

TScanProject ReadScanProject(const QByteArray& bytes)
{
  if (bytes.size() < HeaderSize || !bytes.startsWith(QByteArray(Magic, 4)))
    return Refused(QString::fromUtf8(NotAProject));
  const int digits = quint8(bytes.at(4));
  auto digit = [&](int i) { return bytes.at(i) >= '0' && bytes.at(i) <= '9'; };
  if ((digits != 1 && digits != 2) || !digit(5) || (digits == 2 && !digit(6)))
    return Refused(QString::fromUtf8(NotAProject));
  TScanProject p;
  p.Count = bytes.at(5) - '0';
  if (digits == 2)
    p.Count = p.Count * 10 + (bytes.at(6) - '0');
  const QString damaged = QString::fromUtf8("Die Projektdatei ist beschädigt: Seite %1 ist unvollständig oder kein PNG-Bild.");
  qint64 pos = HeaderSize;
  while (pos < bytes.size() && p.Pages.size() < MaxScanPages) {
    const int number = int(p.Pages.size()) + 1;
    if (bytes.size() - pos < 4)
      return Refused(damaged.arg(number));
    qint32 n = 0;
    for (int i = 0; i < 4; ++i)
      n |= qint32(quint32(quint8(bytes.at(pos + i))) << (8 * i));
    pos += 4;
    if (n <= 0 || n > bytes.size() - pos)
      return Refused(damaged.arg(number));
    QByteArray page = bytes.mid(pos, n);
    if (!IsPngPicture(page))
      return Refused(damaged.arg(number));
    p.Pages << page;
    pos += n;
  }
  if (p.Pages.isEmpty())
    return Refused(QString::fromUtf8("Die Projektdatei enthält keine Seiten."));
  return p;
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
  return ReadScanProject(file.readAll());
}

QString SaveScanProjectFile(const QString& fileName, const QList<QByteArray>& pngPages)
{
  if (pngPages.isEmpty() || pngPages.size() > MaxScanPages)
    return QString::fromUtf8("Ein Projekt hält 1 bis 10 Seiten.");
  QSaveFile file(fileName);
  const QString failed = QString::fromUtf8("Das Projekt \"%1\" konnte nicht gespeichert werden: %2");
  if (!file.open(QIODevice::WriteOnly))
    return failed.arg(QFileInfo(fileName).fileName(), FileErrorText(file));
  const QByteArray bytes = ScanProjectBytes(pngPages);
  if (file.write(bytes) != bytes.size()) {
    const QString reason = FileErrorText(file);
    file.cancelWriting();
    return failed.arg(QFileInfo(fileName).fileName(), reason);
  }
  if (!file.commit())
    return failed.arg(QFileInfo(fileName).fileName(), FileErrorText(file));
  return {};
}
