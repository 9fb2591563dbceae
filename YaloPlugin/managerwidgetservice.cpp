// The recognition service as a child process of the front end: its
// configuration file, start and restart, the readiness loop, and the replies
// of the service client that the hub handles.

#include <QDebug>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>
#include <QWidget>

#include "crashreport.h"
#include "managerwidget.h"
#include "productpicture.h"
#include "requestkind.h"
#include "serviceconfig.h"
#include "servicereadiness.h"
#include "sqlite.h"
#include "utils.h"
#include "yalohttpthread.h"

namespace {

const QString serviceFolder = QStringLiteral("YALO_Service_gRPC/");
const QString serviceProgram = QStringLiteral("YALO_Service_gRPC/YALOService");
constexpr int restartDelayMs = 2000;
// The service is asked whether it is ready this long after it started.
constexpr int firstAskDelayMs = 100;

} // namespace

ServiceReadiness *ManagerWidget::getServiceReadiness()
{
    if (!serviceReadiness) {
        serviceReadiness = new ServiceReadiness(this);
        connect(serviceReadiness, &ServiceReadiness::askAgain, this, [this] {
            if (!quitting && httpThread)
                httpThread->requestDetails();
        });
        connect(serviceReadiness, &ServiceReadiness::failed, this, [this] { emit initResult(false); });
        connect(serviceReadiness, &ServiceReadiness::ready, this, [this] {
            sendFollowUpRequests();
            emit initResult(true);
        });
    }
    return serviceReadiness;
}

void ManagerWidget::sendFollowUpRequests()
{
    if (!httpThread)
        return;
    const ServiceReadiness::FollowUp followUp = ServiceReadiness::followUp(
        readSetting(QStringLiteral("ai_set"), QStringLiteral("lan_sycn")),
        readSetting(QStringLiteral("weight_set"), QStringLiteral("scale_type")),
        readSetting(QStringLiteral("weight_set"), QStringLiteral("scale_unit")));
    httpThread->requestVersion();
    httpThread->requestCameraList();
    httpThread->requestCropArea();
    httpThread->requestUpgradeInfo(false);
    httpThread->requestBatchLearnProgress();
    if (followUp.syncOnLearn) {
        // A service that refuses to pass learned data on does not: the
        // setting then says what it does. No answer changes nothing.
        httpThread->whenAnswered(httpThread->requestSyncOnLearn(1), this, [this](const ServiceAnswer &answer) {
            if (answer.state != ServiceAnswer::Refused)
                return;
            qWarning() << "LAN sync of learned data refused by the service:" << YaloHttpThread::failureText(answer);
            if (!sqLite
                || !sqLite->setKeyValue(QStringLiteral("k = 'ai_set'"), QStringLiteral("lan_sycn"), QStringLiteral("0")))
                qWarning() << "LAN sync setting not turned off in the store; the service is asked again at its next start";
        });
    }
    httpThread->requestScaleOpen(followUp.scaleOpenUnit);
}

