/*
 * Sets up crash reporting: a handler that writes a dump and a marker into the program folder and
 * can end registered child processes on a crash. A second marker in the current folder brackets
 * the making of the speech engine. At the next start, takePreviousCrash consumes both markers.
 * When the crash came while speech was being made, it switches speech off in the settings; it
 * returns the message for the clerk, or an empty text after a clean exit.
 */
#include "crashreport.h"

#include <QDir>
#include <QFile>

#include "crashhandler.h"
#include "sqlite.h"

namespace CrashReport {

QString dumpFile() { return QStringLiteral("crash.dmp"); }
QString markerFile() { return QStringLiteral("crash.marker"); }
QString ttsMarkerFile() { return QStringLiteral("tts.creating"); }

bool install(const QString &programFolder)
{
    CrashFiles files;
    // The folder is made absolute before it is handed on, so later changes of the current folder
    // do not move the crash files.
    files.folder = QDir(programFolder).absolutePath().toStdString();
    files.dumpName = dumpFile().toStdString();
    files.markerName = markerFile().toStdString();
    files.tag = "YaloPlugin";
    return CrashHandler::install(files);
}

void watchChild(qint64 pid)
{
    // Process ids of 0 and below are ignored; a failed registration only warns.
    if (pid > 0 && !CrashHandler::addChild(pid))
        qWarning("process %lld is not ended by a crash", static_cast<long long>(pid));
}

void forgetChild(qint64 pid)
{
    if (pid > 0)
        CrashHandler::removeChild(pid);
}

void beginTtsCreation()
{
    // Opening for writing creates an empty marker, closed when `marker` leaves scope. Call this
    // before the speech engine is made and endTtsCreation after it, so a crash in between leaves
    // the marker behind.
    QFile marker(ttsMarkerFile());
    marker.open(QIODevice::WriteOnly);
}

void endTtsCreation()
{
    QFile::remove(ttsMarkerFile());
}

QString takePreviousCrash(SqLite *store)
{
    std::string dumpPath;
    const bool crashed = CrashHandler::takeMarker(QDir::current().absoluteFilePath(markerFile()).toStdString(), &dumpPath);
    // The speech marker's presence is read before it is removed. It is removed whether or not
    // there was a crash, so a stale marker does not count next time.
    const bool inTts = QFile::exists(ttsMarkerFile());
    endTtsCreation();
    if (!crashed)
        return QString();

    // A crash without the speech marker only gets the general message, and the speech settings
    // stay as they are.
    if (!inTts)
        return QStringLiteral("软件异常退出，请尝试重启并通知技术人员。\n"
                              "Software exited abnormally, please try restarting and contact technical personnel");

    // The block and speech switched off go together: either alone leaves a
    // page that shows speech on while none is made, or a speech engine made
    // again at the next start.
    if (store
        && !store->setKeyValues(QStringLiteral("k = 'weight_set'"), {{QStringLiteral("speech"), QStringLiteral("0")}},
                                {{QStringLiteral("tts_status"), QStringLiteral("0")}}))
        qWarning("speech could not be switched off in the settings");
    return QStringLiteral(
        "TTS创建异常，请安装正版windows系统或使用工具修复，下次启动软件将不会创建TTS。\n"
        "如需重新开启，请在设置界面的【称重设置】->【其他设置】->【语音播报】中选择除【关闭】外的任意一项，重启软件即可。\n"
        "Error created TTS, please install the genuine window system or use tools to repair it. \n"
        "The next time the software is launched, TTS will not be created. \n"
        "If you need to restart it, please select any option except for [Disabled] in the [Weight] -> [Others] -> "
        "[TTS] settings on the settings interface, and restart the software.");
}

}
