#include "toledodecode.h"

#include <QXmlStreamReader>
#include <QtDebug>

#include "framebytes.h"
#include "scaleconstants.h"

namespace {
const int kHeaderSize = 15;
const int kLongRecordSize = 424;
const int kShortRecordSize = 68;
const int kMinimumXmlSize = 104;
const QByteArray kMessageStart("<Message>");
const QByteArray kXmlStart("<?xml");
const QByteArray kMessageEnd("</Message>");
}

ToledoDecode::ToledoDecode(int xmlBufferLimit)
    : xmlBufferLimit(xmlBufferLimit)
{
}

bool ToledoDecode::isComplete()
{
    return complete;
}

int ToledoDecode::protocolType()
{
    return 0;
}

QString ToledoDecode::response()
{
    return replyText;
}

void ToledoDecode::reset()
{
    // The XML buffer stays: a message may continue in the next chunk.
    matched = false;
    complete = false;
    index = -1;
}

bool ToledoDecode::xmlStarted() const
{
    return xmlBuffer.startsWith(kMessageStart) || xmlBuffer.startsWith(kXmlStart);
}

bool ToledoDecode::isMatch(QByteArray data)
{
    if (matched)
        return true;
    const int start = data.indexOf('\x02');
    if (start >= 0) {
        index = start;
        matched = true;
        return true;
    }
    xmlBuffer.append(data);
    if (xmlStarted()) {
        if (xmlBuffer.size() > xmlBufferLimit) {
            qWarning() << "toledo xml message dropped at" << xmlBuffer.size() << "bytes";
            xmlBuffer.clear();
            return false;
        }
        matched = true;
        xmlMode = true;
        return true;
    }
    xmlBuffer.clear();
    return false;
}

bool ToledoDecode::analysis(QByteArray data)
{
    if (xmlMode) {
        replyText = QStringLiteral("<Message><ARTSCommonHeader MessageType=\"Response\"/></Message>");
        return true;
    }
    const int n = data.size();
    if (n <= 3 || n != int(FrameBytes::littleEndian(data, 1, 2)) + 9)
        return false;
    replyText.clear();
    const quint8 command = FrameBytes::at(data, 5);
    if (command == 0x0C || command == 0x01)
        replyText = QChar(0x06);
    else
        replyText = QChar(0x66) + FrameBytes::latin1Text(data);
    return true;
}

QList<ScaleData> ToledoDecode::parseData(QByteArray data)
{
    if (xmlMode) {
        if (!xmlStarted() || !xmlBuffer.endsWith(kMessageEnd))
            return {};
        QList<ScaleData> records;
        if (xmlBuffer.size() >= kMinimumXmlSize)
            records = parseXml(xmlBuffer);
        xmlBuffer.clear();
        return records;
    }
    if (data.size() <= 5)
        return {};
    const quint8 command = FrameBytes::at(data, 5);
    int recordSize = 0;
    if (command == 0xA8)
        recordSize = kLongRecordSize;
    else if (command == 0x44)
        recordSize = kShortRecordSize;
    else
        return {};
    const int count = qint8(FrameBytes::at(data, 3));
    QList<ScaleData> records;
    // Only the records the frame really holds, whatever the count claims.
    for (int i = 0; i < count; ++i) {
        const int offset = kHeaderSize + i * recordSize;
        if (offset + recordSize > data.size())
            break;
        records << (command == 0xA8 ? readLongRecord(data, offset) : readShortRecord(data, offset));
    }
    return records;
}

ScaleData ToledoDecode::readLongRecord(const QByteArray &frame, int offset)
{
    using namespace FrameBytes;
    ScaleData data;
    data.plu = QString::number(qint32(littleEndian(frame, offset, 4)));
    // A code shorter than its field is padded with zero bytes, not part of it.
    data.id = latin1Text(untilZero(slice(frame, offset + 10, 7)));
    QString name;
    for (int i = 0; i < 28; ++i) {
        const quint16 unit = quint16(littleEndian(frame, offset + 20 + 2 * i, 2));
        if (unit == 0)
            break;
        name.append(QChar(unit));
    }
    data.name = name;
    data.unitprice = priceText(littleEndian(frame, offset + 76, 3) / 100.0);
    const quint8 saleType = at(frame, offset + 104);
    data.pricing = (saleType == 0 || saleType == 4 || saleType == 12) ? kPricingWeighed : kPricingCounted;
    data.ddl = qint32(littleEndian(frame, offset + 112, 4));
    return data;
}

ScaleData ToledoDecode::readShortRecord(const QByteArray &frame, int offset)
{
    using namespace FrameBytes;
    ScaleData data;
    data.plu = QString::number(qint32(littleEndian(frame, offset, 4)));
    QByteArray code = slice(frame, offset + 4, 13);
    code.replace(' ', QByteArray());
    data.id = QString::fromUtf8(untilZero(code));
    // The name field ends at byte 45 when it has no terminator.
    data.name = gbkField(frame, offset + 17, 29).remove(QLatin1Char(' '));
    data.unitprice = priceText(littleEndian(frame, offset + 46, 3) / 100.0);
    const quint8 saleType = at(frame, offset + 60);
    data.pricing = (saleType == 0x00 || saleType == 0x20 || saleType == 0x22) ? kPricingWeighed
                                                                              : kPricingCounted;
    data.ddl = qint32(littleEndian(frame, offset + 64, 2));
    return data;
}

QList<ScaleData> ToledoDecode::parseXml(const QByteArray &xml)
{
    QList<ScaleData> records;
    QXmlStreamReader reader(xml);
    ScaleData record;
    bool priceTaken = false;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::EndElement) {
            if (reader.name() == QLatin1String("Item")) {
                if (record.id.isEmpty())
                    record.id = record.plu;
                records << record;
                record = ScaleData();
                priceTaken = false;
            }
            continue;
        }
        if (token != QXmlStreamReader::StartElement)
            continue;
        const QStringRef name = reader.name();
        const QXmlStreamAttributes attributes = reader.attributes();
        if (name == QLatin1String("PLU")) {
            record.plu = reader.readElementText();
        } else if (name == QLatin1String("AlternativeItemID")) {
            record.id = reader.readElementText();
        } else if (name == QLatin1String("Description")) {
            const QStringRef type = attributes.value(QLatin1String("Type"));
            if (type == QLatin1String("ItemName"))
                record.name = reader.readElementText();
            else if (type == QLatin1String("ShortPinYinCode"))
                record.mnemonic = reader.readElementText().section(QLatin1Char(','), 0, 0);
        } else if (name == QLatin1String("ItemPrice")) {
            if (!priceTaken) {
                const bool byWeight = attributes.value(QLatin1String("UnitOfMeasureCode")) == QLatin1String("KGM");
                record.unitprice = reader.readElementText();
                record.pricing = byWeight ? kPricingWeighed : kPricingCounted;
                priceTaken = true;
            }
        } else if (name == QLatin1String("DateOffset")) {
            if (attributes.value(QLatin1String("Type")) == QLatin1String("SellBy"))
                record.ddl = reader.readElementText().toInt();
        }
    }
    return records;
}
