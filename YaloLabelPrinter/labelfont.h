#pragma once

#include <QFont>

// Label fonts: the family "微软雅黑" with point sizes turned into printer
// dots at 96 dots per inch, the resolution labels are designed at, so a label
// renders the same whatever the screen's DPI.
class LabelFont
{
public:
    static QFont font(int pointSize);
    static int pixelSize(int pointSize);
};
