/*
 * Parses "!0W" records whose fields sit between the delimiter letters A to H. It reuses
 * StandardValidator's header search and end-mark search, and only the marks and the field reading
 * differ.
 */
#include "owvalidator.h"

#include "framebytes.h"

OwValidator::OwValidator()
{
    OwValidator::initMarks();
}

void OwValidator::initMarks()
{
    header = QStringLiteral("!0W");
    endMark = QStringLiteral("00I00J");
}

QString OwValidator::className() const
{
    return QStringLiteral("OwValidator");
}

ScaleData OwValidator::parseData(QByteArray frame, int end)
{
    ScaleData data;
    QString text = frameText(frame);
    // Letter positions are taken from the last record in the text; cut keeps its offset so the
    // frame-based end can be shifted.
    int cut = text.lastIndexOf(header);
    if (cut > 0)
        text = text.mid(cut);
    else
        cut = 0;

    int marks[8];
    for (int i = 0; i < 8; ++i)
        marks[i] = qMax(0, text.lastIndexOf(QLatin1Char(char('A' + i))));
    const int pA = marks[0], pB = marks[1], pC = marks[2], pD = marks[3], pE = marks[4],
              pH = marks[7];

    data.plu = span(text, 3, pA);
    data.id = span(text, pA + 1, pB);
    data.unitprice = FrameBytes::priceText(span(text, pB + 1, pC).toInt() / 100.0);
    data.pricing = pricingFor(text.mid(pC + 1, 1));
    data.ddl = span(text, pD + 1, pE).toInt();
    // The end mark position is counted in the whole frame.
    data.name = decodeAreaCodes(span(text, pH + 1, end - cut));
    return data;
}
