// A side panel started under the TCP trigger reads no scale, so its scale
// watchdog has nothing to watch. Set to the weight trigger on its system
// page, the reader the hub starts is watched: a scale that cannot be read is
// told on the panel ("连接秤失败…"), and one that can is read. The real hub on
// a store laid out beforehand, its own scale reader; the scale's port is
// missing at first, then a socat pty; the recognition service is a loopback
// server.

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QtTest>

#include "barcodeoutput.h"
#include "comportresolver.h"
#include "hubpeers.h"
#include "loopbackhttpserver.h"
#include "mainwidget.h"
#include "managerwidget.h"
#include "ptypair.h"
#include "scaleframes.h"
#include "scalesimulator.h"
#include "settingwidget.h"
#include "sqlite.h"

namespace {

const QString kSystemRow = QStringLiteral("k = 'system_set'");

template <typename T> T *child(QObject *parent, const char *name)
{
    return parent ? parent->findChild<T *>(QLatin1String(name)) : nullptr;
}

} // namespace

class TstScaleWatchdog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void weightTriggerChosenIsWatched();

private:
    QString warning() const
    {
        auto *label = child<QLabel>(hub->getMainWidget(), "label_warn");
        return label ? label->text() : QString();
    }

    QTemporaryDir dir;
    QTemporaryDir ports;
    LoopbackHttpServer service;
    std::unique_ptr<PtyPair> pair;
    std::unique_ptr<ScaleSimulator> scale;
    ManagerWidget *hub = nullptr;
};

void TstScaleWatchdog::initTestCase()
{
    QVERIFY(dir.isValid());
    QVERIFY(ports.isValid());
    QVERIFY(service.isListening());
    prepareHubRun(service.port(), "scalewatchdog", dir.path());
    ComPortResolver::setPortsDirectory(ports.path());
    {
        // A side panel whose POS triggers it over TCP; its scale is on "COM5".
        SqLite earlier;
        QVERIFY(earlier.setKeyValues(kSystemRow, {{QStringLiteral("pluginMode"), QStringLiteral("0")},
                                                  {QStringLiteral("triggerMode"), QStringLiteral("1")},
                                                  {QStringLiteral("output_type"), QStringLiteral("2")},
                                                  {QStringLiteral("line_feed_type"), QStringLiteral("3")},
                                                  {QStringLiteral("cur_scale_type"), QStringLiteral("DJ")},
                                                  {QStringLiteral("cur_scale_port"), QStringLiteral("COM5")},
                                                  {QStringLiteral("cur_scale_baud"), QStringLiteral("9600")}}));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("sqlite"));

    hub = ManagerWidget::instance();
    hub->init();
    QVERIFY(hub->getMainWidget());
    emit hub->initResult(true);
    QCOMPARE(g_triggerMode, int(TcpTrigger));
}

void TstScaleWatchdog::cleanupTestCase()
{
    if (hub)
        hub->uninit();
    scale.reset();
    pair.reset();
    ComPortResolver::setPortsDirectory(QString());
}

void TstScaleWatchdog::weightTriggerChosenIsWatched()
{
    MainWidget *panel = hub->getMainWidget();
    // The watchdog's first wait runs out under the TCP trigger: nothing to tell.
    panel->setWatchdogIntervals(300, 300);
    QTest::qWait(1500);
    QVERIFY2(!warning().contains(QStringLiteral("连接秤失败")), qPrintable(warning()));

    // The weight trigger chosen on the system page; "COM5" is not there.
    hub->newSettingWidget();
    SettingWidget *settings = hub->getSettingWidget();
    QVERIFY(settings);
    QTRY_VERIFY_WITH_TIMEOUT(settings->isVisible() && settings->isPageReady(), 10000);
    auto *trigger = child<QComboBox>(settings, "comboBox_trigger_mode");
    QVERIFY(trigger && trigger->isEnabled());
    trigger->setCurrentIndex(0);
    QCOMPARE(g_triggerMode, int(WeightTrigger));
    QTest::mouseClick(child<QAbstractButton>(settings, "pushButton_back"), Qt::LeftButton);
    QTRY_VERIFY(!settings->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(warning().contains(QStringLiteral("连接秤失败")), 15000);

    // The scale plugged in: the watchdog's restart reads it.
    pair = std::make_unique<PtyPair>(ports.path(), QStringLiteral("COM5"), QStringLiteral("SIM5"));
    QVERIFY2(pair->isReady(), qPrintable(pair->errorString()));
    scale = std::make_unique<ScaleSimulator>(pair->secondPath());
    QVERIFY(scale->start());
    scale->repeat(dingjiangFrame("0.500"));
    QTRY_COMPARE_WITH_TIMEOUT(child<QLabel>(panel, "label_gweight")->text(), QStringLiteral("0.500"), 20000);
}

QTEST_MAIN(TstScaleWatchdog)
#include "tst_scalewatchdog.moc"
