#include "mainwidget.h"
#include "ui_mainwidget.h"

#include <QAction>
#include <QDebug>
#include <QEvent>
#include <QFile>
#include <QGuiApplication>
#include <QIcon>
#include <QScreen>
#include <QScrollBar>
#include <QScroller>
#include <QTimer>

#include "barcodeoutput.h"
#include "candidatetilepool.h"
#include "fetching.h"
#include "functionmenu.h"
#include "headerstrip.h"
#include "hubinterface.h"
#include "movewidget.h"
#include "picklearning.h"
#include "reminderlabel.h"
#include "requestkind.h"
#include "sendinput.h"
#include "serialthread.h"
#include "settingmenu.h"
#include "softkey.h"
#include "sqlite.h"
#include "utils.h"
#include "voicebroadcast.h"
#include "waiting.h"
#include "winscalebutton.h"
#include "yalohttpthread.h"

namespace {

// One value of table `db` by its key `k`; empty without a store or a row.
QString dbValue(const QString &key)
{
    SqLite *store = HubInterface::instance() ? HubInterface::instance()->store() : nullptr;
    if (!store)
        return QString();
    const SqlRows rows = store->selectSqlValue(QStringLiteral("v"), QStringLiteral("k = ?"), QStringLiteral("db"),
                                               {key});
    return rows.isEmpty() || rows.first().isEmpty() ? QString() : rows.first().first().toString();
}

QString lastLocalIp()
{
    const QVector<QString> ips = getLocalIpList();
    return ips.isEmpty() ? QString() : ips.last();
}

} // namespace

