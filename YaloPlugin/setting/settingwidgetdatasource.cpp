// The data-source page of the settings window: the preset tab (one tile per
// preset, the preset list from the vendor cloud, import at once) and the
// hand-made tab (the custom connection of `db_set`: test, save, import at
// once). It also fills the preset tiles of the setup guide's last step.

#include "settingwidget.h"
#include "ui_settingwidget.h"

#include <QCoreApplication>
#include <QDate>
#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>
#include <QUrl>

#include "dbinfonet.h"
#include "fetching.h"
#include "fetchingpresets.h"
#include "fetchlabel.h"
#include "httpclient.h"
#include "hubinterface.h"
#include "labeltemplateupload.h"
#include "reminderlabel.h"
#include "seennotice.h"
#include "sqlite.h"
#include "utils.h"
#include "windowcover.h"
#include "yalomessagebox.h"

namespace {

const QString dbSet = QStringLiteral("k = 'db_set'");
const QStringList dbSetKeys{"sqtype", "sqip",    "sqid",      "sqps",      "sqport",     "sqname",
                            "sqorder", "sqmodel", "sqfrequ", "sqpostype", "sqautomodel"};

Fetching *posImport()
{
    HubInterface *hub = HubInterface::instance();
    return hub ? hub->posImport() : nullptr;
}

QString selectedTemplate()
{
    SqLite *db = hubStore();
    return db ? db->selectSqlValue(QStringLiteral("v"), QStringLiteral("k = 'select_temp'"), QStringLiteral("db"))
                    .value(0)
                    .value(0)
                    .toString()
              : QString();
}

// The vendor cloud's base address (`system_set` `cloudAddress`), without a
// trailing "/"; empty when none is configured.
QString cloudBase()
{
    QString base = readSetting(QStringLiteral("system_set"), QStringLiteral("cloudAddress"));
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base;
}

} // namespace

void SettingWidget::initFetchingSetting()
{
    if (HubInterface *hub = HubInterface::instance())
        ui->page_fetching->setStyleSheet(hub->styleSheet(QStringLiteral("SettingFetching")));
    if (Fetching *fetching = posImport()) {
        connect(fetching, &Fetching::reminderMsg, this, &SettingWidget::reminderMsgSlot, Qt::UniqueConnection);
        connect(fetching, &Fetching::testRes, this, &SettingWidget::fetchingTestEnded, Qt::UniqueConnection);
    }
    fetchingLoading = true;
    loadFetchingSetting();
    fetchingLoading = false;
    createFetchLabels();
}

void SettingWidget::loadFetchingSetting(TypedFields::Fill how)
{
    QStringList values;
    if (SqLite *db = hubStore())
        values = db->selectKeyValues(dbSetKeys, QStringLiteral("v"), dbSet, QStringLiteral("db"));
    while (values.size() < dbSetKeys.size())
        values << QString();
    const int type = ui->comboBox_sqtype->findText(values.at(0));
    fetchingFields.fill(ui->comboBox_sqtype, type >= 0 ? type : ui->comboBox_sqtype->currentIndex(), how);
    fetchingFields.fill(ui->lineEdit_sqip, values.at(1), how);
    fetchingFields.fill(ui->lineEdit_sqid, values.at(2), how);
    fetchingFields.fill(ui->lineEdit_sqps, values.at(3), how);
    fetchingFields.fill(ui->lineEdit_sqport, values.at(4), how);
    fetchingFields.fill(ui->lineEdit_sqname, values.at(5), how);
    fetchingFields.fill(ui->textEdit_order, values.at(6), how);
    fetchingFields.fill(ui->comboBox_mode, values.at(7).toInt(), how);
    fetchingFields.fill(ui->comboBox_frequency, values.at(8).toInt(), how);
    // The tab chosen stays with what was typed on it.
    if (fetchingFields.fill(ui->pushButton_pos_hand, values.at(9).toInt() != 0, how)) {
        if (values.at(9).toInt() != 0) {
            ui->pushButton_pos_hand->setChecked(true);
            on_pushButton_pos_hand_clicked();
        } else {
            ui->pushButton_pos_auto->setChecked(true);
            on_pushButton_pos_auto_clicked();
        }
    }
    ui->comboBox_fetching_mode->setCurrentIndex(values.at(10).toInt());
}

bool SettingWidget::saveFetchingSetting(bool apply)
{
    if (!storeFetchingSetting(typedFetchingSetting(), false))
        return false;
    if (apply)
        applyFetchingSetting();
    return true;
}

