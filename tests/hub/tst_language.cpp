#include <QTest>
#include <memory>

#include "managerwidget.h"
#include "hubstore.h"

// Language, unit names and the settings migration of the hub.
class TstLanguage : public QObject
{
    Q_OBJECT

private slots:
    void init() { store = std::make_unique<HubStore>(); }
    void cleanup() { store.reset(); }

    void chinese_data();
    void chinese();
    void englishUnits();
    void checkVersion_data();
    void checkVersion();

private:
    std::unique_ptr<HubStore> store;
};

void TstLanguage::chinese_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<bool>("isChinese");
    QTest::newRow("empty") << "" << true;
    QTest::newRow("chinese file") << "qt_zh_CN.qm" << true;
    QTest::newRow("english file") << "qt_en.qm" << false;
    QTest::newRow("missing file") << "qt_fr.qm" << false;
}

void TstLanguage::chinese()
{
    QFETCH(QString, language);
    QFETCH(bool, isChinese);
    (*store)->setKeyValue("k = 'system_set'", "language", language);
    ManagerWidget::instance()->loadLanguage();
    QCOMPARE(ManagerWidget::instance()->isChinese(), isChinese);
    // The code below the hub reads the language through its interface.
    QCOMPARE(HubInterface::instance(), static_cast<HubInterface *>(ManagerWidget::instance()));
    QCOMPARE(HubInterface::instance()->isChinese(), isChinese);
    if (language != "qt_en.qm")
        QCOMPARE(ManagerWidget::instance()->unitToDisplay("千克"), QString("千克"));
}

void TstLanguage::englishUnits()
{
    (*store)->setKeyValue("k = 'system_set'", "language", "qt_en.qm");
    ManagerWidget *hub = ManagerWidget::instance();
    hub->loadLanguage();
    QCOMPARE(hub->unitToDisplay("千克"), QString("kg"));
    QCOMPARE(hub->unitToDisplay("斤"), QString("jin"));
    // "千克", "kg" and "公斤" share "kg": the last of them is the stored word.
    QCOMPARE(hub->unitToSource("kg"), QString("公斤"));
    QCOMPARE(hub->unitToDisplay("打"), QString("打"));
    QCOMPARE(hub->unitToSource("dozen"), QString("dozen"));
    (*store)->setKeyValue("k = 'system_set'", "language", "");
    hub->loadLanguage();
    QCOMPARE(hub->unitToDisplay("千克"), QString("千克"));
}

void TstLanguage::checkVersion_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("isphoto");
    QTest::addColumn<QString>("mainingSize");
    QTest::newRow("new database") << "" << "" << "864,420";
    QTest::newRow("older") << "3.0.9" << "0" << "0,0";
    QTest::newRow("just below") << "3.1.1" << "0" << "0,0";
    QTest::newRow("same as threshold") << "3.1.2" << "" << "0,0";
    QTest::newRow("numbers not text") << "3.1.10" << "" << "0,0";
    QTest::newRow("current") << "3.5.0" << "" << "0,0";
}

void TstLanguage::checkVersion()
{
    QFETCH(QString, version);
    QFETCH(QString, isphoto);
    QFETCH(QString, mainingSize);
    (*store)->updateSqlValue("k = 'version'", "v = ?", "db", {version});
    ManagerWidget::instance()->checkVersion();
    QCOMPARE(ManagerWidget::instance()->getDbVersion(), version);
    QCOMPARE((*store)->selectKeyValues({"isphoto"}, "v", "k = 'system_set'", "db").value(0), isphoto);
    QCOMPARE((*store)->selectSqlValue("v", "k = 'maining_size'", "db").value(0).value(0).toString(), mainingSize);
    QCOMPARE((*store)->selectSqlValue("v", "k = 'version'", "db").value(0).value(0).toString(), QString("3.5.0"));
}

QTEST_GUILESS_MAIN(TstLanguage)
#include "tst_language.moc"
