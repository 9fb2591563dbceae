#pragma once

#include <QColor>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>
#include <functional>

class SqLite;

// The front end installed in a temporary program folder the way scripts/run
// lays out run/ (scripts/layout): the program with its translations,
// libraries and keyboard-input program, the recognition service with a generated model in
// YALO_Service_gRPC/, a camera folder of pictures, the scale's links in
// ports/. Started as a process of its own on a given X display, with every
// port, the single-instance names and the temporary folder its own, so that
// nothing of this machine's is touched.
class ProgramFolder
{
public:
    ProgramFolder();
    ~ProgramFolder();   // stops the program and its service
    ProgramFolder(const ProgramFolder &) = delete;
    ProgramFolder &operator=(const ProgramFolder &) = delete;

    // Lays out the built programs and libraries and writes the model; false
    // with errorString().
    bool layOut();
    QString errorString() const { return error; }
    QString path() const { return dir.path(); }
    QString filePath(const QString &relative) const { return dir.filePath(relative); }
    QString portsFolder() const { return filePath(QStringLiteral("ports")); }
    QString cameraFolder() const { return filePath(QStringLiteral("cameras/camera0")); }

    // Runs `edit` on the program's own store (db/pelo.db, created with its
    // schema when new) while the program is not running.
    void editStore(const std::function<void(SqLite &)> &edit);
    // A product whose tile shows a picture of one colour (img/<code>.png).
    void addProduct(const QString &code, const QString &name, double price, const QString &unit, const QColor &colour);

    // Starts the program on `display`; the log goes to program.log.
    bool start(const QString &display, const QProcessEnvironment &extra = QProcessEnvironment());
    // Waits until the program's own service answers.
    bool waitForService(int timeoutMs);
    // Stops the program (as a stop request from outside) and the programs it started.
    void stop();
    bool isRunning() const { return program.state() != QProcess::NotRunning; }
    QString logTail(int lines = 40) const;

    quint16 servicePort() const { return ports[0]; }
    quint16 posPort() const { return ports[4]; }

    // The camera shows `picture` from now on (its newest file).
    bool showOnCamera(const QImage &picture);
    // Teaches the running service `code` from what its camera shows, through
    // its own recognition and learn routes.
    bool learn(const QString &code, const QString &name);

private:
    QByteArray serviceGet(const QString &path, int timeoutMs = 15000) const;
    void endService();

    QTemporaryDir dir;
    QProcess program;
    QString error;
    quint16 ports[7] = {};   // service, WebSocket, scale TCP, sync, POS, POS reply, spare
    int pictures = 0;
};
