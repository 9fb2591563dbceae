// The weighing page of the settings window: scale connection, price
// decimals and rounding, preset tare, weight and tare units, capacity and
// announcements, plus its tools: the virtual port pair, the scale library
// update and the connection test with the scale transfer settings.

#include "settingwidget.h"
#include "ui_settingwidget.h"

#include <QButtonGroup>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QJsonArray>
#include <QJsonValue>
#include <QTimer>

#include "comportresolver.h"
#include "downloadtool.h"
#include "hubinterface.h"
#include "ninekey.h"
#include "presettare.h"
#include "reminderlabel.h"
#include "scalecapacity.h"
#include "scaledivision.h"
#include "seennotice.h"
#include "serialthread.h"
#include "shellservices.h"
#include "sqlite.h"
#include "updatesignature.h"
#include "utils.h"
#include "virtualportpair.h"
#include "waiting.h"
#include "yalohttpthread.h"
#include "yalomessagebox.h"

namespace {

const QString weightSet = QStringLiteral("k = 'weight_set'");
const QString systemSet = QStringLiteral("k = 'system_set'");


// The library files the update replaces, by the base names the system uses.
const char *const transferLibrary = "YaloScale";
const char *const serialLibrary = "scaleserial";
const QString libraryPath = QStringLiteral("update/YALO_POS_Plugin/plugins/");

SerialThread *scaleReader()
{
    HubInterface *hub = HubInterface::instance();
    return hub ? hub->scaleReader() : nullptr;
}

YaloHttpThread *serviceClient()
{
    HubInterface *hub = HubInterface::instance();
    return hub ? hub->serviceClient() : nullptr;
}

QString promptTitle()
{
    return QCoreApplication::translate("YaloMessageBox", "提示");
}

void tellScaleSettingNotTaken(QWidget *window, const ServiceAnswer &answer)
{
    showNotice(window, QCoreApplication::translate("SettingWidget", "传秤设置失败：") + YaloHttpThread::failureReason(answer),
               true);
}

// The stored value of a weighing setting; fallback when none is stored.
int storedWeight(const char *key, int fallback)
{
    SqLite *db = hubStore();
    const QString text = db ? db->selectKeyValues({QLatin1String(key)}, QStringLiteral("v"), weightSet,
                                                  QStringLiteral("db"))
                                  .value(0)
                            : QString();
    return text.isEmpty() ? fallback : text.toInt();
}

QString storedSystem(const QString &key)
{
    SqLite *db = hubStore();
    return db ? db->selectKeyValues({key}, QStringLiteral("v"), systemSet, QStringLiteral("db")).value(0) : QString();
}

// The maker shown for the stored scale type: the reader's own mapping of a
// short maker name or an item of the list in either language, else the
// stored list index.
int storedMakerIndex()
{
    const QString current = storedSystem(QStringLiteral("cur_scale_type"));
    SerialThread *reader = scaleReader();
    int index = reader ? reader->getSerialType(current) : SerialThread::makerIndex(current);
    SqLite *db = hubStore();
    if (index < 0 && db)
        index = db->selectSqlValue(QStringLiteral("v"), QStringLiteral("k = 'selected_scale_type_index'"),
                                   QStringLiteral("db"))
                    .value(0)
                    .value(0)
                    .toInt();
    return qMax(0, index);
}

// The display unit button for a stored unit: in English the Chinese units
// show as their English equals.
int shownUnitId(int stored, bool english)
{
    if (!english)
        return stored;
    if (stored == 1)
        return 0;
    if (stored == 2)
        return 3;
    if (stored == 4)
        return 5;
    return stored;
}

// Shows an item of a list, or a button of a group, without taking it as a choice.
void showIndex(QComboBox *list, int index)
{
    const QSignalBlocker quiet(list);
    list->setCurrentIndex(index);
}

void showButton(QButtonGroup *group, int id)
{
    if (QAbstractButton *button = group ? group->button(id) : nullptr)
        button->setChecked(true);
}

// Shows a stored text in a list, added when the list lacks it.
void showText(QComboBox *list, const QString &text)
{
    const QSignalBlocker quiet(list);
    if (!text.isEmpty() && list->findText(text) < 0)
        list->addItem(text);
    list->setCurrentText(text);
}

QStringList presentPorts()
{
    return ComPortResolver::availablePorts();
}

// The libraries the update replaces lie beside the program, wherever it was
// started from.
QString programFile(const QString &name)
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(name);
}

QString downloadFolder()
{
    return programFile(QStringLiteral("download"));
}

// The SHA-256 of a file in lower-case hex; empty when it cannot be read.
QString fileSha256(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file))
        return QString();
    return QString::fromLatin1(hash.result().toHex());
}

// The public key that signs the libraries (`system_set` key `updatePublicKey`).
QString updatePublicKey()
{
    SqLite *db = hubStore();
    return db ? db->selectKeyValues({QStringLiteral("updatePublicKey")}, QStringLiteral("v"), systemSet,
                                    QStringLiteral("db"))
                    .value(0)
                    .trimmed()
              : QString();
}

// Whether the detached signature "<file>.sig" beside a downloaded file is
// one of its bytes by the key the shop trusts.
bool signedByKey(const QString &path, const QString &key)
{
    QFile file(path);
    QFile signature(path + QStringLiteral(".sig"));
    if (!file.open(QIODevice::ReadOnly) || !signature.open(QIODevice::ReadOnly))
        return false;
    return UpdateSignature::verify(file.readAll(), signature.read(16384), key);
}

// The checksum published beside a file ("<hex>  <name>" as sha256sum writes
// it, or the hex alone).
QString publishedSha256(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromLatin1(file.read(4096)).simplified().section(QLatin1Char(' '), 0, 0).toLower();
}

} // namespace

bool SettingWidget::writeWeight(const QString &key, const QString &value)
{
    return writeChoice(weightSet, key, value);
}

// ---- page fill ----

