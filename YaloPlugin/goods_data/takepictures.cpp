/*
 * Shows the service client's camera frames over the whole dialog, with a crop rectangle the clerk
 * drags. The rectangle is kept twice: as fractions fx, fy, fw, fh of the picture label, read from
 * and saved to a settings row, and as `crop` in pixels; applyFractions turns fractions into
 * pixels, and updateFractions does the reverse after each drag step. A new frame is requested only
 * after the last one was shown. Confirming sends the cropped part of the shown frame with
 * enterSig.
 */
#include "takepictures.h"
#include "ui_takepictures.h"

#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>
#include <algorithm>

#include "hubinterface.h"
#include "utils.h"
#include "reminderlabel.h"
#include "yalohttpthread.h"
#include "yalomessagebox.h"

namespace {

const QString cropKey = QStringLiteral("crop_image_goods");
const QString handleStyle = QStringLiteral(
    "min-width: 26px;min-height: 26px;max-width: 26px;max-height: 26px;border-radius: 13px;"
    "border:1px solid red;background: red;");
const QString outlineStyle = QStringLiteral("border:2px solid green;");
constexpr int frameIntervalMs = 100;
// Half the 26 px handle size in handleStyle, so each handle is centred on its corner.
constexpr int handleRadius = 13;

} // namespace

TakePictures::TakePictures(QWidget *parent)
    : QWidget(parent), ui(new Ui::TakePictures), frameTimer(new QTimer(this))
{
    ui->setupUi(this);
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_NoMousePropagation);

    // Over a parent the dialog covers it; without one it is application-modal and covers the
    // screen of the settings window, or else the primary screen.
    if (parent) {
        setGeometry(0, 0, parent->width(), parent->height());
    } else {
        setWindowModality(Qt::ApplicationModal);
        HubInterface *hub = HubInterface::instance();
        QWidget *settings = hub ? hub->settingWidget() : nullptr;
        QScreen *screen = settings && settings->screen() ? settings->screen() : QGuiApplication::primaryScreen();
        if (screen)
            setGeometry(screen->geometry());
    }

    const QRectF stored = readCropRect(cropKey);
    fx = stored.x();
    fy = stored.y();
    fw = stored.width();
    fh = stored.height();

    // The picture label sits at 0,0 and fills the dialog, so label, pixmap and dialog coordinates
    // agree, which copy(crop) relies on.
    ui->label_img->setGeometry(0, 0, width(), height());
    ui->widget_bt->move(width() - ui->widget_bt->width(), height() - ui->widget_bt->height());

    // Order matters: indexes 0 to 3 are the top-left, top-right, bottom-left and bottom-right
    // handles and index 4 is the outline, as placeMarkers and mousePressEvent expect.
    for (int i = 0; i < 4; ++i) {
        auto *handle = new QLabel(this);
        handle->setStyleSheet(handleStyle);
        handle->raise();
        markers << handle;
    }
    auto *outline = new QLabel(this);
    outline->setStyleSheet(outlineStyle);
    markers << outline;

    applyFractions();
    placeMarkers();

    http = YaloHttpThread::current();
    if (http) {
        connect(http, &YaloHttpThread::streamReply, this, &TakePictures::frameArrived);
        connect(http, &YaloHttpThread::openCameraFailed, this, &TakePictures::cameraFailed);
        // No listed camera opens (in use, or a picture folder without a picture):
        // the clerk is told, not left with a dialog that just vanished.
        connect(http, &YaloHttpThread::cameraIsBusy, this, &TakePictures::cameraFailed);
        http->requestCapture();
    }
    // Next frame only after the last one was shown, and only while the camera is open.
    connect(frameTimer, &QTimer::timeout, this, [this] {
        // frameReady is cleared at each request and set again by frameArrived, so the next request
        // waits until the last frame was shown.
        if (http && http->isCameraOpened() && frameReady) {
            frameReady = false;
            http->requestCapture();
        }
    });
    frameTimer->start(frameIntervalMs);

    ui->widget_bt->raise();
    show();
}

TakePictures::~TakePictures()
{
    delete ui;
}

void TakePictures::frameArrived(const QPixmap &pixmap)
{
    if (pixmap.isNull())
        return;
    frameReady = true;
    // Scaled to the label's size with the aspect ratio ignored, so the frame fills exactly the
    // area the crop is measured in; an empty frame leaves the last one on screen.
    ui->label_img->setPixmap(pixmap.scaled(ui->label_img->size(), Qt::IgnoreAspectRatio, Qt::FastTransformation));
}

void TakePictures::cameraFailed()
{
    new YaloMessageBox(tr("摄像头未捕捉到画面，请检测摄像头插头是否松动后重启软件。"), 1, 0, tr("提示"));
    close();
}