QStringList SettingWidget::typedFetchingSetting() const
{
    return {ui->comboBox_sqtype->currentText(),
            ui->lineEdit_sqip->text(),
            ui->lineEdit_sqid->text(),
            ui->lineEdit_sqps->text(),
            ui->lineEdit_sqport->text(),
            ui->lineEdit_sqname->text(),
            ui->textEdit_order->toPlainText(),
            QString::number(ui->comboBox_mode->currentIndex()),
            QString::number(ui->comboBox_frequency->currentIndex()),
            ui->pushButton_pos_hand->isChecked() ? QStringLiteral("1") : QStringLiteral("0"),
            QString::number(ui->comboBox_fetching_mode->currentIndex())};
}

bool SettingWidget::storeFetchingSetting(const QStringList &values, bool customInForce)
{
    SqLite *db = hubStore();
    if (!db)
        return false;
    SqLite::SettingsPairs pairs;
    for (int i = 0; i < dbSetKeys.size(); ++i)
        pairs.append({dbSetKeys.at(i), values.at(i)});
    SqLite::SettingsPairs rows;
    if (customInForce)
        rows.append({QStringLiteral("select_temp"), QString()});
    // One write: a connection the store refused is stored in no part. It
    // is told and neither shown nor used: the page shows the stored one
    // again, which the test and the import read from the store. The tab
    // open stays open.
    if (db->setKeyValues(dbSet, pairs, rows)) {
        // Fields typed over since (while a test ran) still wait to be stored.
        if (typedFetchingSetting() == values)
            fetchingFields.markStored();
        return true;
    }
    qWarning() << "data source not stored";
    if (pageReady)
        showNotice(this, tr("保存失败"), true);
    const bool handTab = ui->pushButton_pos_hand->isChecked();
    fetchingLoading = true;
    loadFetchingSetting(TypedFields::ShowStored);
    fetchingLoading = false;
    if (handTab)
        on_pushButton_pos_hand_clicked();
    else
        on_pushButton_pos_auto_clicked();
    return false;
}

void SettingWidget::applyFetchingSetting()
{
    // The mode and the data source in force as stored now, not as the page
    // shows them.
    const bool timed = timedFetchInForce();
    if (Fetching *fetching = posImport()) {
        fetching->resetRefreshTimer(timed);
        fetching->setAutoFetch(timed ? 1 : 0);
    }
}

void SettingWidget::on_pushButton_pos_auto_clicked()
{
    if (!ui->pushButton_pos_hand->isChecked())
        ui->pushButton_pos_auto->setChecked(true);
    ui->pushButton_pos_hand->setChecked(false);
    ui->stackedWidget_pos->setCurrentIndex(1);
    if (ui->widget_temp->height() > 0)
        ui->scrollAreaWidget_pos_hand->setFixedHeight(ui->widget_temp->y() + ui->widget_temp->height());
}

void SettingWidget::on_pushButton_pos_hand_clicked()
{
    if (!ui->pushButton_pos_auto->isChecked())
        ui->pushButton_pos_hand->setChecked(true);
    ui->pushButton_pos_auto->setChecked(false);
    ui->stackedWidget_pos->setCurrentIndex(0);
}

void SettingWidget::on_comboBox_fetching_mode_currentIndexChanged(int)
{
    if (!fetchingLoading)
        saveFetchingSetting(true);
}

void SettingWidget::createFetchLabels()
{
    FetchingDataList presets;
    findPresets(QString(), presets);
    const QString selected = selectedTemplate();

    for (FetchingData &preset : presets) {
        const bool isSelected = !selected.isEmpty() && selected == preset.rid;
        bool matched = false;
        // Tiles made earlier in this run count too: a repeated id updates them.
        for (int i = 0; i < ui->widget_temp->count(); ++i) {
            auto *pageTile = qobject_cast<FetchLabel *>(ui->widget_temp->widgetAt(i));
            auto *guideTile = qobject_cast<FetchLabel *>(ui->widget_guide_template->widgetAt(i));
            if (!pageTile || pageTile->getDataBh() != preset.rid)
                continue;
            matched = true;
            pageTile->setData(preset);
            pageTile->setSelected(isSelected);
            if (guideTile) {
                guideTile->setData(preset);
                guideTile->setSelected(isSelected);
            }
        }
        if (matched)
            continue;
        // The page's tile and the guide's tile of a preset share its one record.
        auto *pageTile = new FetchLabel(preset, this);
        auto *guideTile = new FetchLabel(pageTile->record(), this);
        for (FetchLabel *tile : {pageTile, guideTile}) {
            connect(tile, &FetchLabel::resetTemplete, this, &SettingWidget::resetFetchTempleteSlot);
            connect(tile, &FetchLabel::doneSig, this, [this] {
                createFetchLabels();
                saveFetchingSetting(true);
            });
            // The cover goes with the dialog, however it closes.
            connect(tile, &FetchLabel::clickedSig, this, [this, tile] { mask->coverFor(tile->openDialog()); });
            if (isSelected)
                tile->setSelected(true);
        }
        ui->widget_temp->addWidget(pageTile, 0.618);
        ui->widget_guide_template->addWidget(guideTile, 0.618);
    }

    if (ui->widget_temp->height() > 0)
        ui->scrollAreaWidget_pos_hand->setFixedHeight(ui->widget_temp->y() + ui->widget_temp->height());
    if (ui->pushButton_guide_sql->isChecked())
        ui->widget_guide_templete_bg->setFixedHeight(ui->widget_guide_template->height());
}

