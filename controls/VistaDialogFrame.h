#pragma once

// What every dialog does as it opens, whatever form it is: Tab goes through its controls
// as they stand, rows from the top and each row from the left (a group box's fields
// together); the cursor stands in its first input field (a field the form focused itself
// keeps the focus); and Tab leaves its
// multi-line fields for the next control instead of typing a tab character, so the whole
// dialog can be worked with the keyboard. A multi-line field that wants tab characters
// (a letter's text) says so with the property "WantTabs".
//
// The drop-down lists of its combo boxes that take typing have rows as high as those of
// the fixed ones.
//
// One application filter does it; it is there once the first dialog button exists.

class QWidget;

namespace DialogFrame {
void Install();
// Whether the widget is a field the user types or chooses a value in.
bool IsInputField(const QWidget* widget);
// The steps a dialog's opening takes, for a dialog shown now (done at every showing).
void PrepareKeys(QWidget* dialog);
// Tab runs through the stops in reading order: rows from the top, each row from the left.
// A container with the property TabByColumns set runs down its columns instead, the
// columns from the left (a form of two lists side by side).
inline constexpr char TabByColumns[] = "marlevioTabByColumns";
void OrderTabs(QWidget* dialog);
void FocusFirstInput(QWidget* dialog);
void FitComboRows(QWidget* dialog);
} // namespace DialogFrame
