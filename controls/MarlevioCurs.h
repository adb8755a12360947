#pragma once

// The two mouse cursors of the control library, kept in the application's cursor table.
// Each call loads the cursor anew and returns its number, so callers simply call it when
// they set up a control that shows the cursor.

int LinkCursor(); // "CVCUR_LINK", hot spot (0, 0): 103
int HandCursor(); // "CVCUR_HAND", hot spot (15, 17): 104
