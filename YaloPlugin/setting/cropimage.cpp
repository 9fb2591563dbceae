#include "cropimage.h"
#include "ui_cropimage.h"

#include <QCoreApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QTimer>
#include <algorithm>
#include <cmath>

#include "hubinterface.h"
#include "requestkind.h"
#include "seennotice.h"
#include "utils.h"
#include "yalohttpthread.h"

namespace {

const char *const handleStyle = "min-width: 26px;min-height: 26px;max-width: 26px;max-height: 26px;"
                                "border-radius: 13px;border:1px solid red;background: red;";
constexpr int handleRadius = 13;

YaloHttpThread *serviceClient()
{
    HubInterface *hub = HubInterface::instance();
    return hub ? hub->serviceClient() : nullptr;
}

// The stored fractions as the editor can use them: a row edited by hand may
// hold texts that are no numbers or lie outside the picture.
QRectF usableFractions(const QRectF &stored)
{
    const double parts[] = {stored.x(), stored.y(), stored.width(), stored.height()};
    for (double part : parts) {
        if (!std::isfinite(part))
            return QRectF(0, 0, 1, 1);
    }
    const double x = std::clamp(stored.x(), 0.0, 1.0);
    const double y = std::clamp(stored.y(), 0.0, 1.0);
    return QRectF(x, y, std::clamp(stored.width(), 0.0, 1.0 - x), std::clamp(stored.height(), 0.0, 1.0 - y));
}

} // namespace

CropImage::CropImage(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::CropImage)
    , markers(new QList<QLabel *>)
{
    ui->setupUi(this);
    cropRatio = usableFractions(readCropRect());
    for (int i = 0; i < 4; ++i) {
        auto *handle = new QLabel(this);
        handle->setStyleSheet(QLatin1String(handleStyle));
        handle->resize(2 * handleRadius, 2 * handleRadius);
        handle->raise();
        markers->append(handle);
    }
    auto *frame = new QLabel(this);
    frame->setStyleSheet(QStringLiteral("border:2px solid green;"));
    frame->setGeometry(cropRect);
    markers->append(frame);
    fitLabel();

    previewTimer = new QTimer(this);
    connect(previewTimer, &QTimer::timeout, this, &CropImage::requestFrameSlot);
    previewTimer->stop();
    if (YaloHttpThread *client = serviceClient()) {
        connect(client, &YaloHttpThread::streamReply, this, &CropImage::showFrame);
        // A picture request that failed has ended too: the next tick asks again.
        connect(client, &YaloHttpThread::requestFailed, this, [this](int kind) {
            if (kind == KindCapture)
                frameReceived = true;
        });
    }
}

CropImage::~CropImage()
{
    delete ui;
    delete markers;
}

bool CropImage::isPreviewRunning() const
{
    return previewTimer->isActive();
}

void CropImage::startPreview(int interval)
{
    frameReceived = true;
    if (YaloHttpThread *client = serviceClient()) {
        // With the camera open this is the one request in flight; without it
        // the client opens a camera first and the ticks ask once it is open.
        if (client->isCameraOpened())
            frameReceived = false;
        client->requestCapture();
    }
    previewTimer->start(interval);
    QTimer::singleShot(100, this, &CropImage::loadCropArea);
}

void CropImage::stopPreview()
{
    previewTimer->stop();
}

void CropImage::requestFrameSlot()
{
    YaloHttpThread *client = serviceClient();
    if (!client || !client->isCameraOpened() || !frameReceived)
        return;
    frameReceived = false;
    client->requestCapture();
}

void CropImage::showFrame(QPixmap picture)
{
    // Any answer ends the request in flight, also one without a picture.
    frameReceived = true;
    if (picture.isNull())
        return;
    fitLabel();
    const QPixmap shown = picture.scaled(ui->label_img->size(), Qt::KeepAspectRatio, Qt::FastTransformation);
    ui->label_img->setPixmap(shown);
    ui->label_img->resize(shown.size());
    fitLabel();
}

void CropImage::clearImage()
{
    QPixmap black(640, 480);
    black.fill(Qt::black);
    showFrame(black);
}

void CropImage::fitLabel()
{
    QLabel *label = ui->label_img;
    label->resize(label->width(), height() - 40);
    label->move((width() - label->width()) / 2, 20);
    if (label->size() == lastLabelRect.size())
        return;
    lastLabelRect = QRect(0, 0, label->width(), label->height());
    rectFromRatios();
}

