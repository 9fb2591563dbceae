/*
 * Builds a keyword row by hand: a 190-pixel label on the left and a checkable icon button on the
 * right, whose off and on icons show the state. connectSlotsByName links the button's
 * clicked(bool) to on_pushButton_enable_clicked by object name. That slot reports the key with "1"
 * or "0".
 */
#include "filteritem.h"

#include <QIcon>
#include <QLabel>
#include <QPushButton>

FilterItem::FilterItem(const QString &key, bool enabled, QWidget *parent)
    : QWidget(parent)
    , key(key)
{
    setObjectName(QStringLiteral("FilterItem"));
    resize(380, 40);
    setWindowTitle(QStringLiteral("Form"));
    setStyleSheet(QStringLiteral("background-color: white;"));
    label_key = new QLabel(this);
    label_key->setObjectName(QStringLiteral("label_key"));
    label_key->setGeometry(0, 0, 190, 40);
    label_key->setStyleSheet(QStringLiteral("font: 15px \"微软雅黑\";"));
    label_key->setAlignment(Qt::AlignCenter);
    label_key->setFrameShadow(QFrame::Sunken);
    label_key->setText(key);
    pushButton_enable = new QPushButton(this);
    // The slot is found through this object name, so renaming it breaks the link to the switch.
    pushButton_enable->setObjectName(QStringLiteral("pushButton_enable"));
    pushButton_enable->setGeometry(190, 0, 190, 40);
    pushButton_enable->setCheckable(true);
    QIcon icon;
    icon.addFile(QStringLiteral(":/image/softkey/button_off.png"), QSize(), QIcon::Normal, QIcon::Off);
    icon.addFile(QStringLiteral(":/image/softkey/button_on.png"), QSize(), QIcon::Normal, QIcon::On);
    pushButton_enable->setIcon(icon);
    pushButton_enable->setIconSize(QSize(40, 40));
    pushButton_enable->setStyleSheet(QStringLiteral("background-color: white; border: none;"));
    pushButton_enable->setAutoFillBackground(false);
    // Set before the slots are linked, and setChecked does not emit clicked, so the initial state
    // reports nothing.
    pushButton_enable->setChecked(enabled);
    QMetaObject::connectSlotsByName(this);
}

void FilterItem::setKey(const QString &text)
{
    key = text;
    label_key->setText(text);
}

bool FilterItem::isOn() const
{
    return pushButton_enable->isChecked();
}

void FilterItem::setOn(bool on)
{
    // setChecked does not emit clicked, so no chgEventSig follows.
    pushButton_enable->setChecked(on);
}

void FilterItem::on_pushButton_enable_clicked(bool checked)
{
    // Uses the current key, so after setKey the new name is reported.
    emit chgEventSig(key, checked ? QStringLiteral("1") : QStringLiteral("0"));
}
