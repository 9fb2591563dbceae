#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include "scaledata.h"
#include "yaloscale_global.h"

class TransferDecode;

// Offers each received chunk to the protocol decoders in a fixed order and
// keeps the one that produced records locked until the batch is flushed.
class YALOSCALE_EXPORT DecoderChain
{
public:
    DecoderChain();
    explicit DecoderChain(const QList<TransferDecode *> &decoders);   // takes ownership
    ~DecoderChain();

    // True when a decoder produced records; they are appended to records
    // and its reply is stored in reply.
    bool dispatch(const QByteArray &data, QList<ScaleData> *records, QString *reply);
    void release();
    int locked() const { return current; }

    static const int kNameLimit = 255;      // characters of a product name, at most

    static QString normalizeCode(const QString &code);
    static QString cappedName(const QString &name);
    // Normalised copy of a decoded record; false when it has no item code.
    static bool normalize(const ScaleData &record, ScaleData *out);

private:
    Q_DISABLE_COPY(DecoderChain)

    QList<TransferDecode *> decoders;
    int current = -1;     // index of the locked decoder, -1 when none
};
