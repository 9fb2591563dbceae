#include "focuspoint.h"

int g_focusX = 0;
int g_focusY = 0;
