/*
 * Holds a draft logo and title in the dialog and stores them only on confirm. Choosing a file
 * previews a reduced picture, and the default button switches to the built-in logo and title.
 * Confirm checks that both fields are filled, then passes them to CustomLogo::save. The
 * constructor shows the stored copy and title when the copy's file still exists, and it records
 * the title it shows so confirm can tell an untouched title from an edited one. Closing without
 * storing sends cancel(false); a successful save sends cancel(true).
 */
#include "logoandtitle.h"
#include "ui_logoandtitle.h"

#include <QFileDialog>
#include <QIcon>
#include <QPixmap>

#include "customlogo.h"

LogoAndTitle::LogoAndTitle(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::LogoAndTitle)
{
    ui->setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_TranslucentBackground);
    // Centred in the parent's coordinates; without a parent the designed position stays.
    if (parent)
        move(parent->width() / 2 - width() / 2, parent->height() / 2 - height() / 2);
    const QString stored = CustomLogo::existingStoredPath();
    if (!stored.isEmpty()) {
        defaultLogo = false;
        // The stored copy is drawn as a style background, so the icon is cleared to keep the two
        // from being drawn together.
        ui->pushButton_logo->setIcon(QIcon());
        customLogoPath = stored;
        showBackground(stored);
        ui->lineEdit_title->setText(CustomLogo::storedTitle());
    }
    // Taken after the stored title is filled in, so it matches what the person first sees.
    shownTitle = ui->lineEdit_title->text();
    show();
    raise();
}

LogoAndTitle::~LogoAndTitle()
{
    delete ui;
}

void LogoAndTitle::showBackground(const QString &path)
{
    ui->pushButton_logo->setStyleSheet(QStringLiteral("background-image: url(%1);").arg(path));
}

void LogoAndTitle::on_pushButton_logo_clicked()
{
    const QString path =
        QFileDialog::getOpenFileName(this, tr("选择Logo"), QString(), QStringLiteral("*.ico *.png *.jpg *.jpeg"));
    if (path.isEmpty())
        return;
    const QImage logo = CustomLogo::scaled(path);
    if (logo.isNull())
        return;
    defaultLogo = false;
    // The new choice shows as an icon of the reduced picture, so any background left by a stored
    // or default logo is dropped.
    ui->pushButton_logo->setStyleSheet(QString());
    ui->pushButton_logo->setIcon(QIcon(QPixmap::fromImage(logo)));
    ui->pushButton_logo->setIconSize(logo.size());
    // The original file is kept, not the reduced picture: save reduces it again on confirm.
    customLogoPath = path;
}

void LogoAndTitle::on_pushButton_default_clicked()
{
    defaultLogo = true;
    ui->pushButton_logo->setIcon(QIcon());
    customLogoPath = CustomLogo::builtInLogo();
    showBackground(customLogoPath);
    ui->lineEdit_title->setText(tr("YALO AI"));
}

void LogoAndTitle::on_pushButton_cancel_clicked()
{
    close();
    emit cancel(false);
}

void LogoAndTitle::on_pushButton_enter_clicked()
{
    const QString title = ui->lineEdit_title->text();
    if (title.isEmpty()) {
        ui->lineEdit_title->setStyleSheet(QStringLiteral("border-color: red;"));
        return;
    }
    ui->lineEdit_title->setStyleSheet(QString());
    if (customLogoPath.isEmpty()) {
        ui->pushButton_logo->setStyleSheet(QStringLiteral("border-color: red;"));
        return;
    }
    ui->pushButton_logo->setStyleSheet(QString());

    // A logo path equal to the stored one closes with cancel(false) and writes no title.
    if (CustomLogo::storedPath() == customLogoPath) {
        close();
        emit cancel(false);
        return;
    }
    // A folder that cannot be made or a copy that cannot be stored leaves
    // the dialog open.
    // A title left as it was shown is the one stored now: a device sync may
    // have brought another since the dialog opened.
    const QString storedNow = CustomLogo::storedTitle();
    // Example: the dialog opened with stored title A, and a sync stored B meanwhile; a title still
    // shown as A writes B, while an edited title is written as typed. An empty stored title keeps
    // the typed one.
    const QString written = title == shownTitle && !storedNow.isEmpty() ? storedNow : title;
    if (CustomLogo::save(customLogoPath, defaultLogo, written, nullptr) != CustomLogo::SaveResult::Saved)
        return;
    close();
    emit cancel(true);
}