MainWidget::MainWidget(bool startingUp, bool rebuilt, QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::MainWidget)
    , startingUp(startingUp)
    , rebuilt(rebuilt)
{
    HubInterface *hub = HubInterface::instance();

    // 1. Form and window. Bypassing the window manager would keep the
    // panel above every dialog it opens, so the panel stays a managed
    // frameless tool window on top.
    ui->setupUi(this);
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_DeleteOnClose);
    resize(865, 420);

    // 2. Style.
    const QString sheet = hub ? hub->styleSheet(QStringLiteral("MainWidget")) : QString();
    if (!sheet.isEmpty()) {
        setStyleSheet(sheet);
        ui->page_warn->setStyleSheet(sheet);
        ui->page_image->setStyleSheet(sheet);
        ui->page_hit->setStyleSheet(sheet);
    }

    // 3. Icons.
    QIcon menuIcon;
    menuIcon.addFile(QStringLiteral(":/image/softkey/setting_off_1.svg"), QSize(), QIcon::Normal, QIcon::Off);
    menuIcon.addFile(QStringLiteral(":/image/softkey/setting_on_1.svg"), QSize(), QIcon::Normal, QIcon::On);
    ui->pushButton_menu->setIcon(menuIcon);
    ui->pushButton_show_key->setIcon(QIcon(QStringLiteral(":/image/softkey/hide.svg")));
    ui->pushButton_back->setIcon(QIcon(QStringLiteral(":/image/softkey/back.svg")));
    ui->pushButton_win_scale->setIcon(QIcon(QStringLiteral(":/image/softkey/windows_scale.svg")));
    ui->pushButton_win_scale_2->setIcon(QIcon(QStringLiteral(":/image/softkey/windows_scale.svg")));

    // The candidate tiles, connected once and refilled for every list.
    tilePool = new CandidateTilePool(ui->widget_image, [this](CandidateTile *tile) {
        connect(tile, &CandidateTile::clicked2, this, &MainWidget::tileClicked);
        connect(tile, &CandidateTile::rightclicked, this, &MainWidget::openLearningRecords);
        connect(tile, &CandidateTile::goodIsBaned, this, &MainWidget::delistedNoticeSlot);
        connect(this, &MainWidget::updateWeight, tile, &CandidateTile::updateWeightSlot);
    }, this);

    pickLearning = new PickLearning(this);

    // Timers of the recognition cycle.
    busyTimer = new QTimer(this);
    busyTimer->setSingleShot(true);
    connect(busyTimer, &QTimer::timeout, this, [this] { recognitionBusy = false; });
    requestDelay = new QTimer(this);
    requestDelay->setSingleShot(true);
    connect(requestDelay, &QTimer::timeout, this, [this] {
        recognitionBusy = true;
        busyTimer->start(3000);
        if (YaloHttpThread *client = HubInterface::instance() ? HubInterface::instance()->serviceClient() : nullptr)
            recognitionRequest = client->requestRecognition(delayedTop, isPhoto);
    });

    // 4. The POS hand-off.
    if (YaloSendInput *sendInput = hub ? hub->sendInput() : nullptr) {
        connect(sendInput, &YaloSendInput::RecSig, this, &MainWidget::recSigSlot);
        connect(sendInput, &YaloSendInput::serialData1, this, &MainWidget::serialData1Slot);
        connect(sendInput, &YaloSendInput::serialData2, this, &MainWidget::serialData2Slot);
    }

    // 5.
    qRegisterMetaType<QString>("QString&");

    // 6. Drag handles.
    for (MoveWidget *handle : {ui->widget_A, ui->widget_main_bar, ui->widget_head_2, ui->widget_move}) {
        connect(handle, &MoveWidget::moveEventSig, this, &MainWidget::panelMoved);
        connect(handle, &MoveWidget::finishMoveSig, this, &MainWidget::panelMoveFinished);
    }

    // 7. The hub's start-up result and rebuild are connected by its creation point.

    // 8. The service client.
    if (YaloHttpThread *client = hub ? hub->serviceClient() : nullptr) {
        connect(client, &YaloHttpThread::recReplyFor, this, &MainWidget::recognitionReplySlot);
        connect(client, &YaloHttpThread::cameraReply, this, &MainWidget::getCameraSlot);
        connect(client, &YaloHttpThread::areaReply, this, &MainWidget::getAreaSlot);
        connect(client, &YaloHttpThread::upgradeInfoReply, this, &MainWidget::upgradeInfoSlot);
        connect(client, &YaloHttpThread::btProgressReply, this, &MainWidget::btProgressSlot);
        connect(client, &YaloHttpThread::syncPrelearnProductList, this, &MainWidget::updateSacleTimeSlot);
        connect(client, &YaloHttpThread::syncProductsCount, this, &MainWidget::syncDataCountSlot);
        connect(client, &YaloHttpThread::scaleTransferNotStored, this, &MainWidget::scaleTransferNotStoredSlot);
        // While the service starts, its questions fail until it listens; the
        // hub's start-up result decides then, not the first failed request.
        connect(client, &YaloHttpThread::serviceConnectError, this, [this](bool success) {
            if (!this->startingUp)
                initSlot(success);
        });
        // A recognition left unanswered is a slow service, not a failed start.
        // Only the panel's own: another window's, or a paused learn's (told
        // as a failed learn), is not the panel's to tell.
        connect(client, &YaloHttpThread::requestTimedOut, this, [this, client](int kind) {
            if (kind == KindRecognition && recognitionRequest != 0 && client->recognitionReplying() == recognitionRequest)
                notice(tr("识别超时"), false, 1500);
        });
    }

    // 9. The POS import.
    if (auto *fetching = qobject_cast<Fetching *>(hub ? hub->getFetching() : nullptr)) {
        connect(fetching, &Fetching::reminderMsg, this, &MainWidget::reminderMsgSlot);
        connect(fetching, &Fetching::syncData, this, &MainWidget::fetchSyncDataSlot);
    }

    // 10. The search keyboard.
    softKey = new SoftKey(this);
    connect(softKey, &SoftKey::editEventSig, this, [this](QString text) { softKeyEditSlot(text); });
    connect(softKey, &SoftKey::recEventSig, this, [this] { softKeyRecSlot(-1); });
    connect(softKey, &SoftKey::pauseEventSig, this, &MainWidget::on_pushButton_pause_clicked);
    connect(softKey, &SoftKey::clearEventSig, this, &MainWidget::clearTiles);
    connect(softKey, &SoftKey::lockEventSig, this, &MainWidget::setLocked);
    connect(softKey, &SoftKey::posEventSig, this, &MainWidget::pushButton_point_clicked);
    connect(softKey, &SoftKey::hideEventKey, this, &MainWidget::softKeyHidden);
    connect(softKey, &SoftKey::pageEventSig, this, &MainWidget::pageStep);

    // 11. Head buttons.
    connect(ui->pushButton_fast_learn, &QPushButton::clicked, this, &MainWidget::pushButton_fast_learning_clicked);
    connect(ui->pushButton_hand_pos, &QPushButton::clicked, this, &MainWidget::pushButton_fetch_hand_clicked);
    connect(ui->pushButton_hide, &QPushButton::clicked, this, &MainWidget::pushButton_hide_clicked);
    connect(ui->pushButton_top, &QPushButton::clicked, this, &MainWidget::pushButton_lock_clicked);
    connect(ui->pushButton_setting, &QPushButton::clicked, this, &MainWidget::pushButton_setting_clicked);
    ui->pushButton_top->installEventFilter(this);

    // 12.
    QTimer::singleShot(1000, this, [] { warmUpSpeech(); });

    // 13. The header strip: scale number and last transfer time.
    HeaderStrip::fill(ui->label_scale, ui->label_edittime, hubStore());

    // 14. Scale link watchdog.
    scaleWatchdog = new QTimer(this);
    scaleWatchdog->setSingleShot(true);
    connect(scaleWatchdog, &QTimer::timeout, this, &MainWidget::scaleWatchdogSlot);
    scaleWatchdog->start(watchdogFirstMs);
    if (SerialThread *reader = hub ? hub->scaleReader() : nullptr)
        connect(reader, &SerialThread::serialError, this, &MainWidget::scaleErrorSlot, Qt::UniqueConnection);

    // 15.
    QTimer::singleShot(1, this, &MainWidget::applyStartupPlacement);

    // 16.
    loadLogoAndTitle();
    createFunctionMenu();
    initMainButtons();

    // 17. Window size handles and the two scroll bars.
    for (WinScaleButton *handle : {ui->pushButton_win_scale, ui->pushButton_win_scale_2}) {
        connect(handle, &WinScaleButton::windowSizeChanged, this, &MainWidget::windowSizeChanged);
        connect(handle, &WinScaleButton::windowSizeChangedFinish, this, &MainWidget::windowSizeChangedFinish);
        connect(handle, &WinScaleButton::doubleClickedToReset, this, &MainWidget::resetWindowSize);
    }
    connect(ui->scrollArea->verticalScrollBar(), &QScrollBar::valueChanged, this, &MainWidget::scrollValueChanged);
    connect(ui->ScrollBar_goods, &QScrollBar::valueChanged, this, [this](int value) {
        if (scrollEcho)
            return;
        scrollEcho = true;
        ui->scrollArea->verticalScrollBar()->setValue(value);
        scrollEcho = false;
    });

    // 18. Bottom bar and panel menu.
    ui->widget_bottom_bar->hide();
    settingMenu = new SettingMenu(this, false);
    connect(settingMenu, &SettingMenu::pointEventSig, this, &MainWidget::pushButton_point_clicked);
    connect(settingMenu, &SettingMenu::hideSig, this, [this] {
        ui->pushButton_menu->setChecked(false);
        settingMenuHiddenAt = QDateTime::currentMSecsSinceEpoch();
    });

    // 19.
    ui->lineEdit->addAction(QIcon(QStringLiteral(":/image/softkey/search.png")), QLineEdit::LeadingPosition);

    // 20. Touch areas and touch scrolling.
    for (QWidget *area : {static_cast<QWidget *>(ui->lineEdit), ui->widget_amount,
                          static_cast<QWidget *>(ui->label_gweight), ui->widget_peel})
        area->installEventFilter(this);
    QScroller::grabGesture(ui->scrollArea->viewport(), QScroller::LeftMouseButtonGesture);
}

