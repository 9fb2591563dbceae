#pragma once

#include <QWidget>

namespace Ui {
class NoLearnLabel;
}

// A chip for lists of chosen products: the product's text and a delete
// button. The chip does not remove itself: its owner does on `closed`.
class NoLearnLabel : public QWidget
{
    Q_OBJECT
public:
    explicit NoLearnLabel(const QString &text, QWidget *parent = nullptr);
    ~NoLearnLabel() override;

    QString text() const;

signals:
    void closed();

public slots:
    void on_pushButton_del_clicked();

private:
    Ui::NoLearnLabel *ui;
};
