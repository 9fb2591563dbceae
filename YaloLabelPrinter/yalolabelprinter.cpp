#include "yalolabelprinter.h"

#include <QDebug>

#include <cstring>
#include <exception>

#include "barcodeimage.h"
#include "labelscenerenderer.h"
#include "labelwidgetrenderer.h"
#include "pixelpacker.h"
#include "printercommands.h"
#include "printspooler.h"
#include "rawjob.h"
#include "spoolerprinter.h"

namespace {

QStringList numbered(const QString &first, int from, int to)
{
    QStringList list{first};
    for (int i = from; i <= to; ++i)
        list << QString::number(i);
    return list;
}

// Language 0 or 1 gives that list; any other gives English and false.
bool pick(const QHash<int, QStringList> &table, int language, QStringList &out)
{
    const bool known = language >= 0 && language < table.size();
    out = table.value(known ? language : 1);
    return known;
}

} // namespace

YaloLabelPrinter::YaloLabelPrinter(QString printerName, int type, int mode, int speed, int density)
    : printerMode(mode)
    , printerType(type)
    , printerName(printerName)
    , printerSpeed(speed)
    , printerDensity(density)
{
    if (!printerName.isEmpty())
        openPrinterDevice(printerName);
    modeList.insert(0, {QStringLiteral("TSPL图片指令"), QStringLiteral("ESC图片指令"), QStringLiteral("ESC票据指令")});
    modeList.insert(1, {QStringLiteral("TSPL Bitmap"), QStringLiteral("ESC/POS Bitmap"), QStringLiteral("ESC/POS Command")});
    typeList.insert(0, {QStringLiteral("通用"), QStringLiteral("宁致")});
    typeList.insert(1, {QStringLiteral("General"), QStringLiteral("NINZET")});
    tsplSpeedList.insert(0, numbered(QStringLiteral("默认"), 1, 6));
    tsplSpeedList.insert(1, numbered(QStringLiteral("Default"), 1, 6));
    tsplDensityList.insert(0, numbered(QStringLiteral("默认"), 0, 15));
    tsplDensityList.insert(1, numbered(QStringLiteral("Default"), 0, 15));
    escSpeedList.insert(0, numbered(QStringLiteral("默认"), 0, 15));
    escSpeedList.insert(1, numbered(QStringLiteral("Default"), 0, 15));
    escDensityList.insert(0, numbered(QStringLiteral("默认"), 0, 7));
    escDensityList.insert(1, numbered(QStringLiteral("Default"), 0, 7));
}

QString YaloLabelPrinter::GetVersion()
{
    return QStringLiteral("1.0.2");
}

bool YaloLabelPrinter::openPrinterDevice(QString name)
{
    int error = 0;
    SpoolerPrinter *printer = nullptr;
    try {
        printer = PrintSpooler::openPrinter(name, error);
    } catch (const std::exception &) {
        printer = nullptr;
    }
    if (!printer) {
        qDebug().noquote() << QStringLiteral("Failed to open printer. Error code: %1 (%2)")
                .arg(error).arg(PrintSpooler::errorText(error));
        return false;
    }
    // A printer opened twice would otherwise be lost.
    delete printerHandle;
    printerHandle = printer;
    setPrinterSpeed(printerSpeed);
    setPrinterDensity(printerDensity);
    return true;
}

bool YaloLabelPrinter::closePrinterDevice()
{
    if (!printerHandle) {
        qDebug() << "Failed to close printer. Error code: no printer is open";
        return false;
    }
    delete printerHandle;
    printerHandle = nullptr;
    return true;
}

bool YaloLabelPrinter::setPrinterMode(int mode)
{
    if (mode < 0 || mode > 2)
        return false;
    printerMode = mode;
    return true;
}

bool YaloLabelPrinter::setPrinterType(int type)
{
    if (type < 0 || type > 1)
        return false;
    printerType = type;
    return true;
}

int YaloLabelPrinter::speedCount() const
{
    return printerMode == 0 ? 7 : 17;
}

int YaloLabelPrinter::densityCount() const
{
    return printerMode == 0 ? 17 : 9;
}

bool YaloLabelPrinter::setPrinterSpeed(int index)
{
    if (index < 0 || index >= speedCount())
        return false;
    printerSpeed = index;
    if (index == 0)
        return true;
    return sendOption(PrinterCommands::speed(printerMode, index));
}

bool YaloLabelPrinter::setPrinterDensity(int index)
{
    if (index < 0 || index >= densityCount())
        return false;
    printerDensity = index;
    if (index == 0)
        return true;
    return sendOption(PrinterCommands::density(printerMode, index));
}

bool YaloLabelPrinter::getPrinterNameList(QStringList &names)
{
    int error = 0;
    bool ok = false;
    try {
        ok = PrintSpooler::printerNames(names, error);
    } catch (const std::exception &) {
        ok = false;
    }
    if (!ok)
        qDebug().noquote() << QStringLiteral("Failed to enumerate printers. Error code: %1 (%2)")
                .arg(error).arg(PrintSpooler::errorText(error));
    return ok;
}

bool YaloLabelPrinter::getPrinterModeList(int language, QStringList &out)
{
    return pick(modeList, language, out);
}

bool YaloLabelPrinter::getPrinterTypeList(int language, QStringList &out)
{
    return pick(typeList, language, out);
}

bool YaloLabelPrinter::getPrinterSpeedList(int language, QStringList &out)
{
    return pick(printerMode == 0 ? tsplSpeedList : escSpeedList, language, out);
}

bool YaloLabelPrinter::getPrinterDensityList(int language, QStringList &out)
{
    return pick(printerMode == 0 ? tsplDensityList : escDensityList, language, out);
}

