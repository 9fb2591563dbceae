#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include "scaledata.h"
#include "yaloscale_global.h"

// Base of the protocol decoders. The chain calls, per received chunk:
// isMatch, analysis, parseData, response, reset (and reset again when no
// records came); each call gets its own copy of the bytes.
class YALOSCALE_EXPORT TransferDecode
{
public:
    TransferDecode() = default;
    virtual ~TransferDecode();

    virtual bool isComplete();
    virtual bool isMatch(QByteArray data) = 0;
    virtual bool analysis(QByteArray data) = 0;
    virtual QString response() = 0;
    virtual void reset() = 0;
    virtual int protocolType() = 0;
    virtual QList<ScaleData> parseData(QByteArray data) = 0;

    bool isMatched() const { return matched; }
    int getIndex() const { return index; }

protected:
    bool matched = false;
    qint32 index = -1;      // where isMatch found the frame's marker
    qint32 position = -1;   // decoder's own position, found by analysis

private:
    Q_DISABLE_COPY(TransferDecode)
};
