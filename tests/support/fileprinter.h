#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTcpServer>

class QTcpSocket;

// A raw network printer on loopback (the AppSocket protocol CUPS's socket
// device speaks): every connection is one job, saved as a file in folder.
class FilePrinter : public QObject
{
    Q_OBJECT
public:
    explicit FilePrinter(const QString &folder, QObject *parent = nullptr);

    bool listen();
    QString deviceUri() const;

    int jobCount() const { return files.size(); }
    QString jobFile(int index) const { return files.value(index); }
    QByteArray job(int index) const;
    // Runs the event loop until count jobs have arrived or the time is up.
    bool waitForJobs(int count, int timeoutMs = 20000);

signals:
    void jobReceived(int index);

private:
    void takeConnection();
    void finishJob(QTcpSocket *socket);

    QString folder;
    QTcpServer server;
    QHash<QTcpSocket *, QByteArray> receiving;
    QStringList files;
};
