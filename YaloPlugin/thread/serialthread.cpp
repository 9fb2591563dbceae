#include "serialthread.h"

#include <QCoreApplication>
#include <QDebug>
#include <QEventLoop>
#include <QtConcurrent>
#include <cmath>

#include "serialport.h"
#include "utils.h"

namespace {

const char *const virtualPortName = "\\\\.\\COMYALO";

// Sleeps up to ms, in short slices, returning early once stop is set.
void sleepUnless(const std::atomic_bool &stop, int ms)
{
    for (int slept = 0; slept < ms && !stop; slept += 20)
        QThread::msleep(static_cast<unsigned long>(qMin(20, ms - slept)));
}

bool startsLikeNumber(const std::string &weight)
{
    const QString text = QString::fromStdString(weight).trimmed();
    if (text.isEmpty())
        return false;
    const QChar first = text.at(0);
    return (first >= QLatin1Char('0') && first <= QLatin1Char('9')) || first == QLatin1Char('+')
           || first == QLatin1Char('-');
}

} // namespace

SerialThread::SerialThread(QString scaleType, QString port, int baud, QObject *parent)
    : QThread(nullptr)
    , serialPort(new SerialPort)
    , typeName(scaleType.isEmpty() ? QStringLiteral("DJ") : scaleType)
    , port(port)
    , baud(baud)
{
    Q_UNUSED(parent)
    qRegisterMetaType<SerialData>("SerialData");
    const QString on = readSetting(QStringLiteral("weight_set"), QStringLiteral("isVirtualPort"));
    virtualWanted = !on.isEmpty() && on.toDouble() != 0;
}

SerialThread::~SerialThread()
{
    // A search on the pool uses this object and may start the loop: it ends first.
    cancelAutoConnect();
    search.waitForFinished();
    stopFlag = true;
    openFlag = false;
    wait();
    delete serialPort;
}

QString SerialThread::portName() const
{
    QMutexLocker lock(&nameMutex);
    return port;
}

void SerialThread::setPortName(const QString &name)
{
    QMutexLocker lock(&nameMutex);
    port = name;
}

bool SerialThread::openScale(const QString &name, int baudRate, int maker)
{
    return serialPort->OpenSerial(name.toUtf8().constData(), static_cast<unsigned>(baudRate), 0, 8, 1, maker);
}

void SerialThread::run()
{
    if (type < 0)
        type = getSerialType(typeName);
    failures.reset();

    for (int attempt = 0; attempt < 5; ++attempt) {
        if (openFlag || stopFlag)
            break;
        openFlag = openScale(portName(), baud, type);
        sleepUnless(stopFlag, 1000);
    }
    const bool opened = openFlag;
    bool mirroring = false;   // the mirror port is open (this thread's own state)
    int handledAsks = virtualAsks;
    if (opened && virtualWanted) {
        mirroring = serialPort->OpenVirtualSerialPort(virtualPortName, static_cast<unsigned>(int(baud)), 0, 8, 1);
        qDebug() << "virtual port open:" << (mirroring ? "true" : "false");
        emit virtualPortOpened(mirroring);
    }
    qDebug() << "ret =" << (opened ? "true" : "false") << portName() << int(baud) << ";type:" << int(type);

    bool first = true;
    bool ranPass = false;
    // A stop asked while the port was being opened may have been overwritten
    // by the open's result: the stop flag has the last word.
    while (openFlag && !stopFlag) {
        ranPass = true;
        // Each wish is carried out once, also a second "on": a pair made
        // anew is opened anew.
        if (const int asked = virtualAsks; asked != handledAsks) {
            handledAsks = asked;
            if (mirroring) {
                const bool done = serialPort->CloseVirtualSerialPort();
                qDebug() << "close virtual serial port:" << (done ? "success" : "failed");
                mirroring = false;
            }
            if (virtualWanted) {
                mirroring = serialPort->OpenVirtualSerialPort(virtualPortName, static_cast<unsigned>(int(baud)), 0, 8, 1);
                qDebug() << "open virtual serial port:" << (mirroring ? "success" : "failed");
                emit virtualPortOpened(mirroring);
            }
        }
        SerialData data = serialPort->ReadSerialData();
        if (data.status == 4) {
            if (first) {
                emit serialConn(false);
                break;
            }
            if (failures.failed())
                emit serialError();
            continue;
        }
        failures.succeeded();
        if (first) {
            first = false;
            const bool number = startsLikeNumber(data.weight);
            emit serialConn(number);
            if (!number)
                break;
        }

        const double weight = QString::fromStdString(data.weight).trimmed().toDouble() - presetTare;
        const QString text = QString::number(weight, 'g', 6);
        data.weight = text.toStdString();
        const double shown = text.toDouble();
        if (recognitionWeight > shown || shown == 0)
            emit serialData1(data);
        else
            emit serialData2(data);
        QThread::msleep(1);
    }

    if (!ranPass)
        emit serialConn(false);
    serialPort->CloseSerial();
    if (mirroring)
        serialPort->CloseVirtualSerialPort();
    openFlag = false;
}

void SerialThread::setRunRet(int runRet)
{
    // Stopped means no port is opened, also not by a search.
    if (runRet == 0)
        cancelAutoConnect();
    openFlag = runRet != 0;
    stopFlag = runRet == 0;
}

void SerialThread::restart()
{
    // The search opens the ports itself and starts the loop once it finds a scale.
    if (isAutoConnecting())
        return;
    // While a loop runs this ends it; the next call starts a new one.
    openFlag = false;
    start();
}

