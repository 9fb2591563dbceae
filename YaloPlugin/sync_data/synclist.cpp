/*
 * Searches the network for sync devices over UDP, lists each whose answer opens under the shop's
 * key, and sends configuration and product data to the rows whose switch is on. The constructor
 * runs a first search at once; readAnswers either adds a SyncDevice row or records a refusal line.
 * A sync press builds a SyncRun that outlives the list, starts the chosen rows, queues the sends
 * through SyncSendQueue, and starts the run once the queue has sent them; the run's deviceFinished
 * signal comes back to finishDevice or failDevice. knownIps, refused, waiting and closeAllowed are
 * shared between the search, the answers and closing.
 */
#include "synclist.h"
#include "ui_synclist.h"

#include <QCloseEvent>
#include <QDateTime>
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
#include "pricegroups.h"
#include "reminderlabel.h"
#include "sqlite.h"
#include "syncdata.h"
#include "syncdevice.h"
#include "syncrun.h"
#include "syncsendqueue.h"
#include "waiting.h"
#include "yalomessagebox.h"

namespace {

// Default size hint of a row; failDevice keeps its width and only lets the height grow.
const QSize kRowSize(323, 60);
// 16 bytes become 32 hex characters; fillRange writes them as kKeyBytes / 4 = 4 words, so this
// must stay a multiple of 4.
const int kKeyBytes = 16;       // random bytes of a made key, shown as hex
// Counted after trimming; a made key of 32 hex characters passes.
const int kMinKeyLength = 16;   // a shorter key is too easy to guess
const QString kSyncKey = QStringLiteral("sync_key");

// Reads column v of table db where k equals row; empty when there is no hub, no store, no matching
// row or a row without columns, so "unset" and "unreadable" look the same to callers.
QString settingsRow(const QString &row)
{
    HubInterface *hub = HubInterface::instance();
    SqLite *store = hub ? hub->store() : nullptr;
    if (!store)
        return QString();
    const SqlRows rows = store->selectSqlValue(QStringLiteral("v"), QStringLiteral("k = ?"), QStringLiteral("db"), {row});
    return rows.isEmpty() || rows.first().isEmpty() ? QString() : rows.first().first().toString();
}

// No pointer is kept: the label hangs on the given parent.
void toast(QWidget *parent, const QString &text, int ms = 1500)
{
    new ReminderLabel(text, parent, true, ms, 0);
}

// A failure's reason is read, not glanced at.
const int kFailureToastMs = 3000;

} // namespace

// searchAddresses are the targets every search datagram is written to; the constructor searches
// right away and shows itself.
SyncList::SyncList(QWidget *parent, const QList<QHostAddress> &searchAddresses)
    : QWidget(parent)
    , ui(new Ui::SyncList)
    , udpSocket(new QUdpSocket(this))
    , findTimer(new QTimer(this))
    , searchTargets(searchAddresses)
{
    ui->setupUi(this);
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    // Closing deletes the list; a SyncRun it started lives on, since its parent is the
    // application.
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_NoMousePropagation);
    setAttribute(Qt::WA_TranslucentBackground);
    if (HubInterface *hub = HubInterface::instance())
        setStyleSheet(hub->styleSheet(QStringLiteral("SyncList")));
    // Centred with the sizes setupUi gave, e.g. parent 800 wide and list 400 wide gives x = 200.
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

    // Compared after translation: any text but the original one places the two radio buttons in
    // rows 1 and 2 of column 0.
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

// True only while some row's percentage timer runs: 100 ticks of 30 ms, about 3 s, or less when
// the outcome comes first. A row still awaiting its outcome after that counts as idle.
bool SyncList::anyAnimating() const
{
    for (int i = 0; i < ui->listWidget_device->count(); ++i) {
        auto *row = qobject_cast<SyncDevice *>(ui->listWidget_device->itemWidget(ui->listWidget_device->item(i)));
        if (row && !row->isIdle())
            return true;
    }
    return false;
}

// Only signals; closeAllowed makes a later isSyncFinished say yes without checking the rows again.
void SyncList::on_pushButton_close_clicked()
{
    if (anyAnimating()) {
        toast(this, tr("同步未完成"));
        return;
    }
    closeAllowed = true;
    emit closeSignal();
}

// Asked before the list may go; it toasts and refuses while any row animates.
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

// Also signals for a close that did not come through the close button.
void SyncList::closeEvent(QCloseEvent *event)
{
    emit closeSignal();
    QWidget::closeEvent(event);
}

