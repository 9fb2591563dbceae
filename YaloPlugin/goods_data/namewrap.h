#pragma once

#include <QString>

class QFontMetrics;

// A product name broken into lines for a card or tile `width` pixels wide.
// A name that fits is returned unchanged. Otherwise each of `fullLines`
// lines takes (width / width of the first character - 1) characters, ending
// before a blank found in the second half of that piece; blanks at the start
// of the next line are skipped. Whatever remains becomes one more line,
// elided at the right when it is wider than the tile.
QString wrapName(const QString &name, const QFontMetrics &metrics, int width, int fullLines);
