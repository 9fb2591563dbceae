// The side panel as a window: the start-up overlay until the service's
// result, the stored placement with the keyboard under it, the logo and
// title, and window flags that keep the panel's own dialogs above it.

#include <QFont>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QtTest>
#include <memory>

#include "dialogprobe.h"
#include "headerstriprows.h"
#include "hubparts.h"
#include "loopbackhttpserver.h"
#include "mainwidget.h"
#include "softkey.h"
#include "tempstore.h"
#include "toastrecorder.h"
#include "waiting.h"
#include "yalohttpthread.h"

// Each test builds its own MainWidget against a fresh TempStore. The hub's client and reader
// pointers are set only for the test that needs them and are reset to null before the test
// returns.
class TstMainWidgetWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void startupOverlayUntilResult_data();
    void startupOverlayUntilResult();
    void unansweredRecognitionIsATimeOut_data();
    void unansweredRecognitionIsATimeOut();
    void placement_data();
    void placement();
    void logoAndTitle();
    void windowFlags();
    void styleTableLook();
    void headerStrip_data();
    void headerStrip();

private:
    std::unique_ptr<TempStore> store;
};

void TstMainWidgetWindow::initTestCase()
{
    // From here on, any request for the 微软雅黑 family uses WenQuanYi Micro Hei. The pixel-size and
    // grab checks are taken with that font.
    QFont::insertSubstitution(QStringLiteral("微软雅黑"), QStringLiteral("WenQuanYi Micro Hei"));
}

void TstMainWidgetWindow::init()
{
    store = std::make_unique<TempStore>();
    // startupOverlayUntilResult expects to find this text in label_version_2.
    store->hub()->dbVersionText = QStringLiteral("3.5.0");
}

void TstMainWidgetWindow::cleanup()
{
    store.reset();
}

void TstMainWidgetWindow::startupOverlayUntilResult_data()
{
    QTest::addColumn<bool>("success");
    QTest::newRow("service ready") << true;
    QTest::newRow("service failed") << false;
}

void TstMainWidgetWindow::startupOverlayUntilResult()
{
    QFETCH(bool, success);
    YaloHttpThread client;
    store->hub()->client = &client;
    // With true as the first argument, the panel shows a Waiting overlay and is disabled until
    // initSlot reports a result.
    MainWidget panel(true, false);
    panel.show();
    QTRY_VERIFY(panel.findChild<Waiting *>());
    QVERIFY(!panel.isEnabled());
    QVERIFY(panel.isPopupOpen());
    // Questions that fail before the service listens leave the overlay up.
    emit client.serviceConnectError(false);
    QVERIFY(!panel.isEnabled());
    QVERIFY(panel.isPopupOpen());
    QCOMPARE(lastToast(&panel), QString());
    // Either result enables the panel and closes the overlay. Only a failure raises a toast.
    panel.initSlot(success);
    QVERIFY(panel.isEnabled());
    QVERIFY(!panel.isPopupOpen());
    QCOMPARE(lastToast(&panel), success ? QString() : QString("算法初始化失败"));
    QCOMPARE(panel.findChild<QLabel *>(QStringLiteral("label_version_2"))->text(), QString("3.5.0"));
    store->hub()->client = nullptr;
}

void TstMainWidgetWindow::unansweredRecognitionIsATimeOut_data()
{
    QTest::addColumn<QString>("whose");
    QTest::addColumn<QStringList>("told");
    QTest::newRow("the panel's") << "panel" << QStringList{QStringLiteral("识别超时")};
    // Another window's recognition, and the one a paused learn waits for
    // (told as a failed learn), are not the panel's to tell.
    QTest::newRow("another window's") << "other" << QStringList();
    QTest::newRow("a paused learn's") << "learn" << QStringList();
}