int SerialThread::peel()
{
    return serialPort->WriteSerialPeelData();
}

int SerialThread::zero()
{
    return serialPort->WriteSerialZeroData();
}

void SerialThread::setVirtualPort(bool on)
{
    // Only the wish changes here (GUI thread); the read loop opens or closes
    // the mirror port on its own thread at its next pass and reports the open.
    virtualWanted = on;
    ++virtualAsks;
}

int SerialThread::getSerialType(QString name)
{
    if (name.isEmpty())
        name = typeName;
    qDebug().noquote() << "scale_type_" + name;
    return makerIndex(name);
}

int SerialThread::makerIndex(const QString &name)
{
    static const QHash<QString, int> shortNames = {
        {QStringLiteral("DJ"), 3}, {QStringLiteral("ZKYT"), 6}, {QStringLiteral("YT"), 5},
        {QStringLiteral("LF"), 4}, {QStringLiteral("DH"), 2},   {QStringLiteral("WD"), 7}};
    if (shortNames.contains(name))
        return shortNames.value(name);
    // The item of either language's list: a maker chosen in one interface
    // language is still read after a switch to the other (the two lists
    // share no entry).
    for (const int language : {0, 1}) {
        const int index = scaleTypeList(language).indexOf(name);
        if (index >= 0)
            return index;
    }
    return -1;
}

QStringList SerialThread::scaleTypeList(int language)
{
    SerialPort port;
    const std::vector<std::string> names =
        port.GetScaleTypeList(language != 0 ? LanguageEnglish : LanguageChinese);
    QStringList list;
    for (std::size_t i = 0; i < names.size(); ++i)
        list << QStringLiteral("%1: %2").arg(i + 1).arg(QString::fromStdString(names[i]));
    return list;
}

bool SerialThread::tryConnect(int maker, int baudRate, QString name)
{
    if (searchCancelled || !openScale(name, baudRate, maker)) {
        serialPort->CloseSerial();
        return false;
    }
    sleepUnless(searchCancelled, 500);
    QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
    if (searchCancelled) {
        serialPort->CloseSerial();
        return false;
    }
    const SerialData data = serialPort->ReadSerialData();
    if (data.status == 4 || !startsLikeNumber(data.weight)) {
        serialPort->CloseSerial();
        return false;
    }
    QMutexLocker lock(&searchMutex);
    if (searchCancelled) {
        serialPort->CloseSerial();
        return false;
    }
    openFlag = true;
    type = maker;
    baud = baudRate;
    setPortName(name);
    start();
    return true;
}

void SerialThread::autoConnect(int typeCount)
{
    // The port is ours only once the read loop has let go of it.
    openFlag = false;
    wait();

    int maker = -1;
    int rate = 0;
    QString name;
    const bool found = !searchCancelled && findScale(typeCount, maker, rate, name);
    searchReported = true;
    if (found)
        emit serialConnectSuccess(maker, rate, name);
    else
        emit serialAutoConnectFailed();
}

bool SerialThread::findScale(int typeCount, int &maker, int &baudRate, QString &name)
{
    auto connects = [&](int tryType, int tryBaud, const QString &tryPort) {
        if (!tryConnect(tryType, tryBaud, tryPort))
            return false;
        maker = tryType;
        baudRate = tryBaud;
        name = tryPort;
        return true;
    };

    const int configured = type >= 0 ? int(type) : getSerialType(typeName);
    if (configured >= 0 && connects(configured, baud, portName()))
        return true;

    struct Preset { int type; int baud; };
    for (const Preset preset : {Preset{3, 9600}, Preset{7, 9600}, Preset{8, 19200}}) {
        if (connects(preset.type, preset.baud, QStringLiteral("COM2")))
            return true;
    }

    // Opening does not depend on the maker; an unknown one would refuse.
    const int probeType = configured >= 0 ? configured : 0;
    QStringList ports;
    for (int n = 1; n <= 9 && !searchCancelled; ++n) {
        const QString candidate = QStringLiteral("COM%1").arg(n);
        if (openScale(candidate, 9600, probeType))
            ports << candidate;
        serialPort->CloseSerial();
    }

    for (const int rate : {9600, 19200, 115200, 38400, 2400}) {
        for (const QString &candidate : qAsConst(ports)) {
            for (int tryType = 0; tryType < typeCount; ++tryType) {
                if (searchCancelled)
                    return false;
                if (connects(tryType, rate, candidate))
                    return true;
            }
        }
    }
    return false;
}

void SerialThread::startAutoConnect(int typeCount)
{
    // One search at a time: two would share the port object.
    if (search.isRunning() && !searchReported)
        return;
    search.waitForFinished();   // one that has reported is only returning
    searchCancelled = false;
    searchReported = false;
    search = QtConcurrent::run([this, typeCount] { autoConnect(typeCount); });
}

void SerialThread::cancelAutoConnect()
{
    QMutexLocker lock(&searchMutex);
    searchCancelled = true;
}

bool SerialThread::isAutoConnecting() const
{
    return search.isRunning() && !searchReported;
}

QString SerialThread::formatWeight(double weight) const
{
    const int places = qBound(0, int(decimalPlaces), 6);
    const double scale = std::pow(10.0, places);
    return QString::number(std::trunc(weight * scale) / scale, 'f', places);
}

QString SerialThread::version() const
{
    return QString::fromStdString(serialPort->GetVersion());
}
