// Renders a program icon's SVG into the PNG sizes of the desktop's icon theme, at build
// time: RenderIcons <svg> <output folder> <name>  ->  <output>/<N>x<N>/apps/<name>.png.
// Desktops that draw no SVG icons (and the theme's required 48 x 48 fallback) take these.
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>

int main(int argc, char** argv)
{
  if (argc != 4) {
    std::fprintf(stderr, "usage: RenderIcons <svg> <output folder> <name>\n");
    return 2;
  }
  // No application object: the icons hold no text, so no font or platform plug-in is
  // needed, and the tool runs the same in a build under the sanitizers.
  QSvgRenderer svg(QString::fromLocal8Bit(argv[1]));
  if (!svg.isValid()) {
    std::fprintf(stderr, "RenderIcons: %s is no readable SVG picture\n", argv[1]);
    return 1;
  }
  for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
    const QString dir = QStringLiteral("%1/%2x%2/apps").arg(QString::fromLocal8Bit(argv[2])).arg(size);
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    svg.render(&painter);
    painter.end();
    const QString file = dir + QLatin1Char('/') + QString::fromLocal8Bit(argv[3]) + QStringLiteral(".png");
    if (!QDir().mkpath(dir) || !image.save(file, "PNG")) {
      std::fprintf(stderr, "RenderIcons: cannot write %s\n", qPrintable(file));
      return 1;
    }
  }
  return 0;
}
