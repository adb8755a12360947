#pragma once

// Hot keys of the library's buttons and menu entries. The window's dialog-key dispatcher
// offers Alt plus a letter or F1..F10 to every registered control of the window; each
// button with that hot key clicks by its own click rule (enabled, parent shown) and
// leaves the key unhandled, so every other button with the same key gets it too and only
// the buttons on the bars that are shown react. F10 alone is a system key as well and is
// offered like Alt+F10. Qt's shortcuts are not used: they fire nothing when ambiguous.

class QKeyEvent;

// The hook that offers F10 without Alt; installed once, by the first button.
void EnsureF10HotKey();

// Whether a key press is F10 without Alt and Ctrl (offered as Alt+F10).
bool IsPlainF10(const QKeyEvent& event);
