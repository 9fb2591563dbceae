#include "syncrun.h"

#include <algorithm>

#include <QApplication>
#include <QDebug>
#include <QHostAddress>
#include <QNetworkDatagram>
#include <QTimer>
#include <QUdpSocket>
#include <QWidget>

#include "seennotice.h"
#include "synclist.h"
#include "syncsendqueue.h"
#include "yalohttpthread.h"

namespace {

// A failure's reason is read, not glanced at.
const int kNoticeMs = 3000;

int partOf(int type)
{
    switch (type) {
    case SyncGoods:
    case SyncFilterKey:
    case SyncPriceGroups:
        return SyncRun::Products;
    case SyncAiData:
        return SyncRun::LearnedData;
    default:
        return SyncRun::Configuration;
    }
}

} // namespace

SyncRun::SyncRun(int parts, QObject *parent)
    : QObject(parent)
    , chosen(parts)
    , id(SyncData::newSyncId())
    , socket(new QUdpSocket(this))
{
    connect(socket, &QUdpSocket::readyRead, this, &SyncRun::readAnswers);
    // What the queue could not send of this run never reached its device.
    connect(SyncSendQueue::instance(), &SyncSendQueue::notSent, this,
            [this](const QString &ip, quint32 sync, int type, QAbstractSocket::SocketError error) {
                if (sync == id)
                    noteUnsent(ip, type, sendFailedText(error));
            });
}

SyncRun::~SyncRun() = default;

void SyncRun::addDevice(const QString &ip)
{
    if (devices.contains(ip))
        return;
    Device device;
    device.timer = new QTimer(this);
    device.timer->setSingleShot(true);
    connect(device.timer, &QTimer::timeout, this, [this, ip] { timedOut(ip); });
    devices.insert(ip, device);
    order << ip;
}

void SyncRun::noteSent(const QString &ip, int type)
{
    if (devices.contains(ip))
        devices[ip].sent << type;
}

void SyncRun::noteUnsent(const QString &ip, int type, const QString &reason)
{
    if (!devices.contains(ip))
        return;
    // An item is told once, by the first thing that failed of it (a file
    // whose every chunk failed is one item).
    QList<QPair<int, QString>> &unsent = devices[ip].unsent;
    for (const auto &each : qAsConst(unsent)) {
        if (each.first == type)
            return;
    }
    unsent << qMakePair(type, reason);
}

void SyncRun::start()
{
    // Sending is over: from here on each device has its full time.
    for (const QString &ip : qAsConst(order))
        devices[ip].timer->start(SyncList::deviceTimeoutMs());
    for (const QString &ip : qAsConst(order)) {
        if (chosen & LearnedData)
            requestLearnedData(ip);
        else
            sendEnd(ip);
    }
}

void SyncRun::requestLearnedData(const QString &ip)
{
    YaloHttpThread *client = YaloHttpThread::current();
    ++devices[ip].dataPending;
    const quint64 request = client ? client->requestSyncAll(ip) : 0;
    // Each answer is tied to the device its request named.
    if (client)
        client->whenAnswered(request, this, [this, ip](const ServiceAnswer &answer) { learnedDataAnswered(ip, answer); });
    else
        learnedDataAnswered(ip, ServiceAnswer());
}

void SyncRun::learnedDataAnswered(const QString &ip, const ServiceAnswer &answer)
{
    Device &device = devices[ip];
    if (device.dataLate) {
        // The service answered after the time-out: what the data became is
        // told now, in this run's name, and never in a later run's.
        device.dataLate = false;
        if (!answer.done()) {
            // A time-out of its own says what the run said already.
            if (answer.state != ServiceAnswer::TimedOut)
                tell(tr("%1：识别数据（%2）").arg(ip, YaloHttpThread::failureText(answer)));
            deleteWhenDone();
            return;
        }
        device.dataDone = true;
        device.askingLate = true;
        device.timer->start(SyncList::deviceTimeoutMs());
        sendEnd(ip);
        return;
    }
    if (device.finished || device.dataPending <= 0)
        return;
    --device.dataPending;
    if (answer.done())
        device.dataDone = true;
    else
        device.dataFailure = YaloHttpThread::failureText(answer);
    afterLearnedData(ip);
}

