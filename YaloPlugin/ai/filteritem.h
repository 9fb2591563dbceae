#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

// One keyword row of the keyword list: the keyword and its on/off switch.
class FilterItem : public QWidget
{
    Q_OBJECT
public:
    FilterItem(const QString &key, bool enabled, QWidget *parent = nullptr);

    QString getKey() const { return key; }
    void setKey(const QString &text);
    bool isOn() const;
    // Shows the switch without reporting it as a change.
    void setOn(bool on);

signals:
    void chgEventSig(QString key, QString flag);

private slots:
    void on_pushButton_enable_clicked(bool checked);

private:
    QString key;
    QLabel *label_key;
    QPushButton *pushButton_enable;
};
