#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>
#include <memory>

#include "custombutton.h"
#include "fontsetup.h"
#include "panelhub.h"
#include "reminderlabel.h"
#include "screenshot.h"
#include "sqlite.h"
#include "tempstore.h"

// The chooser of the panel's three main buttons: choosing in order, the
// limit of three, and what a confirmation stores.
class TstCustomButton : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { FontSetup::install(); }
    void init();
    void cleanup();

    void startsFromCurrentButtons();
    void fourthChoiceRefused();
    void confirmStores_data();
    void confirmStores();
    void confirmWithTooFewRefused();
    void closeStoresNothing_data();
    void closeStoresNothing();
    void buttonSizesAndScreenshot();

private:
    QPointer<CustomButton> open(const QStringList &mainTexts = {"去皮", "归零", "改价"});
    QString row(const char *key) const;
    static QPushButton *button(QWidget *w, const QString &name) { return w->findChild<QPushButton *>(name); }
    static QPushButton *choice(QWidget *w, int index) { return button(w, QStringLiteral("pushButton_list_%1").arg(index + 1)); }
    static QStringList previews(QWidget *w);
    static QStringList toasts(QWidget *w);

    std::unique_ptr<TempStore> store;
    std::unique_ptr<PanelHub> hub;
};

void TstCustomButton::init()
{
    store = std::make_unique<TempStore>();
    hub = std::make_unique<PanelHub>(store->get());
}

void TstCustomButton::cleanup()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (qobject_cast<CustomButton *>(w))
            delete w;
    hub.reset();
    store.reset();
}

QPointer<CustomButton> TstCustomButton::open(const QStringList &mainTexts)
{
    return new CustomButton(mainTexts);
}

QString TstCustomButton::row(const char *key) const
{
    const SqlRows rows = store->get()->selectSqlValue(QStringLiteral("v"), QStringLiteral("k = ?"), QStringLiteral("db"),
                                                      {QString::fromLatin1(key)});
    return rows.isEmpty() ? QStringLiteral("<none>") : rows.first().value(0).toString();
}

QStringList TstCustomButton::previews(QWidget *w)
{
    QStringList texts;
    for (int i = 1; i <= 3; ++i) {
        QPushButton *preview = button(w, QStringLiteral("pushButton_custom_%1").arg(i));
        if (preview->isVisible())
            texts << preview->text();
    }
    return texts;
}

QStringList TstCustomButton::toasts(QWidget *w)
{
    QStringList texts;
    for (ReminderLabel *toast : w->findChildren<ReminderLabel *>())
        texts << toast->text();
    return texts;
}

void TstCustomButton::startsFromCurrentButtons()
{
    QPointer<CustomButton> chooser = open({"设置", "去皮", "手动取数"});
    QVERIFY(chooser->isVisible());
    QVERIFY(chooser->isModal());
    QCOMPARE(previews(chooser), QStringList({"设置", "去皮", "手动取数"}));
    for (int i = 0; i < 10; ++i)
        QCOMPARE(choice(chooser, i)->isChecked(), i == 0 || i == 4 || i == 9);
}

void TstCustomButton::fourthChoiceRefused()
{
    QPointer<CustomButton> chooser = open();
    QTest::mouseClick(choice(chooser, 3), Qt::LeftButton);   // 折扣
    QVERIFY(!choice(chooser, 3)->isChecked());
    QCOMPARE(previews(chooser), QStringList({"去皮", "归零", "改价"}));
    QCOMPARE(toasts(chooser), QStringList({"最多选择3个按钮"}));
    // Taking one away makes room again.
    QTest::mouseClick(choice(chooser, 1), Qt::LeftButton);
    QTest::mouseClick(choice(chooser, 3), Qt::LeftButton);
    QCOMPARE(previews(chooser), QStringList({"去皮", "改价", "折扣"}));
}

void TstCustomButton::confirmStores_data()
{
    QTest::addColumn<QList<int>>("chosen");   // choice indexes in the order clicked after clearing
    QTest::addColumn<QString>("mainList");
    QTest::addColumn<QString>("functionList");
    QTest::addColumn<QStringList>("menuTexts");
    QTest::newRow("manual fetch, tare, settings") << QList<int>{9, 0, 4} << "9,0,4" << "1,2,3,5,6,7,8"
                                                  << QStringList{"归零", "改价", "折扣", "置顶", "隐藏", "快速学习", "焦点定位"};
    QTest::newRow("defaults") << QList<int>{0, 1, 2} << "0,1,2" << "3,4,5,6,7,8,9"
                              << QStringList{"折扣", "设置", "置顶", "隐藏", "快速学习", "焦点定位", "手动取数"};
}

