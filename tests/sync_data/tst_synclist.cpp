#include <QtTest>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlDatabase>
#include <QNetworkDatagram>
#include <QUdpSocket>

#include <QtGui/private/qzipwriter_p.h>

#include <memory>
#include <signal.h>

#include "gallerydatabase.h"
#include "loopbackhttpserver.h"
#include "screenshot.h"
#include "servicefixture.h"
#include "sqlite.h"
#include "stoppedprocess.h"
#include "stubhub.h"
#include "syncdata.h"
#include "syncdevice.h"
#include "syncrun.h"
#include "syncsendqueue.h"
#include "synclist.h"
#include "synclistener.h"
#include "toastrecorder.h"
#include "yalohttpthread.h"

namespace {

const QHostAddress kFirst(QStringLiteral("127.0.0.1"));
const QHostAddress kSecond(QStringLiteral("127.0.0.2"));

quint16 freeUdpPort()
{
    QUdpSocket probe;
    probe.bind(QHostAddress(QHostAddress::LocalHost), 0);
    return probe.localPort();
}

SyncDevice *rowOf(QListWidget *list, const QString &address)
{
    for (int i = 0; i < list->count(); ++i) {
        auto *row = qobject_cast<SyncDevice *>(list->itemWidget(list->item(i)));
        if (row && row->findChild<QLabel *>(QStringLiteral("label_device"))->text().startsWith(address + '-'))
            return row;
    }
    return nullptr;
}

QString buttonText(SyncDevice *row)
{
    return row->findChild<QPushButton *>(QStringLiteral("pushButton_enable"))->text();
}

// Waits for the search pause, types the key into the dialog's field and
// saves it.
bool saveKeyThroughDialog(SyncList &dialog, const QString &key)
{
    if (!QTest::qWaitFor([&dialog] { return dialog.isEnabled(); }, 10000))
        return false;
    auto *field = dialog.findChild<QLineEdit *>(QStringLiteral("lineEdit_sync_key"));
    auto *save = dialog.findChild<QPushButton *>(QStringLiteral("pushButton_save_key"));
    if (!field || !save)
        return false;
    QTest::keyClicks(field, key);
    QTest::mouseClick(save, Qt::LeftButton);
    return true;
}

// Another device in a process of its own (syncpeer.cpp): its own folder and
// store, its key set through its own dialog, listening on `address`.
class PeerDevice
{
public:
    // port: the port it listens on (0: the sync port); silenceMs: how long
    // a transfer may stay silent there (0: as set up).
    PeerDevice(const QString &address, const QString &key, quint16 port = 0, int silenceMs = 0)
    {
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        if (port != 0) {
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QStringLiteral("YALO_SYNC_PORT"), QString::number(port));
            process.setProcessEnvironment(environment);
        }
        arguments = QStringList{folder.path(), address, key};
        if (silenceMs > 0)
            arguments << QString::number(silenceMs);
        process.start(QCoreApplication::applicationDirPath() + QStringLiteral("/sync_data_syncpeer"), arguments);
    }
    qint64 processId() const { return process.processId(); }
    // Ends the program and starts it again on the same folder.
    void restart()
    {
        process.kill();
        process.waitForFinished(10000);
        lines.clear();
        process.start(QCoreApplication::applicationDirPath() + QStringLiteral("/sync_data_syncpeer"), arguments);
    }
    ~PeerDevice()
    {
        process.kill();
        process.waitForFinished(10000);
    }
    // Whether the peer said `line`, waiting up to `ms` for it.
    bool said(const QString &line, int ms = 30000)
    {
        return QTest::qWaitFor(
            [this, &line] {
                while (process.canReadLine())
                    lines << QString::fromUtf8(process.readLine()).trimmed();
                return lines.contains(line) || process.state() == QProcess::NotRunning;
            },
            ms)
               && lines.contains(line);
    }
    QStringList lines;

private:
    QTemporaryDir folder;
    QProcess process;
    QStringList arguments;
};

// The network between this device and another: takes what is sent to the
// device's address on the sync port and passes it to the device listening on
// another port of the same address, and passes the device's answers back.
// Told to, it loses the first chunk of the next product or price group
// transfer, the next price group announcement, or the next end of sync.
class LossyLink
{
public:
    LossyLink(const QHostAddress &address, quint16 devicePort)
        : device(address)
        , port(devicePort)
    {
        bound = front.bind(address, SyncData::port(), QAbstractSocket::ShareAddress | QAbstractSocket::ReuseAddressHint)
                && back.bind(QHostAddress(QHostAddress::LocalHost), 0);
        QObject::connect(&front, &QUdpSocket::readyRead, &front, [this] {
            while (front.hasPendingDatagrams()) {
                const QNetworkDatagram datagram = front.receiveDatagram();
                const QByteArray data = datagram.data();
                SyncHeader header;
                if (SyncData::readHeader(data, &header)) {
                    // Answers go back to whoever asked last.
                    if (header.flag == 0) {
                        asker = datagram.senderAddress();
                        askerPort = quint16(datagram.senderPort());
                    }
                    if (header.flag == 1 && data.mid(SyncHeader::size).startsWith("pr.csv:") && loseProducts)
                        dropNextChunk = true;
                    if (header.flag == 1 && data.mid(SyncHeader::size).startsWith("priceGroup.csv:")) {
                        if (loseGroupsAnnouncement) {
                            loseGroupsAnnouncement = false;
                            ++lost;
                            continue;
                        }
                        if (loseGroups) {
                            loseGroups = false;
                            dropNextChunk = true;
                        }
                    }
                    if (header.type == SyncEnd && header.flag == 0 && loseEnd) {
                        loseEnd = false;
                        ++lost;
                        continue;
                    }
                    if (header.type == SyncEnd && header.flag == 0 && holdEnds > 0) {
                        --holdEnds;
                        held << data;
                        heldFrom << qMakePair(asker, askerPort);
                        continue;
                    }
                } else if (dropNextChunk) {
                    dropNextChunk = false;
                    loseProducts = false;
                    ++lost;
                    continue;
                }
                back.writeDatagram(data, device, port);
            }
        });
        QObject::connect(&back, &QUdpSocket::readyRead, &back, [this] {
            while (back.hasPendingDatagrams()) {
                const QNetworkDatagram datagram = back.receiveDatagram();
                front.writeDatagram(datagram.data(), asker, askerPort);
            }
        });
    }
    bool isBound() const { return bound; }
    // Passes the i-th end of sync it held on to the device; the answer goes
    // back to the one that sent it.
    void releaseHeld(int i)
    {
        asker = heldFrom.at(i).first;
        askerPort = heldFrom.at(i).second;
        back.writeDatagram(held.at(i), device, port);
    }
    bool loseProducts = false;
    int holdEnds = 0;   // so many ends of sync wait for releaseHeld()
    QList<QByteArray> held;
    bool loseGroups = false;
    bool loseGroupsAnnouncement = false;
    bool loseEnd = false;
    int lost = 0;

private:
    QUdpSocket front;   // the device's address on the sync port
    QUdpSocket back;    // towards the device
    QHostAddress device;
    quint16 port;
    QHostAddress asker;
    quint16 askerPort = 0;
    bool dropNextChunk = false;
    bool bound = false;
    QList<QPair<QHostAddress, quint16>> heldFrom;
};

const QString kMadeUpKey = QStringLiteral("a shop key of some length");
const QString kShopKey = QStringLiteral("shop key");   // the key init() gives this device

// A device's answer to a search, sealed under the shop's key for the asker.
QByteArray sealedSearchAnswer(const QByteArray &text, const QString &to = QStringLiteral("127.0.0.1"),
                              const QString &key = kShopKey)
{
    return SyncData::seal(makeSyncHeader(SyncSearch, text.size(), false) + text, SyncData::macKey(key),
                          SyncData::Direction::Answer, to);
}
const QByteArray kSyncAllPath = "/yalo/ai/gallery/syncall";

// A device on the network that answers as the test tells it: the search at
// once, the end of sync with whatever datagram the test hands it.
class ScriptedDevice
{
public:
    explicit ScriptedDevice(const QHostAddress &address)
    {
        bound = socket.bind(address, SyncData::port(), QAbstractSocket::ShareAddress | QAbstractSocket::ReuseAddressHint);
        QObject::connect(&socket, &QUdpSocket::readyRead, &socket, [this] {
            while (socket.hasPendingDatagrams()) {
                const QNetworkDatagram datagram = socket.receiveDatagram();
                SyncHeader header;
                if (!SyncData::readHeader(datagram.data(), &header))
                    continue;
                if (header.type == SyncSearch)
                    socket.writeDatagram(sealedSearchAnswer("7:", SyncData::deviceAddress(datagram.senderAddress())),
                                         datagram.senderAddress(), quint16(datagram.senderPort()));
                else if (header.type == SyncEnd)
                    endRequests << datagram;
            }
        });
    }
    bool isBound() const { return bound; }
    // Waits for the next end-of-sync request.
    bool endRequested(int count)
    {
        return QTest::qWaitFor([this, count] { return endRequests.size() >= count; }, 20000);
    }
    // The address the dialog sent from, as the device saw it.
    QString dialogAddress() const { return SyncData::deviceAddress(endRequests.last().senderAddress()); }
    // A proper answer to the last end of sync: sealed under the shop's key
    // for the dialog's address, saying the learned data was applied.
    QByteArray properAnswer() const
    {
        const QByteArray outcomes = QByteArray::number(SyncAiData) + ":1";
        return SyncData::seal(makeSyncHeader(SyncEnd, outcomes.size(), false) + outcomes, SyncData::macKey(kShopKey),
                              SyncData::Direction::Answer, dialogAddress());
    }
    void answerEnd(const QByteArray &datagram)
    {
        socket.writeDatagram(datagram, endRequests.last().senderAddress(), quint16(endRequests.last().senderPort()));
    }
    QList<QNetworkDatagram> endRequests;

private:
    QUdpSocket socket;
    bool bound = false;
};

// A LoopbackHttpServer as the recognition service, answering every request
// to pass the learned data on with `body`.
void answerSyncAll(LoopbackHttpServer &service, const QByteArray &body)
{
    service.setReply(kSyncAllPath, 200, body, "application/json");
}

// What the recognition service does when it passes its learned data on:
// sends the device an "ai0.zip" of its database, as a sealed transfer.
void passLearnedDataOn(const QString &device)
{
    {
        QZipWriter zip(QStringLiteral("ai0.zip"));
        zip.addDirectory(QStringLiteral("YALO_Service_gRPC"));
        zip.addDirectory(QStringLiteral("YALO_Service_gRPC/AI_Pic_Backup"));
        zip.addFile(QStringLiteral("YALO_Service_gRPC/yalo.db"), galleryDatabase(QStringLiteral("learned")));
        zip.close();
    }
    sendGoodsData(device, SyncData::port(), SyncAiData, QStringLiteral("ai0.zip"));
}

} // namespace

