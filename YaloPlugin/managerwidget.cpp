#include "managerwidget.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QMetaObject>
#include <QProcess>
#include <QTextToSpeech>
#include <QThread>
#include <QTimer>
#include <QTranslator>
#include <QWidget>

#include "barcodeoutput.h"
#include "crashreport.h"
#include "httpclient.h"
#include "floatingwidget.h"
#include "hubparts.h"
#include "presettare.h"
#include "scaledivision.h"
#include "seennotice.h"
#include "settingwidget.h"
#include "programlauncher.h"
#include "shellservices.h"
#include "sqlite.h"
#include "trayicon.h"
#include "utils.h"
#include "yalohttpthread.h"
#include "yalolabelprinter.h"

namespace {

const QString systemRow = QStringLiteral("k = 'system_set'");

// How long shut-down waits for the scale reader to finish its read loop.
constexpr int serialStopWaitMs = 5000;
// How long the recognition service may take to exit when asked to.
constexpr int serviceStopMs = 10000;


// The service's address on loopback.
QString servicePortUrl(const QString &path)
{
    return QStringLiteral("http://127.0.0.1:%1/yalo/%2").arg(YaloHttpThread::defaultServicePort()).arg(path);
}

int intOr(const QString &text, int fallback)
{
    return text.isEmpty() ? fallback : text.toInt();
}

} // namespace

ManagerWidget::ManagerWidget()
    : translator(new QTranslator(this))
{
    HubInterface::setInstance(this);
}

ManagerWidget *ManagerWidget::instance()
{
    // Created on first use and kept for the whole run; it has no parent.
    static ManagerWidget *hub = new ManagerWidget;
    return hub;
}

void ManagerWidget::init()
{
    ShellServices::raisePriority();
    initStyleSheet();
    checkImageDir();
    sqLite = new SqLite;

    const QStringList print = sqLite->selectKeyValues(
        {QStringLiteral("printerName"), QStringLiteral("printerType"), QStringLiteral("printerMode"),
         QStringLiteral("printerSpeed"), QStringLiteral("printerDensity")},
        QStringLiteral("v"), QStringLiteral("k = 'print_set'"), QStringLiteral("db"));
    printer = new YaloLabelPrinter(print.value(0), print.value(1).toInt(), print.value(2).toInt(),
                                        print.value(3).toInt(), print.value(4).toInt());

    checkVersion();

    const QString tts = sqLite->selectSqlValue(QStringLiteral("v"), QStringLiteral("k = 'tts_status'"),
                                               QStringLiteral("db"))
                            .value(0)
                            .value(0)
                            .toString();
    if ((tts.isEmpty() || tts.toInt() != 0) && QTextToSpeech::availableEngines().isEmpty()) {
        // No speech plug-in installed: the engine would only complain.
        qInfo() << "no speech engine: announcements are silent";
    } else if (tts.isEmpty() || tts.toInt() != 0) {
        // Cleared while the engine is made: a crash there switches speech off.
        ttsReady = false;
        CrashReport::beginTtsCreation();
        textToSpeech = new QTextToSpeech;
        textToSpeech->setVolume(1.0);
        CrashReport::endTtsCreation();
        ttsReady = true;
    }

    if (hubParts().createHttpThread)
        httpThread = hubParts().createHttpThread();
    loadLanguage();
    if (hubParts().createSyncListener)
        syncListener = hubParts().createSyncListener();
    if (hubParts().createFetching)
        fetching = hubParts().createFetching();
    initBarcodeFormat();
    if (hubParts().createSendInput)
        posLink = hubParts().createSendInput();

    mode = intOr(readSetting(QStringLiteral("system_set"), QStringLiteral("pluginMode")), 0);
    createMainWindows(true, false);

    loadApplyLabel();
    newTrayIcon();
    applyScaleReader();

    QTimer::singleShot(1000, Qt::PreciseTimer, this, [this] {
        createSettingWidget();
        startSendInput();
    });

    // A service left running by an earlier front end is asked to exit before
    // ours starts. The request object lives until its answer or time-out, so
    // that the request really leaves; the answer itself does not matter.
    Http *exitRequest = new Http;
    auto done = [exitRequest] { exitRequest->deleteLater(); };
    exitRequest->get(servicePortUrl(QStringLiteral("sys/exit")), [done](const QString &) { done(); }, done);

    QTimer::singleShot(2000, Qt::CoarseTimer, this, [this] {
        // Not while the day's backup still waits to copy the service's database.
        if (backupWaiting)
            serviceStartWaiting = true;
        else
            startService(false);
    });

    showMainWidget();
    if (!print.value(0).isEmpty() && !printer->isPrinterOpen()) {
        // The stored printer is gone or refused: told once, over the front window.
        qWarning() << "stored printer not opened:" << print.value(0);
        if (QWidget *front = mode == 1 ? scaleWidget() : mainWidget())
            showNotice(front, QCoreApplication::translate("SettingWidget", "打印机连接失败"), true);
    }
    removeOldDll();
    backupWhenOldServiceEnded();
    tellRestoreFailure();
}

