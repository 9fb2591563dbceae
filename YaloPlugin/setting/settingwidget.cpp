/*
 * The full-screen settings window, shown and hidden again and again rather than rebuilt. The
 * constructor builds the pages and fills the system page; initSettingSlot, run on a short timer,
 * fills the rest, installs press filters and then sets pageReady. showSetting connects the service
 * replies and shows the window. Back, or a close from outside, drops those connections, closes the
 * sub-windows, hands control to the hub according to the chosen plugin mode, and hides the window.
 * One Waiting box is shared through a stack of owner/text entries. writeChoice and writeChoices
 * store settings and report refusals once pageReady is set.
 */
#include "settingwidget.h"
#include "ui_settingwidget.h"

#include <QButtonGroup>
#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QMovie>
#include <QScreen>
#include <QScrollBar>
#include <QScroller>
#include <QSpacerItem>
#include <QStandardItemModel>
#include <QTimer>
#include <QUrl>

#include "barcodeoutput.h"
#include "classesnew.h"
#include "fullscreen.h"
#include "goodsnew.h"
#include "headerstrip.h"
#include "fetching.h"
#include "cropimage.h"
#include "httpclient.h"
#include "labeltemplete.h"
#include "hubinterface.h"
#include "mylineedit.h"
#include "ninekey.h"
#include "reminderlabel.h"
#include "seennotice.h"
#include "sendinput.h"
#include "serialthread.h"
#include "sqlite.h"
#include "storesinformation.h"
#include "synclist.h"
#include "synclistener.h"
#include "useragreement.h"
#include "utils.h"
#include "waiting.h"
#include "windowcover.h"
#include "yalohttpthread.h"
#include "yalomessagebox.h"

// Indexed by the language combo box. The same index also picks the crop-area animation: index 0
// gets the first animation file, any other index the English one.
const QStringList g_languageFiles{QStringLiteral("qt_zh_CN.qm"), QStringLiteral("qt_en.qm")};

namespace {

// Where clause of the system-settings row, passed as the row to writeChoice.
const QString systemSet = QStringLiteral("k = 'system_set'");

// Null when there is no hub or it has no service client; each caller here checks for that.
YaloHttpThread *serviceClient()
{
    HubInterface *hub = HubInterface::instance();
    return hub ? hub->serviceClient() : nullptr;
}

// Unlike showNotice, always shown over `over`, whether it is visible or not; no pointer to the
// label is kept.
void toast(QWidget *over, const QString &text, bool wordWrap)
{
    new ReminderLabel(text, over, wordWrap, 1500, 0);
}

} // namespace

SettingWidget::SettingWidget(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::SettingWidget)
{
    ui->setupUi(this);
    setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_DeleteOnClose);
    // Guarded because first() on an empty list is not allowed; without a screen the designed
    // geometry stays.
    if (!QGuiApplication::screens().isEmpty()) {
        const QRect available = QGuiApplication::screens().first()->availableGeometry();
        setGeometry(available);
        // The width is fixed to the available width so the layout cannot widen the window past the
        // screen.
        setFixedWidth(available.width());
    }
    // The barcode frame is one widget shared by several pages. It is re-parented into whichever
    // page shows it: here, in prepareWindow, and in switchPage cases 5 and 6.
    ui->verticalLayout_94->insertWidget(0, ui->frame_barcode);
    // The settings password is kept as a salted hash: its note names none.
    ui->label_37->hide();
    // The system page is filled at once; the other pages wait for a timer tick after the
    // constructor has returned.
    initSystemSetting();
    QTimer::singleShot(10, this, &SettingWidget::initSettingSlot);

    httpList << new Http << new Http;
    // Child overlay used by showWaiting to cover the window behind the waiting box.
    mask = new WindowCover(this);
    // Built hidden; showSetting shows it.
    hide();
}

SettingWidget::~SettingWidget()
{
    qDeleteAll(httpList);
    delete guideMovie;
    delete ui;
    qDebug() << "~SettingWidget() done!";
}

