#include <QtTest>

#include <QWidget>

#include "windowtranslucency.h"

// A see-through window background only where something composes it: on the
// test platforms here (offscreen, or an X server without a compositing
// manager) a window stays opaque, a widget inside another one does not.
class TstWindowTranslucency : public QObject
{
    Q_OBJECT
private slots:
    void windowOpaqueWithoutCompositor();
    void childAlwaysSeeThrough();
};

void TstWindowTranslucency::windowOpaqueWithoutCompositor()
{
    const QString platform = QGuiApplication::platformName();
    if (platform != QLatin1String("offscreen") && platform != QLatin1String("xcb"))
        QSKIP("only the offscreen and X platforms are checked");
    QWidget window;
    window.setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    WindowTranslucency::apply(&window);
    QCOMPARE(window.testAttribute(Qt::WA_TranslucentBackground), WindowTranslucency::available());
    if (platform == QLatin1String("offscreen"))
        QVERIFY(!WindowTranslucency::available());
}

void TstWindowTranslucency::childAlwaysSeeThrough()
{
    QWidget parent;
    auto *child = new QWidget(&parent);
    child->setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    WindowTranslucency::apply(child);
    QVERIFY(!child->isWindow());
    QVERIFY(child->testAttribute(Qt::WA_TranslucentBackground));
}

QTEST_MAIN(TstWindowTranslucency)
#include "tst_windowtranslucency.moc"