void SyncRun::afterLearnedData(const QString &ip)
{
    Device &device = devices[ip];
    // Settings and products that went out take effect only at the end of
    // the sync, so the device is told it ended whatever the service did; a
    // device that was to get the learned data alone needs no end without it.
    if (device.dataDone || (chosen & (Configuration | Products))) {
        device.timer->start(SyncList::deviceTimeoutMs());
        sendEnd(ip);
    } else {
        finish(ip, false, tr("未应用：%1").arg(tr("%1（%2）").arg(tr("识别数据"), device.dataFailure)));
    }
}

void SyncRun::sendEnd(const QString &ip)
{
    Device &device = devices[ip];
    device.endSent = true;
    // The learned data the service passed on names no sync: the end says it
    // belongs to this one.
    const QByteArray payload = device.dataDone ? SyncData::endAwaitsLearnedData : QByteArray();
    const QByteArray request =
        SyncData::sealedRequest(makeSyncHeader(SyncEnd, payload.size(), false, id) + payload, ip);
    QString failure;
    if (request.isEmpty())
        failure = tr("本机未设置同步密钥");   // removed while the items went out
    else if (socket->writeDatagram(request, QHostAddress(ip), SyncData::port()) != request.size())
        failure = sendFailedText(socket->error());
    if (failure.isEmpty())
        return;
    // The end never left this device: no answer can come, and the device is
    // not to be blamed for it.
    qWarning() << "sync to" << ip << "failed: the end of sync not sent:" << failure << socket->errorString();
    if (device.askingLate) {
        device.askingLate = false;
        device.timer->stop();
        tell(tr("%1：识别数据（%2）").arg(ip, failure));
        deleteWhenDone();
        return;
    }
    finish(ip, false, failure);
}

void SyncRun::timedOut(const QString &ip)
{
    Device &device = devices[ip];
    if (device.askingLate) {
        device.askingLate = false;
        tell(tr("%1：识别数据（%2）").arg(ip, tr("设备未应答")));
        deleteWhenDone();
        return;
    }
    if (device.finished)
        return;
    if (device.dataPending > 0) {
        // The service has not answered yet: the device may still take the
        // rest; what the data becomes is told when the service answers.
        device.dataPending = 0;
        device.dataLate = true;
        ServiceAnswer silent;
        silent.state = ServiceAnswer::TimedOut;
        device.dataFailure = YaloHttpThread::failureText(silent);
        afterLearnedData(ip);
        return;
    }
    qWarning() << "sync to" << ip << "failed: no end-of-sync answer";
    finish(ip, false, tr("设备未应答"));
}

void SyncRun::readAnswers()
{
    while (socket->hasPendingDatagrams()) {
        const QNetworkDatagram datagram = socket->receiveDatagram();
        if (!datagram.isValid())
            break;
        const QString address = SyncData::deviceAddress(datagram.senderAddress());
        // Only the device itself, sealed under the shop's key for this
        // device, and once: anyone can send a datagram from its address.
        SyncData::Sealed sealed;
        if (SyncData::openReceived(datagram, *socket, SyncData::Direction::Answer, SyncData::answerGuard(), &sealed)
            != SyncData::Opened::Taken) {
            qWarning() << "sync: answer refused from" << address;
            continue;
        }
        SyncHeader header;
        if (!SyncData::readHeader(sealed.body, &header) || header.type != SyncEnd)
            continue;
        // Another sync's answer is not this one's (a device of an older
        // version answers without an id).
        if (header.sync != 0 && header.sync != id)
            continue;
        auto it = devices.find(address);
        if (it == devices.end() || !it->endSent)
            continue;
        const int length = qBound(0, header.length, qMax(0, sealed.body.size() - SyncHeader::size));
        const QList<SyncData::ItemOutcome> outcomes =
            SyncData::parseOutcomes(QString::fromUtf8(sealed.body.mid(SyncHeader::size, length)));
        if (it->askingLate)
            lateDataAnswered(address, outcomes);
        else if (!it->finished)
            endAnswered(address, outcomes);
    }
}

