#pragma once

#include <QWidget>

namespace Ui {
class UserAgreement;
}

// The user agreement as scrolling text in a panel centred over its parent.
// It shows itself, and its button closes (and deletes) it.
class UserAgreement : public QWidget
{
    Q_OBJECT
public:
    explicit UserAgreement(QWidget *parent);
    ~UserAgreement() override;

signals:
    void cancel();

public slots:
    void on_pushButton_cancel_clicked();

private:
    Ui::UserAgreement *ui;
};
