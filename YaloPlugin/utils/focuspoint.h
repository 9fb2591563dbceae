#pragma once

// The focus point on the POS screen in pixels: where the keyboard-input
// program clicks before it types. Loaded by the screens from the `db` rows
// `postionx` and `postiony`, set by the position picker; 0 until loaded.
extern int g_focusX;
extern int g_focusY;
