#include "softkey.h"
#include "ui_softkey.h"

#include <QAction>
#include <QIcon>
#include <QTimer>

#include "dropshadow.h"
#include "hubinterface.h"
#include "pagekeys.h"

SoftKey::SoftKey(QWidget *parent)
    : QWidget(parent), ui(new Ui::SoftKey)
{
    ui->setupUi(this);
    setWindowFlags(Qt::Tool | Qt::BypassWindowManagerHint | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);

    const QList<QPushButton *> keys = findChildren<QPushButton *>();
    for (QPushButton *key : keys)
        connect(key, &QPushButton::clicked, this, [this, key] { keyClickedSlot(key); });

    ui->lineEdit->addAction(QIcon(QStringLiteral(":/image/softkey/search.png")), QLineEdit::LeadingPosition);
    // No candidate tiles yet: nothing to page.
    setPageCount(0);

    HubInterface *hub = HubInterface::instance();
    const QString sheet = hub ? hub->styleSheet(QStringLiteral("SoftKey")) : QString();
    if (!sheet.isEmpty()) {
        setStyleSheet(sheet);
        ui->pushButton_hide_key->setIcon(QIcon(QStringLiteral(":/image/softkey/show.svg")));
        ui->pushButton_back->setIcon(QIcon(QStringLiteral(":/image/softkey/back.svg")));
    } else {
        QList<QWidget *> shadowed;
        for (QPushButton *key : keys)
            shadowed.append(key);
        shadowed.append(ui->lineEdit);
        for (QWidget *widget : qAsConst(shadowed)) {
            addDropShadow(widget);
        }
    }
}

SoftKey::~SoftKey()
{
    delete ui;
}

QString SoftKey::text() const
{
    return ui->lineEdit->text();
}

void SoftKey::setText(const QString &text)
{
    ui->lineEdit->setText(text);
}

void SoftKey::clearInput()
{
    if (!ui->lineEdit->text().isEmpty())
        ui->lineEdit->clear();
}

void SoftKey::setPosition(int x, int y)
{
    move(x, y);
}

void SoftKey::setPauseChecked(bool checked)
{
    ui->pushButton_pause->setChecked(checked);
}

void SoftKey::setLocked(bool value)
{
    locked = value;
}

void SoftKey::setPageCount(int count)
{
    pageCount = count;
    currentPage = 1;
    PageKeys::update(ui->pushButton_previous, ui->pushButton_next, true, pageCount <= 1);
}

void SoftKey::updatePageButtons(int page, bool atEnd)
{
    currentPage = atEnd ? pageCount : page;
    // Page 1 is the top; any other page short of the end lies in between.
    const bool onePage = pageCount <= 1;
    PageKeys::update(ui->pushButton_previous, ui->pushButton_next, onePage || (!atEnd && page <= 1),
                     onePage || atEnd);
}

void SoftKey::keyClickedSlot(QPushButton *key)
{
    if (key == ui->pushButton_back) {
        if (!ui->lineEdit->text().isEmpty()) {
            ui->lineEdit->backspace();
            emit editEventSig(ui->lineEdit->text());
        }
    } else if (key == ui->pushButton_clear) {
        clearInput();
        emit clearEventSig();
    } else if (key == ui->pushButton_rec) {
        clearInput();
        emit recEventSig();
    } else if (key == ui->pushButton_hide_key) {
        emit hideEventKey();
    } else if (key == ui->pushButton_pause) {
        emit pauseEventSig(ui->pushButton_pause->isChecked());
    } else if (key == ui->pushButton_previous) {
        emit pageEventSig(-1);
    } else if (key == ui->pushButton_next) {
        emit pageEventSig(1);
    } else {
        ui->lineEdit->insert(key->text());
        // Each press reports on its own, 200 ms later, with the text of that moment.
        QTimer::singleShot(200, this, [this] { emit editEventSig(ui->lineEdit->text()); });
    }
}

void SoftKey::on_lineEdit_textChanged(const QString &arg1)
{
    ui->lineEdit->setStyleSheet(arg1.isEmpty() ? QStringLiteral("QLineEdit {font-size: 13px;}")
                                               : QStringLiteral("QLineEdit {font-size: 18px;}"));
}