void SettingWidget::initWeightSetting()
{
    HubInterface *hub = HubInterface::instance();
    ui->page_scale->setStyleSheet(hub ? hub->styleSheet(QStringLiteral("SettingWeight")) : QString());

    if (!roundedButtonGroup) {
        roundedButtonGroup = new QButtonGroup(this);
        roundedButtonGroup->addButton(ui->radioButton_ra, 0);
        roundedButtonGroup->addButton(ui->radioButton_rb, 1);
        roundedButtonGroup->addButton(ui->radioButton_rc, 2);
        roundedButtonGroup->addButton(ui->radioButton_rd, 3);
        connect(roundedButtonGroup, &QButtonGroup::idClicked, this, [this](int id) {
            if (!writeWeight(QStringLiteral("rounded"), QString::number(id)))
                showButton(roundedButtonGroup, storedWeight("rounded", 0));
        });
        unitButtonGroup = new QButtonGroup(this);
        unitButtonGroup->addButton(ui->radioButton_kg, 0);
        unitButtonGroup->addButton(ui->radioButton_g, 1);
        connect(unitButtonGroup, &QButtonGroup::idClicked, this, [this](int id) {
            // The service is asked only for a unit the store took.
            if (!writeWeight(QStringLiteral("scale_unit"), QString::number(id))) {
                showButton(unitButtonGroup, storedWeight("scale_unit", 0));
                return;
            }
            openScaleTransfer(ui->comboBox_scale_type->currentIndex(), id);
        });
    }

    // The adaptations come to scaleTransAdaptSlot as the answer to the page's
    // own latest question (askScaleAdapt), not from the client's broadcast.

    // The maker list of the serial scale library, in the interface's language.
    SqLite *db = hubStore();
    {
        const QSignalBlocker quiet(ui->comboBox_stype);
        ui->comboBox_stype->clear();
        ui->comboBox_stype->addItems(SerialThread::scaleTypeList(ui->comboBox_language->currentIndex()));
        ui->comboBox_stype->setCurrentIndex(storedMakerIndex());
    }

    static const QStringList keys{"digit",        "scale_type",    "scale_unit",      "decimal_type",
                                  "speech",       "rounded",       "steady",          "show_unit",
                                  "isVirtualPort", "virtualPort",  "preset_tare",     "tare_input_unit",
                                  "tare_input_unit_text", "max_weight"};
    QStringList values = db ? db->selectKeyValues(keys, QStringLiteral("v"), weightSet, QStringLiteral("db"))
                            : QStringList();
    while (values.size() < keys.size())
        values << QString();
    auto value = [&](const char *key) { return values.at(keys.indexOf(QLatin1String(key))); };
    auto number = [&](const char *key, int fallback) {
        const QString text = value(key);
        return text.isEmpty() ? fallback : text.toInt();
    };

    // The hub opened the scale transfer with the stored unit at start; later
    // the unit the service last took.
    if (transRunningScaleType < 0) {
        transRunningScaleType = number("scale_type", 0);
        transRunningScaleUnit = number("scale_unit", 0);
    }
    ui->comboBox_digit->setCurrentIndex(number("digit", 2));
    ui->comboBox_scale_type->setCurrentIndex(number("scale_type", 0));
    if (QAbstractButton *button = unitButtonGroup->button(number("scale_unit", 0)))
        button->setChecked(true);
    ui->comboBox_decimal_type->setCurrentText(
        QString::number(ScaleDivision::storedDecimals(value("decimal_type"))));
    ui->comboBox_tts_type->setCurrentIndex(number("speech", 1));
    if (QAbstractButton *button = roundedButtonGroup->button(number("rounded", 0)))
        button->setChecked(true);
    ui->comboBox_steady_type->setCurrentIndex(number("steady", 0));
    for (QAbstractButton *button : unitButtonGroup->buttons())
        button->setVisible(ui->comboBox_scale_type->currentIndex() != 0);

    const QList<QAbstractButton *> showButtons{ui->radioButton_unit_kg, ui->radioButton_unit_gj,
                                               ui->radioButton_unit_j,  ui->radioButton_unit_500g,
                                               ui->radioButton_unit_k,  ui->radioButton_unit_g,
                                               ui->radioButton_unit_lb, ui->radioButton_unit_100g};
    const QList<QAbstractButton *> tareButtons{ui->radioButton_unit_kg_2, ui->radioButton_unit_gj_2,
                                               ui->radioButton_unit_j_2,  ui->radioButton_unit_500g_2,
                                               ui->radioButton_unit_k_2,  ui->radioButton_unit_g_2,
                                               ui->radioButton_unit_lb_2, ui->radioButton_unit_100g_2};
    // Made once: the page is filled again after every language switch.
    if (!showUnitButtonGroup) {
        showUnitButtonGroup = new QButtonGroup(this);
        tareUnitButtonGroup = new QButtonGroup(this);
        for (int id = 0; id < showButtons.size(); ++id) {
            showUnitButtonGroup->addButton(showButtons.at(id), id);
            tareUnitButtonGroup->addButton(tareButtons.at(id), id);
        }
        connect(showUnitButtonGroup, &QButtonGroup::idClicked, this, &SettingWidget::showUnitClickedLambda);
        connect(tareUnitButtonGroup, &QButtonGroup::idClicked, this, &SettingWidget::tareUnitClickedLambda);
    }

    const bool english = ui->comboBox_language->currentIndex() > 0;
    const int showUnit = shownUnitId(number("show_unit", 0), english);
    for (QAbstractButton *button : {ui->radioButton_unit_gj, ui->radioButton_unit_j, ui->radioButton_unit_k,
                                    ui->radioButton_unit_gj_2, ui->radioButton_unit_j_2, ui->radioButton_unit_k_2})
        button->setVisible(!english);
    ui->gridLayout_28->removeWidget(ui->radioButton_rc);
    ui->gridLayout_28->removeWidget(ui->radioButton_rd);
    ui->gridLayout_28->addWidget(ui->radioButton_rc, english ? 1 : 0, english ? 0 : 2);
    ui->gridLayout_28->addWidget(ui->radioButton_rd, english ? 1 : 0, english ? 1 : 3);

    if (QAbstractButton *button = showUnitButtonGroup->button(showUnit))
        button->setChecked(true);
    SerialThread *reader = scaleReader();
    if (reader)
        reader->setDecimalType(ScaleDivision::readerDecimals(showUnit, value("decimal_type")));
    if (QAbstractButton *button = showUnitButtonGroup->checkedButton())
        writeWeight(QStringLiteral("show_unit_text"), button->text());

    if (number("isVirtualPort", 0) != 0) {
        ui->pushButton_create_port->setChecked(true);
        ui->pushButton_create_port->setText(tr("卸载双取重虚拟端口"));
        virtualPortName = value("virtualPort");
        ui->label_virtual_port->setText(virtualPortName);
        ui->widget_virtual_port->show();
    } else {
        ui->pushButton_create_port->setChecked(false);
        ui->pushButton_create_port->setText(tr("创建双取重虚拟端口"));
        ui->widget_virtual_port->hide();
    }

    {
        // The stored tare as every reader runs it: one that names none
        // (above this scale's capacity, not whole grams) is 0 g.
        const int bound = ScaleCapacity::at(number("max_weight", 0)).grams;
        const int tare = PresetTare::storedGrams(value("preset_tare"), bound);
        ui->lineEdit_preset_tare->setText(QString::number(tare));
        if (reader)
            reader->setPresetTare(PresetTare::kilograms(tare));
    }

    if (QAbstractButton *button = tareUnitButtonGroup->button(number("tare_input_unit", 0)))
        button->setChecked(true);
    if (QAbstractButton *button = tareUnitButtonGroup->checkedButton())
        writeWeight(QStringLiteral("tare_input_unit_text"), button->text());

    const int capacity = number("max_weight", 0);
    ui->comboBox_max_weight->setCurrentIndex(capacity);
    ui->label_head_max_weight->setText(tr("MAX:%1").arg(ui->comboBox_max_weight->currentText()));
    const int shown = ui->comboBox_max_weight->currentIndex();
    maxWeightGrams = ScaleCapacity::at(shown).grams;
}

