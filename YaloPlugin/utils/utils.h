#pragma once

#include <QPair>
#include <QPoint>
#include <QRect>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QVector>

class QWidget;

// Small helpers several screens share. The settings-row helpers work on
// table `db` of the hub's store and only change rows that exist.

// One key of a settings group row ("system_set", "weight_set", ...); empty
// when the row, the key or the store is missing.
QString readSetting(const QString &row, const QString &key);

// Rows of two integers "a,b" (window positions and sizes).
void saveIntPair(const QString &key, int a, int b);
QPair<qint32, qint32> readIntPair(const QString &key);   // (0, 0) unless two parts

// Crop rectangles of the camera picture "x,y,w,h" in fractions; an empty key
// means "crop_image_pos". Saving moves x and y into [0, 1] keeping the far
// edges, and clamps w and h to [0, 1].
bool saveCropRect(double x, double y, double w, double h, const QString &key = QString());   // false: refused
QRectF readCropRect(const QString &key = QString());      // (0, 0, 1, 1) unless four parts

// Rows of texts joined by "," (button lists); empty parts are kept.
void saveStringList(const QString &key, const QStringList &items);
QStringList readStringList(const QString &key);

// MD5 of the text's UTF-8 bytes, 32 lower-case hex digits.
QString getMd5(const QString &text);
// This machine's IPv4 addresses, from its network interfaces.
QVector<QString> getLocalIpList();
// Offset that centres `inner` over `outer`; halves round toward minus infinity.
QPoint centerOffset(const QRect &outer, const QRect &inner);
// Sets the file's text (up to a zero byte) as the widget's style sheet; a
// file that cannot be read gives an empty style sheet.
void loadStyleSheet(QWidget *widget, const QString &path);
// Checksum text of the recognition model, "YALO_Service_gRPC/gpt.txt".
QString getMnnMd5();

// Hands the download list to the updater through "download/load.ini",
// starts it and ends the event loop with 169. Returns false, and the program
// keeps running, when the updater is missing or could not be started.
bool updatePro(const QString &urls);
