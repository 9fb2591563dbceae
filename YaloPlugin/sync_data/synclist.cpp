#include "synclist.h"
#include "ui_synclist.h"

#include <QCloseEvent>
#include <QDebug>
#include <QFile>
#include <QListWidgetItem>
#include <QLineEdit>
#include <QNetworkDatagram>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTimer>
#include <QUdpSocket>

#include "dropshadow.h"
#include "hubinterface.h"
#include "reminderlabel.h"
#include "sqlite.h"
#include "syncdata.h"
#include "syncdevice.h"
#include "waiting.h"
#include "yalohttpthread.h"
#include "yalomessagebox.h"

namespace {

const int kSearchPauseMs = 2000;
const QSize kRowSize(323, 60);
const int kKeyBytes = 16;       // random bytes of a made key, shown as hex
const int kMinKeyLength = 16;   // a shorter key is too easy to guess
const QString kSyncKey = QStringLiteral("sync_key");

QString settingsRow(const QString &row)
{
    HubInterface *hub = HubInterface::instance();
    SqLite *store = hub ? hub->store() : nullptr;
    if (!store)
        return QString();
    const SqlRows rows = store->selectSqlValue(QStringLiteral("v"), QStringLiteral("k = ?"), QStringLiteral("db"), {row});
    return rows.isEmpty() || rows.first().isEmpty() ? QString() : rows.first().first().toString();
}

void toast(QWidget *parent, const QString &text, int ms = 1500)
{
    new ReminderLabel(text, parent, true, ms, 0);
}

// A failure's reason is read, not glanced at.
const int kFailureToastMs = 3000;

} // namespace

SyncList::SyncList(QWidget *parent, const QList<QHostAddress> &searchAddresses)
    : QWidget(parent)
    , ui(new Ui::SyncList)
    , udpSocket(new QUdpSocket(this))
    , findTimer(new QTimer(this))
    , searchTargets(searchAddresses)
{
    ui->setupUi(this);
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_NoMousePropagation);
    setAttribute(Qt::WA_TranslucentBackground);
    if (HubInterface *hub = HubInterface::instance())
        setStyleSheet(hub->styleSheet(QStringLiteral("SyncList")));
    if (parent)
        move((parent->width() - width()) / 2, (parent->height() - height()) / 2);

    connect(findTimer, &QTimer::timeout, this, &SyncList::endSearchPause);
    connect(udpSocket, &QUdpSocket::readyRead, this, &SyncList::readAnswers);
    connect(ui->pushButton_make_key, &QPushButton::clicked, this, &SyncList::makeKey);
    connect(ui->pushButton_save_key, &QPushButton::clicked, this, &SyncList::saveKey);
    // A made key is shown once, until it is saved or typed over.
    connect(ui->lineEdit_sync_key, &QLineEdit::textEdited, this,
            [this] { ui->lineEdit_sync_key->setEchoMode(QLineEdit::Password); });
    showKeyState();
    on_pushButton_find_clicked();

    addDropShadow(ui->frame_back);

    if (ui->pushButton_sync->text() != QStringLiteral("同步")) {
        // Longer texts stand one under the other.
        ui->gridLayout->addWidget(ui->radioButton_data, 1, 0);
        ui->gridLayout->addWidget(ui->radioButton_goods, 2, 0);
    }
    show();
}

SyncList::~SyncList()
{
    delete ui;
}

bool SyncList::anyAnimating() const
{
    for (int i = 0; i < ui->listWidget_device->count(); ++i) {
        auto *row = qobject_cast<SyncDevice *>(ui->listWidget_device->itemWidget(ui->listWidget_device->item(i)));
        if (row && !row->isIdle())
            return true;
    }
    return false;
}

void SyncList::on_pushButton_close_clicked()
{
    if (anyAnimating()) {
        toast(this, tr("同步未完成"));
        return;
    }
    closeAllowed = true;
    emit closeSignal();
}

bool SyncList::isSyncFinished()
{
    if (closeAllowed)
        return true;
    if (anyAnimating()) {
        toast(this, tr("同步未完成"));
        return false;
    }
    return true;
}

void SyncList::closeEvent(QCloseEvent *event)
{
    emit closeSignal();
    QWidget::closeEvent(event);
}

