// The scale: the service's serial reading, the scale protocols with their
// adaptations, and the scale transfer, whose products come over the
// WebSocket and are handed up to be stored when the transfer ends.

#include "yalohttpthread.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonObject>
#include <QTimer>
#include <QWebSocket>

#include "hubinterface.h"
#include "jsontext.h"
#include "loghandler.h"
#include "requestkind.h"
#include "servicereply.h"
#include "sqlite.h"

using namespace ServiceReply;

namespace {

// The idle limit of a scale transfer. Each scale message restarts the timer, and after 5000 ms
// without one, scaleTransTimeout ends the transfer with whatever has arrived.
constexpr int scaleTransIdleMs = 5000;

} // namespace

// ---- serial/ -----------------------------------------------------------------

void YaloHttpThread::requestSerialProtocols(const QString &lang)
{
    QueryItems query;
    // The language is sent only when one is given; otherwise the query stays empty.
    if (!lang.isEmpty())
        query << qMakePair(QStringLiteral("lang"), lang);
    sendGetRequest(QStringLiteral("serial/getprotocol"), KindSerialProtocols, query);
}

void YaloHttpThread::requestSerialOpen(const QString &devName, const QString &baudRate, int protocolIndex)
{
    // protocolIndex picks from serialProtocols as serialProtocolsReply filled it. An index outside
    // the list sends an empty protocol_type. async_read is always 1.
    sendGetRequest(QStringLiteral("serial/open"), KindSerialOpen,
                   {{QStringLiteral("dev_name"), devName},
                    {QStringLiteral("baud_rate"), baudRate},
                    {QStringLiteral("protocol_type"), serialProtocols.value(protocolIndex)},
                    {QStringLiteral("async_read"), QStringLiteral("1")}});
}

void YaloHttpThread::requestSerialClose()
{
    sendGetRequest(QStringLiteral("serial/close"), KindSerialClose);
}

void YaloHttpThread::requestSerialRead()
{
    sendGetRequest(QStringLiteral("serial/read"), KindSerialRead);
}

void YaloHttpThread::requestSerialZero()
{
    sendGetRequest(QStringLiteral("serial/zero"), KindSerialZero);
}

void YaloHttpThread::requestSerialPeel()
{
    sendGetRequest(QStringLiteral("serial/peel"), KindSerialPeel);
}

void YaloHttpThread::requestSerialExitAsyncRead()
{
    sendGetRequest(QStringLiteral("serial/exitasyncread"), KindSerialPeel);
}

// ---- scale/ ------------------------------------------------------------------

quint64 YaloHttpThread::requestScaleOpen(const QString &unitType)
{
    return sendGetRequest(QStringLiteral("scale/open"), KindScaleOpen, {{QStringLiteral("unit_type"), unitType}});
}

void YaloHttpThread::requestScaleProtocols(const QString &lang)
{
    QueryItems query;
    if (!lang.isEmpty())
        query << qMakePair(QStringLiteral("lang"), lang);
    sendGetRequest(QStringLiteral("scale/getprotocol"), KindScaleProtocols, query);
}

quint64 YaloHttpThread::requestScaleAdapt(int protocolIndex, const QString &lang)
{
    // The index picks from scaleCodes, the protocol list whose first entry begins with AUTO. An
    // index outside that list sends an empty type.
    return sendGetRequest(QStringLiteral("scale/getadapt"), KindScaleAdapt,
                   {{QStringLiteral("type"), scaleCodes.value(protocolIndex)}, {QStringLiteral("lang"), lang}});
}

quint64 YaloHttpThread::requestSwitchScaleProtocol(int protocolIndex, int adapt)
{
    // Uses the same index-to-code mapping as requestScaleAdapt. The adapt number is sent as
    // decimal text.
    return sendGetRequest(QStringLiteral("scale/switchprotocol"), KindSwitchScaleProtocol,
                   {{QStringLiteral("type"), scaleCodes.value(protocolIndex)},
                    {QStringLiteral("adapt"), QString::number(adapt)}});
}

// ---- scale transfer ------------------------------------------------------------

void YaloHttpThread::serverWebSocketConnectedSlot()
{
    qDebug() << "server websocket connected";
}

void YaloHttpThread::serverWebSocketDisconnectedSlot()
{
    qDebug() << "server websocket disconnected";
}

