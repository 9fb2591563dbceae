#include <QtTest>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlDatabase>
#include <QUdpSocket>

#include <memory>

#include "screenshot.h"
#include "sqlite.h"
#include "stubhub.h"
#include "syncdata.h"
#include "syncdevice.h"
#include "synclist.h"
#include "synclistener.h"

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
    void findsBothAndSyncsTheSecond();
    void noDeviceChosen();
    void unaskedEndAnswerIgnored();

private:
    QTemporaryDir dir;
    QString previous;
    std::unique_ptr<SqLite> store;
    std::unique_ptr<StubHub> hub;
};

void TstSyncList::initTestCase()
{
    qputenv("YALO_SYNC_PORT", QByteArray::number(freeUdpPort()));
    QVERIFY(dir.isValid());
    previous = QDir::currentPath();
    QDir::setCurrent(dir.path());
    store = std::make_unique<SqLite>();
    hub = std::make_unique<StubHub>();
    hub->sqLite = store.get();
    hub->loadStyleTable();
    auto setRow = [this](const QString &row, const QString &text) {
        store->updateSqlValue(QStringLiteral("k = ?"), QStringLiteral("v = ?"), QStringLiteral("db"), {text, row});
    };
    setRow(QStringLiteral("system_set"),
           QStringLiteral("{cur_scale_no:4;sync_peers:127.0.0.1,127.0.0.2;pluginMode:1;sync_key:shop key;}"));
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
    marker.writeDatagram(makeSyncHeader(SyncSearch, 2, false) + "9:", QHostAddress::LocalHost, dialogSocket->localPort());
    QTRY_COMPARE_WITH_TIMEOUT(list->count(), 2, 10000);
    SyncDevice *row = rowOf(list, kFirst.toString());
    QVERIFY(row);
    QCOMPARE(row->findChild<QPushButton *>(QStringLiteral("pushButton_enable"))->text(), QString());
}

QTEST_MAIN(TstSyncList)
#include "tst_synclist.moc"
