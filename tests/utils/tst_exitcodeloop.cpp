#include <QTest>

#include "exitcodeloop.h"

// The main loop driven with scripted exit codes.
class TstExitCodeLoop : public QObject
{
    Q_OBJECT

private slots:
    void codes_data();
    void codes();
};

void TstExitCodeLoop::codes_data()
{
    QTest::addColumn<QList<int>>("codes");
    QTest::addColumn<QStringList>("calls");
    QTest::newRow("tray exit") << QList<int>{123} << QStringList{"exec", "uninit"};
    QTest::newRow("settings exit") << QList<int>{166} << QStringList{"exec", "uninit"};
    QTest::newRow("after updater") << QList<int>{169} << QStringList{"exec", "uninit"};
    QTest::newRow("unknown code quits") << QList<int>{0} << QStringList{"exec", "uninit"};
    QTest::newRow("run again twice") << QList<int>{666, 666, 123}
                                     << QStringList{"exec", "exec", "exec", "uninit"};
    QTest::newRow("rebuild") << QList<int>{888, 123} << QStringList{"exec", "reboot", "exec", "uninit"};
    QTest::newRow("restart") << QList<int>{773} << QStringList{"exec", "uninit", "copy"};
    QTest::newRow("rebuild then restart") << QList<int>{888, 666, 773}
                                          << QStringList{"exec", "reboot", "exec", "exec", "uninit", "copy"};
}

void TstExitCodeLoop::codes()
{
    QFETCH(QList<int>, codes);
    QFETCH(QStringList, calls);
    QStringList seen;
    ExitCodeLoop loop;
    loop.exec = [&] {
        seen << "exec";
        return codes.takeFirst();
    };
    loop.reboot = [&] { seen << "reboot"; };
    loop.uninit = [&] { seen << "uninit"; };
    loop.startCopy = [&] { seen << "copy"; };
    loop.run();
    QCOMPARE(seen, calls);
    QVERIFY(codes.isEmpty());
}

QTEST_GUILESS_MAIN(TstExitCodeLoop)
#include "tst_exitcodeloop.moc"
