#include "toledodecode.h"

#include <QXmlStreamReader>
#include <QtDebug>

#include <cctype>

#include "framebytes.h"
#include "scaleconstants.h"

namespace {
const int kHeaderSize = 15;
const int kLongRecordSize = 424;
const int kShortRecordSize = 68;
const int kMinimumXmlSize = 104;
const QByteArray kMessageStart("<Message>");
const int kRequestIdLimit = 128;
const int kHeaderScan = 4096;       // the request id stands in the message's header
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
    // A new message never carries the unfinished rest of an earlier one.
    const QByteArray lead = data.trimmed();
    if (lead.startsWith(kXmlStart) || (lead.startsWith(kMessageStart) && xmlBuffer.left(kHeaderScan).contains(kMessageStart))) {
        xmlBuffer.clear();
        scanned = 0;
    }
    xmlBuffer.append(data);
    if (!xmlStarted())
        xmlBuffer = trimmedFront(xmlBuffer);     // white space between messages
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

QByteArray ToledoDecode::trimmedFront(const QByteArray &bytes)
{
    int i = 0;
    while (i < bytes.size() && isspace(static_cast<unsigned char>(bytes.at(i))))
        ++i;
    return bytes.mid(i);
}

bool ToledoDecode::analysis(QByteArray data)
{
    if (xmlMode) {
        takeMessages();
        replyText.clear();
        // Each finished message is answered with its own request id; a
        // chunk that finishes none is answered for the message under way.
        for (const QByteArray &message : qAsConst(finished))
            replyText += responseFor(requestId(message.left(kHeaderScan)));
        if (finished.isEmpty())
            replyText = responseFor(requestId(xmlBuffer.left(kHeaderScan)));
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
        QList<ScaleData> records;
        for (const QByteArray &message : qAsConst(finished)) {
            if (message.size() >= kMinimumXmlSize)
                records += parseXml(message);
        }
        finished.clear();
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

// Moves every finished message (up to its "</Message>") out of the buffer.
// What follows a message is kept only when it begins the next one; white
// space after the closing tag, such as a pretty printer's line end, is dropped.
void ToledoDecode::takeMessages()
{
    finished.clear();
    if (scanned > xmlBuffer.size())
        scanned = 0;
    for (;;) {
        if (!xmlStarted()) {
            xmlBuffer.clear();
            scanned = 0;
            return;
        }
        // Only the text that came since the last look can hold the end.
        const int end = xmlBuffer.indexOf(kMessageEnd, qMax(0, scanned - kMessageEnd.size()));
        if (end < 0) {
            scanned = xmlBuffer.size();
            return;
        }
        const int size = end + kMessageEnd.size();
        finished << xmlBuffer.left(size);
        xmlBuffer = trimmedFront(xmlBuffer.mid(size));
        scanned = 0;
    }
}

// The request's id, from a RequestID element or attribute; empty when none.
// Senders that name their request by the ARTS header's MessageID are answered
// with that id, as the ARTS reply refers to the request it answers.
QString ToledoDecode::requestId(const QByteArray &xml)
{
    // Element and attribute names stand in the bytes as written, so a
    // message that names neither has no id, and one without a RequestID
    // is answered by its MessageID as soon as that is read.
    const bool mayHoldRequestId = xml.contains("RequestID");
    if (!mayHoldRequestId && !xml.contains("MessageID"))
        return QString();
    QXmlStreamReader reader(xml);
    QString messageId;
    int headerDepth = 0;    // > 0 while inside ARTSCommonHeader
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::EndElement) {
            if (headerDepth > 0)
                --headerDepth;
            continue;
        }
        if (token != QXmlStreamReader::StartElement)
            continue;
        if (headerDepth > 0 || reader.name() == QLatin1String("ARTSCommonHeader"))
            ++headerDepth;
        const QStringRef attribute = reader.attributes().value(QLatin1String("RequestID"));
        if (!attribute.isEmpty())
            return attribute.toString().left(kRequestIdLimit);
        if (reader.name() == QLatin1String("RequestID"))
            return reader.readElementText().trimmed().left(kRequestIdLimit);
        if (headerDepth > 0 && messageId.isEmpty() && reader.name() == QLatin1String("MessageID")) {
            messageId = reader.readElementText().trimmed().left(kRequestIdLimit);
            --headerDepth;      // readElementText consumed its end element
            if (!mayHoldRequestId && !messageId.isEmpty())
                return messageId;
        }
    }
    return messageId;
}

// The fixed Response message; with a request id it also says "OK" for that
// request, as senders that match replies to requests expect. Characters go
// out as UTF-8 bytes, one character per byte.
QString ToledoDecode::responseFor(const QString &id)
{
    if (id.isEmpty())
        return QStringLiteral("<Message><ARTSCommonHeader MessageType=\"Response\"/></Message>");
    const QByteArray text = "<Message><ARTSCommonHeader MessageType=\"Response\">"
                            "<Response ResponseCode=\"OK\"><RequestID>"
        + id.toHtmlEscaped().toUtf8()
        + "</RequestID></Response></ARTSCommonHeader></Message>";
    return FrameBytes::latin1Text(text);
}

QList<ScaleData> ToledoDecode::parseXml(const QByteArray &xml)
{
    QList<ScaleData> records;
    // One reader per thread, cleared for each message: making a new one
    // costs as much as reading a record.
    static thread_local QXmlStreamReader reader;
    reader.clear();
    reader.addData(xml);
    ScaleData record;
    bool priceTaken = false;
    bool sellByTaken = false;       // a SellBy offset wins over a BestBefore one
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::EndElement) {
            if (reader.name() == QLatin1String("Item")) {
                if (record.id.isEmpty())
                    record.id = record.plu;
                records << record;
                record = ScaleData();
                priceTaken = false;
                sellByTaken = false;
            }
            continue;
        }
        if (token != QXmlStreamReader::StartElement)
            continue;
        const QStringRef name = reader.name();
        if (name == QLatin1String("PLU")) {
            record.plu = reader.readElementText();
        } else if (name == QLatin1String("AlternativeItemID")) {
            record.id = reader.readElementText();
        } else if (name == QLatin1String("Description")) {
            const QXmlStreamAttributes attributes = reader.attributes();
            const QStringRef type = attributes.value(QLatin1String("Type"));
            if (type == QLatin1String("ItemName"))
                record.name = reader.readElementText();
            else if (type == QLatin1String("ShortPinYinCode"))
                record.mnemonic = reader.readElementText().section(QLatin1Char(','), 0, 0);
        } else if (name == QLatin1String("ItemPrice")) {
            if (!priceTaken) {
                const QXmlStreamAttributes attributes = reader.attributes();
                const bool byWeight = attributes.value(QLatin1String("UnitOfMeasureCode")) == QLatin1String("KGM");
                record.unitprice = reader.readElementText();
                record.pricing = byWeight ? kPricingWeighed : kPricingCounted;
                priceTaken = true;
            }
        } else if (name == QLatin1String("DateOffset")) {
            const QXmlStreamAttributes attributes = reader.attributes();
            const QStringRef type = attributes.value(QLatin1String("Type"));
            if (type == QLatin1String("SellBy")) {
                record.ddl = reader.readElementText().toInt();
                sellByTaken = true;
            } else if (type == QLatin1String("BestBefore") && !sellByTaken) {
                record.ddl = reader.readElementText().toInt();
            }
        }
    }
    reader.clear();     // the message's bytes are not kept until the next one
    return records;
}
