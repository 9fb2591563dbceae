#pragma once

#include <QList>
#include <QPixmap>
#include <QRect>
#include <QWidget>

namespace Ui {
class TakePictures;
}

class QLabel;
class QTimer;
class YaloHttpThread;

// Live camera picture of the recognition service with a crop rectangle the
// clerk drags and resizes; "确定" hands the cropped part of the current frame
// to the product editor. The rectangle is kept as fractions of the picture in
// the settings row `crop_image_goods`.
class TakePictures : public QWidget
{
    Q_OBJECT
public:
    explicit TakePictures(QWidget *parent = nullptr);
    ~TakePictures() override;

    QRect cropRect() const { return crop; }

signals:
    void enterSig(QPixmap pixmap);
    void cameraError();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private slots:
    void on_pushButton_enter_clicked();
    void on_pushButton_cancel_clicked();

private:
    void applyFractions();
    void placeMarkers();
    void updateFractions();
    void frameArrived(const QPixmap &pixmap);
    void cameraFailed();

    Ui::TakePictures *ui;
    QTimer *frameTimer;
    QList<QLabel *> markers;       // four corner handles, then the outline
    QRect crop;                    // dialog coordinates, inclusive
    int lastX = 0;
    int lastY = 0;
    int dragMode = 0;              // 0 none, 1..4 corners, 5 whole rectangle
    double fx = 0, fy = 0, fw = 0, fh = 0;
    QRect lastLabelSize;
    bool frameReady = true;
    YaloHttpThread *http = nullptr;
};
