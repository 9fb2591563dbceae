#pragma once

#include <QWidget>

namespace Ui {
class Title;
}

// The blue section title bar of the settings pages. The forms give it its
// text through the what's-this property.
class Title : public QWidget
{
    Q_OBJECT
public:
    explicit Title(QWidget *parent = nullptr);
    ~Title() override;

protected:
    void paintEvent(QPaintEvent *e) override;

private:
    Ui::Title *ui;
};
