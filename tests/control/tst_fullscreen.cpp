// Windows shown full screen on an X server without a window manager (a kiosk
// session that starts only the X server and the program): each covers the
// 1024x768 screen exactly, and no window is larger than the screen. The test
// starts its own Xvfb and draws on it through the xcb platform.

#include <QApplication>
#include <QPointer>
#include <QScreen>
#include <QtTest>
#include <functional>
#include <memory>

#include <csignal>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "ainolearn.h"
#include "defaultpricechange.h"
#include "fastlearning.h"
#include "fontsetup.h"
#include "fullscreen.h"
#include "hubstore.h"
#include "labeledit.h"
#include "labelselection.h"
#include "onetomanywidget.h"
#include "positionwidget.h"
#include "pricegroups.h"
#include "scalewidget.h"
#include "selectproduct.h"
#include "settingwidget.h"

using OpenWindow = std::function<QWidget *()>;
Q_DECLARE_METATYPE(OpenWindow)

namespace {

const QRect screenArea(0, 0, 1024, 768);

// Xvfb on a display number of its own choosing, without a window manager.
pid_t xvfbPid = 0;

QByteArray startXvfb()
{
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return {};
    const pid_t pid = fork();
    if (pid == 0) {
        // The server ends with the test, also when the test crashes.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        close(pipeEnds[0]);
        const QByteArray fd = QByteArray::number(pipeEnds[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.constData(), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
               static_cast<char *>(nullptr));
        _exit(127);
    }
    close(pipeEnds[1]);
    if (pid < 0) {
        close(pipeEnds[0]);
        return {};
    }
    xvfbPid = pid;
    QByteArray number;
    char c = 0;
    while (read(pipeEnds[0], &c, 1) == 1 && c != '\n')
        number += c;
    close(pipeEnds[0]);
    return number.isEmpty() ? QByteArray() : ':' + number;
}

void stopXvfb()
{
    if (xvfbPid > 0) {
        kill(xvfbPid, SIGTERM);
        waitpid(xvfbPid, nullptr, 0);
    }
}

// The top-level windows shown now.
QWidgetList shownWindows()
{
    QWidgetList shown;
    for (QWidget *top : QApplication::topLevelWidgets())
        if (top->isVisible() && top->isWindow())
            shown << top;
    return shown;
}

QString describe(const QWidgetList &windows)
{
    QStringList lines;
    for (const QWidget *w : windows)
        lines << QStringLiteral("%1 %2,%3 %4x%5")
                     .arg(QString::fromLatin1(w->metaObject()->className()))
                     .arg(w->frameGeometry().x())
                     .arg(w->frameGeometry().y())
                     .arg(w->frameGeometry().width())
                     .arg(w->frameGeometry().height());
    return lines.join(QStringLiteral("; "));
}

} // namespace

class TstFullScreen : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void coversScreen_data();
    void coversScreen();
    void fitsScreen_data();
    void fitsScreen();
    void smallWindowKeepsItsSize();

private:
    std::unique_ptr<HubStore> store;
};

void TstFullScreen::initTestCase()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("no Xvfb: the test needs an X server without a window manager");
    QCOMPARE(QGuiApplication::primaryScreen()->geometry(), screenArea);
    FontSetup::install();
    qRegisterMetaType<QString>("QString&");
}

void TstFullScreen::init()
{
    store = std::make_unique<HubStore>();
    ManagerWidget::instance()->initStyleSheet();
    QVERIFY(insertPriceGroup(PriceGroup()) > 0);
}

void TstFullScreen::cleanup()
{
    QList<QPointer<QWidget>> windows;
    for (QWidget *top : QApplication::topLevelWidgets())
        if (!top->parentWidget())
            windows << top;
    for (const QPointer<QWidget> &top : windows)
        delete top.data();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    store.reset();
}

namespace {

// The settings window as the hub opens it, once its pages are built.
QWidget *openSettings()
{
    auto *settings = new SettingWidget;
    if (!QTest::qWaitFor([settings] { return settings->isPageReady(); }, 10000))
        return nullptr;
    settings->showSetting();
    return settings;
}

} // namespace