// The device list against two receivers on loopback (127.0.0.1 and
// 127.0.0.2, both on one test port): the search finds both, and a full sync
// reaches the one switched on.
class TstSyncList : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void findsBothAndSyncsTheSecond();
    void noDeviceChosen();
    void nothingChosenSendsNothing();
    void unaskedEndAnswerIgnored();
    void keyMadeAndSavedInTheDialog();
    void syncWithoutKeySaysSo();
    void failedDataRequestFailsOnlyItsDevice();
    void learnedDataNotPassedOn_data();
    void learnedDataNotPassedOn();
    void endAnswerMustBeSealed_data();
    void endAnswerMustBeSealed();
    void deviceSetUpThroughItsDialog_data();
    void deviceSetUpThroughItsDialog();
    void searchAnswerMustBeSealed_data();
    void searchAnswerMustBeSealed();
    void refusedDeviceToldWhy_data();
    void refusedDeviceToldWhy();
    void deviceThatTakesNothingSaysWhy_data();
    void deviceThatTakesNothingSaysWhy();
    void unreadableLogoToldAsThisDevicesFailure_data();
    void unreadableLogoToldAsThisDevicesFailure();
    void unsentToldAsThisDevicesFailure_data();
    void unsentToldAsThisDevicesFailure();
    void rowTellsWhatTheDeviceApplied_data();
    void rowTellsWhatTheDeviceApplied();
    void outcomeToldAfterTheListClosed_data();
    void outcomeToldAfterTheListClosed();
    void learnedDataBesideProducts();
    void learnedDataCountsWhenTheDeviceTookIt_data();
    void learnedDataCountsWhenTheDeviceTookIt();
    void timeOutCountsFromTheEndOfTheSends();
    void priceGroupGoesWithItsProducts();
    void priceGroupLabelIsTheDevicesOwn_data();
    void priceGroupLabelIsTheDevicesOwn();
    void settingsLeaveTheDevicesOwn();
    void windowAnswersWhileSending();
    void laterSyncToldOnlyItsOwn();
    void learnedDataAfterTheWaitToldAsItsOwn();
    void earlierSyncsLateFailureNotTheRows();
    void catalogueReachesEveryChosenDevice();
    void searchKeepsARowAwaitingItsOutcome();

private:
    // A dialog searching `device`, its row switched on, `item` chosen; null
    // when the device is not listed.
    SyncDevice *chooseDevice(SyncList &dialog, const QHostAddress &device, const char *item)
    {
        auto *list = dialog.findChild<QListWidget *>(QStringLiteral("listWidget_device"));
        if (!QTest::qWaitFor([&] { return rowOf(list, device.toString()) && dialog.isEnabled(); }, 10000))
            return nullptr;
        SyncDevice *row = rowOf(list, device.toString());
        row->findChild<QPushButton *>(QStringLiteral("pushButton_enable"))->setChecked(true);
        dialog.findChild<QRadioButton *>(QLatin1String(item))->setChecked(true);
        return row;
    }
    void setRow(const QString &row, const QString &text)
    {
        store->updateSqlValue(QStringLiteral("k = ?"), QStringLiteral("v = ?"), QStringLiteral("db"), {text, row});
    }
    QString syncKey() const
    {
        return SqLite::getValue(dbRowValue(store.get(), QStringLiteral("system_set")), QStringLiteral("sync_key"));
    }

    QTemporaryDir dir;
    QString previous;
    std::unique_ptr<SqLite> store;
    std::unique_ptr<StubHub> hub;
};

void TstSyncList::initTestCase()
{
    qputenv("YALO_SYNC_PORT", QByteArray::number(freeUdpPort()));
    qputenv("YALO_SYNC_TIMEOUT_MS", "5000");   // a device that does not answer fails soon
    qputenv("YALO_SYNC_SEARCH_MS", "300");     // the rows are awaited, not the pause
    QVERIFY(dir.isValid());
    previous = QDir::currentPath();
    QDir::setCurrent(dir.path());
    store = std::make_unique<SqLite>();
    hub = std::make_unique<StubHub>();
    hub->sqLite = store.get();
    hub->loadStyleTable();
    setRow(QStringLiteral("weight_set"), QStringLiteral("{isVirtualPort:1;baud:9600;}"));
    store->insertSqlValue(QStringLiteral("bh,mc"), QVariantList{QStringLiteral("A1"), QStringLiteral("apple")},
                          QStringLiteral("pr"));
}

void TstSyncList::cleanupTestCase()
{
    hub.reset();
    store.reset();
    QSqlDatabase::removeDatabase(QStringLiteral("sqlite"));
    QDir::setCurrent(previous);
}

void TstSyncList::init()
{
    setRow(QStringLiteral("system_set"),
           QStringLiteral("{cur_scale_no:4;sync_peers:127.0.0.1,127.0.0.2;pluginMode:1;sync_key:shop key;}"));
}

void TstSyncList::findsBothAndSyncsTheSecond()
{
    QDir().mkpath(QStringLiteral("a"));
    QDir().mkpath(QStringLiteral("b"));
    SyncListener first(nullptr, SyncData::port(), dir.filePath(QStringLiteral("a")), kFirst);
    SyncListener second(nullptr, SyncData::port(), dir.filePath(QStringLiteral("b")), kSecond);
    QVERIFY(first.isListening() && second.isListening());
    for (SyncListener *listener : {&first, &second})
        listener->setOwnAddresses({QStringLiteral("192.0.2.1")});

    SyncList dialog(nullptr, {kFirst, kSecond});
    auto *list = dialog.findChild<QListWidget *>(QStringLiteral("listWidget_device"));
    QVERIFY(list);
    QTRY_COMPARE_WITH_TIMEOUT(list->count(), 2, 10000);
    SyncDevice *target = rowOf(list, kSecond.toString());
    QVERIFY(target);
    QCOMPARE(target->findChild<QLabel *>(QStringLiteral("label_device"))->text(), QStringLiteral("127.0.0.2-4"));
    QTRY_VERIFY_WITH_TIMEOUT(dialog.isEnabled(), 10000);   // the search pause is over
    const QString shot = saveScreenshot(&dialog, QStringLiteral("synclist"));
    QVERIFY(!shot.isEmpty());

    target->findChild<QPushButton *>(QStringLiteral("pushButton_enable"))->setChecked(true);
    dialog.findChild<QRadioButton *>(QStringLiteral("radioButton_system"))->setChecked(true);
    dialog.findChild<QRadioButton *>(QStringLiteral("radioButton_goods"))->setChecked(true);
    QSignalSpy firstItems(&first, &SyncListener::itemHandled);
    QSignalSpy secondItems(&second, &SyncListener::itemHandled);
    QSignalSpy ended(&second, &SyncListener::syncEnded);
    QSignalSpy products(&second, &SyncListener::syncData);
    dialog.findChild<QPushButton *>(QStringLiteral("pushButton_sync"))->click();

    QVERIFY(ended.wait(15000) || !ended.isEmpty());
    QCOMPARE(products.size(), 1);
    QList<int> applied;
    for (const QList<QVariant> &item : qAsConst(secondItems)) {
        QVERIFY2(item.at(1).toBool(), qPrintable(QString::number(item.at(0).toInt())));
        applied << item.at(0).toInt();
    }
    for (int type : {SyncSystemSet, SyncWeightSet, SyncAiSet, SyncFilterKey, SyncGoods, SyncEnd})
        QVERIFY2(applied.contains(type), qPrintable(QString::number(type)));
    QVERIFY(firstItems.isEmpty());
    auto *button = target->findChild<QPushButton *>(QStringLiteral("pushButton_enable"));
    QTRY_COMPARE_WITH_TIMEOUT(button->text(), QStringLiteral("完成"), 10000);
    QVERIFY(target->isIdle());
    QCOMPARE(store->countSqlValue(QStringLiteral("pr"), QStringLiteral("bh"), QString()), 1);
    saveScreenshot(&dialog, QStringLiteral("synclist_done"));
}

void TstSyncList::noDeviceChosen()
{
    SyncList dialog(nullptr, {});
    QSignalSpy closing(&dialog, &SyncList::closeSignal);
    QTRY_VERIFY_WITH_TIMEOUT(dialog.isEnabled(), 10000);
    dialog.findChild<QPushButton *>(QStringLiteral("pushButton_sync"))->click();
    QVERIFY(dialog.isSyncFinished());
    dialog.findChild<QPushButton *>(QStringLiteral("pushButton_close"))->click();
    QCOMPARE(closing.size(), 1);
}

