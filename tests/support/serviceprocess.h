#pragma once

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// The stand-in recognition service (the built YALOService with its core) as a
// child process: a free loopback port, a working folder and a single-instance
// name of its own, so that tests can run side by side. The core records the
// calls it receives, one line each, in a file in the working folder.
class ServiceProcess
{
public:
    struct Reply
    {
        int status = 0;          // HTTP status; 0 when no reply came
        QByteArray body;
        QList<QPair<QByteArray, QByteArray>> headers;

        QByteArray header(const QByteArray &name) const;   // case-insensitive; empty when absent
    };

    ServiceProcess();
    ~ServiceProcess();           // stops a running service

    static QString programPath();             // $YALO_BUILD_DIR/bin/YALOService
    static quint16 freePort();
    // GET on loopback without a proxy; asks for the connection to be closed
    // after the reply unless keepAlive is set.
    static Reply getUrl(const QString &url, int timeoutMs = 5000, bool keepAlive = false);

    // Defaults: programPath(); a temporary folder; a name unique to this fixture.
    void setProgram(const QString &path) { program = path; }
    void setWorkingDirectory(const QString &folder);
    QString workingDirectory() const;
    void setInstanceName(const QString &name);
    QString instanceName() const;
    // Added to the environment of every start (cameras, model paths ...).
    void setExtraEnvironment(const QProcessEnvironment &environment);

    // Starts the service with its port as the argument and waits until it
    // answers sys/details; tries another port when the chosen one was taken.
    bool start(int timeoutMs = 15000);

    // Starts with these arguments and extra environment, without waiting.
    // port() is the port the caller says the service will use.
    bool startProcess(const QStringList &arguments, quint16 expectedPort,
                      const QProcessEnvironment &extra = QProcessEnvironment());
    // With untilBindFails, false as soon as the service could not bind its
    // port at the first try (it goes on trying for a while).
    bool waitUntilAnswering(int timeoutMs = 15000, bool untilBindFails = false);

    // SIGTERM, then waits for the end; a service that does not end is killed
    // and false returned.
    bool stop(int timeoutMs = 15000);

    quint16 port() const { return servicePort; }
    QString baseUrl() const;     // "http://127.0.0.1:<port>/yalo/"
    Reply get(const QString &path) const;   // path below "/yalo/", e.g. "sys/details"
    QProcess &process() { return child; }
    QString recordPath() const;
    QStringList record() const;

private:
    QTemporaryDir ownFolder;
    QString program;
    QString folder;
    QString instance;
    QProcessEnvironment extraEnvironment;
    quint16 servicePort = 0;
    QProcess child;
};