void SyncList::on_pushButton_find_clicked()
{
    // Walks backwards because deleting an item shifts the rows after it.
    for (int i = ui->listWidget_device->count() - 1; i >= 0; --i) {
        QListWidgetItem *item = ui->listWidget_device->item(i);
        auto *row = qobject_cast<SyncDevice *>(ui->listWidget_device->itemWidget(item));
        // A row still awaiting its sync's outcome stays to show it.
        if (row && row->isIdle() && !row->isAwaiting()) {
            ui->listWidget_device->removeItemWidget(item);
            delete row;
            delete item;
        }
    }
    // Rebuilt from the rows kept, so answers to this search from those devices add no second row.
    knownIps.clear();
    refused.clear();
    showRefused();
    for (int i = 0; i < ui->listWidget_device->count(); ++i) {
        auto *row = qobject_cast<SyncDevice *>(ui->listWidget_device->itemWidget(ui->listWidget_device->item(i)));
        if (row)
            knownIps.insert(row->selectedIp());
    }
    // A second press during the pause sends again but neither makes a second overlay nor restarts
    // the pause; the whole list stays disabled until endSearchPause.
    if (!waiting) {
        waiting = new Waiting(this);
        setEnabled(false);
        waiting->setText(QString());
        waiting->show();
        findTimer->start(searchPauseMs());
    }
    // One datagram, built once, is written to every target.
    const QByteArray search = makeSyncHeader(SyncSearch, 0, false);
    for (const QHostAddress &target : qAsConst(searchTargets)) {
        // A short write and an error (-1) both fail this test; each target is checked on its own.
        if (udpSocket->writeDatagram(search, target, SyncData::port()) == search.size())
            continue;
        // No device can answer a search that never left: the list says so
        // rather than stay empty without a word.
        qWarning() << "sync: search not sent to" << target << udpSocket->errorString();
        refused << qMakePair(target.toString(), tr("搜索请求未能发出：%1").arg(SyncRun::sendFailedText(udpSocket->error())));
        showRefused();
    }
}

// Stopping makes the pause fire once; the pointer is cleared so the next search makes a new
// overlay.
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
        // An invalid datagram ends this pass; what is left waits for the next readyRead.
        if (!datagram.isValid())
            break;
        qDebug() << "sync list:::" << datagram.senderAddress() << datagram.senderPort() << datagram.data().left(100);
        // Taken from the sender before opening, so a refusal line can name it.
        const QString address = SyncData::deviceAddress(datagram.senderAddress());
        // Only a device that holds the shop's key is listed: its answer is
        // sealed under that key for this device, and taken once.
        SyncData::Sealed sealed;
        const SyncData::Opened opened =
            SyncData::openReceived(datagram, *udpSocket, SyncData::Direction::Answer, SyncData::answerGuard(), &sealed);
        if (opened != SyncData::Opened::Taken) {
            qWarning() << "sync: search answer refused from" << address;
            SyncHeader header;
            // A device already listed gets no refusal line, e.g. when a second copy of its answer
            // is refused.
            if (knownIps.contains(address))
                continue;
            // Example: a device 90 minutes ahead gives ahead = 5,400,000 ms; a refusal is noted
            // only when this exceeds maxClockSkewMs and the opened body is a search answer.
            if (opened == SyncData::Opened::Stale) {
                // Sealed under the shop's key, but stamped by a clock too far
                // from ours: every datagram between us would be refused.
                const qint64 ahead = sealed.stamp - QDateTime::currentMSecsSinceEpoch();
                if (qAbs(ahead) > SyncData::maxClockSkewMs && SyncData::readHeader(sealed.body, &header)
                    && header.type == SyncSearch)
                    noteRefused(address, sealed.body, clockText(ahead));
            } else if (opened == SyncData::Opened::BadSeal && SyncData::readHeader(datagram.data(), &header)
                       && header.type == SyncSearch && header.flag == 0 && header.length >= 0
                       && datagram.data().size() == SyncHeader::size + header.length + SyncData::sealBytes) {
                // A whole sealed answer whose seal is not ours: a device that
                // holds another sync key.
                noteRefused(address, datagram.data().left(SyncHeader::size + header.length),
                            tr("同步密钥与本机不同，请在该设备上保存本机的同步密钥"));
            }
            continue;
        }
        const QByteArray data = sealed.body;
        SyncHeader header;
        // A device reached through two search targets answers twice; the second answer is skipped
        // here.
        if (!SyncData::readHeader(data, &header) || header.type != SyncSearch || knownIps.contains(address))
            continue;
        // Clamps the claimed length to the bytes present: a negative length gives 0, and a claim
        // of 50 with 20 bytes after the header gives 20.
        const int length = qBound(0, header.length, qMax(0, data.size() - SyncHeader::size));
        const QString text = QString::fromUtf8(data.mid(SyncHeader::size, length));
        qDebug() << "sql:" << text << "len:" << length;
        // A non-empty refusal means the device would take nothing from this one.
        const QString refusal = SyncData::searchRefusal(text);
        if (!refusal.isEmpty()) {
            // It would take nothing from this device: not listed, told why.
            noteRefused(address, data, SyncRun::reasonText(refusal));
            continue;
        }
        // Inserted before the row is built, so later answers from the same address in this loop
        // are skipped; an earlier refusal line for it goes.
        knownIps.insert(address);
        forgetRefused(address);
        auto *row = new SyncDevice(address + QLatin1Char('-') + text.section(QLatin1Char(':'), 0, 0));
        auto *item = new QListWidgetItem(ui->listWidget_device);
        item->setSizeHint(kRowSize);
        ui->listWidget_device->setItemWidget(item, row);
    }
}