LabelPrint YaloLabelPrinter::getTestTempLabel()
{
    LabelPrint label;
    label.id = -1;
    label.width = 40;
    label.height = 30;
    label.barcode = QStringLiteral("2210001005159");
    struct Text {
        const char *value;
        const char *field;
        int fontSize, x, y, width, height;
    };
    const Text texts[] = {
        {"红心火龙果", "mc", 18, 98, 4, 135, 32},
        {"重量", "", 18, 188, 114, 66, 25},
        {"0.580kg", "cz", 15, 188, 141, 89, 25},
        {"单价", "", 18, 45, 114, 88, 25},
        {"8.88元/kg", "", 15, 45, 141, 88, 25},
        {"总价", "", 18, 67, 176, 110, 25},
        {"5.15元", "", 25, 123, 170, 110, 25},
    };
    for (const Text &t : texts) {
        LabelPrintItem item;
        item.type = QStringLiteral("txt");
        item.value = QString::fromUtf8(t.value);
        item.field = QString::fromUtf8(t.field);
        item.font_size = t.fontSize;
        item.x = t.x;
        item.y = t.y;
        item.width = t.width;
        item.height = t.height;
        if (item.field == QLatin1String("cz"))
            item.enable = 1;
        label.items << item;
    }
    LabelPrintItem code;
    code.value = QStringLiteral("barcode");
    code.field = QStringLiteral("tm");
    code.font_size = 15;
    code.x = 45;
    code.y = 40;
    code.width = 190;
    code.height = 64;
    code.tmlx = QStringLiteral("EAN");
    code.hri = 2;
    code.scale = 1.0f;
    label.items << code;
    return label;
}

int YaloLabelPrinter::sendPrinterCommond(QList<const char *> buffers, QList<int> lengths)
{
    try {
        // A failed job leaves the printer open: the next job tries again.
        return RawJob::send(printerHandle, buffers, lengths);
    } catch (const std::exception &e) {
        qDebug() << "Failed to start print job. Error code:" << e.what();
        return -1;
    }
}

bool YaloLabelPrinter::sendJob(const QList<QByteArray> &job)
{
    QList<const char *> buffers;
    QList<int> lengths;
    for (const QByteArray &buffer : job) {
        buffers << buffer.constData();
        lengths << buffer.size();
    }
    return sendPrinterCommond(buffers, lengths) == 0;
}

bool YaloLabelPrinter::sendOption(const QByteArray &command)
{
    return sendJob({command});
}

bool YaloLabelPrinter::printLabel(LabelPrint label)
{
    if (!printerHandle)
        return false;
    createLabelPixmap2(label);
    return printLabel();
}

bool YaloLabelPrinter::printLabel()
{
    return printerMode == 0 ? printLabelTspl() : printLabelEsc();
}

bool YaloLabelPrinter::feed()
{
    if (!printerHandle)
        return false;
    if (printerMode == 1)
        return feedEsc();
    if (printerMode == 2)
        return feedEscLine();
    return feedTspl();
}

int YaloLabelPrinter::testPrinter(QString name, int type, int mode, int speed, int density)
{
    if (printerHandle)
        closePrinterDevice();
    if (!openPrinterDevice(name))
        return -1;
    if (!setPrinterType(type))
        return -2;
    if (!setPrinterMode(mode))
        return -3;
    setPrinterSpeed(speed);
    setPrinterDensity(density);
    createLabelPixmap(getTestTempLabel());
    return printLabel() ? 0 : -4;
}

void YaloLabelPrinter::createLabelPixmap2(LabelPrint label)
{
    try {
        labelPixmap = QPixmap::fromImage(LabelSceneRenderer::render(label));
    } catch (const std::exception &) {
        labelPixmap = QPixmap();
    }
}

void YaloLabelPrinter::createLabelPixmap(LabelPrint label)
{
    try {
        labelPixmap = QPixmap::fromImage(LabelWidgetRenderer::render(label));
    } catch (const std::exception &) {
        labelPixmap = QPixmap();
    }
}

bool YaloLabelPrinter::createBarcode(QString text, BarcodeType format, int width, int height, QPixmap &out,
                                     int hri, int fontSize)
{
    const QImage image = BarcodeImage::draw(text, format, width, height, hri, fontSize);
    if (image.isNull())
        return false;
    out = QPixmap::fromImage(image);
    return true;
}

char *YaloLabelPrinter::getPixmapData(int &length)
{
    const QByteArray data = PixelPacker::pack(labelPixmap.toImage(), printerMode == 1 || printerMode == 2);
    length = data.size();
    auto out = new char[size_t(qMax(1, data.size()))];
    memcpy(out, data.constData(), size_t(data.size()));
    return out;
}

bool YaloLabelPrinter::printLabelTspl()
{
    // Nothing rendered is nothing to print, not a blank label.
    if (labelPixmap.isNull())
        return false;
    const QByteArray data = PixelPacker::pack(labelPixmap.toImage(), printerMode == 1 || printerMode == 2);
    return sendJob(PrinterCommands::tsplLabel(labelPixmap.width(), labelPixmap.height(), data));
}

bool YaloLabelPrinter::printLabelEsc()
{
    if (labelPixmap.isNull())
        return false;
    const QByteArray data = PixelPacker::pack(labelPixmap.toImage(), printerMode == 1 || printerMode == 2);
    return sendJob(PrinterCommands::escLabel(labelPixmap.width(), labelPixmap.height(), data, printerMode,
                                             printerType));
}

bool YaloLabelPrinter::feedTspl()
{
    return sendJob(PrinterCommands::tsplFeed());
}

bool YaloLabelPrinter::feedEsc()
{
    return sendJob(PrinterCommands::escFeed());
}

bool YaloLabelPrinter::feedEscLine()
{
    return sendJob(PrinterCommands::escLineFeed());
}
