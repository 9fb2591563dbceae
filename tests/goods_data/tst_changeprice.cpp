/*
 * Exercises the ChangePrice pop-up over a shown 800 by 600 panel. The flags given to the
 * constructor decide which of the temp, perm and discount buttons are enabled and checked,
 * settings in the db table can further disable perm, and mode reports 0, 1 or 2 for perm, temp and
 * discount. The static checkValue returns an empty string for accepted text and a message
 * otherwise. The keypad's keyEndEventSig leads either to enterEventSig with the text and mode or
 * to that message as a toast, and its closeEventSig ends with the dialog destroyed.
 */
#include <QPointer>
#include <QPushButton>
#include <QtTest>
#include <memory>

#include "changeprice.h"
#include "dialogprobe.h"
#include "fontsetup.h"
#include "ninekey.h"
#include "screenshot.h"
#include "sqlite.h"
#include "tempstore.h"

// The price change pop-up: modes from the flags and the data-source rule,
// and the checks of a typed value.
class TstChangePrice : public QObject
{
    Q_OBJECT

private slots:
    // Fonts are installed once for the whole run, before any dialog is built.
    void initTestCase() { FontSetup::install(); }
    void init();
    void cleanup();

    void flags_data();
    void flags();
    void dataSourceRule_data();
    void dataSourceRule();
    void modeButtonsStayChecked();
    void checkValue_data();
    void checkValue();
    void confirmEmitsOrToasts();
    void keypadRefusesNoPrice_data();
    void keypadRefusesNoPrice();
    void exitKeyCloses();
    void screenshot();

private:
    // Looks a button up by object name; findChild gives null when no such child exists.
    static QPushButton *button(QWidget *w, const char *name) { return w->findChild<QPushButton *>(QLatin1String(name)); }
    std::unique_ptr<TempStore> store;
    std::unique_ptr<QWidget> panel;
};

void TstChangePrice::init()
{
    store = std::make_unique<TempStore>();
    panel = std::make_unique<QWidget>();
    // Dialogs are created as children of this panel, which the flags test uses to check horizontal
    // centring.
    panel->setGeometry(100, 50, 800, 600);
    panel->show();
}

void TstChangePrice::cleanup()
{
    // Resetting the panel first deletes any dialog still parented to it before the store goes
    // away.
    panel.reset();
    store.reset();
}

void TstChangePrice::flags_data()
{
    QTest::addColumn<int>("flags");
    QTest::addColumn<QString>("enabled");   // temp, perm, discount as 1/0
    QTest::addColumn<QString>("checked");
    QTest::addColumn<int>("mode");
    // Flag 1 enables the two price modes with temp checked, 16 enables only discount, and 17,
    // which is 1 plus 16, enables all three but still starts in temp mode.
    QTest::newRow("1 price changes only") << 1 << "110" << "100" << 1;
    QTest::newRow("16 discount only") << 16 << "001" << "001" << 2;
    QTest::newRow("17 everything") << 17 << "111" << "100" << 1;
}

void TstChangePrice::flags()
{
    QFETCH(int, flags);
    QFETCH(QString, enabled);
    QFETCH(QString, checked);
    QFETCH(int, mode);
    auto *dialog = new ChangePrice(flags, panel.get());
    const char *names[] = {"pushButton_temp", "pushButton_perm", "pushButton_discount"};
    QString isEnabled, isChecked;
    for (const char *name : names) {
        isEnabled += button(dialog, name)->isEnabled() ? '1' : '0';
        isChecked += button(dialog, name)->isChecked() ? '1' : '0';
    }
    QCOMPARE(isEnabled, enabled);
    QCOMPARE(isChecked, checked);
    QCOMPARE(dialog->mode(), mode);
    // With the panel 800 wide and the dialog w wide, the dialog's left edge is the panel's x plus
    // half of 800 minus w.
    QCOMPARE(dialog->x(), panel->x() + (panel->width() - dialog->width()) / 2);
    dialog->close();
}