void SettingWidget::initSettingSlot()
{
    qDebug() << "initSettingSlot";
    const QList<QWidget *> editPages{ui->page_system, ui->page_ai, ui->page_guide, ui->page_label_print,
                                     ui->page_scale};
    for (QWidget *page : editPages) {
        for (QLineEdit *edit : page->findChildren<QLineEdit *>()) {
            // Fields whose object name contains "nokey" get no filter, and so no keypad on press.
            if (!edit->objectName().contains(QLatin1String("nokey")))
                edit->installEventFilter(this);
        }
    }
    // The filter on these widgets makes a press close the open keypad and sub-windows. Only
    // MyLineEdit fields also open a keypad.
    for (QWidget *page : {ui->page_system, ui->page_guide, ui->page_ai}) {
        for (QComboBox *combo : page->findChildren<QComboBox *>())
            combo->installEventFilter(this);
        for (QRadioButton *radio : page->findChildren<QRadioButton *>())
            radio->installEventFilter(this);
        for (QPushButton *button : page->findChildren<QPushButton *>())
            button->installEventFilter(this);
    }
    connectBarcodeEditor();   // barcode format editor
    initWeightSetting();      // weighing page
    // The weighing, product, data-source, AI, guide and label pages fill
    // themselves here once they are built.
    initAiSetting();
    initGoodsSetting();      // product page
    initFetchingSetting();   // data-source page
    step_pushButton_init();  // setup guide
    // Deleted before it is replaced, here and in retranslate, so both crop-area labels always
    // share a single movie.
    delete guideMovie;
    guideMovie = new QMovie(ui->comboBox_language->currentIndex() == 0
                                ? QStringLiteral(":/image/setting/area_guide.gif")
                                : QStringLiteral(":/image/setting/area_guide_en.gif"));
    ui->label_scale_area->setMovie(guideMovie);
    ui->label_guide_scale_area->setMovie(guideMovie);
    connectLabelPage();      // label page
    initLabelSetting();      // label page
    // From here on, a refused choice is reported and a language change restarts the program.
    // Values stored by the fills above stay silent.
    pageReady = true;
    // Lets a left-mouse drag scroll the product list.
    QScroller::grabGesture(ui->scrollArea_goods->viewport(), QScroller::LeftMouseButtonGesture);
}

void SettingWidget::showSetting()
{
    if (YaloHttpThread *client = serviceClient()) {
        // Unique, because showSetting runs on every showing; disconnectReplies drops the
        // connection again on back.
        connect(client, &YaloHttpThread::storeInfoReply, this, &SettingWidget::storeInfoSlot,
                Qt::UniqueConnection);
        client->requestDeviceDetails();
    }
    show();
    raise();
    connectReplies();
    ui->pushButton_system->setChecked(true);
    prepareWindow();
    // Runs a tick after prepareWindow. It re-reads the speech choice and reloads the product and
    // label lists.
    QTimer::singleShot(10, this, [this] {
        // The speech choice may have changed in the panel's menu meanwhile.
        const QString speech = hubStore() ? hubStore()->selectKeyValues({QStringLiteral("speech")},
                                                                         QStringLiteral("v"),
                                                                         QStringLiteral("k = 'weight_set'"),
                                                                         QStringLiteral("db"))
                                                .value(0)
                                          : QString();
        // Shown as stored: nothing is chosen here.
        const QSignalBlocker quiet(ui->comboBox_tts_type);
        // An empty stored value shows index 1. Otherwise the stored text is used as the index, and
        // toInt gives 0 for text that is not a number.
        ui->comboBox_tts_type->setCurrentIndex(speech.isEmpty() ? 1 : speech.toInt());
        on_pushButton_all_clicked();   // product page
        reloadLabelTemplete();         // label page
    });
}

