// The system page of the settings window: its fill, the store information
// flow, the simple switches, and the rules that tie plug-in mode, trigger
// mode and output channel together.

#include "settingwidget.h"
#include "ui_settingwidget.h"

#include <QButtonGroup>
#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QDesktopServices>
#include <QDir>
#include <QGridLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollBar>
#include <QUrl>

#include "barcodeoutput.h"
#include "hubinterface.h"
#include "ninekey.h"
#include "reminderlabel.h"
#include "seennotice.h"
#include "sendinput.h"
#include "serialthread.h"
#include "sqlite.h"
#include "storesinformation.h"
#include "useragreement.h"
#include "utils.h"
#include "windowcover.h"
#include "yalohttpthread.h"
#include "yalomessagebox.h"

namespace {

const QString systemSet = QStringLiteral("k = 'system_set'");

// Item data role that enables (33) or disables (0) an item of a combo box.
constexpr int itemEnableRole = Qt::UserRole - 1;

void setItemEnabled(QComboBox *combo, int index, bool enabled)
{
    combo->setItemData(index, enabled ? 33 : 0, itemEnableRole);
}

QString suffixText(int lineFeed)
{
    switch (lineFeed) {
    case 1:
        return QStringLiteral("\r");
    case 2:
        return QStringLiteral("\n\r");
    case 3:
        return QString();
    default:
        return QStringLiteral("\n");
    }
}

void setSwitch(QAbstractButton *button, const QString &value, bool emptyMeansOn)
{
    button->setChecked(value.isEmpty() ? emptyMeansOn : value.toInt() != 0);
}

QString storedOr(const QString &stored, const QString &fallback)
{
    return stored.isEmpty() ? fallback : stored;
}

// Shows a stored value without taking it as a choice.
void showIndex(QComboBox *list, int index)
{
    const QSignalBlocker quiet(list);
    list->setCurrentIndex(index);
}

void showText(QLineEdit *field, const QString &text)
{
    const QSignalBlocker quiet(field);
    field->setText(text);
}

// The system keys of the shop's name, contact and phone, in storeInfo's order.
const QStringList &shopDetailKeys()
{
    static const QStringList keys{QStringLiteral("store_info"), QStringLiteral("contact"), QStringLiteral("phone")};
    return keys;
}

QString promptTitle()
{
    return QCoreApplication::translate("YaloMessageBox", "提示");
}

// The service did not take the store details: told where the person is,
// also when the answer came after the window was left.
void tellStoreInfoNotSaved(QWidget *window, const ServiceAnswer &answer)
{
    showNotice(window,
               QCoreApplication::translate("SettingWidget", "门店信息保存失败：") + YaloHttpThread::failureReason(answer),
               true);
}

} // namespace

bool SettingWidget::writeSystem(const QString &key, const QString &value, QString *stored)
{
    return writeChoice(systemSet, key, value, stored);
}

bool SettingWidget::writeSwitch(const QString &key, QAbstractButton *button, bool emptyMeansOn)
{
    QString stored;
    if (writeSystem(key, button->isChecked() ? QStringLiteral("1") : QStringLiteral("0"), &stored))
        return true;
    setSwitch(button, stored, emptyMeansOn);
    return false;
}