void TstChangePrice::dataSourceRule_data()
{
    // Each row writes select_temp and the sqmodel and sqautomodel entries of db_set; perm is
    // disabled when sqmodel is 1 with no temp table, or when sqautomodel is 1 with one, and a
    // value that is not a number counts as 0.
    QTest::addColumn<QString>("selectTemp");
    QTest::addColumn<QString>("sqmodel");
    QTest::addColumn<QString>("sqautomodel");
    QTest::addColumn<bool>("permanent");
    QTest::newRow("nothing set") << "" << "" << "" << true;
    QTest::newRow("no temp table, sqmodel 1") << "" << "1" << "0" << false;
    QTest::newRow("temp table, sqautomodel 0") << "t" << "1" << "0" << true;
    QTest::newRow("temp table, sqautomodel 1") << "t" << "0" << "1" << false;
    QTest::newRow("not a number counts 0") << "" << "x" << "" << true;
}

void TstChangePrice::dataSourceRule()
{
    QFETCH(QString, selectTemp);
    QFETCH(QString, sqmodel);
    QFETCH(QString, sqautomodel);
    QFETCH(bool, permanent);
    SqLite *db = store->get();
    // Both settings rows are replaced in one execSqlValues call, each with its bound value.
    db->execSqlValues({{"replace into db(k,v) values('select_temp', ?)", {selectTemp}},
                       {"replace into db(k,v) values('db_set', ?)",
                        {QString("{sqmodel:%1;sqautomodel:%2;}").arg(sqmodel, sqautomodel)}}});
    auto *dialog = new ChangePrice(17, panel.get());
    QCOMPARE(button(dialog, "pushButton_perm")->isEnabled(), permanent);
    QCOMPARE(dialog->mode(), 1);   // the rule never changes the mode
    dialog->close();
}

void TstChangePrice::modeButtonsStayChecked()
{
    auto *dialog = new ChangePrice(17, panel.get());
    // Clicking the checked button again must not uncheck it, so one mode is always selected.
    button(dialog, "pushButton_temp")->click();   // the checked one again
    QVERIFY(button(dialog, "pushButton_temp")->isChecked());
    QCOMPARE(dialog->mode(), 1);
    button(dialog, "pushButton_perm")->click();
    // Each click switches the mode and unchecks the previous button.
    QCOMPARE(dialog->mode(), 0);
    QVERIFY(!button(dialog, "pushButton_temp")->isChecked());
    button(dialog, "pushButton_discount")->click();
    QCOMPARE(dialog->mode(), 2);
    QVERIFY(!button(dialog, "pushButton_perm")->isChecked());
    QVERIFY(button(dialog, "pushButton_discount")->isChecked());
    dialog->close();
}

void TstChangePrice::checkValue_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("message");
    // An empty expected message means accepted. In price modes "0" passes but "0.0" and "00" do
    // not; perm mode allows at most two decimals yet takes "3."; discount takes values above 0 up
    // to 1, while 1.2 is still a valid price.
    QTest::newRow("price") << "12.5" << 1 << "";
    QTest::newRow("zero") << "0" << 1 << "";
    QTest::newRow("zero with point") << "0.0" << 1 << "请输入正确的数值";
    QTest::newRow("double zero") << "00" << 1 << "请输入正确的数值";
    QTest::newRow("empty") << "" << 1 << "请输入正确的数值";
    QTest::newRow("lone point") << "." << 1 << "请输入正确的数值";
    QTest::newRow("three decimals") << "3.456" << 0 << "最多支持两位小数";
    QTest::newRow("two decimals") << "3.45" << 0 << "";
    QTest::newRow("point without decimals") << "3." << 0 << "";
    QTest::newRow("discount") << "0.85" << 2 << "";
    QTest::newRow("discount one") << "1" << 2 << "";
    QTest::newRow("discount above one") << "1.2" << 2 << "折扣范围为0~1";
    // A discount of 0 is a total of 0.00: refused as on the scale.
    QTest::newRow("discount of zero") << "0" << 2 << "折扣范围为0~1";
    QTest::newRow("above one as price") << "1.2" << 1 << "";
    // Texts that read as numbers but are no price, refused at the dialog.
    QTest::newRow("nan") << "nan" << 1 << "请输入正确的数值";
    QTest::newRow("inf") << "inf" << 0 << "请输入正确的数值";
    // "1e999" overflows a double, so like nan and inf it is refused.
    QTest::newRow("overflow") << "1e999" << 0 << "请输入正确的数值";
    QTest::newRow("negative") << "-3" << 1 << "请输入正确的数值";
}

