#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include "serviceprocess.h"

// The stand-in service set up for client tests: camera folders (each one
// camera that shows the picture file of its folder whose name sorts last), a
// generated ONNX model, and free loopback ports for the WebSocket and the
// scale emulator, so that nothing binds a production port.
class ServiceFixture
{
public:
    // `cameras` folders named cam0, cam1, ... in the service's working folder.
    explicit ServiceFixture(int cameras = 1);

    // Writes the model once per fixture ("conv" unless told otherwise);
    // returns the generator's error text, empty on success.
    QString prepareModel(const QString &kind = QStringLiteral("conv"), const QStringList &options = {});
    bool start(int timeoutMs = 20000);

    QString cameraFolder(int index) const;
    QString model() const { return modelPath; }
    QString workingDirectory() const { return service.workingDirectory(); }
    quint16 port() const { return service.port(); }
    quint16 webSocketPort() const { return wsPort; }
    quint16 scaleTcpPort() const { return scaleTcp; }
    ServiceProcess &process() { return service; }
    QStringList record() const { return service.record(); }
    // How many requests reached `method path` (e.g. "GET /yalo/cam/open").
    int requestCount(const QString &methodAndPath) const;

private:
    QTemporaryDir modelDir;
    QString modelPath;
    ServiceProcess service;
    int cameraCount;
    quint16 wsPort = 0;
    quint16 scaleTcp = 0;
};