// Keeps one line per address: an earlier line for it is replaced. The scale number is cut from the
// answer the same way as a listed row's.
void SyncList::noteRefused(const QString &address, const QByteArray &answer, const QString &reason)
{
    SyncHeader header;
    SyncData::readHeader(answer, &header);
    const int length = qBound(0, header.length, qMax(0, answer.size() - SyncHeader::size));
    const QString scaleNo =
        QString::fromUtf8(answer.mid(SyncHeader::size, length)).section(QLatin1Char(':'), 0, 0);
    const QString line = tr("%1-%2未列入：%3").arg(address, scaleNo, reason);
    forgetRefused(address);
    refused << qMakePair(address, line);
    showRefused();
}

// Backwards, so removeAt does not skip the entry after a removed one.
void SyncList::forgetRefused(const QString &address)
{
    for (int i = refused.size() - 1; i >= 0; --i) {
        if (refused.at(i).first == address)
            refused.removeAt(i);
    }
    showRefused();
}

void SyncList::showRefused()
{
    // The label is hidden when no line is left, so it takes no room.
    QStringList lines;
    for (const auto &each : qAsConst(refused))
        lines << each.second;
    ui->label_refused->setText(lines.join(QLatin1Char('\n')));
    ui->label_refused->setVisible(!lines.isEmpty());
}

// Rounds to whole minutes, then picks a unit: 45 min stays minutes, 5,400,000 ms = 90 min gives 1
// h 30 min, 4,320 min gives 3 days. The sign picks the ahead or behind wording, and the allowed
// skew is shown in whole minutes (integer division).
QString SyncList::clockText(qint64 aheadMs)
{
    const qint64 minutes = qRound64(qAbs(aheadMs) / 60000.0);
    QString amount;
    if (minutes < 60)
        amount = tr("%1分钟").arg(minutes);
    else if (minutes < 48 * 60)
        amount = tr("%1小时%2分钟").arg(minutes / 60).arg(minutes % 60);
    else
        amount = tr("%1天").arg(minutes / (24 * 60));
    const QString allowed = QString::number(SyncData::maxClockSkewMs / 60000);
    return aheadMs > 0 ? tr("设备时钟比本机快约%1（最多可差%2分钟），请校准时间").arg(amount, allowed)
                       : tr("设备时钟比本机慢约%1（最多可差%2分钟），请校准时间").arg(amount, allowed);
}

// Read once per process; an unset, non-numeric or non-positive variable reads as 0 or less and
// gives 2000 ms.
int SyncList::searchPauseMs()
{
    static const int value = [] {
        const int fromEnvironment = qEnvironmentVariableIntValue("YALO_SYNC_SEARCH_MS");
        return fromEnvironment > 0 ? fromEnvironment : 2000;
    }();
    return value;
}

// Read once per process like searchPauseMs, with a default of 60000 ms.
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
    // Only tells whether a key is set; the key itself is never shown here.
    ui->label_sync_key_state->setText(SyncData::shopKey().isEmpty() ? tr("本机未设置同步密钥")
                                                                    : tr("本机已设置同步密钥"));
}

