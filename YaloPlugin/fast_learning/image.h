#pragma once

#include <QPixmap>
#include <QWidget>

namespace Ui {
class Image;
}

class QLabel;

// One photo tile of fast learning: the photo scaled to the tile with a
// delete button over it. The owner removes the tile on `closed`.
class Image : public QWidget
{
    Q_OBJECT
public:
    explicit Image(const QPixmap &photo, QWidget *parent = nullptr);
    ~Image() override;

signals:
    void closed();

public slots:
    void on_pushButton_del_clicked();

protected:
    void resizeEvent(QResizeEvent *e) override;

private:
    Ui::Image *ui;
    QLabel *photoLabel;
    QPixmap photo;      // as given; every scaled copy is made from it
};