void SettingWidget::initSystemSetting()
{
    // The experience programme's switch only shows that it is on: nothing
    // reads it, so a tap must not seem to turn it off.
    ui->pushButton_user_ep_2->setAttribute(Qt::WA_TransparentForMouseEvents);
    ui->pushButton_user_ep_2->setFocusPolicy(Qt::NoFocus);
    // Button groups are made once; each button belongs to one group.
    if (!navigationGroup) {
        navigationGroup = new QButtonGroup(this);
        const QList<QAbstractButton *> pages{ui->pushButton_system, ui->pushButton_scales, ui->pushButton_commodity,
                                             ui->pushButton_normal, ui->pushButton_ai,     ui->pushButton_guide,
                                             ui->pushButton_label_print};
        for (int i = 0; i < pages.size(); ++i)
            navigationGroup->addButton(pages.at(i), i);
        connect(navigationGroup, &QButtonGroup::idClicked, this, &SettingWidget::switchPage);

        barcodeButtonGroup = new QButtonGroup(this);
        const QList<QAbstractButton *> quick{ui->pushButton_a, ui->pushButton_b, ui->pushButton_c, ui->pushButton_d,
                                             ui->pushButton_e, ui->pushButton_f, ui->pushButton_g};
        for (int i = 0; i < quick.size(); ++i)
            barcodeButtonGroup->addButton(quick.at(i), i);
        connect(barcodeButtonGroup, &QButtonGroup::idClicked, this,
                &SettingWidget::pushButton_barcode_format_clicked);

        modeButtonGroup = new QButtonGroup(this);
        modeButtonGroup->addButton(ui->toolButton_pos, 0);
        modeButtonGroup->addButton(ui->toolButton_label_print, 1);
        modeButtonGroup->addButton(ui->toolButton_double_print, 2);
        connect(modeButtonGroup, &QButtonGroup::idClicked, this,
                &SettingWidget::mode_toolButton_clicked);
    }

    HubInterface *hub = HubInterface::instance();
    SqLite *db = hub ? hub->store() : nullptr;
    static const QStringList keys{"weighting",     "piecework",     "isfloat",        "ismove",
                                  "istotalprice",  "output_type",   "line_feed_type", "cur_scale_type",
                                  "cur_scale_port", "cur_scale_baud", "cur_scale_no",  "store_info",
                                  "contact",       "phone",         "language",       "check_bit",
                                  "setting_fullscreen", "barcode_format", "barcode_button_index", "hide_taskbar",
                                  "isPassword",    "triggerMode",   "pluginMode",     "outputDelay",
                                  "outputFixedKg"};
    QStringList values = db ? db->selectKeyValues(keys, QStringLiteral("v"), systemSet, QStringLiteral("db"))
                            : QStringList();
    while (values.size() < keys.size())
        values << QString();
    auto value = [&](const char *key) { return values.at(keys.indexOf(QLatin1String(key))); };
    auto numberOr = [&](const char *key, int fallback) {
        const QString text = value(key);
        return text.isEmpty() ? fallback : text.toInt();
    };

    ui->lineEdit_weighting->setText(value("weighting").isEmpty() ? QStringLiteral("22") : value("weighting"));
    ui->lineEdit_piecework->setText(value("piecework").isEmpty() ? QStringLiteral("22") : value("piecework"));
    setSwitch(ui->pushButton_float_open, value("isfloat"), true);
    setSwitch(ui->pushButton_move_open, value("ismove"), true);
    setSwitch(ui->pushButton_show_total, value("istotalprice"), true);
    // The trigger, output and suffix the device runs in its plug-in mode.
    const int mode = qBound(0, numberOr("pluginMode", 0), 2);
    const TriggerChoice run = triggerChoiceForMode(
        mode, TriggerChoice{numberOr("triggerMode", 0), numberOr("output_type", 1), numberOr("line_feed_type", 0)});
    ui->comboBox_type->setCurrentIndex(run.outputType);
    ui->comboBox_line_feed->setCurrentIndex(run.lineFeed);

    // Ports and scale number (the weighing page's fields).
    const QString portList = db ? db->selectSqlValue(QStringLiteral("v"), QStringLiteral("k = 'serial_port'"),
                                                     QStringLiteral("db"))
                                          .value(0)
                                          .value(0)
                                          .toString()
                                : QString();
    {
        // A refill shows the stored connection and stores nothing: only a
        // person's choice changes it. A stored port or rate missing from
        // today's list is added, not replaced by the list's first entry.
        const QSignalBlocker quietPort(ui->comboBox_port);
        const QSignalBlocker quietRate(ui->comboBox_brate);
        ui->comboBox_port->clear();
        ui->comboBox_port->addItems(portList.split(QLatin1Char(',')));
        const QString port = value("cur_scale_port").isEmpty() ? QStringLiteral("COM2") : value("cur_scale_port");
        if (ui->comboBox_port->findText(port) < 0)
            ui->comboBox_port->addItem(port);
        ui->comboBox_port->setCurrentText(port);
        const QString rate = value("cur_scale_baud").isEmpty() ? QStringLiteral("9600") : value("cur_scale_baud");
        if (ui->comboBox_brate->findText(rate) < 0)
            ui->comboBox_brate->addItem(rate);
        ui->comboBox_brate->setCurrentText(rate);
    }
    ui->lineEdit_scale->setText(value("cur_scale_no").isEmpty() ? QStringLiteral("01") : value("cur_scale_no"));
    ui->label_scale_num->setText(ui->lineEdit_scale->text());

    const QVector<QString> addresses = getLocalIpList();
    const QString address = addresses.isEmpty() ? QString() : addresses.last();
    ui->lineEdit_nokey_ipaddr->setText(address);
    ui->label_ip_2->setText(address);

    storeInfo = {value("store_info"), value("contact"), value("phone")};
    ui->lineEdit_nokey_store_info->setText(storeInfo[0]);
    ui->lineEdit_nokey_contact->setText(storeInfo[1]);
    ui->lineEdit_nokey_phone->setText(storeInfo[2]);

    languageIndex = qMax(0, g_languageFiles.indexOf(value("language")));
    placeForLanguage(languageIndex);
    // A copy of the stored language for the record; nothing here reads it,
    // and the list below shows the stored language whatever the store says.
    if (db && !db->updateSqlValue(QStringLiteral("k = 'selected_language_index'"), QStringLiteral("v = ?"),
                                  QStringLiteral("db"), {QString::number(languageIndex)}))
        qWarning() << "language index not stored";
    ui->comboBox_language->setCurrentIndex(languageIndex);

    ui->comboBox_check->setCurrentIndex(numberOr("check_bit", 1));
    const bool fullScreen = value("setting_fullscreen").isEmpty() || value("setting_fullscreen").toInt() != 0;
    ui->pushButton_fullscreen->setChecked(fullScreen);

    setSwitch(ui->pushButton_hide_taskbar, value("hide_taskbar"), false);
    setSwitch(ui->pushButton_setting_password, value("isPassword"), false);
    const int trigger = run.trigger;
    if (ui->comboBox_trigger_mode->currentIndex() == trigger)
        applyTriggerControls(trigger);   // no change signal: apply the enabling rules directly
    ui->comboBox_trigger_mode->setCurrentIndex(trigger);
    allowOutputTypes(trigger);

    modeButtonGroup->button(mode)->setChecked(true);
    openedPluginMode = mode;
    confirmedPluginMode = mode;
    applyModeFrames(mode);

    ui->comboBox_output_delay->setCurrentText(value("outputDelay").isEmpty() ? QStringLiteral("20")
                                                                             : value("outputDelay"));
    setSwitch(ui->pushButton_output_kg, value("outputFixedKg"), false);

    ui->widget_r->installEventFilter(this);
    ui->label_version->setText((hub ? hub->version() : QString()) + QStringLiteral(" (AI)"));
    applyWindowIcon();
    initStartupButton();
    loadCustomLogo();

    ui->comboBox_backup->clear();
    ui->comboBox_backup->addItems(QDir(QStringLiteral("backup")).entryList(QDir::Files, QDir::NoSort));
    ui->comboBox_backup->setCurrentIndex(ui->comboBox_backup->count() - 1);
    loadBarcodeFormat();
}