// Fills four 32-bit words from the system generator and shows them as 32 hex characters, unmasked
// and selected; nothing is stored until saveKey.
void SyncList::makeKey()
{
    QByteArray bytes(kKeyBytes, '\0');
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(bytes.data()), kKeyBytes / 4);
    ui->lineEdit_sync_key->setEchoMode(QLineEdit::Normal);
    ui->lineEdit_sync_key->setText(QString::fromLatin1(bytes.toHex()));
    ui->lineEdit_sync_key->selectAll();
}

// Stores the trimmed text under sync_key with the store's setKeyValue, using the condition k =
// 'system_set'. On success the field is cleared and masked again; on failure it keeps the text so
// it can be retried.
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

// Goes on after a match: every row of ip still awaiting this run is marked, and each grows to the
// height its wrapped reason needs at the row width, never below 60.
void SyncList::failDevice(const QString &ip, const QString &reason, quint32 run)
{
    for (int i = 0; i < ui->listWidget_device->count(); ++i) {
        QListWidgetItem *item = ui->listWidget_device->item(i);
        auto *row = qobject_cast<SyncDevice *>(ui->listWidget_device->itemWidget(item));
        if (!row || !row->failIfIp(ip, reason, run))
            continue;
        // The row grows to show its whole reason.
        const int height = row->hasHeightForWidth() ? row->heightForWidth(kRowSize.width()) : row->sizeHint().height();
        item->setSizeHint(QSize(kRowSize.width(), qMax(kRowSize.height(), height)));
    }
    // Told also when the row follows a later sync by now: the failure is
    // this sync's, not the row's.
    toast(this, SyncRun::noticeText(ip, false, reason), kFailureToastMs);
}

void SyncList::on_pushButton_sync_clicked()
{
    // Checked first, before the rows or the content.
    if (SyncData::shopKey().isEmpty()) {
        // Without the shop's key no device would take anything.
        toast(this, tr("未设置同步密钥，无法同步"));
        return;
    }
    QList<SyncDevice *> rows;
    QStringList devices;
    for (int i = 0; i < ui->listWidget_device->count(); ++i) {
        auto *row = qobject_cast<SyncDevice *>(ui->listWidget_device->itemWidget(ui->listWidget_device->item(i)));
        if (!row || row->selectedIp().isEmpty())
            continue;
        rows << row;
        devices << row->selectedIp();
        qDebug() << "ips:" << row->selectedIp();
    }
    if (devices.isEmpty()) {
        toast(this, tr("未选择设备"));
        return;
    }
    // The three choices are checked one by one, so any mix of them can be sent in one press.
    const bool system = ui->radioButton_system->isChecked();
    const bool goods = ui->radioButton_goods->isChecked();
    const bool data = ui->radioButton_data->isChecked();
    if (!system && !goods && !data) {
        // Nothing would go out: no row may say a device took it.
        toast(this, tr("请选择同步内容"));
        return;
    }
    // What this press awaits outlives the list: its owner is the application.
    auto *run = new SyncRun((system ? SyncRun::Configuration : 0) | (goods ? SyncRun::Products : 0)
                                | (data ? SyncRun::LearnedData : 0),
                            QCoreApplication::instance());
    // Each row follows the press that started it last: an earlier press to
    // the same device that ends late does not mark it.
    const quint32 id = run->syncId();
    // Rows start before anything is queued, so the percentages show at once while the sends go
    // out.
    for (SyncDevice *row : qAsConst(rows))
        row->startProgress(id);
    run->setViewer(this);
    // The lambda is tied to this list, so outcomes that come after it is deleted reach no row; id
    // sends each outcome to the rows this press started.
    connect(run, &SyncRun::deviceFinished, this, [this, id](const QString &ip, bool done, const QString &detail) {
        if (done)
            finishDevice(ip, id);
        else
            failDevice(ip, detail, id);
    });
    // Devices are added before any send is noted for them.
    for (const QString &device : qAsConst(devices))
        run->addDevice(device);
    // Configuration is queued before products, so each device gets its settings first.
    if (system)
        sendConfiguration(devices, run);
    if (goods)
        sendProducts(devices, run);
    // The sends go out paced, without holding the screen; the devices'
    // time-outs start once the last of this run's datagrams is out.
    SyncSendQueue::instance()->whenSent(run, [run] { run->start(); });
}