void ManagerWidget::startService(bool restart)
{
    // A restart that comes due after shut-down began starts nothing.
    if (quitting)
        return;

    ServiceConfig::writeVersion(ServiceConfig::defaultPath(), getVersion());

    if (serviceProcess) {
        serviceProcess->disconnect(this);
        serviceProcess->deleteLater();
    }
    auto *process = new QProcess(this);
    serviceProcess = process;
    process->setWorkingDirectory(serviceFolder);
    process->setProgram(QFileInfo(serviceProgram).absoluteFilePath());
    // The service's output goes where ours goes instead of piling up unread.
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    connect(process, &QProcess::stateChanged, this, &ManagerWidget::stateChangedSlot);
    // Starting does not block the GUI thread: readiness is asked for once the
    // process runs.
    auto askReadiness = [this, process] {
        QTimer::singleShot(firstAskDelayMs, Qt::PreciseTimer, process, [this] {
            if (quitting)
                return;
            getServiceReadiness()->asked();
            if (httpThread)
                httpThread->requestDetails();
        });
    };
    connect(process, &QProcess::started, this, askReadiness);
    // A program that cannot be started (missing, not executable) is asked
    // about like a silent service: the windows show the failure after the
    // same tries, and the asking and the restarts go on.
    connect(process, &QProcess::errorOccurred, this, [askReadiness](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            askReadiness();
    });

    if (!restart && !serviceRepliesConnected && httpThread) {
        serviceRepliesConnected = true;
        getServiceReadiness();
        connect(httpThread, &YaloHttpThread::initReply, this, &ManagerWidget::initReplySlot);
        connect(httpThread, &YaloHttpThread::getProductIconOnlineReply, this, &ManagerWidget::productIconOnlineSlot);
        connect(httpThread, &YaloHttpThread::scaleTransOpen, this, &ManagerWidget::scaleTransOpenSlot);
        connect(httpThread, &YaloHttpThread::scaleTransType, this, &ManagerWidget::scaleTransTypeSlot);
        // A readiness question asked before the service listens gets no answer
        // at all. Only that question counts: the windows' own requests that
        // fail while the service starts must not use up its tries.
        connect(httpThread, &YaloHttpThread::requestFailed, serviceReadiness, [this](int kind) {
            if (kind == KindDetails)
                serviceReadiness->connectError(false);
        });
    }

    process->start(QIODevice::ReadWrite);
    // A crash of the front end ends the service with it: watched from the
    // fork on, so that no crash falls between the start and its signal.
    const qint64 pid = process->processId();
    if (pid > 0) {
        CrashReport::watchChild(pid);
        auto forget = [pid] { CrashReport::forgetChild(pid); };
        connect(process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), process, forget);
        connect(process, &QProcess::errorOccurred, process, [forget](QProcess::ProcessError error) {
            if (error == QProcess::FailedToStart)
                forget();
        });
    }
}

void ManagerWidget::stateChangedSlot(QProcess::ProcessState state)
{
    if (quitting || state != QProcess::NotRunning)
        return;
    qDebug() << "restart service";
    QTimer::singleShot(restartDelayMs, Qt::CoarseTimer, this, [this] { startService(true); });
}

void ManagerWidget::initReplySlot(int code)
{
    getServiceReadiness()->handleReply(code);
}

void ManagerWidget::scaleTransOpenSlot(bool ok)
{
    if (!ok) {
        qDebug() << "open scale trans failed";
        return;
    }
    if (!httpThread)
        return;
    httpThread->requestScaleProtocols(QString());
    httpThread->requestScaleProtocols(QStringLiteral("en"));
}

void ManagerWidget::scaleTransTypeSlot()
{
    if (httpThread && !httpThread->scaleProtocolCodes().isEmpty() && !httpThread->scaleProtocolNames().isEmpty())
        emit signal_set_scale_trans_type();
}

void ManagerWidget::productIconOnlineSlot(QStringList &iconPathList, QString &productName,
                                          QString &productNameFiltered, QString &id)
{
    Q_UNUSED(productNameFiltered)
    if (!sqLite)
        return;
    // The code and the paths come from the service: bound, never spliced.
    const QString where = QStringLiteral("bh = ?");
    if (!iconPathList.isEmpty()
        && !sqLite->updateSqlValue(where, QStringLiteral("tp = ?"), QStringLiteral("pr"), {iconPathList.first(), id}))
        qWarning() << "online picture not stored for" << id;
    // A picture the clerk saved for the product wins over one found online.
    const QString saved = findCustomPicture(productName, id);
    if (!saved.isEmpty() && !sqLite->updateSqlValue(where, QStringLiteral("tp = ?"), QStringLiteral("pr"), {saved, id}))
        qWarning() << "saved picture not stored for" << id;
}

void ManagerWidget::filterAbsentProductCode()
{
    if (!sqLite)
        return;
    QStringList codes;
    for (const QList<QVariant> &row : sqLite->selectSqlValue(QStringLiteral("bh"), QString(), QStringLiteral("pr"))) {
        // An empty table reads as one empty row.
        const QString code = row.value(0).toString();
        if (!code.isEmpty())
            codes << code;
    }
    // The service forgets every code not sent: a catalogue read cut short
    // (a busy or failing store) would cost the learned data of the rest, so
    // only a read that holds every code is sent.
    const int stored = sqLite->countSqlValue(QStringLiteral("pr"), QStringLiteral("bh"), QStringLiteral("bh != ''"));
    if (stored != codes.size()) {
        qWarning() << "catalogue not read whole:" << codes.size() << "of" << stored << "codes; learned data kept";
        return;
    }
    if (!codes.isEmpty() && httpThread)
        httpThread->requestFilterSkus(codes);
}
