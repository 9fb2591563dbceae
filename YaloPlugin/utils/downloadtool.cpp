#include "downloadtool.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace {

// Download addresses may carry tokens in their query.
QString loggedUrl(const QUrl &url)
{
    return url.toString(QUrl::RemoveQuery | QUrl::RemoveUserInfo | QUrl::RemoveFragment);
}

QString partPath(const QString &path)
{
    return path + QStringLiteral(".part");
}

} // namespace

DownloadTool::DownloadTool(const QString &url, const QString &saveDir, QObject *parent)
    : QObject(parent), urlText(url), saveDir(saveDir)
{
}

DownloadTool::~DownloadTool()
{
    dropReply();
}

// A reply still running is abandoned without reaching the slots.
void DownloadTool::dropReply()
{
    if (!reply)
        return;
    reply->disconnect(this);
    reply->abort();
    reply->deleteLater();
    reply = nullptr;
}

// Reported from the event loop, so callers see the outcome the same way
// whether the download failed at once or later.
void DownloadTool::fail()
{
    QTimer::singleShot(0, this, [this] { emit sigDownloadFinished(false); });
}

void DownloadTool::startDownload()
{
    dropReply();
    file.reset();

    const QUrl newUrl = QUrl::fromUserInput(urlText);
    if (!newUrl.isValid()) {
        qDebug() << QStringLiteral("Invalid URL: %1: %2").arg(loggedUrl(QUrl(urlText)), newUrl.errorString());
        fail();
        return;
    }

    // The name comes from outside: it must stay a plain name in the folder.
    QString name = newUrl.fileName();
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        name = fileName;
    if (saveDir.isEmpty())
        saveDir = QCoreApplication::applicationDirPath() + QStringLiteral("/download");
    if (!QFileInfo(saveDir).isDir() && !QDir().mkpath(saveDir)) {
        qDebug() << QStringLiteral("Unable to create the folder %1.").arg(QDir::toNativeSeparators(saveDir));
        fail();
        return;
    }

    targetPath = saveDir + QLatin1Char('/') + name;
    if (QFile::exists(targetPath))
        QFile::remove(targetPath);
    file = openFileForWrite(partPath(targetPath));
    if (!file) {
        fail();
        return;
    }
    redirects = 0;
    startRequest(newUrl);
}

void DownloadTool::cancelDownload()
{
    requestAborted = true;
    if (reply)
        reply->abort();
}

void DownloadTool::startRequest(const QUrl &requestUrl)
{
    url = requestUrl;
    requestAborted = false;
    writeFailed = false;
    QNetworkRequest request(url);
    // A server that stops sending ends the download as failed.
    request.setTransferTimeout(transferTimeout);
    reply = manager.get(request);
    connect(reply, &QNetworkReply::finished, this, &DownloadTool::httpFinished);
    connect(reply, &QIODevice::readyRead, this, &DownloadTool::httpReadyRead);
    connect(reply, &QNetworkReply::downloadProgress, this, &DownloadTool::networkReplyProgress);
    qDebug() << tr("Downloading %1...").arg(loggedUrl(url));
}

std::unique_ptr<QFile> DownloadTool::openFileForWrite(const QString &path)
{
    std::unique_ptr<QFile> opened(new QFile(path));
    // Unbuffered: what has arrived is on disk, also when the transfer stops.
    if (!opened->open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
        qDebug() << QStringLiteral("Unable to save the file %1: %2.")
                        .arg(QDir::toNativeSeparators(path), opened->errorString());
        return nullptr;
    }
    return opened;
}

void DownloadTool::httpReadyRead()
{
    if (!file || !reply)
        return;
    const QByteArray data = reply->readAll();
    if (file->write(data) != data.size()) {
        // Disk full or similar: the download cannot be whole.
        writeFailed = true;
        reply->abort();
    }
}

void DownloadTool::networkReplyProgress(qint64 bytesRead, qint64 totalBytes)
{
    const double progress = totalBytes != 0 ? double(bytesRead) / double(totalBytes) : 0.0;
    emit sigProgress(bytesRead, totalBytes, progress);
    qDebug() << QStringLiteral("%1%    %2MB/%3MB")
                    .arg(progress * 100, 0, 'f', 2)
                    .arg(bytesRead / 1048576.0, 0, 'f', 2)
                    .arg(totalBytes / 1048576.0, 0, 'f', 2);
}

void DownloadTool::httpFinished()
{
    QNetworkReply *finished = reply;
    reply = nullptr;
    if (!finished)
        return;
    finished->deleteLater();

    QString partFile;
    if (file) {
        partFile = file->fileName();
        if (!file->flush())
            writeFailed = true;
        file->close();
        file.reset();
    }
    if (requestAborted)
        return;

    if (finished->error() != QNetworkReply::NoError || writeFailed) {
        QFile::remove(partFile);
        QString text = writeFailed ? QStringLiteral("the file could not be written") : finished->errorString();
        text.replace(finished->url().toString(), loggedUrl(finished->url()));
        emit sigDownloadFinished(false);
        qDebug() << QStringLiteral("Download failed: %1.").arg(text);
        return;
    }

    const QVariant redirectionTarget = finished->attribute(QNetworkRequest::RedirectionTargetAttribute);
    if (!redirectionTarget.isNull()) {
        const QUrl redirectedUrl = url.resolved(redirectionTarget.toUrl());
        // A redirect may not lead to a local file or another scheme, and a
        // loop of redirects ends.
        const bool web = redirectedUrl.scheme() == QLatin1String("http")
            || redirectedUrl.scheme() == QLatin1String("https");
        if (!web || ++redirects > maxRedirects) {
            QFile::remove(partFile);
            emit sigDownloadFinished(false);
            qDebug() << QStringLiteral("Download failed: redirect to %1 refused.").arg(loggedUrl(redirectedUrl));
            return;
        }
        file = openFileForWrite(partFile);
        if (!file) {
            emit sigDownloadFinished(false);
            return;
        }
        startRequest(redirectedUrl);
        return;
    }

    QFile::remove(targetPath);
    if (!QFile::rename(partFile, targetPath)) {
        QFile::remove(partFile);
        emit sigDownloadFinished(false);
        qDebug() << QStringLiteral("Download failed: %1 cannot be stored.").arg(QDir::toNativeSeparators(targetPath));
        return;
    }
    const QFileInfo stored(targetPath);
    emit sigDownloadFinished(true);
    qDebug() << tr("Downloaded %1 bytes to %2 in %3")
                    .arg(stored.size())
                    .arg(QDir::toNativeSeparators(stored.absolutePath()), stored.fileName());
    qDebug() << "Finished";
}