// A device switched on but no item chosen: nothing goes out, the person is
// told to choose, and the row does not say the device took anything.
void TstSyncList::nothingChosenSendsNothing()
{
    SyncListener device(nullptr, SyncData::port(), dir.filePath(QStringLiteral("a")), kFirst);
    device.setOwnAddresses({QStringLiteral("192.0.2.1")});
    QSignalSpy items(&device, &SyncListener::itemHandled);
    SyncList dialog(nullptr, {kFirst});
    ToastRecorder toasts(&dialog);
    auto *list = dialog.findChild<QListWidget *>(QStringLiteral("listWidget_device"));
    QTRY_COMPARE_WITH_TIMEOUT(list->count(), 1, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(dialog.isEnabled(), 10000);
    SyncDevice *row = rowOf(list, kFirst.toString());
    QVERIFY(row);
    row->findChild<QPushButton *>(QStringLiteral("pushButton_enable"))->setChecked(true);
    const QString before = buttonText(row);
    const int searched = items.size();   // the search it answered
    dialog.findChild<QPushButton *>(QStringLiteral("pushButton_sync"))->click();
    QCOMPARE(toasts.last(), QStringLiteral("请选择同步内容"));
    QVERIFY(row->isIdle());
    QCOMPARE(buttonText(row), before);
    QVERIFY(buttonText(row) != QStringLiteral("完成"));
    QVERIFY(dialog.isSyncFinished());

    // What this dialog sends next is the first thing the device gets after
    // the search: the press before sent nothing.
    auto *find = dialog.findChild<QPushButton *>(QStringLiteral("pushButton_find"));
    find->click();
    QTRY_VERIFY_WITH_TIMEOUT(items.size() > searched, 10000);
    QCOMPARE(items.at(searched).at(0).toInt(), int(SyncSearch));
}

// An end-of-sync answer that this dialog did not ask for marks no row.
void TstSyncList::unaskedEndAnswerIgnored()
{
    SyncListener device(nullptr, SyncData::port(), dir.filePath(QStringLiteral("a")), kFirst);
    device.setOwnAddresses({QStringLiteral("192.0.2.1")});
    SyncList dialog(nullptr, {kFirst});
    auto *list = dialog.findChild<QListWidget *>(QStringLiteral("listWidget_device"));
    QTRY_COMPARE_WITH_TIMEOUT(list->count(), 1, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(dialog.isEnabled(), 10000);
    dialog.findChild<QPushButton *>(QStringLiteral("pushButton_sync"))->click();   // nothing switched on
    auto *dialogSocket = dialog.findChild<QUdpSocket *>();
    QVERIFY(dialogSocket);
    QUdpSocket forger;
    QVERIFY(forger.bind(kFirst, 0));
    forger.writeDatagram(makeSyncHeader(SyncEnd, 0, false), QHostAddress::LocalHost, dialogSocket->localPort());
    // A search answer sent after it shows that the dialog has read both.
    QUdpSocket marker;
    QVERIFY(marker.bind(QHostAddress(QStringLiteral("127.0.0.3")), 0));
    marker.writeDatagram(sealedSearchAnswer("9:"), QHostAddress::LocalHost, dialogSocket->localPort());
    QTRY_COMPARE_WITH_TIMEOUT(list->count(), 2, 10000);
    SyncDevice *row = rowOf(list, kFirst.toString());
    QVERIFY(row);
    QCOMPARE(row->findChild<QPushButton *>(QStringLiteral("pushButton_enable"))->text(), QString());
}

// The dialog makes a long random key, shows it once so that it can be
// copied onto the other devices, and saves what the owner typed or made.
void TstSyncList::keyMadeAndSavedInTheDialog()
{
    setRow(QStringLiteral("system_set"), QStringLiteral("{cur_scale_no:4;pluginMode:1;}"));
    SyncList dialog(nullptr, {});
    ToastRecorder toasts(&dialog);
    auto *state = dialog.findChild<QLabel *>(QStringLiteral("label_sync_key_state"));
    auto *field = dialog.findChild<QLineEdit *>(QStringLiteral("lineEdit_sync_key"));
    QVERIFY(state && field);
    QCOMPARE(state->text(), QStringLiteral("本机未设置同步密钥"));
    QCOMPARE(field->echoMode(), QLineEdit::Password);

    QVERIFY(saveKeyThroughDialog(dialog, QStringLiteral("short")));
    QCOMPARE(toasts.last(), QStringLiteral("同步密钥至少需要16个字符"));
    QCOMPARE(syncKey(), QString());
    field->clear();

    dialog.findChild<QPushButton *>(QStringLiteral("pushButton_make_key"))->click();
    const QString made = field->text();
    QCOMPARE(field->echoMode(), QLineEdit::Normal);
    QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f]{32}$")).match(made).hasMatch());
    dialog.findChild<QPushButton *>(QStringLiteral("pushButton_save_key"))->click();
    QCOMPARE(syncKey(), made);
    QCOMPARE(toasts.last(), QStringLiteral("同步密钥已保存"));
    QCOMPARE(state->text(), QStringLiteral("本机已设置同步密钥"));
    QCOMPARE(field->text(), QString());
    QCOMPARE(field->echoMode(), QLineEdit::Password);
    QCOMPARE(SqLite::getValue(dbRowValue(store.get(), QStringLiteral("system_set")), QStringLiteral("cur_scale_no")),
             QStringLiteral("4"));
    saveScreenshot(&dialog, QStringLiteral("synclist_key"));
}

// Without a key the dialog says so instead of animating the rows.
void TstSyncList::syncWithoutKeySaysSo()
{
    SyncListener device(nullptr, SyncData::port(), dir.filePath(QStringLiteral("a")), kFirst);
    device.setOwnAddresses({QStringLiteral("192.0.2.1")});
    SyncList dialog(nullptr, {kFirst});
    ToastRecorder toasts(&dialog);
    auto *list = dialog.findChild<QListWidget *>(QStringLiteral("listWidget_device"));
    QTRY_COMPARE_WITH_TIMEOUT(list->count(), 1, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(dialog.isEnabled(), 10000);
    SyncDevice *row = rowOf(list, kFirst.toString());
    QVERIFY(row);
    // The key is gone after the device was listed.
    setRow(QStringLiteral("system_set"), QStringLiteral("{cur_scale_no:4;pluginMode:1;}"));
    row->findChild<QPushButton *>(QStringLiteral("pushButton_enable"))->setChecked(true);
    dialog.findChild<QRadioButton *>(QStringLiteral("radioButton_goods"))->setChecked(true);
    dialog.findChild<QPushButton *>(QStringLiteral("pushButton_sync"))->click();
    QCOMPARE(toasts.last(), QStringLiteral("未设置同步密钥，无法同步"));
    QVERIFY(row->isIdle());
    QCOMPARE(buttonText(row), QString());
    QVERIFY(dialog.isSyncFinished());
}

// The service fails to pass the learned data to the first device: the
// second device's reply ends the second device's sync, and only the first
// shows the failure.
void TstSyncList::failedDataRequestFailsOnlyItsDevice()
{
    SyncListener first(nullptr, SyncData::port(), dir.filePath(QStringLiteral("a")), kFirst);
    SyncListener second(nullptr, SyncData::port(), dir.filePath(QStringLiteral("b")), kSecond);
    for (SyncListener *listener : {&first, &second})
        listener->setOwnAddresses({QStringLiteral("192.0.2.1")});
    LoopbackHttpServer service;
    const QByteArray path = "/yalo/ai/gallery/syncall";
    // Each request is answered by the device it names, in whatever order they come.
    connect(&service, &LoopbackHttpServer::requestReceived, &service, [&service, path](const LoopbackHttpRequest &request) {
        if (request.query.contains("ip=127.0.0.1")) {
            service.setReply(path, 500, "no way to that device");
        } else {
            passLearnedDataOn(QStringLiteral("127.0.0.2"));
            service.setReply(path, 200, R"({"code":1})", "application/json");
        }
    });
    // The service ends at once when asked to.
    connect(&second, &SyncListener::serviceExitRequested, &second, &SyncListener::serviceStopped);
    YaloHttpThread client;
    client.setServiceAddress(QStringLiteral("127.0.0.1"), service.port());
    hub->client = &client;
    auto forgetClient = qScopeGuard([this] { hub->client = nullptr; });

    SyncList dialog(nullptr, {kFirst, kSecond});
    auto *list = dialog.findChild<QListWidget *>(QStringLiteral("listWidget_device"));
    QTRY_COMPARE_WITH_TIMEOUT(list->count(), 2, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(dialog.isEnabled(), 10000);
    SyncDevice *failing = rowOf(list, kFirst.toString());
    SyncDevice *reached = rowOf(list, kSecond.toString());
    QVERIFY(failing && reached);
    for (SyncDevice *row : {failing, reached})
        row->findChild<QPushButton *>(QStringLiteral("pushButton_enable"))->setChecked(true);
    dialog.findChild<QRadioButton *>(QStringLiteral("radioButton_data"))->setChecked(true);
    QSignalSpy firstEnded(&first, &SyncListener::syncEnded);
    QSignalSpy secondEnded(&second, &SyncListener::syncEnded);
    dialog.findChild<QPushButton *>(QStringLiteral("pushButton_sync"))->click();

    ToastRecorder toasts(&dialog);
    QTRY_COMPARE_WITH_TIMEOUT(buttonText(reached), QStringLiteral("完成"), 20000);
    QTRY_COMPARE_WITH_TIMEOUT(buttonText(failing), QStringLiteral("失败"), 20000);
    // Told at once with the service's answer, not after the device's time-out.
    QCOMPARE(toasts.texts(), QStringList{QStringLiteral("127.0.0.1同步失败：未应用：识别数据（识别服务拒绝了请求）")});
    QCOMPARE(secondEnded.size(), 1);
    QVERIFY(firstEnded.isEmpty());
    QCOMPARE(service.requestCount(path), 2);
    QVERIFY(failing->isIdle() && reached->isIdle());
}

// "识别数据" to a device that the service does not pass the learned data
// to: the real service refuses, is stopped (SIGSTOP) or is not running. The
// row shows the failure with the reason, and the device is not told to end
// its sync.
void TstSyncList::learnedDataNotPassedOn_data()
{
    QTest::addColumn<QString>("service");
    QTest::addColumn<QString>("reason");
    QTest::newRow("the service refuses")
        << "refusing" << "passing learned data to another device is not available";
    QTest::newRow("the service is silent") << "stopped" << "识别服务未响应";
    QTest::newRow("the service is not running") << "absent" << "识别服务未连接";
}

void TstSyncList::learnedDataNotPassedOn()
{
    QFETCH(QString, service);
    QFETCH(QString, reason);
    SyncListener device(nullptr, SyncData::port(), dir.filePath(QStringLiteral("b")), kSecond);
    device.setOwnAddresses({QStringLiteral("192.0.2.1")});
    QVERIFY(QFileInfo::exists(ServiceProcess::programPath()));
    ServiceFixture recognition;
    YaloHttpThread client;
    quint16 servicePort = ServiceProcess::freePort();
    if (service != QLatin1String("absent")) {
        QVERIFY(recognition.start());
        servicePort = recognition.port();
    }
    client.setServiceAddress(QStringLiteral("127.0.0.1"), servicePort);
    hub->client = &client;
    auto forgetClient = qScopeGuard([this] { hub->client = nullptr; });
    const qint64 servicePid = recognition.process().process().processId();
    if (service == QLatin1String("stopped"))
        QVERIFY(Stopped::stopAndWait(servicePid));
    auto wake = qScopeGuard([&] {
        if (service == QLatin1String("stopped"))
            ::kill(pid_t(servicePid), SIGCONT);
    });

    SyncList dialog(nullptr, {kSecond});
    ToastRecorder toasts(&dialog);
    SyncDevice *row = chooseDevice(dialog, kSecond, "radioButton_data");
    QVERIFY(row);
    QSignalSpy ended(&device, &SyncListener::syncEnded);
    QSignalSpy handled(&device, &SyncListener::itemHandled);
    dialog.findChild<QPushButton *>(QStringLiteral("pushButton_sync"))->click();

    // The silent service is given up after the device's time-out (5 s here).
    QTRY_COMPARE_WITH_TIMEOUT(buttonText(row), QStringLiteral("失败"), 30000);
    QCOMPARE(toasts.texts(), QStringList{QStringLiteral("127.0.0.2同步失败：未应用：识别数据（%1）").arg(reason)});
    QVERIFY(row->isIdle());
    saveScreenshot(&dialog, QStringLiteral("synclist_data_") + service);
    if (service == QLatin1String("refusing"))
        QCOMPARE(recognition.requestCount(QStringLiteral("GET ") + QString::fromLatin1(kSyncAllPath)), 1);
    // Nothing went to the device: a search sent now is its first datagram.
    QUdpSocket marker;
    QVERIFY(marker.bind(QHostAddress(QStringLiteral("127.0.0.3")), 0));
    marker.writeDatagram(makeSyncHeader(SyncSearch, 0, false), kSecond, SyncData::port());
    QVERIFY(handled.wait(10000) || !handled.isEmpty());
    QCOMPARE(handled.first().first().toInt(), int(SyncSearch));
    QVERIFY(ended.isEmpty());
    QVERIFY(dialog.isSyncFinished());
}

// The service passed the data on and the device was told to end its sync;
// only the device's own answer, sealed for this device under the shop's
// key and fresh, turns its row to "完成". Whatever else comes from the
// device's address leaves the row as it was, and the proper answer that
// follows still finishes it.
void TstSyncList::endAnswerMustBeSealed_data()
{
    QTest::addColumn<QString>("forgery");
    for (const char *forgery : {"no seal", "another key's seal", "sealed for another address", "a request's seal",
                                "stamped ten minutes ago", "stamped ten minutes ahead", "seal cut short",
                                "the answer of an earlier sync"})
        QTest::newRow(forgery) << QString::fromLatin1(forgery);
}

void TstSyncList::endAnswerMustBeSealed()
{
    QFETCH(QString, forgery);
    ScriptedDevice device(kSecond);
    QVERIFY(device.isBound());
    LoopbackHttpServer service;
    answerSyncAll(service, R"({"code":1,"msg":"success"})");
    YaloHttpThread client;
    client.setServiceAddress(QStringLiteral("127.0.0.1"), service.port());
    hub->client = &client;
    auto forgetClient = qScopeGuard([this] { hub->client = nullptr; });

    SyncList dialog(nullptr, {kSecond});
    ToastRecorder toasts(&dialog);
    SyncDevice *row = chooseDevice(dialog, kSecond, "radioButton_data");
    QVERIFY(row);
    auto *sync = dialog.findChild<QPushButton *>(QStringLiteral("pushButton_sync"));
    QByteArray earlier;
    if (forgery == QLatin1String("the answer of an earlier sync")) {
        sync->click();
        QVERIFY(device.endRequested(1));
        earlier = device.properAnswer();
        device.answerEnd(earlier);
        QTRY_COMPARE_WITH_TIMEOUT(buttonText(row), QStringLiteral("完成"), 10000);
    }
    sync->click();
    const int asked = device.endRequests.size() + 1;
    QVERIFY(device.endRequested(asked));
    QCOMPARE(service.requestCount(kSyncAllPath), asked);

    const QByteArray end = makeSyncHeader(SyncEnd, 0, false);
    const QByteArray key = SyncData::macKey(kShopKey);
    const auto answer = SyncData::Direction::Answer;
    const QString to = device.dialogAddress();
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const quint64 nonce = QRandomGenerator::global()->generate64();
    QByteArray forged;
    if (forgery == QLatin1String("no seal"))
        forged = end;
    else if (forgery == QLatin1String("another key's seal"))
        forged = SyncData::seal(end, SyncData::macKey(QStringLiteral("a guessed key")), answer, to);
    else if (forgery == QLatin1String("sealed for another address"))
        forged = SyncData::seal(end, key, answer, QStringLiteral("127.0.0.9"));
    else if (forgery == QLatin1String("a request's seal"))
        forged = SyncData::seal(end, key, SyncData::Direction::Request, to);
    else if (forgery == QLatin1String("stamped ten minutes ago"))
        forged = SyncData::seal(end, key, answer, to, now - 10 * 60 * 1000, nonce);
    else if (forgery == QLatin1String("stamped ten minutes ahead"))
        forged = SyncData::seal(end, key, answer, to, now + 10 * 60 * 1000, nonce);
    else if (forgery == QLatin1String("seal cut short"))
        forged = SyncData::seal(end, key, answer, to).chopped(1);
    else
        forged = earlier;
    device.answerEnd(forged);
    // A search answer sent after it shows that the dialog has read both.
    auto *list = dialog.findChild<QListWidget *>(QStringLiteral("listWidget_device"));
    auto *dialogSocket = dialog.findChild<QUdpSocket *>();
    QVERIFY(dialogSocket);
    QUdpSocket marker;
    QVERIFY(marker.bind(QHostAddress(QStringLiteral("127.0.0.3")), 0));
    marker.writeDatagram(sealedSearchAnswer("9:"), QHostAddress::LocalHost, dialogSocket->localPort());
    QTRY_COMPARE_WITH_TIMEOUT(list->count(), 2, 10000);
    QVERIFY2(buttonText(row) != QStringLiteral("完成"), qPrintable(buttonText(row)));

    device.answerEnd(device.properAnswer());
    QTRY_COMPARE_WITH_TIMEOUT(buttonText(row), QStringLiteral("完成"), 10000);
    QVERIFY(row->isIdle());
    QVERIFY2(toasts.texts().isEmpty(), qPrintable(toasts.texts().join(QLatin1Char('|'))));
}

// Two devices set up only through their dialogs: this one, and another in a
// process of its own with a store of its own. With the same key and no
// allow-list the catalogue goes over; a device without the key, or with
// another, is not listed.
void TstSyncList::deviceSetUpThroughItsDialog_data()
{
    QTest::addColumn<QString>("peerKey");
    QTest::addColumn<bool>("listed");
    QTest::newRow("same key, no allow-list") << kMadeUpKey << true;
    QTest::newRow("no key on the device") << QString() << false;
    QTest::newRow("another key on the device") << QStringLiteral("another shop's key, long enough") << false;
}

void TstSyncList::deviceSetUpThroughItsDialog()
{
    QFETCH(QString, peerKey);
    QFETCH(bool, listed);
    PeerDevice peer(kSecond.toString(), peerKey);
    QVERIFY2(peer.said(QStringLiteral("ready")), qPrintable(peer.lines.join(QLatin1Char('\n'))));

    setRow(QStringLiteral("system_set"), QStringLiteral("{cur_scale_no:4;pluginMode:1;}"));
    SyncList dialog(nullptr, {kSecond});
    QVERIFY(saveKeyThroughDialog(dialog, kMadeUpKey));
    QCOMPARE(syncKey(), kMadeUpKey);
    // Searched again with the key: only a device of the same key answers so
    // that it is listed. A search answer sent after the device's shows that
    // the dialog has read it.
    auto *list = dialog.findChild<QListWidget *>(QStringLiteral("listWidget_device"));
    dialog.findChild<QPushButton *>(QStringLiteral("pushButton_find"))->click();
    // A device with a key answers under its key; one without answers nothing.
    QVERIFY(peer.said(QStringLiteral("item %1 %2").arg(SyncSearch).arg(peerKey.isEmpty() ? 0 : 1)));
    auto *dialogSocket = dialog.findChild<QUdpSocket *>();
    QUdpSocket marker;
    QVERIFY(marker.bind(QHostAddress(QStringLiteral("127.0.0.3")), 0));
    marker.writeDatagram(sealedSearchAnswer("9:", QStringLiteral("127.0.0.1"), kMadeUpKey), QHostAddress::LocalHost,
                         dialogSocket->localPort());
    QTRY_VERIFY_WITH_TIMEOUT(rowOf(list, QStringLiteral("127.0.0.3")), 10000);
    SyncDevice *row = rowOf(list, kSecond.toString());
    QCOMPARE(row != nullptr, listed);
    if (!listed)
        return;
    QTRY_VERIFY_WITH_TIMEOUT(dialog.isEnabled(), 10000);
    row->findChild<QPushButton *>(QStringLiteral("pushButton_enable"))->setChecked(true);
    dialog.findChild<QRadioButton *>(QStringLiteral("radioButton_goods"))->setChecked(true);
    dialog.findChild<QPushButton *>(QStringLiteral("pushButton_sync"))->click();

    QTRY_COMPARE_WITH_TIMEOUT(buttonText(row), QStringLiteral("完成"), 30000);
    QVERIFY(row->isIdle());
    QVERIFY2(peer.said(QStringLiteral("products 1")), qPrintable(peer.lines.join(QLatin1Char('\n'))));
    QVERIFY(peer.said(QStringLiteral("ended")));
    QVERIFY(peer.lines.contains(QStringLiteral("item %1 1").arg(SyncGoods)));
}

// Whatever answers a search without the shop's seal made for this device is
// not listed; the proper answer that follows is.
void TstSyncList::searchAnswerMustBeSealed_data()
{
    QTest::addColumn<QString>("forgery");
    for (const char *forgery : {"no seal", "another key's seal", "sealed for another address", "a request's seal",
                                "seal cut short"})
        QTest::newRow(forgery) << QString::fromLatin1(forgery);
}

void TstSyncList::searchAnswerMustBeSealed()
{
    QFETCH(QString, forgery);
    const QHostAddress forger(QStringLiteral("127.0.0.3"));
    const QHostAddress device(QStringLiteral("127.0.0.4"));
    QUdpSocket forgerSocket;
    QUdpSocket deviceSocket;
    QVERIFY(forgerSocket.bind(forger, SyncData::port(), QAbstractSocket::ShareAddress | QAbstractSocket::ReuseAddressHint));
    QVERIFY(deviceSocket.bind(device, 0));
    // The forged answer first, then the device's own from another address.
    connect(&forgerSocket, &QUdpSocket::readyRead, &forgerSocket, [&] {
        while (forgerSocket.hasPendingDatagrams()) {
            const QNetworkDatagram search = forgerSocket.receiveDatagram();
            const QString to = SyncData::deviceAddress(search.senderAddress());
            const QByteArray text = makeSyncHeader(SyncSearch, 2, false) + "6:";
            QByteArray forged;
            if (forgery == QLatin1String("no seal"))
                forged = text;
            else if (forgery == QLatin1String("another key's seal"))
                forged = sealedSearchAnswer("6:", to, QStringLiteral("a guessed key"));
            else if (forgery == QLatin1String("sealed for another address"))
                forged = sealedSearchAnswer("6:", QStringLiteral("127.0.0.9"));
            else if (forgery == QLatin1String("a request's seal"))
                forged = SyncData::seal(text, SyncData::macKey(kShopKey), SyncData::Direction::Request, to);
            else
                forged = sealedSearchAnswer("6:", to).chopped(1);
            forgerSocket.writeDatagram(forged, search.senderAddress(), quint16(search.senderPort()));
            deviceSocket.writeDatagram(sealedSearchAnswer("8:", to), search.senderAddress(),
                                       quint16(search.senderPort()));
        }
    });

    SyncList dialog(nullptr, {forger});
    auto *list = dialog.findChild<QListWidget *>(QStringLiteral("listWidget_device"));
    QTRY_VERIFY_WITH_TIMEOUT(rowOf(list, device.toString()), 10000);
    QCOMPARE(list->count(), 1);
    QVERIFY(!rowOf(list, forger.toString()));
}

// A device that answers the search but cannot take a sync from here is not
// listed, and the list says why: its clock is too far from this device's
// (and by how much), it holds another sync key, or its allow-list leaves
// this device out.
void TstSyncList::refusedDeviceToldWhy_data()
{
    QTest::addColumn<qint64>("clockOffsetMs");   // 0: a device with another key, or one that does not allow this one
    QTest::addColumn<bool>("notAllowed");
    QTest::addColumn<QString>("reason");
    QTest::newRow("clock 5 minutes ahead") << qint64(5 * 60 * 1000) << false << "设备时钟比本机快约5分钟";
    QTest::newRow("clock 5 minutes behind") << qint64(-5 * 60 * 1000) << false << "设备时钟比本机慢约5分钟";
    QTest::newRow("another sync key") << qint64(0) << false << "同步密钥与本机不同";
    QTest::newRow("not on the device's allow-list") << qint64(0) << true << "该设备不接受本机同步";
}

void TstSyncList::refusedDeviceToldWhy()
{
    QFETCH(qint64, clockOffsetMs);
    QFETCH(bool, notAllowed);
    QFETCH(QString, reason);
    const QHostAddress device = clockOffsetMs != 0 || notAllowed ? QHostAddress(QStringLiteral("127.0.0.5")) : kSecond;
    // The device whose clock is off answers as a listener does, with its
    // clock's stamp in the seal.
    QUdpSocket shifted;
    std::unique_ptr<PeerDevice> peer;
    std::unique_ptr<SyncListener> listener;
    if (notAllowed) {
        // A listener of the shop's key whose allow-list names another device
        // (it shares this test's store, so it is scale 4 too).
        setRow(QStringLiteral("system_set"), QStringLiteral("{cur_scale_no:4;sync_peers:127.0.0.9;sync_key:shop key;}"));
        QDir().mkpath(QStringLiteral("refusing"));
        listener = std::make_unique<SyncListener>(nullptr, SyncData::port(), dir.filePath(QStringLiteral("refusing")),
                                                  device);
        QVERIFY(listener->isListening());
        listener->setOwnAddresses({QStringLiteral("192.0.2.1")});
    } else if (clockOffsetMs != 0) {
        QVERIFY(shifted.bind(device, SyncData::port(), QAbstractSocket::ShareAddress | QAbstractSocket::ReuseAddressHint));
        connect(&shifted, &QUdpSocket::readyRead, &shifted, [&] {
            while (shifted.hasPendingDatagrams()) {
                const QNetworkDatagram search = shifted.receiveDatagram();
                SyncHeader header;
                if (!SyncData::readHeader(search.data(), &header) || header.type != SyncSearch)
                    continue;
                const QByteArray text = "3:";
                const QByteArray answer =
                    SyncData::seal(makeSyncHeader(SyncSearch, text.size(), false) + text, SyncData::macKey(kShopKey),
                                   SyncData::Direction::Answer, SyncData::deviceAddress(search.senderAddress()),
                                   QDateTime::currentMSecsSinceEpoch() + clockOffsetMs,
                                   QRandomGenerator::global()->generate64());
                shifted.writeDatagram(answer, search.senderAddress(), quint16(search.senderPort()));
            }
        });
    } else {
        // Another program set up with a key of its own.
        peer = std::make_unique<PeerDevice>(device.toString(), kMadeUpKey);
        QVERIFY2(peer->said(QStringLiteral("ready")), qPrintable(peer->lines.join(QLatin1Char('\n'))));
    }

    SyncList dialog(nullptr, {device});
    auto *list = dialog.findChild<QListWidget *>(QStringLiteral("listWidget_device"));
    auto *refused = dialog.findChild<QLabel *>(QStringLiteral("label_refused"));
    QVERIFY(list && refused);
    QTRY_VERIFY_WITH_TIMEOUT(refused->text().contains(reason), 10000);
    QVERIFY2(refused->text().startsWith(device.toString() + QLatin1Char('-')), qPrintable(refused->text()));
    if (clockOffsetMs != 0)
        QVERIFY2(refused->text().startsWith(device.toString() + QStringLiteral("-3")), qPrintable(refused->text()));
    if (notAllowed)
        QVERIFY2(refused->text().startsWith(device.toString() + QStringLiteral("-4")), qPrintable(refused->text()));
    QTRY_VERIFY_WITH_TIMEOUT(dialog.isEnabled(), 10000);
    QVERIFY(refused->isVisible());
    QCOMPARE(list->count(), 0);
    saveScreenshot(&dialog, QStringLiteral("synclist_refused_")
                                + (notAllowed ? "peers" : clockOffsetMs > 0 ? "ahead" : clockOffsetMs < 0 ? "behind" : "key"));
}

// A listed device whose allow-list leaves this device out by the time of the
// sync takes nothing, and its row says so rather than that it did not answer.
void TstSyncList::deviceThatTakesNothingSaysWhy_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("detail");
    QTest::newRow("configuration") << "radioButton_system" << "配置信息（该设备不接受本机同步）";
    QTest::newRow("products") << "radioButton_goods" << "商品（该设备不接受本机同步）";
}

void TstSyncList::deviceThatTakesNothingSaysWhy()
{
    QFETCH(QString, item);
    QFETCH(QString, detail);
    QDir().mkpath(QStringLiteral("b"));
    SyncListener device(nullptr, SyncData::port(), dir.filePath(QStringLiteral("b")), kSecond);
    QVERIFY(device.isListening());
    device.setOwnAddresses({QStringLiteral("192.0.2.1")});
    QSignalSpy ended(&device, &SyncListener::syncEnded);

    auto *dialog = new SyncList(nullptr, {kSecond});
    auto closeDialog = qScopeGuard([dialog] { dialog->close(); });
    SyncDevice *row = chooseDevice(*dialog, kSecond, qPrintable(item));
    QVERIFY(row);
    // The device's list changes after the search (it shares this test's store).
    setRow(QStringLiteral("system_set"), QStringLiteral("{cur_scale_no:4;sync_peers:127.0.0.9;sync_key:shop key;}"));
    dialog->findChild<QPushButton *>(QStringLiteral("pushButton_sync"))->click();

    QTRY_COMPARE_WITH_TIMEOUT(buttonText(row), QStringLiteral("失败"), 30000);
    QVERIFY2(row->outcomeText().startsWith(QStringLiteral("未应用：")), qPrintable(row->outcomeText()));
    QVERIFY2(row->outcomeText().contains(detail), qPrintable(row->outcomeText()));
    QVERIFY2(!row->outcomeText().contains(QStringLiteral("设备未应答"))
                 && !row->outcomeText().contains(QStringLiteral("设备未收到")),
             qPrintable(row->outcomeText()));
    QVERIFY(ended.isEmpty());   // nothing of the sync ran there
}

// A logo picture that is there but cannot be read here is not sent as an
// empty zip (which the device would report as a picture that never came):
// the row tells it as this device's failure, and neither the picture nor its
// path and title go out.
void TstSyncList::unreadableLogoToldAsThisDevicesFailure_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("a folder in the picture's place") << "folder";
    QTest::newRow("a picture this device may not read") << "unreadable";
}

void TstSyncList::unreadableLogoToldAsThisDevicesFailure()
{
    QFETCH(QString, kind);
    PeerDevice peer(kSecond.toString(), kMadeUpKey);
    QVERIFY2(peer.said(QStringLiteral("ready")), qPrintable(peer.lines.join(QLatin1Char('\n'))));
    const QString picture = QStringLiteral("plugins/logo/shop.png");
    QDir().mkpath(QStringLiteral("plugins/logo"));
    auto cleanUp = qScopeGuard([&] {
        QFile(picture).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        QFile::remove(picture);
        QDir().rmdir(picture);
        setRow(QStringLiteral("logo_path"), QString());
        setRow(QStringLiteral("custom_title"), QString());
    });
    if (kind == QLatin1String("folder")) {
        QVERIFY(QDir().mkpath(picture));
    } else {
        QFile file(picture);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(2000, 'p'));
        file.close();
        QVERIFY(file.setPermissions(QFileDevice::WriteOwner));
        if (QFileInfo(picture).isReadable())
            QSKIP("this user reads every file");
    }
    setRow(QStringLiteral("system_set"), QStringLiteral("{cur_scale_no:4;pluginMode:1;sync_key:%1;}").arg(kMadeUpKey));
    setRow(QStringLiteral("logo_path"), QStringLiteral("./") + picture);
    setRow(QStringLiteral("custom_title"), QStringLiteral("shop title"));

    auto *dialog = new SyncList(nullptr, {kSecond});
    auto closeDialog = qScopeGuard([dialog] { dialog->close(); });
    SyncDevice *row = chooseDevice(*dialog, kSecond, "radioButton_system");
    QVERIFY(row);
    dialog->findChild<QPushButton *>(QStringLiteral("pushButton_sync"))->click();

    QTRY_COMPARE_WITH_TIMEOUT(buttonText(row), QStringLiteral("失败"), 30000);
    QCOMPARE(row->outcomeText(), QStringLiteral("未应用：标志图片（本机导出失败）"));
    QVERIFY2(peer.said(QStringLiteral("ended")), qPrintable(peer.lines.join(QLatin1Char('\n'))));
    for (int type : {SyncLogo, SyncLogoPath, SyncCustomTitle}) {
        QVERIFY2(peer.lines.filter(QRegularExpression(QStringLiteral("^item %1 ").arg(type))).isEmpty(),
                 qPrintable(peer.lines.join(QLatin1Char('\n'))));
    }
    QVERIFY2(peer.lines.contains(QStringLiteral("item %1 1").arg(SyncWeightSet)), qPrintable(peer.lines.join(QLatin1Char('\n'))));
}

