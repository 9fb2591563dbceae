#pragma once

#include <QString>

// The forms name Windows font families ("微软雅黑", "宋体"). Maps them to a
// CJK family installed here so that Chinese texts render and the
// text-fitting widgets measure real glyphs.
class FontSetup
{
public:
    // Call once after the QApplication exists and before any form is built.
    // Returns the family the Windows names now map to, or an empty text when
    // no font with Chinese glyphs is installed.
    static QString install();
};