MainWidget::~MainWidget()
{
    if (scaleWatchdog->isActive())
        scaleWatchdog->stop();
    delete ui;
    qDebug() << "~MainWidget() done!";
}

void MainWidget::applyStartupPlacement()
{
    HubInterface *hub = HubInterface::instance();
    QPair<qint32, qint32> size = readIntPair(QStringLiteral("maining_size"));
    if (hub && !hub->getDbVersion().isEmpty() && size.first != 0) {
        const bool hidden = isHidden();
        show();
        resize(size.first, size.second);
        if (hidden)
            hide();
    }
    size = readIntPair(QStringLiteral("maining_size"));
    const int w = size.first;
    const int h = size.second;
    const QPair<qint32, qint32> pos = readIntPair(QStringLiteral("maining_pos"));
    int x = pos.first;
    int y = pos.second;

    QScreen *primary = QGuiApplication::primaryScreen();
    const QSize screen = primary ? primary->geometry().size() : QSize(1920, 1080);
    if (x < 0)
        x = screen.width() / 2 - w / 2;
    if (y < 0)
        y = screen.height() / 2 - (softKey->height() + h) / 2;

    bool moveIt;
    if (x >= screen.width())
        x = 0;
    if (y >= screen.height()) {
        y = 0;
        moveIt = x >= 0;
    } else {
        moveIt = x >= 0 && y >= 0;
    }
    if (moveIt) {
        const QList<QScreen *> screens = QGuiApplication::screens();
        const QSize first = screens.isEmpty() ? screen : screens.first()->size();
        x = qMin(x, first.width() + (width() - ui->widget_A->width()));
        y = qMin(y, first.height() + (height() - ui->widget_A->height()));
        move(x, y);
    }

    if (startingUp && !startWaiting) {
        startWaiting = new Waiting(this);
        setEnabled(false);
        startWaiting->setText(tr("正在启动..."));
        startWaiting->show();
        const QRect area = w != 0 ? QRect(x, y, w, h) : (primary ? primary->geometry() : QRect(0, 0, 1920, 1080));
        startWaiting->move(area.center() - QPoint(startWaiting->width() / 2, startWaiting->height() / 2));
    } else {
        panelReady = true;
        ui->label_ip->setText(lastLocalIp());
        ui->label_version_2->setText(hub ? hub->version() : QString());
    }

    const int keyWidth = qMax(width(), 865);
    const QRect keyboard(x + width() / 2 - keyWidth / 2, y + height(), keyWidth, softKey->height());
    softKey->setGeometry(keyboard);
    // The show and hide of step 1 may still have a geometry report of the
    // window system on its way; the keyboard's place is set again after it.
    QTimer::singleShot(0, softKey, [key = softKey, keyboard] { key->setGeometry(keyboard); });
}