void SettingWidget::placeForLanguage(int index)
{
    const bool english = index != 0;
    auto place = [](QGridLayout *grid, QWidget *widget, int row, int column) {
        grid->removeWidget(widget);
        grid->addWidget(widget, row, column);
    };
    place(ui->gridLayout_13, ui->pushButton_e, english ? 2 : 0, english ? 1 : 2);
    place(ui->gridLayout_13, ui->pushButton_f, english ? 3 : 1, english ? 0 : 2);
    place(ui->gridLayout_20, ui->widget_price_change, english ? 2 : 0, english ? 1 : 2);
    place(ui->gridLayout_20, ui->widget_zero_price, english ? 3 : 1, english ? 0 : 2);
    ui->frame_barcode->setStyleSheet(english ? QStringLiteral("QPushButton{min-height: 50px;}") : QString());
    place(ui->gridLayout_27, ui->widget_fullscreen, english ? 2 : 0, english ? 0 : 2);
    ui->gridLayout_37->setRowMinimumHeight(0, english ? 50 : 0);
    ui->comboBox_trigger_mode->setMinimumWidth(english ? 220 : 0);
    place(ui->gridLayout_34, ui->widget_auto_fetch_method, english ? 1 : 0, english ? 0 : 2);
    if (!english)
        place(ui->gridLayout_66, ui->label_version, 0, 0);
    else if (width() <= 1280)
        place(ui->gridLayout_66, ui->label_version, 1, 1);
}