void ManagerWidget::uninit()
{
    quitting = true;
    if (posLink)
        posLink->sendQuitCommand();
    if (httpThread)
        httpThread->requestExit();
    stopSerialThread();
    QThread::msleep(1000);
    if (serviceProcess) {
        serviceProcess->close();
        delete serviceProcess;
        serviceProcess = nullptr;
    }
    delete printer;
    printer = nullptr;
    deleteObject(syncListener);
    deleteObject(fetching);
    deleteMainWindows();
    deleteObject(posLink);
    deleteObject(showedSettingWidget);
    delete trayIcon;
    trayIcon = nullptr;
    if (restoreRequested)
        restoreBackup();
}

void ManagerWidget::checkImageDir()
{
    for (const QString &folder : {QStringLiteral("img"), QStringLiteral("img/CustomPic")}) {
        if (QDir(folder).exists())
            continue;
        const bool made = QDir().mkpath(folder);
        qDebug().noquote() << QStringLiteral("create %1 directory").arg(folder) << (made ? "success" : "falied");
    }
}

// ---- scale reader ------------------------------------------------------------

void ManagerWidget::applyScaleReader()
{
    // A reader once stopped opens nothing again: a new one takes its place,
    // and the windows ask the hub for the reader each time they use it.
    stopSerialThread();
    startSerialThread();
}

void ManagerWidget::startSerialThread()
{
    if (serialThread || !hubParts().createSerialThread)
        return;
    const QStringList scale = sqLite->selectKeyValues(
        {QStringLiteral("cur_scale_type"), QStringLiteral("cur_scale_port"), QStringLiteral("cur_scale_baud")},
        QStringLiteral("v"), systemRow, QStringLiteral("db"));
    const QString port = scale.value(1).isEmpty() ? QStringLiteral("COM2") : scale.value(1);
    serialThread = hubParts().createSerialThread(scale.value(0), port, intOr(scale.value(2), 9600));
    if (!serialThread)
        return;

    if (mode == 1) {
        connectScaleReadings(scaleFront);
    } else {
        connectScaleReadings(panel);
        connectScaleReadings(launcher);
    }

    const QStringList weight = sqLite->selectKeyValues(
        {QStringLiteral("decimal_type"), QStringLiteral("preset_tare"), QStringLiteral("show_unit"),
         QStringLiteral("max_weight")},
        QStringLiteral("v"), QStringLiteral("k = 'weight_set'"), QStringLiteral("db"));
    // The division the windows show, grams included, from the first reading.
    serialThread->setDecimalType(ScaleDivision::readerDecimals(weight.value(2), weight.value(0)));
    // The preset tare is stored in grams; the reader takes kilograms.
    serialThread->setPresetTare(PresetTare::storedKilograms(weight.value(1), weight.value(3)));
    const QString recWeight = readSetting(QStringLiteral("ai_set"), QStringLiteral("rec_weight"));
    serialThread->setRecWeight(SerialThread::recWeightGrams(recWeight));

    // With the POS as trigger the weight comes over the network: the reader
    // is held stopped, so that no watchdog's restart takes the port.
    if (g_triggerMode != WeightTrigger) {
        serialThread->setRunRet(0);
        return;
    }
    serialThread->start();
    // The window's watchdog watches the reader that runs now: one that
    // cannot read is told and restarted as at a start.
    if (mode == 1) {
        if (scaleFront)
            scaleFront->watchScaleReader();
    } else if (panel) {
        panel->watchScaleReader();
    }
}

