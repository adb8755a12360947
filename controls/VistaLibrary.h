#pragma once

// What both programs call once at start, after the application object exists and before
// the first window: the library's fonts and the hint window as the look of every tooltip.
void InitControlLibrary();
