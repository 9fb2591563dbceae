#pragma once

#include <QHash>
#include <QList>
#include <QPixmap>
#include <QString>
#include <QStringList>

#include "labelprint.h"
#include "labeltypes.h"

class SpoolerPrinter;

// The label printer: printer choice and options, label rendering and raw
// TSPL / ESC/POS jobs through the print spooler. Used on the GUI thread only.
// The front end allocates it and destroys it with the implicit destructor, so
// the members below are part of the interface; destruction leaves the
// printer open.
class YaloLabelPrinter
{
public:
    YaloLabelPrinter(QString printerName, int type, int mode, int speed, int density);

    QString GetVersion();

    bool openPrinterDevice(QString name);
    bool closePrinterDevice();
    // True while a printer is open.
    bool isPrinterOpen() const { return printerHandle != nullptr; }

    bool setPrinterMode(int mode);
    bool setPrinterType(int type);
    bool setPrinterSpeed(int index);
    bool setPrinterDensity(int index);

    bool getPrinterNameList(QStringList &names);
    bool getPrinterModeList(int language, QStringList &out);
    bool getPrinterTypeList(int language, QStringList &out);
    bool getPrinterSpeedList(int language, QStringList &out);
    bool getPrinterDensityList(int language, QStringList &out);

    LabelPrint getTestTempLabel();

    // One raw job with the buffers in order; 0 on success, -1 on failure.
    int sendPrinterCommond(QList<const char *> buffers, QList<int> lengths);

    bool printLabel(LabelPrint label);
    bool printLabel();
    bool feed();
    int testPrinter(QString name, int type, int mode, int speed, int density);

    // Rendering into labelPixmap, one pixel per printer dot.
    void createLabelPixmap2(LabelPrint label);
    void createLabelPixmap(LabelPrint label);
    static bool createBarcode(QString text, BarcodeType format, int width, int height, QPixmap &out,
                              int hri, int fontSize);
    // labelPixmap packed one bit per dot in the bit sense of the current
    // mode; the caller deletes the array.
    char *getPixmapData(int &length);

    bool printLabelTspl();
    bool printLabelEsc();
    bool feedTspl();
    bool feedEsc();
    bool feedEscLine();

private:
    bool sendJob(const QList<QByteArray> &job);
    bool sendOption(const QByteArray &command);
    int speedCount() const;
    int densityCount() const;

    SpoolerPrinter *printerHandle = nullptr;   // owned; null when no printer is open
    QHash<int, QStringList> modeList;
    QHash<int, QStringList> typeList;
    QHash<int, QStringList> tsplSpeedList;
    QHash<int, QStringList> tsplDensityList;
    QHash<int, QStringList> escSpeedList;
    QHash<int, QStringList> escDensityList;
    int printerMode = 0;
    int printerType = 0;
    QString printerName;
    QPixmap labelPixmap;
    int printerSpeed = 0;     // index into the speed list of the mode; 0 = printer default
    int printerDensity = 0;   // index into the density list of the mode; 0 = printer default
};