void SettingWidget::on_pushButton_save_clicked()
{
    // The connection and its being in force are stored together, then
    // applied as stored: the import and the timer run on it, not on the
    // preset selected before. A refused save (told there) changes nothing.
    if (!storeFetchingSetting(typedFetchingSetting(), true))
        return;
    createFetchLabels();
    new ReminderLabel(tr("成功"), this, true, 1500, 0);
    applyFetchingSetting();
}

void SettingWidget::on_pushButton_test_clicked()
{
    if (ui->comboBox_sqtype->currentIndex() == 0) {
        new ReminderLabel(tr("请选择数据库类型"), this, true, 1500, 0);
        return;
    }
    ui->pushButton_test->setEnabled(false);
    QTimer::singleShot(1000, this, [this] { ui->pushButton_test->setEnabled(true); });
    Fetching *fetching = posImport();
    if (!fetching)
        return;

    // The connection as typed is tested; nothing is stored before it has
    // passed: a failed trial leaves the connection in force as it was.
    showWaiting(tr("测试中"), Busy::DataSource);
    testHandMadeSetting(fetching, typedFetchingSetting(), false);
}

void SettingWidget::testHandMadeSetting(Fetching *fetching, const QStringList &setting, bool thenImport)
{
    testedFetchingSetting = setting;
    importAfterTest = thenImport;
    QHash<QString, QString> typed;
    for (int i = 0; i < dbSetKeys.size(); ++i)
        typed.insert(dbSetKeys.at(i), setting.at(i));
    handMadeTest = fetching->testConnection(customDataSource(typed));
    fetchingOperation = handMadeTest;
}

void SettingWidget::fetchingTestEnded(bool passed, quint64 test)
{
    if (test == 0 || test != handMadeTest)
        return;   // a preset dialog's test
    handMadeTest = 0;
    const bool import = importAfterTest;
    importAfterTest = false;
    // A passed test stores what it tested, as 保存 does but leaving the
    // preset selection alone: with no preset selected it is the connection
    // in force from now on, and the engine applies its mode. A refused
    // write is told and the page shows the stored settings again.
    if (passed)
        storeFetchingSetting(testedFetchingSetting, false);
    testedFetchingSetting.clear();
    if (!import)
        return;
    Fetching *fetching = posImport();
    if (!passed || !fetching) {
        hideWaiting(Busy::DataSource);
        if (isVisible())
            new ReminderLabel(tr("取数失败"), this, false, 1500, 0);
        return;
    }
    // What is in force now is imported: what passed, or, when the store
    // refused it (told, the page showing the stored settings again), the
    // connection as it was. Started before the engine applies the stored
    // mode: its timed import finds this one running and owes nothing.
    beginImport(fetching);
}

// ---- import at once ----

void SettingWidget::on_pushButton_temp_sycn_clicked()
{
    if (selectedTemplate().isEmpty()) {
        new ReminderLabel(tr("请选择模板"), this, true, 1500, 0);
        return;
    }
    confirmImport();
}

void SettingWidget::on_pushButton_sync_clicked()
{
    if (!selectedTemplate().isEmpty()) {
        new ReminderLabel(tr("请保存设置"), this, true, 1500, 0);
        return;
    }
    confirmImport();
}

void SettingWidget::confirmImport()
{
    auto *box = new YaloMessageBox(tr("确定要手动同步吗？"), 3, 0,
                                   QCoreApplication::translate("YaloMessageBox", "提示"));
    connect(box, &YaloMessageBox::enterSig, this, &SettingWidget::startImport);
}

void SettingWidget::startImport()
{
    Fetching *fetching = posImport();
    if (!fetching) {
        new ReminderLabel(tr("取数失败"), this, false, 1500, 0);
        return;
    }
    showWaiting(tr("取数中"), Busy::DataSource);
    const QStringList typedSetting = typedFetchingSetting();
    if (!selectedTemplate().isEmpty() || typedSetting == dbSetValues(dbSetKeys)) {
        // The data source in force is imported as it is.
        beginImport(fetching);
        return;
    }
    // Hand-made settings typed and not saved are put in force only once the
    // connection is known to work: tested first, stored once the test
    // passed, then imported. A failed trial leaves the connection in force
    // as it was.
    testHandMadeSetting(fetching, typedSetting, true);
}