void TstMainWidgetWindow::unansweredRecognitionIsATimeOut()
{
    QFETCH(QString, whose);
    QFETCH(QStringList, told);
    // The service takes the question and never answers it.
    LoopbackHttpServer service;
    // The server accepts the recognition request and never replies, so the client's 300 ms request
    // timeout decides the outcome.
    service.setSilent("/yalo/ai/recognition");
    YaloHttpThread client;
    client.setServiceAddress(QStringLiteral("127.0.0.1"), service.port());
    client.setRequestTimeout(300);
    store->hub()->client = &client;
    MainWidget panel(false, false);
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    ToastRecorder toasts(&panel);
    QSignalSpy timedOut(&client, &YaloHttpThread::requestTimedOut);
    if (whose == "panel") {
        auto *recognise = panel.findChild<QPushButton *>(QStringLiteral("pushButton_rec"));
        QVERIFY(recognise);
        QTest::mouseClick(recognise, Qt::LeftButton);
    } else if (whose == "other") {
        client.requestRecognition(5, 0);
    } else {
        client.requestLearnByRecognition(0, QStringLiteral("1001"), QStringLiteral("apple"));
    }
    QVERIFY(timedOut.wait(10000));
    // In every row the question reached the service exactly once. Only the panel's own recognition
    // raises a toast.
    QCOMPARE(service.requestCount("/yalo/ai/recognition"), 1);
    QCOMPARE(toasts.texts(), told);
    store->hub()->client = nullptr;
}

void TstMainWidgetWindow::placement_data()
{
    QTest::addColumn<QString>("size");
    QTest::addColumn<QString>("pos");
    QTest::addColumn<QPoint>("expected");
    QTest::addColumn<int>("keyWidth");
    // The keyboard is centred under the panel: x = 100 + 1000/2 - 1000/2 = 100, y = 50 plus the
    // panel's height.
    QTest::newRow("stored") << "1000,420" << "100,50" << QPoint(100, 50) << 1000;
    // A stored x of 5000 is past the screen, so the panel is moved to x 0 and keeps its y.
    QTest::newRow("x beyond the screen") << "865,420" << "5000,40" << QPoint(0, 40) << 865;
    // In this row the keyboard stays 865 wide, wider than the panel. Its x is 10 + 700/2 - 865/2 =
    // 10 + 350 - 432 = -72.
    QTest::newRow("narrow panel, wide keyboard") << "700,420" << "10,20" << QPoint(10, 20) << 865;
}

void TstMainWidgetWindow::placement()
{
    QFETCH(QString, size);
    QFETCH(QString, pos);
    QFETCH(QPoint, expected);
    QFETCH(int, keyWidth);
    (*store)->updateSqlValue(QStringLiteral("k = 'maining_size'"), QStringLiteral("v = '%1'").arg(size),
                             QStringLiteral("db"));
    (*store)->updateSqlValue(QStringLiteral("k = 'maining_pos'"), QStringLiteral("v = '%1'").arg(pos),
                             QStringLiteral("db"));
    MainWidget panel(false, false);
    // Placed from the event loop, 1 ms after construction.
    QTRY_COMPARE(panel.pos(), expected);
    QCOMPARE(panel.width(), size.section(',', 0, 0).toInt());
    auto *keyboard = panel.findChild<SoftKey *>();
    // Integer division follows the same rounding as the expected positions in the rows above.
    const QPoint under(expected.x() + panel.width() / 2 - keyWidth / 2, expected.y() + panel.height());
    QTRY_COMPARE(keyboard->pos(), under);
    QCOMPARE(keyboard->width(), keyWidth);
}

void TstMainWidgetWindow::logoAndTitle()
{
    MainWidget plain(false, false);
    // With no logo or title stored, the custom strip is hidden.
    QVERIFY(plain.findChild<QWidget *>(QStringLiteral("widget_custom"))->isHidden());

    QImage logo(16, 16, QImage::Format_RGB32);
    logo.fill(Qt::red);
    // The image is written to the working directory. logo_path is stored below as that relative
    // name.
    QVERIFY(logo.save(QStringLiteral("logo.png")));
    (*store)->updateSqlValue(QStringLiteral("k = 'logo_path'"), QStringLiteral("v = 'logo.png'"), QStringLiteral("db"));
    (*store)->updateSqlValue(QStringLiteral("k = 'custom_title'"), QStringLiteral("v = '鲜果店'"), QStringLiteral("db"));
    MainWidget branded(false, false);
    QVERIFY(!branded.findChild<QWidget *>(QStringLiteral("widget_custom"))->isHidden());
    QCOMPARE(branded.findChild<QLabel *>(QStringLiteral("label_custom_title"))->text(), QString("鲜果店"));
}