void SettingWidget::showUnitClickedLambda(int id)
{
    // The unit and its text are stored together: the panels run on both.
    QAbstractButton *button = showUnitButtonGroup->button(id);
    SqLite::SettingsPairs unit{{QStringLiteral("show_unit"), QString::number(id)}};
    if (button)
        unit.append({QStringLiteral("show_unit_text"), button->text()});
    if (!writeChoices(weightSet, unit)) {
        showButton(showUnitButtonGroup,
                   shownUnitId(storedWeight("show_unit", 0), ui->comboBox_language->currentIndex() > 0));
        return;
    }
    if (SerialThread *reader = scaleReader())
        reader->setDecimalType(ScaleDivision::readerDecimals(id, ui->comboBox_decimal_type->currentText()));
}

void SettingWidget::tareUnitClickedLambda(int id)
{
    QAbstractButton *button = tareUnitButtonGroup->button(id);
    SqLite::SettingsPairs unit{{QStringLiteral("tare_input_unit"), QString::number(id)}};
    if (button)
        unit.append({QStringLiteral("tare_input_unit_text"), button->text()});
    if (!writeChoices(weightSet, unit))
        showButton(tareUnitButtonGroup, storedWeight("tare_input_unit", 0));
}

// ---- simple settings ----
// A choice the store refused goes back to the stored one; the page's own
// fill shows the stored value already.

void SettingWidget::on_comboBox_digit_currentIndexChanged(int index)
{
    if (!writeWeight(QStringLiteral("digit"), QString::number(index)) && pageReady)
        showIndex(ui->comboBox_digit, storedWeight("digit", 2));
}

void SettingWidget::on_comboBox_decimal_type_currentIndexChanged(const QString &text)
{
    if (!writeWeight(QStringLiteral("decimal_type"), text) && pageReady) {
        showText(ui->comboBox_decimal_type, QString::number(storedWeight("decimal_type", 3)));
        return;
    }
    // In grams the reader keeps showing whole grams.
    if (SerialThread *reader = scaleReader())
        reader->setDecimalType(ScaleDivision::readerDecimals(showUnitButtonGroup ? showUnitButtonGroup->checkedId() : 0,
                                                             text));
}

void SettingWidget::on_comboBox_tts_type_currentIndexChanged(int index)
{
    // Speech chosen again lifts the block a failed start of the speech
    // engine set, in the same write: a choice stored with the block kept
    // would be silent from the next start while the page shows it on.
    QList<QPair<QString, QString>> status;
    if (index > 0)
        status.append({QStringLiteral("tts_status"), QStringLiteral("1")});
    if (!writeChoices(weightSet, {{QStringLiteral("speech"), QString::number(index)}}, status) && pageReady)
        showIndex(ui->comboBox_tts_type, storedWeight("speech", 1));
}

void SettingWidget::on_comboBox_steady_type_currentIndexChanged(int index)
{
    if (!writeWeight(QStringLiteral("steady"), QString::number(index)) && pageReady)
        showIndex(ui->comboBox_steady_type, storedWeight("steady", 0));
}

void SettingWidget::on_comboBox_stype_currentIndexChanged(const QString &text)
{
    if (writeSystem(QStringLiteral("cur_scale_type"), text)) {
        if (setDbRowValue(hubStore(), QStringLiteral("selected_scale_type_index"),
                          QString::number(ui->comboBox_stype->currentIndex())))
            return;
        qWarning() << "scale maker index not stored";
        showNotice(this, tr("保存失败"), true);
    }
    showStoredConnection();
}

void SettingWidget::on_comboBox_port_currentIndexChanged(const QString &text)
{
    if (!writeSystem(QStringLiteral("cur_scale_port"), text))
        showStoredConnection();
}

void SettingWidget::on_comboBox_brate_currentIndexChanged(const QString &text)
{
    if (!writeSystem(QStringLiteral("cur_scale_baud"), text))
        showStoredConnection();
}

