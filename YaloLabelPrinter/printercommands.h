#pragma once

#include <QByteArray>
#include <QList>

// The byte buffers of the printer jobs: TSPL and ESC/POS raster labels, feeds
// and the speed and density commands. Width and height are in dots.
class PrinterCommands
{
public:
    static QList<QByteArray> tsplLabel(int width, int height, const QByteArray &data);
    static QList<QByteArray> escLabel(int width, int height, const QByteArray &data, int mode, int type);
    static QList<QByteArray> tsplFeed();
    static QList<QByteArray> escFeed();
    static QList<QByteArray> escLineFeed();
    // index: entry of the speed or density list of the mode, 1 and up.
    static QByteArray speed(int mode, int index);
    static QByteArray density(int mode, int index);
};
