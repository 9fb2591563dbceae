#include "servicefixture.h"

#include <QDir>
#include <QProcessEnvironment>

#include "onnxtestmodel.h"

ServiceFixture::ServiceFixture(int cameras)
    : cameraCount(cameras)
{
    for (int i = 0; i < cameraCount; ++i)
        QDir(service.workingDirectory()).mkpath(QStringLiteral("cam%1").arg(i));
}

QString ServiceFixture::cameraFolder(int index) const
{
    return QDir(service.workingDirectory()).filePath(QStringLiteral("cam%1").arg(index));
}

QString ServiceFixture::prepareModel(const QString &kind, const QStringList &options)
{
    modelPath = QDir(modelDir.path()).filePath(kind + QStringLiteral(".onnx"));
    return makeOnnxModel(kind, modelPath, options);
}

bool ServiceFixture::start(int timeoutMs)
{
    QStringList folders;
    for (int i = 0; i < cameraCount; ++i)
        folders << cameraFolder(i);
    // New ports are chosen on every start, so a restarted service listens on other ports than
    // before.
    wsPort = ServiceProcess::freePort();
    scaleTcp = ServiceProcess::freePort();
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("YALO_CAMERA_FOLDERS"), folders.join(QLatin1Char(';')));
    environment.insert(QStringLiteral("YALO_SERVICE_WS_PORT"), QString::number(wsPort));
    environment.insert(QStringLiteral("YALO_SCALE_TCP_PORTS"), QString::number(scaleTcp));
    environment.insert(QStringLiteral("YALO_SCALE_UDP_PORTS"), QStringLiteral("0,0"));
    environment.insert(QStringLiteral("YALO_SCALE_BIND_ADDRESS"), QStringLiteral("127.0.0.1"));
    // Without a model of its own the service finds none (its default path is
    // relative to its working folder).
    if (!modelPath.isEmpty())
        environment.insert(QStringLiteral("YALO_MODEL_PATH"), modelPath);
    // The environment replaces the one from an earlier start instead of adding to it.
    service.setExtraEnvironment(environment);
    return service.start(timeoutMs);
}

int ServiceFixture::requestCount(const QString &methodAndPath) const
{
    int count = 0;
    for (const QString &line : service.record()) {
        // The trailing space keeps "GET /a" from also counting "GET /ab".
        if (line.startsWith(methodAndPath + QLatin1Char(' ')))
            ++count;
    }
    return count;
}