void SettingWidget::showStoredConnection()
{
    showIndex(ui->comboBox_stype, storedMakerIndex());
    // With nothing stored, what the page's fill shows.
    const QString port = storedSystem(QStringLiteral("cur_scale_port"));
    showText(ui->comboBox_port, port.isEmpty() ? QStringLiteral("COM2") : port);
    const QString rate = storedSystem(QStringLiteral("cur_scale_baud"));
    showText(ui->comboBox_brate, rate.isEmpty() ? QStringLiteral("9600") : rate);
    // The setup guide's lists show the same connection.
    const QList<QPair<QComboBox *, QComboBox *>> twins{{ui->comboBox_stype, ui->comboBox_guide_scale_type},
                                                       {ui->comboBox_port, ui->comboBox_guide_serial_port},
                                                       {ui->comboBox_brate, ui->comboBox_guide_baud_rate}};
    for (const auto &twin : twins) {
        if (twin.second->findText(twin.first->currentText()) >= 0)
            showText(twin.second, twin.first->currentText());
    }
}

void SettingWidget::on_lineEdit_scale_textChanged(const QString &text)
{
    if (!pageReady)
        return;
    if (!writeSystem(QStringLiteral("cur_scale_no"), text)) {
        const QSignalBlocker quiet(ui->lineEdit_scale);
        ui->lineEdit_scale->setText(ui->label_scale_num->text());
        return;
    }
    ui->label_scale_num->setText(text);
}

void SettingWidget::on_lineEdit_preset_tare_textChanged(const QString &text)
{
    if (!pageReady)
        return;
    // One value is checked, shown, stored and run: the whole grams the text names.
    const int grams = PresetTare::grams(text, maxWeightGrams);
    if (grams < 0) {
        new ReminderLabel(tr("预设皮重范围0~%1g").arg(maxWeightGrams), this, false, 1500, 0);
        if (nineKey)
            nineKey->setText(QStringLiteral("0"));
        ui->lineEdit_preset_tare->setText(QStringLiteral("0"));
        return;
    }
    const QString plain = QString::number(grams);
    if (ui->lineEdit_preset_tare->text() != plain) {
        const QSignalBlocker quiet(ui->lineEdit_preset_tare);
        ui->lineEdit_preset_tare->setText(plain);
    }
    if (!writeWeight(QStringLiteral("preset_tare"), plain)) {
        const QString tare = readSetting(QStringLiteral("weight_set"), QStringLiteral("preset_tare"));
        const QString stored = QString::number(PresetTare::storedGrams(tare, maxWeightGrams));
        const QSignalBlocker quiet(ui->lineEdit_preset_tare);
        ui->lineEdit_preset_tare->setText(stored);
        if (nineKey)
            nineKey->setText(stored);
        return;
    }
    if (nineKey)
        nineKey->setText(plain);
    if (SerialThread *reader = scaleReader())
        reader->setPresetTare(PresetTare::kilograms(grams));
}

void SettingWidget::on_comboBox_max_weight_currentIndexChanged(int index)
{
    if (!pageReady)
        return;
    if (!writeWeight(QStringLiteral("max_weight"), QString::number(index))) {
        showIndex(ui->comboBox_max_weight, storedWeight("max_weight", 0));
        return;
    }
    ui->label_head_max_weight->setText(tr("MAX:%1").arg(ui->comboBox_max_weight->currentText()));
    maxWeightGrams = ScaleCapacity::at(index).grams;
    // A tare the smaller scale cannot carry is refused as a typed one is.
    if (PresetTare::grams(ui->lineEdit_preset_tare->text(), maxWeightGrams) < 0)
        on_lineEdit_preset_tare_textChanged(ui->lineEdit_preset_tare->text());
}

// ---- virtual port pair ----

void SettingWidget::on_pushButton_create_port_clicked()
{
    if (!VirtualPortPair::isAvailable()) {
        new ReminderLabel(tr("双取重虚拟端口创建工具丢失"), this, false, 1500, 0);
        ui->pushButton_create_port->toggle();
        return;
    }
    const QString question = ui->pushButton_create_port->isChecked() ? tr("是否创建双取重虚拟端口。")
                                                                     : tr("是否卸载双取重虚拟端口。");
    auto *box = new YaloMessageBox(question, 3, 0, promptTitle());
    ui->pushButton_create_port->toggle();   // shows the real state until a check ends
    connect(box, &YaloMessageBox::enterSig, this, &SettingWidget::virtualPortConfirmedLambda);
}

void SettingWidget::installVirtualPort(QString portName)
{
    if (!VirtualPortPair::install(portName))
        qWarning() << "virtual port pair not started for" << portName;
}

void SettingWidget::uninstallVirtualPort()
{
    if (!VirtualPortPair::uninstall())
        qWarning() << "virtual port pair not removed";
}

void SettingWidget::startPortCheck(void (SettingWidget::*check)(), const QString &text)
{
    showWaiting(text, Busy::PortCheck);
    portCheckTicks = 0;
    delete portCheckTimer;
    portCheckTimer = new QTimer(this);
    connect(portCheckTimer, &QTimer::timeout, this, check);
    portCheckTimer->start(portCheckInterval);
}

void SettingWidget::endPortCheck()
{
    hideWaiting(Busy::PortCheck);
    if (portCheckTimer) {
        portCheckTimer->stop();
        portCheckTimer->deleteLater();
        portCheckTimer = nullptr;
    }
}