void SettingWidget::prepareWindow()
{
    // Full screen when mode 1 is checked or the full-screen button is on; the group may not exist
    // yet.
    setFullScreen((modeButtonGroup && modeButtonGroup->checkedId() == 1) || ui->pushButton_fullscreen->isChecked());
    ui->label_scale_data_date->setText(HeaderStrip::transferTime(hubStore()));
    if (HubInterface *hub = HubInterface::instance())
        ui->label_version_2->setText(hub->version());
    ui->stackedWidget->setCurrentIndex(0);
    ui->scrollArea_system->verticalScrollBar()->setValue(0);
    // Example: the last system frame at y 700 and 300 px tall, plus the 40 px margin, reaches
    // 1040. With a 1000 px stack that runs past the bottom, so the spacer right after the frame is
    // collapsed to make room.
    if (ui->frame_3other->y() + ui->frame_3other->height() + 40 > ui->stackedWidget->height()) {
        QLayout *layout = ui->frame_3other->parentWidget()->layout();
        const int at = layout ? layout->indexOf(ui->frame_3other) : -1;
        // Only an item directly after the frame, and only when it is a spacer, is changed.
        if (at >= 0 && at + 1 < layout->count()) {
            if (QSpacerItem *spacer = layout->itemAt(at + 1)->spacerItem()) {
                spacer->changeSize(0, 0, QSizePolicy::Minimum, QSizePolicy::Minimum);
                layout->invalidate();
            }
        }
    }
    ui->widget_temp->setColumnCount(5);   // data-source page
    ui->verticalLayout_94->insertWidget(0, ui->frame_barcode);
    fitLabelPage();
}

// The label page on the window's height: under 900 px of width the two
// filter rows of each template list stand in two rows.
void SettingWidget::fitLabelPage()
{
    // Example: in an 860 px wide stack, each list's language and search widgets move to row 1, in
    // columns 0 and 1, and stretch 2 drops to 0.
    if (ui->stackedWidget->width() < 900) {
        ui->gridLayout_60->addWidget(ui->widget_public_label_lang, 1, 0);
        ui->gridLayout_60->addWidget(ui->widget_public_label_search, 1, 1);
        ui->gridLayout_61->addWidget(ui->widget_private_label_lang, 1, 0);
        ui->gridLayout_61->addWidget(ui->widget_private_label_search, 1, 1);
        ui->horizontalLayout_120->setStretch(2, 0);
    }
    // The manage frame fills the stack's height, less the toolbar and a 5 px gap.
    ui->frame_label_manage->setFixedHeight(ui->stackedWidget->height() - ui->widget_label_toolbar->height() - 5);
    if (ui->frame_label_manage->y() + ui->frame_label_manage->height() > ui->stackedWidget->height()) {
        QLayout *layout = ui->frame_label_manage->parentWidget()->layout();
        // Searched from the end: only the last spacer in the parent layout is collapsed.
        for (int i = layout ? layout->count() - 1 : -1; i >= 0; --i) {
            if (QSpacerItem *spacer = layout->itemAt(i)->spacerItem()) {
                spacer->changeSize(0, 0, QSizePolicy::Minimum, QSizePolicy::Minimum);
                layout->invalidate();
                break;
            }
        }
    }
}

void SettingWidget::setFullScreen(bool on)
{
    if (on) {
        FullScreen::show(this);
    } else {
        // The window leaves full screen first, and FullScreen::fit then sizes the normal window.
        showNormal();
        FullScreen::fit(this);
    }
}

void SettingWidget::switchPage(int index)
{
    // Each switch first closes the keypad, the editors and a finished device list. It also stops
    // the animation and both camera previews, so only the new page's preview runs afterwards.
    closeSubWindows();
    if (guideMovie)
        guideMovie->stop();
    ui->widget_image->stopPreview();
    ui->widget_guide_image->stopPreview();
    ui->stackedWidget->setCurrentIndex(index);
    switch (index) {
    case 0:
        // The system page asks for the device details again each time it is opened.
        if (YaloHttpThread *client = serviceClient())
            client->requestDeviceDetails();
        break;
    case 1:
        if (ui->pushButton_create_port->width() != ui->pushButton_update_scale->width())
            ui->pushButton_create_port->setFixedWidth(ui->pushButton_update_scale->width());
        break;
    case 2:
        loadCategoryLabels();   // product page
        fillGoodsView();
        goodsListResizeLambda();
        break;
    case 3:
        if (ui->frame_fetching->height() != ui->stackedWidget->height())
            ui->frame_fetching->setFixedHeight(ui->stackedWidget->height());
        // With automatic mode checked and the list laid out (non-zero height), the manual area is
        // sized to end at the list's bottom.
        if (ui->pushButton_pos_auto->isChecked() && ui->widget_temp->height() != 0)
            ui->scrollAreaWidget_pos_hand->setFixedHeight(ui->widget_temp->y() + ui->widget_temp->height());
        break;
    case 4:
        startGuideMovie(ui->label_scale_area);
        // The crop editor asks for a picture every 100 ms while this page is shown.
        ui->widget_image->startPreview(100);
        break;
    case 5:
        startGuideMovie(ui->label_guide_scale_area);
        ui->widget_guide_image->startPreview(100);
        guide_refresh();        // setup guide
        // Moves the shared barcode frame onto the guide page; case 6 and prepareWindow move it
        // back.
        ui->verticalLayout_23->insertWidget(0, ui->frame_barcode);
        ui->comboBox_barcode_format->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        break;
    case 6:
        ui->verticalLayout_94->insertWidget(0, ui->frame_barcode);
        break;
    default:
        break;
    }
}

