#pragma once

#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <memory>

class QFile;
class QNetworkReply;

// Fetches one file over HTTP into a folder. The body goes to "<name>.part"
// and takes its real name only when complete, so a file of the real name is
// always a whole download. Every failure ends in sigDownloadFinished(false);
// only cancelDownload ends without a signal.
class DownloadTool : public QObject
{
    Q_OBJECT
public:
    // Redirects followed for one download before it counts as failed.
    static constexpr int maxRedirects = 10;
    // A transfer that receives nothing for this long fails, in ms.
    static constexpr int defaultTransferTimeout = 30000;

    DownloadTool(const QString &url, const QString &saveDir, QObject *parent = nullptr);
    ~DownloadTool() override;

    void startDownload();
    void cancelDownload();
    // Takes effect from the next request.
    void setTransferTimeout(int ms) { transferTimeout = ms; }

signals:
    // progress = bytesRead / totalBytes, a fraction; negative when the server
    // sends no length (totalBytes is then -1).
    void sigProgress(qint64 bytesRead, qint64 totalBytes, double progress);
    void sigDownloadFinished(bool status);

private slots:
    void httpFinished();
    void httpReadyRead();
    void networkReplyProgress(qint64 bytesRead, qint64 totalBytes);

private:
    void startRequest(const QUrl &url);
    std::unique_ptr<QFile> openFileForWrite(const QString &fileName);
    void fail();
    void dropReply();

    QString urlText;
    QString saveDir;
    QString fileName = QStringLiteral("tmp");
    QUrl url;
    QNetworkAccessManager manager;
    QPointer<QNetworkReply> reply;
    std::unique_ptr<QFile> file;
    bool requestAborted = false;
    bool writeFailed = false;
    int redirects = 0;
    int transferTimeout = defaultTransferTimeout;
    QString targetPath;   // the finished file; the body is written beside it
};
