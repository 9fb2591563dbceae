// System page actions that reach outside the page: the update offer, the
// backup restore, starting with the session, and the shop's own logo and
// title.

#include "settingwidget.h"
#include "ui_settingwidget.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>

#include "autostart.h"
#include "customlogo.h"
#include "hubinterface.h"
#include "jsontext.h"
#include "reminderlabel.h"
#include "seennotice.h"
#include "sqlite.h"
#include "utils.h"
#include "versioncompare.h"
#include "yalohttpthread.h"
#include "yalomessagebox.h"

namespace {

QString promptTitle()
{
    return QCoreApplication::translate("YaloMessageBox", "提示");
}

} // namespace

// ---- update offer and backup restore ----

void SettingWidget::on_pushButton_update_clicked()
{
    askUpgradeInfo(false);
}

void SettingWidget::askUpgradeInfo(bool model)
{
    HubInterface *hub = HubInterface::instance();
    YaloHttpThread *client = hub ? hub->serviceClient() : nullptr;
    // Only the answer to this press is shown, where the person is by then:
    // the main window's own questions for the program's upgrade bring
    // answers of the same kind.
    auto shown = [this](const ServiceAnswer &answer) {
        if (!answer.done()) {
            showNotice(this, YaloHttpThread::failureReason(answer), true);
            return;
        }
        QString ver = jsonTextMember(answer.reply, "ver");
        QString url = jsonTextMember(answer.reply, "url");
        QString mode = jsonTextMember(answer.reply, "mode");
        upgradeInfoSlot(ver, url, mode);
    };
    if (!client) {
        shown(ServiceAnswer());
        return;
    }
    client->whenAnswered(client->requestUpgradeInfo(model), this, shown);
}

void SettingWidget::upgradeInfoSlot(QString &ver, QString &url, QString &mode)
{
    qDebug() << "upgradeInfoSlot" << ver << url << mode;
    HubInterface *hub = HubInterface::instance();
    const QString current = hub ? hub->version() : QString();
    // No version or no address: there is no update source to ask (no updater
    // is bundled), so whether this is the newest version is not known.
    if (ver.isEmpty() || (url.isEmpty() && isNewerVersion(ver, current))) {
        showNotice(this, tr("无法检查更新：未配置更新来源"), true);
        return;
    }
    if (!isNewerVersion(ver, current)) {
        showNotice(this, tr("当前已经是最新版本!"), true);
        return;
    }
    if (mode != QLatin1String("1") && mode != QLatin1String("2") && mode != QLatin1String("3"))
        return;
    // Every offer is confirmed before the outside updater runs.
    auto *box = new YaloMessageBox(tr("当前升级的版本为%1, 新版本为%2, 请问确定要升级吗？").arg(current, ver), 3, 0,
                                   promptTitle());
    const QString address = url;
    connect(box, &YaloMessageBox::enterSig, this, [this, address] {
        if (!updatePro(address))
            showNotice(this, tr("升级程序不可用"), true);
    });
}

void SettingWidget::on_pushButton_backup_reset_clicked()
{
    const QString fileName = ui->comboBox_backup->currentText();
    if (fileName.isEmpty()) {
        new ReminderLabel(tr("没有可恢复的备份文件"), this, false, 1500, 0);
        return;
    }
    auto *box = new YaloMessageBox(tr("确认恢复备份：%1？").arg(fileName), 3, 0, promptTitle());
    connect(box, &YaloMessageBox::enterSig, this, [fileName] {
        if (HubInterface *hub = HubInterface::instance())
            hub->setRestoreBackup(true, fileName);
        QCoreApplication::exit(773);
    });
}

// ---- start with the session ----

void SettingWidget::initStartupButton()
{
    ui->pushButton_startup->setChecked(Autostart::isEnabled(QCoreApplication::applicationName()));
}

void SettingWidget::on_pushButton_startup_clicked(bool checked)
{
    const QString name = QCoreApplication::applicationName();
    if (checked)
        Autostart::enable(name, QCoreApplication::applicationFilePath());
    else
        Autostart::disable(name);
    const bool on = Autostart::isEnabled(name);
    ui->pushButton_startup->setChecked(on);
    if (on != checked)
        new ReminderLabel(checked ? tr("开启开机自启动失败") : tr("关闭开机自启动失败"), this, false, 1500, 0);
}

// ---- logo and title ----

