#pragma once

#include <QString>

class QLabel;
class SqLite;

// The stored values both main windows show in their header strip: the scale
// number and the time of the last transfer to the scale.
class HeaderStrip
{
public:
    // `system_set` `cur_scale_no`; "01", as the settings window shows it, when none is stored.
    static QString scaleNumber(SqLite *store);
    // The `scale_time` row; "--" before the first transfer.
    static QString transferTime(SqLite *store);
    static void fill(QLabel *scaleNumber, QLabel *transferTime, SqLite *store);
};
