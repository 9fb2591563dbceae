#include "loghandler.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QTextCodec>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace {

const QString logFolder = QStringLiteral("./YALO_Service_gRPC/YALOLog/WinLog");
constexpr qint64 maxLogSize = 2097152;   // 2 MiB; a file of exactly this size is still used
constexpr int keptLogFiles = 10;

std::atomic<LogClock> logClock{nullptr};

QDateTime now()
{
    const LogClock clock = logClock.load();
    return clock ? clock() : QDateTime::currentDateTime();
}

// Created on the first message and never destroyed, so that messages sent
// while static objects are torn down still find it.
QMutex &logMutex()
{
    static QMutex *mutex = new QMutex;
    return *mutex;
}

QString newLogFile(const QDateTime &time)
{
    return QStringLiteral("%1/%2.log")
        .arg(logFolder, QStringLiteral("yalo_") + time.toString(QStringLiteral("yyyyMMdd_hhmmss")));
}

const char *typeTag(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg: return "Debug";
    case QtInfoMsg: return "Info";
    case QtWarningMsg: return "Warning";
    case QtCriticalMsg: return "Critical";
    case QtFatalMsg: return "Fatal";
    }
    return nullptr;
}

// Built by concatenation rather than QString::arg so that a "%1" inside a
// message or function name is kept as it is.
QString buildRecord(QtMsgType type, const QMessageLogContext &context, const QString &msg,
                    const QDateTime &time)
{
    const char *tag = typeTag(type);
    if (!tag)
        return {};
    QString file = QString::fromUtf8(context.file);
    const int separator = std::max(file.lastIndexOf(QLatin1Char('\\')), file.lastIndexOf(QLatin1Char('/')));
    if (separator >= 0)
        file = file.mid(separator + 1);
    QString record;
    record.reserve(msg.size() + file.size() + 96);
    record += QLatin1Char('[') + QLatin1String(tag) + QLatin1String("] [")
        + time.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz")) + QLatin1Char(' ')
        + file + QLatin1Char(' ') + QString::fromUtf8(context.function)
        + QLatin1String(" Line:") + QString::number(context.line) + QLatin1String("]: ")
        + msg + QLatin1Char('\n');
    return record;
}

} // namespace

QString logExcerpt(const QString &text, int maxBytes)
{
    const QByteArray bytes = text.toUtf8();
    if (bytes.size() <= maxBytes)
        return text;
    int cut = qMax(maxBytes, 0);
    // Back to the first byte of a character.
    while (cut > 0 && (quint8(bytes.at(cut)) & 0xC0) == 0x80)
        --cut;
    return QString::fromUtf8(bytes.left(cut)) + QStringLiteral("... (%1 bytes)").arg(bytes.size());
}

void setLogClock(LogClock clock)
{
    logClock.store(clock);
}

QString currentLogFile()
{
    const QDateTime time = now();
    QDir dir(logFolder);
    if (!dir.exists())
        QDir().mkpath(logFolder);

    QFileInfoList files = dir.entryInfoList({QStringLiteral("*.log")}, QDir::Files);
    // Newest first; files of the same time by name, so the choice is stable.
    std::sort(files.begin(), files.end(), [](const QFileInfo &a, const QFileInfo &b) {
        const QDateTime ta = a.lastModified();
        const QDateTime tb = b.lastModified();
        return ta != tb ? ta > tb : a.fileName() > b.fileName();
    });
    if (files.isEmpty())
        return newLogFile(time);

    // Files named for a later time than now (the clock was set back) are
    // set aside; renaming them out of "*.log" keeps them from use and deletion.
    const QString nowBase = QStringLiteral("yalo_") + time.toString(QStringLiteral("yyyyMMdd_hhmmss"));
    while (!files.isEmpty() && files.first().baseName() > nowBase) {
        const QString path = files.first().absoluteFilePath();
        QFile::rename(path, path + QStringLiteral(".error"));
        files.removeFirst();
    }
    if (files.isEmpty())
        return newLogFile(time);

    QString result;
    const QFileInfo &newest = files.first();
    const QString todayBase = QStringLiteral("yalo_") + time.toString(QStringLiteral("yyyyMMdd"));
    if (newest.baseName().startsWith(todayBase) && newest.size() <= maxLogSize)
        result = newest.absoluteFilePath();
    else
        result = newLogFile(time);

    for (int i = files.size() - 1; i >= keptLogFiles; --i)
        QFile::remove(files.at(i).absoluteFilePath());
    return result;
}

void messageOutput(QtMsgType type, const QMessageLogContext &context, const QString &msg)
{
    // A message raised while this thread writes a record would wait for the
    // lock it holds itself; it goes to standard error instead.
    static thread_local bool writing = false;
    if (writing) {
        std::fprintf(stderr, "%s\n", qPrintable(msg));
        return;
    }
    {
        QMutexLocker lock(&logMutex());
        writing = true;
        const QString record = buildRecord(type, context, msg, now());
        const QString path = currentLogFile();
        // Text files opened without a codec (the CSV transfer) read and
        // write UTF-8 from the first message on.
        QTextCodec::setCodecForLocale(QTextCodec::codecForName("UTF-8"));

        QFile file(path);
        const bool created = !file.exists();
        if (file.open(QIODevice::WriteOnly | QIODevice::Append)) {
            // Logs name products, shops and peers: their owner's alone.
            if (created)
                file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            if (!record.isEmpty())
                file.write(record.toUtf8() + "\r\n");
            file.flush();
            file.close();
        } else {
            // Nothing here may log through this handler: its lock is held.
            std::fprintf(stderr, "log file %s cannot be opened\n", qPrintable(path));
        }
        writing = false;
    }
    if (type == QtFatalMsg)
        std::abort();
}
