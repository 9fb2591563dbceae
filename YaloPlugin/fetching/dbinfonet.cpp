#include "dbinfonet.h"
#include "ui_dbinfonet.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFileDialog>

#include "dropshadow.h"
#include "fetching.h"
#include "fetchingpresets.h"
#include "hubinterface.h"
#include "reminderlabel.h"
#include "sqlite.h"
#include "utils.h"
#include "yalomessagebox.h"

DbInfoNet::DbInfoNet(FetchingData *data, QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::DbInfoNet)
    , data(data)
{
    ui->setupUi(this);
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_NoMousePropagation);
    setAttribute(Qt::WA_TranslucentBackground);
    setWindowModality(Qt::ApplicationModal);

    showRecord();

    HubInterface *hub = HubInterface::instance();
    if (Fetching *fetching = hub ? hub->posImport() : nullptr)
        connect(fetching, &Fetching::testRes, this, &DbInfoNet::testResSlot);

    addDropShadow(ui->frame_back);

    loadStyleSheet(this, QStringLiteral(":/qss/style.qss"));
    show();
    if (parent)
        move(parent->width() / 2 - width() / 2, parent->height() / 2 - height() / 2);
}

DbInfoNet::~DbInfoNet()
{
    delete ui;
}

void DbInfoNet::showRecord()
{
    const int type = ui->comboBox_sqtype->findText(data->lx);
    if (type >= 0)
        ui->comboBox_sqtype->setCurrentIndex(type);
    // The index signal does not come when the type stays: apply its rule here.
    on_comboBox_sqtype_currentIndexChanged(ui->comboBox_sqtype->currentText());
    ui->lineEdit_ip->setText(data->ip);
    ui->lineEdit_port->setText(data->port);
    ui->lineEdit_account->setText(data->account);
    ui->lineEdit_pswd->setText(data->pwd);
    ui->lineEdit_database->setText(data->database);
    ui->comboBox_frequency->setCurrentIndex(data->frequ >= 0 && data->frequ < ui->comboBox_frequency->count()
                                                ? data->frequ
                                                : -1);
    shown = fieldValues();
}

FetchingData DbInfoNet::fieldValues() const
{
    FetchingData values;
    values.lx = ui->comboBox_sqtype->currentText();
    values.ip = ui->lineEdit_ip->text();
    values.port = ui->lineEdit_port->text();
    values.account = ui->lineEdit_account->text();
    values.pwd = ui->lineEdit_pswd->text();
    values.database = ui->lineEdit_database->text();
    values.frequ = ui->comboBox_frequency->currentIndex();
    return values;
}

void DbInfoNet::resetData(FetchingData &values)
{
    *data = values;
    showRecord();
    new ReminderLabel(tr("恢复默认值成功"), this, true, 1500, 0);
}

FetchingData DbInfoNet::readRecord() const
{
    // The preset as the tiles hold it now (a presets download answered while
    // the dialog was open updates them), with only the fields the person
    // changed here.
    FetchingData record = *data;
    const FetchingData typed = fieldValues();
    auto take = [](auto &field, const auto &now, const auto &before) {
        if (now != before)
            field = now;
    };
    take(record.lx, typed.lx, shown.lx);
    take(record.ip, typed.ip, shown.ip);
    take(record.port, typed.port, shown.port);
    take(record.account, typed.account, shown.account);
    take(record.pwd, typed.pwd, shown.pwd);
    take(record.database, typed.database, shown.database);
    take(record.frequ, typed.frequ, shown.frequ);
    return record;
}

bool DbInfoNet::save(const FetchingData &record)
{
    FetchingDataList stored;
    if (writePreset(record))
        findPresets(record.rid, stored);   // a preset the document lacks was not stored
    if (stored.isEmpty())
        return false;
    *data = record;   // the tiles show what the presets file holds
    showRecord();     // and so do the fields: a later save starts from here
    SqLite *db = hubStore();
    return db && db->setKeyValue(QStringLiteral("k = 'db_set'"), QStringLiteral("sqpostype"), QStringLiteral("0"));
}

void DbInfoNet::on_pushButton_enter_clicked()
{
    if (!save(readRecord())) {
        new ReminderLabel(tr("保存失败，设置未写入"), this, true, 1500, 0);
        return;
    }
    new ReminderLabel(tr("设置完成，请核查设置参数后，\n点击【测试】按钮，查看测试结果。"), this, false, 1500, 0);
}

void DbInfoNet::on_pushButton_test_clicked()
{
    HubInterface *hub = HubInterface::instance();
    Fetching *fetching = hub ? hub->posImport() : nullptr;
    if (!fetching)
        return;
    // The preset as typed is tested and stored only once it has passed: a
    // failed trial leaves the preset (the one in force, perhaps) as it was.
    tested = readRecord();
    test = fetching->testConnection(tested);
    ui->pushButton_test->setText(tr("测试中..."));
    ui->pushButton_test->setEnabled(false);
}

void DbInfoNet::testResSlot(bool succ, quint64 test)
{
    if (this->test == 0 || test != this->test)
        return;   // another dialog's test, or the hand-made connection's
    if (succ) {
        // Stored as tested, then selected; the id is bound, so any text is
        // stored as it is.
        SqLite *db = hubStore();
        if (save(tested) && db
            && db->updateSqlValue(QStringLiteral("k = 'select_temp'"), QStringLiteral("v = ?"), QStringLiteral("db"),
                                  {data->rid})) {
            emit doneSig();
        } else {
            // The preset passed but is not the data source: said where the
            // person is once the dialog has closed.
            qWarning() << "tested preset not stored or not selected:" << tested.rid;
            new ReminderLabel(tr("保存失败，设置未写入"), parentWidget() ? parentWidget() : this, true, 1500, 0);
        }
    }
    close();
}

void DbInfoNet::closeEvent(QCloseEvent *event)
{
    // A closed dialog waits for no result: its test no longer selects anything.
    test = 0;
    emit closeSig();
    QWidget::closeEvent(event);
}

void DbInfoNet::on_pushButton_cancel_clicked()
{
    close();
}

void DbInfoNet::on_pushButton_folder_clicked()
{
    const QString path =
        QFileDialog::getOpenFileName(this, QStringLiteral("Select File"), QString(), QStringLiteral(";Allfile(*.*)"));
    if (!path.isEmpty())
        ui->lineEdit_database->setText(path);
}

void DbInfoNet::on_pushButton_reset_clicked()
{
    auto *box = new YaloMessageBox(tr("确定要恢复默认值吗？"), 3, 0,
                                   QCoreApplication::translate("YaloMessageBox", "提示"));
    const QString rid = data->rid;
    connect(box, &YaloMessageBox::enterSig, this, [this, rid] { emit resetTemplete(rid); });
}

void DbInfoNet::on_comboBox_sqtype_currentIndexChanged(const QString &text)
{
    const bool server = text != QLatin1String("Sqlite");
    ui->lineEdit_ip->setEnabled(server);
    ui->lineEdit_port->setEnabled(server);
    ui->lineEdit_account->setEnabled(server);
}
