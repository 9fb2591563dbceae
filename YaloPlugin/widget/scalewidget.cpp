/*
 * Builds and runs the full-screen scale front end: the window cover, the candidate tile pool, the
 * service client's signals, the scale reader's errors, the keypads and the tap areas. The store,
 * service client, reader and fetching are each looked up through HubInterface at every use, and
 * any of them may be null, so every user checks first. reloadSettings re-reads the settings rows
 * each time the window is shown. reloadPermissions then rebinds each price and discount key either
 * to its own handler or to a grey notice. eventFilter turns taps on the weight, tare, unit price
 * and amount areas into the matching key presses.
 */
#include "scalewidget.h"
#include "ui_scalewidget.h"

#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QGuiApplication>
#include <QIcon>
#include <QMouseEvent>
#include <QScreen>
#include <QScrollBar>
#include <QScroller>

#include "candidatetilepool.h"
#include "changeprice2.h"
#include "fetching.h"
#include "fetchingpresets.h"
#include "focuspoint.h"
#include "headerstrip.h"
#include "hubinterface.h"
#include "picklearning.h"
#include "prepackwidget.h"
#include "ninekey.h"
#include "reminderlabel.h"
#include "requestkind.h"
#include "seennotice.h"
#include "serialthread.h"
#include "settingmenu.h"
#include "settingspassword.h"
#include "sqlite.h"
#include "utils.h"
#include "voicebroadcast.h"
#include "waiting.h"
#include "windowcover.h"
#include "yalohttpthread.h"
#include "yalomessagebox.h"

namespace {

// The grey look for keys whose function is switched off; rebind gives it to them, together with a
// handler that only explains why.
const QString greyKeyStyle =
    QStringLiteral("QPushButton{background: rgba(166, 166, 166, 1);color: rgba(255, 255, 255, 1);}");
// Where-clause of the system settings row, shared by the permission reload and the password check.
const QString systemRow = QStringLiteral("k = 'system_set'");

} // namespace

// A function-local static: one set of timings for every window, made on first use, so a test can
// shorten it before a window is built.
ScaleWidget::Intervals &ScaleWidget::intervals()
{
    static Intervals values;
    return values;
}

