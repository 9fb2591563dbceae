#pragma once

#include "transferdecode.h"

// RongTa: short commands acknowledged with 02, a version announcement that
// switches to the newer record layout, and data frames of fixed-size records.
class YALOSCALE_EXPORT RongTaDecode : public TransferDecode
{
public:
    RongTaDecode();

    bool isMatch(QByteArray data) override;
    bool analysis(QByteArray data) override;
    QString response() override;
    void reset() override;
    int protocolType() override;
    QList<ScaleData> parseData(QByteArray data) override;

    static QString specificCode(quint8 byte);

private:
    QString reply;              // one character per byte; empty until the first command
    QString ackReply;
    QString versionReply;
    bool continueFlag = false;
    int layoutVersion = 0;      // 1 after "RONGTA_PV2.0" was announced
};
