#include <QtTest>

#include "portargument.h"

class TstPortArgument : public QObject
{
    Q_OBJECT
private slots:
    void servicePort_data();
    void servicePort();
};

void TstPortArgument::servicePort_data()
{
    QTest::addColumn<QStringList>("arguments");   // after the program path
    QTest::addColumn<QString>("portOverride");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<int>("port");

    QTest::newRow("no argument is 47000")           << QStringList() << QString() << true << 47000;
    QTest::newRow("override replaces the default")  << QStringList() << "47100" << true << 47100;
    QTest::newRow("argument wins over override")    << QStringList{"47001"} << "47100" << true << 47001;
    QTest::newRow("plain number")                   << QStringList{"47001"} << QString() << true << 47001;
    QTest::newRow("number then letter")             << QStringList{"47001a"} << QString() << true << 47001;
    QTest::newRow("leading blank and sign")         << QStringList{" +47001"} << QString() << true << 47001;
    QTest::newRow("later arguments ignored")        << QStringList{"47001", "1", "x"} << QString() << true << 47001;
    QTest::newRow("highest port")                   << QStringList{"65535"} << QString() << true << 65535;
    QTest::newRow("letters refused")                << QStringList{"port"} << QString() << false << 0;
    QTest::newRow("empty argument refused")         << QStringList{""} << QString() << false << 0;
    QTest::newRow("zero refused")                   << QStringList{"0"} << QString() << false << 0;
    QTest::newRow("negative refused")               << QStringList{"-1"} << QString() << false << 0;
    QTest::newRow("beyond TCP range refused")       << QStringList{"65536"} << QString() << false << 0;
    QTest::newRow("beyond 32 bits refused")         << QStringList{"99999999999"} << QString() << false << 0;
    QTest::newRow("bad override refused")           << QStringList() << "many" << false << 0;
}

void TstPortArgument::servicePort()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, portOverride);
    QFETCH(bool, accepted);
    QFETCH(int, port);

    QList<QByteArray> texts{"YALOService"};
    for (const QString &argument : arguments)
        texts << argument.toUtf8();
    std::vector<const char *> argv;
    for (const QByteArray &text : texts)
        argv.push_back(text.constData());
    const QByteArray overrideText = portOverride.toUtf8();

    int result = -1;
    QCOMPARE(::servicePort(int(argv.size()), argv.data(), portOverride.isNull() ? nullptr : overrideText.constData(), &result),
             accepted);
    if (accepted)
        QCOMPARE(result, port);
}

QTEST_APPLESS_MAIN(TstPortArgument)
#include "tst_portargument.moc"
