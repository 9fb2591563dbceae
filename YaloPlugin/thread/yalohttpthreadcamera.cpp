// Cameras: the camera list, opening a camera (walking the list until one
// opens), the crop area and its settings in order, and the captured picture.

#include "yalohttpthread.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QPixmap>

#include "jsontext.h"
#include "requestkind.h"
#include "servicereply.h"

using namespace ServiceReply;

namespace {

// Captures of 7999 bytes or fewer are the service's "no picture" answer.
constexpr int smallCaptureBytes = 8000;

} // namespace

// ---- cam/ ------------------------------------------------------------------

void YaloHttpThread::requestCameraList()
{
    sendGetRequest(QStringLiteral("cam/list"), KindCameraList);
}

// Sends the same list request as requestCameraList, but keeps its number in listsToShow so that
// its reply can be told apart from the others.
quint64 YaloHttpThread::requestCameraListToShow()
{
    const quint64 request = sendGetRequest(QStringLiteral("cam/list"), KindCameraList);
    listsToShow.insert(request);
    return request;
}

void YaloHttpThread::requestCameraListForOpen()
{
    sendGetRequest(QStringLiteral("cam/list"), KindCameraListForOpen);
}

quint64 YaloHttpThread::requestOpenCamera(int id)
{
    return sendGetRequest(QStringLiteral("cam/open"), KindOpenCamera, {{QStringLiteral("id"), QString::number(id)}});
}

void YaloHttpThread::requestCropArea()
{
    // While any crop setting is unanswered, the question is only marked as waiting, not sent.
    // Several questions asked meanwhile become one request, because cropAskWaiting is a flag and
    // not a count.
    if (cropSetsInFlight > 0) {
        cropAskWaiting = true;
        return;
    }
    sendGetRequest(QStringLiteral("cam/croparea"), KindCropArea);
}

// Runs when a crop setting is answered; the guard keeps the count from going below 0. Example: two
// settings sent and one question waiting: the first answer leaves 1 and sends nothing, the second
// leaves 0 and sends the question.
void YaloHttpThread::cropSetFinished()
{
    if (cropSetsInFlight > 0)
        --cropSetsInFlight;
    if (cropSetsInFlight == 0 && cropAskWaiting) {
        cropAskWaiting = false;
        sendGetRequest(QStringLiteral("cam/croparea"), KindCropArea);
    }
}

quint64 YaloHttpThread::requestSetCropArea(int x, int y, int w, int h)
{
    QueryItems query;
    query << qMakePair(QStringLiteral("x"), QString::number(x));
    query << qMakePair(QStringLiteral("y"), QString::number(y));
    query << qMakePair(QStringLiteral("w"), QString::number(w));
    query << qMakePair(QStringLiteral("h"), QString::number(h));
    // Counted before sending, so a question asked right after this call already waits for this
    // setting.
    ++cropSetsInFlight;
    return sendGetRequest(QStringLiteral("cam/setcroparea"), KindSetCropArea, query);
}

void YaloHttpThread::requestCapture()
{
    // The capture goes through the second manager (captureManager true). With no camera open, this
    // starts the walk that opens one instead, and no picture is asked for this time.
    if (cameraOpened)
        sendGetRequest(QStringLiteral("cam/capture"), KindCapture, QueryItems(), true);
    else
        requestCameraListForOpen();
}

void YaloHttpThread::cameraListReply(const QByteArray &body)
{
    const QJsonObject object = bodyObject(body);
    // A reply whose code is not 1 emits no cameraReply at all.
    if (intMember(object, QStringLiteral("code")) != 1)
        return;
    QList<CameraInfo> list;
    auto entry = [](const QJsonObject &camera) {
        CameraInfo info;
        // A camera without an id reads as id 0, in the duplicate test too.
        info.id = intMember(camera, QStringLiteral("id"));
        info.name = jsonTextMember(camera, QStringLiteral("name"));
        info.symbolicLink = jsonTextMember(camera, QStringLiteral("symboliclink"));
        return info;
    };
    if (object.contains(QStringLiteral("selected")))
        list << entry(object.value(QStringLiteral("selected")).toObject());
    if (object.contains(QStringLiteral("cameralist"))) {
        for (const QJsonValue &value : object.value(QStringLiteral("cameralist")).toArray()) {
            const CameraInfo info = entry(value.toObject());
            // The selected camera comes first, and later entries sharing the first entry's id are
            // skipped. Example: selected 2, cameralist [1,2,3] gives 2, 1, 3.
            if (!list.isEmpty() && info.id == list.first().id)
                continue;
            list << info;
        }
    }
    emit cameraReply(list);
}

void YaloHttpThread::cameraListForOpenReply(const QByteArray &body)
{
    const QJsonValue cameras = bodyObject(body).value(QStringLiteral("cameralist"));
    // A reply without a camera array reports openCameraFailed only when no camera is open; an
    // empty array always reports it.
    if (!cameras.isArray()) {
        if (!cameraOpened)
            emit openCameraFailed();
        return;
    }
    const QJsonArray list = cameras.toArray();
    cameraIds.clear();
    if (list.isEmpty()) {
        emit openCameraFailed();
        return;
    }
    // Example: stored name "B" and cameras A(1), B(2), C(3) give the walk order 2, 1, 3.
    const QString stored = storedCamera ? storedCamera() : QString();
    for (const QJsonValue &value : list) {
        const int id = intMember(value.toObject(), QStringLiteral("id"));
        // The shop's camera first, then the others in the service's order.
        if (!stored.isEmpty() && jsonTextMember(value.toObject(), QStringLiteral("name")) == stored
            && !cameraIds.contains(id))
            cameraIds.prepend(id);
        else
            cameraIds << id;
    }
    cameraWalkIndex = 0;
    cameraWalkActive = true;
    // The walk starts with the first id; the list is asked for again, so its reply also emits
    // cameraReply.
    requestOpenCamera(cameraIds.first());
    requestCameraList();
}

void YaloHttpThread::openCameraReply(const QByteArray &body)
{
    // Any nonzero code counts as opened.
    const bool opened = intMember(bodyObject(body), QStringLiteral("code")) != 0;
    if (!cameraWalkActive) {
        // A camera the service refused leaves the one open before open; a
        // picture too small to be one says otherwise (captureReply).
        cameraOpened = cameraOpened || opened;
        return;
    }
    cameraOpened = opened;
    if (cameraOpened) {
        cameraWalkActive = false;
    } else if (cameraWalkIndex >= cameraIds.size() - 1) {
        cameraWalkActive = false;
        emit cameraIsBusy();
    } else {
        ++cameraWalkIndex;
        requestOpenCamera(cameraIds.at(cameraWalkIndex));
    }
}

void YaloHttpThread::captureReply(const QByteArray &body)
{
    QPixmap picture;
    picture.loadFromData(body);
    // The picture is emitted even when small, but the camera is marked closed, so the next
    // requestCapture walks the cameras again.
    if (body.size() < smallCaptureBytes)
        cameraOpened = false;
    emit streamReply(picture);
}