ScaleWidget::ScaleWidget(bool startup, QWidget *parent)
    : QWidget(parent), ui(new Ui::ScaleWidget)
{
    ui->setupUi(this);
    // Tool and frameless, kept on top, and outside the window manager; the screen geometry below
    // stands in for the full-screen state.
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowState(Qt::WindowFullScreen);
    // With no screen reported, the window keeps the size its form gave it.
    if (!QGuiApplication::screens().isEmpty()) {
        const QRect area = QGuiApplication::screens().first()->availableGeometry();
        setFixedWidth(area.width());
        // A window that bypasses the window manager gets no full-screen
        // placement from it, so it covers the screen itself.
        setGeometry(area);
    }

    // The candidate tiles, connected once and refilled for every list.
    tilePool = new CandidateTilePool(ui->widget_product_table, [this](CandidateTile *tile) {
        connect(tile, &CandidateTile::clicked2, this, &ScaleWidget::fruitClickSlot);
        connect(tile, &CandidateTile::rightclicked, this, &ScaleWidget::fruitRightClickSlot);
        connect(tile, &CandidateTile::goodIsBaned, this, &ScaleWidget::goodIsBanedSlot);
        // Every tile follows the raw weight text of each reading through updateWeight.
        connect(this, &ScaleWidget::updateWeight, tile, &CandidateTile::updateWeightSlot);
        tile->initStyleSheet();
    }, this, this);
    pickLearning = new PickLearning(this);

    // Registers the reference type names so that queued connections can carry signal arguments
    // declared as QString&, QStringList& and QList<CameraInfo>.
    qRegisterMetaType<QString>("QString&");
    qRegisterMetaType<QStringList>("QStringList&");
    qRegisterMetaType<QList<CameraInfo>>("QList<CameraInfo>");

    // Runs one second after construction, from the event loop rather than inside the constructor.
    QTimer::singleShot(1000, this, [] { warmUpSpeech(); });

    HeaderStrip::fill(ui->label_scale, ui->label_edittime, store());

    connect(ui->scrollArea_product->verticalScrollBar(), &QScrollBar::valueChanged, this, &ScaleWidget::lazyLoad);
    connectService();
    // Single-shot: if it runs out (15000 ms by default for the first wait), serialOpenFailSlot
    // handles a scale that has not answered.
    serialWatchdog.setSingleShot(true);
    connect(&serialWatchdog, &QTimer::timeout, this, &ScaleWidget::serialOpenFailSlot);
    connectReader();
    serialWatchdog.start(intervals().watchdogFirstMs);

    reloadLogo();
    // Every push button of both keypads, found by type, shares one slot.
    for (QWidget *pad : {ui->widget_keyboard, ui->widget_digit_keyboard}) {
        for (QPushButton *key : pad->findChildren<QPushButton *>())
            connect(key, &QPushButton::clicked, this, &ScaleWidget::keyboard_pushButton_clicked);
    }

    // Dragging with the left button (a finger on a touch screen) scrolls the candidate list
    // kinetically.
    QScroller::grabGesture(ui->scrollArea_product->viewport(), QScroller::LeftMouseButtonGesture);

    // Presses and releases on these areas are handled in eventFilter; the search line is cast so
    // that the list has one element type.
    for (QWidget *watched : {ui->widget_peel, ui->widget_weight, ui->widget_unit_price, ui->widget_amount,
                             static_cast<QWidget *>(ui->lineEdit_search)})
        watched->installEventFilter(this);

    settingMenu = new SettingMenu(this, true);
    // The hide time lets on_pushButton_menu_clicked treat a press of the menu key within 200 ms of
    // the hide as a close, not as a reopen.
    connect(settingMenu, &SettingMenu::hideSig, this, [this] {
        ui->pushButton_menu->setChecked(false);
        menuHiddenAt = QDateTime::currentMSecsSinceEpoch();
    });

    mask = new WindowCover(this, QStringLiteral("background-color:rgba(0, 0, 0,60%);"));

    HubInterface *hub = HubInterface::instance();
    // Only for a language other than Chinese: the three price keys get an 18px font.
    if (hub && !hub->isChinese())
        ui->widget_function_button->setStyleSheet(QStringLiteral(
            "#pushButton_unit_change, #pushButton_unit_change_perment, #pushButton_amount_change {font-size: 18px;}"));

    // At start-up the busy box is opened 1 ms later, from the event loop, and only if none is open
    // yet. ready stays false here and is set only in the other branch.
    if (startup) {
        QTimer::singleShot(1, this, [this] {
            if (!startupWaiting) {
                startupWaiting = new Waiting(this);
                startupWaiting->setText(tr("正在启动..."));
                showMask(startupWaiting);
                startupWaiting->show();
                startupWaiting->raise();
            }
        });
    } else {
        // Built later (not at start-up): the window is ready at once and shows its address and
        // version.
        ready = true;
        showAddress();
    }
}

ScaleWidget::~ScaleWidget()
{
    // Stops the watchdog first so that it cannot fire on a window that is being destroyed.
    if (serialWatchdog.isActive())
        serialWatchdog.stop();
    delete ui;
    qDebug() << "~ScaleWidget() done!";
}

// Null without a hub; the same holds for service() and reader().
SqLite *ScaleWidget::store() const
{
    HubInterface *hub = HubInterface::instance();
    return hub ? hub->store() : nullptr;
}

YaloHttpThread *ScaleWidget::service() const
{
    HubInterface *hub = HubInterface::instance();
    return hub ? hub->serviceClient() : nullptr;
}

SerialThread *ScaleWidget::reader() const
{
    HubInterface *hub = HubInterface::instance();
    return hub ? hub->scaleReader() : nullptr;
}