void TakePictures::applyFractions()
{
    const QRect label = ui->label_img->geometry();
    // Pixels are computed only when the label's size changed; otherwise the current rectangle
    // stays. Example: a 1000 by 800 label at 0,0 with fractions 0.25, 0.1, 0.5, 0.5 gives left
    // 250, top 80, right 749, bottom 479, inclusive.
    if (label.size() != lastLabelSize.size()) {
        lastLabelSize = QRect(QPoint(0, 0), label.size());
        const int left = int(label.x() + label.width() * fx);
        const int top = int(label.y() + label.height() * fy);
        crop.setCoords(left, top, left + int(label.width() * fw) - 1, top + int(label.height() * fh) - 1);
    }
    placeMarkers();
}

void TakePictures::placeMarkers()
{
    markers.at(0)->move(crop.left() - handleRadius, crop.top() - handleRadius);
    markers.at(1)->move(crop.right() - handleRadius, crop.top() - handleRadius);
    markers.at(2)->move(crop.left() - handleRadius, crop.bottom() - handleRadius);
    markers.at(3)->move(crop.right() - handleRadius, crop.bottom() - handleRadius);
    markers.at(4)->setGeometry(crop);
    for (int i = 0; i < 4; ++i)
        markers.at(i)->raise();
}

void TakePictures::updateFractions()
{
    const QRect label = ui->label_img->geometry();
    // A label without size would divide by zero, so the fractions keep their values.
    if (label.width() <= 0 || label.height() <= 0)
        return;
    fx = double(crop.left() - label.x()) / label.width();
    fy = double(crop.top() - label.y()) / label.height();
    fw = double(crop.right() - crop.left() + 1) / label.width();
    fh = double(crop.bottom() - crop.top() + 1) / label.height();
}

void TakePictures::mousePressEvent(QMouseEvent *event)
{
    const QPoint p = event->localPos().toPoint();
    for (int i = 0; i < markers.size(); ++i) {
        if (markers.at(i)->geometry().contains(p)) {
            // The first marker that contains the press wins, and handles come before the outline,
            // so a press on a handle resizes.
            dragMode = i + 1;
            break;
        }
    }
    // A press outside the corner handles moves the whole rectangle.
    if (dragMode == 0)
        dragMode = 5;
    lastX = p.x();
    lastY = p.y();
}

void TakePictures::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint p = event->localPos().toPoint();
    const QRect label = ui->label_img->geometry();
    const int L = label.x();
    const int T = label.y();
    const int R = label.x() + label.width();
    const int B = label.y() + label.height();
    int left = crop.left();
    int top = crop.top();
    int right = crop.right();
    int bottom = crop.bottom();
    switch (dragMode) {
    case 1:
        // Corner drags follow the pointer, clamped to the label and kept at least 10 px from the
        // opposite edges, so the rectangle never turns inside out.
        left = std::min(std::max(p.x(), L), crop.right() - 9);
        top = std::min(std::max(p.y(), T), crop.bottom() - 9);
        break;
    case 2:
        top = std::min(std::max(p.y(), T), crop.bottom() - 9);
        right = std::min(std::max(p.x(), crop.left() + 10), R);
        break;
    case 3:
        left = std::min(std::max(p.x(), L), crop.right() - 9);
        bottom = std::min(std::max(p.y(), crop.top() + 10), B);
        break;
    case 4:
        right = std::min(std::max(p.x(), crop.left() + 10), R);
        bottom = std::min(std::max(p.y(), crop.top() + 10), B);
        break;
    case 5: {
        const int w = crop.width();
        const int h = crop.height();
        // The whole rectangle moves by the pointer's step since the last event, clamped so it
        // stays inside the label at its size: a 100 px wide crop at left 880 moved 50 px right in
        // a label ending at 1000 stops at 900.
        left = std::min(std::max(crop.left() + p.x() - lastX, L), R - w);
        top = std::min(std::max(crop.top() + p.y() - lastY, T), B - h);
        right = crop.right() + (left - crop.left());
        bottom = crop.bottom() + (top - crop.top());
        lastX = p.x();
        lastY = p.y();
        break;
    }
    default:
        break;
    }
    crop.setCoords(left, top, right, bottom);
    placeMarkers();
    // The fractions follow every step, so the saved rectangle matches what is shown.
    updateFractions();
}

void TakePictures::mouseReleaseEvent(QMouseEvent *)
{
    dragMode = 0;
    // This picture is cut as shown; a refused area is not there at the next opening.
    if (!saveCropRect(fx, fy, fw, fh, cropKey))
        new ReminderLabel(tr("保存失败"), this, false, 1500, 0);
}

void TakePictures::on_pushButton_enter_clicked()
{
    const QPixmap *shown = ui->label_img->pixmap();
    // Before the first frame there is nothing to hand over: the editor keeps its picture.
    if (shown && !shown->isNull())
        emit enterSig(shown->copy(crop));
    close();
}

void TakePictures::on_pushButton_cancel_clicked()
{
    close();
}
