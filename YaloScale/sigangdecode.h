#pragma once

#include "transferdecode.h"

// Teraoka SM-110: one PLU record per frame from F1 25 to 0C 00,
// acknowledged with the byte 06.
class YALOSCALE_EXPORT SiGangDecode : public TransferDecode
{
public:
    SiGangDecode() = default;

    bool isComplete() override;
    bool isMatch(QByteArray data) override;
    bool analysis(QByteArray data) override;
    QString response() override;
    void reset() override;
    int protocolType() override;
    QList<ScaleData> parseData(QByteArray data) override;

private:
    static QString nameBlocks(const QByteArray &frame, int start);

    QString reply;          // one character per byte
    bool complete = false;  // never raised by this protocol
};
