// The hub with its real parts in a program folder without the service
// program: the service never starts, so no service ever answers. The panel
// leaves its start-up notice with the failure after the tries a silent
// service gets, and stays usable; the hub keeps trying in the background.

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include "hubparts.h"
#include "hubpeers.h"
#include "idlereader.h"
#include "loopbackhttpserver.h"
#include "mainwidget.h"
#include "managerwidget.h"
#include "serialthread.h"
#include "servicereadiness.h"
#include "toastrecorder.h"

class TstServiceMissing : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void failureShownPanelUsable();

private:
    QTemporaryDir dir;
    ManagerWidget *hub = nullptr;
};

void TstServiceMissing::initTestCase()
{
    QVERIFY(dir.isValid());
    pointHubPeers(LoopbackHttpServer::closedPort(), "missing");
    qputenv("YALO_SERVICE_WS_PORT", QByteArray::number(LoopbackHttpServer::closedPort()));
    QApplication::setQuitOnLastWindowClosed(false);
    QDir::setCurrent(dir.path());
    useIdleReaders();
    hub = ManagerWidget::instance();
    hub->init();
    QVERIFY(hub->getMainWidget());
    // The tries are the same as for a silent service; only their pace is
    // the test's.
    hub->getServiceReadiness()->setRetryInterval(20);
}

void TstServiceMissing::cleanupTestCase()
{
    if (hub)
        hub->uninit();
}

void TstServiceMissing::failureShownPanelUsable()
{
    QVERIFY(!QFile::exists(QStringLiteral("YALO_Service_gRPC/YALOService")));
    MainWidget *panel = hub->getMainWidget();
    ToastRecorder toasts(panel);
    QSignalSpy results(hub, &ManagerWidget::initResult);

    QTRY_VERIFY_WITH_TIMEOUT(!results.isEmpty(), 60000);
    QCOMPARE(results.first().first().toBool(), false);
    QTRY_VERIFY(toasts.contains(QStringLiteral("算法初始化失败")));
    QVERIFY(panel->isVisible());
    QVERIFY(panel->isEnabled());
    QVERIFY(!panel->isPopupOpen());

    // The question goes on, for a service that comes later.
    const int asked = hub->getServiceReadiness()->startingCount();
    QTRY_VERIFY(hub->getServiceReadiness()->startingCount() != asked);
}

QTEST_MAIN(TstServiceMissing)
#include "tst_servicemissing.moc"
