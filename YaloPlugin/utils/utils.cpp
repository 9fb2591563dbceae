#include "utils.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QNetworkInterface>
#include <QSettings>
#include <QWidget>

#include <algorithm>

#include "hubinterface.h"
#include "programlauncher.h"
#include "sqlite.h"

namespace {

const QString cropKey = QStringLiteral("crop_image_pos");

bool writeRow(const QString &key, const QString &value)
{
    if (setDbRowValue(hubStore(), key, value))
        return true;
    qWarning() << "setting not stored:" << key;
    return false;
}

// Moves a start coordinate into [0, 1], changing the length so that the far
// edge stays where it was.
void clampStart(double &start, double &length)
{
    if (start < 0.0) {
        length += start;
        start = 0.0;
    } else if (start > 1.0) {
        length += start - 1.0;
        start = 1.0;
    }
}

QString textUpToZero(const QByteArray &data)
{
    const int zero = data.indexOf('\0');
    return QString::fromUtf8(zero < 0 ? data : data.left(zero));
}

} // namespace

void saveIntPair(const QString &key, int a, int b)
{
    writeRow(key, QStringLiteral("%1,%2").arg(a).arg(b));
}

QPair<qint32, qint32> readIntPair(const QString &key)
{
    const QStringList parts = dbRowValue(hubStore(), key).split(QLatin1Char(','));
    if (parts.size() < 2)
        return {0, 0};
    return {parts.at(0).toInt(), parts.at(1).toInt()};
}

bool saveCropRect(double x, double y, double w, double h, const QString &key)
{
    clampStart(x, w);
    clampStart(y, h);
    w = std::clamp(w, 0.0, 1.0);
    h = std::clamp(h, 0.0, 1.0);
    return writeRow(key.isEmpty() ? cropKey : key,
                    QStringLiteral("%1,%2,%3,%4")
                        .arg(QString::number(x, 'g', 6), QString::number(y, 'g', 6),
                             QString::number(w, 'g', 6), QString::number(h, 'g', 6)));
}

QRectF readCropRect(const QString &key)
{
    const QStringList parts = dbRowValue(hubStore(), key.isEmpty() ? cropKey : key).split(QLatin1Char(','));
    if (parts.size() < 4)
        return QRectF(0, 0, 1, 1);
    return QRectF(parts.at(0).toFloat(), parts.at(1).toFloat(), parts.at(2).toFloat(), parts.at(3).toFloat());
}

void saveStringList(const QString &key, const QStringList &items)
{
    writeRow(key, items.join(QLatin1Char(',')));
}

QStringList readStringList(const QString &key)
{
    return dbRowValue(hubStore(), key).split(QLatin1Char(','));
}

QString getMd5(const QString &text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
}

QVector<QString> getLocalIpList()
{
    // The interfaces are read directly: a host name lookup may block on the
    // name service.
    QVector<QString> addresses;
    QVector<QString> loopback;
    const QList<QNetworkInterface> interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &interface : interfaces) {
        if (!(interface.flags() & QNetworkInterface::IsUp))
            continue;
        for (const QNetworkAddressEntry &entry : interface.addressEntries()) {
            const QHostAddress address = entry.ip();
            if (address.protocol() != QAbstractSocket::IPv4Protocol)
                continue;
            (address.isLoopback() ? loopback : addresses).append(address.toString());
        }
    }
    // Like the host name's answer on a machine without a network.
    return addresses.isEmpty() ? loopback : addresses;
}

QPoint centerOffset(const QRect &outer, const QRect &inner)
{
    return QPoint((outer.width() - inner.width()) >> 1, (outer.height() - inner.height()) >> 1);
}

void loadStyleSheet(QWidget *widget, const QString &path)
{
    if (!widget)
        return;
    QFile file(path);
    widget->setStyleSheet(file.open(QIODevice::ReadOnly) ? textUpToZero(file.readAll()) : QString());
}

QString readSetting(const QString &row, const QString &key)
{
    SqLite *store = hubStore();
    if (!store)
        return QString();
    return store->selectKeyValues({key}, QStringLiteral("v"), QStringLiteral("k = '%1'").arg(row),
                                  QStringLiteral("db"))
        .value(0);
}

QString getMnnMd5()
{
    QFile file(QStringLiteral("YALO_Service_gRPC/gpt.txt"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QString text = textUpToZero(file.readAll());
    qDebug().noquote() << "mnn_md5: " + text;
    return text;
}

bool updatePro(const QString &urls)
{
    if (!ProgramLauncher::isAvailable(QStringLiteral("upgrade"))) {
        qDebug() << "upgrade.exe is not exists.";
        return false;
    }
    QDir().mkpath(QStringLiteral("download"));
    const QString listFile = QStringLiteral("download/load.ini");
    // Removed first, so the file holds the list and nothing else; the
    // settings writer puts it in place whole (beside, then renamed).
    if (QFile::exists(listFile) && !QFile::remove(listFile))
        return false;
    {
        QSettings settings(listFile, QSettings::IniFormat);
        settings.setValue(QStringLiteral("/load/urls"), urls);
        settings.sync();
        if (settings.status() != QSettings::NoError)
            return false;
    }

    HubInterface *hub = HubInterface::instance();
    const bool chinese = !hub || hub->isChinese();
    const QStringList arguments = chinese ? QStringList() : QStringList{QStringLiteral("1")};
    if (!ProgramLauncher::start(QStringLiteral("upgrade"), arguments, QDir::currentPath())) {
        qDebug() << "upgrade could not be started";
        return false;
    }
    QCoreApplication::exit(169);
    return true;
}