void SyncList::on_pushButton_find_clicked()
{
    for (int i = ui->listWidget_device->count() - 1; i >= 0; --i) {
        QListWidgetItem *item = ui->listWidget_device->item(i);
        auto *row = qobject_cast<SyncDevice *>(ui->listWidget_device->itemWidget(item));
        if (row && row->isIdle()) {
            ui->listWidget_device->removeItemWidget(item);
            delete row;
            delete item;
        }
    }
    knownIps.clear();
    for (int i = 0; i < ui->listWidget_device->count(); ++i) {
        auto *row = qobject_cast<SyncDevice *>(ui->listWidget_device->itemWidget(ui->listWidget_device->item(i)));
        if (row)
            knownIps.insert(row->selectedIp());
    }
    if (!waiting) {
        waiting = new Waiting(this);
        setEnabled(false);
        waiting->setText(QString());
        waiting->show();
        findTimer->start(kSearchPauseMs);
    }
    for (const QHostAddress &target : qAsConst(searchTargets))
        udpSocket->writeDatagram(makeSyncHeader(SyncSearch, 0, false), target, SyncData::port());
}

void SyncList::endSearchPause()
{
    findTimer->stop();
    if (waiting) {
        waiting->close();
        waiting = nullptr;
    }
    // Also when the box was closed from outside during the pause.
    setEnabled(true);
}

void SyncList::readAnswers()
{
    while (udpSocket->hasPendingDatagrams()) {
        const QNetworkDatagram datagram = udpSocket->receiveDatagram();
        if (!datagram.isValid())
            break;
        const QByteArray data = datagram.data();
        qDebug() << "sync list:::" << datagram.senderAddress() << datagram.senderPort() << data.left(100);
        SyncHeader header;
        if (!SyncData::readHeader(data, &header))
            continue;
        const QString address = SyncData::deviceAddress(datagram.senderAddress());
        if (header.type == SyncSearch) {
            if (knownIps.contains(address))
                continue;
            knownIps.insert(address);
            const int length = qBound(0, header.length, qMax(0, data.size() - SyncHeader::size));
            const QString text = QString::fromUtf8(data.mid(SyncHeader::size, length));
            qDebug() << "sql:" << text << "len:" << length;
            auto *row = new SyncDevice(address + QLatin1Char('-') + text.section(QLatin1Char(':'), 0, 0));
            auto *item = new QListWidgetItem(ui->listWidget_device);
            item->setSizeHint(kRowSize);
            ui->listWidget_device->setItemWidget(item, row);
        } else if (header.type == SyncEnd) {
            // Only the device itself, sealed under the shop's key for this
            // device, and once: anyone can send a datagram from its address.
            SyncData::Sealed sealed;
            if (SyncData::openReceived(datagram, *udpSocket, SyncData::Direction::Answer, SyncData::answerGuard(),
                                       &sealed)
                != SyncData::Opened::Taken) {
                qWarning() << "sync: end-of-sync answer refused from" << address;
                continue;
            }
            // Only a device this dialog asked answers for itself.
            if (syncStarted && endsSent.removeOne(address))
                finishDevice(address);
        }
    }
}

int SyncList::deviceTimeoutMs()
{
    static const int value = [] {
        const int fromEnvironment = qEnvironmentVariableIntValue("YALO_SYNC_TIMEOUT_MS");
        return fromEnvironment > 0 ? fromEnvironment : 60000;
    }();
    return value;
}

void SyncList::showKeyState()
{
    ui->label_sync_key_state->setText(SyncData::shopKey().isEmpty() ? tr("本机未设置同步密钥")
                                                                    : tr("本机已设置同步密钥"));
}

void SyncList::makeKey()
{
    QByteArray bytes(kKeyBytes, '\0');
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(bytes.data()), kKeyBytes / 4);
    ui->lineEdit_sync_key->setEchoMode(QLineEdit::Normal);
    ui->lineEdit_sync_key->setText(QString::fromLatin1(bytes.toHex()));
    ui->lineEdit_sync_key->selectAll();
}