void SettingWidget::virtualPortConfirmedLambda()
{
    if (ui->pushButton_create_port->isChecked()) {
        // Stored first: a removal the store would not keep is not started.
        if (!writeWeight(QStringLiteral("isVirtualPort"), QStringLiteral("0")))
            return;
        if (SerialThread *reader = scaleReader())
            reader->setVirtualPort(false);
        uninstallVirtualPort();
        startPortCheck(&SettingWidget::virtualPortRemovedCheck, tr("正在卸载双取重虚拟端口"));
        return;
    }
    uninstallVirtualPort();   // clears a left-over pair of ours first
    const QStringList present = presentPorts();
    QString chosen;
    for (int number = 3; number <= 100 && chosen.isEmpty(); ++number) {
        const QString name = QStringLiteral("COM%1").arg(number);
        if (!present.contains(name))
            chosen = name;
    }
    if (chosen.isEmpty()) {
        ui->pushButton_create_port->setChecked(false);
        new ReminderLabel(tr("双取重虚拟端口创建失败"), this, false, 1500, 0);
        return;
    }
    installVirtualPort(chosen);
    virtualPortName = chosen;
    startPortCheck(&SettingWidget::virtualPortCreatedCheck, tr("正在创建双取重虚拟端口"));
}

void SettingWidget::virtualPortCreatedCheck()
{
    if (presentPorts().contains(virtualPortName)) {
        // The pair is there; it works once the reader has opened its end.
        // The busy overlay stays until the reader answers.
        if (portCheckTimer) {
            portCheckTimer->stop();
            portCheckTimer->deleteLater();
            portCheckTimer = nullptr;
        }
        SerialThread *reader = scaleReader();
        if (!reader || !reader->isRunning()) {
            virtualPortMirrored(false);   // no reading, so nothing to pass on
            return;
        }
        mirrorWait << connect(reader, &SerialThread::virtualPortOpened, this, &SettingWidget::virtualPortMirrored);
        mirrorWait << connect(reader, &QThread::finished, this, [this] { virtualPortMirrored(false); });
        delete mirrorTimer;
        mirrorTimer = new QTimer(this);
        mirrorTimer->setSingleShot(true);
        connect(mirrorTimer, &QTimer::timeout, this, [this] { virtualPortMirrored(false); });
        // The reader opens it at its next read, after at most its open attempts.
        mirrorTimer->start(15000);
        reader->setVirtualPort(true);
        return;
    }
    if (++portCheckTicks > 60) {
        endPortCheck();
        uninstallVirtualPort();   // a pair that never showed is not left running
        ui->pushButton_create_port->setChecked(false);
        writeWeight(QStringLiteral("isVirtualPort"), QStringLiteral("0"));
        showNotice(this, tr("双取重虚拟端口创建失败"));
    }
}

void SettingWidget::virtualPortMirrored(bool opened)
{
    for (const QMetaObject::Connection &connection : qAsConst(mirrorWait))
        disconnect(connection);
    mirrorWait.clear();
    if (mirrorTimer) {
        mirrorTimer->stop();
        mirrorTimer->deleteLater();
        mirrorTimer = nullptr;
    }
    endPortCheck();
    if (!opened) {
        if (SerialThread *reader = scaleReader())
            reader->setVirtualPort(false);
        uninstallVirtualPort();   // a pair that passes nothing on is not left running
        ui->pushButton_create_port->setChecked(false);
        writeWeight(QStringLiteral("isVirtualPort"), QStringLiteral("0"));
        showNotice(this, tr("双取重虚拟端口创建失败"));
        return;
    }
    // A pair the store did not take would not pass the weight on after the
    // next start: it is not kept, and the outcome is a failure.
    if (!writeChoices(weightSet, {{QStringLiteral("virtualPort"), virtualPortName},
                                  {QStringLiteral("isVirtualPort"), QStringLiteral("1")}})) {
        if (SerialThread *reader = scaleReader())
            reader->setVirtualPort(false);
        uninstallVirtualPort();
        ui->pushButton_create_port->setChecked(false);
        showNotice(this, tr("双取重虚拟端口创建失败"));
        return;
    }
    ui->widget_virtual_port->show();
    ui->label_virtual_port->setText(virtualPortName);
    ui->pushButton_create_port->setText(tr("卸载双取重虚拟端口"));
    showNotice(this, tr("双取重虚拟端口创建成功"));
    ui->pushButton_create_port->setChecked(true);
}

void SettingWidget::virtualPortRemovedCheck()
{
    if (presentPorts().contains(virtualPortName)) {
        if (++portCheckTicks > 10) {
            endPortCheck();
            // The pair stays: it is used again only when the store keeps it
            // again; otherwise the page and the reader go on as stored (none).
            if (writeWeight(QStringLiteral("isVirtualPort"), QStringLiteral("1"))) {
                ui->pushButton_create_port->setChecked(true);
                if (SerialThread *reader = scaleReader())
                    reader->setVirtualPort(true);
            } else {
                ui->widget_virtual_port->hide();
                ui->label_virtual_port->setText(tr("未知"));
                ui->pushButton_create_port->setText(tr("创建双取重虚拟端口"));
                ui->pushButton_create_port->setChecked(false);
            }
            new YaloMessageBox(tr("双取重虚拟端口卸载失败，请您关闭杀毒软件或管家软件后再尝试卸载，如果仍然无法卸载，"
                                  "请联系技术人员。"),
                               1, 0, promptTitle());
        }
        return;
    }
    endPortCheck();
    ui->widget_virtual_port->hide();
    ui->label_virtual_port->setText(tr("未知"));
    ui->pushButton_create_port->setText(tr("创建双取重虚拟端口"));
    showNotice(this, tr("双取重虚拟端口卸载成功"));
    ui->pushButton_create_port->setChecked(false);
    writeWeight(QStringLiteral("isVirtualPort"), QStringLiteral("0"));
}

// ---- scale library update ----

void SettingWidget::on_pushButton_update_scale_clicked()
{
    auto *box = new YaloMessageBox(tr("确认更新？"), 3, 0, promptTitle());
    connect(box, &YaloMessageBox::enterSig, this, &SettingWidget::updateScaleConfirmedLambda);
}

