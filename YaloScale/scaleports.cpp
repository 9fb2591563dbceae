/*
 * Builds the listening configuration from the built-in defaults and three environment variables.
 * An entry that does not parse is reported and dropped, and whatever default it would have
 * replaced stays.
 */
#include "scaleports.h"

#include <QtDebug>

namespace {

QList<int> parsePorts(const QByteArray &text, const char *variable)
{
    QList<int> ports;
    // Each comma-separated entry is parsed on its own, so "4001,x,3001" yields 4001 and 3001. An
    // empty variable yields no ports at all.
    for (const QByteArray &part : text.split(',')) {
        bool ok = false;
        const int port = part.trimmed().toInt(&ok);
        if (ok && port >= 0 && port <= 65535)
            ports << port;
        else
            qWarning().noquote() << variable << "ignores" << QString::fromLatin1(part.trimmed());
    }
    return ports;
}

} // namespace

ScalePorts ScalePorts::fromEnvironment()
{
    ScalePorts ports;
    if (qEnvironmentVariableIsSet("YALO_SCALE_TCP_PORTS")) {
        ports.tcpPorts = parsePorts(qgetenv("YALO_SCALE_TCP_PORTS"), "YALO_SCALE_TCP_PORTS");
        // An explicit TCP list also turns off the address-derived ports, even if none of its
        // entries were valid.
        ports.addressPorts = false;
    }
    if (qEnvironmentVariableIsSet("YALO_SCALE_UDP_PORTS")) {
        const QList<int> udp = parsePorts(qgetenv("YALO_SCALE_UDP_PORTS"), "YALO_SCALE_UDP_PORTS");
        // Exactly two valid entries are needed; "5002,x" leaves one, so both UDP defaults stay.
        if (udp.size() == 2) {
            ports.udpPortA = quint16(udp.at(0));
            ports.udpPortB = quint16(udp.at(1));
        } else {
            qWarning() << "YALO_SCALE_UDP_PORTS needs two ports; using the defaults";
        }
    }
    if (qEnvironmentVariableIsSet("YALO_SCALE_BIND_ADDRESS")) {
        const QString text = qEnvironmentVariable("YALO_SCALE_BIND_ADDRESS");
        QHostAddress address;
        // An address that does not parse leaves bindAddress null, meaning every interface.
        if (address.setAddress(text))
            ports.bindAddress = address;
        else
            qWarning().noquote() << "YALO_SCALE_BIND_ADDRESS is not an address:" << text;
    }
    return ports;
}
