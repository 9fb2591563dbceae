#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QtTest>
#include <memory>

#include "dialogprobe.h"
#include "focuspoint.h"
#include "fontsetup.h"
#include "hubparts.h"
#include "positionwidget.h"
#include "screenshot.h"
#include "sqlite.h"
#include "tempstore.h"

// The position picker: the stored point and the process-wide pair, the
// caption beside the crosshair, the caller and the hub's other-window flag.
class TstPositionWidget : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { FontSetup::install(); }
    void init();
    void cleanup();

    void opensAtStoredPoint_data();
    void opensAtStoredPoint();
    void clickThenConfirm_data();
    void clickThenConfirm();
    void caption_data();
    void caption();
    void leaveDropsUnconfirmedPoint();
    void confirmNotStoredIsTold();
    void callerAndOtherWindowFlag_data();
    void callerAndOtherWindowFlag();
    void creationPoint();
    void screenshot();

private:
    int storedRow(const QString &key) const;
    void storeRow(const QString &key, int value);
    QPoint captionAt(PositionWidget *picker) const;

    std::unique_ptr<TempStore> store;
};

void TstPositionWidget::init()
{
    store = std::make_unique<TempStore>();
    g_focusX = 0;
    g_focusY = 0;
}

void TstPositionWidget::cleanup()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<PositionWidget *>(widget))
            delete widget;
    }
    store.reset();
}

int TstPositionWidget::storedRow(const QString &key) const
{
    return store->get()->selectSqlValue(QStringLiteral("v"), QStringLiteral("k = '%1'").arg(key), QStringLiteral("db"))
        .value(0)
        .value(0)
        .toInt();
}

void TstPositionWidget::storeRow(const QString &key, int value)
{
    QVERIFY(store->get()->updateSqlValue(QStringLiteral("k = '%1'").arg(key), QStringLiteral("v = %1").arg(value),
                                  QStringLiteral("db")));
}

QPoint TstPositionWidget::captionAt(PositionWidget *picker) const
{
    // The caption moves when the picker paints.
    if (!QTest::qWaitForWindowExposed(picker))
        return QPoint(-1, -1);
    picker->repaint();
    return picker->findChild<QLabel *>(QStringLiteral("label_pos"))->pos();
}

void TstPositionWidget::opensAtStoredPoint_data()
{
    QTest::addColumn<int>("storedX");
    QTest::addColumn<int>("storedY");
    QTest::addColumn<QPoint>("caption");
    // The default rows put the crosshair under "退出", the caption at (0, 10).
    QTest::newRow("default rows") << 0 << 0 << QPoint(0, 10);
    QTest::newRow("stored point") << 300 << 200 << QPoint(300 - 70, 210);
}

void TstPositionWidget::opensAtStoredPoint()
{
    QFETCH(int, storedX);
    QFETCH(int, storedY);
    QFETCH(QPoint, caption);
    storeRow(QStringLiteral("postionx"), storedX);
    storeRow(QStringLiteral("postiony"), storedY);
    auto *picker = new PositionWidget(nullptr);
    QVERIFY(picker->isVisible());
    QVERIFY(!picker->findChild<QPushButton *>(QStringLiteral("pushButton_enter"))->isVisible());
    QCOMPARE(captionAt(picker), caption);
}

void TstPositionWidget::clickThenConfirm_data()
{
    QTest::addColumn<int>("button");
    QTest::newRow("left") << int(Qt::LeftButton);
    QTest::newRow("right") << int(Qt::RightButton);
    QTest::newRow("middle") << int(Qt::MiddleButton);
}

void TstPositionWidget::clickThenConfirm()
{
    QFETCH(int, button);
    auto *picker = new PositionWidget(nullptr);
    auto *enter = picker->findChild<QPushButton *>(QStringLiteral("pushButton_enter"));

    QTest::mouseClick(picker, Qt::MouseButton(button), Qt::NoModifier, QPoint(321, 234));
    QVERIFY(enter->isVisible());
    QCOMPARE(captionAt(picker), QPoint(321 - 70, 244));
    // Nothing is stored before "确定".
    QCOMPARE(storedRow(QStringLiteral("postionx")), 0);
    QCOMPARE(g_focusX, 0);

    QTest::mouseClick(enter, Qt::LeftButton);
    QVERIFY(!enter->isVisible());
    QCOMPARE(storedRow(QStringLiteral("postionx")), 321);
    QCOMPARE(storedRow(QStringLiteral("postiony")), 234);
    QCOMPARE(g_focusX, 321);
    QCOMPARE(g_focusY, 234);
    QVERIFY(picker->isVisible());
}