void SettingWidget::updateScaleConfirmedLambda()
{
    transferLibraryReady = false;
    serialLibraryReady = false;
    QString base;
    if (SqLite *db = hubStore())
        base = db->selectKeyValues({QStringLiteral("cloudAddress")}, QStringLiteral("v"), systemSet,
                                   QStringLiteral("db"))
                   .value(0)
                   .trimmed();
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    if (base.isEmpty()) {
        new YaloMessageBox(tr("未配置云端地址，无法更新。"), 1, 0, promptTitle());
        return;
    }
    // Downloaded code runs only when signed by the key the shop set: the
    // checksum comes from the same server and proves nothing about who made it.
    if (!UpdateSignature::isUsableKey(updatePublicKey())) {
        new YaloMessageBox(tr("未配置更新公钥，无法更新。"), 1, 0, promptTitle());
        return;
    }

    // Each library comes with the checksum and the signature published
    // beside it; a library counts as downloaded when all three arrived.
    for (const char *library : {transferLibrary, serialLibrary}) {
        const QString file = ShellServices::libraryFileName(QString::fromLatin1(library));
        const QString address = base + QLatin1Char('/') + libraryPath + file;
        auto *pending = new int(3);
        auto *failed = new bool(false);
        const bool transfer = library == transferLibrary;
        for (const QString &url : {address, address + QStringLiteral(".sha256"), address + QStringLiteral(".sig")}) {
            auto *download = new DownloadTool(url, downloadFolder());
            connect(download, &DownloadTool::sigDownloadFinished, this,
                    [this, download, pending, failed, transfer](bool ok) {
                        download->deleteLater();
                        *failed = *failed || !ok;
                        if (--*pending > 0)
                            return;
                        const bool good = !*failed;
                        delete pending;
                        delete failed;
                        if (transfer)
                            transferLibraryDownloaded(good);
                        else
                            serialLibraryDownloaded(good);
                    });
            download->startDownload();
        }
    }
}

void SettingWidget::transferLibraryDownloaded(bool ok)
{
    if (!ok) {
        new YaloMessageBox(tr("传秤协议下载失败。"), 1, 0, promptTitle());
        return;
    }
    transferLibraryReady = true;
    replaceDll();
}

void SettingWidget::serialLibraryDownloaded(bool ok)
{
    if (!ok) {
        new YaloMessageBox(tr("秤通信协议下载失败。"), 1, 0, promptTitle());
        return;
    }
    serialLibraryReady = true;
    replaceDll();
}

void SettingWidget::replaceDll()
{
    qDebug() << "replaceDll" << (transferLibraryReady ? "true" : "false") << (serialLibraryReady ? "true" : "false");
    if (!transferLibraryReady || !serialLibraryReady)
        return;
    transferLibraryReady = false;   // one swap per update
    serialLibraryReady = false;

    struct Library
    {
        QString current, old, fresh, temporary;
        bool movedAside = false, inPlace = false;
    };
    QList<Library> libraries;
    for (const char *base : {transferLibrary, serialLibrary}) {
        const QString name = QString::fromLatin1(base);
        Library library;
        const QString file = ShellServices::libraryFileName(name);
        library.current = programFile(file);
        library.old = programFile(ShellServices::libraryFileName(name + QStringLiteral("_old")));
        library.fresh = QDir(downloadFolder()).filePath(file);
        library.temporary = library.current + QStringLiteral(".new");
        libraries << library;
    }

    auto fail = [this](const QString &why) {
        qWarning().noquote() << "scale library update stopped:" << why;
        new YaloMessageBox(tr("秤通信协议与传秤协议更新失败。"), 1, 0, promptTitle());
    };
    const QString key = updatePublicKey();
    for (const Library &library : qAsConst(libraries)) {
        if (!QFile::exists(library.fresh))
            return fail(library.fresh + QStringLiteral(" download failed"));
        const QString published = publishedSha256(library.fresh + QStringLiteral(".sha256"));
        if (published.isEmpty() || published != fileSha256(library.fresh))
            return fail(library.fresh + QStringLiteral(" checksum mismatch"));
        if (!signedByKey(library.fresh, key))
            return fail(library.fresh + QStringLiteral(" signature refused"));
    }

    // Move the current files aside, copy each new one under a temporary name
    // and rename it into place; any failure puts everything back.
    auto rollBack = [&libraries] {
        for (Library &library : libraries) {
            if (library.inPlace)
                QFile::remove(library.current);
            QFile::remove(library.temporary);
            if (library.movedAside)
                QFile::rename(library.old, library.current);
        }
    };
    for (Library &library : libraries) {
        // A first install has nothing to move aside.
        if (!QFile::exists(library.current))
            continue;
        // The copy an earlier update moved aside is no longer needed: the
        // running program keeps what it maps, even once the file is gone.
        if (QFile::exists(library.old) && !QFile::remove(library.old)) {
            rollBack();
            return fail(QStringLiteral("remove ") + library.old + QStringLiteral(" failed"));
        }
        if (!QFile::rename(library.current, library.old)) {
            rollBack();
            return fail(QStringLiteral("rename ") + library.current + QStringLiteral(" failed"));
        }
        library.movedAside = true;
    }
    for (Library &library : libraries) {
        QFile::remove(library.temporary);
        if (!QFile::copy(library.fresh, library.temporary) || !QFile::rename(library.temporary, library.current)) {
            rollBack();
            return fail(QStringLiteral("copy ") + library.current + QStringLiteral(" failed"));
        }
        library.inPlace = true;
    }

    auto *box = new YaloMessageBox(tr("秤通信协议与传秤协议更新完成，是否立即重启软件？"), 3, 0, promptTitle());
    connect(box, &YaloMessageBox::enterSig, this, [] { QCoreApplication::exit(773); });
}

// ---- connection test and scale transfer ----

void SettingWidget::on_pushButton_ctest_clicked()
{
    if (scaleTestRunning)
        return;
    scaleTestRunning = true;
    HubInterface *hub = HubInterface::instance();
    if (!hub) {
        scaleTestRunning = false;
        return;
    }
    const int test = ++scaleTestSerial;
    hub->applyScaleReader();
    if (SerialThread *reader = hub->scaleReader()) {
        // Only the result of the reader this test started is the test's: the
        // reader it replaced may have queued its own failure while stopping.
        connect(reader, &SerialThread::serialConn, this, [this, test](bool succ) {
            if (scaleTestRunning && test == scaleTestSerial)
                scaleConnectSlot(succ);
        });
    }
    connectLiveWeight();
    // A reader that never reports ends the test as a failed connection.
    if (!scaleTestTimer) {
        scaleTestTimer = new QTimer(this);
        scaleTestTimer->setSingleShot(true);
        connect(scaleTestTimer, &QTimer::timeout, this, [this] {
            if (scaleTestRunning)
                scaleConnectSlot(false);
        });
    }
    scaleTestTimer->start(scaleTestTimeout);
}