void MainWidget::loadLogoAndTitle()
{
    const QString path = dbValue(QStringLiteral("logo_path"));
    if (!path.isEmpty() && QFile::exists(path)) {
        const QIcon logo(path);
        setWindowIcon(logo);
        ui->pushButton_logo->setIcon(logo);
        ui->label_custom_title->setText(dbValue(QStringLiteral("custom_title")));
        ui->widget_custom->show();
    } else {
        ui->widget_custom->hide();
        setWindowIcon(QIcon(QStringLiteral(":/image/yalo_brand_logo.ico")));
    }
}

bool MainWidget::event(QEvent *e)
{
    if (e->type() == QEvent::Show) {
        fetchSyncDataSlot();
        if (ui->widget_bottom_bar->isHidden()) {
            softKey->show();
            const int keyWidth = softKey->width();
            softKey->resize(keyWidth + 10, softKey->height());
            softKey->resize(keyWidth, softKey->height());
            softKey->move(x() + width() / 2 - keyWidth / 2, y() + height());
        }
        recognitionDone = false;
        if (reloadOnShow) {
            recognitionBusy = false;
            const bool weighing = g_triggerMode == WeightTrigger;
            ui->widget_head->setVisible(weighing);
            ui->widget_head_2->setVisible(!weighing);
            loadPanelSettings();
            loadWeightSettings();
            loadDisplaySettings();
            loadRecognitionSettings();
            loadLogoAndTitle();
            HeaderStrip::fill(ui->label_scale, ui->label_edittime, hubStore());
            reloadOnShow = false;
        }
    } else if (e->type() == QEvent::Hide) {
        softKey->hide();
    }
    return QWidget::event(e);
}

void MainWidget::initSlot(bool success)
{
    // The service has answered: a later reload of the settings shows no
    // start-up overlay again.
    // The panel comes back also when its box was closed from outside.
    if (startingUp)
        setEnabled(true);
    startingUp = false;
    if (startWaiting) {
        startWaiting->close();
        startWaiting = nullptr;
    }
    if (!success)
        notice(tr("算法初始化失败"), false, 1500);
    panelReady = true;
    ui->label_ip->setText(lastLocalIp());
    ui->label_version_2->setText(HubInterface::instance() ? HubInterface::instance()->version() : QString());
}

void MainWidget::rebootSlot()
{
    if (scaleWatchdog->isActive())
        scaleWatchdog->stop();
    softKey->hide();
    panelReady = true;
    ui->label_ip->setText(lastLocalIp());
    ui->label_version_2->setText(HubInterface::instance() ? HubInterface::instance()->version() : QString());
}
