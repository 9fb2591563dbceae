#pragma once

#include <QList>

#include "transferdecode.h"

class Validator;

// DaHua TM text records: asks its record validators in a fixed order and
// forwards each record to the first one that finds its end. A chunk may
// hold several records (a sender that writes without waiting, or TCP
// joining writes) and a record may end in a later chunk.
class YALOSCALE_EXPORT DaHuaDecode : public TransferDecode
{
public:
    // An unfinished record longer than this is dropped.
    static const int kPendingLimit = 16 * 1024;

    DaHuaDecode();
    ~DaHuaDecode() override;

    bool isMatch(QByteArray data) override;
    bool analysis(QByteArray data) override;
    QString response() override;
    void reset() override;
    int protocolType() override;
    QList<ScaleData> parseData(QByteArray data) override;

    // The chunk cut into messages, each beginning at its "!0" header; bytes
    // before the first header are dropped, and a chunk without any header is
    // one message.
    static QList<QByteArray> splitMessages(const QByteArray &data);

private:
    bool continues(const QByteArray &data) const;

    QList<Validator *> validators;      // owned
    Validator *current = nullptr;       // last validator that analysed a message
    QByteArray pending;                 // an unfinished last message of earlier chunks
    QByteArray work;                    // pending plus the chunk under way
    QList<ScaleData> decoded;           // one per analysed message of the chunk
    QString replies;                    // their replies, in order
};
