#pragma once

#include "transferdecode.h"

// Aclas LS/LH/LP: 0xAA frames; answers the device query with a fixed
// description and acknowledges each PLU download with a checksummed reply.
class YALOSCALE_EXPORT AclasDecode : public TransferDecode
{
public:
    AclasDecode();

    bool isMatch(QByteArray data) override;
    bool analysis(QByteArray data) override;
    QString response() override;
    void reset() override;
    int protocolType() override;
    QList<ScaleData> parseData(QByteArray data) override;

private:
    QString reply;          // one character per byte
    QString infoReply;      // 271-byte device description
    QString shortReply;     // its first 13 bytes
};