void TstChangePrice::checkValue()
{
    QFETCH(QString, text);
    QFETCH(int, mode);
    QFETCH(QString, message);
    QCOMPARE(ChangePrice::checkValue(text, mode), message);
}

void TstChangePrice::confirmEmitsOrToasts()
{
    auto *dialog = new ChangePrice(16, panel.get());
    // The keypad is the NineKey child named "widget"; emitting its signals drives the dialog as
    // key presses would.
    auto *keypad = dialog->findChild<NineKey *>("widget");
    QVERIFY(keypad);
    QList<QPair<QString, int>> entered;
    // enterEventSig passes its text by non-const reference, so the lambda matches that signature
    // and the emitted value is held in a local variable.
    connect(dialog, &ChangePrice::enterEventSig, this, [&](QString &text, int flag) { entered << qMakePair(text, flag); });
    QString value = QStringLiteral("0.85");
    emit keypad->keyEndEventSig(value);
    QCOMPARE(entered.size(), 1);
    // Flags 16 start in discount mode, so the accepted text arrives with mode 2.
    QCOMPARE(entered.first(), qMakePair(QString("0.85"), 2));
    QVERIFY(dialog->isVisible());   // confirming leaves it open
    value = QStringLiteral("1.2");
    emit keypad->keyEndEventSig(value);
    QCOMPARE(entered.size(), 1);
    // The refused value does not emit, and the toast carries checkValue's message for it.
    QCOMPARE(lastToast(dialog), QString("折扣范围为0~1"));
    dialog->close();
}

void TstChangePrice::keypadRefusesNoPrice_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("nan") << "nan";
    QTest::newRow("inf") << "inf";
    QTest::newRow("negative") << "-3";
}

void TstChangePrice::keypadRefusesNoPrice()
{
    QFETCH(QString, text);
    // Flags 1 start in temp mode, where these texts fail the number check.
    auto *dialog = new ChangePrice(1, panel.get());
    auto *keypad = dialog->findChild<NineKey *>("widget");
    QVERIFY(keypad);
    int entered = 0;
    connect(dialog, &ChangePrice::enterEventSig, this, [&entered](QString &, int) { ++entered; });
    emit keypad->keyEndEventSig(text);
    QCOMPARE(entered, 0);
    QCOMPARE(lastToast(dialog), QString("请输入正确的数值"));
    dialog->close();
}

void TstChangePrice::exitKeyCloses()
{
    QPointer<ChangePrice> dialog = new ChangePrice(1, panel.get());
    emit dialog->findChild<NineKey *>("widget")->closeEventSig();
    // QTRY_VERIFY keeps running the event loop, so the dialog may be destroyed some time after the
    // signal; the QPointer turns null once it is.
    QTRY_VERIFY(dialog.isNull());
}

void TstChangePrice::screenshot()
{
    auto *dialog = new ChangePrice(17, panel.get());
    // A screenshot is taken before and after initStyle, and each must give a non-empty result.
    QVERIFY(!saveScreenshot(dialog, "goods_data_changeprice").isEmpty());
    dialog->initStyle();
    QVERIFY(!saveScreenshot(dialog, "goods_data_changeprice_styled").isEmpty());
    dialog->close();
}

QTEST_MAIN(TstChangePrice)
#include "tst_changeprice.moc"