// What this device could not send is told as its own failure, not as the
// device's silence: an item whose datagram the system refuses, and an end of
// sync that cannot be sealed because the key went while the items went out.
void TstSyncList::unsentToldAsThisDevicesFailure_data()
{
    QTest::addColumn<QString>("mishap");
    QTest::addColumn<QString>("detail");
    QTest::newRow("a setting too large for one datagram") << "too large" << "未应用：配置信息（本机发送失败：数据过大）";
    QTest::newRow("the sync key removed while the items go out") << "key removed" << "本机未设置同步密钥";
}

void TstSyncList::unsentToldAsThisDevicesFailure()
{
    QFETCH(QString, mishap);
    QFETCH(QString, detail);
    PeerDevice peer(kSecond.toString(), kMadeUpKey);
    QVERIFY2(peer.said(QStringLiteral("ready")), qPrintable(peer.lines.join(QLatin1Char('\n'))));
    setRow(QStringLiteral("system_set"), QStringLiteral("{cur_scale_no:4;pluginMode:1;sync_key:%1;}").arg(kMadeUpKey));
    const QString nolearnKey = dbRowValue(store.get(), QStringLiteral("nolearn_key"));
    auto restore = qScopeGuard([&] { setRow(QStringLiteral("nolearn_key"), nolearnKey); });
    if (mishap == QLatin1String("too large")) {
        // More than a UDP datagram holds (65507 bytes).
        const QString large = QStringLiteral("{%1:0;}").arg(QString(70000, QLatin1Char('x')));
        setRow(QStringLiteral("nolearn_key"), large);
        QCOMPARE(dbRowValue(store.get(), QStringLiteral("nolearn_key")), large);
    }

    auto *dialog = new SyncList(nullptr, {kSecond});
    auto closeDialog = qScopeGuard([dialog] { dialog->close(); });
    ToastRecorder toasts(dialog);
    SyncDevice *row = chooseDevice(*dialog, kSecond, "radioButton_system");
    QVERIFY(row);
    dialog->findChild<QPushButton *>(QStringLiteral("pushButton_sync"))->click();
    // Every item is queued by now under the key; the end of sync follows them.
    if (mishap == QLatin1String("key removed"))
        setRow(QStringLiteral("system_set"), QStringLiteral("{cur_scale_no:4;pluginMode:1;}"));

    QTRY_COMPARE_WITH_TIMEOUT(buttonText(row), QStringLiteral("失败"), 30000);
    QCOMPARE(row->outcomeText(), detail);
    QCOMPARE(toasts.texts(), QStringList{QStringLiteral("127.0.0.2同步失败：") + detail});
    if (mishap == QLatin1String("too large")) {
        // The rest went out and was applied; the device ended its sync.
        QVERIFY2(peer.said(QStringLiteral("ended")), qPrintable(peer.lines.join(QLatin1Char('\n'))));
        QVERIFY2(peer.lines.contains(QStringLiteral("item %1 1").arg(SyncWeightSet)),
                 qPrintable(peer.lines.join(QLatin1Char('\n'))));
        QVERIFY2(peer.lines.filter(QRegularExpression(QStringLiteral("^item %1 ").arg(SyncNolearnKey))).isEmpty(),
                 qPrintable(peer.lines.join(QLatin1Char('\n'))));
    }
    saveScreenshot(dialog, QStringLiteral("synclist_unsent_") + QString(mishap).replace(QLatin1Char(' '), QLatin1Char('_')));
}

