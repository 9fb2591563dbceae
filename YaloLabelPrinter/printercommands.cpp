#include "printercommands.h"

#include <cmath>

namespace {

QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}

} // namespace

QList<QByteArray> PrinterCommands::tsplLabel(int width, int height, const QByteArray &data)
{
    // Rows are whole bytes (the packer pads them).
    QByteArray bitmap = QByteArray("BITMAP 0,0,") + QByteArray::number((width + 7) / 8) + ','
            + QByteArray::number(height) + ",0,";
    bitmap.append(data);
    bitmap.append('\n');
    return {
        QByteArray("SIZE ") + QByteArray::number(width / 8) + " mm," + QByteArray::number(height / 8) + " mm\n",
        QByteArray("GAP 2 mm, 0 mm\n"),
        QByteArray("CLS\n"),
        bitmap,
        QByteArray("PRINT 1\n"),
    };
}

QList<QByteArray> PrinterCommands::escLabel(int width, int height, const QByteArray &data, int mode, int type)
{
    const int rowBytes = (width + 7) / 8;
    QList<QByteArray> job{bytes({0x1B, 0x40})};
    if (type == 1)
        job << bytes({0x1F, 0x11, 0x81});
    QByteArray raster = bytes({0x1D, 0x76, 0x30, 0x00, rowBytes & 0xFF, rowBytes >> 8, height & 0xFF,
                               (height >> 8) & 0xFF});
    raster.append(data);
    job << raster;
    if (mode == 1) {
        job << bytes({0x1D, 0x0C});
        if (type == 1)
            job << bytes({0x1F, 0x11, 0x80});
    } else if (mode == 2) {
        // The label width in mm over 3.75 lines.
        job << bytes({0x1B, 0x64, int(std::ceil((width / 8) / 3.75))});
    }
    return job;
}

QList<QByteArray> PrinterCommands::tsplFeed()
{
    return {QByteArray("SIZE 40 mm,30 mm\n"), QByteArray("GAP 2mm\n"), QByteArray("CLS\n"),
            QByteArray("PRINT 1\n")};
}

QList<QByteArray> PrinterCommands::escFeed()
{
    return {bytes({0x1B, 0x40}), bytes({0x1D, 0x0C})};
}

QList<QByteArray> PrinterCommands::escLineFeed()
{
    return {bytes({0x1B, 0x40}), bytes({0x1B, 0x64, 0x08})};
}

QByteArray PrinterCommands::speed(int mode, int index)
{
    if (mode == 0)
        return QByteArray("SPEED ") + QByteArray::number(index) + '\n';
    return bytes({0x1F, 0x60, 0x01, index - 1});
}

QByteArray PrinterCommands::density(int mode, int index)
{
    if (mode == 0)
        return QByteArray("DENSITY ") + QByteArray::number(index - 1) + '\n';
    return bytes({0x1F, 0x70, 0x01, index - 1});
}