// The crop-area animation, scaled to the label's width and 0.56 of it.
void SettingWidget::startGuideMovie(QLabel *label)
{
    if (!guideMovie)
        return;
    const int w = label->width();
    // Example: a 500 px wide label plays the animation at 500 × 280.
    guideMovie->setScaledSize(QSize(w, int(w * 0.56)));
    guideMovie->start();
}

bool SettingWidget::hasOpenEditor() const
{
    // True while the product editor or the category editor is open.
    return goodsEditor || categoryEditor;
}

void SettingWidget::closeSubWindows()
{
    if (nineKey) {
        nineKey->close();
        nineKey = nullptr;
    }
    if (storesInformation) {
        storesInformation->close();
        storesInformation = nullptr;
    }
    // product page: the open editors; imports resume once the product editor is gone
    const bool editorOpen = hasOpenEditor();
    if (categoryEditor) {
        categoryEditor->close();
        categoryEditor = nullptr;
    }
    if (goodsEditor) {
        goodsEditor->close();
        goodsEditor = nullptr;
        // Imports resume only when the product editor closes; closing the category editor leaves
        // them as they are.
        pauseFetching(false);
    }
    // Products that arrived while an editor was open, once whatever opens
    // next (another editor) is in place.
    if (goodsRefreshPending)
        QTimer::singleShot(0, this, &SettingWidget::refreshArrivedProducts);
    if (editorOpen)
        emit editorsClosed();
    // A device list still sending stays open (it says so itself). Forgotten
    // before it closes: its close signal comes back here.
    if (syncList && syncList->isSyncFinished()) {
        SyncList *list = syncList;
        syncList = nullptr;
        list->close();
    }
}

void SettingWidget::on_pushButton_back_clicked()
{
    // Scroll positions are reset so the next showing starts at the top of each list.
    ui->scrollArea_goods->verticalScrollBar()->setValue(0);
    ui->scrollArea_public_label->verticalScrollBar()->setValue(0);
    ui->scrollArea_private_label->verticalScrollBar()->setValue(0);
    // The tiles exist only while the window is shown; the next showing
    // loads them again.
    pending_goods_.clear();
    add_goods_label_ = nullptr;
    goodsRefreshPending = false;   // the next showing lists every product
    ui->widget_tablew->clear();
    ui->widget_public_label->clear();
    ui->widget_private_label->clear();
    ui->widget_image->stopPreview();
    ui->widget_guide_image->stopPreview();
    if (guideMovie)
        guideMovie->stop();
    closeSubWindows();
    disconnectReplies();
    HubInterface *hub = HubInterface::instance();
    if (hub)
        hub->settingWidgetClosed();

    // Mode hand-over. For example, opened 0 and chosen 1 calls changePluginMode(0, 1) and records
    // 1. Opened 1 and chosen 1 shows the scale widget again. Opened 2 and chosen 0 calls
    // setPluginMode(0), then shows the reloaded main widget.
    const int opened = openedPluginMode;
    const int chosen = modeButtonGroup->checkedId();
    if (hub) {
        if (opened != chosen && (opened == 1 || chosen == 1)) {
            hub->changePluginMode(opened, chosen);
            openedPluginMode = chosen;
        } else if (opened == 1) {
            hub->showScaleWidget();
        } else {
            // Between modes 0 and 2 the side panel stays; it re-reads its
            // settings when shown.
            if (opened != chosen)
                hub->setPluginMode(chosen);
            hub->reloadMainWidgetOnShow();
            hub->showMainWidget();
        }
    }
    hide();
    // After the window hides, the device details and the crop area are requested from the service
    // again.
    if (YaloHttpThread *client = serviceClient()) {
        client->requestDeviceDetails();
        client->requestCropArea();
    }
}