void ScaleWidget::connectService()
{
    HubInterface *hub = HubInterface::instance();
    // qobject_cast yields null when the hub has no fetching object or it is not a Fetching; the
    // fetching connections are then skipped, but the client's are still made.
    if (auto *fetching = qobject_cast<Fetching *>(hub ? hub->getFetching() : nullptr)) {
        connect(fetching, &Fetching::reminderMsg, this, &ScaleWidget::reminderMsgSlot);
        // The synced lists are ignored; only the product count is read again.
        connect(fetching, &Fetching::syncData, this, [this](QStringList &, QStringList &) { updateProductCount(); });
    }
    YaloHttpThread *client = service();
    if (!client)
        return;
    connect(client, &YaloHttpThread::cameraReply, this, &ScaleWidget::getCameraSlot);
    connect(client, &YaloHttpThread::areaReply, this, &ScaleWidget::getAreaSlot);
    // The progress text is dropped; btProgressSlot takes only the number.
    connect(client, &YaloHttpThread::btProgressReply, this, [this](int progress, QString) { btProgressSlot(progress); });
    connect(client, &YaloHttpThread::recReply, this, &ScaleWidget::searchHttpSlot);
    connect(client, &YaloHttpThread::upgradeInfoReply, this, &ScaleWidget::upgradeInfoSlot);
    // While the service starts, its questions fail until it listens; the
    // hub's start-up result decides then, not the first failed request.
    connect(client, &YaloHttpThread::serviceConnectError, this, [this](bool success) {
        // While the start-up box is open, a connection error decides nothing.
        if (!startupWaiting)
            initSlot(success);
    });
    // A recognition left unanswered is a slow service, not a failed start.
    // Only the window's own recognition: a paused learn's is told as a
    // failed learn, and another window's is not this one's to tell.
    connect(client, &YaloHttpThread::requestTimedOut, this, [this, client](int kind) {
        // recognitionSerial != 0 ensures the window is waiting at all. For example, when the
        // client reports serial 7 timed out while the window waits for 7, the notice shows; if it
        // reports 6, nothing shows.
        if (kind == KindRecognition && client->recognitionReplying() == recognitionSerial && recognitionSerial != 0)
            notice(tr("识别超时"));
    });
    connect(client, &YaloHttpThread::syncPrelearnProductList, this, &ScaleWidget::updateSacleTimeSlot);
    connect(client, &YaloHttpThread::syncProductsCount, this, &ScaleWidget::syncDataCountSlot);
    connect(client, &YaloHttpThread::scaleTransferNotStored, this, &ScaleWidget::scaleTransferNotStoredSlot);
}

void ScaleWidget::connectReader()
{
    // The hub starts its reader after this window is built: the connection
    // is made again with every reload and kept once.
    if (SerialThread *scale = reader())
        connect(scale, &SerialThread::serialError, this, &ScaleWidget::serialErrorSlot, Qt::UniqueConnection);
}

// An empty value gives the default; otherwise any non-zero integer is set. For example, "1" and
// "2" are true, while "0" and "abc" are false.
bool ScaleWidget::isSet(const QString &value, bool byDefault)
{
    return value.isEmpty() ? byDefault : value.toInt() != 0;
}

void ScaleWidget::toast(const QString &text, bool wordWrap, int msec, int yOffset)
{
    // The label is given this window as parent and is not kept by the window.
    new ReminderLabel(text, this, wordWrap, msec, yOffset);
}

void ScaleWidget::notice(const QString &text, bool wordWrap, int msec, int yOffset)
{
    showNotice(this, text, wordWrap, msec, yOffset);
}

YaloMessageBox *ScaleWidget::messageBox(const QString &text, int buttons, int seconds, QObject *context,
                                        std::function<void()> onEnter, std::function<void()> onCancel)
{
    // The box has no parent; the receiver decides how long the answers stay connected, because Qt
    // drops a connection whose context object is destroyed.
    auto *box = new YaloMessageBox(text, buttons, seconds, tr("提示"));
    box->initStyle();
    QObject *receiver = context ? context : this;
    // Queued: the answer runs once the box has closed.
    if (onEnter)
        connect(box, &YaloMessageBox::enterSig, receiver, onEnter, Qt::QueuedConnection);
    if (onCancel)
        connect(box, &YaloMessageBox::cancelSig, receiver, onCancel, Qt::QueuedConnection);
    return box;
}

