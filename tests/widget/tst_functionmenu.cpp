#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>
#include <memory>

#include "fontsetup.h"
#include "functionmenu.h"
#include "panelhub.h"
#include "screenshot.h"
#include "sqlite.h"
#include "tempstore.h"
#include "utils.h"

// The function menu: its seven slots from the stored choice, each button
// bound by its text, the price-change and discount switches, keep-on-top.
class TstFunctionMenu : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { FontSetup::install(); }
    void init();
    void cleanup();

    void slotTexts_data();
    void slotTexts();
    void bindingByText_data();
    void bindingByText();
    void priceSwitch();
    void keepOnTop();
    void chooserRelabels();
    void checkedByText();
    void hideSignalAndScreenshot();

private:
    QStringList texts(FunctionMenu &menu) const;
    static QPushButton *slot(FunctionMenu &menu, int i);

    std::unique_ptr<TempStore> store;
    std::unique_ptr<PanelHub> hub;
};

static const char *const slotNames[] = {"pushButton_discount", "pushButton_setting", "pushButton_lock",
                                        "pushButton_hide", "pushButton_fast_learning", "pushButton_point",
                                        "pushButton_pos"};

void TstFunctionMenu::init()
{
    store = std::make_unique<TempStore>();
    hub = std::make_unique<PanelHub>(store->get());
}

void TstFunctionMenu::cleanup()
{
    hub.reset();
    store.reset();
}

QPushButton *TstFunctionMenu::slot(FunctionMenu &menu, int i)
{
    return menu.findChild<QPushButton *>(QLatin1String(slotNames[i]));
}

QStringList TstFunctionMenu::texts(FunctionMenu &menu) const
{
    QStringList out;
    for (int i = 0; i < 7; ++i)
        out << slot(menu, i)->text();
    return out;
}

void TstFunctionMenu::slotTexts_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QStringList>("texts");
    const QStringList form{"折扣", "设置", "置顶", "隐藏", "快速学习", "焦点定位", "手动取数"};
    QTest::newRow("nothing stored") << "" << form;
    QTest::newRow("stored choice") << "1,2,3,5,6,7,8" << QStringList{"归零", "改价", "折扣", "置顶", "隐藏", "快速学习", "焦点定位"};
    QTest::newRow("six entries") << "1,2,3,5,6,7" << form;
    QTest::newRow("eight entries") << "1,2,3,4,5,6,7,8" << form;
    QTest::newRow("entry out of range keeps its slot") << "0,1,2,3,4,5,42"
                                                      << QStringList{"去皮", "归零", "改价", "折扣", "设置", "置顶", "手动取数"};
}

void TstFunctionMenu::slotTexts()
{
    QFETCH(QString, stored);
    QFETCH(QStringList, texts);
    saveStringList(QStringLiteral("function_button_list"), stored.isEmpty() ? QStringList() : stored.split(','));
    FunctionMenu menu;
    QCOMPARE(this->texts(menu), texts);
}

void TstFunctionMenu::bindingByText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("signal");
    QTest::newRow("tare") << "去皮" << QByteArray(SIGNAL(peelClicked()));
    QTest::newRow("zero") << "归零" << QByteArray(SIGNAL(zeroClicked()));
    QTest::newRow("settings") << "设置" << QByteArray(SIGNAL(settingClicked()));
    QTest::newRow("hide") << "隐藏" << QByteArray(SIGNAL(hideClicked()));
    QTest::newRow("fast learning") << "快速学习" << QByteArray(SIGNAL(fastLearningClicked()));
    QTest::newRow("focus") << "焦点定位" << QByteArray(SIGNAL(pointClicked()));
    QTest::newRow("manual fetch") << "手动取数" << QByteArray(SIGNAL(fetchHandClicked()));
    QTest::newRow("price off") << "改价" << QByteArray(SIGNAL(priceDisabled()));
    QTest::newRow("discount off") << "折扣" << QByteArray(SIGNAL(discountDisabled()));
}

void TstFunctionMenu::bindingByText()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, signal);
    FunctionMenu menu;
    // Put the function into the first slot, then click it.
    QStringList list{text, "无", "无", "无", "无", "无", "无"};
    menu.custom_button_slot(list);
    QSignalSpy spy(&menu, signal.constData());
    QTest::mouseClick(slot(menu, 0), Qt::LeftButton);
    QCOMPARE(spy.count(), 1);
    // A text that names no function does nothing.
    QSignalSpy any(&menu, SIGNAL(settingClicked()));
    QTest::mouseClick(slot(menu, 1), Qt::LeftButton);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(any.count(), 0);
}