void SettingWidget::showWeightText(const SerialData &data)
{
    const QString text = QString::fromUtf8(data.weight.c_str());
    if (ui->stackedWidget->currentIndex() == 5)
        ui->label_guide_weight->setText(text);
    else if (ui->stackedWidget->currentIndex() == 1)
        ui->label_weight->setText(text);
}

void SettingWidget::connectLiveWeight()
{
    if (SerialThread *reader = scaleReader()) {
        connect(reader, &SerialThread::serialData1, this, &SettingWidget::serialData1Slot, Qt::UniqueConnection);
        connect(reader, &SerialThread::serialData2, this, &SettingWidget::serialData2Slot, Qt::UniqueConnection);
    }
}

void SettingWidget::serialData1Slot(const SerialData &data)
{
    showWeightText(data);
}

void SettingWidget::serialData2Slot(const SerialData &data)
{
    showWeightText(data);
}

void SettingWidget::on_comboBox_scale_type_currentIndexChanged(int index)
{
    if (!pageReady)
        return;
    // The service is asked only for a unit type the store took.
    if (!writeWeight(QStringLiteral("scale_type"), QString::number(index))) {
        showIndex(ui->comboBox_scale_type, storedWeight("scale_type", 0));
        return;
    }
    const bool forced = index != 0;
    if (unitButtonGroup) {
        for (QAbstractButton *button : unitButtonGroup->buttons())
            button->setVisible(forced);
    }
    openScaleTransfer(index, unitButtonGroup ? unitButtonGroup->checkedId() : 0);
}

void SettingWidget::openScaleTransfer(int type, int unitId)
{
    const QString unit = type != 0 && unitId == 1 ? QStringLiteral("500g") : QStringLiteral("kg");
    YaloHttpThread *client = serviceClient();
    if (!client) {
        tellScaleSettingNotTaken(this, ServiceAnswer());
        showRunningScaleUnit();
        return;
    }
    const quint64 request = client->requestScaleOpen(unit);
    transOpenSent = request;
    // The transfer goes on with the unit it had: the page shows and stores that.
    whenScaleTransferAnswered(client, request, transOpenSent, transRunningOpenRequest,
                              [this, type, unitId] {
                                  transRunningScaleType = type;
                                  transRunningScaleUnit = unitId;
                              },
                              &SettingWidget::showRunningScaleUnit);
}

void SettingWidget::whenScaleTransferAnswered(YaloHttpThread *client, quint64 request, const quint64 &latestSent,
                                              quint64 &runningRequest, const std::function<void()> &taken,
                                              void (SettingWidget::*showRunning)())
{
    client->whenAnswered(request, this,
                         [this, request, &latestSent, &runningRequest, taken, showRunning](const ServiceAnswer &answer) {
                             const bool latest = request == latestSent;
                             if (answer.done()) {
                                 // The newest request taken is what runs.
                                 if (request > runningRequest) {
                                     runningRequest = request;
                                     taken();
                                 }
                                 return;
                             }
                             tellScaleSettingNotTaken(this, answer);
                             if (latest)
                                 (this->*showRunning)();
                         });
}

void SettingWidget::showRunningScaleUnit()
{
    if (transRunningScaleType < 0)
        return;
    showIndex(ui->comboBox_scale_type, transRunningScaleType);
    showButton(unitButtonGroup, transRunningScaleUnit);
    if (unitButtonGroup) {
        for (QAbstractButton *button : unitButtonGroup->buttons())
            button->setVisible(transRunningScaleType != 0);
    }
    writeChoices(weightSet, {{QStringLiteral("scale_type"), QString::number(transRunningScaleType)},
                             {QStringLiteral("scale_unit"), QString::number(transRunningScaleUnit)}});
    showGuideTwins();
}

void SettingWidget::on_comboBox_scale_trans_type_currentIndexChanged(int index)
{
    if (!pageReady)
        return;
    assumeShownScaleTransfer();
    if (!writeWeight(QStringLiteral("scale_trans_type"), QString::number(index))) {
        showIndex(ui->comboBox_scale_trans_type, storedWeight("scale_trans_type", 0));
        return;
    }
    // The protocol is switched once its adaptations are known (scaleTransAdaptSlot).
    askScaleAdapt(index, true);
}

void SettingWidget::askScaleAdapt(int protocol, bool chosen)
{
    YaloHttpThread *client = serviceClient();
    if (!client) {
        if (chosen) {
            tellScaleSettingNotTaken(this, ServiceAnswer());
            showRunningScaleTransfer();
        }
        return;
    }
    const QString lang = ui->comboBox_language->currentIndex() != 0 ? QStringLiteral("en") : QStringLiteral("zh");
    const quint64 request = client->requestScaleAdapt(protocol, lang);
    transAdaptAsked = request;
    client->whenAnswered(request, this, [this, request, chosen](const ServiceAnswer &answer) {
        // An earlier question answered late is not the protocol shown now.
        if (request != transAdaptAsked)
            return;
        if (answer.state == ServiceAnswer::Unreachable || answer.state == ServiceAnswer::TimedOut) {
            if (chosen) {
                tellScaleSettingNotTaken(this, answer);
                showRunningScaleTransfer();
            }
            return;
        }
        // A refusal lists none: the switch that follows tells it.
        QList<QString> list;
        const QJsonValue adapt = answer.reply.value(QStringLiteral("adapt"));
        if (answer.done() && adapt.isArray()) {
            for (const QJsonValue &value : adapt.toArray())
                list << (value.isString() ? value.toString() : QString());
        }
        scaleTransAdaptSlot(list);
    });
}