void CropImage::rectFromRatios()
{
    const QRect label = ui->label_img->geometry();
    const int left = int(label.x() + label.width() * cropRatio.x());
    const int top = int(label.y() + label.height() * cropRatio.y());
    const int right = int(label.width() * cropRatio.width()) + left - 1;
    const int bottom = int(label.height() * cropRatio.height()) + top - 1;
    cropRect.setCoords(left, top, right, bottom);
    placeHandles();
}

void CropImage::placeHandles()
{
    const int l = cropRect.left(), t = cropRect.top(), r = cropRect.right(), b = cropRect.bottom();
    markers->at(0)->move(l - handleRadius, t - handleRadius);
    markers->at(1)->move(r - handleRadius, t - handleRadius);
    markers->at(2)->move(l - handleRadius, b - handleRadius);
    markers->at(3)->move(r - handleRadius, b - handleRadius);
    markers->at(4)->setGeometry(cropRect);
    for (int i = 0; i < 4; ++i)
        markers->at(i)->raise();
}

void CropImage::updateRatios()
{
    const QRect label = ui->label_img->geometry();
    const double lw = label.width(), lh = label.height();
    if (lw <= 0 || lh <= 0)
        return;
    cropRatio = QRectF((cropRect.left() - label.x()) / lw, (cropRect.top() - label.y()) / lh,
                       (cropRect.right() - cropRect.left() + 1) / lw, (cropRect.bottom() - cropRect.top() + 1) / lh);
}

bool CropImage::resetCropArea()
{
    const QRect label = ui->label_img->geometry();
    cropRect.setCoords(label.x(), label.y(), label.x() + label.width() - 1, label.y() + label.height() - 1);
    placeHandles();
    updateRatios();
    return storeCropArea();
}

bool CropImage::storeCropArea()
{
    if (saveCropRect(cropRatio.x(), cropRatio.y(), cropRatio.width(), cropRatio.height()))
        return true;
    // Recognition uses the stored area: a refused one is not shown.
    loadCropArea();
    return false;
}

void CropImage::loadCropArea()
{
    cropRatio = usableFractions(readCropRect());
    rectFromRatios();
}

void CropImage::mousePressEvent(QMouseEvent *event)
{
    const QPoint point = event->localPos().toPoint();
    for (int i = 0; i < markers->size(); ++i) {
        if (markers->at(i)->geometry().contains(point)) {
            dragMode = i + 1;
            break;
        }
    }
    if (dragMode == 0)
        dragMode = 5;
    dragged = false;
    lastPos[0] = point.x();
    lastPos[1] = point.y();
}

void CropImage::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint point = event->localPos().toPoint();
    const int x = point.x(), y = point.y();
    const QRect label = ui->label_img->geometry();
    const int lx = label.x(), ly = label.y(), lw = label.width(), lh = label.height();
    int l = cropRect.left(), t = cropRect.top(), r = cropRect.right(), b = cropRect.bottom();
    switch (dragMode) {
    case 1:
        l = std::min(std::max(x, lx), r - 9);
        t = std::min(std::max(y, ly), b - 9);
        break;
    case 2:
        r = std::min(std::max(x, l + 10), lx + lw);
        t = std::min(std::max(y, ly), b - 9);
        break;
    case 3:
        l = std::min(std::max(x, lx), r - 9);
        b = std::min(std::max(y, t + 10), ly + lh);
        break;
    case 4:
        r = std::min(std::max(x, l + 10), lx + lw);
        b = std::min(std::max(y, t + 10), ly + lh);
        break;
    case 5: {
        const int w = r - l + 1, h = b - t + 1;
        t = std::min(std::max(t + y - lastPos[1], ly), ly + lh - h);
        l = std::min(std::max(l + x - lastPos[0], lx), lx + lw - w);
        r = l + w - 1;
        b = t + h - 1;
        lastPos[0] = x;
        lastPos[1] = y;
        break;
    }
    default:
        return;
    }
    if (QRect(QPoint(l, t), QPoint(r, b)) != cropRect)
        dragged = true;
    cropRect.setCoords(l, t, r, b);
    placeHandles();
    updateRatios();
}

void CropImage::mouseReleaseEvent(QMouseEvent *)
{
    dragMode = 0;
    // Only a rectangle the person moved is stored: a touch that moved
    // nothing leaves the row as it is now (a device sync may have stored
    // another area since the page read it).
    if (dragged && !storeCropArea())
        showNotice(window(), QCoreApplication::translate("SettingWidget", "保存失败"), true);
    dragged = false;
    emit cropSizeChanged();
}
