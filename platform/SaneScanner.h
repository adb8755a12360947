#pragma once

// The scanner service over SANE, the driver interface every scanner of the desktop speaks.

#include "Scanner.h"

#include <memory>

// The real scanner; SANE is started on first use and ended when this is destroyed.
std::unique_ptr<IScanner> MakeSaneScanner();