void SettingWidget::loadCustomLogo()
{
    const QString path = CustomLogo::existingStoredPath();
    if (logoPicked) {
        // A logo picked and not yet saved stays through a refill, as a typed title does.
        systemFields.fill(ui->lineEdit_custom_title, path.isEmpty() ? QString() : CustomLogo::storedTitle(),
                          TypedFields::KeepTyped);
        return;
    }
    if (path.isEmpty()) {
        // No logo of the shop's (also when a sync has just cleared it): the
        // frame shows the add icon and no name, and a later Save cannot store
        // a logo that is no longer the shop's.
        defaultLogo = true;
        customLogoPath.clear();
        ui->pushButton_custom_logo->setStyleSheet(QString());
        ui->pushButton_custom_logo->setIcon(QIcon(QStringLiteral(":/image/setting/add2.png")));
        ui->pushButton_custom_logo->setIconSize(QSize(100, 100));
        ui->lineEdit_custom_title->setStyleSheet(QString());
        // A title typed and not yet saved stays through a refill.
        systemFields.fill(ui->lineEdit_custom_title, QString(), TypedFields::KeepTyped);
        return;
    }
    defaultLogo = false;
    ui->pushButton_custom_logo->setIcon(QIcon());
    customLogoPath = path;
    ui->pushButton_custom_logo->setStyleSheet(QString());
    const QImage logo = CustomLogo::scaled(path);
    ui->pushButton_custom_logo->setIcon(QIcon(QPixmap::fromImage(logo)));
    ui->pushButton_custom_logo->setIconSize(logo.size());
    // A title typed and not yet saved stays through a refill.
    systemFields.fill(ui->lineEdit_custom_title, CustomLogo::storedTitle(), TypedFields::KeepTyped);
}

void SettingWidget::on_pushButton_custom_logo_clicked()
{
    const QString path =
        QFileDialog::getOpenFileName(this, tr("选择Logo"), QString(), QStringLiteral("*.ico *.png *.jpg *.jpeg"));
    if (path.isEmpty())
        return;
    const QImage logo = CustomLogo::scaled(path);
    if (logo.isNull()) {
        new ReminderLabel(tr("图片加载失败"), this, true, 1500, 0);
        return;
    }
    defaultLogo = false;
    ui->pushButton_custom_logo->setStyleSheet(QString());
    ui->pushButton_custom_logo->setIcon(QIcon(QPixmap::fromImage(logo)));
    ui->pushButton_custom_logo->setIconSize(logo.size());
    customLogoPath = path;
    logoPicked = true;
}

void SettingWidget::on_pushButton_custom_save_clicked()
{
    saveCustomLogo();
}

bool SettingWidget::saveCustomLogo()
{
    const QString title = ui->lineEdit_custom_title->text();
    if (title.isEmpty() && !defaultLogo) {
        ui->lineEdit_custom_title->setStyleSheet(QStringLiteral("border-color: red;"));
        return false;
    }
    ui->lineEdit_custom_title->setStyleSheet(QString());
    if (customLogoPath.isEmpty()) {
        ui->pushButton_custom_logo->setStyleSheet(QStringLiteral("border-color: red;"));
        return false;
    }
    ui->pushButton_custom_logo->setStyleSheet(QString());

    if (CustomLogo::storedPath() == customLogoPath) {
        if (title.isEmpty())
            return true;
        const bool written = CustomLogo::writeTitle(title);
        new ReminderLabel(written ? tr("保存成功") : tr("保存失败"), this, true, 1500, 0);
        if (written) {
            systemFields.markStored();
            logoPicked = false;
        }
        return written;
    }

    QString newPath;
    const CustomLogo::SaveResult result = CustomLogo::save(customLogoPath, defaultLogo, title, &newPath);
    if (result == CustomLogo::SaveResult::NoFolder)
        return false;
    if (result == CustomLogo::SaveResult::Failed) {
        new ReminderLabel(tr("保存失败"), this, true, 1500, 0);
        return false;
    }
    if (defaultLogo) {
        new ReminderLabel(tr("恢复默认成功"), this, true, 1500, 0);
        customLogoPath.clear();
    } else {
        customLogoPath = newPath;
        new ReminderLabel(tr("保存成功"), this, true, 1500, 0);
    }
    systemFields.markStored();
    logoPicked = false;
    applyWindowIcon();
    if (HubInterface *hub = HubInterface::instance())
        hub->newTrayIcon();
    return true;
}

void SettingWidget::on_pushButton_custom_reset_clicked()
{
    const bool wasDefault = defaultLogo;
    const QString pending = customLogoPath;
    const QIcon icon = ui->pushButton_custom_logo->icon();
    const QSize iconSize = ui->pushButton_custom_logo->iconSize();
    const QString title = ui->lineEdit_custom_title->text();
    defaultLogo = true;
    ui->pushButton_custom_logo->setIcon(QIcon(QStringLiteral(":/image/setting/add2.png")));
    customLogoPath = CustomLogo::builtInLogo();
    ui->lineEdit_custom_title->clear();
    // A reset the store refused leaves the frame showing the logo still in use.
    if (!saveCustomLogo()) {
        defaultLogo = wasDefault;
        customLogoPath = pending;
        ui->pushButton_custom_logo->setIcon(icon);
        ui->pushButton_custom_logo->setIconSize(iconSize);
        ui->lineEdit_custom_title->setText(title);
    }
}
