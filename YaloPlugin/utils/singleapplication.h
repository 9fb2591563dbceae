#pragma once

#include <QApplication>
#include <QSharedMemory>
#include <QString>

class QLocalServer;

// The program's application object; only one front end runs and the newest
// wins. A starting instance probes the local server named after the program
// file; when one answers, the start-up ends the older instance (its pid is
// in the shared memory "yalo_win_share") and takes over the server name.
class SingleApplication : public QApplication
{
    Q_OBJECT
public:
    SingleApplication(int &argc, char **argv);

    bool isRunning() const;
    // Ends the instance named in the shared memory, with the processes it
    // started, when that pid really runs this program and is not this
    // process or one of its ancestors.
    void killPreviousInstance();
    // Listens under the server name and publishes this process's id.
    void newLocalServer();

private slots:
    void newLocalConnection();

private:
    void initLocalConnection();

    bool running = false;
    QLocalServer *localServer = nullptr;
    QString serverName;
    int processId = 0;
    QSharedMemory sharedMemory;
};
