#pragma once

#include <QList>

#include "transferdecode.h"

class Validator;

// DaHua TM text records: asks its record validators in a fixed order and
// forwards the frame to the first one that finds a record end.
class YALOSCALE_EXPORT DaHuaDecode : public TransferDecode
{
public:
    DaHuaDecode();
    ~DaHuaDecode() override;

    bool isMatch(QByteArray data) override;
    bool analysis(QByteArray data) override;
    QString response() override;
    void reset() override;
    int protocolType() override;
    QList<ScaleData> parseData(QByteArray data) override;

private:
    QList<Validator *> validators;      // owned
    Validator *current = nullptr;       // last validator that analysed a frame
};
