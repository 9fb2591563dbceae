/*
 * Builds a second QMessageBox with the same parent and shows that one, styled and with up to two
 * buttons; whenever it finishes, the application is told to exit its event loop with 666.
 */
#include "mymessagebox.h"

#include <QApplication>
#include <QPushButton>

MyMessageBox::MyMessageBox(QWidget *parent)
    : QMessageBox(parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    box = new QMessageBox(parent);
    // A direct connection, so the exit is requested inside finished, before exec() returns.
    connect(box, &QDialog::finished, box, [] { QCoreApplication::exit(666); }, Qt::DirectConnection);
}

bool MyMessageBox::showMessage(const QString &text, const QString &title, int buttons)
{
    box->setWindowTitle(title);
    box->setStyleSheet(QStringLiteral("background-color:#FFFFFF; font: 18px 微软雅黑; border-width:20px; line-height: 3.5;"));
    box->setText(text);
    // Buttons accumulate on the same box, so each call adds to those of earlier calls.
    if (buttons & 1) {
        QPushButton *ok = box->addButton(tr("确定"), QMessageBox::AcceptRole);
        ok->setStyleSheet(QStringLiteral("background-color: #4E6ABD;color: #FFFFFF;"));
        ok->setFixedSize(80, 40);
    }
    if (buttons & 2) {
        QPushButton *cancel = box->addButton(tr("取消"), QMessageBox::RejectRole);
        cancel->setStyleSheet(QStringLiteral("background-color: #F7F7F7;"));
        cancel->setFixedSize(80, 40);
    }
    return box->exec() == 0;
}