void SettingWidget::on_pushButton_exit_clicked()
{
    auto *box = new YaloMessageBox(tr("确定要退出吗？是否继续？"), 3, 0,
                                   QCoreApplication::translate("YaloMessageBox", "提示"));
    // Confirming exits the event loop with code 166. The direct connection runs it in the emitting
    // thread as soon as the box signals.
    connect(box, &YaloMessageBox::enterSig, box, [] { QCoreApplication::exit(166); }, Qt::DirectConnection);
}

void SettingWidget::applyWindowIcon()
{
    QString path;
    // Uses the stored logo when its file still exists. Otherwise, or when there is no store, it
    // falls back to the built-in icon.
    if (SqLite *db = hubStore())
        path = db->selectSqlValue(QStringLiteral("v"), QStringLiteral("k = 'logo_path'"), QStringLiteral("db"))
                   .value(0)
                   .value(0)
                   .toString();
    setWindowIcon(QIcon(!path.isEmpty() && QFileInfo::exists(path) ? path
                                                                    : QStringLiteral(":/image/yalo_brand_logo.ico")));
}

// ---- service wiring and busy overlay ----

void SettingWidget::connectReplies()
{
    YaloHttpThread *client = serviceClient();
    if (!client)
        return;
    // Every connection is unique because connectReplies runs on each showing; otherwise repeated
    // showings would deliver each reply several times.
    connect(client, &YaloHttpThread::openCameraFailed, this, &SettingWidget::openCameraFailedSlot,
            Qt::UniqueConnection);
    connect(client, &YaloHttpThread::cameraIsBusy, this, &SettingWidget::cameraIsBusySlot, Qt::UniqueConnection);
    // Products that arrive (another device, a scale transfer, the POS import)
    // show on the product page and are pre-learned.
    HubInterface *hub = HubInterface::instance();
    SyncListener *listener = hub ? hub->deviceSync() : nullptr;
    Fetching *import = hub ? hub->posImport() : nullptr;
    if (listener)
        connect(listener, &SyncListener::syncData, this, &SettingWidget::productsArrivedSlot, Qt::UniqueConnection);
    // One signal feeds both the product list and the transfer-time label.
    connect(client, &YaloHttpThread::syncPrelearnProductList, this, &SettingWidget::productsArrivedSlot,
            Qt::UniqueConnection);
    connect(client, &YaloHttpThread::syncPrelearnProductList, this, &SettingWidget::scaleTransferStored,
            Qt::UniqueConnection);
    if (import)
        connect(import, &Fetching::syncData, this, &SettingWidget::productsArrivedSlot, Qt::UniqueConnection);
    if (listener)
        connect(listener, &SyncListener::syncData, this, &SettingWidget::slot_pre_learn, Qt::UniqueConnection);
    connect(client, &YaloHttpThread::syncProductsCount, this, &SettingWidget::syncDataCountSlot,
            Qt::UniqueConnection);
    connect(client, &YaloHttpThread::scaleTransferNotStored, this, &SettingWidget::scaleTransferNotStoredSlot,
            Qt::UniqueConnection);
    if (import)
        connect(import, &Fetching::syncData, this, &SettingWidget::slot_pre_learn, Qt::UniqueConnection);
    // The weighing page shows the live weight while the window is shown.
    // The reader's connection result counts only during a connection test,
    // which connects the reader it starts.
    connectLiveWeight();
    connectAiReplies();
    // Only this page shows the list; the windows open no camera for it.
    client->requestCameraListToShow();
}

void SettingWidget::scaleTransferStored()
{
    // The main window stores the time in its own handler of the same signal.
    QTimer::singleShot(0, this, [this] { ui->label_scale_data_date->setText(HeaderStrip::transferTime(hubStore())); });
}

