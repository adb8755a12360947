/*
 * Prepares the control library at program start: fonts, then hint window.
 */
#include "VistaLibrary.h"

#include "KVTHintWindow.h"
#include "VistaDraw.h"

void InitControlLibrary()
{
  RegisterLibraryFonts();
  InstallKVTHintWindow();
}
