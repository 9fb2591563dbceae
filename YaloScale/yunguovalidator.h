#pragma once

#include "standardvalidator.h"

// Records whose name is repeated after "00C" and "00D" and that end with
// "00E\r\n"; the header is not examined.
class YALOSCALE_EXPORT YunGuoValidator : public StandardValidator
{
public:
    YunGuoValidator();

    int isMatch(QByteArray frame) override;
    int analysis(QByteArray frame) override;
    QString className() const override;

private:
    static int recordEnd(const QByteArray &frame);
};