QWidget *ScaleWidget::openPickDialog() const
{
    // The question box is a window of its own, not the front end's child.
    if (zeroPriceQuestion && !zeroPriceQuestion->isHidden())
        return zeroPriceQuestion;
    // Only direct children are searched, and only price dialogs or pre-pack windows that are
    // visible count.
    for (QWidget *dialog : findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        if ((qobject_cast<ChangePrice2 *>(dialog) || qobject_cast<PrePackWidget *>(dialog)) && !dialog->isHidden())
            return dialog;
    }
    return nullptr;
}

void ScaleWidget::showMask(QWidget *holder)
{
    if (mask)
        mask->coverFor(holder);
}

void ScaleWidget::showAddress()
{
    const QVector<QString> addresses = getLocalIpList();
    // Of several local addresses, the last one listed is shown; with none, the label is empty.
    ui->label_ip->setText(addresses.isEmpty() ? QString() : addresses.last());
    HubInterface *hub = HubInterface::instance();
    ui->label_version_2->setText(hub ? hub->version() : QString());
}

// ---- settings ------------------------------------------------------------------

void ScaleWidget::reloadSettings(bool shown)
{
    // Nothing happens when the window is not being shown. The reader is connected again because
    // the hub may have started a new one since the last reload.
    if (!shown)
        return;
    recognizing = false;
    connectReader();
    reloadPermissions();
    reloadWeighing();
    reloadDisplay();
    reloadRecognition();
    reloadLogo();
    HeaderStrip::fill(ui->label_scale, ui->label_edittime, store());
}

void ScaleWidget::reloadPermissions()
{
    SqLite *db = store();
    if (!db)
        return;
    // The values come back in key order, so index 1 is ischange, 2 isdiscount, 5
    // isZeroPriceChange, 6 isZeroPriceTip, 8 isfloat, 9 isimage and 10 isphoto. value(i) on a
    // shorter list gives an empty string, so each flag falls back to its default.
    const QStringList values = db->selectKeyValues(
        {QStringLiteral("rangekg"), QStringLiteral("ischange"), QStringLiteral("isdiscount"), QStringLiteral("ismove"),
         QStringLiteral("istotalprice"), QStringLiteral("isZeroPriceChange"), QStringLiteral("isZeroPriceTip"),
         QStringLiteral("language"), QStringLiteral("isfloat"), QStringLiteral("isimage"), QStringLiteral("isphoto")},
        QStringLiteral("v"), systemRow, QStringLiteral("db"));
    changeAllowed = isSet(values.value(1), false);
    discountAllowed = isSet(values.value(2), false);
    // By default zero-price change, float and image display are on; change, discount, the
    // zero-price tip and photos are off.
    zeroPriceChange = isSet(values.value(5), true);
    zeroPriceTip = isSet(values.value(6), false);
    if (HubInterface *hub = HubInterface::instance())
        hub->setFloatEnabled(isSet(values.value(8), true));
    showImage = isSet(values.value(9), true);
    takePhoto = isSet(values.value(10), false);

    // Each key keeps exactly one handler of this window, however often this runs.
    auto rebind = [this](QPushButton *key, bool checkable, const QString &sheet, std::function<void(bool)> handler) {
        // This disconnects every clicked connection from the key to this window, including the
        // by-name one setupUi made. That is why the handlers below call the on_ slots themselves,
        // and why running the reload again never doubles a handler.
        disconnect(key, &QPushButton::clicked, this, nullptr);
        key->setCheckable(checkable);
        key->setStyleSheet(sheet);
        connect(key, &QPushButton::clicked, this, handler);
    };
    const QString changeOff = tr("改价功能已停用，请在设置中开启改价功能");
    if (changeAllowed) {
        rebind(ui->pushButton_unit_change, true, QString(), [this](bool c) { on_pushButton_unit_change_clicked(c); });
        rebind(ui->pushButton_amount_change, true, QString(),
               [this](bool c) { on_pushButton_amount_change_clicked(c); });
        // While timed fetching is in force, the permanent-change key is greyed and not checkable,
        // and only tells why, even though price changes are allowed.
        if (timedFetchInForce()) {
            rebind(ui->pushButton_unit_change_perment, false, greyKeyStyle,
                   [this](bool) { toast(tr("开启自动取数后，永久改价功能将失效")); });
        } else {
            rebind(ui->pushButton_unit_change_perment, true, QString(),
                   [this](bool c) { on_pushButton_unit_change_perment_clicked(c); });
        }
    } else {
        // With changes off, all three change keys are greyed and show the same notice.
        for (QPushButton *key : {ui->pushButton_unit_change, ui->pushButton_unit_change_perment,
                                 ui->pushButton_amount_change})
            rebind(key, false, greyKeyStyle, [this, changeOff](bool) { toast(changeOff); });
    }
    if (discountAllowed)
        rebind(ui->pushButton_discount, true, QString(), [this](bool c) { on_pushButton_discount_clicked(c); });
    else
        rebind(ui->pushButton_discount, false, greyKeyStyle,
               [this](bool) { toast(tr("折扣功能已停用，请在设置中开启折扣功能")); });
}

