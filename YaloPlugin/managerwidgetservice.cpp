// The recognition service as a child process of the front end: its
// configuration file, start and restart, the readiness loop, and the replies
// of the service client that the hub handles.

#include <QDebug>
#include <QFileInfo>
#include <QMetaObject>
#include <QProcess>
#include <QTimer>
#include <QWidget>

#include "managerwidget.h"
#include "serviceconfig.h"
#include "servicereadiness.h"
#include "sqlite.h"
#include "utils.h"

namespace {

const QString serviceFolder = QStringLiteral("YALO_Service_gRPC/");
const QString serviceProgram = QStringLiteral("YALO_Service_gRPC/YALOService");
constexpr int restartDelayMs = 2000;
// The service is asked whether it is ready this long after it started.
constexpr int firstAskDelayMs = 100;

// Calls a request of the service client by name; the client is reached
// through its meta-object, like the hub's other parts.
bool callClient(QObject *client, const ServiceCall &call)
{
    if (!client)
        return false;
    const char *method = call.method.constData();
    const QVariant &value = call.argument;
    switch (value.userType()) {
    case QMetaType::UnknownType:
        return QMetaObject::invokeMethod(client, method, Qt::DirectConnection);
    case QMetaType::Bool:
        return QMetaObject::invokeMethod(client, method, Qt::DirectConnection, Q_ARG(bool, value.toBool()));
    case QMetaType::Int:
        return QMetaObject::invokeMethod(client, method, Qt::DirectConnection, Q_ARG(int, value.toInt()));
    case QMetaType::QString:
        return QMetaObject::invokeMethod(client, method, Qt::DirectConnection, Q_ARG(QString, value.toString()));
    case QMetaType::QStringList:
        return QMetaObject::invokeMethod(client, method, Qt::DirectConnection,
                                         Q_ARG(QStringList, value.toStringList()));
    default:
        return false;
    }
}

QStringList clientList(QObject *client, const char *method)
{
    QStringList list;
    if (client)
        QMetaObject::invokeMethod(client, method, Qt::DirectConnection, Q_RETURN_ARG(QStringList, list));
    return list;
}

// A product name names a picture file only when it is a plain file name.
bool isPlainFileName(const QString &name)
{
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'))
           && name != QLatin1String(".") && name != QLatin1String("..");
}

} // namespace

ServiceReadiness *ManagerWidget::getServiceReadiness()
{
    if (!serviceReadiness) {
        serviceReadiness = new ServiceReadiness(this);
        connect(serviceReadiness, &ServiceReadiness::askAgain, this,
                [this] { callClient(httpThread, {"requestDetails", {}}); });
        connect(serviceReadiness, &ServiceReadiness::failed, this, [this] { emit initResult(false); });
        connect(serviceReadiness, &ServiceReadiness::ready, this, [this] {
            const QList<ServiceCall> calls = ServiceReadiness::followUpRequests(
                readSetting(QStringLiteral("ai_set"), QStringLiteral("lan_sycn")),
                readSetting(QStringLiteral("weight_set"), QStringLiteral("scale_type")),
                readSetting(QStringLiteral("weight_set"), QStringLiteral("scale_unit")));
            for (const ServiceCall &call : calls)
                callClient(httpThread, call);
            emit initResult(true);
        });
    }
    return serviceReadiness;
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
    connect(process, &QProcess::started, this, [this, process] {
        QTimer::singleShot(firstAskDelayMs, Qt::PreciseTimer, process, [this] {
            if (quitting)
                return;
            getServiceReadiness()->asked();
            callClient(httpThread, {"requestDetails", {}});
        });
    });

    if (!restart && !serviceRepliesConnected && httpThread) {
        serviceRepliesConnected = true;
        getServiceReadiness();
        connect(httpThread, SIGNAL(initReply(int)), this, SLOT(initReplySlot(int)));
        connect(httpThread, SIGNAL(getProductIconOnlineReply(QStringList &, QString &, QString &, QString &)), this,
                SLOT(productIconOnlineSlot(QStringList &, QString &, QString &, QString &)));
        connect(httpThread, SIGNAL(scaleTransOpen(bool)), this, SLOT(scaleTransOpenSlot(bool)));
        connect(httpThread, SIGNAL(scaleTransType()), this, SLOT(scaleTransTypeSlot()));
        // A question asked before the service listens gets no answer at all.
        connect(httpThread, SIGNAL(serviceConnectError(bool)), serviceReadiness, SLOT(connectError(bool)));
    }

    process->start(QIODevice::ReadWrite);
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
    callClient(httpThread, {"requestScaleProtocols", QString()});
    callClient(httpThread, {"requestScaleProtocols", QStringLiteral("en")});
}

void ManagerWidget::scaleTransTypeSlot()
{
    if (!clientList(httpThread, "scaleProtocolCodes").isEmpty() && !clientList(httpThread, "scaleProtocolNames").isEmpty())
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
    if (!iconPathList.isEmpty())
        sqLite->updateSqlValue(where, QStringLiteral("tp = ?"), QStringLiteral("pr"), {iconPathList.first(), id});
    // A picture the clerk saved for the product wins over one found online.
    const QString saved = QStringLiteral("CustomPic/%1.png").arg(productName);
    if (isPlainFileName(productName) && QFileInfo::exists(QStringLiteral("img/") + saved))
        sqLite->updateSqlValue(where, QStringLiteral("tp = ?"), QStringLiteral("pr"), {saved, id});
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
    if (!codes.isEmpty())
        callClient(httpThread, {"requestFilterSkus", codes});
}