void SyncList::saveKey()
{
    const QString key = ui->lineEdit_sync_key->text().trimmed();
    if (key.size() < kMinKeyLength) {
        toast(this, tr("同步密钥至少需要%1个字符").arg(kMinKeyLength));
        return;
    }
    HubInterface *hub = HubInterface::instance();
    SqLite *store = hub ? hub->store() : nullptr;
    if (!store || !store->setKeyValue(QStringLiteral("k = 'system_set'"), kSyncKey, key)) {
        toast(this, tr("同步密钥保存失败"));
        return;
    }
    ui->lineEdit_sync_key->clear();
    ui->lineEdit_sync_key->setEchoMode(QLineEdit::Password);
    showKeyState();
    toast(this, tr("同步密钥已保存"));
}

void SyncList::awaitDevice(const QString &ip)
{
    QTimer *&timer = deviceTimers[ip];
    if (!timer) {
        timer = new QTimer(this);
        timer->setSingleShot(true);
        connect(timer, &QTimer::timeout, this, [this, ip] { deviceTimedOut(ip); });
    }
    timer->start(deviceTimeoutMs());
}

void SyncList::failDevice(const QString &ip, const QString &reason)
{
    if (QTimer *timer = deviceTimers.value(ip))
        timer->stop();
    bool failed = false;
    for (int i = 0; i < ui->listWidget_device->count(); ++i) {
        if (auto *row = qobject_cast<SyncDevice *>(ui->listWidget_device->itemWidget(ui->listWidget_device->item(i))))
            failed = row->failIfIp(ip) || failed;
    }
    qWarning() << "sync to" << ip << "failed:" << (reason.isEmpty() ? QStringLiteral("no end of sync") : reason);
    if (failed && !reason.isEmpty())
        toast(this, tr("%1同步失败：%2").arg(ip, reason), kFailureToastMs);
}

void SyncList::deviceTimedOut(const QString &ip)
{
    // Still waiting for the service, the device was never asked to end.
    ServiceAnswer silent;
    silent.state = ServiceAnswer::TimedOut;
    failDevice(ip, dataPending.contains(ip) ? YaloHttpThread::failureText(silent) : QString());
}

void SyncList::requestLearnedData(const QStringList &devices)
{
    YaloHttpThread *client = YaloHttpThread::current();
    for (const QString &device : devices) {
        ++dataPending[device];
        const quint64 request = client ? client->requestSyncAll(device) : 0;
        // Each answer is tied to the device its request named.
        if (client)
            client->whenAnswered(request, this, [this, device](const ServiceAnswer &answer) {
                learnedDataAnswered(device, answer);
            });
        else
            learnedDataAnswered(device, ServiceAnswer());
    }
}

void SyncList::learnedDataAnswered(const QString &ip, const ServiceAnswer &answer)
{
    if (--dataPending[ip] <= 0)
        dataPending.remove(ip);
    // The device takes the new data into use only when the service says it
    // passed it on.
    if (answer.done())
        sendSyncEnd(ip);
    else
        failDevice(ip, YaloHttpThread::failureText(answer));
}

void SyncList::on_pushButton_sync_clicked()
{
    if (SyncData::shopKey().isEmpty()) {
        // Without the shop's key no device would take anything.
        toast(this, tr("未设置同步密钥，无法同步"));
        return;
    }
    syncStarted = true;
    QStringList devices;
    for (int i = 0; i < ui->listWidget_device->count(); ++i) {
        auto *row = qobject_cast<SyncDevice *>(ui->listWidget_device->itemWidget(ui->listWidget_device->item(i)));
        if (!row || row->selectedIp().isEmpty())
            continue;
        row->startProgress();
        devices << row->selectedIp();
        qDebug() << "ips:" << row->selectedIp();
    }
    if (devices.isEmpty()) {
        toast(this, tr("未选择设备"));
        return;
    }
    aiDataRequested = false;
    const bool system = ui->radioButton_system->isChecked();
    const bool goods = ui->radioButton_goods->isChecked();
    const bool data = ui->radioButton_data->isChecked();
    if (system || goods || data) {
        for (const QString &device : qAsConst(devices))
            awaitDevice(device);
    }
    if (system)
        sendConfiguration(devices);
    if (goods)
        sendProducts(devices);
    if (data) {
        aiDataRequested = true;
        requestLearnedData(devices);
    }
    if (!system && !goods && !data) {
        for (const QString &device : qAsConst(devices))
            finishDevice(device);
    } else if (!aiDataRequested) {
        for (const QString &device : qAsConst(devices))
            sendSyncEnd(device);
    }
}

