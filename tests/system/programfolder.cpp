/*
 * Lays out the front end in a temporary folder, fills its store and camera pictures, runs it as a
 * child process with its own ports and environment, and ends it along with its service. Callers
 * lay out first, then edit the store and add products while the program is not running, then start
 * it, wait for the service, and teach it through showOnCamera and learn. Every service call goes
 * through serviceGet on the port in ports[0], which yields an empty array for any non-200 reply,
 * so emptiness is the one failure signal. stop, also run by the destructor, ends the program and
 * then anything still running from this folder.
 */
#include "programfolder.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QMap>
#include <QEventLoop>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>

#include <csignal>
#include <sys/types.h>

#include "onnxtestmodel.h"
#include "serviceprocess.h"
#include "sqlite.h"

namespace {

// A pause that keeps the event loop turning.
void settle(int ms)
{
    // The timer quits this local loop after ms milliseconds, and queued events, timers and socket
    // signals keep being delivered meanwhile, unlike a plain sleep.
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

ProgramFolder::ProgramFolder()
{
    // Each of the seven ports is picked once, at construction, and keeps its number for every
    // later start and service call in this folder.
    for (quint16 &port : ports)
        port = ServiceProcess::freePort();
}

ProgramFolder::~ProgramFolder()
{
    stop();
}

bool ProgramFolder::layOut()
{
    // An unset YALO_BUILD_DIR gives an empty path, which QDir takes as the current folder, so the
    // check then looks for bin/ there.
    const QDir build(qEnvironmentVariable("YALO_BUILD_DIR"));
    if (!QFile::exists(build.filePath(QStringLiteral("bin/YaloPlugin")))
        || !QFile::exists(build.filePath(QStringLiteral("bin/YALOService")))) {
        error = QStringLiteral("YaloPlugin or YALOService is not built in ") + build.path();
        return false;
    }
    // The layout of scripts/run: programs copied, so that each finds its own
    // folder as the program folder, with the libraries they load beside them.
    QProcess layout;
    // The script gets the build folder and this temporary folder as its arguments and is itself
    // found under YALO_SOURCE_DIR.
    layout.start(QStringLiteral("bash"), {qEnvironmentVariable("YALO_SOURCE_DIR") + QStringLiteral("/scripts/layout"),
                                          build.path(), dir.path()});
    // A timeout after two minutes, a crash or a non-zero exit all fail, with the script's standard
    // error as the message.
    if (!layout.waitForFinished(120000) || layout.exitStatus() != QProcess::NormalExit || layout.exitCode() != 0) {
        error = QStringLiteral("scripts/layout failed: ") + QString::fromLocal8Bit(layout.readAllStandardError());
        return false;
    }
    // The model is written after the copy, into the service folder the script laid out, and its
    // parent folder is made first in case it is missing.
    const QString modelFile = filePath(QStringLiteral("YALO_Service_gRPC/fresh_docker_pipe/trained_models/retrieval_v11.onnx"));
    QDir().mkpath(QFileInfo(modelFile).path());
    // An empty string means the model was written; any other text is the reason it was not, and
    // becomes the error.
    const QString model = makeOnnxModel(QStringLiteral("conv"), modelFile);
    if (!model.isEmpty()) {
        error = QStringLiteral("no model: ") + model;
        return false;
    }
    // These are the folders that start's environment, portsFolder and cameraFolder point at;
    // mkpath leaves existing ones alone.
    for (const QString &folder : {QStringLiteral("cameras/camera0"), QStringLiteral("ports"), QStringLiteral("img"),
                                  QStringLiteral("tmp"), QStringLiteral("home/.config")})
        QDir(dir.path()).mkpath(folder);
    return true;
}

void ProgramFolder::editStore(const std::function<void(SqLite &)> &edit)
{
    // The store is opened relative to the current folder, so the current folder is switched to the
    // program folder for the edit and restored afterwards.
    const QString previous = QDir::currentPath();
    QDir::setCurrent(dir.path());
    {
        // The inner scope destroys the SqLite object before its "sqlite" connection is removed, so
        // nothing still holds the connection when removeDatabase runs.
        SqLite store;
        edit(store);
    }
    QSqlDatabase::removeDatabase(QStringLiteral("sqlite"));
    QDir::setCurrent(previous);
}

void ProgramFolder::addProduct(const QString &code, const QString &name, double price, const QString &unit,
                               const QColor &colour)
{
    // A solid 160×160 picture named after the code; the tile it becomes can be found on screen by
    // this colour.
    QImage picture(160, 160, QImage::Format_RGB32);
    picture.fill(colour);
    picture.save(filePath(QStringLiteral("img/%1.png").arg(code)));
    editStore([&](SqLite &store) {
        // One row in pr: the code fills both bh and plu, the picture's file name goes in tp, and
        // the other columns get fixed values.
        store.insertSqlValue(QStringLiteral("bh,plu,mc,lsj,dw,tp,jzfs,zt"),
                             {code, code, name, price, unit, code + QStringLiteral(".png"), QStringLiteral("称重"),
                              QStringLiteral("1")},
                             QStringLiteral("pr"));
    });
}

bool ProgramFolder::start(const QString &display, const QProcessEnvironment &extra)
{
    // Inherited platform, ports-folder and Wayland settings are dropped so the test's own session
    // cannot leak into the program; extra is applied last and overrides anything set here.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const QString &inherited : {QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("YALO_PORTS_DIR"),
                                     QStringLiteral("WAYLAND_DISPLAY")})
        environment.remove(inherited);
    const auto set = [&environment](const char *key, const QString &value) {
        environment.insert(QString::fromLatin1(key), value);
    };
    set("DISPLAY", display);
    set("QT_QPA_PLATFORM", QStringLiteral("xcb"));
    // Single-instance names (local server, shared memory) live in the
    // temporary folder: this program's own.
    set("TMPDIR", filePath(QStringLiteral("tmp")));
    set("HOME", filePath(QStringLiteral("home")));
    set("XDG_CONFIG_HOME", filePath(QStringLiteral("home/.config")));
    set("YALO_SERVICE_PORT", QString::number(ports[0]));
    set("YALO_SERVICE_WS_PORT", QString::number(ports[1]));
    set("YALO_SCALE_TCP_PORTS", QString::number(ports[2]));
    set("YALO_SCALE_UDP_PORTS", QStringLiteral("0,0"));
    set("YALO_SCALE_BIND_ADDRESS", QStringLiteral("127.0.0.1"));
    set("YALO_SYNC_PORT", QString::number(ports[3]));
    set("YALO_POS_PORT", QString::number(ports[4]));
    set("YALO_POS_REPLY_PORT", QString::number(ports[5]));
    // A suffix made from this test process and its service port, e.g. pid 4242 and port 50000 give
    // "-road-4242-50000", keeping input keys and the service instance name apart between runs.
    const QString own = QStringLiteral("-road-%1-%2").arg(QCoreApplication::applicationPid()).arg(ports[0]);
    set("YALO_SENDINPUT_KEY_SUFFIX", own);
    set("YALO_SERVICE_INSTANCE", QStringLiteral("YALOService") + own);
    set("YALO_CAMERA_FOLDERS", cameraFolder());
    for (const QString &key : extra.keys())
        environment.insert(key, extra.value(key));

