#pragma once

#include <QList>
#include <QPixmap>
#include <QRect>
#include <QRectF>
#include <QWidget>

namespace Ui {
class CropImage;
}

class QLabel;
class QTimer;

// The crop-area editor of the recognition camera (the AI page and the setup
// guide): the live camera picture with a green rectangle that four red
// handles resize and a drag moves. The rectangle is kept as fractions of the
// shown picture in the settings row "crop_image_pos", stored on every mouse
// release; nothing about it goes to the service from here. GUI thread only.
class CropImage : public QWidget
{
    Q_OBJECT
public:
    explicit CropImage(QWidget *parent = nullptr);
    ~CropImage() override;

    // Asks for a picture now and then one per tick (at most one in flight).
    void startPreview(int interval);
    void stopPreview();
    // The whole picture becomes the rectangle, and is stored; false when the
    // store refused it (the stored area is then shown again, nothing told).
    bool resetCropArea();
    // Places the rectangle from the stored fractions; stores nothing.
    void loadCropArea();
    // Shows a black 640 x 480 picture (no camera).
    void clearImage();

    QRect cropRectangle() const { return cropRect; }
    QRectF cropFractions() const { return cropRatio; }
    bool isPreviewRunning() const;

signals:
    void cropSizeChanged();

public:
    void requestFrameSlot();
    void showFrame(QPixmap picture);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    void fitLabel();
    void placeHandles();
    void updateRatios();
    void rectFromRatios();
    // Stores the rectangle; a refused one gives way to the stored area.
    bool storeCropArea();

    Ui::CropImage *ui;
    QTimer *previewTimer = nullptr;     // child; preview tick
    QRect lastLabelRect;                // label size at the last re-layout, from (0, 0)
    QList<QLabel *> *markers;           // four handles (TL, TR, BL, BR), then the frame
    QRect cropRect;                     // editor coordinates; right and bottom inclusive
    int lastPos[2] = {0, 0};            // mouse position while the rectangle moves
    int dragMode = 0;                   // 0 none, 1-4 handles, 5 whole rectangle
    bool dragged = false;               // the rectangle moved since the press
    QRectF cropRatio;                   // fractions of label_img: x, y, width, height
    bool frameReceived = true;          // no picture request in flight: answered, empty or failed
};