void YaloHttpThread::serverWebSocketReceivedSlot(const QString &message)
{
    qDebug().noquote() << "scale transfer message:" << logExcerpt(message);
    const QJsonObject object = bodyObject(message.toUtf8());
    // Messages of any other type are dropped before the timer restarts, so they do not keep a
    // transfer alive.
    if (object.value(QStringLiteral("type")).toString() != QLatin1String("scale"))
        return;
    scaleTransTimer->start(scaleTransIdleMs);

    const int total = intMember(object, QStringLiteral("total"));
    const QJsonObject data = object.value(QStringLiteral("data")).toObject();
    // One product per message, with the sender's field names mapped onto the store's record. ddl
    // is read as a number; every other field is read as text.
    GoodsLabelData record;
    record.bh = jsonTextMember(data, QStringLiteral("id"));
    record.mc = jsonTextMember(data, QStringLiteral("name"));
    record.zjf = jsonTextMember(data, QStringLiteral("mnemonic"));
    record.plu = jsonTextMember(data, QStringLiteral("plu"));
    record.jzfs = jsonTextMember(data, QStringLiteral("pricing"));
    record.bzq = intMember(data, QStringLiteral("ddl"));
    record.bq = jsonTextMember(data, QStringLiteral("specific"));
    record.lsj = jsonTextMember(data, QStringLiteral("unitprice"));
    record.dw = jsonTextMember(data, QStringLiteral("unit"));
    record.isBaned = false;
    scaleTransRecords << record;

    // The transfer ends when the count of collected records reaches the announced total. With
    // total 3, the third scale message finishes it. A total that never matches leaves the end to
    // the idle timer.
    if (total == scaleTransRecords.size()) {
        scaleTransTimer->stop();
        finishScaleTransfer();
    }
}

void YaloHttpThread::scaleTransTimeout()
{
    qDebug() << "timeout timeout timeout timeout timeout timeout";
    // Ends the transfer only when something arrived; an idle timer with no records just stops.
    if (!scaleTransRecords.isEmpty())
        finishScaleTransfer();
    scaleTransTimer->stop();
}

void YaloHttpThread::finishScaleTransfer()
{
    QList<GoodsLabelData> records;
    // Swapping empties the member before anything is emitted, so a message arriving during the
    // handling starts a fresh batch.
    records.swap(scaleTransRecords);

    // A product without a code cannot be a row of `pr`.
    QList<GoodsLabelData> accepted;
    for (const GoodsLabelData &record : records) {
        if (record.bh.isEmpty())
            qDebug() << "scale transfer: record without a code refused:" << record.mc;
        else
            accepted << record;
    }

    // These lists and stored are handed to the receiver of scaleProductsReceived to fill. While
    // accepted is not empty, stored stays false unless that receiver sets it.
    QStringList newCodes;
    QStringList newNames;
    // Stored only when the catalogue says so; nothing to store is no failure.
    bool stored = accepted.isEmpty();
    if (!accepted.isEmpty())
        emit scaleProductsReceived(accepted, newCodes, newNames, stored);
    if (!stored) {
        qWarning() << "scale transfer: products not stored:" << accepted.size();
        emit scaleTransferNotStored(accepted.size());
        return;
    }

    HubInterface *hub = HubInterface::instance();
    if (SqLite *store = hub ? hub->store() : nullptr) {
        // After storing, the names of all products that still have no picture (tp empty or null)
        // go out in one thumbnail lookup. The language follows the hub.
        QStringList names;
        for (const QList<QVariant> &row : store->selectSqlValue(QStringLiteral("mc"),
                                                                QStringLiteral("tp = '' or tp is NULL"),
                                                                QStringLiteral("pr")))
            names << row.value(0).toString();
        // Only the first name is checked. An empty first name, or no rows at all, sends no lookup.
        if (!names.value(0).isEmpty())
            requestThumbnailsByNames(names, hub->isChinese() ? QStringLiteral("zh") : QStringLiteral("en"));
    }

    // Also emitted when every record was refused; then both lists are empty and the count is 0.
    emit syncPrelearnProductList(newCodes, newNames);
    emit syncProductsCount(accepted.size());
}

void YaloHttpThread::scaleProtocolsReply(const QByteArray &body)
{
    const QJsonObject object = bodyObject(body);
    if (intMember(object, QStringLiteral("code")) == 1) {
        QStringList list;
        for (const QJsonValue &value : object.value(QStringLiteral("protocol")).toArray())
            list << value.toString();
        // One reply kind fills one of two lists. A list whose first entry begins with AUTO becomes
        // scaleCodes, which the adapt and switch requests index; any other list becomes
        // scaleNames. scaleTransType is emitted even when the code is not 1.
        if (!list.isEmpty() && list.first().startsWith(QLatin1String("AUTO")))
            scaleCodes = list;
        else
            scaleNames = list;
    }
    emit scaleTransType();
}

void YaloHttpThread::scaleAdaptReply(const QByteArray &body)
{
    const QJsonObject object = bodyObject(body);
    QList<QString> list;
    const QJsonValue adapt = object.value(QStringLiteral("adapt"));
    if (intMember(object, QStringLiteral("code")) == 1 && !adapt.isUndefined() && !adapt.isNull()) {
        for (const QJsonValue &value : adapt.toArray())
            list << (value.isString() ? value.toString() : QString());
    }
    emit scaleTransAdapt(list);
}

void YaloHttpThread::serialProtocolsReply(const QByteArray &body)
{
    const QJsonObject object = bodyObject(body);
    // A failed reply leaves both lists as they were. A list whose first entry is TLD goes to
    // serialProtocolsTld; otherwise it replaces serialProtocols, which requestSerialOpen indexes.
    if (intMember(object, QStringLiteral("code")) != 1)
        return;
    QStringList list;
    for (const QJsonValue &value : object.value(QStringLiteral("protocol")).toArray())
        list << value.toString();
    if (!list.isEmpty() && list.first() == QLatin1String("TLD"))
        serialProtocolsTld = list;
    else
        serialProtocols = list;
}
