#include <QPointer>
#include <QPushButton>
#include <QtTest>
#include <memory>

#include "catalogue.h"
#include "defaultpricechange.h"
#include "dialogprobe.h"
#include "fontsetup.h"
#include "mytablewidget.h"
#include "nolearnlabel.h"
#include "selectcommodity.h"
#include "sqlite.h"
#include "tempstore.h"

// The default price-change list against the settings row it edits.
class TstDefaultPriceChange : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { FontSetup::install(); }
    void init();
    void cleanup() { store.reset(); }

    void opensWithKnownCodes_data();
    void opensWithKnownCodes();
    void chosenProductsOnceAndTwoLines();
    void removeChip();
    void clearSavedOnlyOnBack();
    void unchangedLeavesLaterRow();
    void fullScreenSetting_data();
    void fullScreenSetting();

private:
    void setRow(const QString &value)
    {
        QVERIFY(store->get()->execSqlValues({{"update db set v = ? where k = 'default_price_change_sku'", {value}}}));
    }
    QString row()
    {
        return store->get()->selectSqlValue("v", "k = 'default_price_change_sku'", "db").value(0).value(0).toString();
    }
    static QList<NoLearnLabel *> chips(DefaultPriceChange *w)
    {
        QList<NoLearnLabel *> list;
        auto *grid = w->findChild<MyTableWidget *>("widget_goods");
        for (int i = 0; i < grid->count(); ++i)
            list << qobject_cast<NoLearnLabel *>(grid->widgetAt(i));
        return list;
    }
    static void back(DefaultPriceChange *w) { w->findChild<QPushButton *>("pushButton_back")->click(); }
    std::unique_ptr<TempStore> store;
};

void TstDefaultPriceChange::init()
{
    store = std::make_unique<TempStore>();
    for (const QString &code : {QStringLiteral("1001"), QStringLiteral("o'k"), QStringLiteral("7")}) {
        GoodsLabelData data;
        data.bh = code;
        data.mc = QStringLiteral("苹果") + code;
        data.lsj = QStringLiteral("5.5");
        data.dw = QStringLiteral("斤");
        QVERIFY(insertProduct(data));
    }
}

void TstDefaultPriceChange::opensWithKnownCodes_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QStringList>("listed");
    QTest::addColumn<QString>("saved");
    QTest::newRow("empty row") << "" << QStringList() << "";
    // A code without a product stays listed (and stored) until removed.
    QTest::newRow("unknown code kept") << "gone;1001" << QStringList{"gone", "1001"} << "gone;1001";
    QTest::newRow("order kept, quote kept") << "o'k;1001" << QStringList{"o'k", "1001"} << "o'k;1001";
    QTest::newRow("007 is not 7") << "007" << QStringList{"007"} << "007";
}

void TstDefaultPriceChange::opensWithKnownCodes()
{
    QFETCH(QString, stored);
    QFETCH(QStringList, listed);
    QFETCH(QString, saved);
    setRow(stored);
    QPointer<DefaultPriceChange> window = new DefaultPriceChange;
    QCOMPARE(window->codes(), listed);
    const QList<NoLearnLabel *> shown = chips(window);
    QCOMPARE(shown.size(), listed.size());
    for (int i = 0; i < listed.size(); ++i) {
        const bool known = listed.at(i) == "1001" || listed.at(i) == "o'k";
        QCOMPARE(shown.at(i)->text(), known ? QString("苹果%1\n¥5.5/斤\n%1").arg(listed.at(i))
                                            : QString("商品库中无此商品\n%1").arg(listed.at(i)));
    }
    back(window);
    QTRY_VERIFY(window.isNull());
    QCOMPARE(row(), saved);
}

void TstDefaultPriceChange::chosenProductsOnceAndTwoLines()
{
    setRow("1001");
    auto *window = new DefaultPriceChange;
    window->findChild<QPushButton *>("pushButton_goods")->click();
    QPointer<SelectCommodity> picker;
    for (QWidget *top : QApplication::topLevelWidgets())
        if (auto *found = qobject_cast<SelectCommodity *>(top))
            picker = found;
    QVERIFY(picker);
    // The picker stays open for several picks; a listed code is ignored.
    emit picker->select("苹果7\n¥5.5/斤", "img/7.png", "7");
    emit picker->select("苹果7\n¥5.5/斤", "img/7.png", "7");
    emit picker->select("苹果1001\n¥5.5/斤", "", "1001");
    QVERIFY(picker);
    QCOMPARE(window->codes(), QStringList({"1001", "7"}));
    QCOMPARE(chips(window).last()->text(), QString("苹果7\n¥5.5/斤\n7"));
    picker->findChild<QPushButton *>("pushButton")->click();
    QTRY_VERIFY(picker.isNull());
    back(window);
    QCOMPARE(row(), QString("1001;7"));
}

void TstDefaultPriceChange::removeChip()
{
    setRow("1001;o'k;7");
    auto *window = new DefaultPriceChange;
    emit chips(window).at(1)->closed();
    QCOMPARE(window->codes(), QStringList({"1001", "7"}));
    QCOMPARE(chips(window).size(), 2);
    back(window);
    QCOMPARE(row(), QString("1001;7"));
}

void TstDefaultPriceChange::clearSavedOnlyOnBack()
{
    setRow("1001;7");
    auto *window = new DefaultPriceChange;
    window->findChild<QPushButton *>("pushButton_clear")->click();
    QVERIFY(answerMessageBox(true));
    QVERIFY(window->codes().isEmpty());
    window->close();   // left without back: nothing written
    QCOMPARE(row(), QString("1001;7"));

    window = new DefaultPriceChange;
    window->findChild<QPushButton *>("pushButton_clear")->click();
    QVERIFY(answerMessageBox(false));
    QCOMPARE(window->codes().size(), 2);
    window->findChild<QPushButton *>("pushButton_clear")->click();
    QVERIFY(answerMessageBox(true));
    back(window);
    QCOMPARE(row(), QString());
}

// The row replaced while the window is open (a device sync): 返回 without a
// change leaves the new row; a change made in the window is stored.
void TstDefaultPriceChange::unchangedLeavesLaterRow()
{
    setRow("1001");
    QPointer<DefaultPriceChange> window = new DefaultPriceChange;
    setRow("7;o'k");
    back(window);
    QTRY_VERIFY(window.isNull());
    QCOMPARE(row(), QString("7;o'k"));

    // Changed here, only the change goes onto the row as the sync left it.
    window = new DefaultPriceChange;
    setRow("1001;7;o'k;Z");
    emit chips(window).at(0)->closed();
    back(window);
    QTRY_VERIFY(window.isNull());
    QCOMPARE(row(), QString("1001;o'k;Z"));
}

void TstDefaultPriceChange::fullScreenSetting_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("fullScreen");
    QTest::newRow("0 keeps the available area") << "0" << false;
    QTest::newRow("1 full screen") << "1" << true;
    QTest::newRow("empty full screen") << "" << true;
}

void TstDefaultPriceChange::fullScreenSetting()
{
    QFETCH(QString, value);
    QFETCH(bool, fullScreen);
    store->get()->setKeyValue("k = 'system_set'", "setting_fullscreen", value);
    auto *window = new DefaultPriceChange;
    QCOMPARE(window->isFullScreen(), fullScreen);
    window->close();
}

QTEST_MAIN(TstDefaultPriceChange)
#include "tst_defaultpricechange.moc"