// 确定 that the store refuses: said, the stored point stays the one in use.
void TstPositionWidget::confirmNotStoredIsTold()
{
    storeRow(QStringLiteral("postionx"), 50);
    storeRow(QStringLiteral("postiony"), 60);
    g_focusX = 50;
    g_focusY = 60;
    QVERIFY(store->get()->execSqlValues({{QStringLiteral("create trigger readOnly before update on db "
                                                         "when old.k = 'postiony' begin "
                                                         "select raise(abort, 'read-only'); end"), {}}}));
    auto *picker = new PositionWidget(nullptr);
    auto *enter = picker->findChild<QPushButton *>(QStringLiteral("pushButton_enter"));
    QTest::mouseClick(picker, Qt::LeftButton, Qt::NoModifier, QPoint(321, 234));
    QTest::mouseClick(enter, Qt::LeftButton);
    QCOMPARE(lastToast(picker), QStringLiteral("保存失败"));
    QVERIFY(enter->isVisible());
    QCOMPARE(storedRow(QStringLiteral("postionx")), 50);
    QCOMPARE(storedRow(QStringLiteral("postiony")), 60);
    QCOMPARE(g_focusX, 50);
    QCOMPARE(g_focusY, 60);
}

void TstPositionWidget::caption_data()
{
    QTest::addColumn<int>("fromRight");    // click distance from the right edge
    QTest::addColumn<int>("fromBottom");   // and from the bottom edge
    QTest::addColumn<bool>("flushRight");
    QTest::addColumn<bool>("above");
    QTest::newRow("near bottom") << 400 << 20 << false << true;
    QTest::newRow("near right edge") << 10 << 300 << true << false;
    QTest::newRow("bottom right corner") << 10 << 20 << true << true;
}

void TstPositionWidget::caption()
{
    QFETCH(int, fromRight);
    QFETCH(int, fromBottom);
    QFETCH(bool, flushRight);
    QFETCH(bool, above);
    auto *picker = new PositionWidget(nullptr);
    const int labelWidth = picker->findChild<QLabel *>(QStringLiteral("label_pos"))->width();
    const QPoint point(picker->width() - fromRight, picker->height() - fromBottom);
    QTest::mouseClick(picker, Qt::LeftButton, Qt::NoModifier, point);
    const QPoint at = captionAt(picker);
    QCOMPARE(at.x(), flushRight ? picker->width() - labelWidth : point.x() - labelWidth / 2);
    QCOMPARE(at.y(), above ? point.y() - 50 : point.y() + 10);
}

void TstPositionWidget::leaveDropsUnconfirmedPoint()
{
    storeRow(QStringLiteral("postionx"), 11);
    storeRow(QStringLiteral("postiony"), 22);
    QPointer<PositionWidget> picker = new PositionWidget(nullptr);
    QTest::mouseClick(picker, Qt::LeftButton, Qt::NoModifier, QPoint(300, 300));
    QTest::mouseClick(picker->findChild<QPushButton *>(QStringLiteral("pushButton_back")), Qt::LeftButton);
    QTRY_VERIFY(picker.isNull());
    QCOMPARE(storedRow(QStringLiteral("postionx")), 11);
    QCOMPARE(storedRow(QStringLiteral("postiony")), 22);
    QCOMPARE(g_focusX, 0);
}

void TstPositionWidget::callerAndOtherWindowFlag_data()
{
    QTest::addColumn<bool>("withCaller");
    QTest::addColumn<bool>("flagBefore");
    // From the side panel: the picker raises the flag and lowers it on exit.
    QTest::newRow("from the panel") << true << false;
    // From the settings window: the flag is its, and stays raised.
    QTest::newRow("from the settings window") << true << true;
    // From the tray without a side panel (scale front end).
    QTest::newRow("no caller") << false << false;
}

void TstPositionWidget::callerAndOtherWindowFlag()
{
    QFETCH(bool, withCaller);
    QFETCH(bool, flagBefore);
    StubHub *hub = store->hub();
    hub->otherWindowOpen = flagBefore;
    QWidget callerWindow;
    if (withCaller)
        callerWindow.show();

    QPointer<PositionWidget> picker = new PositionWidget(withCaller ? &callerWindow : nullptr);
    QVERIFY(hub->otherWindowOpen);
    QVERIFY(!callerWindow.isVisible());

    QTest::mouseClick(picker->findChild<QPushButton *>(QStringLiteral("pushButton_back")), Qt::LeftButton);
    QTRY_VERIFY(picker.isNull());
    QCOMPARE(hub->otherWindowOpen, flagBefore);
    QCOMPARE(callerWindow.isVisible(), withCaller);
}

void TstPositionWidget::creationPoint()
{
    QWidget callerWindow;
    callerWindow.show();
    QPointer<PositionWidget> picker = hubParts().createPositionWidget(&callerWindow);
    QVERIFY(picker);
    QVERIFY(picker->isVisible());
    QVERIFY(!callerWindow.isVisible());
}

void TstPositionWidget::screenshot()
{
    storeRow(QStringLiteral("postionx"), 400);
    storeRow(QStringLiteral("postiony"), 300);
    auto *picker = new PositionWidget(nullptr);
    QTest::mouseClick(picker, Qt::LeftButton, Qt::NoModifier, QPoint(picker->width() / 2, picker->height() - 20));
    QVERIFY(!saveScreenshot(picker, QStringLiteral("positionwidget")).isEmpty());
}

QTEST_MAIN(TstPositionWidget)
#include "tst_positionwidget.moc"
