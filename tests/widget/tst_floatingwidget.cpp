#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QtTest>
#include <memory>

#include "floatingwidget.h"
#include "fontsetup.h"
#include "movewidget.h"
#include "panelhub.h"
#include "screenshot.h"
#include "tempstore.h"
#include "utils.h"

// The launcher: where it stands, how it is dragged and stored, the weight it
// shows, and when it asks the hub to show or hide the panel.
class TstFloatingWidget : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { FontSetup::install(); }
    void init();
    void cleanup();

    void position_data();
    void position();
    void drag_data();
    void drag();
    void dragEndStoresPosition();
    void weightText_data();
    void weightText();
    void autoHide();
    void screenshot();

private:
    static QSize screenSize() { return QGuiApplication::screens().first()->geometry().size(); }
    static SerialData reading(const char *weight)
    {
        SerialData data;
        data.weight = weight;
        return data;
    }

    std::unique_ptr<TempStore> store;
    std::unique_ptr<PanelHub> hub;
};

void TstFloatingWidget::init()
{
    store = std::make_unique<TempStore>();
    hub = std::make_unique<PanelHub>(store->get());
}

void TstFloatingWidget::cleanup()
{
    hub.reset();
    store.reset();
}

void TstFloatingWidget::position_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QPoint>("expected");   // (-1, -1): the first start's place; (-2, -2): pulled to the far corner
    QTest::newRow("first start") << "-1,-1" << QPoint(-1, -1);
    QTest::newRow("x below 1") << "0,300" << QPoint(-1, -1);
    QTest::newRow("y below 1") << "300,0" << QPoint(-1, -1);
    QTest::newRow("stored") << "300,200" << QPoint(300, 200);
    QTest::newRow("beyond the screen") << "30000,20000" << QPoint(-2, -2);
}

void TstFloatingWidget::position()
{
    QFETCH(QString, stored);
    QFETCH(QPoint, expected);
    const QStringList parts = stored.split(',');
    saveIntPair(QStringLiteral("floating_pos"), parts.at(0).toInt(), parts.at(1).toInt());
    FloatingWidget launcher;
    if (expected == QPoint(-1, -1))
        expected = QPoint(screenSize().width() / 2 + 100, 1);
    else if (expected == QPoint(-2, -2))
        expected = QPoint(screenSize().width() - launcher.width(), screenSize().height() - launcher.height());
    QCOMPARE(launcher.pos(), expected);
}

void TstFloatingWidget::drag_data()
{
    QTest::addColumn<QPoint>("delta");      // press point minus current point
    QTest::addColumn<QPoint>("expected");   // (-2, y): stops where the body touches the right edge
    QTest::newRow("within the screen") << QPoint(-30, -40) << QPoint(330, 240);
    QTest::newRow("beyond the left edge") << QPoint(400, 0) << QPoint(0, 200);
    QTest::newRow("beyond the top edge") << QPoint(0, 900) << QPoint(300, 0);
    QTest::newRow("beyond the right edge") << QPoint(-5000, 0) << QPoint(-2, 200);
}

void TstFloatingWidget::drag()
{
    QFETCH(QPoint, delta);
    QFETCH(QPoint, expected);
    saveIntPair(QStringLiteral("floating_pos"), 300, 200);
    FloatingWidget launcher;
    launcher.show();
    auto *handle = launcher.findChild<MoveWidget *>(QStringLiteral("widget"));
    auto *body = launcher.findChild<QWidget *>(QStringLiteral("widget_background"));
    if (expected.x() == -2)
        expected.setX(screenSize().width() - body->width());
    emit handle->moveEventSig(delta);
    QCOMPARE(launcher.pos(), expected);
    // Dragging stores nothing until the end of the drag.
    QCOMPARE(readIntPair(QStringLiteral("floating_pos")), qMakePair(300, 200));
}

void TstFloatingWidget::dragEndStoresPosition()
{
    saveIntPair(QStringLiteral("floating_pos"), 300, 200);
    FloatingWidget launcher;
    auto *handle = launcher.findChild<MoveWidget *>(QStringLiteral("widget"));
    emit handle->finishMoveSig(QPoint(-12, 8));
    QCOMPARE(readIntPair(QStringLiteral("floating_pos")), qMakePair(312, 192));
    // The next launcher stands there.
    FloatingWidget next;
    QCOMPARE(next.pos(), QPoint(312, 192));
}

void TstFloatingWidget::weightText_data()
{
    QTest::addColumn<QByteArray>("weight");
    QTest::addColumn<QString>("shown");
    QTest::newRow("half") << QByteArray("0.5") << "0.500";
    QTest::newRow("rounded") << QByteArray("1.23456") << "1.235";
    QTest::newRow("zero") << QByteArray("0") << "0.000";
    QTest::newRow("negative") << QByteArray("-0.02") << "-0.020";
    QTest::newRow("not a number") << QByteArray("--") << "0.000";
}

void TstFloatingWidget::weightText()
{
    QFETCH(QByteArray, weight);
    QFETCH(QString, shown);
    FloatingWidget launcher;
    auto *label = launcher.findChild<QLabel *>(QStringLiteral("label_weight"));
    launcher.serialData1Slot(reading(weight.constData()));
    QCOMPARE(label->text(), shown);
    launcher.serialData2Slot(reading("0"));
    launcher.serialData2Slot(reading(weight.constData()));
    QCOMPARE(label->text(), shown);
}

void TstFloatingWidget::autoHide()
{
    FloatingWidget launcher;
    launcher.show();
    // An empty platter hides the panel that came up for an item.
    launcher.serialData1Slot(reading("0"));
    QCOMPARE(hub->hideRequests, QList<bool>({false}));

    // Opened by hand: it stays while the platter is empty.
    QTest::mouseDClick(&launcher, Qt::LeftButton, {}, QPoint(20, 20));
    QCOMPARE(hub->showRequests, 1);
    QVERIFY(launcher.isMainShown());
    launcher.serialData1Slot(reading("0.004"));
    QCOMPARE(hub->hideRequests.size(), 1);

    // An item at or above the recognition weight hands over to the weight
    // trigger: taking it off hides the panel again.
    launcher.serialData2Slot(reading("0.5"));
    QVERIFY(!launcher.isMainShown());
    launcher.serialData1Slot(reading("0"));
    QCOMPARE(hub->hideRequests, QList<bool>({false, false}));

    // The launcher shown again means the panel went away.
    launcher.setMainShown(true);
    launcher.hide();
    launcher.show();
    QVERIFY(!launcher.isMainShown());
}

void TstFloatingWidget::screenshot()
{
    FloatingWidget launcher;
    launcher.serialData2Slot(reading("1.23456"));
    launcher.show();
    QVERIFY(QTest::qWaitForWindowExposed(&launcher));
    QCOMPARE(launcher.windowFlags() & Qt::Tool, Qt::Tool);
    QVERIFY(launcher.windowFlags() & Qt::WindowStaysOnTopHint);
    QVERIFY(launcher.findChild<QWidget *>(QStringLiteral("widget_background"))->isVisible());
    QVERIFY(!saveScreenshot(&launcher, QStringLiteral("floating_widget")).isEmpty());
}

QTEST_MAIN(TstFloatingWidget)
#include "tst_floatingwidget.moc"
