#pragma once

#include "standardvalidator.h"

// "!0W" records whose fields are delimited by the letters A to H and that end
// with "00I00J".
class YALOSCALE_EXPORT OwValidator : public StandardValidator
{
public:
    OwValidator();

    ScaleData parseData(QByteArray frame, int end) override;
    QString className() const override;
    void initMarks() override;
};
