#pragma once

#include "transferdecode.h"

// Toledo bCom T2: binary 0x02 frames with fixed-size product records, and
// ARTS XML messages that may arrive over several chunks.
class YALOSCALE_EXPORT ToledoDecode : public TransferDecode
{
public:
    // An XML message that grows past this is dropped.
    static const int kXmlBufferLimit = 8 * 1024 * 1024;

    explicit ToledoDecode(int xmlBufferLimit = kXmlBufferLimit);

    bool isComplete() override;
    bool isMatch(QByteArray data) override;
    bool analysis(QByteArray data) override;
    QString response() override;
    void reset() override;
    int protocolType() override;
    QList<ScaleData> parseData(QByteArray data) override;

    static QList<ScaleData> parseXml(const QByteArray &xml);
    static ScaleData readLongRecord(const QByteArray &frame, int offset);
    static ScaleData readShortRecord(const QByteArray &frame, int offset);

private:
    bool xmlStarted() const;

    QString replyText;
    bool complete = false;
    bool xmlMode = false;       // set by the first XML message, for good
    QByteArray xmlBuffer;       // XML text collected so far
    int xmlBufferLimit;
};
