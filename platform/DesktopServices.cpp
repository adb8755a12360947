#include "DesktopServices.h"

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
