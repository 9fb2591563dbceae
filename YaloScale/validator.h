#pragma once

#include <QByteArray>
#include <QString>

#include "scaledata.h"
#include "yaloscale_global.h"

// One layout of the DaHua TM product record. Positions are 0-based; -1 means
// the frame is not of this layout.
class YALOSCALE_EXPORT Validator
{
public:
    Validator();
    virtual ~Validator();

    virtual int analysis(QByteArray frame) = 0;     // record end, -1 when none
    virtual int isMatch(QByteArray frame) = 0;      // header position, -1 when none
    virtual ScaleData parseData(QByteArray frame, int end) = 0;
    virtual QString response();
    virtual QString className() const = 0;
    virtual void reset();

    bool isAccepted() const { return accepted; }
    void setAccepted(bool value) { accepted = value; }

protected:
    bool accepted = false;
    QString reply;

private:
    Q_DISABLE_COPY(Validator)
};
