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

    // The request id of a message and the reply that carries it.
    static QString requestId(const QByteArray &xml);
    static QString responseFor(const QString &id);

private:
    bool xmlStarted() const;
    void takeMessages();
    static QByteArray trimmedFront(const QByteArray &bytes);

    QString replyText;
    bool complete = false;
    bool xmlMode = false;       // set by the first XML message, for good
    QByteArray xmlBuffer;       // XML text of the message under way
    QList<QByteArray> finished; // messages finished by the chunk under way
    int scanned = 0;            // bytes of xmlBuffer already searched for the end
    int xmlBufferLimit;
};