void SettingWidget::disconnectReplies()
{
    if (YaloHttpThread *client = serviceClient()) {
        disconnect(client, &YaloHttpThread::openCameraFailed, this, &SettingWidget::openCameraFailedSlot);
        disconnect(client, &YaloHttpThread::cameraIsBusy, this, &SettingWidget::cameraIsBusySlot);
        // These replies are cut with any slot of this window, so connections made by the other
        // pages go too.
        disconnect(client, &YaloHttpThread::upgradeInfoReply, this, nullptr);
        disconnect(client, &YaloHttpThread::storeInfoReply, this, nullptr);
        disconnect(client, &YaloHttpThread::btProgressReply, this, nullptr);
        disconnect(client, &YaloHttpThread::checkNewModelUpdateReply, this, nullptr);
        disconnect(client, &YaloHttpThread::modelUpdateReply, this, nullptr);
        disconnect(client, &YaloHttpThread::cameraReply, this, nullptr);
        disconnect(client, &YaloHttpThread::preLearnReply, this, nullptr);
        disconnect(client, &YaloHttpThread::getFreqReply, this, nullptr);
        disconnect(client, &YaloHttpThread::exportAiDataReply, this, nullptr);
        disconnect(client, &YaloHttpThread::restoreAiDataReply, this, nullptr);
        disconnect(client, &YaloHttpThread::syncPrelearnProductList, this, nullptr);
        disconnect(client, &YaloHttpThread::syncProductsCount, this, nullptr);
        disconnect(client, &YaloHttpThread::scaleTransferNotStored, this, nullptr);
    }
    disconnectAiReplies();
    HubInterface *hub = HubInterface::instance();
    if (SyncListener *listener = hub ? hub->deviceSync() : nullptr)
        disconnect(listener, &SyncListener::syncData, this, nullptr);
    if (Fetching *import = hub ? hub->posImport() : nullptr)
        disconnect(import, &Fetching::syncData, this, nullptr);
    // The scale reader's live-weight and connection-test connections are dropped as well.
    if (SerialThread *reader = hub ? hub->scaleReader() : nullptr) {
        disconnect(reader, &SerialThread::serialData1, this, nullptr);
        disconnect(reader, &SerialThread::serialData2, this, nullptr);
        disconnect(reader, &SerialThread::serialConnectSuccess, this, nullptr);
        disconnect(reader, &SerialThread::serialAutoConnectFailed, this, nullptr);
        disconnect(reader, &SerialThread::serialConn, this, nullptr);
    }
}

bool SettingWidget::writeChoice(const QString &row, const QString &key, const QString &value, QString *stored)
{
    SqLite *store = hubStore();
    if (store && store->setKeyValue(row, key, value))
        return true;
    qWarning() << "setting not stored:" << row << key;
    if (stored)
        *stored = store ? store->selectKeyValues({key}, QStringLiteral("v"), row, QStringLiteral("db")).value(0)
                        : QString();
    // The page's own fill chooses nothing; a choice of the person's that
    // the store refused is told, where the person is.
    if (pageReady)
        showNotice(this, tr("保存失败"), true);
    return false;
}

// Like writeChoice for several keys at once, but it hands back no stored values. The warning lists
// the keys of both pairs and rows.
bool SettingWidget::writeChoices(const QString &row, const QList<QPair<QString, QString>> &pairs,
                                 const QList<QPair<QString, QString>> &rows)
{
    SqLite *store = hubStore();
    if (store && store->setKeyValues(row, pairs, rows))
        return true;
    QStringList keys;
    for (const QPair<QString, QString> &pair : pairs + rows)
        keys << pair.first;
    qWarning() << "settings not stored:" << row << keys;
    if (pageReady)
        showNotice(this, tr("保存失败"), true);
    return false;
}

QString SettingWidget::showKeptText(QLineEdit *field, const QString &kept)
{
    {
        // Signals are blocked so that showing the kept value does not run the field's change
        // handler and store it again.
        const QSignalBlocker quiet(field);
        field->setText(kept);
    }
    if (nineKey)   // the keypad typing into the field
        nineKey->setText(kept);
    // Returns `kept` so the caller can use it in the same expression.
    return kept;
}

void SettingWidget::showWaiting(const QString &text, Busy owner)
{
    QMutexLocker lock(&waitMutex);
    // An owner that already holds the box changes nothing, not even the text.
    if (isWaitingFor(owner))
        return;
    waitingHolders.append({owner, text});
    // One box serves every holder. It shows the text of the newest entry.
    if (!waiting) {
        waiting = new Waiting(this);
        mask->coverFor(waiting);
        waiting->show();
        waiting->raise();
        waiting->move(width() / 2 - waiting->width() / 2, height() / 2 - waiting->height() / 2);
    }
    waiting->setText(text);
}

