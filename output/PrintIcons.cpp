/*
 * Draws each table icon once from its SVG resource and serves later calls from a static cache.
 */
#include "PrintIcons.h"

#include <QHash>
#include <QPainter>
#include <QSvgRenderer>

const QImage& PrintIcon(const QString& name)
{
  static QHash<QString, QImage> cache;
  const auto found = cache.constFind(name);
  if (found != cache.constEnd())
    return *found;
  QImage icon;
  QSvgRenderer svg(QStringLiteral(":/res/") + name);
  if (svg.isValid()) {
    icon = QImage(PrintIconSize, PrintIconSize, QImage::Format_ARGB32_Premultiplied);
    icon.fill(Qt::transparent);
    QPainter p(&icon);
    p.setRenderHint(QPainter::Antialiasing);
    svg.render(&p, QRectF(0, 0, PrintIconSize, PrintIconSize));
  }
  // The null image of an unknown name is stored too, so its resource is not tried again.
  return *cache.insert(name, icon);
}