// ---- store information ----

void SettingWidget::storeInfoSlot(const QString &name, const QString &contact, const QString &tel)
{
    // An answer to a question sent before the dialog's last save would put the
    // old details back (the line edits write what they show to the store).
    HubInterface *hub = HubInterface::instance();
    if (YaloHttpThread *client = hub ? hub->serviceClient() : nullptr)
        if (client->staleDeviceDetailsReplying())
            return;
    // Stored here as the page's own details, also while the page is filled.
    writeShopDetails({name, contact, tel});
}

bool SettingWidget::writeShopDetails(const std::array<QString, 3> &details)
{
    const QStringList &keys = shopDetailKeys();
    // The three in one write: a refused save leaves none of them changed.
    SqLite *store = hubStore();
    const bool taken =
        store && store->setKeyValues(systemSet, {{keys.at(0), details[0]}, {keys.at(1), details[1]},
                                                 {keys.at(2), details[2]}});
    if (!taken) {
        qWarning() << "shop details not stored";
        if (pageReady)
            showNotice(this, tr("保存失败"), true);
    }
    if (taken) {
        storeInfo = details;
    } else {
        SqLite *db = hubStore();
        const QStringList kept = db ? db->selectKeyValues(keys, QStringLiteral("v"), systemSet, QStringLiteral("db"))
                                    : QStringList();
        storeInfo = {kept.value(0), kept.value(1), kept.value(2)};
    }
    showText(ui->lineEdit_nokey_store_info, storeInfo[0]);
    showText(ui->lineEdit_nokey_contact, storeInfo[1]);
    showText(ui->lineEdit_nokey_phone, storeInfo[2]);
    return taken;
}

void SettingWidget::on_lineEdit_nokey_store_info_textChanged(const QString &text)
{
    writeShopDetail(0, ui->lineEdit_nokey_store_info, text);
}

void SettingWidget::on_lineEdit_nokey_contact_textChanged(const QString &text)
{
    writeShopDetail(1, ui->lineEdit_nokey_contact, text);
}

void SettingWidget::on_lineEdit_nokey_phone_textChanged(const QString &text)
{
    writeShopDetail(2, ui->lineEdit_nokey_phone, text);
}

void SettingWidget::writeShopDetail(int index, QLineEdit *field, const QString &text)
{
    if (!pageReady)
        return;
    QString stored;
    if (!writeSystem(shopDetailKeys().at(index), text, &stored)) {
        showText(field, stored);
        storeInfo[index] = stored;
        return;
    }
    storeInfo[index] = text;
}

bool SettingWidget::handleStorePanelPress(QObject *watched)
{
    if (watched != ui->widget_r)
        return false;
    closeSubWindows();
    auto *dialog = new StoresInformation(this, storeInfo.data());
    storesInformation = dialog;
    connect(dialog, &StoresInformation::closeEventSig, this, &SettingWidget::closeSubWindows);
    connect(
        dialog, &StoresInformation::enterEventSig, this,
        [this] {
            // The dialog wrote what was typed into storeInfo. Details this
            // device did not store (told once) are neither shown nor sent:
            // labels would print a name the page does not show.
            const std::array<QString, 3> typed = storeInfo;
            if (!writeShopDetails(typed))
                return;
            HubInterface *hub = HubInterface::instance();
            YaloHttpThread *client = hub ? hub->serviceClient() : nullptr;
            if (!client) {
                tellStoreInfoNotSaved(this, ServiceAnswer());
                return;
            }
            // What was typed is stored here already; the service, which prints
            // the store name on labels, has it only when it says so.
            client->whenAnswered(client->requestSetShopInfo(storeInfo[0], storeInfo[1], storeInfo[2]), this,
                                 [this](const ServiceAnswer &answer) {
                                     if (!answer.done())
                                         tellStoreInfoNotSaved(this, answer);
                                 });
        },
        Qt::DirectConnection);
    return true;
}

