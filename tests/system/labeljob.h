#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

// What a printed label job holds, read back the way a printer would.

// The picture of the first "BITMAP x,y,width bytes,height,mode,<data>"
// command of a TSPL job, one dot per pixel (a 0 bit prints a dark dot); a
// null image when the job has none or its data is short.
QImage tsplBitmap(const QByteArray &job);

// The text of the barcode in `image` read with ZXing; empty when none is found.
QString readBarcode(const QImage &image);