    program.setProcessEnvironment(environment);
    program.setWorkingDirectory(dir.path());
    program.setProgram(filePath(QStringLiteral("YaloPlugin")));
    // Standard error is merged into standard output and appended to program.log, which logTail
    // reads back; appending keeps the log of an earlier start in the same folder.
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.setStandardOutputFile(filePath(QStringLiteral("program.log")), QIODevice::Append);
    program.start();
    // Only the launch is awaited here; readiness is checked later by waitForService.
    if (!program.waitForStarted(20000)) {
        error = program.errorString();
        return false;
    }
    return true;
}

QByteArray ProgramFolder::serviceGet(const QString &path, int timeoutMs) const
{
    const ServiceProcess::Reply reply = ServiceProcess::getUrl(
        QStringLiteral("http://127.0.0.1:%1/yalo/%2").arg(ports[0]).arg(path), timeoutMs);
    return reply.status == 200 ? reply.body : QByteArray();
}

bool ProgramFolder::waitForService(int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    // The wait ends early once the program has exited; each poll waits up to 3 s for an answer and
    // then pauses 200 ms.
    while (!deadline.hasExpired() && isRunning()) {
        if (!serviceGet(QStringLiteral("sys/details"), 3000).isEmpty())
            return true;
        settle(200);
    }
    return false;
}