void SettingWidget::hideWaiting(Busy owner)
{
    QMutexLocker lock(&waitMutex);
    // Every entry of the owner is removed, however many it holds. The loop runs backwards so
    // removals skip nothing.
    for (int i = waitingHolders.size() - 1; i >= 0; --i) {
        if (waitingHolders.at(i).first == owner)
            waitingHolders.removeAt(i);
    }
    if (!waiting)
        return;
    // Other holders remain, so the box stays and shows the newest remaining text.
    if (!waitingHolders.isEmpty()) {
        waiting->setText(waitingHolders.last().second);
        return;
    }
    // The cover goes with the box.
    waiting->close();
    waiting = nullptr;
}

void SettingWidget::holdWaiting(const QString &text, Busy owner)
{
    // Unlike showWaiting, a second hold by the same owner adds another entry. releaseWaiting must
    // then be called once per hold.
    if (!isWaitingFor(owner)) {
        showWaiting(text, owner);
        return;
    }
    QMutexLocker lock(&waitMutex);
    waitingHolders.append({owner, text});
}

void SettingWidget::releaseWaiting(Busy owner)
{
    {
        QMutexLocker lock(&waitMutex);
        int held = 0;
        int first = -1;
        for (int i = 0; i < waitingHolders.size(); ++i) {
            if (waitingHolders.at(i).first == owner) {
                if (first < 0)
                    first = i;
                ++held;
            }
        }
        // Example: after two holds, the first release drops the oldest entry and the box stays;
        // the second release goes through hideWaiting. The shown text is unchanged here, since a
        // newer entry of the owner remains.
        if (held > 1) {
            waitingHolders.removeAt(first);
            return;
        }
    }
    hideWaiting(owner);
}

void SettingWidget::setWaitingText(Busy owner, const QString &text)
{
    // Rewrites every entry of the owner. The box's text changes only when the owner holds the
    // newest entry.
    for (auto &holder : waitingHolders) {
        if (holder.first == owner)
            holder.second = text;
    }
    if (waiting && !waitingHolders.isEmpty() && waitingHolders.last().first == owner)
        waiting->setText(text);
}

bool SettingWidget::isWaitingFor(Busy owner) const
{
    for (const auto &holder : waitingHolders) {
        if (holder.first == owner)
            return true;
    }
    return false;
}

void SettingWidget::openCameraFailedSlot()
{
    // Both crop editors show black while the message box is up.
    ui->widget_image->clearImage();
    ui->widget_guide_image->clearImage();
    new YaloMessageBox(tr("摄像头未捕捉到画面，请检测摄像头插头是否松动后重启软件。"), 1, 0,
                       QCoreApplication::translate("YaloMessageBox", "提示"));
}

void SettingWidget::cameraIsBusySlot()
{
    toast(this, tr("摄像头被其他应用程序占用"), false);
}

void SettingWidget::syncDataCountSlot(int count)
{
    toast(this, QStringLiteral("%1%2").arg(tr("已接收商品数量："), QString::number(count)), false);
}

void SettingWidget::scaleTransferNotStoredSlot(int count)
{
    Q_UNUSED(count)
    toast(this, tr("传秤失败：商品未能保存"), false);
}

// ---- keypad and presses ----

bool SettingWidget::event(QEvent *e)
{
    // A press anywhere on the window closes the keypad and the sub-windows; the event then goes on
    // to QWidget.
    if (e->type() == QEvent::MouseButtonPress)
        closeSubWindows();
    if (e->type() == QEvent::Close) {
        // Closed from outside (the window manager): left as with back, and
        // kept, since the hub holds this one window for the whole run.
        if (isVisible())
            on_pushButton_back_clicked();
        // Ignored so that the window is neither closed nor, with WA_DeleteOnClose, deleted.
        e->ignore();
        return true;
    }
    return QWidget::event(e);
}

