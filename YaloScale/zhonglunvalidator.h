#pragma once

#include "huivalidator.h"

// "!0O", "!0Z", "!0N" messages and "!0V" records whose name repeats after
// "C" and "D" before the closing "E\r\n".
class YALOSCALE_EXPORT ZhongLunValidator : public HuiValidator
{
public:
    ZhongLunValidator();

    int analysis(QByteArray frame) override;
    QString response() override;
    QString className() const override;
};
