#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QGuiApplication>
#include <QScreen>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include "fontsetup.h"
#include "screenshot.h"
#include "stubhub.h"
#include "yalomessagebox.h"

class TstYaloMessageBox : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void buttons_data();
    void buttons();
    void answers_data();
    void answers();
    void countdownClosesWithoutSignal();
    void noCountdownWithoutSeconds_data();
    void noCountdownWithoutSeconds();
    void longContentWraps();
    void frameAndModality();
    void opensCentred_data();
    void opensCentred();
    void styleEntryAndScreenshot();

private:
    StubHub hub;   // the hub the widget reaches: the style table, nothing else
    template<typename T>
    static T *part(QWidget *box, const char *name) { return box->findChild<T *>(QLatin1String(name)); }
};

void TstYaloMessageBox::initTestCase()
{
    FontSetup::install();
    hub.loadStyleTable();
}

void TstYaloMessageBox::buttons_data()
{
    QTest::addColumn<int>("buttons");
    QTest::addColumn<bool>("okShown");
    QTest::addColumn<bool>("cancelShown");
    QTest::newRow("1 OK only") << 1 << true << false;
    QTest::newRow("2 cancel only") << 2 << false << true;
    QTest::newRow("3 both") << 3 << true << true;
    QTest::newRow("0 both") << 0 << true << true;
    QTest::newRow("7 both") << 7 << true << true;
}

void TstYaloMessageBox::buttons()
{
    QFETCH(int, buttons);
    QFETCH(bool, okShown);
    QFETCH(bool, cancelShown);
    auto *box = new YaloMessageBox(QStringLiteral("是否删除该商品？"), buttons, 0, QStringLiteral("提示"));
    QCOMPARE(part<QPushButton>(box, "pushButton_ok")->isVisible(), okShown);
    QCOMPARE(part<QPushButton>(box, "pushButton_cancel")->isVisible(), cancelShown);
    QCOMPARE(part<QLabel>(box, "label_title")->text(), QStringLiteral("提示"));
    QCOMPARE(part<QLabel>(box, "label_content")->text(), QStringLiteral("是否删除该商品？"));
    box->close();
}

void TstYaloMessageBox::answers_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("enters");
    QTest::addColumn<int>("cancels");
    QTest::newRow("确定 emits enterSig") << QStringLiteral("pushButton_ok") << 1 << 0;
    QTest::newRow("取消 emits cancelSig") << QStringLiteral("pushButton_cancel") << 0 << 1;
    QTest::newRow("X behaves like cancel") << QStringLiteral("pushButton") << 0 << 1;
}

void TstYaloMessageBox::answers()
{
    QFETCH(QString, button);
    QFETCH(int, enters);
    QFETCH(int, cancels);
    QPointer<YaloMessageBox> box = new YaloMessageBox(QStringLiteral("价格为0，是否继续？"), 3, 5, QStringLiteral("提示"));
    QSignalSpy enter(box.data(), &YaloMessageBox::enterSig);
    QSignalSpy cancel(box.data(), &YaloMessageBox::cancelSig);
    QTest::mouseClick(box->findChild<QPushButton *>(button), Qt::LeftButton);
    QCOMPARE(enter.count(), enters);
    QCOMPARE(cancel.count(), cancels);
    QTRY_VERIFY(box.isNull());   // closing deletes the box
}

void TstYaloMessageBox::countdownClosesWithoutSignal()
{
    QPointer<YaloMessageBox> box = new YaloMessageBox(QStringLiteral("价格为0，是否继续？"), 3, 3, QStringLiteral("提示"));
    QSignalSpy enter(box.data(), &YaloMessageBox::enterSig);
    QSignalSpy cancel(box.data(), &YaloMessageBox::cancelSig);
    QSignalSpy destroyed(box.data(), &QObject::destroyed);
    QLabel *countdown = part<QLabel>(box, "label_countdown");
    QVERIFY(countdown->isVisible());
    QCOMPARE(countdown->text(), QStringLiteral("(3s)"));
    QStringList shown{countdown->text()};
    connect(box->findChild<QTimer *>(), &QTimer::timeout, this, [&] {
        if (box)
            shown << countdown->text();
    });
    QVERIFY(destroyed.wait(6000));
    QCOMPARE(shown, (QStringList{"(3s)", "(2s)", "(1s)", "(0s)"}));
    QCOMPARE(enter.count(), 0);
    QCOMPARE(cancel.count(), 0);
}

void TstYaloMessageBox::noCountdownWithoutSeconds_data()
{
    QTest::addColumn<int>("seconds");
    QTest::newRow("0") << 0;
    QTest::newRow("negative") << -3;
}