// ---- barcode flags and switches ----

void SettingWidget::on_lineEdit_weighting_textChanged(const QString &text)
{
    if (!pageReady)
        return;
    QString stored;
    if (!writeSystem(QStringLiteral("weighting"), text, &stored)) {
        g_weighingFormat = showKeptText(ui->lineEdit_weighting, storedOr(stored, QStringLiteral("22")));
        return;
    }
    g_weighingFormat = text;
}

void SettingWidget::on_lineEdit_piecework_textChanged(const QString &text)
{
    if (!pageReady)
        return;
    QString stored;
    if (!writeSystem(QStringLiteral("piecework"), text, &stored)) {
        g_pieceFormat = showKeptText(ui->lineEdit_piecework, storedOr(stored, QStringLiteral("22")));
        return;
    }
    g_pieceFormat = text;
}

void SettingWidget::on_comboBox_check_currentIndexChanged(int index)
{
    QString stored;
    const bool taken = writeSystem(QStringLiteral("check_bit"), QString::number(index), &stored);
    if (!taken && pageReady)
        showIndex(ui->comboBox_check, storedOr(stored, QStringLiteral("1")).toInt());
    ui->label_checkcode_show->setText(ui->comboBox_check->currentIndex() == 1 ? QStringLiteral("1") : QString());
    // The check digit is part of the barcode pattern: a person's choice the
    // store took edits it (told once when refused); the fill edits nothing.
    if (taken && pageReady)
        getCustomBarcodeFormat();
}

void SettingWidget::on_pushButton_float_open_clicked()
{
    writeSwitch(QStringLiteral("isfloat"), ui->pushButton_float_open, true);
}

void SettingWidget::on_pushButton_move_open_clicked()
{
    writeSwitch(QStringLiteral("ismove"), ui->pushButton_move_open, true);
}

void SettingWidget::on_pushButton_show_total_clicked()
{
    writeSwitch(QStringLiteral("istotalprice"), ui->pushButton_show_total, true);
}

void SettingWidget::on_pushButton_setting_password_clicked()
{
    writeSwitch(QStringLiteral("isPassword"), ui->pushButton_setting_password, false);
}

void SettingWidget::on_pushButton_hide_taskbar_clicked()
{
    // The task bar is the platform's; here only the setting is kept.
    writeSwitch(QStringLiteral("hide_taskbar"), ui->pushButton_hide_taskbar, false);
}

void SettingWidget::on_pushButton_fullscreen_clicked(bool checked)
{
    // The window keeps the size of what is stored.
    if (!writeSwitch(QStringLiteral("setting_fullscreen"), ui->pushButton_fullscreen, true))
        return;
    setFullScreen(checked);
    ui->scrollArea_system->verticalScrollBar()->setValue(0);
    prepareWindow();
    ui->pushButton_fullscreen->setChecked(checked);
}

void SettingWidget::on_pushButton_focus_clicked()
{
    if (HubInterface *hub = HubInterface::instance())
        hub->openPositionWidget();
}

void SettingWidget::on_pushButton_log_clicked()
{
    const QString folder = QDir::currentPath() + QStringLiteral("/YALO_Service_gRPC/YALOLog/");
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(folder)))
        new ReminderLabel(tr("权限不足，拒绝访问"), this, true, 1500, 0);
}

void SettingWidget::on_pushButton_user_ep_clicked()
{
    // Two clicks within 180 ms open the agreement.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const bool second = lastAgreementClick != 0 && now - lastAgreementClick <= 180;
    lastAgreementClick = second ? 0 : now;
    if (!second)
        return;
    mask->coverFor(new UserAgreement(this));
}