bool SettingWidget::eventFilter(QObject *watched, QEvent *e)
{
    // Only presses while the window is enabled are handled; every other event passes through.
    if (e->type() != QEvent::MouseButtonPress || !isEnabled())
        return QWidget::eventFilter(watched, e);
    if (handleStorePanelPress(watched))
        return true;
    // Also closes the keypad of an earlier field before a new one opens.
    closeSubWindows();
    auto *field = qobject_cast<MyLineEdit *>(watched);
    // Only MyLineEdit fields with a tool tip get a keypad. It opens at the field's global
    // top-left, 5 px wider than the field.
    if (field && !field->toolTip().isEmpty()) {
        const QPoint anchor = field->mapToGlobal(QPoint(0, 0));
        auto *key = new NineKey(anchor.x(), anchor.y(), field->whatsThis(), field->width() + 5, this, false);
        nineKey = key;
        key->setText(field->text());
        static const QStringList noDot{"lineEdit_scale", "lineEdit_piecework", "lineEdit_weighting",
                                       "lineEdit_port", "lineEdit_aweigh", "lineEdit_preset_tare"};
        // The dot key is switched off for these named fields.
        if (noDot.contains(field->objectName()))
            key->setDotEnabled(false);
        // Typing into the field keeps the keypad in step, and the keypad's enter writes back
        // through slotSetText.
        connect(field, &QLineEdit::textEdited, key, &NineKey::setText);
        connect(field, &QLineEdit::returnPressed, this, &SettingWidget::closeSubWindows);
        connect(key, &NineKey::enterEventSig, field, [field](QString &text) { field->slotSetText(text); });
        connect(key, &NineKey::keyEndEventSig, this, [this](QString &) { closeSubWindows(); });
        connect(key, &NineKey::closeEventSig, this, &SettingWidget::closeSubWindows);
    }
    // Passed on through QWidget so the press still reaches the field.
    return QWidget::eventFilter(watched, e);
}

// ---- language ----

void SettingWidget::on_comboBox_language_currentIndexChanged(int index)
{
    // Index -1 (an emptied list) and indexes beyond the file list are ignored.
    if (index < 0 || index >= g_languageFiles.size())
        return;
    // The windows are rebuilt in the stored language: a choice the store
    // refused is told, the list shows the stored language and nothing restarts.
    QString stored;
    if (!writeChoice(systemSet, QStringLiteral("language"), g_languageFiles.at(index), &stored)) {
        if (pageReady) {
            const QSignalBlocker quiet(ui->comboBox_language);
            // Example: the store refuses the English file and the row still holds the first file,
            // so index 0 is shown. An empty or unknown stored value gives indexOf −1, which is
            // also shown as 0.
            ui->comboBox_language->setCurrentIndex(qMax(0, g_languageFiles.indexOf(stored)));
        }
        return;
    }
    // During the page's own fill the choice is only stored; nothing restarts.
    if (!pageReady)
        return;
    showWaiting(tr("语言切换中"), Busy::Language);
    if (HubInterface *hub = HubInterface::instance())
        hub->loadLanguage();
    // Replies are cut before the 200 ms wait, so none arrive while the program exits with code
    // 888.
    disconnectReplies();
    QTimer::singleShot(200, this, [] { QCoreApplication::exit(888); });
}

void SettingWidget::retranslate()
{
    // Cleared so the fills below store their values silently, and the language box's fill neither
    // reports nor restarts. It is set again after the language wait is hidden.
    pageReady = false;
    ui->retranslateUi(this);
    // The pages are refilled a tick after retranslateUi has reset their texts.
    QTimer::singleShot(10, this, [this] {
        initSystemSetting();
        initGoodsSetting();      // product page
        initFetchingSetting();   // data-source page
        step_pushButton_init();  // setup guide
        initWeightSetting();   // weighing page
        initAiSetting();
        delete guideMovie;
        guideMovie = new QMovie(ui->comboBox_language->currentIndex() == 0
                                    ? QStringLiteral(":/image/setting/area_guide.gif")
                                    : QStringLiteral(":/image/setting/area_guide_en.gif"));
        ui->label_scale_area->setMovie(guideMovie);
        ui->label_guide_scale_area->setMovie(guideMovie);
        ui->widget_single_label->retranslateUi();   // label page
        ui->widget_price_label->retranslateUi();
        initLabelSetting();
        hideWaiting(Busy::Language);
        pageReady = true;
    });
}

Waiting *SettingWidget::waitingBox() const
{
    // Null once no holder is left and the box has closed.
    return waiting.data();
}