void SettingWidget::beginImport(Fetching *fetching)
{
    // An import that does not start has told why already; its box goes here.
    fetchingOperation = fetching->startFetch(0);
    if (fetchingOperation == 0)
        hideWaiting(Busy::DataSource);
}

void SettingWidget::reminderMsgSlot(const QString &msg, quint64 operation)
{
    // 同步's own test is answered with its import (fetchingTestEnded).
    if (importAfterTest && operation != 0 && operation == handMadeTest)
        return;
    if (operation != 0 && operation == fetchingOperation) {
        fetchingOperation = 0;
        hideWaiting(Busy::DataSource);
    }
    // While the window is hidden the window in front tells it.
    if (isVisible())
        new ReminderLabel(msg, this, false, 1500, 0);
}

// ---- preset list from the vendor cloud ----

void SettingWidget::on_pushButton_upd_temp_clicked()
{
    downloadPresets(nullptr);
}

void SettingWidget::downloadPresets(QPointer<FetchLabel> restoring)
{
    const QString base = cloudBase();
    if (base.isEmpty()) {
        new ReminderLabel(QCoreApplication::translate("LabelEdit", "未配置云端地址"), this, true, 1500, 0);
        return;
    }
    const QString device = readSetting(QStringLiteral("system_set"), QStringLiteral("deviceId"));
    const QString url = base + QStringLiteral("/peloapi/index.php/api/token/get/")
        + QString::fromLatin1(QUrl::toPercentEncoding(device)) + QStringLiteral("?code=")
        + LabelTemplateUpload::tokenCode(device, QDate::currentDate());
    // The download shows no busy box, so it closes none.
    httpList.at(0)->get(
        url, [this, restoring](QString reply) { presetTokenArrived(reply, restoring); }, [this] { cloudFailed(); });
}

void SettingWidget::getTokenSlot(QString reply)
{
    presetTokenArrived(reply, nullptr);
}

void SettingWidget::presetTokenArrived(const QString &reply, QPointer<FetchLabel> restoring)
{
    const QJsonObject answer = QJsonDocument::fromJson(reply.toUtf8()).object();
    const QString token = answer.value(QLatin1String("token")).toString();
    if (answer.value(QLatin1String("ok")).toBool(false) != true || token.isEmpty()) {
        // The cloud's reason when it refused with one; a grant without a
        // token is no token either.
        const bool refused = answer.value(QLatin1String("ok")).toBool(false) != true;
        const QString reason = refused ? answer.value(QLatin1String("msg")).toString() : QString();
        showNotice(this, reason.isEmpty() ? QCoreApplication::translate("LabelEdit", "获取token失败") : reason);
        return;
    }
    const QString url = cloudBase() + QStringLiteral("/peloapi/index.php/core/doit/see_page/v_bsqs?token=")
        + QString::fromLatin1(QUrl::toPercentEncoding(token));
    httpList.at(1)->post(
        url, {QStringLiteral("wr|oslx='win'")},
        [this, restoring](QString presets) { presetsArrived(presets, restoring); }, [this] { cloudFailed(); });
}

void SettingWidget::getFreqSlot(QString &reply)
{
    presetsArrived(reply, nullptr);
}

void SettingWidget::presetsArrived(const QString &reply, QPointer<FetchLabel> restoring)
{
    // Only a presets document ({"ok":true,…}) replaces the list.
    const QJsonObject document = QJsonDocument::fromJson(reply.toUtf8()).object();
    if (document.value(QLatin1String("ok")).toBool(false) != true) {
        cloudFailed();
        return;
    }
    // A restore takes the list as it comes; an update keeps the values of
    // the selected preset entered here.
    if (!applyPresetsText(reply, !restoring.isNull())) {
        cloudFailed();
        return;
    }
    createFetchLabels();
    if (!restoring) {
        showNotice(this, tr("成功"), true);
        return;
    }
    FetchingDataList defaults;
    findPresets(restoring->getDataBh(), defaults);
    if (!defaults.isEmpty())
        restoring->restoreDefaults(defaults.first());
}

void SettingWidget::cloudFailed()
{
    // The cloud answers after the person may have left the window.
    showNotice(this, tr("更新模板失败"), true);
}

void SettingWidget::resetFetchTempleteSlot(QString)
{
    downloadPresets(qobject_cast<FetchLabel *>(sender()));
}

// ---- setup guide, step 5 ----

void SettingWidget::on_pushButton_guide_update_temp_clicked()
{
    on_pushButton_upd_temp_clicked();
}

void SettingWidget::on_pushButton_guide_sync_clicked()
{
    on_pushButton_temp_sycn_clicked();
}