// Another device behind a link that can lose a datagram: the row turns to
// "完成" only when the device applied every item, and otherwise says what it
// did not apply and why; a catalogue not applied leaves the device's own.
void TstSyncList::rowTellsWhatTheDeviceApplied_data()
{
    QTest::addColumn<QString>("mishap");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("detail");
    QTest::addColumn<QString>("catalogue");
    QTest::newRow("all applied") << QString() << "完成" << QString() << "A1";
    QTest::newRow("a chunk lost") << "lost" << "失败" << "商品（传输不完整）" << "Z9";
    QTest::newRow("another version's columns") << "columns" << "失败" << "商品（文件被拒绝：列、编码或内容不符）"
                                               << "Z9";
    QTest::newRow("another device's transfer under way")
        << "busy" << "失败" << "商品（另一台设备的传输正在进行）" << "Z9";
    // The product is in a price group: without the group it is not taken.
    QTest::newRow("a chunk of the price groups lost")
        << "groups lost" << "失败" << "商品（商品所属的价格组未收到，商品和价格组均保持原样）、价格组（传输不完整）" << "Z9";
    QTest::newRow("the price groups' announcement lost")
        << "groups announcement" << "失败" << "商品（商品所属的价格组未收到，商品和价格组均保持原样）、价格组（设备未收到）"
        << "Z9";
    // A group priced below zero would refuse every product of it at the
    // device's counter: the device takes neither, and says why.
    QTest::newRow("a price group priced below zero")
        << "negative group price" << "失败"
        << "商品（商品所属的价格组未收到，商品和价格组均保持原样）、价格组（有价格组的价格无效，商品和价格组均保持原样："
           "请在本机为该价格组设置正确的价格）"
        << "Z9";
    // What this device could not export is its own failure, not the device's.
    QTest::newRow("the price groups not exported here") << "export groups" << "失败" << "价格组（本机导出失败）"
                                                         << "A1";
    QTest::newRow("the products not exported here") << "export products" << "失败" << "商品（本机导出失败）" << "Z9";
}