// Each setting is read once and sent the same to every device; three of them pass through
// outgoingText first.
void SyncList::sendConfiguration(const QStringList &devices, SyncRun *run)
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
    // A logo is sent only when its path is set and the file exists; otherwise nothing of it is
    // sent or noted.
    const bool logoExists = !logoPath.isEmpty() && QFile::exists(logoPath);
    // "./plugins/logo/…" without "./"; packed once, before anything of it
    // goes out: a picture this device cannot read is its own failure.
    const QByteArray logo = logoExists ? SyncData::logoZip(logoPath.mid(2)) : QByteArray();
    const quint16 port = SyncData::port();
    SyncSendQueue *queue = SyncSendQueue::instance();
    // Per device the order is: system settings, then path, title and picture, then the rest.
    for (const QString &device : devices) {
        // Made anew for each device, capturing it by reference; every text sent is also noted on
        // the run.
        auto send = [&](int type, const QString &text) {
            queue->queueText(device, port, type, text, run->syncId());
            run->noteSent(device, type);
        };
        send(SyncSystemSet, systemSet);
        // The picture could not be packed: only the logo is noted unsent, and its path and title
        // are not queued.
        if (logoExists && logo.isEmpty()) {
            // The path and the title go only with their picture.
            run->noteUnsent(device, SyncLogo, SyncRun::exportFailedText());
        } else if (logoExists) {
            send(SyncLogoPath, logoPath);
            send(SyncCustomTitle, customTitle);
            // A picture the queue does not take is noted unsent with the same export failure text.
            if (queue->queueLogoZip(device, port, SyncLogo, logo, run->syncId()))
                run->noteSent(device, SyncLogo);
            else
                run->noteUnsent(device, SyncLogo, SyncRun::exportFailedText());
        }
        send(SyncWeightSet, weightSet);
        send(SyncAiSet, aiSet);
        send(SyncCropImagePos, cropImagePos);
        send(SyncFilterSku, filterSku);
        send(SyncNolearnKey, nolearnKey);
        send(SyncDefaultPriceChangeSku, priceChangeSku);
        send(SyncShowSetting, showSetting);
        send(SyncSelectedScaleTypeIndex, scaleTypeIndex);
    }
}

// Both files are exported once for all devices; the groups are queued before the goods, and the
// filter key before both.
void SyncList::sendProducts(const QStringList &devices, SyncRun *run)
{
    const QString filterKey = settingsRow(QStringLiteral("filter_key"));
    HubInterface *hub = HubInterface::instance();
    SqLite *store = hub ? hub->store() : nullptr;
    SyncSendQueue *queue = SyncSendQueue::instance();
    const quint16 port = SyncData::port();
    // Each file is made once for all the devices (a large catalogue takes a
    // while to write). The groups go first: the products name them by id.
    const QString groupsCsv = exportPriceGroupsCsv();
    // No store gives an empty catalogue, so the filter key is not queued and is noted unsent for
    // every device.
    const QString csv = store ? store->exportCsv(QStringLiteral("pr")) : QString();
    // A file this device could not make is its own failure, not the device's.
    auto note = [&](int type, bool out) {
        for (const QString &device : devices) {
            if (out)
                run->noteSent(device, type);
            else
                run->noteUnsent(device, type, SyncRun::exportFailedText());
        }
    };
    // The filter key goes only with the products it belongs to.
    if (!csv.isEmpty()) {
        for (const QString &device : devices)
            queue->queueText(device, port, SyncFilterKey, filterKey, run->syncId());
    }
    note(SyncFilterKey, !csv.isEmpty());
    // queueGoods's result tells whether the file went into the queue for the devices.
    note(SyncPriceGroups, queue->queueGoods(devices, port, SyncPriceGroups, groupsCsv, run->syncId()));
    note(SyncGoods, queue->queueGoods(devices, port, SyncGoods, csv, run->syncId()));
}

// Stops at the first row that takes the outcome, where failDevice goes on through the other rows.
void SyncList::finishDevice(const QString &ip, quint32 run)
{
    for (int i = 0; i < ui->listWidget_device->count(); ++i) {
        auto *row = qobject_cast<SyncDevice *>(ui->listWidget_device->itemWidget(ui->listWidget_device->item(i)));
        if (row && row->finishIfIp(ip, run))
            return;
    }
}

// Shows what a configuration sync covers; the box is not kept here.
void SyncList::on_pushButton_setting_detail_clicked()
{
    new YaloMessageBox(
        tr("基本设置、称重设置、商品管理以及AI设置的设置项，除了各设备自己的秤号、运行模式、设置密码、秤的类型和串口以及摄像头。"),
        1, 0, tr("配置信息详情"));
}