void TstYaloMessageBox::noCountdownWithoutSeconds()
{
    QFETCH(int, seconds);
    QPointer<YaloMessageBox> box = new YaloMessageBox(QStringLiteral("确认退出？"), 3, seconds, QStringLiteral("提示"));
    QVERIFY(!part<QLabel>(box, "label_countdown")->isVisible());
    QVERIFY(!box->findChild<QTimer *>());
    QTest::qWait(50);
    QVERIFY(!box.isNull());
    box->close();
}

void TstYaloMessageBox::longContentWraps()
{
    auto *shortBox = new YaloMessageBox(QStringLiteral("短"), 3, 0, QStringLiteral("提示"));
    const QString longText = QStringLiteral("摄像头被其他应用程序占用，请关闭占用摄像头的程序后重新打开本软件。").repeated(6);
    auto *longBox = new YaloMessageBox(longText, 3, 0, QStringLiteral("提示"));
    QLabel *content = part<QLabel>(longBox, "label_content");
    QVERIFY(content->wordWrap());
    const int needed = content->heightForWidth(content->width());
    QVERIFY2(content->height() >= needed, qPrintable(QStringLiteral("%1 < %2").arg(content->height()).arg(needed)));
    QVERIFY(content->minimumHeight() > part<QLabel>(shortBox, "label_content")->minimumHeight());
    QTRY_VERIFY(longBox->height() > shortBox->height());
    QVERIFY(longBox->geometry().contains(content->mapTo(longBox, content->rect().bottomRight()) + longBox->pos()));
    shortBox->close();
    longBox->close();
}

void TstYaloMessageBox::frameAndModality()
{
    auto *box = new YaloMessageBox(QStringLiteral("内容"), 1, 0, QStringLiteral("提示"));
    QVERIFY(box->isWindow());
    QVERIFY(box->windowFlags() & Qt::FramelessWindowHint);
    QVERIFY(box->windowFlags() & Qt::WindowStaysOnTopHint);
    QCOMPARE(box->windowModality(), Qt::ApplicationModal);
    QVERIFY(box->testAttribute(Qt::WA_DeleteOnClose));
    QVERIFY(box->isVisible());
    box->close();
}

void TstYaloMessageBox::opensCentred_data()
{
    QTest::addColumn<bool>("withParent");
    QTest::addColumn<QString>("content");
    QTest::newRow("no parent: on the screen") << false << QStringLiteral("是否删除该商品？");
    QTest::newRow("no parent, long text") << false << QString(40, QChar(0x5220));
    QTest::newRow("over its parent") << true << QStringLiteral("是否删除该商品？");
}

void TstYaloMessageBox::opensCentred()
{
    // No window manager places it (offscreen here, a kiosk's bare X server):
    // the box places itself.
    QFETCH(bool, withParent);
    QFETCH(QString, content);
    QWidget window;
    window.setGeometry(60, 40, 700, 500);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QPointer<YaloMessageBox> box =
        new YaloMessageBox(content, 3, 0, QStringLiteral("提示"), withParent ? &window : nullptr);
    QVERIFY(box->isVisible());
    const QRect over = withParent ? window.rect() : QGuiApplication::primaryScreen()->geometry();
    QCOMPARE(box->pos(), QPoint(over.x() + (over.width() - box->width()) / 2,
                                over.y() + (over.height() - box->height()) / 2));
    QVERIFY(over.contains(box->geometry()));
    box->close();
    QTRY_VERIFY(box.isNull());
}

void TstYaloMessageBox::styleEntryAndScreenshot()
{
    auto *blue = new YaloMessageBox(QStringLiteral("是否确认删除所选的3个商品？删除后无法恢复。"), 3, 5,
                                    QStringLiteral("提示"));
    QVERIFY(QTest::qWaitForWindowExposed(blue));
    QVERIFY(!saveScreenshot(blue, QStringLiteral("yalomessagebox_form_look")).isEmpty());

    auto *green = new YaloMessageBox(QStringLiteral("商品价格为0，是否继续打印？"), 3, 0, QStringLiteral("提示"));
    green->initStyle();
    QCOMPARE(green->styleSheet(), hub.styleSheet(QStringLiteral("MessageBox")));
    QVERIFY(!green->styleSheet().isEmpty());
    QVERIFY(QTest::qWaitForWindowExposed(green));
    QVERIFY(!saveScreenshot(green, QStringLiteral("yalomessagebox_style_entry")).isEmpty());
    blue->close();
    green->close();
}

QTEST_MAIN(TstYaloMessageBox)
#include "tst_yalomessagebox.moc"