void SettingWidget::switchScaleTransfer(int protocol, int adapt, const QStringList &adapts)
{
    YaloHttpThread *client = serviceClient();
    if (!client) {
        tellScaleSettingNotTaken(this, ServiceAnswer());
        return;
    }
    const quint64 request = client->requestSwitchScaleProtocol(protocol, adapt);
    transSwitchSent = request;
    // The service goes on with what it ran: the page shows and stores that.
    whenScaleTransferAnswered(client, request, transSwitchSent, transRunningRequest,
                              [this, protocol, adapt, adapts] {
                                  transRunningProtocol = protocol;
                                  transRunningAdapt = adapt;
                                  transRunningAdapts = adapts;
                              },
                              &SettingWidget::showRunningScaleTransfer);
}

void SettingWidget::assumeShownScaleTransfer()
{
    if (transRunningProtocol >= 0)
        return;
    // No switch answered yet: the service is taken to run what the page
    // showed before this choice, as stored and sent when the list was filled.
    transRunningProtocol = storedWeight("scale_trans_type", 0);
    transRunningAdapts = shownScaleAdapts();
    transRunningAdapt = storedWeight("scale_trans_protocol", 0);
    if (transRunningAdapt < 0 || transRunningAdapt >= transRunningAdapts.size())
        transRunningAdapt = 0;
}

QStringList SettingWidget::shownScaleAdapts() const
{
    // Listed as "<n>: <adaptation>".
    QStringList adapts;
    for (int i = 0; i < ui->comboBox_scale_trans_type_type->count(); ++i)
        adapts << ui->comboBox_scale_trans_type_type->itemText(i).section(QStringLiteral(": "), 1, -1);
    return adapts;
}

void SettingWidget::showRunningScaleTransfer()
{
    if (transRunningProtocol < 0 || transRunningProtocol >= ui->comboBox_scale_trans_type->count())
        return;   // not known: the service has taken no switch from this window yet
    const bool ready = pageReady;
    pageReady = false;
    ui->comboBox_scale_trans_type->setCurrentIndex(transRunningProtocol);
    ui->comboBox_scale_trans_type_type->clear();
    for (int i = 0; i < transRunningAdapts.size(); ++i)
        ui->comboBox_scale_trans_type_type->addItem(QStringLiteral("%1: %2").arg(i + 1).arg(transRunningAdapts.at(i)));
    ui->widget_scale_trans_type_type->setVisible(!transRunningAdapts.isEmpty());
    if (!transRunningAdapts.isEmpty())
        ui->comboBox_scale_trans_type_type->setCurrentIndex(transRunningAdapt);
    pageReady = ready;
    SqLite::SettingsPairs running{{QStringLiteral("scale_trans_type"), QString::number(transRunningProtocol)}};
    if (!transRunningAdapts.isEmpty())
        running.append({QStringLiteral("scale_trans_protocol"), QString::number(transRunningAdapt)});
    writeChoices(weightSet, running);
}

void SettingWidget::refreshScaleTransTypes()
{
    // Also called while the pages are being filled (a language switch): the
    // page is ready afterwards only if it was before.
    const bool ready = pageReady;
    pageReady = false;
    YaloHttpThread *client = serviceClient();
    const bool chinese = ui->comboBox_language->currentIndex() == 0;
    const QStringList protocols =
        client ? (chinese ? client->scaleProtocolNames() : client->scaleProtocolCodes()) : QStringList();
    ui->comboBox_scale_trans_type->clear();
    for (int i = 0; i < protocols.size(); ++i)
        ui->comboBox_scale_trans_type->addItem(QStringLiteral("%1: %2").arg(i + 1).arg(protocols.at(i)));
    SqLite *db = hubStore();
    const int index = db ? db->selectKeyValues({QStringLiteral("scale_trans_type")}, QStringLiteral("v"), weightSet,
                                               QStringLiteral("db"))
                               .value(0)
                               .toInt()
                         : 0;
    ui->comboBox_scale_trans_type->setCurrentIndex(index);
    askScaleAdapt(index, false);
    pageReady = ready;
}

void SettingWidget::scaleTransAdaptSlot(QList<QString> &list)
{
    // An answer may land while the pages are being filled: ready afterwards
    // only if the page was before.
    const bool ready = pageReady;
    pageReady = false;
    ui->comboBox_scale_trans_type_type->clear();
    const int protocol = ui->comboBox_scale_trans_type->currentIndex();
    if (list.isEmpty()) {
        ui->widget_scale_trans_type_type->hide();
        pageReady = ready;
        switchScaleTransfer(protocol, 0, {});
        return;
    }
    ui->widget_scale_trans_type_type->show();
    for (int i = 0; i < list.size(); ++i)
        ui->comboBox_scale_trans_type_type->addItem(QStringLiteral("%1: %2").arg(i + 1).arg(list.at(i)));
    SqLite *db = hubStore();
    int adapt = db ? db->selectKeyValues({QStringLiteral("scale_trans_protocol")}, QStringLiteral("v"), weightSet,
                                         QStringLiteral("db"))
                         .value(0)
                         .toInt()
                   : 0;
    if (adapt < 0 || adapt >= list.size())
        adapt = 0;
    ui->comboBox_scale_trans_type_type->setCurrentIndex(adapt);
    pageReady = ready;
    switchScaleTransfer(protocol, adapt, list);
}

void SettingWidget::on_comboBox_scale_trans_type_type_currentIndexChanged(int index)
{
    if (!pageReady)
        return;
    assumeShownScaleTransfer();
    if (!writeWeight(QStringLiteral("scale_trans_protocol"), QString::number(index))) {
        showIndex(ui->comboBox_scale_trans_type_type, storedWeight("scale_trans_protocol", 0));
        return;
    }
    switchScaleTransfer(ui->comboBox_scale_trans_type->currentIndex(), index, shownScaleAdapts());
}
