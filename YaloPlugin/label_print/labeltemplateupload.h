#pragma once

#include <QDate>
#include <QObject>
#include <QString>

#include "labelprint.h"

class Http;

// Sends a label template to the vendor cloud: a token for the device, then
// the template posted with it. The cloud's base address is the setting
// `cloudAddress` of `system_set` unless one is set here; without one the
// upload reports that it is not configured. Every outcome ends in finished().
class LabelTemplateUpload : public QObject
{
    Q_OBJECT
public:
    explicit LabelTemplateUpload(QObject *parent = nullptr);
    ~LabelTemplateUpload() override;

    void setCloudAddress(const QString &address) { cloudAddress = address; }

    // `label`: the record as the canvas shows it now (name, size, type, the
    // elements); `pngBase64`: the canvas picture; `chinese`: the language of
    // the interface. A second start drops the answers of the first.
    void start(const LabelPrint &label, const QString &pngBase64, const QString &deviceId, bool chinese);

    // Hex MD5 of the device id followed by the date as "yyyyMMdd".
    static QString tokenCode(const QString &deviceId, const QDate &date);
    // The upload body: "gs" (the template JSON), "img", "lang", "lb", "mc",
    // "w", "h", every value a JSON string.
    static QString uploadBody(const LabelPrint &label, const QString &pngBase64, bool chinese);

signals:
    // ok: the cloud took the template. message: the notice to show.
    void finished(bool ok, const QString &message);

private:
    void tokenReply(const QString &reply);
    void uploadReply(const QString &reply);
    void fail(const QString &message);
    QString base() const;

    QString cloudAddress;
    Http *tokenHttp = nullptr;
    Http *uploadHttp = nullptr;
    LabelPrint pending;
    QString pendingPicture;
    QString pendingDevice;
    bool pendingChinese = true;
    int round = 0;   // answers of an earlier start are dropped
};