void ScaleWidget::reloadDisplay()
{
    SqLite *db = store();
    if (!db)
        return;
    const QStringList values =
        db->selectKeyValues({QStringLiteral("col"), QStringLiteral("name"), QStringLiteral("price"),
                             QStringLiteral("nu")},
                            QStringLiteral("v"), QStringLiteral("k = 'show_setting'"), QStringLiteral("db"));
    columns = values.value(0).toInt();
    // A column count of 0 or less (a missing or unreadable value) keeps the table's current count.
    if (columns > 0)
        ui->widget_product_table->setColumnCount(columns);
    // A missing font size reads as 0.
    nameFontSize = values.value(1).toInt();
    priceFontSize = values.value(2).toInt();
    numberFontSize = values.value(3).toInt();
}

void ScaleWidget::reloadRecognition()
{
    SqLite *db = store();
    if (!db)
        return;
    // Recognition at zero weight stays on unless the ai_set row says 0.
    zeroRec = isSet(db->selectKeyValues({QStringLiteral("zero_rec")}, QStringLiteral("v"),
                                        QStringLiteral("k = 'ai_set'"), QStringLiteral("db"))
                        .value(0),
                    true);
    // The focus position is kept in globals shared with other code, read from rows postionx and
    // postiony.
    g_focusX = dbRowValue(db, QStringLiteral("postionx")).toInt();
    g_focusY = dbRowValue(db, QStringLiteral("postiony")).toInt();
}

void ScaleWidget::reloadLogo()
{
    const QString logo = dbRowValue(store(), QStringLiteral("logo_path"));
    // The custom logo and title are shown only when the path is set and the file exists; otherwise
    // the built-in icon is used and the custom area is hidden.
    if (!logo.isEmpty() && QFile::exists(logo)) {
        setWindowIcon(QIcon(logo));
        ui->pushButton_logo_2->setIcon(QIcon(logo));
        ui->label_custom_title_2->setText(dbRowValue(store(), QStringLiteral("custom_title")));
        ui->widget_custom->show();
    } else {
        ui->widget_custom->hide();
        setWindowIcon(QIcon(QStringLiteral(":/image/yalo_brand_logo.ico")));
    }
}

// ---- settings password and panel menu ---------------------------------------------

void ScaleWidget::openSetting()
{
    HubInterface *hub = HubInterface::instance();
    const QString password = store() ? store()->selectKeyValues({QStringLiteral("isPassword")}, QStringLiteral("v"),
                                                                systemRow, QStringLiteral("db"))
                                           .value(0)
                                     : QString();
    // The password flag defaults to off, so with no store or no value the settings open directly.
    if (isSet(password, false)) {
        // The keypad has no parent; the lambda below needs this window alive, and the connection
        // ends with it.
        auto *keypad = new NineKey(tr("密码"), nullptr);
        keypad->initStyle();
        keypad->setPlaceholderText(tr("请输入密码"));
        connect(keypad, &NineKey::keyEndEventSig, this, [this](QString &entry) {
            // On a wrong entry the clerk is told and nothing opens; on a right one the settings
            // window opens and this one hides.
            if (!SettingsPassword::check(store(), entry)) {
                toast(tr("密码错误"), true);
                return;
            }
            if (HubInterface *h = HubInterface::instance())
                h->newSettingWidget();
            hide();
        });
        return;
    }
    if (hub)
        hub->newSettingWidget();
    hide();
}

