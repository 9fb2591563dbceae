#pragma once

#include "standardvalidator.h"

// "!0O" queries and "!0V" records that end at their last "C" or with
// "CDE\r\n" and byte 03; the name starts after the last "B".
class YALOSCALE_EXPORT HuiValidator : public StandardValidator
{
public:
    HuiValidator();

    int analysis(QByteArray frame) override;
    int isMatch(QByteArray frame) override;
    ScaleData parseData(QByteArray frame, int end) override;
    QString className() const override;
    void initMarks() override;
    int nameStart(const QString &text) override;

protected:
    int findMessage(const QByteArray &frame, const QByteArray &letters);

    QByteArray letters;
    char matchedLetter = 0;     // set by each successful isMatch
};