void TstSyncList::rowTellsWhatTheDeviceApplied()
{
    QFETCH(QString, mishap);
    QFETCH(QString, shown);
    QFETCH(QString, detail);
    QFETCH(QString, catalogue);
    const quint16 devicePort = freeUdpPort();
    // A transfer under way stays so for the whole test.
    PeerDevice peer(kSecond.toString(), kMadeUpKey, devicePort, 120000);
    QVERIFY2(peer.said(QStringLiteral("ready")), qPrintable(peer.lines.join(QLatin1Char('\n'))));
    LossyLink link(kSecond, devicePort);
    QVERIFY(link.isBound());
    setRow(QStringLiteral("system_set"), QStringLiteral("{cur_scale_no:4;pluginMode:1;sync_key:%1;}").arg(kMadeUpKey));
    if (mishap == QLatin1String("columns")) {
        QVERIFY(store->execSqlValues({{QStringLiteral("alter table pr add column extra text"), {}}}));
    }
    const bool grouped = mishap.startsWith(QLatin1String("groups")) || mishap == QLatin1String("negative group price");
    if (grouped) {
        QVERIFY(store->execSqlValues(
            {{QStringLiteral("insert into priceGroup (id, name, price, unit, type, label_id, label_name, code) "
                             "values (5, 'group', ?, 'kg', 'kg', -1, '', '07')"),
              {mishap == QLatin1String("negative group price") ? -3.5 : 3.5}},
             {QStringLiteral("update pr set groupId = 5 where bh = 'A1'"), {}}}));
    }
    auto clearGroups = qScopeGuard([this] {
        store->execSqlValues({{QStringLiteral("delete from priceGroup"), {}},
                              {QStringLiteral("update pr set groupId = NULL"), {}}});
    });
    auto dropColumn = qScopeGuard([&] {
        if (mishap == QLatin1String("columns"))
            store->execSqlValues({{QStringLiteral("alter table pr drop column extra"), {}}});
    });
    // A folder where the export's file goes: the export cannot be written.
    const QString blocked = mishap == QLatin1String("export groups")     ? QStringLiteral("priceGroup.csv")
                            : mishap == QLatin1String("export products") ? QStringLiteral("pr.csv")
                                                                        : QString();
    if (!blocked.isEmpty())
        QVERIFY(QDir().mkpath(blocked));
    auto unblock = qScopeGuard([&] {
        if (!blocked.isEmpty())
            QDir().rmdir(blocked);
    });
    // The products' filter key goes with them: taken only with them.
    const QString filterKey = QStringLiteral("{同步词:1;}");
    setRow(QStringLiteral("filter_key"), filterKey);
    if (mishap == QLatin1String("busy")) {
        // Another device announces a file and sends nothing more yet.
        QUdpSocket other;
        QVERIFY(other.bind(QHostAddress(QStringLiteral("127.0.0.3")), 0));
        const QByteArray announcement = "pr.csv:5000";
        other.writeDatagram(SyncData::seal(makeSyncHeader(SyncGoods, announcement.size(), true) + announcement,
                                           SyncData::macKey(kMadeUpKey), SyncData::Direction::Request,
                                           kSecond.toString()),
                            kSecond, devicePort);
    }

    auto *dialog = new SyncList(nullptr, {kSecond});
    auto closeDialog = qScopeGuard([dialog] { dialog->close(); });
    ToastRecorder toasts(dialog);
    SyncDevice *row = chooseDevice(*dialog, kSecond, "radioButton_goods");
    QVERIFY(row);
    link.loseProducts = mishap == QLatin1String("lost");
    link.loseGroups = mishap == QLatin1String("groups lost");
    link.loseGroupsAnnouncement = mishap == QLatin1String("groups announcement");
    dialog->findChild<QPushButton *>(QStringLiteral("pushButton_sync"))->click();

    QTRY_COMPARE_WITH_TIMEOUT(buttonText(row), shown, 30000);
    QVERIFY(row->isIdle());
    QVERIFY2(peer.said(QStringLiteral("catalogue ") + catalogue), qPrintable(peer.lines.join(QLatin1Char('\n'))));
    if (detail.isEmpty()) {
        QCOMPARE(row->outcomeText(), QString());
        QVERIFY2(toasts.texts().isEmpty(), qPrintable(toasts.texts().join(QLatin1Char('|'))));
    } else {
        QVERIFY2(row->outcomeText().startsWith(QStringLiteral("未应用：")), qPrintable(row->outcomeText()));
        QVERIFY2(row->outcomeText().contains(detail), qPrintable(row->outcomeText()));
        QCOMPARE(toasts.texts(), QStringList{QStringLiteral("127.0.0.2同步失败：") + row->outcomeText()});
        saveScreenshot(dialog, QStringLiteral("synclist_failed_") + mishap);
    }
    QVERIFY2(peer.said(QStringLiteral("ended")), qPrintable(peer.lines.join(QLatin1Char('\n'))));
    const QString peerFilterKey = peer.lines.filter(QRegularExpression(QStringLiteral("^filter key "))).value(0);
    QVERIFY2(!peerFilterKey.isEmpty(), qPrintable(peer.lines.join(QLatin1Char('\n'))));
    if (catalogue == QLatin1String("A1"))
        QCOMPARE(peerFilterKey, QStringLiteral("filter key ") + filterKey);
    else
        QVERIFY2(!peerFilterKey.contains(QStringLiteral("同步词")), qPrintable(peerFilterKey));
    QCOMPARE(link.lost, mishap == QLatin1String("lost") || mishap.startsWith(QLatin1String("groups")) ? 1 : 0);
    if (grouped)
        QVERIFY2(peer.lines.contains(QStringLiteral("groups 1:99:own group")), qPrintable(peer.lines.join(QLatin1Char('\n'))));
}

// The list closed at once after "同步": each device's outcome is still told,
// in the window the person is in.
void TstSyncList::outcomeToldAfterTheListClosed_data()
{
    QTest::addColumn<bool>("answering");
    QTest::addColumn<QString>("notice");
    QTest::newRow("applied") << true << "127.0.0.2同步完成";
    QTest::newRow("no answer") << false << "127.0.0.2同步失败：设备未应答";
}

void TstSyncList::outcomeToldAfterTheListClosed()
{
    QFETCH(bool, answering);
    QFETCH(QString, notice);
    PeerDevice peer(kSecond.toString(), kMadeUpKey);
    QVERIFY2(peer.said(QStringLiteral("ready")), qPrintable(peer.lines.join(QLatin1Char('\n'))));
    setRow(QStringLiteral("system_set"), QStringLiteral("{cur_scale_no:4;pluginMode:1;sync_key:%1;}").arg(kMadeUpKey));
    QWidget settings;
    settings.resize(400, 300);
    settings.show();
    hub->settings = &settings;
    auto forgetSettings = qScopeGuard([this] { hub->settings = nullptr; });
    ToastRecorder toasts(&settings);

    QPointer<SyncList> dialog = new SyncList(&settings, {kSecond});
    SyncDevice *row = chooseDevice(*dialog, kSecond, "radioButton_goods");
    QVERIFY(row);
    // A device that stops after it was listed never answers its end.
    if (!answering)
        QVERIFY(Stopped::stopAndWait(peer.processId()));
    dialog->findChild<QPushButton *>(QStringLiteral("pushButton_sync"))->click();
    dialog->close();
    QTRY_VERIFY_WITH_TIMEOUT(!dialog, 10000);
    QTRY_VERIFY2_WITH_TIMEOUT(toasts.contains(notice), qPrintable(toasts.texts().join(QLatin1Char('|'))), 30000);
    QCOMPARE(toasts.texts().size(), 1);
    if (answering)
        QVERIFY(peer.said(QStringLiteral("catalogue A1")));
}

// 识别数据 beside 覆盖商品, and the service refuses: the device still takes
// the products and is told the sync ended; the row says what was applied.
void TstSyncList::learnedDataBesideProducts()
{
    PeerDevice peer(kSecond.toString(), kMadeUpKey);
    QVERIFY2(peer.said(QStringLiteral("ready")), qPrintable(peer.lines.join(QLatin1Char('\n'))));
    setRow(QStringLiteral("system_set"), QStringLiteral("{cur_scale_no:4;pluginMode:1;sync_key:%1;}").arg(kMadeUpKey));
    LoopbackHttpServer service;
    service.setReply(kSyncAllPath, 500, "no way to that device");
    YaloHttpThread client;
    client.setServiceAddress(QStringLiteral("127.0.0.1"), service.port());
    hub->client = &client;
    auto forgetClient = qScopeGuard([this] { hub->client = nullptr; });

    auto *dialog = new SyncList(nullptr, {kSecond});
    auto closeDialog = qScopeGuard([dialog] { dialog->close(); });
    SyncDevice *row = chooseDevice(*dialog, kSecond, "radioButton_goods");
    QVERIFY(row);
    dialog->findChild<QRadioButton *>(QStringLiteral("radioButton_data"))->setChecked(true);
    dialog->findChild<QPushButton *>(QStringLiteral("pushButton_sync"))->click();

    QTRY_COMPARE_WITH_TIMEOUT(buttonText(row), QStringLiteral("失败"), 30000);
    QCOMPARE(row->outcomeText(), QStringLiteral("已应用：商品；未应用：识别数据（识别服务拒绝了请求）"));
    QVERIFY2(peer.said(QStringLiteral("ended")), qPrintable(peer.lines.join(QLatin1Char('\n'))));
    QVERIFY(peer.lines.contains(QStringLiteral("catalogue A1")));
    QCOMPARE(service.requestCount(kSyncAllPath), 1);
}

// "识别数据": the service's word that it passed the data on is not enough;
// the row says "完成" only when the device says it put the data in place,
// also when its own service takes a while to end first.
void TstSyncList::learnedDataCountsWhenTheDeviceTookIt_data()
{
    QTest::addColumn<QString>("service");
    QTest::addColumn<QString>("outcome");
    QTest::newRow("passes it on") << "passes" << "完成";
    QTest::newRow("passes it on, the device's service ends late") << "late" << "完成";
    QTest::newRow("only says it did") << "says" << "失败";
}

void TstSyncList::learnedDataCountsWhenTheDeviceTookIt()
{
    QFETCH(QString, service);
    QFETCH(QString, outcome);
    const QString folder = dir.filePath(QStringLiteral("learned-") + service);
    QVERIFY(QDir().mkpath(folder));
    SyncListener device(nullptr, SyncData::port(), folder, kSecond);
    device.setOwnAddresses({QStringLiteral("192.0.2.1")});
    if (service != QLatin1String("late"))
        connect(&device, &SyncListener::serviceExitRequested, &device, &SyncListener::serviceStopped);
    QSignalSpy exitAsked(&device, &SyncListener::serviceExitRequested);
    QSignalSpy ended(&device, &SyncListener::syncEnded);
    LoopbackHttpServer recognition;
    connect(&recognition, &LoopbackHttpServer::requestReceived, &recognition, [service] {
        if (service != QLatin1String("says"))
            passLearnedDataOn(QStringLiteral("127.0.0.2"));
    });
    answerSyncAll(recognition, R"({"code":1,"msg":"success"})");
    YaloHttpThread client;
    client.setServiceAddress(QStringLiteral("127.0.0.1"), recognition.port());
    hub->client = &client;
    auto forgetClient = qScopeGuard([this] { hub->client = nullptr; });

    SyncList dialog(nullptr, {kSecond});
    ToastRecorder toasts(&dialog);
    SyncDevice *row = chooseDevice(dialog, kSecond, "radioButton_data");
    QVERIFY(row);
    dialog.findChild<QPushButton *>(QStringLiteral("pushButton_sync"))->click();

    if (service == QLatin1String("late")) {
        QVERIFY(ended.wait(20000) || !ended.isEmpty());
        QCOMPARE(exitAsked.size(), 1);
        // Not before the data is in place.
        QVERIFY(!row->isIdle());
        QVERIFY(buttonText(row) != QStringLiteral("完成"));
        device.serviceStopped();
    }
    QTRY_COMPARE_WITH_TIMEOUT(buttonText(row), outcome, 30000);
    QVERIFY(row->isIdle());
    QCOMPARE(recognition.requestCount(kSyncAllPath), 1);
    QFile learned(folder + QStringLiteral("/YALO_Service_gRPC/yalo.db"));
    if (service == QLatin1String("says")) {
        QCOMPARE(toasts.texts(), QStringList{QStringLiteral("127.0.0.2同步失败：未应用：识别数据（设备未收到）")});
        QVERIFY(!learned.exists());
    } else {
        QVERIFY2(toasts.texts().isEmpty(), qPrintable(toasts.texts().join(QLatin1Char('|'))));
        QVERIFY(learned.open(QIODevice::ReadOnly));
        QCOMPARE(learned.readAll(), galleryDatabase(QStringLiteral("learned")));
    }
}

