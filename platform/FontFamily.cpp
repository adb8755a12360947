/*
 * Compares the name trimmed and in lower case, so " ARIAL " gives Liberation Sans too; an
 * unmatched name goes back as it came, blanks and case included.
 */
#include "FontFamily.h"

QString MapFontFamily(const QString& family)
{
  const QString f = family.trimmed().toLower();
  if (f == u"tahoma" || f == u"ms sans serif" || f == u"microsoft sans serif" || f.isEmpty())
    return QStringLiteral("Tahoma");
  if (f == u"arial")
    return QStringLiteral("Liberation Sans");
  if (f == u"times new roman")
    return QStringLiteral("Liberation Serif");
  if (f == u"courier new" || f == u"courier")
    return QStringLiteral("Liberation Mono");
  if (f == u"verdana")
    return QStringLiteral("DejaVu Sans");
  return family;
}