void SyncList::sendConfiguration(const QStringList &devices)
{
    const QString systemSet = SyncData::outgoingText(SyncSystemSet, settingsRow(QStringLiteral("system_set")));
    const QString customTitle = settingsRow(QStringLiteral("custom_title"));
    const QString logoPath = settingsRow(QStringLiteral("logo_path"));
    const QString weightSet = SyncData::outgoingText(SyncWeightSet, settingsRow(QStringLiteral("weight_set")));
    const QString filterSku = settingsRow(QStringLiteral("filter_sku"));
    const QString nolearnKey = settingsRow(QStringLiteral("nolearn_key"));
    const QString aiSet = SyncData::outgoingText(SyncAiSet, settingsRow(QStringLiteral("ai_set")));
    const QString cropImagePos = settingsRow(QStringLiteral("crop_image_pos"));
    const QString priceChangeSku = settingsRow(QStringLiteral("default_price_change_sku"));
    const QString showSetting = settingsRow(QStringLiteral("show_setting"));
    const QString scaleTypeIndex = settingsRow(QStringLiteral("selected_scale_type_index"));
    const bool logoExists = !logoPath.isEmpty() && QFile::exists(logoPath);
    const quint16 port = SyncData::port();
    for (const QString &device : devices) {
        sendSqlData(device, port, SyncSystemSet, systemSet);
        if (logoExists) {
            sendSqlData(device, port, SyncLogoPath, logoPath);
            sendSqlData(device, port, SyncCustomTitle, customTitle);
            sendLogoData(device, port, SyncLogo, logoPath.mid(2));   // "./plugins/logo/…" without "./"
        }
        sendSqlData(device, port, SyncWeightSet, weightSet);
        sendSqlData(device, port, SyncAiSet, aiSet);
        sendSqlData(device, port, SyncCropImagePos, cropImagePos);
        sendSqlData(device, port, SyncFilterSku, filterSku);
        sendSqlData(device, port, SyncNolearnKey, nolearnKey);
        sendSqlData(device, port, SyncDefaultPriceChangeSku, priceChangeSku);
        sendSqlData(device, port, SyncShowSetting, showSetting);
        sendSqlData(device, port, SyncSelectedScaleTypeIndex, scaleTypeIndex);
    }
}

void SyncList::sendProducts(const QStringList &devices)
{
    const QString filterKey = settingsRow(QStringLiteral("filter_key"));
    HubInterface *hub = HubInterface::instance();
    SqLite *store = hub ? hub->store() : nullptr;
    for (const QString &device : devices) {
        sendSqlData(device, SyncData::port(), SyncFilterKey, filterKey);
        const QString csv = store ? store->exportCsv(QStringLiteral("pr")) : QString();
        sendGoodsData(device, SyncData::port(), SyncGoods, csv);
    }
}

void SyncList::sendSyncEnd(const QString &ip)
{
    endsSent << ip;
    awaitDevice(ip);
    const QByteArray request = SyncData::sealedRequest(makeSyncHeader(SyncEnd, 0, false), ip);
    if (!request.isEmpty())
        udpSocket->writeDatagram(request, QHostAddress(ip), SyncData::port());
}

void SyncList::finishDevice(const QString &ip)
{
    if (QTimer *timer = deviceTimers.value(ip))
        timer->stop();
    for (int i = 0; i < ui->listWidget_device->count(); ++i) {
        auto *row = qobject_cast<SyncDevice *>(ui->listWidget_device->itemWidget(ui->listWidget_device->item(i)));
        if (row && row->finishIfIp(ip))
            return;
    }
}

void SyncList::on_pushButton_setting_detail_clicked()
{
    new YaloMessageBox(tr("基本设置、称重设置、商品管理以及AI设置的设置项，除了基本设置的秤号。"), 1, 0,
                       tr("配置信息详情"));
}
