#pragma once

#include <QWidget>

struct FLDATA;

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

    // The text of a catalogue product's chip: its name, its price per unit
    // (the unit in the interface language) and its code, one per line.
    static QString productText(const FLDATA &product);

signals:
    void closed();

public slots:
    void on_pushButton_del_clicked();

private:
    Ui::NoLearnLabel *ui;
};