void TstFullScreen::coversScreen_data()
{
    QTest::addColumn<OpenWindow>("open");
    QTest::newRow("label chooser") << OpenWindow([] { return new LabelSelection(0); });
    QTest::newRow("label editor") << OpenWindow([] { return new LabelEdit; });
    QTest::newRow("settings window") << OpenWindow(openSettings);
    QTest::newRow("scale front end") << OpenWindow([] {
        auto *scale = new ScaleWidget(false);
        scale->show();
        return scale;
    });
    QTest::newRow("position picker") << OpenWindow([] { return new PositionWidget(nullptr); });
    QTest::newRow("default price change") << OpenWindow([] { return new DefaultPriceChange; });
    QTest::newRow("price groups") << OpenWindow([] { return new OneToManyWidget; });
    QTest::newRow("product picker") << OpenWindow([] { return new SelectProduct(loadPriceGroups().first()); });
    QTest::newRow("no-learn products") << OpenWindow([] { return new AiNoLearn; });
    QTest::newRow("fast learning") << OpenWindow([] { return new FastLearning; });
}

// With the full-screen setting on, each window covers the
// screen exactly, at its top-left corner, however large its form is.
void TstFullScreen::coversScreen()
{
    QFETCH(OpenWindow, open);
    QVERIFY((*store)->setKeyValue(QStringLiteral("k = 'system_set'"), QStringLiteral("setting_fullscreen"),
                                  QStringLiteral("1")));
    QWidget *window = open();
    QVERIFY(window);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QTRY_COMPARE(window->frameGeometry(), screenArea);
    for (QWidget *shown : shownWindows())
        QVERIFY2(screenArea.contains(shown->frameGeometry()), qPrintable(describe(shownWindows())));
}

void TstFullScreen::fitsScreen_data()
{
    QTest::addColumn<OpenWindow>("open");
    QTest::newRow("settings window") << OpenWindow(openSettings);
    QTest::newRow("price groups") << OpenWindow([] { return new OneToManyWidget; });
    QTest::newRow("no-learn products") << OpenWindow([] { return new AiNoLearn; });
    QTest::newRow("fast learning") << OpenWindow([] { return new FastLearning; });
    QTest::newRow("default price change") << OpenWindow([] { return new DefaultPriceChange; });
}

// With the full-screen setting off, the windows whose form is larger than
// the screen are brought down to it.
void TstFullScreen::fitsScreen()
{
    QFETCH(OpenWindow, open);
    QVERIFY((*store)->setKeyValue(QStringLiteral("k = 'system_set'"), QStringLiteral("setting_fullscreen"),
                                  QStringLiteral("0")));
    QWidget *window = open();
    QVERIFY(window);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QCoreApplication::processEvents();
    QVERIFY(!window->isFullScreen());
    for (QWidget *shown : shownWindows())
        QVERIFY2(screenArea.contains(shown->frameGeometry()), qPrintable(describe(shownWindows())));
}

// A window that fits is left where and as large as it is.
void TstFullScreen::smallWindowKeepsItsSize()
{
    QWidget window;
    window.setGeometry(100, 80, 400, 300);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    FullScreen::fit(&window);
    QCOMPARE(window.geometry(), QRect(100, 80, 400, 300));
    QWidget large;
    large.setGeometry(300, 200, 1200, 500);
    FullScreen::fit(&large);
    QCOMPARE(large.geometry(), QRect(0, 200, 1024, 500));
}

int main(int argc, char *argv[])
{
    // A private X server when there is one to start; otherwise the test
    // runs offscreen and skips.
    const QByteArray display = startXvfb();
    if (!display.isEmpty()) {
        qputenv("DISPLAY", display);
        qputenv("QT_QPA_PLATFORM", "xcb");
    }
    int rc = 0;
    {
        QApplication app(argc, argv);
        TstFullScreen test;
        QTEST_SET_MAIN_SOURCE_PATH
        rc = QTest::qExec(&test, argc, argv);
    }
    stopXvfb();
    return rc;
}

#include "tst_fullscreen.moc"
