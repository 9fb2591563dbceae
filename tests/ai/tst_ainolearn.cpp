// The learning exclusions on a real store: loading `filter_sku`, picking,
// removing, clearing, and the exact text stored, codes with a quote included
// and no other row touched.

#include <QApplication>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QtTest>
#include <memory>

#include "ainolearn.h"
#include "catalogue.h"
#include "dialogprobe.h"
#include "filterkey.h"
#include "fontsetup.h"
#include "mytablewidget.h"
#include "nolearnlabel.h"
#include "screenshot.h"
#include "selectcommodity.h"
#include "syncdata.h"
#include "synclistener.h"
#include "tempstore.h"

class TstAiNoLearn : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { FontSetup::install(); }
    void init();
    void cleanup();

    void loadAndLeave_data();
    void loadAndLeave();
    void pickRemoveClear();
    void removeCodeNotInCatalogue();
    void unchangedLeavesLaterRow();
    void deviceSyncWhileOpen();
    void keywordWindow();
    void screenshot();

private:
    QString row(const QString &key) const
    {
        return store->get()->selectSqlValue("v", "k = ?", "db", {key}).value(0).value(0).toString();
    }
    void setRow(const QString &value)
    {
        QVERIFY(store->get()->updateSqlValue("k = 'filter_sku'", "v = ?", "db", {value}));
    }
    QList<NoLearnLabel *> chips() const
    {
        QList<NoLearnLabel *> list;
        auto *grid = window->findChild<MyTableWidget *>("widget_goods");
        for (int i = 0; i < grid->count(); ++i)
            list << qobject_cast<NoLearnLabel *>(grid->widgetAt(i));
        return list;
    }
    void back() { window->findChild<QPushButton *>("pushButton_back")->click(); }
    // The product picker that pushButton_goods opens (null when none did).
    SelectCommodity *openPicker()
    {
        window->findChild<QPushButton *>("pushButton_goods")->click();
        SelectCommodity *picker = nullptr;
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *found = qobject_cast<SelectCommodity *>(top))
                picker = found;
        return picker;
    }

    std::unique_ptr<TempStore> store;
    QPointer<AiNoLearn> window;
};

void TstAiNoLearn::init()
{
    store = std::make_unique<TempStore>();
    for (const QString &code : {QStringLiteral("A"), QStringLiteral("o'k"), QStringLiteral("C")}) {
        GoodsLabelData data;
        data.bh = code;
        data.mc = QStringLiteral("品") + code;
        data.lsj = QStringLiteral("2");
        data.dw = QStringLiteral("kg");
        QVERIFY(insertProduct(data));
    }
}

void TstAiNoLearn::cleanup()
{
    while (answerMessageBox(false)) {
    }
    delete window.data();
    for (QWidget *top : QApplication::topLevelWidgets())
        if (qobject_cast<SelectCommodity *>(top))
            delete top;
    store.reset();
}

void TstAiNoLearn::loadAndLeave_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QStringList>("listed");
    QTest::addColumn<QString>("saved");
    QTest::addColumn<QString>("firstChip");
    const QString productA = QStringLiteral("品A\n¥2/kg\nA");
    QTest::newRow("empty") << "" << QStringList{} << "" << QString();
    // Before the first import, or after a partial one: the exclusion stays.
    QTest::newRow("code not in the catalogue kept") << "A;B" << QStringList{"A", "B"} << "A;B" << productA;
    QTest::newRow("no code in the catalogue")
        << "X;Y" << QStringList{"X", "Y"} << "X;Y" << QStringLiteral("商品库中无此商品\nX");
    QTest::newRow("twice stays twice") << "A;C;A" << QStringList{"A", "C", "A"} << "A;C;A" << productA;
    QTest::newRow("quote intact") << "o'k;C" << QStringList{"o'k", "C"} << "o'k;C" << QStringLiteral("品o'k\n¥2/kg\no'k");
}

void TstAiNoLearn::loadAndLeave()
{
    QFETCH(QString, stored);
    QFETCH(QStringList, listed);
    QFETCH(QString, saved);
    QFETCH(QString, firstChip);
    setRow(stored);
    const QString others = row("nolearn_key") + row("filter_key") + row("system_set");
    window = new AiNoLearn(nullptr);
    QCOMPARE(window->codeList(), listed);
    QCOMPARE(chips().size(), listed.size());
    if (!listed.isEmpty())
        QCOMPARE(chips().first()->text(), firstChip);
    back();
    QTRY_VERIFY(window.isNull());
    QCOMPARE(row("filter_sku"), saved);
    QCOMPARE(row("nolearn_key") + row("filter_key") + row("system_set"), others);
}

