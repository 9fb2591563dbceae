#pragma once

#include <QString>

// A plain file name made from outside text (a product name, a name the
// service sent): folder separators, characters that file systems refuse and
// control characters become "_", and leading dots are dropped, so that the
// result stays inside the folder it is joined to. Empty when nothing is left.
QString safeFileName(const QString &name);
