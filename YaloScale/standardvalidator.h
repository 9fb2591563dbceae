#pragma once

#include "validator.h"

// The "!0V" ... "C00D00E\r\n" record with the name from character 82; also
// the shared reading of the fixed fields and of the area-code names.
class YALOSCALE_EXPORT StandardValidator : public Validator
{
public:
    StandardValidator();

    int analysis(QByteArray frame) override;
    int isMatch(QByteArray frame) override;
    ScaleData parseData(QByteArray frame, int end) override;
    QString className() const override;
    virtual void initMarks();
    virtual int nameStart(const QString &text);

    // The frame read as UTF-8 up to its first zero byte.
    static QString frameText(const QByteArray &frame);
    // Four-digit GB2312 zone/position groups to text.
    static QString decodeAreaCodes(const QString &codes);
    // "称重", "计件" or empty for the sale-type digit.
    static QString pricingFor(const QString &digit);
    // Characters [start, end) of text, empty when end <= start.
    static QString span(const QString &text, int start, int end);

protected:
    ScaleData readFixedFields(const QString &text, int end);

    QString header;
    QString endMark;
};