void TstMainWidgetWindow::windowFlags()
{
    MainWidget panel(false, false);
    const Qt::WindowFlags flags = panel.windowFlags();
    QVERIFY(flags.testFlag(Qt::FramelessWindowHint));
    QVERIFY(flags.testFlag(Qt::WindowStaysOnTopHint));
    // The window type alone is compared, with the hint bits masked out.
    QCOMPARE(flags & Qt::WindowType_Mask, Qt::Tool);
    // Bypassing the window manager would keep the panel above its own dialogs.
    QVERIFY(!flags.testFlag(Qt::X11BypassWindowManagerHint));
    QVERIFY(panel.testAttribute(Qt::WA_DeleteOnClose));
}


// The hub hands the panel its entry of the style table, which replaces the
// form's own sheet: the entry must carry the whole look of the panel.
void TstMainWidgetWindow::styleTableLook()
{
    store->hub()->loadStyleTable();
    MainWidget panel(false, false);
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    // Both weight labels must get a 48 pixel font from the style table entry.
    for (const char *name : {"label_tweight", "label_gweight"}) {
        auto *label = panel.findChild<QLabel *>(QLatin1String(name));
        QVERIFY(label);
        QCOMPARE(label->font().pixelSize(), 48);
    }
    const struct {
        const char *button;
        QColor background;
    } buttons[] = {{"pushButton_peel", QColor(222, 233, 255)}, {"pushButton_function", QColor(52, 79, 152)}};
    for (const auto &b : buttons) {
        auto *button = panel.findChild<QWidget *>(QLatin1String(b.button));
        QVERIFY(button);
        const QImage image = button->grab().toImage();
        // The colour is read from a point near the top edge at the horizontal centre of the
        // button's grab. It is compared by RGB only.
        QCOMPARE(QColor(image.pixel(image.width() / 2, 4)).rgb(), b.background.rgb());
    }
}

void TstMainWidgetWindow::headerStrip_data()
{
    // The rows come from addHeaderStripRows and supply scaleNo, transferTime, shownNo and
    // shownTime.
    addHeaderStripRows();
}

void TstMainWidgetWindow::headerStrip()
{
    QFETCH(QString, scaleNo);
    QFETCH(QString, transferTime);
    QFETCH(QString, shownNo);
    QFETCH(QString, shownTime);
    // An empty scaleNo leaves the stored scale number as the store has it.
    if (!scaleNo.isEmpty())
        QVERIFY((*store)->setKeyValue(QStringLiteral("k = 'system_set'"), QStringLiteral("cur_scale_no"), scaleNo));
    QVERIFY((*store)->updateSqlValue(QStringLiteral("k = 'scale_time'"), QStringLiteral("v = ?"),
                                     QStringLiteral("db"), {transferTime}));
    // The hub's factory builds this panel, and the unique_ptr owns it.
    std::unique_ptr<MainWidget> panel(hubParts().createMainWidget(false, false));
    panel->show();
    const auto text = [&panel](const char *name) { return panel->findChild<QLabel *>(QLatin1String(name))->text(); };
    QCOMPARE(text("label_scale"), shownNo);
    QCOMPARE(text("label_edittime"), shownTime);

    // A number changed in the settings shows when the panel comes back.
    panel->hide();
    QVERIFY((*store)->setKeyValue(QStringLiteral("k = 'system_set'"), QStringLiteral("cur_scale_no"),
                                  QStringLiteral("12")));
    // Without this flag, showing the panel again would not pick up the new number, which this
    // check reads right after show().
    panel->setReloadOnShow(true);
    panel->show();
    QCOMPARE(text("label_scale"), QStringLiteral("12"));
}

QTEST_MAIN(TstMainWidgetWindow)
#include "tst_mainwidgetwindow.moc"