void SettingWidget::scaleConnectSlot(bool succ)
{
    // The test's outcome may come after the window was left.
    if (succ) {
        showNotice(this, tr("秤连接成功"), true);
    } else {
        ui->label_guide_weight->setText(tr("无数据"));
        ui->label_weight->setText(tr("无数据"));
        showNotice(this, tr("秤连接失败"), true);
    }
    scaleTestRunning = false;
}

// ---- plug-in mode, trigger and output ----

void SettingWidget::applyModeFrames(int mode)
{
    const bool notLabel = mode != 1;
    for (QWidget *frame : {static_cast<QWidget *>(ui->frame_5output), static_cast<QWidget *>(ui->frame_window_setting),
                           static_cast<QWidget *>(ui->frame_focus), static_cast<QWidget *>(ui->frame_virtual_port),
                           static_cast<QWidget *>(ui->frame_guide_position),
                           static_cast<QWidget *>(ui->frame_guide_bcode_output)})
        frame->setEnabled(notLabel);
    ui->frame_trigger->setEnabled(mode == 0);
    ui->frame_trigger_guide->setEnabled(mode == 0);
    // The label mode's settings cover the screen; a window still being
    // built stays hidden (showSetting makes it full screen when it opens).
    if (mode == 1 && isVisible())
        setFullScreen(true);
}

void SettingWidget::applyTriggerControls(int trigger)
{
    const bool weighing = trigger == 0;
    const QList<QWidget *> controls{ui->pushButton_show_total,   ui->pushButton_focus,      ui->frame_6interface,
                                    ui->frame_virtual_port,      ui->frame_1amount,         ui->frame_3decimal,
                                    ui->frame_show_weight_unit,  ui->comboBox_steady_type,  ui->pushButton_price_change,
                                    ui->pushButton_discount,     ui->pushButton_price_0,    ui->pushButton_price_0_tip,
                                    ui->lineEdit_aweigh,         ui->comboBox_zero_rec,     ui->pushButton_guide_focus,
                                    ui->frame_guide_amount};
    for (QWidget *control : controls)
        control->setEnabled(weighing);
    ui->label_guide_output_note->setVisible(weighing);
    for (int item = 2; item <= 6 && item < ui->comboBox_tts_type->count(); ++item)
        setItemEnabled(ui->comboBox_tts_type, item, weighing);
}

void SettingWidget::allowOutputTypes(int trigger)
{
    for (int item = 0; item < ui->comboBox_type->count(); ++item) {
        const bool allowed = trigger == 0 ? item <= 1 : item == trigger + 1;
        setItemEnabled(ui->comboBox_type, item, allowed);
    }
}

void SettingWidget::mode_toolButton_clicked(int index)
{
    if (index == confirmedPluginMode)
        return;
    static const char *const questions[] = {QT_TR_NOOP("是否切换为弹窗模式？"),
                                            QT_TR_NOOP("是否切换为标签打印模式（条码秤模式）？"),
                                            QT_TR_NOOP("是否切换为双打印模式？")};
    auto *box = new YaloMessageBox(tr(questions[index]), 3, 0, promptTitle());
    connect(box, &YaloMessageBox::cancelSig, this, [this] {
        if (QAbstractButton *button = modeButtonGroup->button(confirmedPluginMode))
            button->setChecked(true);
    });
    connect(box, &YaloMessageBox::enterSig, this, [this, index] {
        // Stored first: a mode the store refused changes nothing, and the
        // button of the stored mode is checked again (leaving the window
        // then rebuilds nothing).
        QString stored;
        if (!writeSystem(QStringLiteral("pluginMode"), QString::number(index), &stored)) {
            confirmedPluginMode = qBound(0, storedOr(stored, QStringLiteral("0")).toInt(), 2);
            if (QAbstractButton *button = modeButtonGroup->button(confirmedPluginMode))
                button->setChecked(true);
            return;
        }
        confirmedPluginMode = index;
        applyModeFrames(index);
        if (index != 0 && ui->comboBox_trigger_mode->currentIndex() != 0)
            ui->comboBox_trigger_mode->setCurrentIndex(0);
    });
}