void ScaleWidget::on_pushButton_setting_clicked()
{
    openSetting();
}

void ScaleWidget::on_pushButton_menu_clicked()
{
    // A press arriving within 200 ms of the menu hiding is the same touch that closed it: the key
    // is unchecked and the menu stays closed.
    if (QDateTime::currentMSecsSinceEpoch() - menuHiddenAt < 200) {
        ui->pushButton_menu->setChecked(false);
        return;
    }
    if (ui->pushButton_menu->isChecked()) {
        const QPoint bottomRight = ui->pushButton_menu->mapToGlobal(
            QPoint(ui->pushButton_menu->width(), ui->pushButton_menu->height()));
        // The menu is 320 by 250, its right edge aligned with the key's and 8 px below it. For
        // example, a key with its bottom-right corner at (1000, 60) puts the menu at (680, 68).
        settingMenu->setGeometry(bottomRight.x() - 320, bottomRight.y() + 8, 320, 250);
        settingMenu->show();
    } else {
        settingMenu->hide();
    }
}

// ---- events ------------------------------------------------------------------------

bool ScaleWidget::event(QEvent *e)
{
    // The product count is refreshed on every show. The bottom bar's height is kept from the first
    // show only, once the layout has sized it.
    if (e->type() == QEvent::Show) {
        updateProductCount();
        if (!bottomHeightKept) {
            bottomHeightKept = true;
            bottomHeight = ui->widget_bottom->height();
        }
    }
    return QWidget::event(e);
}

bool ScaleWidget::eventFilter(QObject *watched, QEvent *e)
{
    if (e->type() == QEvent::MouseButtonPress) {
        const auto *mouse = static_cast<QMouseEvent *>(e);
        // Only left and right presses are remembered; the release below acts only after a left
        // one.
        if (mouse->button() == Qt::LeftButton || mouse->button() == Qt::RightButton)
            pressedButton = mouse->button();
        if (mouse->button() == Qt::LeftButton) {
            // While held, the tare and weight areas turn green; the release below clears it.
            if (watched == ui->widget_peel)
                ui->widget_peel->setStyleSheet(
                    QStringLiteral("color: white; background: rgba(0, 108, 76, 1);boder:none;"));
            else if (watched == ui->widget_weight)
                ui->widget_weight->setStyleSheet(
                    QStringLiteral("color: white; background: rgba(0, 108, 76, 1);border:none;"));
        }
    } else if (e->type() == QEvent::MouseButtonRelease) {
        if (pressedButton == Qt::LeftButton) {
            const QString changeOff = tr("改价功能已停用，请在设置中开启改价功能");
            if (watched == ui->lineEdit_search) {
                // A tap on the search line while the keyboard is hidden clicks the hide key, which
                // toggles the keyboard back on.
                if (ui->pushButton_hide_keyboard->isChecked())
                    ui->pushButton_hide_keyboard->click();
            } else if (watched == ui->widget_unit_price) {
                // Taps on the price and amount areas click the change keys, so they go through
                // whatever handler reloadPermissions bound.
                if (changeAllowed)
                    ui->pushButton_unit_change->click();
                else
                    toast(changeOff);
            } else if (watched == ui->widget_amount) {
                if (changeAllowed)
                    ui->pushButton_amount_change->click();
                else
                    toast(changeOff);
            } else if (watched == ui->widget_peel) {
                on_pushButton_peel_clicked();
            } else if (watched == ui->widget_weight) {
                on_pushButton_zero_clicked();
            }
        }
        // 150 ms after any release, both areas lose their pressed look, so the green is briefly
        // visible even after a quick tap.
        QTimer::singleShot(150, this, [this] {
            ui->widget_weight->setStyleSheet(QString());
            ui->widget_peel->setStyleSheet(QString());
        });
    }
    // Events are never consumed here; the watched widgets still get them.
    return QWidget::eventFilter(watched, e);
}