void SyncRun::endAnswered(const QString &ip, const QList<SyncData::ItemOutcome> &outcomes)
{
    Device &device = devices[ip];
    QList<SyncData::ItemOutcome> left = outcomes;
    // Per part, what was not applied and why, each said once.
    QHash<int, QStringList> failures;
    auto fail = [&failures](int type, const QString &why) {
        QString name;
        switch (type) {
        case SyncGoods:
        case SyncFilterKey: name = tr("商品"); break;
        case SyncPriceGroups: name = tr("价格组"); break;
        case SyncLogo: name = tr("标志图片"); break;
        case SyncAiData: name = tr("识别数据"); break;
        default: name = tr("配置信息"); break;
        }
        const QString text = tr("%1（%2）").arg(name, why);
        QStringList &list = failures[partOf(type)];
        if (!list.contains(text))
            list << text;
    };
    // The groups follow their products in what is told: they wait for them.
    QList<int> told = device.sent;
    for (const auto &unsent : qAsConst(device.unsent))
        told << unsent.first;
    std::stable_partition(told.begin(), told.end(), [](int type) { return type != SyncPriceGroups; });
    for (int type : qAsConst(told)) {
        // What never left this device is this device's failure, not the
        // device's: it is told as such.
        auto unsent = std::find_if(device.unsent.cbegin(), device.unsent.cend(),
                                   [type](const QPair<int, QString> &each) { return each.first == type; });
        if (unsent != device.unsent.cend()) {
            fail(type, unsent->second);
            continue;
        }
        int at = -1;
        for (int i = 0; i < left.size() && at < 0; ++i) {
            if (left.at(i).type == type)
                at = i;
        }
        if (at < 0) {
            fail(type, tr("设备未收到"));
            continue;
        }
        const SyncData::ItemOutcome outcome = left.takeAt(at);
        // The filter key waits for its products: their failure says it.
        if (type == SyncFilterKey && outcome.reason == SyncData::Reason::withoutProducts)
            continue;
        if (!outcome.applied)
            fail(type, reasonText(outcome.reason));
    }
    // The learned data comes from the service, not from this list: what the
    // device made of it counts all the same.
    bool dataApplied = false;
    for (const SyncData::ItemOutcome &outcome : qAsConst(left)) {
        if (outcome.type != SyncAiData || !(chosen & LearnedData))
            continue;
        if (outcome.applied)
            dataApplied = true;
        else
            fail(SyncAiData, reasonText(outcome.reason));
    }
    if ((chosen & LearnedData) && !device.dataDone)
        failures[LearnedData] << tr("%1（%2）").arg(tr("识别数据"), device.dataFailure);
    else if ((chosen & LearnedData) && !dataApplied && failures.value(LearnedData).isEmpty())
        // The service's word that it sent the data is not the device's
        // word that it took it.
        fail(SyncAiData, tr("设备未收到"));

    QStringList applied;
    QStringList notApplied;
    const QList<QPair<int, QString>> parts{
        {Configuration, tr("配置信息")}, {Products, tr("商品")}, {LearnedData, tr("识别数据")}};
    int partsChosen = 0;
    for (const auto &part : parts) {
        if (!(chosen & part.first))
            continue;
        ++partsChosen;
        if (failures.value(part.first).isEmpty())
            applied << part.second;
        else
            notApplied << failures.value(part.first);
    }
    if (notApplied.isEmpty()) {
        finish(ip, true, QString());
        return;
    }
    QString detail = tr("未应用：%1").arg(notApplied.join(tr("、")));
    if (partsChosen > 1 && !applied.isEmpty())
        detail = tr("已应用：%1").arg(applied.join(tr("、"))) + tr("；") + detail;
    finish(ip, false, detail);
}