void TstFunctionMenu::priceSwitch()
{
    FunctionMenu menu;
    menu.custom_button_slot({"改价", "折扣", "设置", "置顶", "隐藏", "快速学习", "焦点定位"});
    QPushButton *price = slot(menu, 0);
    // Off (nothing stored): grey, not checkable, only priceDisabled.
    QVERIFY(!price->isCheckable());
    QVERIFY(price->styleSheet().contains(QStringLiteral("rgba(166, 166, 166, 1)")));
    QSignalSpy disabled(&menu, &FunctionMenu::priceDisabled);
    QSignalSpy clicked(&menu, &FunctionMenu::priceClicked);
    QTest::mouseClick(price, Qt::LeftButton);
    QCOMPARE(disabled.count(), 1);
    QCOMPARE(clicked.count(), 0);

    store->get()->setKeyValue(QStringLiteral("k = 'system_set'"), QStringLiteral("ischange"), QStringLiteral("1"));
    menu.setPriceVisible(true);
    QVERIFY(price->isCheckable());
    QVERIFY(price->styleSheet().isEmpty());
    QTest::mouseClick(price, Qt::LeftButton);
    QCOMPARE(disabled.count(), 1);
    QCOMPARE(clicked.count(), 1);
    QCOMPARE(clicked.at(0).at(0).toBool(), true);
    QTest::mouseClick(price, Qt::LeftButton);
    QCOMPARE(clicked.at(1).at(0).toBool(), false);
    // Discount follows its own key and stays off.
    QVERIFY(!slot(menu, 1)->isCheckable());
}

void TstFunctionMenu::keepOnTop()
{
    FunctionMenu menu;
    QSignalSpy lock(&menu, &FunctionMenu::lockClicked);
    QSignalSpy winLock(&menu, &FunctionMenu::winLockSignal);
    QPushButton *top = slot(menu, 2);
    QCOMPARE(top->text(), QString("置顶"));
    // A right click asks for the opposite without toggling.
    QTest::mouseClick(top, Qt::RightButton);
    QCOMPARE(winLock.count(), 1);
    QCOMPARE(winLock.at(0).at(0).toBool(), true);
    QVERIFY(!top->isChecked());
    QCOMPARE(lock.count(), 0);
    // A left click toggles and reports.
    QTest::mouseClick(top, Qt::LeftButton);
    QVERIFY(top->isChecked());
    QCOMPARE(lock.count(), 1);
    QCOMPARE(lock.at(0).at(0).toBool(), true);
    QCOMPARE(winLock.count(), 1);
    QTest::mouseClick(top, Qt::RightButton);
    QCOMPARE(winLock.at(1).at(0).toBool(), false);
    // Binding again leaves it unchecked and reports that.
    menu.custom_button_slot(texts(menu));
    QVERIFY(!top->isChecked());
    QCOMPARE(lock.last().at(0).toBool(), false);
}

void TstFunctionMenu::chooserRelabels()
{
    FunctionMenu menu;
    QSignalSpy peel(&menu, &FunctionMenu::peelClicked);
    QSignalSpy discount(&menu, &FunctionMenu::discountDisabled);
    menu.custom_button_slot({"去皮", "归零", "改价", "设置", "置顶", "隐藏", "快速学习"});
    QCOMPARE(texts(menu), QStringList({"去皮", "归零", "改价", "设置", "置顶", "隐藏", "快速学习"}));
    QTest::mouseClick(slot(menu, 0), Qt::LeftButton);
    QCOMPARE(peel.count(), 1);
    QCOMPARE(discount.count(), 0);   // the old discount binding is gone
    // The keep-on-top button moved: only the new one filters right clicks.
    QSignalSpy winLock(&menu, &FunctionMenu::winLockSignal);
    QTest::mouseClick(slot(menu, 2), Qt::RightButton);
    QCOMPARE(winLock.count(), 0);
    QTest::mouseClick(slot(menu, 4), Qt::RightButton);
    QCOMPARE(winLock.count(), 1);
}

void TstFunctionMenu::checkedByText()
{
    store->get()->setKeyValue(QStringLiteral("k = 'system_set'"), QStringLiteral("isdiscount"), QStringLiteral("1"));
    FunctionMenu menu;
    QSignalSpy discount(&menu, &FunctionMenu::discountClicked);
    menu.setDiscountChecked(true);
    menu.setLockChecked(true);
    QVERIFY(slot(menu, 0)->isChecked());
    QVERIFY(slot(menu, 2)->isChecked());
    QCOMPARE(discount.count(), 0);
}

void TstFunctionMenu::hideSignalAndScreenshot()
{
    hub->useStyleTable();
    FunctionMenu menu;
    QSignalSpy hidden(&menu, &FunctionMenu::hideSig);
    menu.show();
    QVERIFY(QTest::qWaitForWindowExposed(&menu));
    for (QPushButton *b : menu.findChildren<QPushButton *>())
        QCOMPARE(b->size(), QSize(95 + 2, 50 + 2));   // the sheet's content box and a 1 px border
    QVERIFY(!saveScreenshot(&menu, QStringLiteral("function_menu")).isEmpty());
    menu.hide();
    QCOMPARE(hidden.count(), 1);
}

QTEST_MAIN(TstFunctionMenu)
#include "tst_functionmenu.moc"
