#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

// A small chip with a text and a delete button, for lists of chosen
// products. The chip does not remove itself: its owner does on `closed`.
class ProductChip : public QWidget
{
    Q_OBJECT
public:
    explicit ProductChip(const QString &text, QWidget *parent = nullptr);

    QString text() const;

signals:
    void closed();

private:
    QLabel *label;
    QPushButton *button;
};
