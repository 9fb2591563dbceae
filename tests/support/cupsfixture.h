#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// A private CUPS scheduler for one test program: cupsd in a temporary folder
// with its own configuration, on a free loopback port, no authentication.
// start() points this process's CUPS clients at it (CUPS_SERVER).
class CupsFixture
{
public:
    CupsFixture();
    ~CupsFixture();

    // False, with errorString(), when cupsd cannot run here.
    bool start();
    void stop();
    QString errorString() const { return error; }
    QString server() const;

    // A queue sending its jobs to deviceUri, enabled and accepting; raw
    // unless a PPD file describes it.
    bool addQueue(const QString &name, const QString &deviceUri, const QString &ppdFile = QString());
    bool setAcceptingJobs(const QString &name, bool accept);
    // A disabled queue is stopped: it still takes jobs, and holds them.
    bool setEnabled(const QString &name, bool enable);
    // Deletes the queue, as a printer taken away from the spooler.
    bool removeQueue(const QString &name);

private:
    bool runTool(const QString &tool, const QStringList &arguments);
    QString logTail() const;

    QTemporaryDir dir;
    QProcess cupsd;
    quint16 port = 0;
    QString error;
};
