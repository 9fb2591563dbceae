#pragma once

#include <QByteArray>
#include <QDate>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>

#include "labelprint.h"

class Http;

// Replaces the shared label templates (`public` = 1) with the list the
// vendor cloud offers: a token for the device, then the list posted for with
// it. The cloud's base address is the `system_set` key `cloudAddress`. The
// stored shared templates change only when a whole list arrived and was
// written in one transaction; the device's own templates are never touched.
// Each stored template has a preview file of its own: a rid repeated in one
// list names "label_<rid>.<n>.png" from its second template on.
// Every outcome ends in finished(); a second start drops the answers of the
// first. GUI thread only.
class SharedTemplateDownload : public QObject
{
    Q_OBJECT
public:
    enum class Result {
        Stored,          // the list replaced the shared templates; `total`: how many were stored
        NotConfigured,   // no cloud address
        NetworkError,    // the token request failed or timed out
        ListNetworkError, // the list request failed or timed out
        TokenRefused,    // "ok" false on the token; the reply's "msg"
        NotJson,         // "模板数据解析异常"; also a list answer without a proper list
        Refused,         // "ok" false on the list, or a list answer over maxListBytes: "标签模板更新失败"
        StoreFailed,     // the transaction failed: nothing changed
    };
    Q_ENUM(Result)

    explicit SharedTemplateDownload(QObject *parent = nullptr);
    ~SharedTemplateDownload() override;

    void setCloudAddress(const QString &address) { cloudAddress = address; }
    void start(const QString &deviceId);

    // The token request's address below the base: path, device id, code.
    static QString tokenPath(const QString &deviceId, const QDate &date);
    // A template object of the list as the record stored; false when its
    // "rid" is not 1 to 64 of [A-Za-z0-9_-] (it names the picture file).
    static bool readTemplate(const QJsonObject &object, LabelPrint &label);
    // Folder and largest accepted picture, in bytes of Base64 and in pixels.
    static QString pictureFolder() { return QStringLiteral("img/label_public"); }
    static constexpr int maxPictureText = 8 * 1024 * 1024;
    static constexpr int maxPictureSide = 4096;
    // Largest list answer taken; a larger one is refused unread.
    static constexpr qint64 maxListBytes = 8 * 1024 * 1024;
    // Decodes a Base64 picture after checking the size its decoder will
    // produce; false when the text does not form an acceptable image. Only
    // formats whose header states the decoded size are taken (not ICO, whose
    // directory may describe another size than the picture inside).
    static bool decodePicture(const QString &base64, QImage &image);

signals:
    // total: the number of templates stored (Stored); message: the token
    // reply's "msg", which may be empty.
    void finished(SharedTemplateDownload::Result result, int total, const QString &message);

private:
    void tokenReply(const QString &body, int current);
    void listReply(const QString &body);
    bool store(const QList<LabelPrint> &templates);
    QString base() const;

    QString cloudAddress;
    QString pendingDevice;
    Http *tokenHttp = nullptr;
    Http *listHttp = nullptr;
    int round = 0;
    bool listTooLarge = false;   // the list reply in flight went over maxListBytes
};
