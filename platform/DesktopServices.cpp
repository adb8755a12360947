/*
 * Keeps one program-wide set of service pointers, which a scope object can swap and put back, and
 * opens files through the filter-aware dialog if one is set.
 */
#include "DesktopServices.h"

#include "Services.h"

#include <QStringList>

TDesktopServices& DesktopServices()
{
  static TDesktopServices services;
  return services;
}

TScopedDesktopServices::TScopedDesktopServices(const TDesktopServices& services) : FPrevious(DesktopServices())
{
  DesktopServices() = services;
}

TScopedDesktopServices::~TScopedDesktopServices() { DesktopServices() = FPrevious; }

int FilterEntryIndex(const QString& filter, const QString& description)
{
  const QStringList parts = filter.split(QLatin1Char('|'));
  // Steps over pairs, ignoring a last part without a pattern: in "A|*.a|B|*.b" the description B
  // is part 2, so entry 2 / 2 + 1 = 2.
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
    if (parts[i].trimmed() == description)
      return int(i / 2) + 1;
  return 1;
}

QString GetOpenFileNameOn(QWidget* parent, const QString& caption, const QString& dir, const QString& filter,
                          const QString& entry)
{
  if (IFilterOpenDialogs* dialogs = DesktopServices().FilterOpen)
    return dialogs->GetOpenFileNameAt(parent, caption, dir, filter, FilterEntryIndex(filter, entry));
  return Services().FileDialogs->GetOpenFileName(parent, caption, dir, filter);
}
