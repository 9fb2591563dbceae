#include "scaletransfer.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaObject>
#include <QWebSocket>
#include <QWebSocketCorsAuthenticator>
#include <QWebSocketServer>
#include <condition_variable>
#include <cstdlib>
#include <future>
#include <memory>

#include "crashhandler.h"
#include "yaloscale.h"

namespace {

constexpr quint64 maxIncomingBytes = 64 * 1024;

int socketPort()
{
    const char *text = std::getenv("YALO_SERVICE_WS_PORT");
    const int port = text ? std::atoi(text) : 0;
    return port > 0 && port < 65536 ? port : 47001;
}

QString recordMessage(const ScaleData &record, int total)
{
    QJsonObject data;
    data.insert(QStringLiteral("id"), record.id);
    data.insert(QStringLiteral("name"), record.name);
    data.insert(QStringLiteral("mnemonic"), record.mnemonic);
    data.insert(QStringLiteral("plu"), record.plu);
    data.insert(QStringLiteral("pricing"), record.pricing);
    data.insert(QStringLiteral("ddl"), record.ddl);
    data.insert(QStringLiteral("specific"), record.specific);
    data.insert(QStringLiteral("unitprice"), record.unitprice);
    data.insert(QStringLiteral("unit"), QString());
    data.insert(QStringLiteral("expand1"), record.expand1);
    QJsonObject message;
    message.insert(QStringLiteral("type"), QStringLiteral("scale"));
    message.insert(QStringLiteral("total"), total);
    message.insert(QStringLiteral("data"), data);
    return QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact));
}

} // namespace

ScaleTransfer &ScaleTransfer::instance()
{
    static ScaleTransfer transfer;
    return transfer;
}

ScaleTransfer::~ScaleTransfer()
{
    // The host stops us through YaloUnInit; a thread left at exit is let go.
    if (thread.joinable())
        thread.detach();
}

bool ScaleTransfer::open(const std::string &unitType)
{
    std::lock_guard<std::mutex> lock(mutex);
    YaloScale::setDefaultUnit(unitType == "500g" ? Unit::Jin : Unit::Kilogram);
    if (started)
        return listening;
    started = true;
    std::promise<bool> ready;
    std::future<bool> result = ready.get_future();
    const int port = socketPort();
    thread = std::thread([this, port, &ready] {
        CrashHandler::prepareThread();
        int argc = 1;
        char name[] = "YALOService";
        char *argv[] = {name, nullptr};
        // The host's application when it has one (its tray), else our own.
        std::unique_ptr<QCoreApplication> ownApplication;
        if (!QCoreApplication::instance())
            ownApplication = std::make_unique<QCoreApplication>(argc, argv);
        QEventLoop loop;
        QWebSocketServer server(QStringLiteral("YALOService"), QWebSocketServer::NonSecureMode);
        QList<QWebSocket *> clients;
        // A web page opened on this machine reaches a loopback port too, and
        // would read every transferred product; a browser always names the
        // page in Origin. The front end's link sends none: as on the HTTP
        // listener, a handshake with any Origin is refused.
        QObject::connect(&server, &QWebSocketServer::originAuthenticationRequired,
                         [](QWebSocketCorsAuthenticator *authenticator) {
                             authenticator->setAllowed(authenticator->origin().isEmpty());
                         });
        const bool ok = server.listen(QHostAddress::LocalHost, quint16(port));
        YaloScale scale;
        QObject::connect(&server, &QWebSocketServer::newConnection, [&] {
            while (QWebSocket *client = server.nextPendingConnection()) {
                // The front end only listens; what it sends is never large.
                client->setMaxAllowedIncomingFrameSize(maxIncomingBytes);
                client->setMaxAllowedIncomingMessageSize(maxIncomingBytes);
                clients << client;
                QObject::connect(client, &QWebSocket::disconnected, [&clients, client] {
                    clients.removeAll(client);
                    client->deleteLater();
                });
            }
        });
        QObject::connect(&scale, &YaloScale::responseScaleData, [&clients](const QList<ScaleData> &records) {
            for (const ScaleData &record : records) {
                const QString message = recordMessage(record, records.size());
                for (QWebSocket *client : clients)
                    client->sendTextMessage(message);
            }
        });
        {
            std::lock_guard<std::mutex> lock(loopMutex);
            eventLoop = &loop;
        }
        ready.set_value(ok);
        if (ok)
            loop.exec();
        {
            std::lock_guard<std::mutex> lock(loopMutex);
            eventLoop = nullptr;
        }
        server.close();
        const QList<QWebSocket *> left = clients;
        clients.clear();
        for (QWebSocket *client : left) {
            QObject::disconnect(client, nullptr, nullptr, nullptr);
            delete client;
        }
    });
    listening = result.get();
    if (!listening) {
        // The thread has ended without its loop. Another open tries again,
        // for instance once a connection holding the port has gone.
        thread.join();
        started = false;
    }
    return listening;
}

bool ScaleTransfer::isOpen()
{
    std::lock_guard<std::mutex> lock(mutex);
    return listening;
}

void ScaleTransfer::stop()
{
    std::lock_guard<std::mutex> lock(mutex);
    if (!started)
        return;
    if (listening) {
        std::lock_guard<std::mutex> loopLock(loopMutex);
        if (eventLoop)
            QMetaObject::invokeMethod(eventLoop, &QEventLoop::quit, Qt::QueuedConnection);
    }
    if (thread.joinable())
        thread.join();
    started = false;
    listening = false;
}