// A catalogue that takes longer to send than a device's time-out (5 s
// here): the time-out counts from the end of the sends, so the device that
// answers in time is "完成".
void TstSyncList::timeOutCountsFromTheEndOfTheSends()
{
    PeerDevice peer(kSecond.toString(), kMadeUpKey);
    QVERIFY2(peer.said(QStringLiteral("ready")), qPrintable(peer.lines.join(QLatin1Char('\n'))));
    setRow(QStringLiteral("system_set"), QStringLiteral("{cur_scale_no:4;pluginMode:1;sync_key:%1;}").arg(kMadeUpKey));
    // About 600 chunks of 10 ms each.
    QVERIFY(store->execSqlValues(
        {{QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < 6000) "
                         "insert into pr (bh, mc) select 'B' || i, 'a product with a name long enough, number ' || i "
                         "from n"),
          {}}}));
    auto dropProducts = qScopeGuard([this] { store->deleteSqlValue(QStringLiteral("bh like 'B%'"), QStringLiteral("pr")); });
    {
        // Each chunk is followed by a 10 ms pause.
        QFile exported(store->exportCsv(QStringLiteral("pr")));
        QVERIFY(SyncData::chunkCount(exported.size()) * 10 > SyncList::deviceTimeoutMs());
        exported.remove();
    }
    LoopbackHttpServer service;
    connect(&service, &LoopbackHttpServer::requestReceived, &service,
            [] { passLearnedDataOn(QStringLiteral("127.0.0.2")); });
    answerSyncAll(service, R"({"code":1,"msg":"success"})");
    YaloHttpThread client;
    client.setServiceAddress(QStringLiteral("127.0.0.1"), service.port());
    hub->client = &client;
    auto forgetClient = qScopeGuard([this] { hub->client = nullptr; });

    auto *dialog = new SyncList(nullptr, {kSecond});
    auto closeDialog = qScopeGuard([dialog] { dialog->close(); });
    SyncDevice *row = chooseDevice(*dialog, kSecond, "radioButton_goods");
    QVERIFY(row);
    dialog->findChild<QRadioButton *>(QStringLiteral("radioButton_data"))->setChecked(true);
    dialog->findChild<QPushButton *>(QStringLiteral("pushButton_sync"))->click();
    QTRY_COMPARE_WITH_TIMEOUT(buttonText(row), QStringLiteral("完成"), 30000);
    QVERIFY2(peer.said(QStringLiteral("ended")), qPrintable(peer.lines.join(QLatin1Char('\n'))));
}

// A product of a price group goes over with its group, under the same id:
// on the other device a pick of it finds the group's code and name.
void TstSyncList::priceGroupGoesWithItsProducts()
{
    PeerDevice peer(kSecond.toString(), kMadeUpKey);
    QVERIFY2(peer.said(QStringLiteral("ready")), qPrintable(peer.lines.join(QLatin1Char('\n'))));
    setRow(QStringLiteral("system_set"), QStringLiteral("{cur_scale_no:4;pluginMode:1;sync_key:%1;}").arg(kMadeUpKey));
    QVERIFY(store->execSqlValues(
        {{QStringLiteral("insert into priceGroup (id, name, price, unit, type, label_id, label_name, code) "
                         "values (5, ?, 3.5, 'kg', ?, -1, '', '07')"),
          {QStringLiteral("苹果组"), QStringLiteral("称重")}},
         {QStringLiteral("update pr set groupId = 5 where bh = 'A1'"), {}}}));
    auto clearGroups = qScopeGuard([this] {
        store->execSqlValues({{QStringLiteral("delete from priceGroup"), {}},
                              {QStringLiteral("update pr set groupId = NULL"), {}}});
    });

    auto *dialog = new SyncList(nullptr, {kSecond});
    auto closeDialog = qScopeGuard([dialog] { dialog->close(); });
    SyncDevice *row = chooseDevice(*dialog, kSecond, "radioButton_goods");
    QVERIFY(row);
    dialog->findChild<QPushButton *>(QStringLiteral("pushButton_sync"))->click();

    QTRY_COMPARE_WITH_TIMEOUT(buttonText(row), QStringLiteral("完成"), 30000);
    QVERIFY2(peer.said(QStringLiteral("ended")), qPrintable(peer.lines.join(QLatin1Char('\n'))));
    QVERIFY2(peer.lines.contains(QStringLiteral("groups 5:07:苹果组")), qPrintable(peer.lines.join(QLatin1Char('\n'))));
    QVERIFY(peer.lines.contains(QStringLiteral("pick A1 07 苹果组")));
}

// A price group's label template is named by this device's id for it; the
// other device has its own ids ("peer label" 1, "shop label" 2, "other
// label" 3). The group takes the device's template of the same name, or,
// when the device has none, the default one, and the row says so: never
// another template that happens to have the id.
void TstSyncList::priceGroupLabelIsTheDevicesOwn_data()
{
    QTest::addColumn<int>("labelId");
    QTest::addColumn<QString>("labelName");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("outcome");
    QTest::addColumn<QString>("detail");
    QTest::newRow("a template of that name")
        << 3 << "shop label" << "5:2:shop label" << "完成" << QString();
    QTest::newRow("no template of that name")
        << 2 << "gone label" << "5:-1:默认" << "失败"
        << "未应用：价格组（设备缺少其标签模板，已改用默认标签）";
}

void TstSyncList::priceGroupLabelIsTheDevicesOwn()
{
    QFETCH(int, labelId);
    QFETCH(QString, labelName);
    QFETCH(QString, stored);
    QFETCH(QString, outcome);
    QFETCH(QString, detail);
    PeerDevice peer(kSecond.toString(), kMadeUpKey);
    QVERIFY2(peer.said(QStringLiteral("ready")), qPrintable(peer.lines.join(QLatin1Char('\n'))));
    setRow(QStringLiteral("system_set"), QStringLiteral("{cur_scale_no:4;pluginMode:1;sync_key:%1;}").arg(kMadeUpKey));
    QVERIFY(store->execSqlValues(
        {{QStringLiteral("insert into priceGroup (id, name, price, unit, type, label_id, label_name, code) "
                         "values (5, ?, 3.5, 'kg', ?, ?, ?, '07')"),
          {QStringLiteral("苹果组"), QStringLiteral("称重"), labelId, labelName}},
         {QStringLiteral("update pr set groupId = 5 where bh = 'A1'"), {}}}));
    auto clearGroups = qScopeGuard([this] {
        store->execSqlValues({{QStringLiteral("delete from priceGroup"), {}},
                              {QStringLiteral("update pr set groupId = NULL"), {}}});
    });

    auto *dialog = new SyncList(nullptr, {kSecond});
    auto closeDialog = qScopeGuard([dialog] { dialog->close(); });
    SyncDevice *row = chooseDevice(*dialog, kSecond, "radioButton_goods");
    QVERIFY(row);
    dialog->findChild<QPushButton *>(QStringLiteral("pushButton_sync"))->click();

    QTRY_COMPARE_WITH_TIMEOUT(buttonText(row), outcome, 30000);
    QCOMPARE(row->outcomeText(), detail);
    QVERIFY2(peer.said(QStringLiteral("ended")), qPrintable(peer.lines.join(QLatin1Char('\n'))));
    QVERIFY2(peer.lines.contains(QStringLiteral("group labels ") + stored), qPrintable(peer.lines.join(QLatin1Char('\n'))));
    QVERIFY(peer.lines.contains(QStringLiteral("pick A1 07 苹果组")));
}

// 配置信息 to a device with settings of its own: its mode, its settings
// password and whether it asks for it, its presets key (its presets file
// stays readable after a restart), its scale with its capacity and
// division, its POS link, its camera and its address stay its own; the
// shared settings are taken.
void TstSyncList::settingsLeaveTheDevicesOwn()
{
    PeerDevice peer(kSecond.toString(), kMadeUpKey);
    QVERIFY2(peer.said(QStringLiteral("presets readable")), qPrintable(peer.lines.join(QLatin1Char('\n'))));
    QVERIFY(peer.said(QStringLiteral("ready")));
    const QString weightSet = dbRowValue(store.get(), QStringLiteral("weight_set"));
    const QString aiSet = dbRowValue(store.get(), QStringLiteral("ai_set"));
    auto restore = qScopeGuard([&] {
        setRow(QStringLiteral("weight_set"), weightSet);
        setRow(QStringLiteral("ai_set"), aiSet);
    });
    setRow(QStringLiteral("system_set"),
           QStringLiteral("{cur_scale_no:4;pluginMode:0;isPassword:0;settingPassword:pbkdf2$1000$aa$bb;"
                          "presetsKey:sender presets;cur_scale_type:DJ;cur_scale_port:COM9;cur_scale_baud:115200;"
                          "posLinkLan:0;weighting:1;sync_key:%1;}")
               .arg(kMadeUpKey));
    setRow(QStringLiteral("weight_set"),
           QStringLiteral("{isVirtualPort:1;baud:9600;virtualPort:/dev/pts/1;max_weight:0;decimal_type:3;}"));
    setRow(QStringLiteral("ai_set"), QStringLiteral("{rec_video:Sender camera;rec_weight:0.05;ip:10.0.0.9;}"));

    auto *dialog = new SyncList(nullptr, {kSecond});
    auto closeDialog = qScopeGuard([dialog] { dialog->close(); });
    SyncDevice *row = chooseDevice(*dialog, kSecond, "radioButton_system");
    QVERIFY(row);
    dialog->findChild<QPushButton *>(QStringLiteral("pushButton_sync"))->click();
    QTRY_COMPARE_WITH_TIMEOUT(buttonText(row), QStringLiteral("完成"), 30000);
    QVERIFY2(peer.said(QStringLiteral("ended")), qPrintable(peer.lines.join(QLatin1Char('\n'))));
    QVERIFY2(peer.lines.contains(QStringLiteral("own pluginMode=1;isPassword=1;presetsKey=peer presets;"
                                                "cur_scale_type=YT;cur_scale_port=/dev/ttyS3;cur_scale_baud=4800;"
                                                "posLinkLan=1;"
                                                "virtualPort=/dev/pts/7;max_weight=1;decimal_type=2;"
                                                "rec_video=Peer camera;ip=10.0.0.7;weighting=1")),
             qPrintable(peer.lines.join(QLatin1Char('\n'))));
    QVERIFY(peer.lines.contains(QStringLiteral("password matches")));

    peer.restart();
    QVERIFY2(peer.said(QStringLiteral("presets readable")), qPrintable(peer.lines.join(QLatin1Char('\n'))));
}