// ++pictures numbers the files 0001.png, 0002.png and so on, four digits wide, so name order
// matches call order up to 9999.
bool ProgramFolder::showOnCamera(const QImage &picture)
{
    // The camera shows the file whose name sorts last.
    return picture.save(QDir(cameraFolder()).filePath(QStringLiteral("%1.png").arg(++pictures, 4, 10, QLatin1Char('0'))));
}

bool ProgramFolder::learn(const QString &code, const QString &name)
{
    // Without "top" the service keeps the picture for learning.
    const QJsonObject seen = QJsonDocument::fromJson(serviceGet(QStringLiteral("ai/recognition"))).object();
    // A code other than 1, including the 0 that an empty or unparsable reply gives, means nothing
    // was recognised, so learning is not tried.
    if (seen.value(QStringLiteral("code")).toInt() != 1)
        return false;
    // The code and name are percent-encoded into the query, so names with spaces or non-ASCII text
    // reach the service intact.
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("sku_id"), code);
    query.addQueryItem(QStringLiteral("productname"), name);
    const QJsonObject learned = QJsonDocument::fromJson(
        serviceGet(QStringLiteral("ai/gallery/learn?") + query.toString(QUrl::FullyEncoded))).object();
    return learned.value(QStringLiteral("code")).toInt() == 1;
}

void ProgramFolder::stop()
{
    if (isRunning()) {
        // A stop request from outside: the program shuts down in order and
        // ends its service.
        program.terminate();
        // Allows a minute for the orderly shutdown, then kills the process and waits ten more
        // seconds for it to end.
        if (!program.waitForFinished(60000)) {
            program.kill();
            program.waitForFinished(10000);
        }
    }
    // Runs even when the program was not running, so a service left over from an earlier start is
    // still ended.
    endService();
}

void ProgramFolder::endService()
{
    // A service the program could not end is asked to; then whatever still
    // runs this folder's service or keyboard-input program is ended by its
    // process id.
    if (!serviceGet(QStringLiteral("sys/details"), 2000).isEmpty()) {
        // The reply to the exit request is ignored; the loop then polls sys/details for up to 20 s
        // until it stops answering.
        serviceGet(QStringLiteral("sys/exit"), 5000);
        const QDeadlineTimer deadline(20000);
        while (!deadline.hasExpired() && !serviceGet(QStringLiteral("sys/details"), 1000).isEmpty())
            settle(200);
    }
    // Canonical paths resolve symlinks so that they compare equal to /proc/<pid>/exe targets; a
    // missing file gives an empty path, which the non-empty check below keeps from matching.
    const QStringList programs{
        QFileInfo(filePath(QStringLiteral("YALO_Service_gRPC/YALOService"))).canonicalFilePath(),
        QFileInfo(filePath(QStringLiteral("sendinput"))).canonicalFilePath()};
    // Non-numeric /proc entries are skipped, and processes whose exe link cannot be read give an
    // empty target.
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool isPid = false;
        const int pid = entry.toInt(&isPid);
        if (!isPid)
            continue;
        const QString running = QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget();
        if (!running.isEmpty() && programs.contains(running))
            ::kill(pid_t(pid), SIGKILL);
    }
}

QString ProgramFolder::logTail(int lines) const
{
    auto tail = [lines](const QString &path) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return QString();
        const QStringList all = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
        return all.mid(qMax(0, all.size() - lines)).join(QLatin1Char('\n'));
    };
    // The first line says whether the front end is still running or with which exit code it ended.
    QString text = isRunning() ? QStringLiteral("[front end running]\n")
                               : QStringLiteral("[front end ended, exit code %1]\n").arg(program.exitCode());
    text += tail(filePath(QStringLiteral("program.log")));
    // The front end's and the service's own logs: the newest file of each folder.
    QMap<QString, QFileInfo> newest;
    QDirIterator logs(filePath(QStringLiteral("YALO_Service_gRPC/YALOLog")), QDir::Files, QDirIterator::Subdirectories);
    while (logs.hasNext()) {
        const QFileInfo info(logs.next());
        QFileInfo &kept = newest[info.path()];
        // A default QFileInfo has an empty path, which marks a folder that is seen for the first
        // time.
        if (kept.filePath().isEmpty() || info.lastModified() > kept.lastModified())
            kept = info;
    }
    for (const QFileInfo &info : newest)
        text += QStringLiteral("\n--- %1\n").arg(info.fileName()) + tail(info.filePath());
    return text;
}