void SettingWidget::on_comboBox_trigger_mode_currentIndexChanged(int index)
{
    const bool chosen = pageReady && index != g_triggerMode;
    // A trigger the store refused is neither shown nor run: the list shows
    // the stored one, whose controls and listeners are in place.
    QString stored;
    if (chosen && !writeSystem(QStringLiteral("triggerMode"), QString::number(index), &stored)) {
        showIndex(ui->comboBox_trigger_mode, storedOr(stored, QStringLiteral("0")).toInt());
        return;
    }
    applyTriggerControls(index);
    if (index != 0 && ui->comboBox_tts_type->currentIndex() > 1)
        ui->comboBox_tts_type->setCurrentIndex(1);
    if (!chosen)
        return;

    g_triggerMode = index;
    HubInterface *hub = HubInterface::instance();

    allowOutputTypes(index);
    // The reader follows the trigger: stopped under a network one, reading
    // the stored scale at once under the weight.
    if (hub) {
        hub->applyScaleReader();
        connectLiveWeight();
    }
    if (index == 1 || index == 2) {
        ui->comboBox_type->setCurrentIndex(index + 1);
    } else {
        ui->comboBox_type->setCurrentIndex(1);
        ui->comboBox_line_feed->setCurrentIndex(0);
        if (ui->stackedWidget->currentIndex() == 0) {
            auto *box = new YaloMessageBox(tr("请手动连接秤，是否跳转至秤连接设置。"), 3, 0, promptTitle());
            connect(box, &YaloMessageBox::enterSig, this, [this] {
                ui->scrollArea_scale->verticalScrollBar()->setValue(0);
                ui->pushButton_scales->click();
            });
        }
    }
    // After the output type: the listeners follow both, and the one of the
    // trigger left goes at once.
    if (YaloSendInput *link = hub ? hub->sendInput() : nullptr)
        link->ChangeTriggerMode();
}

void SettingWidget::on_comboBox_type_currentIndexChanged(int value)
{
    // Written also while the page is filled (an empty value is stored as
    // the shown one); a channel the store refused goes neither to the page
    // nor to the hand-off.
    QString stored;
    if (!writeSystem(QStringLiteral("output_type"), QString::number(value), &stored)) {
        if (pageReady) {
            g_outputType = storedOr(stored, QStringLiteral("1")).toInt();
            showIndex(ui->comboBox_type, g_outputType);
        }
        return;
    }
    if (pageReady) {
        if ((value == 2 || value == 3) && barcodeButtonGroup->checkedId() != 6)
            ui->pushButton_g->click();
        if (value > 1)
            ui->comboBox_line_feed->setCurrentIndex(3);
        g_outputType = value;
    }
}

void SettingWidget::on_comboBox_line_feed_currentIndexChanged(int value)
{
    QString stored;
    if (!writeSystem(QStringLiteral("line_feed_type"), QString::number(value), &stored)) {
        const int kept = storedOr(stored, QStringLiteral("0")).toInt();
        if (pageReady)
            showIndex(ui->comboBox_line_feed, kept);
        g_lineFeed = suffixText(kept);
        return;
    }
    g_lineFeed = suffixText(value);
}

void SettingWidget::on_comboBox_output_delay_currentIndexChanged(const QString &text)
{
    if (!pageReady)
        return;
    // The keyboard-input program keeps the stored delay when the store
    // refused the new one.
    QString stored;
    if (!writeSystem(QStringLiteral("outputDelay"), text, &stored)) {
        const QSignalBlocker quiet(ui->comboBox_output_delay);
        ui->comboBox_output_delay->setCurrentText(storedOr(stored, QStringLiteral("20")));
        return;
    }
    HubInterface *hub = HubInterface::instance();
    if (YaloSendInput *link = hub ? hub->sendInput() : nullptr)
        link->setOutputDelay(text.toInt());
}

void SettingWidget::on_pushButton_output_kg_clicked(bool)
{
    writeSwitch(QStringLiteral("outputFixedKg"), ui->pushButton_output_kg, false);
    g_outputFixedKg = ui->pushButton_output_kg->isChecked();
}