void ManagerWidget::stopSerialThread()
{
    if (!serialThread)
        return;
    serialThread->setRunRet(0);
    if (!serialThread->wait(QDeadlineTimer(serialStopWaitMs))) {
        // A reader stuck in a driver call: end it rather than hang shut-down.
        qWarning() << "scale reader did not stop in time; terminating it";
        serialThread->terminate();
        serialThread->wait();
    }
    delete serialThread;
    serialThread = nullptr;
}

void ManagerWidget::connectScaleReadings(QWidget *window)
{
    if (!serialThread || !window)
        return;
    // The reader runs in its own thread: the default connection queues.
    if (auto *mainPanel = qobject_cast<MainWidget *>(window)) {
        QObject::connect(serialThread, &SerialThread::serialData1, mainPanel, &MainWidget::serialData1Slot);
        QObject::connect(serialThread, &SerialThread::serialData2, mainPanel, &MainWidget::serialData2Slot);
        QObject::connect(serialThread, &SerialThread::serialError, mainPanel, &MainWidget::scaleErrorSlot,
                         Qt::UniqueConnection);
    } else if (auto *floating = qobject_cast<FloatingWidget *>(window)) {
        QObject::connect(serialThread, &SerialThread::serialData1, floating, &FloatingWidget::serialData1Slot);
        QObject::connect(serialThread, &SerialThread::serialData2, floating, &FloatingWidget::serialData2Slot);
    } else if (auto *scale = qobject_cast<ScaleWidget *>(window)) {
        QObject::connect(serialThread, &SerialThread::serialData1, scale, &ScaleWidget::serialData1Slot);
        QObject::connect(serialThread, &SerialThread::serialData2, scale, &ScaleWidget::serialData2Slot);
        QObject::connect(serialThread, &SerialThread::serialError, scale, &ScaleWidget::serialErrorSlot,
                         Qt::UniqueConnection);
    }
}

// ---- keyboard-input program and left-overs --------------------------------------

void ManagerWidget::startSendInput()
{
    qint64 pid = 0;
    if (!ProgramLauncher::start(QStringLiteral("sendinput"), {}, QStringLiteral("."), &pid)) {
        qDebug() << "keyboard-input program not started";
    } else {
        // It is started again only once the earlier one has ended; a crash
        // of the front end ends the one that runs.
        CrashReport::forgetChild(sendInputPid);
        sendInputPid = pid;
        CrashReport::watchChild(pid);
    }
    applyOutputDelay();
}

void ManagerWidget::applyOutputDelay()
{
    const int delay = intOr(readSetting(QStringLiteral("system_set"), QStringLiteral("outputDelay")), 20);
    if (posLink)
        posLink->setOutputDelay(delay);
}

void ManagerWidget::removeOldDll()
{
    for (const QString &base : {QStringLiteral("YaloScale_old"), QStringLiteral("scaleserial_old"),
                                QStringLiteral("libyalo_grpc_sdk")}) {
        const QString file = ShellServices::libraryFileName(base);
        if (QFile::exists(file))
            QFile::remove(file);
    }
}

void ManagerWidget::stopServiceThen(QObject *context, const std::function<void()> &then)
{
    if (!serviceProcess || serviceProcess->state() == QProcess::NotRunning) {
        then();
        return;
    }
    QProcess *process = serviceProcess;
    // Called from the process's end (a process ends once), before the
    // restart that follows it.
    connect(process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), context,
            [then](int, QProcess::ExitStatus) { then(); });
    // A service that does not leave is ended: its files must be let go.
    QTimer::singleShot(serviceStopMs, process, [process] {
        if (process->state() != QProcess::NotRunning)
            process->kill();
    });
    if (httpThread)
        httpThread->requestExit();
}

void ManagerWidget::newTrayIcon()
{
    delete trayIcon;
    trayIcon = new TrayIcon;
    connect(trayIcon, &TrayIcon::panelShownFromTray, this, [this] {
        if (launcher)
            launcher->setMainShown(true);
    });
}

// ---- POS import ----

Fetching *ManagerWidget::posImport() const
{
    return qobject_cast<Fetching *>(fetching.data());
}
