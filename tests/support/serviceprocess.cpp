/*
 * Runs the recognition service as a child process and waits until it answers. start() makes up to
 * three attempts, each on a newly probed free port. It calls startProcess to layer the environment
 * and launch the program, then waitUntilAnswering to poll sys/details every 20 ms until the
 * deadline. The service's record file is the shared channel: it lets a "bind failed" line end a
 * wait early and trigger a retry. getUrl blocks on a nested event loop that either the reply or a
 * timer ends.
 */
#include "serviceprocess.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTcpServer>
#include <QThread>
#include <QTimer>
#include <QUuid>

ServiceProcess::ServiceProcess()
    : folder(ownFolder.path())
    , instance(QStringLiteral("YaloServiceTest-") + QUuid::createUuid().toString(QUuid::Id128))
{
    // Only stderr is forwarded, so the child's error output shows in the test's output.
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
}

ServiceProcess::~ServiceProcess()
{
    if (child.state() != QProcess::NotRunning)
        stop(5000);
}

QString ServiceProcess::programPath()
{
    const QString build = qEnvironmentVariable("YALO_BUILD_DIR");
    return QDir(build).filePath(QStringLiteral("bin/YALOService"));
}

quint16 ServiceProcess::freePort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    // The probe closes when it goes out of scope, which frees the port again; another program can
    // still take it before the service binds, which is why start() retries.
    return probe.serverPort();
}

ServiceProcess::Reply ServiceProcess::getUrl(const QString &url, int timeoutMs, bool keepAlive)
{
    Reply result;
    QNetworkAccessManager manager;
    // Without a proxy, a system-wide proxy setting cannot intercept requests to loopback.
    manager.setProxy(QNetworkProxy::NoProxy);
    QNetworkRequest request{QUrl(url)};
    // Keep-alive connections would hold the service's shut-down back.
    if (!keepAlive)
        request.setRawHeader("Connection", "close");
    QNetworkReply *reply = manager.get(request);
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    timer.start(timeoutMs);
    loop.exec();
    // An unfinished reply means the timer ended the loop; the request is aborted and the status
    // stays 0.
    if (reply->isFinished()) {
        result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        result.body = reply->readAll();
        result.headers = reply->rawHeaderPairs();
    } else {
        reply->abort();
    }
    delete reply;
    return result;
}

QByteArray ServiceProcess::Reply::header(const QByteArray &name) const
{
    for (const auto &pair : headers) {
        if (pair.first.compare(name, Qt::CaseInsensitive) == 0)
            return pair.second;
    }
    return {};
}

void ServiceProcess::setExtraEnvironment(const QProcessEnvironment &environment)
{
    extraEnvironment = environment;
}

void ServiceProcess::setWorkingDirectory(const QString &path)
{
    folder = path;
}

QString ServiceProcess::workingDirectory() const
{
    return folder;
}

void ServiceProcess::setInstanceName(const QString &name)
{
    instance = name;
}

QString ServiceProcess::instanceName() const
{
    return instance;
}

QString ServiceProcess::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1/yalo/").arg(servicePort);
}

ServiceProcess::Reply ServiceProcess::get(const QString &path) const
{
    return getUrl(baseUrl() + path);
}

QString ServiceProcess::recordPath() const
{
    return QDir(folder).filePath(QStringLiteral("core-record.txt"));
}

QStringList ServiceProcess::record() const
{
    QFile file(recordPath());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Skipping empty parts drops the empty piece after the trailing newline.
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

bool ServiceProcess::startProcess(const QStringList &arguments, quint16 expectedPort,
                                  const QProcessEnvironment &extra)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The test's own environment cannot pass a service port to the child; the port comes only from
    // the arguments.
    environment.remove(QStringLiteral("YALO_SERVICE_PORT"));
    environment.insert(QStringLiteral("YALO_CORE_RECORD"), recordPath());
    environment.insert(QStringLiteral("YALO_SERVICE_INSTANCE"), instance);
    // Later inserts win: fixed values, then the fixture's extra environment, then the per-call
    // extra.
    for (const QString &key : extraEnvironment.keys())
        environment.insert(key, extraEnvironment.value(key));
    for (const QString &key : extra.keys())
        environment.insert(key, extra.value(key));
    child.setProcessEnvironment(environment);
    child.setWorkingDirectory(folder);
    child.setProgram(program.isEmpty() ? programPath() : program);
    child.setArguments(arguments);
    // The port is set before launching, so get() targets it while the service is still starting.
    servicePort = expectedPort;
    child.start();
    return child.waitForStarted(10000);
}

bool ServiceProcess::waitUntilAnswering(int timeoutMs, bool untilBindFails)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        if (child.state() == QProcess::NotRunning)
            return false;
        // This matches only a record line that is exactly "bind failed".
        if (untilBindFails && record().contains(QStringLiteral("bind failed")))
            return false;
        const Reply reply = get(QStringLiteral("sys/details"));
        if (reply.status == 200)
            return true;
        // The port is not listening yet: look again a little later.
        QEventLoop pause;
        QTimer::singleShot(20, &pause, &QEventLoop::quit);
        pause.exec();
    }
    return false;
}

bool ServiceProcess::start(int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    // Each attempt gets only the time left on the shared deadline, so a 15000 ms budget covers all
    // three attempts together.
    for (int attempt = 0; attempt < 3 && !deadline.hasExpired(); ++attempt) {
        const quint16 port = freePort();
        if (port == 0 || !startProcess({QString::number(port)}, port))
            continue;
        // The service waits for a taken port; a fixture takes another one.
        if (waitUntilAnswering(int(deadline.remainingTime()), true))
            return true;
        // Another program took the port between the probe and the start.
        stop(5000);
        // A service that ended for any other reason than a taken port is not retried.
        if (!record().contains(QStringLiteral("bind failed")))
            return false;
    }
    return false;
}

bool ServiceProcess::stop(int timeoutMs)
{
    if (child.state() == QProcess::NotRunning)
        return true;
    child.terminate();
    if (child.waitForFinished(timeoutMs))
        return true;
    child.kill();
    // The result of this second wait is not used; a service that had to be killed always reports
    // false.
    child.waitForFinished(5000);
    return false;
}