void SyncRun::finish(const QString &ip, bool done, const QString &detail)
{
    Device &device = devices[ip];
    device.finished = true;
    device.timer->stop();
    if (!done)
        qWarning() << "sync to" << ip << "failed:" << detail;
    emit deviceFinished(ip, done, detail);
    // A list the person closed may not be deleted yet: only a list still
    // shown tells the outcome in its row.
    if (!viewer || !viewer->isVisible())
        showNotice(nullptr, noticeText(ip, done, detail), true, kNoticeMs);
    deleteWhenDone();
}

void SyncRun::deleteWhenDone()
{
    for (const Device &each : qAsConst(devices)) {
        if (!each.finished || each.dataLate || each.askingLate)
            return;
    }
    deleteLater();
}

void SyncRun::lateDataAnswered(const QString &ip, const QList<SyncData::ItemOutcome> &outcomes)
{
    Device &device = devices[ip];
    device.askingLate = false;
    device.timer->stop();
    QString became = tr("设备未收到");
    for (const SyncData::ItemOutcome &outcome : outcomes) {
        if (outcome.type == SyncAiData)
            became = outcome.applied ? tr("已应用") : reasonText(outcome.reason);
    }
    tell(tr("%1：识别数据（%2）").arg(ip, became));
    deleteWhenDone();
}

void SyncRun::tell(const QString &text)
{
    qWarning() << "sync:" << text;
    showNotice(viewer, text, true, kNoticeMs);
}

QString SyncRun::reasonText(const QString &reason)
{
    if (reason == SyncData::Reason::incomplete)
        return tr("传输不完整");
    if (reason == SyncData::Reason::badFile)
        return tr("文件被拒绝：列、编码或内容不符");
    if (reason == SyncData::Reason::write)
        return tr("无法写入暂存文件");
    if (reason == SyncData::Reason::archive)
        return tr("压缩包内容不允许");
    if (reason == SyncData::Reason::busy)
        return tr("另一台设备的传输正在进行");
    if (reason == SyncData::Reason::store)
        return tr("无法保存");
    if (reason == SyncData::Reason::withoutProducts)
        return tr("商品未应用");
    if (reason == SyncData::Reason::missingLabel)
        return tr("设备缺少其标签模板，已改用默认标签");
    if (reason == SyncData::Reason::withoutGroups)
        return tr("商品所属的价格组未收到，商品和价格组均保持原样");
    if (reason == SyncData::Reason::dataWaiting)
        return tr("先前收到的识别数据仍在等待识别服务结束");
    if (reason == SyncData::Reason::withoutLogo)
        return tr("标志图片未收到，原标志保持不变");
    if (reason == SyncData::Reason::notAllowed)
        return tr("该设备不接受本机同步");
    if (reason == SyncData::Reason::groupPrice)
        return tr("有价格组的价格无效，商品和价格组均保持原样：请在本机为该价格组设置正确的价格");
    return tr("被拒绝");
}

QString SyncRun::exportFailedText()
{
    return tr("本机导出失败");
}

QString SyncRun::sendFailedText(QAbstractSocket::SocketError error)
{
    // Too large is mended by a shorter setting; anything else by the network here.
    return error == QAbstractSocket::DatagramTooLargeError ? tr("本机发送失败：数据过大") : tr("本机发送失败");
}

QString SyncRun::noticeText(const QString &ip, bool done, const QString &detail)
{
    return done ? tr("%1同步完成").arg(ip) : tr("%1同步失败：%2").arg(ip, detail);
}