void TstCustomButton::confirmStores()
{
    QFETCH(QList<int>, chosen);
    QFETCH(QString, mainList);
    QFETCH(QString, functionList);
    QFETCH(QStringList, menuTexts);
    QPointer<CustomButton> chooser = open();
    QSignalSpy mainSpy(chooser.data(), &CustomButton::mainWidgetButtonSig);
    QSignalSpy menuSpy(chooser.data(), &CustomButton::functionMenuButtonSig);
    QSignalSpy closed(chooser.data(), &CustomButton::closeSig);
    QTest::mouseClick(button(chooser, "pushButton_clear"), Qt::LeftButton);
    QCOMPARE(previews(chooser), QStringList());
    QStringList chosenTexts;
    for (int index : chosen) {
        QTest::mouseClick(choice(chooser, index), Qt::LeftButton);
        chosenTexts << choice(chooser, index)->text();
    }
    QCOMPARE(previews(chooser), chosenTexts);
    QTest::mouseClick(button(chooser, "pushButton_ok"), Qt::LeftButton);

    QCOMPARE(mainSpy.count(), 1);
    QCOMPARE(mainSpy.at(0).at(0).value<QList<QString>>(), chosenTexts);
    QCOMPARE(menuSpy.count(), 1);
    QCOMPARE(menuSpy.at(0).at(0).value<QList<QString>>(), menuTexts);
    QCOMPARE(closed.count(), 1);
    QCOMPARE(row("main_button_list"), mainList);
    QCOMPARE(row("function_button_list"), functionList);
    QTRY_VERIFY(chooser.isNull());   // deletes itself once closed
}

void TstCustomButton::confirmWithTooFewRefused()
{
    QPointer<CustomButton> chooser = open();
    QSignalSpy mainSpy(chooser.data(), &CustomButton::mainWidgetButtonSig);
    QTest::mouseClick(choice(chooser, 2), Qt::LeftButton);   // un-choose 改价: two left
    QCOMPARE(previews(chooser), QStringList({"去皮", "归零"}));
    QTest::mouseClick(button(chooser, "pushButton_ok"), Qt::LeftButton);
    QCOMPARE(toasts(chooser), QStringList({"请选择3个按钮"}));
    QVERIFY(chooser->isVisible());
    QCOMPARE(mainSpy.count(), 0);
    QCOMPARE(row("main_button_list"), QString());
    QCOMPARE(row("function_button_list"), QString());
}

void TstCustomButton::closeStoresNothing_data()
{
    QTest::addColumn<QString>("closer");
    QTest::newRow("X") << "pushButton";
    QTest::newRow("cancel") << "pushButton_cancel";
}

void TstCustomButton::closeStoresNothing()
{
    QFETCH(QString, closer);
    QPointer<CustomButton> chooser = open();
    QSignalSpy closed(chooser.data(), &CustomButton::closeSig);
    QSignalSpy mainSpy(chooser.data(), &CustomButton::mainWidgetButtonSig);
    QTest::mouseClick(choice(chooser, 0), Qt::LeftButton);
    QTest::mouseClick(choice(chooser, 9), Qt::LeftButton);
    QTest::mouseClick(button(chooser, closer), Qt::LeftButton);
    QCOMPARE(closed.count(), 1);
    QCOMPARE(mainSpy.count(), 0);
    QCOMPARE(row("main_button_list"), QString());
    QTRY_VERIFY(chooser.isNull());
}

void TstCustomButton::buttonSizesAndScreenshot()
{
    QPointer<CustomButton> chooser = open({"去皮", "设置", "焦点定位"});
    chooser->resize(417, 524);
    QCoreApplication::processEvents();
    for (const char *area : {"widget_result", "widget_button_list"}) {
        for (QPushButton *b : chooser->findChild<QWidget *>(QLatin1String(area))->findChildren<QPushButton *>())
            QCOMPARE(b->size(), QSize(95 + 2, 50 + 2));   // the sheet's content box and a 1 px border
    }
    QVERIFY(!saveScreenshot(chooser, QStringLiteral("custom_button")).isEmpty());
}

QTEST_MAIN(TstCustomButton)
#include "tst_custombutton.moc"