void TstAiNoLearn::pickRemoveClear()
{
    setRow("A");
    window = new AiNoLearn(nullptr);
    QPointer<SelectCommodity> picker = openPicker();
    QVERIFY(picker);
    // Picks land in the order made; a listed code is ignored.
    emit picker->select("品o'k\n¥2/kg", "", "o'k");
    emit picker->select("品A\n¥2/kg", "", "A");
    emit picker->select("品C\n¥2/kg", "", "C");
    QVERIFY(picker);
    QCOMPARE(window->codeList(), QStringList({"A", "o'k", "C"}));
    QCOMPARE(chips().at(1)->text(), QStringLiteral("品o'k\n¥2/kg\no'k"));
    picker->findChild<QPushButton *>("pushButton")->click();
    QTRY_VERIFY(picker.isNull());

    // Removing the second chip removes exactly the second code.
    emit chips().at(1)->closed();
    QCOMPARE(window->codeList(), QStringList({"A", "C"}));
    QCOMPARE(chips().size(), 2);

    // Clearing: cancel keeps, OK empties; nothing is stored before back.
    window->findChild<QPushButton *>("pushButton_clear")->click();
    QVERIFY(answerMessageBox(false));
    QCOMPARE(chips().size(), 2);
    QCOMPARE(row("filter_sku"), QStringLiteral("A"));
    back();
    QTRY_VERIFY(window.isNull());
    QCOMPARE(row("filter_sku"), QStringLiteral("A;C"));

    window = new AiNoLearn(nullptr);
    window->findChild<QPushButton *>("pushButton_clear")->click();
    QVERIFY(answerMessageBox(true));
    QCOMPARE(chips().size(), 0);
    back();
    QTRY_VERIFY(window.isNull());
    QCOMPARE(row("filter_sku"), QString());
}

// The chip of a code not in the catalogue is removed like any other.
void TstAiNoLearn::removeCodeNotInCatalogue()
{
    setRow("B;A;D");
    window = new AiNoLearn(nullptr);
    QCOMPARE(window->codeList(), QStringList({"B", "A", "D"}));
    chips().at(0)->findChild<QPushButton *>("pushButton_del")->click();
    QCOMPARE(window->codeList(), QStringList({"A", "D"}));
    back();
    QTRY_VERIFY(window.isNull());
    QCOMPARE(row("filter_sku"), QStringLiteral("A;D"));
}

// The row replaced while the window is open (a device sync): 返回 without a
// change leaves the new row; a change made in the window is stored.
void TstAiNoLearn::unchangedLeavesLaterRow()
{
    setRow("A");
    window = new AiNoLearn(nullptr);
    setRow("C;o'k");
    back();
    QTRY_VERIFY(window.isNull());
    QCOMPARE(row("filter_sku"), QStringLiteral("C;o'k"));

    // Changed here, only the change goes onto the row as the sync left it.
    window = new AiNoLearn(nullptr);
    setRow("A;C;o'k;Z");
    emit chips().at(0)->closed();
    back();
    QTRY_VERIFY(window.isNull());
    QCOMPARE(row("filter_sku"), QStringLiteral("A;o'k;Z"));
}

// Another device sends its exclusions while the window is open and one
// product is added here: 返回 keeps the codes the sync stored and adds the
// one picked.
void TstAiNoLearn::deviceSyncWhileOpen()
{
    QVERIFY(store->get()->setKeyValue("k = 'system_set'", "sync_key", "shop key"));
    QVERIFY(store->get()->setKeyValue("k = 'system_set'", "sync_peers", "127.0.0.1"));
    QDir().mkpath("received");
    SyncListener listener(nullptr, 0, "received", QHostAddress(QHostAddress::LocalHost));
    QVERIFY(listener.isListening());
    listener.setOwnAddresses({"192.0.2.1"});   // the loopback sender is another device
    store->hub()->syncListener = &listener;
    const auto forget = qScopeGuard([this] { store->hub()->syncListener = nullptr; });
    setRow("A");
    window = new AiNoLearn(nullptr);

    QSignalSpy handled(&listener, &SyncListener::itemHandled);
    sendSqlData("127.0.0.1", listener.localPort(), SyncFilterSku, "A;C;o'k");
    QTRY_COMPARE_WITH_TIMEOUT(handled.count(), 1, 10000);
    QVERIFY(handled.first().at(1).toBool());
    QCOMPARE(row("filter_sku"), QStringLiteral("A;C;o'k"));

    QPointer<SelectCommodity> picker = openPicker();
    QVERIFY(picker);
    emit picker->select("品D\n¥2/kg", "", "D");
    picker->findChild<QPushButton *>("pushButton")->click();
    back();
    QTRY_VERIFY(window.isNull());
    QCOMPARE(row("filter_sku"), QStringLiteral("A;C;o'k;D"));
}

void TstAiNoLearn::keywordWindow()
{
    window = new AiNoLearn(nullptr);
    window->findChild<QPushButton *>("pushButton_keyword")->click();
    auto *keys = window->findChild<FilterKey *>();
    QVERIFY(keys);
    QCOMPARE(keys->rowCount(), 12);
}

void TstAiNoLearn::screenshot()
{
    // The last code's product is not in the catalogue.
    setRow("A;o'k;C;X9");
    window = new AiNoLearn(nullptr);
    window->showNormal();
    window->resize(1024, 768);
    QVERIFY(!saveScreenshot(window, QStringLiteral("ainolearn")).isEmpty());
}

QTEST_MAIN(TstAiNoLearn)
#include "tst_ainolearn.moc"