// While a catalogue goes out the sending program keeps answering: a timer of
// the GUI thread fires while datagrams of the sync are still to go, and the
// sync still ends as it should.
void TstSyncList::windowAnswersWhileSending()
{
    PeerDevice peer(kSecond.toString(), kMadeUpKey);
    QVERIFY2(peer.said(QStringLiteral("ready")), qPrintable(peer.lines.join(QLatin1Char('\n'))));
    setRow(QStringLiteral("system_set"), QStringLiteral("{cur_scale_no:4;pluginMode:1;sync_key:%1;}").arg(kMadeUpKey));
    QVERIFY(store->execSqlValues(
        {{QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < 800) "
                         "insert into pr (bh, mc) select 'B' || i, 'a product with a name long enough, number ' || i "
                         "from n"),
          {}}}));
    auto dropProducts = qScopeGuard([this] { store->deleteSqlValue(QStringLiteral("bh like 'B%'"), QStringLiteral("pr")); });

    auto *dialog = new SyncList(nullptr, {kSecond});
    auto closeDialog = qScopeGuard([dialog] { dialog->close(); });
    SyncDevice *row = chooseDevice(*dialog, kSecond, "radioButton_goods");
    QVERIFY(row);
    int firedWhileSending = 0;
    QTimer screen;
    connect(&screen, &QTimer::timeout, &screen, [&firedWhileSending] {
        if (SyncSendQueue::instance()->pending() > 0)
            ++firedWhileSending;
    });
    screen.start(20);
    dialog->findChild<QPushButton *>(QStringLiteral("pushButton_sync"))->click();
    QVERIFY(SyncSendQueue::instance()->pending() > 0);
    QTRY_VERIFY_WITH_TIMEOUT(firedWhileSending >= 3, 20000);
    QTRY_COMPARE_WITH_TIMEOUT(buttonText(row), QStringLiteral("完成"), 30000);
    QVERIFY2(peer.said(QStringLiteral("products 801")), qPrintable(peer.lines.join(QLatin1Char('\n'))));
}

// Two presses of "同步" to one device, the first never ended (a chunk of its
// catalogue and its end lost on the way): the second's row follows only what
// its own items came to.
void TstSyncList::laterSyncToldOnlyItsOwn()
{
    const quint16 devicePort = freeUdpPort();
    PeerDevice peer(kSecond.toString(), kMadeUpKey, devicePort);
    QVERIFY2(peer.said(QStringLiteral("ready")), qPrintable(peer.lines.join(QLatin1Char('\n'))));
    LossyLink link(kSecond, devicePort);
    QVERIFY(link.isBound());
    setRow(QStringLiteral("system_set"), QStringLiteral("{cur_scale_no:4;pluginMode:1;sync_key:%1;}").arg(kMadeUpKey));

    auto *dialog = new SyncList(nullptr, {kSecond});
    auto closeDialog = qScopeGuard([dialog] { dialog->close(); });
    SyncDevice *row = chooseDevice(*dialog, kSecond, "radioButton_goods");
    QVERIFY(row);
    link.loseProducts = true;
    link.loseEnd = true;
    dialog->findChild<QPushButton *>(QStringLiteral("pushButton_sync"))->click();
    QTRY_COMPARE_WITH_TIMEOUT(link.lost, 2, 20000);
    // The second press, while the first still waits for its answer.
    dialog->findChild<QPushButton *>(QStringLiteral("pushButton_sync"))->click();
    QVERIFY2(peer.said(QStringLiteral("ended")), qPrintable(peer.lines.join(QLatin1Char('\n'))));
    QTRY_COMPARE_WITH_TIMEOUT(buttonText(row), QStringLiteral("完成"), 30000);
    QCOMPARE(row->outcomeText(), QString());
    QVERIFY(peer.lines.contains(QStringLiteral("catalogue A1")));
}

// The service passes the learned data on only after the device's time-out:
// the row has said so, and once the service answers, what became of the data
// on the device is told in this sync's name.
void TstSyncList::learnedDataAfterTheWaitToldAsItsOwn()
{
    const QString folder = dir.filePath(QStringLiteral("learned-after-the-wait"));
    QVERIFY(QDir().mkpath(folder));
    SyncListener device(nullptr, SyncData::port(), folder, kSecond);
    device.setOwnAddresses({QStringLiteral("192.0.2.1")});
    connect(&device, &SyncListener::serviceExitRequested, &device, &SyncListener::serviceStopped);
    QSignalSpy handled(&device, &SyncListener::itemHandled);
    LoopbackHttpServer recognition;
    const QByteArray done = R"({"code":1,"msg":"success"})";
    // The service holds its answer until the test lets it go.
    recognition.setStalledReply(kSyncAllPath, done.size(), QByteArray());
    YaloHttpThread client;
    client.setServiceAddress(QStringLiteral("127.0.0.1"), recognition.port());
    client.setRequestTimeout(120000);
    hub->client = &client;
    auto forgetClient = qScopeGuard([this] { hub->client = nullptr; });

    SyncList dialog(nullptr, {kSecond});
    ToastRecorder toasts(&dialog);
    SyncDevice *row = chooseDevice(dialog, kSecond, "radioButton_data");
    QVERIFY(row);
    dialog.findChild<QRadioButton *>(QStringLiteral("radioButton_system"))->setChecked(true);
    dialog.findChild<QPushButton *>(QStringLiteral("pushButton_sync"))->click();
    QTRY_COMPARE_WITH_TIMEOUT(buttonText(row), QStringLiteral("失败"), 30000);
    QVERIFY2(row->outcomeText().startsWith(QStringLiteral("已应用：配置信息；未应用：识别数据")),
             qPrintable(row->outcomeText()));
    // Now the service passes the data on, and answers.
    passLearnedDataOn(QStringLiteral("127.0.0.2"));
    QTRY_VERIFY_WITH_TIMEOUT(std::any_of(handled.cbegin(), handled.cend(),
                                         [](const QList<QVariant> &item) {
                                             return item.at(0).toInt() == SyncAiData && item.at(1).toBool();
                                         }),
                             20000);
    recognition.sendMore(kSyncAllPath, done);
    QTRY_VERIFY2_WITH_TIMEOUT(toasts.contains(QStringLiteral("127.0.0.2：识别数据（已应用）")),
                              qPrintable(toasts.texts().join(QLatin1Char('|'))), 20000);
}

// Two presses of "同步" to one device; the first's catalogue loses a chunk,
// and its answer comes while the second still waits for its own. The first's
// failure is told, but the row follows the second press and says what that
// came to.
void TstSyncList::earlierSyncsLateFailureNotTheRows()
{
    const quint16 devicePort = freeUdpPort();
    PeerDevice peer(kSecond.toString(), kMadeUpKey, devicePort);
    QVERIFY2(peer.said(QStringLiteral("ready")), qPrintable(peer.lines.join(QLatin1Char('\n'))));
    LossyLink link(kSecond, devicePort);
    QVERIFY(link.isBound());
    setRow(QStringLiteral("system_set"), QStringLiteral("{cur_scale_no:4;pluginMode:1;sync_key:%1;}").arg(kMadeUpKey));

    auto *dialog = new SyncList(nullptr, {kSecond});
    auto closeDialog = qScopeGuard([dialog] { dialog->close(); });
    ToastRecorder toasts(dialog);
    SyncDevice *row = chooseDevice(*dialog, kSecond, "radioButton_goods");
    QVERIFY(row);
    link.loseProducts = true;
    link.holdEnds = 2;
    auto *sync = dialog->findChild<QPushButton *>(QStringLiteral("pushButton_sync"));
    sync->click();
    QTRY_COMPARE_WITH_TIMEOUT(link.held.size(), 1, 20000);
    sync->click();
    QTRY_COMPARE_WITH_TIMEOUT(link.held.size(), 2, 20000);
    // The first press's end reaches the device now; its failure is told.
    link.releaseHeld(0);
    const QString failed = SyncRun::noticeText(kSecond.toString(), false, QString());
    auto toldFailed = [&toasts, &failed] {
        const QStringList texts = toasts.texts();
        return std::any_of(texts.cbegin(), texts.cend(), [&failed](const QString &text) { return text.startsWith(failed); });
    };
    QTRY_VERIFY2_WITH_TIMEOUT(toldFailed(), qPrintable(toasts.texts().join(QLatin1Char('|'))), 20000);
    QVERIFY2(buttonText(row) != QStringLiteral("失败") && buttonText(row) != QStringLiteral("完成"),
             qPrintable(buttonText(row) + QLatin1Char(' ') + row->outcomeText()));
    QCOMPARE(row->outcomeText(), QString());
    link.releaseHeld(1);
    QTRY_COMPARE_WITH_TIMEOUT(buttonText(row), QStringLiteral("完成"), 20000);
    QCOMPARE(row->outcomeText(), QString());
}

// One press to two devices: the catalogue and its price groups, made once,
// reach each of them whole.
void TstSyncList::catalogueReachesEveryChosenDevice()
{
    QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("every-a"))));
    QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("every-b"))));
    SyncListener first(nullptr, SyncData::port(), dir.filePath(QStringLiteral("every-a")), kFirst);
    SyncListener second(nullptr, SyncData::port(), dir.filePath(QStringLiteral("every-b")), kSecond);
    QList<QStringList> arrived[2];
    int index = 0;
    for (SyncListener *listener : {&first, &second}) {
        listener->setOwnAddresses({QStringLiteral("192.0.2.1")});
        connect(listener, &SyncListener::syncData, listener,
                [&arrived, index](QStringList &codes, QStringList &) { arrived[index] << codes; });
        ++index;
    }
    QVERIFY(store->execSqlValues(
        {{QStringLiteral("insert into pr (bh, mc) values ('E1', 'pear'), ('E2', 'plum')"), {}}}));
    auto dropProducts = qScopeGuard([this] { store->deleteSqlValue(QStringLiteral("bh like 'E%'"), QStringLiteral("pr")); });
    QStringList expected;
    for (const QList<QVariant> &row : store->selectSqlValue(QStringLiteral("bh"), QString(), QStringLiteral("pr")))
        expected << row.value(0).toString();

    SyncList dialog(nullptr, {kFirst, kSecond});
    SyncDevice *one = chooseDevice(dialog, kFirst, "radioButton_goods");
    SyncDevice *two = chooseDevice(dialog, kSecond, "radioButton_goods");
    QVERIFY(one && two);
    dialog.findChild<QPushButton *>(QStringLiteral("pushButton_sync"))->click();
    QTRY_COMPARE_WITH_TIMEOUT(buttonText(one), QStringLiteral("完成"), 30000);
    QTRY_COMPARE_WITH_TIMEOUT(buttonText(two), QStringLiteral("完成"), 30000);
    for (const QList<QStringList> &each : arrived) {
        QCOMPARE(each.size(), 1);
        QCOMPARE(each.first(), expected);
    }
}

// 查找 while a row's progress has run out but its device has not answered
// yet: the row stays, and shows the outcome when it comes.
void TstSyncList::searchKeepsARowAwaitingItsOutcome()
{
    const quint16 devicePort = freeUdpPort();
    PeerDevice peer(kSecond.toString(), kMadeUpKey, devicePort);
    QVERIFY2(peer.said(QStringLiteral("ready")), qPrintable(peer.lines.join(QLatin1Char('\n'))));
    LossyLink link(kSecond, devicePort);
    QVERIFY(link.isBound());
    setRow(QStringLiteral("system_set"), QStringLiteral("{cur_scale_no:4;pluginMode:1;sync_key:%1;}").arg(kMadeUpKey));

    auto *dialog = new SyncList(nullptr, {kSecond});
    auto closeDialog = qScopeGuard([dialog] { dialog->close(); });
    QPointer<SyncDevice> row = chooseDevice(*dialog, kSecond, "radioButton_goods");
    QVERIFY(row);
    link.holdEnds = 1;
    dialog->findChild<QPushButton *>(QStringLiteral("pushButton_sync"))->click();
    QTRY_COMPARE_WITH_TIMEOUT(link.held.size(), 1, 20000);
    QTRY_VERIFY_WITH_TIMEOUT(row->isIdle(), 20000);   // the progress has run out
    dialog->findChild<QPushButton *>(QStringLiteral("pushButton_find"))->click();
    QTRY_VERIFY_WITH_TIMEOUT(dialog->isEnabled(), 10000);
    QVERIFY(row);
    auto *list = dialog->findChild<QListWidget *>(QStringLiteral("listWidget_device"));
    QCOMPARE(list->count(), 1);
    link.releaseHeld(0);
    QTRY_COMPARE_WITH_TIMEOUT(buttonText(row), QStringLiteral("完成"), 20000);
}

QTEST_MAIN(TstSyncList)
#include "tst_synclist.moc"
